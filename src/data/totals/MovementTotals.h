#pragma once
// Day totals of the bill lines (db/movement_totals.sql): per business day, line kind, audit
// state, warehouse, product, partner and handler, kept by triggers in the same transaction as the
// bills themselves, so that every writer (the bill windows, the audit, chenglan-admin, an import,
// the SQL window) keeps them. The summaries and statistics of long periods read them instead of
// every bill line.
//
// The pages use them only while they are whole: installed with every trigger active, no key text
// too long to keep (MOVEKEY row -1, also written while they are being filled) and no sum too
// large for its column (row -2). Otherwise the pages read the lines, which give the same result,
// only slower.
#include "data/driver/FbDatabase.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace cl::totals {

// The statements that install the totals (tables, procedures, triggers), in order.
QStringList installStatements();

// Installs the totals into an account set that has none and fills them from its bills. Called
// when a set is opened; the template has them from the start. True when they are installed
// (before or now); false with the reason in `error` when that failed: the set is unchanged
// or left without usable totals, and the pages read the lines.
bool prepare(db::Connection& conn, QString* error = nullptr);

// Whether the set has the totals (tables, procedures and every trigger), whole or not.
bool installed(db::Connection& conn);
// Whether the pages may read the totals now.
bool usable(db::Connection& conn);

// Fills the totals again from the bills, in one transaction (kept from use until it commits).
void rebuild(db::Connection& conn);

// Switches the triggers off (the totals are not usable meanwhile) or on, for a bulk load that is
// followed by rebuild().
void setTriggersActive(db::Connection& conn, bool active);

// One key whose stored totals differ from the ones the bills give. Texts as the key stores them;
// `stored`/`computed` false when that side has no row.
struct TotalDifference {
    QDate date;
    int year = 0; // a row of the audited lines' year totals (no day, partner or handler) when not 0
    int kind = 0, audit = 0;
    QString warehouse, product, partner, handler;
    Decimal storedQty, computedQty, storedMoney, computedMoney;
    int storedLines = 0, computedLines = 0;
    bool stored = false, computed = false;
};
// Computes the totals from the bills and compares them with the stored ones, changing nothing.
// Empty when they agree. Throws db::DbError when the set has no totals.
QVector<TotalDifference> verify(db::Connection& conn);

} // namespace cl::totals
