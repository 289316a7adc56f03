#pragma once
// The bill store: every change a bill window, a register or chenglan-admin makes to the bills of
// the four kinds and to the stock goes through here, one transaction per operation. No SQL about
// bills lives anywhere else.
//
//   kind        header / lines            number prefix   stock rows moved by a line
//   outbound    BUSBILL / BUSBILL_2       "CK."           the header's CKNAME
//   inbound     BUSBILL / BUSBILL_2       "RK."           the header's CKNAME
//   transfer    DBBILL / DBBILL_2         "DB."           INCK first, then OUTCK
//   stock-take  PDBILL / PDBILL_2         "PD."           the header's CKNAME
//
// Outbound and inbound bills share BUSBILL; BILLTYPE tells them apart.
//
// Every operation runs in one unit of work on the connection (db::UnitOfWork), so the services it
// calls (numbers, existence checks, the operation log) see its writes; a failure rolls back
// everything and throws db::DbError (or DecimalError) with the reason. State changes are guarded:
// audit applies only while ISSH is still false, cancel only while it is true, and a draft is
// deleted or rewritten only while it is unaudited; when another client got there first nothing is
// applied and BillStateChanged is thrown. Stock rows are read with a lock, in key order, before
// any is written: an audit waits for another client holding the same rows and then reads what it
// committed. A concurrent change Firebird reports as a conflict (the same header changed
// meanwhile, two clients creating the same stock row, a deadlock) makes the whole operation start
// again, a few times, before it is reported with a clear message.
// Stock is computed with the stock movement rule (core/StockRule.h) in C++ and bound as values.
// With iStockTip on, saving and auditing an outbound bill or a transfer refuse a bill that takes
// more of a product out of its issuing warehouse than the stock there holds (StockShortfall.h):
// nothing is stored or applied and StockShortfall names the products, until the caller allows it.
#include "core/Decimal.h"
#include "core/StockRule.h"
#include "data/bills/StockShortfall.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <functional>
#include <stdexcept>

