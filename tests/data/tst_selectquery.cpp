// The query object: statements built from parts (conditions joined by AND with their values,
// joins, grouping, order), the refusals, and the totals beside a statement; run on a real account
// set, including conditions with sub-selects and literals that a cut at "WHERE" would damage.
#include "data/driver/SelectQuery.h"
#include "support/Session.h"

#include <QtTest>
#include <functional>

using namespace cl;
using db::Select;

namespace {

// Name of the account set that startSession opens; only runsWhatItBuilds needs a database.
const QString kSet = QStringLiteral("查询对象");

// Sums are compared as text so that their scale shows too: a sum of 17 reads "17.0000", not "17".
// A null sum reads "null".
QString decText(const QVariant& v) {
    return v.isNull() ? QStringLiteral("null") : v.value<Decimal>().toString();
}

} // namespace

// The session is created only by tests that call startSession, and cleanup drops it after every
// test function, so each test starts without an open set.
class TstSelectQuery : public QObject {
    Q_OBJECT

    std::unique_ptr<cltest::Session> session;

    void startSession() {
        session = std::make_unique<cltest::Session>(kSet);
        QVERIFY2(session->connected().ok(), qPrintable(session->connected().message));
    }
    // Runs the built statement with its own parameters on the session's connection. Returns column
    // c of every row as trimmed text, in the order the statement gives.
    QStringList column(const Select& q, int c = 0) {
        QStringList out;
        for (const auto& row : db::Query::select(session->dm().conn(), q.sql(), q.params()).rows)
            out << row.value(c).toString().trimmed();
        return out;
    }
    // An aggregate without GROUP BY returns exactly one row, so totals are read from the first
    // row. An empty vector stands for no rows at all.
    QVector<QVariant> firstRow(const QString& sql, const QVariantMap& params) {
        const db::RowSet rs = db::Query::select(session->dm().conn(), sql, params);
        return rs.rows.isEmpty() ? QVector<QVariant>() : rs.rows.first();
    }

private Q_SLOTS:
    void cleanup() { session.reset(); }

