#pragma once
// The class tables of products, partners and employees (ZlSpClass, ZlCustomClass,
// ZlEmployeeClass): each row has an ID, the ID of its parent class (0: a top class) and a name.
// Rows of the master tables refer to a class by CLASSID.
//
// Table names come from the program's own list only; any other name is refused with
// std::invalid_argument before any statement is built. Names and IDs are bound as parameters.
#include "data/driver/FbDatabase.h"

#include <QString>
#include <QVector>

namespace cl {

struct ClassRow {
    int id = 0;
    int parentId = 0;
    QString name;
};

class ClassTreeStore {
public:
    // `classTable`: one of the three class tables (any case). Throws std::invalid_argument for
    // any other name.
    ClassTreeStore(db::Connection& conn, const QString& classTable);

    // The master table whose rows refer to the classes of a class table ("ZlSpInfo", "ZlCustom",
    // "ZlEmployee"); empty for any other name.
    static QString dataTableOf(const QString& classTable);

    // The class table as the program spells it.
    const QString& table() const { return m_table; }

    // Every class in ID order. Throws DbError.
    QVector<ClassRow> rows();
    // Adds a class (name trimmed) under `parentId` (0: at the top). Throws DbError.
    void insert(int parentId, const QString& name);
    // Renames a class (name trimmed). Throws DbError.
    void rename(int id, const QString& name);

    // Why a class may not be deleted, in the order it is checked.
    // Use is looked up in `dataTable` (one of the three master tables, any case), by default the
    // class table's own; std::invalid_argument for any other name.
    enum class DeleteCheck { Ok, HasSubclasses, InUse };
    DeleteCheck checkDelete(int id, const QString& dataTable = {});
    // The notice for a refusal (empty for Ok).
    static QString refusalText(DeleteCheck check);
    // Deletes the class row (after checkDelete). Throws DbError.
    void remove(int id);

private:
    db::Connection& m_conn;
    QString m_table;
};

} // namespace cl
