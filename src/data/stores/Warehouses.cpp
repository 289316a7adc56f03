/*
 * Reads and writes warehouse rows keyed by name and checks or rewrites every table that copies a
 * warehouse name, trimming each name before it is bound. Names longer than MaxNameLength are
 * treated apart. isUsed answers false for them, and insert and rename refuse them as a new name.
 * rename also touches only ZLCKINFO when the old name is that long. Each method runs its
 * statements on the connection it was given; only rename groups them in a UnitOfWork.
 */
#include "data/stores/Warehouses.h"

namespace cl {

namespace {

// A NULL column gives an empty string, so unset text fields of a Warehouse are empty rather than
// null.
QString text(const QVariant& v) {
    return v.toString().trimmed();
}

} // namespace

bool WarehouseStore::exists(const QString& name) {
    // SELECT FIRST 1 1 returns a single 1 when a row matches, so a NULL scalar means the name is
    // absent.
    return !db::Query::scalar(m_conn, QStringLiteral("SELECT FIRST 1 1 FROM ZLCKINFO WHERE CKNAME=:sName"),
                              {{QStringLiteral("sName"), name.trimmed()}})
                .isNull();
}

std::optional<Warehouse> WarehouseStore::load(const QString& name) {
    const db::RowSet rs =
        db::Query::select(m_conn, QStringLiteral("SELECT * FROM ZLCKINFO WHERE CKNAME=:sName"),
                          {{QStringLiteral("sName"), name.trimmed()}});
    // An unknown name gives nullopt; if several rows match, only the first row is read.
    if (rs.rows.isEmpty()) return std::nullopt;
    Warehouse w;
    w.name = text(rs.value(0, "CKNAME"));
    w.addr = text(rs.value(0, "ADDR"));
    w.man = text(rs.value(0, "CKMAN"));
    w.phone = text(rs.value(0, "CKPHONE"));
    w.note = text(rs.value(0, "CKNOTE"));
    // CKSTATE is read with toBool, so a NULL column reads as false, i.e. not in use.
    w.state = rs.value(0, "CKSTATE").toBool();
    w.inputDate = text(rs.value(0, "INPUTDATE"));
    w.lastDate = text(rs.value(0, "LASTDATE"));
    w.operMan = text(rs.value(0, "OPERMAN"));
    return w;
}

bool WarehouseStore::isUsed(const QString& name) {
    // The bill columns are shorter than the list's names: a longer name cannot be on a bill
    // (and would not fit the parameter).
    const QString n = name.trimmed();
    // For example, a 201-character name returns false without running the query.
    if (n.size() > MaxNameLength) return false;
    // RDB$DATABASE has exactly one row, so the outer select gives either one 1 or no row at all,
    // depending on whether any EXISTS holds.
    return !db::Query::scalar(m_conn,
                              QStringLiteral("SELECT FIRST 1 1 FROM RDB$DATABASE WHERE "
                                             "EXISTS(SELECT 1 FROM BusBill WHERE CkName=:sName) OR "
                                             "EXISTS(SELECT 1 FROM PDBill WHERE CkName=:sName) OR "
                                             "EXISTS(SELECT 1 FROM DBBill WHERE INCK=:sName) OR "
                                             "EXISTS(SELECT 1 FROM DBBill WHERE OUTCK=:sName) OR "
                                             "EXISTS(SELECT 1 FROM STOCKINFO WHERE CkName=:sName)"),
                              {{QStringLiteral("sName"), n}})
                .isNull();
}

void WarehouseStore::insert(const Warehouse& w, const QString& operMan, const QString& now) {
    const QString name = w.name.trimmed();
    // The length is checked after trimming: 200 characters followed by five spaces still pass.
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

int WarehouseStore::update(const Warehouse& w, const QString& operMan, const QString& now) {
    db::Query q(m_conn);
    // The name is only the WHERE key here, so changing it needs rename. A name with no row changes
    // nothing and gives 0.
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

int WarehouseStore::remove(const QString& name) {
    db::Query q(m_conn);
    return q.exec(QStringLiteral("DELETE FROM ZLCKINFO WHERE CKNAME=:sName"),
                  {{QStringLiteral("sName"), name.trimmed()}});
}

void WarehouseStore::rename(const QString& oldName, const QString& newName) {
    // The ZLCKINFO statement must stay at index 5, because the loop below compares against
    // updates[5] to pick the one statement run for an overlong old name.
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
    // Only the new name is checked, so a warehouse whose old name is too long can still be renamed
    // to one that fits.
    if (to.size() > MaxNameLength)
        throw db::DbError(QStringLiteral("仓库名称不能超过%1个字符。").arg(MaxNameLength));
    // A name longer than the bill columns cannot be on any bill: only the list holds it.
    const bool onBills = from.size() <= MaxNameLength;
    db::UnitOfWork tr(m_conn); // rolled back on leaving early
    for (const char* sql : updates) {
        // This is a pointer comparison with the array element, not a text comparison. For a
        // 201-character old name, only the ZLCKINFO update runs.
        if (!onBills && sql != updates[5]) continue;
        db::Query q(m_conn);
        // Every statement binds the same trimmed pair; a table holding no row with the old name is
        // simply left unchanged.
        q.exec(QString::fromLatin1(sql), {{QStringLiteral("sNew"), to}, {QStringLiteral("sOld"), from}});
    }
    // commit is reached only after every statement succeeded. An exception from exec leaves the
    // loop before this point, and the UnitOfWork then rolls back.
    tr.commit();
}

} // namespace cl