    // Each case pairs a builder with the exact SQL and parameters it must produce. Taken together
    // they show these rules: spaces around the columns are trimmed, and blank conditions and blank
    // alternatives are dropped. A lone condition stays bare, while two or more are each wrapped in
    // parentheses and joined by AND. A later orderBy replaces an earlier one. A leading WHERE is
    // stripped from a page's clause whatever its case. A name repeated with the same value, even
    // in another case, stays one parameter under its first spelling.
    void statementsFromParts() {
        struct Case {
            const char* what;
            std::function<Select()> build;
            QString sql;
            QVariantMap params;
        };
        const Case cases[] = {
            {"table alone", [] { return Select("*", "ZLSPINFO"); }, "SELECT * FROM ZLSPINFO", {}},
            {"one condition, order",
             [] {
                 return Select(" * ", "ZLSPINFO")
                     .where("CLASSID = :iClass", {{"iClass", 3}})
                     .orderBy("SPCODE ASC");
             },
             "SELECT * FROM ZLSPINFO WHERE CLASSID = :iClass ORDER BY SPCODE ASC",
             {{"iClass", 3}}},
            {"conditions are each kept whole",
             [] {
                 return Select("*", "ZLSPINFO").where("a = 1 OR b = 2").where("  ").where("SPSTATE = TRUE");
             },
             "SELECT * FROM ZLSPINFO WHERE (a = 1 OR b = 2) AND (SPSTATE = TRUE)",
             {}},
            {"any of",
             [] {
                 return Select("*", "T")
                     .whereAny({"X IN(:a0)", "", "X IN(:b0)"}, {{"a0", 1}, {"b0", 2}})
                     .where("Y = 0");
             },
             "SELECT * FROM T WHERE ((X IN(:a0)) OR (X IN(:b0))) AND (Y = 0)",
             {{"a0", 1}, {"b0", 2}}},
            {"any of one",
             [] { return Select("*", "T").whereAny({"X = 1"}); },
             "SELECT * FROM T WHERE X = 1",
             {}},
            {"join, grouping, order replaced",
             [] {
                 return Select("a.SPCODE, SUM(b.SPQTY) AS QTY", "ZLSPINFO a")
                     .join("LEFT JOIN STOCKINFO b ON b.SPCODE = a.SPCODE")
                     .groupBy("a.SPCODE")
                     .orderBy("a.SPNAME")
                     .orderBy("1");
             },
             "SELECT a.SPCODE, SUM(b.SPQTY) AS QTY FROM ZLSPINFO a LEFT JOIN STOCKINFO b ON b.SPCODE = "
             "a.SPCODE "
             "GROUP BY a.SPCODE ORDER BY 1",
             {}},
            {"a page's WHERE clause",
             [] {
                 return Select("*", "T").where("Z = 1").whereClause("  where  NAME LIKE :p1 ",
                                                                    {{"p1", "%a%"}});
             },
             "SELECT * FROM T WHERE (Z = 1) AND (NAME LIKE :p1)",
             {{"p1", "%a%"}}},
            {"a clause with a parenthesis after WHERE",
             [] { return Select("*", "T").whereClause("WHERE(X=1)"); },
             "SELECT * FROM T WHERE (X=1)",
             {}},
            {"a blank clause adds nothing, not even its values",
             [] {
                 return Select("*", "T").whereClause("   ", {{"p1", 1}});
             },
             "SELECT * FROM T",
             {}},
            {"the same value twice is one parameter",
             [] {
                 return Select("*", "T").where("A = :k", {{"k", 5}}).where("B = :K", {{"K", 5}});
             },
             "SELECT * FROM T WHERE (A = :k) AND (B = :K)",
             {{"k", 5}}},
        };
        // On failure the message names the case and shows the SQL that was actually built.
        for (const Case& c : cases) {
            const Select q = c.build();
            QVERIFY2(q.sql() == c.sql, qPrintable(QString::fromUtf8(c.what) + ": " + q.sql()));
            QVERIFY2(q.params() == c.params, c.what);
        }
        // totalsSql nests the statement without its ORDER BY and names its columns C1..Cn from the
        // count given. It then sums the listed zero-based indexes in the order given, so {2, 0}
        // yields SUM(Q.C3), SUM(Q.C1) after COUNT(*).
        const Select ordered = Select("*", "T").where("A = 1").orderBy("A");
        QCOMPARE(ordered.sqlWithoutOrder(), QString("SELECT * FROM T WHERE A = 1"));
        QCOMPARE(
            ordered.totalsSql(3, {2, 0}),
            QString(
                "SELECT COUNT(*), SUM(Q.C3), SUM(Q.C1) FROM (SELECT * FROM T WHERE A = 1) Q (C1, C2, C3)"));
        // totalsOver takes a finished statement and only trims it. It keeps the ORDER BY, and with
        // an empty index list it adds no sum.
        QCOMPARE(Select::totalsOver(" SELECT A FROM T ORDER BY A ", 1, {}),
                 QString("SELECT COUNT(*) FROM (SELECT A FROM T ORDER BY A) Q (C1)"));
    }

    // Refused clauses include one without a leading WHERE, a WHERE with nothing after it, WHERE as
    // part of a longer word, an ORDER BY, and a WHERE that is not at the start.
    void refusals() {
        for (const char* clause :
             {"NAME = :p1", "WHERE", " where ", "WHEREAS = 1", "ORDER BY X", "1=1 WHERE X=1"})
            QVERIFY_THROWS_EXCEPTION(db::DbError, Select("*", "T").whereClause(QString::fromUtf8(clause)));
        // One name, two values: the second condition would silently take the first one's value.
        Select q("*", "T");
        q.where("A = :k", {{"k", 1}});
        QVERIFY_THROWS_EXCEPTION(db::DbError, q.where("B = :K", {{"K", 2}}));
        // The refused condition left the query exactly as it was before the call.
        QCOMPARE(q.sql(), QString("SELECT * FROM T WHERE A = :k"));
        // Indexes are zero-based, so with 2 columns index 2 is out of range. A negative index and
        // a column count of 0 are refused as well.
        QVERIFY_THROWS_EXCEPTION(db::DbError, q.totalsSql(2, {2}));
        QVERIFY_THROWS_EXCEPTION(db::DbError, q.totalsSql(2, {-1}));
        QVERIFY_THROWS_EXCEPTION(db::DbError, q.totalsSql(0, {}));
    }

