#pragma once
// Type lists (ZLTYPE): short lists of names, one list per kind, picked by name. A picked name is
// copied as text into the record that uses it, so nothing refers to a row by its ID and a name
// can be changed or deleted while products and bills still carry it. Duplicate names are allowed.
#include "data/driver/FbDatabase.h"

#include <QString>

namespace cl {

// The kinds a screen opens.
enum class TypeKind {
    Color = 1,
    Brand = 2,
    Model = 3,
    Unit = 6,
    Settlement = 7,
    InboundType = 10,
    OutboundType = 11,
};

// The title of the type-list window of a kind ("商品颜色管理", ...); empty for an unknown kind.
// Kinds 4, 5, 8 and 9 have titles as well although no screen opens them.
QString typeListTitle(int kind);

class TypeListStore {
public:
    explicit TypeListStore(db::Connection& conn) : m_conn(conn) {}

    // The list's statement with the kind bound as :iType (ID, TYPENAME, TYPE of every row of
    // the kind, in ID order).
    static QString listSql();

    // Adds a name (trimmed) to a kind; returns the new row's ID.
    int insert(int kind, const QString& name);
    // Renames a row; returns the number of rows changed.
    int update(int id, const QString& name);
    // Deletes a row; returns the number of rows deleted.
    int remove(int id);

private:
    db::Connection& m_conn;
};

} // namespace cl
