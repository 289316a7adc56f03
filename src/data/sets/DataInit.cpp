/*
 * Lists the tables that data initialisation may empty and deletes the rows of a chosen set of
 * them. withBillPartners turns a choice into list order and adds the partner table of each chosen
 * bill kind, using billHeader to map either table of a kind to its header. clearTables then walks
 * that list backwards inside one unit of work, deleting table by table, writing the log entry and
 * committing only after every delete succeeded. An exception before the commit is turned into an
 * Outcome with the error text instead of propagating.
 */
#include "data/sets/DataInit.h"

#include "data/UnitDm.h"

namespace cl::datainit {

const QVector<InitTable>& tables() {
    // Built once on first call; the order matters, since clearTables deletes in the reverse of it.
    static const QVector<InitTable> list{
        {QStringLiteral("ZLTYPE"), QStringLiteral("清空基础类型表")},
        {QStringLiteral("ZLCKINFO"), QStringLiteral("清空仓库设置信息表")},
        {QStringLiteral("ZlEmployeeClass"), QStringLiteral("清空职员类别表")},
        {QStringLiteral("ZlEmployee"), QStringLiteral("清空职员信息表")},
        {QStringLiteral("ZlCustomClass"), QStringLiteral("清空往来单位类别表")},
        {QStringLiteral("ZlCustom"), QStringLiteral("清空往来单位信息表")},
        {QStringLiteral("ZlSpClass"), QStringLiteral("清空商品类别表")},
        {QStringLiteral("ZlSpInfo"), QStringLiteral("清空商品资料表")},
        {QStringLiteral("BUSBILL"), QStringLiteral("清空业务单据主表")},
        {QStringLiteral("BUSBILL_2"), QStringLiteral("清空业务单据明细")},
        {QStringLiteral("PDBILL"), QStringLiteral("清空仓库盘点主表")},
        {QStringLiteral("PDBILL_2"), QStringLiteral("清空仓库盘点明细")},
        {QStringLiteral("DBBILL"), QStringLiteral("清空仓库调货主表")},
        {QStringLiteral("DBBILL_2"), QStringLiteral("清空仓库调货明细")},
        {QStringLiteral("STOCKINFO"), QStringLiteral("清空库存表")},
    };
    return list;
}

QStringList businessTables() {
    return {QStringLiteral("BUSBILL"),  QStringLiteral("BUSBILL_2"), QStringLiteral("PDBILL"),
            QStringLiteral("PDBILL_2"), QStringLiteral("DBBILL"),    QStringLiteral("DBBILL_2"),
            QStringLiteral("STOCKINFO")};
}

namespace {
// The header of a bill kind for either of its tables; empty for other tables.
QString billHeader(const QString& table) {
    // Both tables of a kind map to its header: "pdbill_2" and "PDBILL" both give "PDBILL".
    for (const char* h : {"BUSBILL", "PDBILL", "DBBILL"}) {
        const QString header = QLatin1String(h);
        if (table.compare(header, Qt::CaseInsensitive) == 0 ||
            table.compare(header + QStringLiteral("_2"), Qt::CaseInsensitive) == 0)
            return header;
    }
    return {};
}
} // namespace

QStringList withBillPartners(const QStringList& chosen) {
    QStringList headers;
    // Collects the bill kinds among the chosen names, trimmed, so that either table of a kind
    // pulls in the other.
    for (const QString& c : chosen)
        if (const QString h = billHeader(c.trimmed()); !h.isEmpty()) headers.append(h);
    QStringList out;
    // Walking tables() rather than chosen gives list order and drops duplicates and unlisted
    // names: {"dbbill_2", "ZLTYPE"} becomes {"ZLTYPE", "DBBILL", "DBBILL_2"}.
    for (const InitTable& t : tables()) {
        const QString h = billHeader(t.table);
        const bool picked =
            chosen.contains(t.table, Qt::CaseInsensitive) || (!h.isEmpty() && headers.contains(h));
        if (picked) out.append(t.table);
    }
    return out;
}

QString descriptionOf(const QString& table) {
    for (const InitTable& t : tables())
        if (t.table.compare(table.trimmed(), Qt::CaseInsensitive) == 0) return t.description;
    return {};
}

Outcome clearTables(Tdm& dm, const QStringList& chosen, const std::function<void(const QString&)>& before) {
    Outcome out;
    const QStringList list = withBillPartners(chosen);
    // Nothing chosen: ok stays false with no error, and no connection work is done.
    if (list.isEmpty()) return out;
    try {
        db::UnitOfWork work(dm.conn());
        // Lines before their headers, bills and stock before the master data they name.
        for (auto it = list.crbegin(); it != list.crend(); ++it) {
            // Set before anything can throw, so a failure in before, the name check or the delete
            // reports this table.
            out.failedTable = *it;
            if (before) before(*it);
            // The table name is concatenated into the statement text, so it is checked first.
            Tdm::checkIdentifier(*it);
            db::Query(dm.conn()).exec(QStringLiteral("DELETE FROM ") + *it);
        }
        // Cleared once every delete ran, so a failure in the log write or the commit reports no
        // table.
        out.failedTable.clear();
        dm.WriteLog(QStringLiteral("执行了数据初始化清除操作：") + list.join(QStringLiteral("、")));
        work.commit();
    } catch (const db::DbError& e) {
        // Returns before commit with ok false and cleared empty.
        out.error = e.message();
        return out;
    } catch (const std::exception& e) {
        out.error = QString::fromUtf8(e.what());
        return out;
    }
    out.ok = true;
    out.cleared = list;
    return out;
}

} // namespace cl::datainit
