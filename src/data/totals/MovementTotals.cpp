#include "data/totals/MovementTotals.h"

#include "data/sets/SchemaBuilder.h"

#include <QFile>
#include <QHash>
#include <array>

namespace cl::totals {

namespace {

const QStringList kTriggers = {"BUSBILL_MOVE",  "BUSBILL_2_MOVE", "DBBILL_MOVE",
                               "DBBILL_2_MOVE", "PDBILL_MOVE",    "PDBILL_2_MOVE"};

// Keeps the pages off the totals (MOVEKEY row -1) until the transaction that fills them commits.
const QString kHold =
    QStringLiteral("UPDATE OR INSERT INTO MOVEKEY (ID, KTEXT) VALUES (-1, '') MATCHING (ID)");

QString triggerList() {
    return QStringLiteral("'") + kTriggers.join(QStringLiteral("', '")) + QStringLiteral("'");
}

// The key ID a bill's text column stands for, as MOVE_KEY gives it: 0 for NULL, -1 for a text
// too long to keep, -2 for a text MOVEKEY lacks (then the stored totals cannot hold it either).
QString keyOf(const QString& letter, const QString& column) {
    const QString trimmed = QStringLiteral("TRIM(TRAILING FROM ") + column + QStringLiteral(")");
    return QStringLiteral("IIF(%1 IS NULL, 0, IIF(CHAR_LENGTH(%2) > 678, -1, COALESCE((SELECT k.ID FROM "
                          "MOVEKEY k WHERE k.KTEXT = '%3' || %2), -2)))")
        .arg(column, trimmed, letter);
}

// Every bill line as the triggers count it: its header's day, kind, audit state and keys, with
// its quantity and amount.
QString linesAsCounted() {
    const QString sh = QStringLiteral("IIF(a.ISSH IS NULL, 2, IIF(a.ISSH, 1, 0))");
    auto branch = [&](const QString& kind, const QString& warehouse, const QString& partner,
                      const QString& handler, const QString& money, const QString& tables,
                      const QString& condition) {
        return QStringLiteral("SELECT a.DDATE AS DDATE, ") + kind + QStringLiteral(" AS KIND, ") + sh +
               QStringLiteral(" AS SH, ") + keyOf(QStringLiteral("W"), warehouse) +
               QStringLiteral(" AS CK, ") + keyOf(QStringLiteral("P"), QStringLiteral("b.SPCODE")) +
               QStringLiteral(" AS SP, ") + partner + QStringLiteral(" AS CU, ") + handler +
               QStringLiteral(" AS MAN, b.SPQTY AS Q, ") + money + QStringLiteral(" AS M FROM ") + tables +
               QStringLiteral(" WHERE a.DDATE IS NOT NULL") + condition;
    };
    const QString bus = QStringLiteral("BUSBILL a JOIN BUSBILL_2 b ON b.BILLCODE = a.BILLCODE");
    const QString dbt = QStringLiteral("DBBILL a JOIN DBBILL_2 b ON b.BILLCODE = a.BILLCODE");
    const QString pd = QStringLiteral("PDBILL a JOIN PDBILL_2 b ON b.BILLCODE = a.BILLCODE");
    const QString partner = keyOf(QStringLiteral("C"), QStringLiteral("a.CUSCODE"));
    const QString handler = keyOf(QStringLiteral("M"), QStringLiteral("a.BILLMAN"));
    const QString none = QStringLiteral("0");
    const QString noMoney = QStringLiteral("CAST(NULL AS NUMERIC(18, 4))");
    return QStringList{
        branch(QStringLiteral("CAST(IIF(a.BILLTYPE = 'RK', 1, 2) AS SMALLINT)"), QStringLiteral("a.CKNAME"),
               partner, handler, QStringLiteral("b.SPMONEY"), bus,
               QStringLiteral(" AND a.BILLTYPE IN ('RK', 'CK')")),
        branch(QStringLiteral("CAST(3 AS SMALLINT)"), QStringLiteral("a.INCK"), none, none,
               QStringLiteral("b.SPMONEY"), dbt, {}),
        branch(QStringLiteral("CAST(4 AS SMALLINT)"), QStringLiteral("a.OUTCK"), none, none,
               QStringLiteral("b.SPMONEY"), dbt, {}),
        branch(QStringLiteral("CAST(5 AS SMALLINT)"), QStringLiteral("a.CKNAME"), none, none, noMoney, pd,
               {}),
    }
        .join(QStringLiteral(" UNION ALL "));
}

// In the order of the totals' primary key.
const QString kKeyColumns = QStringLiteral("KIND, DDATE, SH, CK, SP, CU, MAN");

struct TotalRow {
    int kind = 0;
    QDate date;
    std::array<int, 5> keys{}; // SH, CK, SP, CU, MAN
    Decimal qty, money;
    int qtyCount = 0, moneyCount = 0, lines = 0;
    bool operator<(const TotalRow& o) const {
        if (kind != o.kind) return kind < o.kind;
        if (date != o.date) return date < o.date;
        return keys < o.keys;
    }
    bool sameKey(const TotalRow& o) const { return kind == o.kind && date == o.date && keys == o.keys; }
    bool sameValues(const TotalRow& o) const {
        return qty == o.qty && money == o.money && qtyCount == o.qtyCount && moneyCount == o.moneyCount &&
               lines == o.lines;
    }
};

// Reads one row of "KIND, DDATE, SH, CK, SP, CU, MAN, QTY, QTYN, MONEY, MONEYN, LINES".
TotalRow rowOf(const db::Query& q) {
    TotalRow r;
    r.kind = q.value(0).toInt();
    r.date = q.value(1).toDate();
    for (int i = 0; i < 5; ++i)
        r.keys[size_t(i)] = q.value(2 + i).toInt();
    auto dec = [&](int c) { return q.isNull(c) ? Decimal() : q.value(c).value<Decimal>(); };
    r.qty = dec(7);
    r.qtyCount = q.value(8).toInt();
    r.money = dec(9);
    r.moneyCount = q.value(10).toInt();
    r.lines = q.value(11).toInt();
    return r;
}

// Reads one row of "KIND, Y, CK, SP, QTY, QTYN, MONEY, MONEYN, LINES" as a total of the audited
// lines (SH 1) on the first day of its year.
TotalRow yearRowOf(const db::Query& q) {
    TotalRow r;
    r.kind = q.value(0).toInt();
    r.date = QDate(q.value(1).toInt(), 1, 1);
    r.keys = {1, q.value(2).toInt(), q.value(3).toInt(), 0, 0};
    r.qty = q.value(4).value<Decimal>();
    r.qtyCount = q.value(5).toInt();
    r.money = q.value(6).value<Decimal>();
    r.moneyCount = q.value(7).toInt();
    r.lines = q.value(8).toInt();
    return r;
}

// Rows found on one side only, or on both with other values: (stored, computed).
using Differences = QVector<std::pair<std::optional<TotalRow>, std::optional<TotalRow>>>;

// Walks two results ordered by the same key side by side: one pass over each, whatever their size.
Differences mergeOrdered(db::Query& stored, db::Query& computed, TotalRow (*read)(const db::Query&)) {
    Differences found;
    bool haveS = stored.next(), haveC = computed.next();
    while (haveS || haveC) {
        const std::optional<TotalRow> s = haveS ? std::optional<TotalRow>(read(stored)) : std::nullopt;
        const std::optional<TotalRow> c = haveC ? std::optional<TotalRow>(read(computed)) : std::nullopt;
        if (s && c && s->sameKey(*c)) {
            if (!s->sameValues(*c)) found.append({s, c});
            haveS = stored.next();
            haveC = computed.next();
        } else if (s && (!c || *s < *c)) {
            found.append({s, std::nullopt});
            haveS = stored.next();
        } else {
            found.append({std::nullopt, c});
            haveC = computed.next();
        }
    }
    stored.close();
    computed.close();
    return found;
}

Differences dayDifferences(db::Connection& conn, db::Transaction& tr) {
    db::Query computed(conn, tr);
    computed.exec(
        QStringLiteral("SELECT ") + kKeyColumns +
        QStringLiteral(", SUM(COALESCE(Q, 0)), COUNT(Q), SUM(COALESCE(M, 0)), COUNT(M), COUNT(*) FROM (") +
        linesAsCounted() + QStringLiteral(") GROUP BY ") + kKeyColumns + QStringLiteral(" ORDER BY ") +
        kKeyColumns);
    db::Query stored(conn, tr);
    stored.exec(QStringLiteral("SELECT ") + kKeyColumns +
                QStringLiteral(", QTY, QTYN, MONEY, MONEYN, LINES FROM MOVETOTAL ORDER BY ") + kKeyColumns);
    return mergeOrdered(stored, computed, rowOf);
}

// The year totals against the audited lines, both read in the order of the year totals' key and
// merged here. (Joined in the statement, the engine grouped the lines again for every stored row.)
Differences yearDifferences(db::Connection& conn, db::Transaction& tr) {
    db::Query computed(conn, tr);
    computed.exec(
        QStringLiteral("SELECT KIND, EXTRACT(YEAR FROM DDATE) AS Y, CK, SP, SUM(COALESCE(Q, 0)), COUNT(Q), "
                       "SUM(COALESCE(M, 0)), COUNT(M), COUNT(*) FROM (") +
        linesAsCounted() + QStringLiteral(") WHERE SH = 1 GROUP BY 1, 2, 3, 4 ORDER BY 1, 2, 3, 4"));
    db::Query stored(conn, tr);
    stored.exec(QStringLiteral(
        "SELECT KIND, Y, CK, SP, QTY, QTYN, MONEY, MONEYN, LINES FROM MOVEYEAR ORDER BY KIND, Y, CK, SP"));
    return mergeOrdered(stored, computed, yearRowOf);
}

} // namespace

QStringList installStatements() {
    QFile f(QStringLiteral(":/db/movement_totals.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw db::DbError(QStringLiteral("缺少数据库脚本：movement_totals.sql"));
    return splitSqlScript(QString::fromUtf8(f.readAll()), QStringLiteral("^"));
}

bool prepare(db::Connection& conn, QString* error) {
    try {
        if (installed(conn)) return true;
        // What is there already is kept: a set with the day totals gains the year totals, and an
        // install that broke off is finished.
        auto exists = [&](const QString& catalog, const QString& column, const QString& name) {
            return !db::Query::scalar(conn,
                                      QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :s").arg(catalog, column),
                                      {{QStringLiteral("s"), name}})
                        .isNull();
        };
        // The hold goes in before any trigger can count a line, and before a table the pages
        // would read is there but empty.
        bool held = false;
        auto hold = [&] {
            if (!held) db::Query(conn).exec(kHold), held = true;
        };
        if (exists(QStringLiteral("RDB$RELATIONS"), QStringLiteral("RDB$RELATION_NAME"),
                   QStringLiteral("MOVEKEY")))
            hold();
        for (const QString& s : installStatements()) {
            const QString name = s.section(QLatin1Char(' '), 2, 2);
            if (s.startsWith(QLatin1String("CREATE SEQUENCE")) &&
                exists(QStringLiteral("RDB$GENERATORS"), QStringLiteral("RDB$GENERATOR_NAME"), name))
                continue;
            if (s.startsWith(QLatin1String("CREATE TABLE")) &&
                exists(QStringLiteral("RDB$RELATIONS"), QStringLiteral("RDB$RELATION_NAME"), name))
                continue;
            if (s.startsWith(QLatin1String("CREATE TRIGGER"))) {
                hold();
                if (exists(QStringLiteral("RDB$TRIGGERS"), QStringLiteral("RDB$TRIGGER_NAME"), name))
                    continue;
            }
            conn.executeImmediate(s);
        }
        rebuild(conn);
        return true;
    } catch (const db::DbError& e) {
        if (error) *error = e.message();
        return false;
    }
}

bool installed(db::Connection& conn) {
    // The triggers, and the procedure that adds a line in the version that keeps the year totals.
    return db::Query::scalar(
               conn,
               QStringLiteral("SELECT (SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME IN (") +
                   triggerList() +
                   QStringLiteral(")) + (SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = "
                                  "'MOVE_ADD' AND RDB$PROCEDURE_SOURCE CONTAINING 'MOVEYEAR') "
                                  "FROM RDB$DATABASE"))
               .toInt() == kTriggers.size() + 1;
}

bool usable(db::Connection& conn) {
    try {
        return db::Query::scalar(
                   conn,
                   QStringLiteral(
                       "SELECT IIF((SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME IN (") +
                       triggerList() +
                       QStringLiteral(") AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0) = %1 AND NOT EXISTS "
                                      "(SELECT 1 FROM MOVEKEY WHERE ID < 0) AND EXISTS (SELECT 1 FROM "
                                      "RDB$RELATIONS WHERE RDB$RELATION_NAME = 'MOVEYEAR'), 1, 0) FROM "
                                      "RDB$DATABASE")
                           .arg(kTriggers.size()))
                   .toInt() == 1;
    } catch (const db::DbError&) {
        return false; // no totals in this set
    }
}

void rebuild(db::Connection& conn) {
    db::Query(conn).exec(kHold);
    // The bills and totals reserved: nothing writes them until the totals are whole again.
    db::Transaction tr(conn,
                       {QStringLiteral("BUSBILL"), QStringLiteral("BUSBILL_2"), QStringLiteral("DBBILL"),
                        QStringLiteral("DBBILL_2"), QStringLiteral("PDBILL"), QStringLiteral("PDBILL_2"),
                        QStringLiteral("MOVETOTAL"), QStringLiteral("MOVEYEAR")});
    auto run = [&](const QString& sql) {
        db::Query q(conn, tr);
        q.exec(sql);
    };
    // Every key text first, in this transaction, which then sees them all (MOVE_KEY stores a new
    // text in a transaction of its own, which this one's snapshot would not see).
    QStringList keys;
    const QList<std::pair<QString, QString>> sources = {
        {"P", "SELECT SPCODE FROM ZLSPINFO"}, {"P", "SELECT SPCODE FROM BUSBILL_2"},
        {"P", "SELECT SPCODE FROM DBBILL_2"}, {"P", "SELECT SPCODE FROM PDBILL_2"},
        {"W", "SELECT CKNAME FROM BUSBILL"},  {"W", "SELECT INCK FROM DBBILL"},
        {"W", "SELECT OUTCK FROM DBBILL"},    {"W", "SELECT CKNAME FROM PDBILL"},
        {"C", "SELECT CUSCODE FROM BUSBILL"}, {"M", "SELECT BILLMAN FROM BUSBILL"}};
    for (const auto& [letter, source] : sources)
        keys << QStringLiteral(
                    "FOR %1 INTO :V DO BEGIN K = '%2' || TRIM(TRAILING FROM V); "
                    "IF (CHAR_LENGTH(K) <= 679 AND NOT EXISTS (SELECT 1 FROM MOVEKEY WHERE KTEXT = :K)) "
                    "THEN INSERT INTO MOVEKEY (ID, KTEXT) VALUES (NEXT VALUE FOR MOVEKEY_ID, :K); END")
                    .arg(source, letter);
    run(QStringLiteral("EXECUTE BLOCK AS DECLARE V VARCHAR(1000); DECLARE K VARCHAR(1001); BEGIN ") +
        keys.join(QStringLiteral(" ")) + QStringLiteral(" END"));
    run(QStringLiteral("DELETE FROM MOVETOTAL"));
    run(QStringLiteral("DELETE FROM MOVEYEAR"));
    run(QStringLiteral("DELETE FROM MOVEKEY WHERE ID = -2"));
    // Each bill through the triggers' own procedures, as if it were written now; the day totals
    // only, the years are summed from them afterwards.
    run(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE C VARCHAR(541); DECLARE D DATE; DECLARE T VARCHAR(542); DECLARE S BOOLEAN; "
        "DECLARE W VARCHAR(200); DECLARE U VARCHAR(679); DECLARE M VARCHAR(1000); DECLARE W2 VARCHAR(200); "
        "DECLARE X INTEGER; "
        "BEGIN X = RDB$SET_CONTEXT('USER_TRANSACTION', 'MOVE_REFILL', '1'); "
        "FOR SELECT BILLCODE, DDATE, BILLTYPE, ISSH, CKNAME, CUSCODE, BILLMAN FROM BUSBILL WHERE DDATE IS "
        "NOT "
        "NULL INTO :C, :D, :T, :S, :W, :U, :M DO EXECUTE PROCEDURE MOVE_BUSBILL(C, D, T, S, W, U, M, 1); "
        "FOR SELECT BILLCODE, DDATE, ISSH, INCK, OUTCK FROM DBBILL WHERE DDATE IS NOT NULL "
        "INTO :C, :D, :S, :W, :W2 DO EXECUTE PROCEDURE MOVE_DBBILL(C, D, S, W, W2, 1); "
        "FOR SELECT BILLCODE, DDATE, ISSH, CKNAME FROM PDBILL WHERE DDATE IS NOT NULL "
        "INTO :C, :D, :S, :W DO EXECUTE PROCEDURE MOVE_PDBILL(C, D, S, W, 1); "
        "X = RDB$SET_CONTEXT('USER_TRANSACTION', 'MOVE_REFILL', NULL); END"));
    // A year's sum too large for its column marks the totals as one in a day does (row -2).
    run(QStringLiteral("EXECUTE BLOCK AS BEGIN "
                       "INSERT INTO MOVEYEAR (KIND, Y, CK, SP, QTY, QTYN, MONEY, MONEYN, LINES) SELECT KIND, "
                       "EXTRACT(YEAR FROM "
                       "DDATE), CK, SP, SUM(QTY), SUM(QTYN), SUM(MONEY), SUM(MONEYN), SUM(LINES) FROM "
                       "MOVETOTAL WHERE SH = 1 "
                       "GROUP BY 1, 2, 3, 4; "
                       "WHEN GDSCODE arith_except, GDSCODE exception_integer_overflow DO "
                       "UPDATE OR INSERT INTO MOVEKEY (ID, KTEXT) VALUES (-2, '!') MATCHING (ID); "
                       "END"));
    // A key too long to keep, or a sum too large, leaves the hold in place; otherwise the totals
    // are whole now.
    db::Query overlong(conn, tr);
    overlong.exec(
        QStringLiteral("SELECT 1 FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM MOVETOTAL WHERE CK = -1 OR "
                       "SP = -1 OR CU = -1 OR MAN = -1) OR EXISTS (SELECT 1 FROM MOVEKEY WHERE ID = -2)"));
    const bool keep = overlong.next();
    overlong.close();
    if (!keep) run(QStringLiteral("DELETE FROM MOVEKEY WHERE ID = -1"));
    tr.commit();
}

void setTriggersActive(db::Connection& conn, bool active) {
    if (!active) db::Query(conn).exec(kHold);
    for (const QString& t : kTriggers)
        conn.executeImmediate(QStringLiteral("ALTER TRIGGER ") + t +
                              (active ? QStringLiteral(" ACTIVE") : QStringLiteral(" INACTIVE")));
}

QVector<TotalDifference> verify(db::Connection& conn) {
    db::Transaction tr(conn, db::Transaction::ReadOnly);
    const Differences days = dayDifferences(conn, tr);
    const Differences years = yearDifferences(conn, tr);

    QHash<int, QString> texts;
    if (!days.isEmpty() || !years.isEmpty()) {
        db::Query keys(conn, tr);
        keys.exec(QStringLiteral("SELECT ID, KTEXT FROM MOVEKEY"));
        while (keys.next())
            texts.insert(keys.value(0).toInt(), keys.value(1).toString().mid(1));
        keys.close();
    }
    tr.commit();
    auto text = [&](int id) { return id == 0 ? QString() : texts.value(id, QStringLiteral("#%1").arg(id)); };

    QVector<TotalDifference> out;
    auto add = [&](const Differences& found, bool year) {
        for (const auto& [s, c] : found) {
            const TotalRow& k = s ? *s : *c;
            TotalDifference d;
            if (year)
                d.year = k.date.year();
            else
                d.date = k.date;
            d.kind = k.kind;
            d.audit = k.keys[0];
            d.warehouse = text(k.keys[1]);
            d.product = text(k.keys[2]);
            d.partner = text(k.keys[3]);
            d.handler = text(k.keys[4]);
            d.stored = s.has_value();
            d.computed = c.has_value();
            if (s) d.storedQty = s->qty, d.storedMoney = s->money, d.storedLines = s->lines;
            if (c) d.computedQty = c->qty, d.computedMoney = c->money, d.computedLines = c->lines;
            out.append(d);
        }
    };
    add(days, false);
    add(years, true);
    return out;
}

} // namespace cl::totals
