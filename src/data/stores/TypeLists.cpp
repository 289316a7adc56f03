/*
 * Maps a list kind to its window title and writes ZLTYPE rows. insert stores the trimmed name
 * under a kind and reads the generated ID back, while update and remove address one row by ID.
 * Reading the list is left to the caller, which runs listSql with :iType bound.
 */
#include "data/stores/TypeLists.h"

namespace cl {

QString typeListTitle(int kind) {
    switch (kind) {
    case 1:
        return QStringLiteral("商品颜色管理");
    case 2:
        return QStringLiteral("商品品牌管理");
    case 3:
        return QStringLiteral("规格型号管理");
    case 4:
        return QStringLiteral("出库类型管理");
    case 5:
        return QStringLiteral("入库类型管理");
    case 6:
        return QStringLiteral("计量单位管理");
    case 7:
        return QStringLiteral("结算方式管理");
    case 8:
        return QStringLiteral("送货方式管理");
    case 9:
        return QStringLiteral("送货车号管理");
    // Kinds 10 and 11 give the same titles as kinds 5 and 4, so a title alone does not tell which
    // kind it belongs to.
    case 10:
        return QStringLiteral("入库类型管理");
    case 11:
        return QStringLiteral("出库类型管理");
    default:
        return {};
    }
}

QString TypeListStore::listSql() {
    return QStringLiteral("SELECT ID, TYPENAME, \"TYPE\" FROM ZLTYPE WHERE \"TYPE\" = :iType ORDER BY ID");
}

int TypeListStore::insert(int kind, const QString& name) {
    db::Query q(m_conn);
    q.exec(QStringLiteral("INSERT INTO ZLTYPE (TYPENAME, \"TYPE\") VALUES (:sName, :iType) RETURNING ID"),
           {{QStringLiteral("sName"), name.trimmed()}, {QStringLiteral("iType"), kind}});
    // RETURNING yields one row holding the new ID; 0 is returned when no row comes back.
    const int id = q.next() ? q.value(0).toInt() : 0;
    q.close();
    return id;
}

int TypeListStore::update(int id, const QString& name) {
    db::Query q(m_conn);
    return q.exec(QStringLiteral("UPDATE ZLTYPE SET TYPENAME=:sName WHERE ID=:iID"),
                  {{QStringLiteral("sName"), name.trimmed()}, {QStringLiteral("iID"), id}});
}

int TypeListStore::remove(int id) {
    db::Query q(m_conn);
    return q.exec(QStringLiteral("DELETE FROM ZLTYPE WHERE ID=:iID"), {{QStringLiteral("iID"), id}});
}

} // namespace cl