namespace cl {
class Tdm;

namespace bills {

// Table names, number prefix and BILLTYPE value of a kind.
struct BillTables {
    QString header, lines, prefix, billType; // billType empty for transfer and stock-take
};
BillTables tablesOf(BillKind kind);

// One bill line as stored. Values are bound as they are; text is trimmed by the store.
struct BillLine {
    int sh = 0; // line number (SH): kept from the window, gaps allowed
    QString spCode, spName, spKg, spDw, spSn, spPinPai, spColor, spNote;
    Decimal spPrice, spQty, spMoney;
    // Outbound/inbound only: discount, price after discount, cost price and cost amount.
    Decimal jk, jkPrice, spInPrice, spInMoney;
    // Other columns of the line table by name (FIELD1_2..FIELD5_2, ...); checked against the table.
    QVariantMap extra;
};

// A bill's header: the columns of its header table by upper-case name (DDATE, BILLMAN, CUSCODE,
// CKNAME, INCK, OUTCK, BILLNOTE, MYBILLCODE, YSMONEY, ...). Column names are checked against the
// table; BILLCODE, BILLTYPE, ISSH, SHMAN, OPERMAN, INPUTDATE, LASTDATE, ISOVER and ISPRINT are set
// by the store (given values for them are ignored): a new draft is unaudited, unsettled and
// unprinted; an edit keeps INPUTDATE, SHMAN and ISPRINT and clears ISOVER.
struct Bill {
    BillKind kind = BillKind::Outbound;
    QString billCode; // empty for a new bill: the store draws the number at save time
    QVariantMap header;
    QVector<BillLine> lines;
};

// Thrown when a bill's state changed under the caller (audited, cancelled or deleted by another
// client or window meanwhile); message() is the text to show.
class BillStateChanged : public std::runtime_error {
public:
    explicit BillStateChanged(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

class BillStore {
public:
    // The store works on the data module's connection and session (operator name for OPERMAN and
    // SHMAN, the operation log).
    explicit BillStore(Tdm& dm);

    // Saves a new draft with a fresh number (drawn at save time; drawn again when another client
    // took it meanwhile) and returns the number. Lines are written in blocks of rows (a few
    // requests for any number of lines) and checked against the count written.
    QString saveNew(Bill bill);
    // Rewrites an unaudited draft in place: the header columns given; each given line updates
    // the stored line with its number (SH) or is inserted when there is none, and stored lines
    // whose number is not given are deleted. Columns a line does not carry (FIELD1_2 ... of a
    // stored line) keep their values.
    void saveEdited(const Bill& bill);
    // Deletes one line (by its number) of an unaudited draft at once; the header gets LASTDATE
    // and OPERMAN. Refused with BillStateChanged when the bill is audited or gone. False when the
    // bill has no such line (nothing changed).
    bool deleteLine(BillKind kind, const QString& billCode, int sh);
    // Marks the saved bill audited and applies its stored lines to the stock.
    void audit(BillKind kind, const QString& billCode);
    // Cancels the audit: the stock moves back and the bill is a draft again.
    void cancelAudit(BillKind kind, const QString& billCode);
    // Deletes an unaudited draft with its lines.
    void deleteDraft(BillKind kind, const QString& billCode);

    // Reads a bill (header columns by upper-case name, lines in SH order); false when missing.
    bool load(BillKind kind, const QString& billCode, Bill& bill);
    // Marks a stored bill printed (ISPRINT), found by its number; false when there is no such bill.
    bool setPrinted(BillKind kind, const QString& billCode);
    // The kind of a stored bill by its number (any table), for chenglan-admin; false when none.
    bool findKind(const QString& billCode, BillKind& kind);

    // Lets the operations that follow store and audit a bill short of stock (after the operator
    // agreed, or a script asked for it); by default, with iStockTip on, they refuse it.
    void allowShortfall(bool allowed) { m_shortfallAllowed = allowed; }

    // Attempts per operation when Firebird reports an update conflict (default 5).
    void setConflictAttempts(int attempts) { m_attempts = attempts; }
    // How many times operations of this store started again after a conflict, in total.
    int conflictRetries() const { return m_retries; }

private:
    void checkColumns(const QString& table, const QStringList& names);
    // Writes the header (inserted, or updated while unaudited: false when it is not), the lines
    // (each updates the stored line with its number or is inserted) and deletes the stored lines
    // numbered `deletes`, in a few requests; refuses repeated numbers.
    bool writeBill(BillKind kind, const QString& billCode, const QVector<BillLine>& lines,
                   const QVector<int>& deletes, const QVariantMap& header, bool update);
    // Marks an unaudited draft changed now by the operator, holding it for the transaction, and
    // returns its stored line numbers; refuses (BillStateChanged) when it is audited or missing.
    QSet<int> holdDraft(BillKind kind, const QString& billCode);
    // A stock-take may count a product once: a bill holding one twice is refused, naming it.
    void refuseRepeatedProducts(BillKind kind, const QString& billCode);
    [[noreturn]] void refuse(BillKind kind, const QString& billCode, int operation);
    // Whether operations on bills of the kind check for a shortfall now.
    bool checksShortfall(BillKind kind) const;
    // Throws StockShortfall when the stored bill is short (in the operation's transaction).
    void refuseShortfall(BillKind kind, const QString& billCode);
    void retrying(bool uniqueIsConflict, const std::function<void()>& work);

    Tdm& m_dm;
    int m_attempts = 5;
    int m_retries = 0;
    bool m_shortfallAllowed = false;
};

// One difference between STOCKINFO and the quantities recomputed from the audited bills.
struct StockDifference {
    QString ckName, spCode;
    Decimal stored, computed;
    bool storedExists = true; // false: no STOCKINFO row (stored counts as 0)
};
// Recomputes every warehouse/product quantity from the audited bills and compares it with
// STOCKINFO, changing nothing. Empty when stock and bills agree.
QVector<StockDifference> verifyStock(Tdm& dm);

} // namespace bills
} // namespace cl