    // What is built runs as meant: sub-selects and literals in conditions stay whole and keep their
    // case, the totals count and sum every row the statement selects (exactly, over a join with
    // repeated column names), and a statement nested whole keeps its FIRST and order.
    void runsWhatItBuilds() {
        startSession();
        session->exec(QStringLiteral("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES ('一号库', TRUE)"));
        session->exec(QStringLiteral("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES ('二号库', TRUE)"));
        // The names hold "where" in both cases and an apostrophe, to show that conditions and
        // literals reach the database unaltered.
        const struct {
            const char* code;
            const char* name;
            const char* qty1; // in 一号库, null: no stock row
            const char* qty2; // in 二号库
        } products[] = {
            {"P1", "where it is", "1.0001", "2.5"},
            {"P2", "WHERE IT IS", "10", nullptr},
            {"P3", "螺丝 O'Neil", "0.0003", "7"},
            {"P4", "无库存", nullptr, nullptr},
        };
        // A null quantity means no stock row, so P4 has no stock and P2 is stocked only in 一号库.
        // That leaves five stock rows in total.
        for (const auto& p : products) {
            session->exec(
                QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE) VALUES (:c, :n, TRUE)"),
                {{"c", p.code}, {"n", QString::fromUtf8(p.name)}});
            const char* qty[] = {p.qty1, p.qty2};
            const char* store[] = {"一号库", "二号库"};
            for (int i = 0; i < 2; ++i)
                if (qty[i])
                    session->exec(
                        QStringLiteral("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES (:k, :c, :q)"),
                        {{"k", QString::fromUtf8(store[i])},
                         {"c", p.code},
                         {"q", QVariant::fromValue(*Decimal::parse(QString::fromLatin1(qty[i])))}});
        }

        // P1, P2 and P3 have stock. Only P1 is excluded, because the literal comparison is
        // case-sensitive and P2's name is in capitals. Had the inner WHERE or the literal been
        // cut, the result would differ.
        Select stocked("*", "ZLSPINFO");
        stocked.where("EXISTS(SELECT 1 FROM STOCKINFO s WHERE s.SPCODE = ZLSPINFO.SPCODE)")
            .where("SPNAME <> 'where it is'")
            .orderBy("SPCODE");
        QCOMPARE(column(stocked), (QStringList{"P2", "P3"}));
        Select named("SPCODE", "ZLSPINFO");
        // LIKE matches only P3. The alternatives form one ORed group joined to it by AND, so P4 is
        // left out.
        named.where("SPNAME LIKE :sKey", {{"sKey", "%O'Neil%"}}).whereAny({"SPCODE = 'P3'", "SPCODE = 'P4'"});
        QCOMPARE(column(named), QStringList{"P3"});

        // Every stock row with its product: both tables have SPCODE and SPNAME.
        Select joined("a.*, b.*", "STOCKINFO a");
        // a.* and b.* repeat SPCODE and SPNAME. Naming the nested columns C1..Cn gives the totals
        // query unique names to sum over.
        joined.join("JOIN ZLSPINFO b ON b.SPCODE = a.SPCODE")
            .where("b.SPSTATE = :bOn", {{"bOn", true}})
            .orderBy("a.SPQTY");
        const db::RowSet rs = db::Query::select(session->dm().conn(), joined.sql(), joined.params());
        const int qty = rs.indexOf("SPQTY");
        QVERIFY(qty >= 0);
        // Sum over the five stock rows: 1.0001 + 2.5 + 10 + 0.0003 + 7 = 20.5004, with a count of
        // 5.
        QVector<QVariant> totals = firstRow(joined.totalsSql(rs.columns.size(), {qty}), joined.params());
        QCOMPARE(totals.size(), 2);
        QCOMPARE(totals[0].toLongLong(), 5LL);
        QCOMPARE(decText(totals[1]), QString("20.5004"));
        // Over nothing: a count of 0 and a null sum.
        joined.where("a.CKNAME = :sNone", {{"sNone", "三号库"}});
        // The added condition matches no store, so COUNT gives 0 and SUM gives null.
        totals = firstRow(joined.totalsSql(rs.columns.size(), {qty}), joined.params());
        QCOMPARE(totals[0].toLongLong(), 0LL);
        QVERIFY(totals[1].isNull());

        // The two largest quantities are 10 and 7, so the sum is 17. This depends on the nested
        // statement keeping both FIRST 2 and its descending order.
        const QString firstTwo =
            QStringLiteral("SELECT FIRST 2 SPCODE, SPQTY FROM STOCKINFO ORDER BY SPQTY DESC");
        totals = firstRow(Select::totalsOver(firstTwo, 2, {1}), {});
        QCOMPARE(totals[0].toLongLong(), 2LL);
        QCOMPARE(decText(totals[1]), QString("17.0000"));
    }
};

QTEST_MAIN(TstSelectQuery)
#include "tst_selectquery.moc"
