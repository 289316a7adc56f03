/*
 * Pairs each class table with the master table that refers to it, and implements ClassTreeStore's
 * reads and writes on one class table. The constructor resolves the caller's name against kTables
 * and keeps the list's own spelling. Every statement therefore formats only a name from that list
 * into its SQL, while IDs and class names are bound as parameters. checkDelete() looks for child
 * classes first, then for master rows that use the class; remove() itself checks neither.
 */
#include "data/stores/ClassTrees.h"

#include <stdexcept>

namespace cl {

namespace {

struct TablePair {
    const char* classTable;
    const char* dataTable;
};
constexpr TablePair kTables[] = {
    {"ZlSpClass", "ZlSpInfo"},
    {"ZlCustomClass", "ZlCustom"},
    {"ZlEmployeeClass", "ZlEmployee"},
};

const TablePair* pairOf(const QString& classTable) {
    // Surrounding spaces and case are ignored: " zlspclass " finds the first pair. Any other name
    // gives null.
    const QString name = classTable.trimmed();
    for (const TablePair& p : kTables)
        if (name.compare(QLatin1String(p.classTable), Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

} // namespace

ClassTreeStore::ClassTreeStore(db::Connection& conn, const QString& classTable) : m_conn(conn) {
    const TablePair* p = pairOf(classTable);
    if (!p) throw std::invalid_argument(QStringLiteral("未知的数据表：%1").arg(classTable).toStdString());
    m_table = QLatin1String(p->classTable);
}

QString ClassTreeStore::dataTableOf(const QString& classTable) {
    const TablePair* p = pairOf(classTable);
    return p ? QLatin1String(p->dataTable) : QString();
}

QVector<ClassRow> ClassTreeStore::rows() {
    const db::RowSet rs = db::Query::select(
        m_conn, QStringLiteral("SELECT ID, PARENTID, CLASSNAME FROM %1 ORDER BY ID").arg(m_table));
    QVector<ClassRow> out;
    out.reserve(rs.rows.size());
    for (const auto& r : rs.rows)
        out.append({r.value(0).toInt(), r.value(1).toInt(), r.value(2).toString()});
    return out;
}

void ClassTreeStore::insert(int parentId, const QString& name) {
    db::Query q(m_conn);
    q.exec(QStringLiteral("INSERT INTO %1(ParentID, CLASSNAME)VALUES(:iParentID, :sName)").arg(m_table),
           {{QStringLiteral("iParentID"), parentId}, {QStringLiteral("sName"), name.trimmed()}});
}

void ClassTreeStore::rename(int id, const QString& name) {
    db::Query q(m_conn);
    q.exec(QStringLiteral("UPDATE %1 SET CLASSNAME=:sName WHERE ID=:iID").arg(m_table),
           {{QStringLiteral("sName"), name.trimmed()}, {QStringLiteral("iID"), id}});
}

ClassTreeStore::DeleteCheck ClassTreeStore::checkDelete(int id, const QString& dataTable) {
    // By default the master table paired with this store's class table.
    QString data = dataTableOf(m_table);
    if (!dataTable.trimmed().isEmpty()) {
        const TablePair* p = nullptr;
        // Matched against master-table names, not class names, so passing a class table here
        // throws.
        for (const TablePair& t : kTables)
            if (dataTable.trimmed().compare(QLatin1String(t.dataTable), Qt::CaseInsensitive) == 0) p = &t;
        if (!p) throw std::invalid_argument(QStringLiteral("未知的数据表：%1").arg(dataTable).toStdString());
        data = QLatin1String(p->dataTable);
    }
    const QVariantMap params{{QStringLiteral("iID"), id}};
    const QVariant sub = db::Query::scalar(
        m_conn, QStringLiteral("SELECT FIRST 1 ID FROM %1 WHERE ParentID=:iID").arg(m_table), params);
    // Subclasses are checked before use, so a class that has both reports HasSubclasses.
    if (!sub.isNull()) return DeleteCheck::HasSubclasses;
    const QVariant used = db::Query::scalar(
        m_conn, QStringLiteral("SELECT FIRST 1 CLASSID FROM %1 WHERE CLASSID=:iID").arg(data), params);
    if (!used.isNull()) return DeleteCheck::InUse;
    return DeleteCheck::Ok;
}

QString ClassTreeStore::refusalText(DeleteCheck check) {
    switch (check) {
    case DeleteCheck::HasSubclasses:
        return QStringLiteral("删除失败：该分类下已含有子类，请删除该分类下的子类后再删除该类。");
    case DeleteCheck::InUse:
        return QStringLiteral("该分类下已有基础资料不能删除。");
    case DeleteCheck::Ok:
        break;
    }
    // Ok, and any value outside the enum, fall through to an empty string.
    return {};
}

// Deletes without checking subclasses or use; callers run checkDelete first.
void ClassTreeStore::remove(int id) {
    db::Query q(m_conn);
    q.exec(QStringLiteral("DELETE FROM %1 WHERE ID=:iID").arg(m_table), {{QStringLiteral("iID"), id}});
}

} // namespace cl
