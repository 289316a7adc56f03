/*
 * Helpers shared by the master-data stores. They turn a class table into an ID subtree, build a
 * page's list statement from a ListCondition, and wrap writes (pinyin initials, deletes, inserts
 * with automatic codes, code changes). Each write wrapper catches DbError and turns it into the
 * Outcome a window shows. The table form of classSubtree, listQuery and listRows let DbError reach
 * the caller. changeCode updates the referencing tables before the master table, inside one unit
 * of work.
 */
#include "data/stores/MasterData.h"

#include "core/Common.h"
#include "core/IMCode.h"

#include <QHash>
#include <QSet>

namespace cl {

namespace masterdata {

QVector<int> classSubtree(const QVector<QPair<int, int>>& idParent, int classId) {
    // Parent → children map. A row whose ID equals its parent is skipped so that a self-parented
    // root does not list itself as a child.
    QHash<int, QVector<int>> children;
    for (const auto& [id, parent] : idParent)
        if (id != parent) children[parent].append(id);
    QVector<int> out;
    QSet<int> seen;
    // Depth first, the class before its sub-classes, sub-classes in the order given.
    QVector<int> stack{classId};
    while (!stack.isEmpty()) {
        const int id = stack.takeLast();
        // The seen set ends cycles, and an ID reached by two paths is emitted once.
        if (seen.contains(id)) continue;
        seen.insert(id);
        out.append(id);
        const QVector<int> kids = children.value(id);
        // Children are pushed in reverse so the first child pops first. For pairs
        // (1,0),(2,1),(3,1),(4,2) and class 1, the trace is: pop 1, push 3,2; pop 2, push 4; pop
        // 4; pop 3. The result is [1,2,4,3].
        for (auto it = kids.crbegin(); it != kids.crend(); ++it)
            stack.append(*it);
    }
    return out;
}

QVector<int> classSubtree(db::Connection& conn, const QString& classTable, int classId) {
    // classTable is pasted into the SQL text rather than bound, so it goes through
    // Tdm::checkIdentifier first.
    Tdm::checkIdentifier(classTable);
    const db::RowSet rs = db::Query::select(conn, "SELECT ID, PARENTID FROM " + classTable + " ORDER BY ID");
    QVector<QPair<int, int>> pairs;
    pairs.reserve(rs.rows.size());
    for (const auto& row : rs.rows)
        pairs.append({row[0].toInt(), row[1].isNull() ? 0 : row[1].toInt()});
    return classSubtree(pairs, classId);
}

std::optional<int> classIdFromText(const QString& classText) {
    bool ok = false;
    // Only the text before ")" is parsed, trimmed. "12)五金" gives 12; a part that does not parse as
    // an int gives nullopt.
    const int id = TextBefore(classText.trimmed(), QStringLiteral(")")).trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return id;
}

namespace {
// Firebird accepts at most 1500 values in one IN list.
constexpr int kInChunk = 1000;

// Builds a named placeholder list: prefix "iC0_" with n 3 gives ":iC0_0,:iC0_1,:iC0_2".
QString placeholders(const QString& prefix, int n) {
    QStringList names;
    names.reserve(n);
    for (int i = 0; i < n; ++i)
        names << QStringLiteral(":%1%2").arg(prefix).arg(i);
    return names.join(',');
}
} // namespace

db::Select listQuery(db::Connection& conn, const ListPage& page, const ListCondition& cond) {
    db::Select q(page.columns, page.from);
    q.orderBy(page.order);
    switch (cond.kind) {
    case ListCondition::All:
        break;
    case ListCondition::ClassTree: {
        const QVector<int> ids = classSubtree(conn, page.classTable, cond.classId);
        QStringList parts;
        QVariantMap params;
        // IDs are split into chunks with distinct prefixes so parameter names never collide. 2300
        // IDs give iC0_ (1000), iC1_ (1000) and iC2_ (300), three IN lists that whereAny joins.
        // The subtree always holds classId, so parts is never empty.
        for (int start = 0; start < ids.size(); start += kInChunk) {
            const int n = std::min(kInChunk, int(ids.size()) - start);
            const QString prefix = QStringLiteral("iC%1_").arg(start / kInChunk);
            parts << "CLASSID IN(" + placeholders(prefix, n) + ')';
            for (int i = 0; i < n; ++i)
                params.insert(prefix + QString::number(i), ids[start + i]);
        }
        q.whereAny(parts, params);
        break;
    }
    case ListCondition::Search: {
        const QString key = cond.key.trimmed();
        // A blank key adds no condition and lists all rows, as All does.
        if (key.isEmpty()) break;
        const QString field = cond.field.trimmed();
        bool known = false;
        // With no field list set, no field is known, and every non-blank search throws.
        if (page.fields)
            for (const SearchField& f : *page.fields)
                if (f.column.compare(field, Qt::CaseInsensitive) == 0) known = true;
        if (!known) throw db::DbError(QStringLiteral("查询字段无效：") + field);
        // The key is literal text: '%', '_' and '\\' match themselves; letters match in either case.
        if (!db::searchable(key))
            q.where(QStringLiteral("1=0"));
        else if (cond.exact)
            q.where(db::caselessEquals(field, QStringLiteral("sKey")), {{QStringLiteral("sKey"), key}});
        else
            q.where(db::caselessLike(field, QStringLiteral("sKey")),
                    {{QStringLiteral("sKey"), db::containsPattern(key)}});
        break;
    }
    }
    return q;
}

WriteResult writeImCodes(db::Connection& conn, const QString& sql,
                         const QVector<QPair<QString, QString>>& rows, const QString& emptyText,
                         const QString& okText) {
    WriteResult r;
    if (rows.isEmpty()) {
        r.message = Outcome::warn(emptyText);
        return r;
    }
    QVector<QVector<QVariant>> params;
    params.reserve(rows.size());
    // Each batch row is (initials of the name, trimmed code), in the order of the two parameters
    // of `sql`.
    for (const auto& [code, name] : rows)
        params.append({imCodeOf(name), code.trimmed()});
    try {
        db::Query q(conn);
        q.prepare(sql);
        q.execBatch(params);
        r.done = true;
        r.message = Outcome::success(okText);
    } catch (const db::DbError& e) {
        r.message = Outcome::info(QStringLiteral("错误:") + e.message());
    }
    return r;
}

db::RowSet listRows(db::Connection& conn, const db::Select& list) {
    return db::Query::select(conn, list.sql(), list.params());
}

// A default Outcome (Ok, empty text) means the delete may proceed.
Outcome checkDelete(const std::function<bool()>& inUse, const QString& inUseText) {
    try {
        if (inUse()) return Outcome::warn(inUseText);
    } catch (const db::DbError& e) {
        return Outcome::error(QStringLiteral("删除失败。错误信息：") + e.message());
    }
    return {};
}

WriteResult removeByCode(db::Connection& conn, const QString& deleteSql, const QString& code) {
    WriteResult r;
    try {
        db::Query q(conn);
        q.exec(deleteSql, {{"sCode", code}});
        r.done = true;
        // r.code is the code exactly as given, not trimmed.
        r.code = code;
    } catch (const db::DbError& e) {
        r.message = Outcome::error(QStringLiteral("删除失败。错误信息：") + e.message());
    }
    return r;
}

WriteResult insertWithCode(const std::function<void()>& prepare, bool autoCode, const QString& givenCode,
                           const std::function<QString()>& freshCode,
                           const std::function<void(const QString&)>& insertWith) {
    WriteResult r;
    try {
        // prepare runs inside the try, so its DbError is reported the same way as an insert
        // failure.
        prepare();
        if (autoCode)
            r.code = Tdm::insertWithFreshCode(freshCode, insertWith);
        else {
            r.code = givenCode.trimmed();
            insertWith(r.code);
        }
        r.done = true;
    } catch (const db::DbError& e) {
        // r.code may already hold the given code when insertWith throws; clearing it keeps "no
        // code" on failure.
        r.code.clear();
        r.message = Outcome::warn(QStringLiteral("提示：") + e.message());
    }
    return r;
}

WriteResult changeCode(Tdm& dm, const CodeChange& change, const QString& oldCode, const QString& answer) {
    WriteResult r;
    const QString newCode = answer.trimmed();
    // A blank answer returns done false with an empty Ok message: nothing is changed or shown.
    if (newCode.isEmpty()) return r;
    try {
        // The existence check comes before `refuse`, so a taken code always gets the standard
        // warning.
        if (dm.HaveValue(change.table, change.column, newCode)) {
            r.message = Outcome::warn(QStringLiteral("系统已存在该编码，请输入另一个。"));
            return r;
        }
        if (change.refuse) {
            const QString refusal = change.refuse(newCode);
            if (!refusal.isEmpty()) {
                r.message = Outcome::warn(refusal);
                return r;
            }
        }
        const QVariantMap params{{"sNew", newCode}, {"sOld", oldCode.trimmed()}};
        // Table and column are pasted into the SQL, and the same column name is used in every
        // table.
        const auto updateSql = [&](const QString& table) {
            return QStringLiteral("UPDATE %1 SET %2=:sNew WHERE %2=:sOld").arg(table, change.column);
        };
        db::UnitOfWork tr(dm.conn());
        for (const QString& table : change.referencing) {
            db::Query q(dm.conn());
            q.exec(updateSql(table), params);
        }
        {
            db::Query q(dm.conn());
            // Throwing inside the unit of work skips the commit, so the referencing updates
            // already run are not committed either.
            if (q.exec(updateSql(change.table), params) == 0)
                throw db::DbError(change.missingText.arg(oldCode.trimmed()));
        }
        tr.commit();
        r.done = true;
        r.code = newCode;
        r.message = Outcome::success(change.doneText);
    } catch (const db::DbError& e) {
        r.message = Outcome::info(QStringLiteral("错误：") + e.message());
    }
    return r;
}

} // namespace masterdata

} // namespace cl
