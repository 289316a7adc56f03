/*
 * Keeps the warehouse list (ZLCKINFO) on the store's connection and answers whether a warehouse
 * name is referenced by bills (BusBill, PDBill, both sides of DBBill) or stock rows (STOCKINFO).
 * Every name and text value is trimmed before it is bound as a parameter, so the list and the
 * lookups agree on the same form of a name. A name over MaxNameLength may sit on the list but
 * cannot be on a bill, so isUsed and rename skip the bill tables for it. rename rewrites the
 * references and the list row inside one transaction.
 */
#include "data/Warehouses.h"

#include <QDateTime>

namespace cl {

namespace {

// A null value also ends up as an empty string, because its text form is empty.
QString text(const QVariant& v) {
    return v.toString().trimmed();
}

// The query is closed before returning, so no open cursor is left on the shared connection once
// the answer is known.
bool anyRow(db::Connection& conn, const QString& sql, const QVariantMap& params) {
    db::Query q(conn);
    q.exec(sql, params);
    const bool found = q.next();
    q.close();
    return found;
}

} // namespace

// Zero-padded, 24-hour local time, so stamps sort as text in time order.
QString nowStamp() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

bool WarehouseStore::exists(const QString& name) {
    return anyRow(m_conn, QStringLiteral("SELECT CKNAME FROM ZLCKINFO WHERE CKNAME=:sName"),
                  {{QStringLiteral("sName"), name.trimmed()}});
}

// Reads only the first row. The flag CKSTATE goes through toBool, and the date columns are kept as
// the text they are stored as.
std::optional<Warehouse> WarehouseStore::load(const QString& name) {
    const db::RowSet rs =
        db::Query::select(m_conn, QStringLiteral("SELECT * FROM ZLCKINFO WHERE CKNAME=:sName"),
                          {{QStringLiteral("sName"), name.trimmed()}});
    if (rs.rows.isEmpty()) return std::nullopt;
    Warehouse w;
    w.name = text(rs.value(0, "CKNAME"));
    w.addr = text(rs.value(0, "ADDR"));
    w.man = text(rs.value(0, "CKMAN"));
    w.phone = text(rs.value(0, "CKPHONE"));
    w.note = text(rs.value(0, "CKNOTE"));
    w.state = rs.value(0, "CKSTATE").toBool();
    w.inputDate = text(rs.value(0, "INPUTDATE"));
    w.lastDate = text(rs.value(0, "LASTDATE"));
    w.operMan = text(rs.value(0, "OPERMAN"));
    return w;
}

// The checks run in order and stop at the first hit. FIRST 1 keeps each probe to a single row.
bool WarehouseStore::isUsed(const QString& name) {
    static const char* const checks[] = {
        "SELECT FIRST 1 CkName FROM BusBill WHERE CkName=:sName",
        "SELECT FIRST 1 CkName FROM PDBill WHERE CkName=:sName",
        "SELECT FIRST 1 INCK FROM DBBill WHERE INCK=:sName",
        "SELECT FIRST 1 OUTCK FROM DBBill WHERE OUTCK=:sName",
        "SELECT FIRST 1 CkName FROM STOCKINFO WHERE CkName=:sName",
    };
    // The bill columns are shorter than the list's names: a longer name cannot be on a bill
    // (and would not fit the parameter).
    const QString n = name.trimmed();
    if (n.size() > MaxNameLength) return false;
    for (const char* sql : checks)
        if (anyRow(m_conn, QString::fromLatin1(sql), {{QStringLiteral("sName"), n}})) return true;
    return false;
}

// Both stamps take `now`, so a new row's input and last dates are equal. The length check comes
// before any statement, so a too-long name never reaches the database.
void WarehouseStore::insert(const Warehouse& w, const QString& operMan, const QString& now) {
    const QString name = w.name.trimmed();
    if (name.size() > MaxNameLength)
        throw db::DbError(QStringLiteral("仓库名称不能超过%1个字符。").arg(MaxNameLength));
    db::Query q(m_conn);
    q.exec(QStringLiteral("INSERT INTO ZLCKINFO (CKNAME, ADDR, CKMAN, CKPHONE, CKNOTE, CKSTATE, OPERMAN, "
                          "INPUTDATE, LASTDATE) VALUES (:sName, :sAddr, :sMan, :sPhone, :sNote, :bState, "
                          ":sOper, :sInput, :sLast)"),
           {{QStringLiteral("sName"), name},
            {QStringLiteral("sAddr"), w.addr.trimmed()},
            {QStringLiteral("sMan"), w.man.trimmed()},
            {QStringLiteral("sPhone"), w.phone.trimmed()},
            {QStringLiteral("sNote"), w.note.trimmed()},
            {QStringLiteral("bState"), w.state},
            {QStringLiteral("sOper"), operMan.trimmed()},
            {QStringLiteral("sInput"), now},
            {QStringLiteral("sLast"), now}});
}

// The row is found by its trimmed name and the name itself is left alone: renaming is done by
// rename. INPUTDATE is not touched. The result is what exec reports for the statement.
int WarehouseStore::update(const Warehouse& w, const QString& operMan, const QString& now) {
    db::Query q(m_conn);
    return q.exec(QStringLiteral("UPDATE ZLCKINFO SET ADDR=:sAddr, CKMAN=:sMan, CKPHONE=:sPhone, "
                                 "CKNOTE=:sNote, CKSTATE=:bState, OPERMAN=:sOper, LASTDATE=:sLast "
                                 "WHERE CKNAME=:sName"),
                  {{QStringLiteral("sName"), w.name.trimmed()},
                   {QStringLiteral("sAddr"), w.addr.trimmed()},
                   {QStringLiteral("sMan"), w.man.trimmed()},
                   {QStringLiteral("sPhone"), w.phone.trimmed()},
                   {QStringLiteral("sNote"), w.note.trimmed()},
                   {QStringLiteral("bState"), w.state},
                   {QStringLiteral("sOper"), operMan.trimmed()},
                   {QStringLiteral("sLast"), now}});
}

// Only the list row is deleted. References on bills are not checked here; isUsed answers that.
int WarehouseStore::remove(const QString& name) {
    db::Query q(m_conn);
    return q.exec(QStringLiteral("DELETE FROM ZLCKINFO WHERE CKNAME=:sName"),
                  {{QStringLiteral("sName"), name.trimmed()}});
}

void WarehouseStore::rename(const QString& oldName, const QString& newName) {
    static const char* const updates[] = {
        "UPDATE BUSBILL SET CKNAME=:sNew WHERE CKNAME=:sOld",
        "UPDATE PDBILL SET CKNAME=:sNew WHERE CKNAME=:sOld",
        "UPDATE DBBILL SET INCK=:sNew WHERE INCK=:sOld",
        "UPDATE DBBILL SET OUTCK=:sNew WHERE OUTCK=:sOld",
        "UPDATE STOCKINFO SET CKNAME=:sNew WHERE CKNAME=:sOld",
        "UPDATE ZLCKINFO SET CKNAME=:sNew WHERE CKNAME=:sOld",
    };
    const QString from = oldName.trimmed();
    const QString to = newName.trimmed();
    // The new name is checked before the transaction opens, so a rejected name starts no work.
    if (to.size() > MaxNameLength)
        throw db::DbError(QStringLiteral("仓库名称不能超过%1个字符。").arg(MaxNameLength));
    // A name longer than the bill columns cannot be on any bill: only the list holds it.
    const bool onBills = from.size() <= MaxNameLength;
    db::Transaction tr(m_conn);
    try {
        for (const char* sql : updates) {
            // For a name too long for the bill columns, only the list update at index 5 runs. The
            // test compares pointers into the same array.
            if (!onBills && sql != updates[5]) continue;
            db::Query q(m_conn, tr);
            q.exec(QString::fromLatin1(sql), {{QStringLiteral("sNew"), to}, {QStringLiteral("sOld"), from}});
        }
        tr.commit();
    } catch (...) {
        // Any failure undoes every update made so far and passes the error on, so the bills and
        // the list never disagree about a name.
        tr.rollback();
        throw;
    }
}

} // namespace cl
