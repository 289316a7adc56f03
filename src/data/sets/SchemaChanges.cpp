/*
 * Holds the list of schema changes for each target and the logic that reads and raises a
 * database's version. status() reads SCHEMAVERSION when it has rows; otherwise it walks the change
 * list and counts the leading changes whose present test passes. upgrade() starts from that status
 * and refuses a newer database. It calls the caller's hook before any write, records the changes
 * an unrecorded database already has, then applies each later change in number order through
 * apply(). changes() builds the lists once, and latest(), status() and upgrade() all use them.
 */
#include "data/sets/SchemaChanges.h"

#include "data/sets/SchemaBuilder.h"
#include "data/totals/MovementTotals.h"

#include <QFile>

namespace cl::schema {

namespace {

// Version 1 always counts as present, so the walk in status() gives an unrecorded database at
// least version 1.
Change baseSchema(const QString& what) {
    Change c;
    c.number = 1;
    c.note = what;
    c.present = [](db::Connection&) { return true; };
    return c;
}

// The day totals of the bill lines and the audited lines' year totals. A set that a program
// before the version table gave them (when it was opened) records them as they are; one with the
// day totals only gains the year totals.
Change totalsChange() {
    Change c;
    c.number = 2;
    c.note = QStringLiteral("期间合计（日合计与年合计）");
    // The work in totals::prepare commits on its own, so this change leaves statements empty. A
    // failed prepare becomes a DbError with its text, which stops upgrade() before this change's
    // row is written.
    c.run = [](db::Connection& conn) {
        QString error;
        if (!totals::prepare(conn, &error)) throw db::DbError(QStringLiteral("期间合计未能建立：") + error);
    };
    c.present = [](db::Connection& conn) { return totals::installed(conn); };
    return c;
}

#ifdef CHENGLAN_TEST_SCHEMA_CHANGE
// Only in the build of the packaging test's second version: one more change for an upgrade to
// apply.
Change testChange(int number) {
    Change c;
    c.number = number;
    c.note = QStringLiteral("升级测试");
    c.statements = {QStringLiteral("CREATE TABLE UPGRADECHECK (ID INTEGER NOT NULL PRIMARY KEY, NOTE VARCHAR(60))"),
                    QStringLiteral("GRANT SELECT ON UPGRADECHECK TO PUBLIC")};
    return c;
}
#endif

QVector<Change> accountSetChanges() {
    QVector<Change> list{baseSchema(QStringLiteral("账套的初始结构")), totalsChange()};
#ifdef CHENGLAN_TEST_SCHEMA_CHANGE
    // Numbered one past the entries before it, which keeps the list free of gaps: after the two
    // entries above it gets 3.
    list << testChange(int(list.size()) + 1);
#endif
    return list;
}

QVector<Change> catalogueChanges() {
    return {baseSchema(QStringLiteral("账套管理文件的初始结构"))};
}

// A null scalar means the system catalogue has no such relation.
bool hasVersionTable(db::Connection& conn) {
    return !db::Query::scalar(conn, QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = "
                                                   "'SCHEMAVERSION'"))
                .isNull();
}

void createVersionTable(db::Connection& conn) {
    QFile f(QStringLiteral(":/db/schema_version.sql"));
    if (!f.open(QIODevice::ReadOnly)) throw db::DbError(QStringLiteral("缺少数据库脚本：schema_version.sql"));
    for (const QString& s : splitSqlScript(QString::fromUtf8(f.readAll())))
        conn.executeImmediate(s);
}

// Writes the row inside the caller's transaction, so it commits or rolls back with that
// transaction's other work.
void record(db::Connection& conn, db::Transaction& tr, const Change& c) {
    db::Query q(conn, tr);
    q.exec(QStringLiteral("INSERT INTO SCHEMAVERSION (NUM, APPLIED, NOTE) VALUES (:n, CURRENT_TIMESTAMP, :note)"),
           {{QStringLiteral("n"), c.number}, {QStringLiteral("note"), c.note}});
}

// The run step goes first and commits itself. The statements and the row then share one
// transaction, so a failing statement leaves no row and the change still counts as missing on the
// next upgrade.
void apply(db::Connection& conn, const Change& c) {
    if (c.run) c.run(conn);
    db::Transaction tr(conn);
    for (const QString& s : c.statements) {
        db::Query q(conn, tr);
        q.exec(s);
    }
    record(conn, tr, c);
    tr.commit();
}

} // namespace

// Function-local statics: each list is built on the first call and returned unchanged afterwards.
const QVector<Change>& changes(Target target) {
    static const QVector<Change> sets = accountSetChanges();
    static const QVector<Change> catalogue = catalogueChanges();
    return target == Target::Catalogue ? catalogue : sets;
}

int latest(Target target) {
    return changes(target).last().number;
}

Status status(db::Connection& conn, Target target) {
    Status s;
    s.latest = latest(target);
    if (hasVersionTable(conn)) {
        const db::RowSet rs =
            db::Query::select(conn, QStringLiteral("SELECT MAX(NUM), COUNT(*) FROM SCHEMAVERSION"));
        // COUNT(*) decides whether rows exist, because MAX over an empty table is null. An empty
        // table leaves recorded false, and the version is then found by detection.
        s.recorded = rs.rows.value(0).value(1).toInt() > 0;
        s.version = s.recorded ? rs.rows[0][0].toInt() : 0;
    }
    if (s.recorded) return s;
    // Made before the version table: the leading changes it has already.
    for (const Change& c : changes(target)) {
        // Stops at the first change that has no test or fails it. With totals installed the
        // version is 2; a change found after a missing one is not counted.
        if (!c.present || !c.present(conn)) break;
        s.version = c.number;
    }
    return s;
}

Status upgrade(db::Connection& conn, Target target, const std::function<void(const Status&)>& beforeWrite) {
    const Status found = status(conn, target);
    if (found.newer())
        throw Newer(QStringLiteral("数据库版本%1高于本程序支持的版本%2。").arg(found.version).arg(found.latest),
                    found.version, found.latest);
    if (!found.behind()) return found;
    if (beforeWrite) beforeWrite(found);
    const QVector<Change>& list = changes(target);
    // Example: a database found at version 2 and unrecorded gets rows 1 and 2 in one transaction,
    // and then changes 3 onward are applied.
    if (!found.recorded) {
        if (!hasVersionTable(conn)) createVersionTable(conn);
        db::Transaction tr(conn);
        for (const Change& c : list)
            if (c.number <= found.version) record(conn, tr, c);
        tr.commit();
    }
    for (const Change& c : list)
        if (c.number > found.version) apply(conn, c);
    return found;
}

} // namespace cl::schema
