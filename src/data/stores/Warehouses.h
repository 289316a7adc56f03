#pragma once
// Warehouses (ZLCKINFO): a warehouse is identified by its name, and bills and stock rows store
// that name (BUSBILL.CKNAME, PDBILL.CKNAME, DBBILL.INCK and DBBILL.OUTCK, STOCKINFO.CKNAME).
// No widgets: the warehouse page and dialog gather input, call these and show the outcome.
// Every value is bound as a parameter; failures propagate as db::DbError.
#include "core/Common.h"
#include "data/driver/FbDatabase.h"
#include "data/driver/SelectQuery.h"

#include <QString>
#include <optional>

namespace cl {

// The states a warehouse dialog offers; "启用" is stored as CKSTATE true.
inline const QString WarehouseInUse = QStringLiteral("启用");
inline const QString WarehouseDisabled = QStringLiteral("停用");

struct Warehouse {
    QString name;      // CKNAME
    QString addr;      // ADDR
    QString man;       // CKMAN, the storekeeper
    QString phone;     // CKPHONE
    QString note;      // CKNOTE
    bool state = true; // CKSTATE: in use
    QString inputDate, lastDate, operMan;
};

class WarehouseStore {
public:
    // Bills and stock rows keep warehouse names in 200 characters; a longer name could never
    // be used on a bill.
    static constexpr int MaxNameLength = 200;

    explicit WarehouseStore(db::Connection& conn) : m_conn(conn) {}

    // The statement of the warehouse list: every column of every warehouse, in no set order.
    static db::Select listQuery() { return db::Select(QStringLiteral("*"), QStringLiteral("ZLCKINFO")); }

    bool exists(const QString& name);
    std::optional<Warehouse> load(const QString& name);

    // True when a bill header, a stock-take header, a transfer (either side) or a stock row
    // names the warehouse (BUSBILL, PDBILL, DBBILL.INCK, DBBILL.OUTCK, STOCKINFO; one query).
    bool isUsed(const QString& name);

    // Appends a row with the trimmed values; INPUTDATE and LASTDATE are `now`, OPERMAN the
    // operator. Throws DbError on failure (a name that exists is a key violation; a name longer
    // than MaxNameLength is refused before anything is written).
    void insert(const Warehouse& w, const QString& operMan, const QString& now);
    // Changes the row named `w.name` (everything but the name and INPUTDATE; LASTDATE = `now`).
    // Returns the number of rows changed.
    int update(const Warehouse& w, const QString& operMan, const QString& now);
    // Deletes the row; returns the number of rows deleted.
    int remove(const QString& name);

    // Renames a warehouse in bill headers, stock-take headers, both sides of transfers, stock
    // rows and the warehouse list, in that order and in one transaction: all or nothing. Throws
    // DbError on failure (the transaction is rolled back). Does not check that the new name is
    // free (the caller asks first; the warehouse key refuses a taken name all the same).
    void rename(const QString& oldName, const QString& newName);

private:
    db::Connection& m_conn;
};

} // namespace cl
