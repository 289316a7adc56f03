// The Firebird layer against a real embedded database file.
#include "data/FbDatabase.h"
#include "support/TestDb.h"

#include <QDate>
#include <QtTest>

using cl::Decimal;
using namespace cl::db;

class TstFbDatabase : public QObject {
    Q_OBJECT

    std::unique_ptr<cltest::TempDatabase> db;

private Q_SLOTS:
    void init() {
        db.reset(new cltest::TempDatabase);
        db->conn().executeImmediate(
            "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, N NUMERIC(18,4), "
            "S VARCHAR(100), B BOOLEAN, D DATE, BL BLOB SUB_TYPE 0, TX BLOB SUB_TYPE 1)");
    }
    void cleanup() { db.reset(); }

    void parsesNamedParameters_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("positional");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("simple") << "SELECT * FROM T WHERE A=:sCode AND B=:sName"
                                << "SELECT * FROM T WHERE A=? AND B=?" << QStringList{"SCODE", "SNAME"};
        QTest::newRow("repeat, mixed case") << "x=:p1 or y=:P1"
                                            << "x=? or y=?" << QStringList{"P1", "P1"};
        QTest::newRow("literal left alone") << "a=':no' and b=:yes"
                                            << "a=':no' and b=?" << QStringList{"YES"};
        QTest::newRow("doubled quote") << "a='it''s :no' and b=:yes"
                                       << "a='it''s :no' and b=?" << QStringList{"YES"};
        QTest::newRow("comment and ident") << "\"x:y\" -- :c\n/* :d */ :e"
                                           << "\"x:y\" -- :c\n/* :d */ ?" << QStringList{"E"};
        QTest::newRow("time literal") << "'12:30:00'"
                                      << "'12:30:00'" << QStringList{};
    }
    void parsesNamedParameters() {
        QFETCH(QString, sql);
        QFETCH(QString, positional);
        QFETCH(QStringList, names);
        ParsedSql p = parseNamedParameters(sql);
        QCOMPARE(p.sql, positional);
        QCOMPARE(p.names, names);
    }

    void quotesLiterals() {
        QCOMPARE(quoteLiteral("O'Brien"), QString("'O''Brien'"));
        QCOMPARE(quoteLiteral(""), QString("''"));
        // A quoted value cannot end the literal early.
        QString evil = "x' OR '1'='1";
        Query::select(db->conn(), "SELECT ID FROM T WHERE S=" + quoteLiteral(evil));
        QCOMPARE(
            Query::scalar(db->conn(), "SELECT COUNT(*) FROM RDB$DATABASE WHERE 'a'=" + quoteLiteral("a'"))
                .toInt(),
            0);
    }

    void decimalsAreExact_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("largest") << "12345678901234.5678";
        QTest::newRow("smallest negative") << "-0.0001";
        QTest::newRow("half unit") << "0.0005";
        QTest::newRow("negative large") << "-98765432109876.0001";
        QTest::newRow("zero") << "0.0000";
    }
    void decimalsAreExact() {
        QFETCH(QString, text);
        Decimal v = *Decimal::parse(text);
        Query ins(db->conn());
        ins.exec("INSERT INTO T (ID, N) VALUES (1, :n)", {{"n", QVariant::fromValue(v)}});
        QVariant back = Query::scalar(db->conn(), "SELECT N FROM T WHERE ID=1");
        QCOMPARE(back.userType(), qMetaTypeId<Decimal>());
        QCOMPARE(back.value<Decimal>().toString(), text);
        // The engine sees the same value: compare in SQL against a literal.
        QCOMPARE(Query::scalar(db->conn(), "SELECT COUNT(*) FROM T WHERE N=" + text).toInt(), 1);
        // Text bound to a numeric parameter is converted by the server, also exactly.
        QCOMPARE(Query::scalar(db->conn(), "SELECT COUNT(*) FROM T WHERE N=:v", {{"V", text}}).toInt(), 1);
    }

    void roundTripsTypes() {
        const QString chinese = "澄岚库存管理软件：商品“甲”";
        const QByteArray binary("\x00\x01\xff\xfe binary", 12);
        const QString longText = QString("长文本").repeated(5000);
        Query ins(db->conn());
        ins.exec("INSERT INTO T (ID, S, B, D, BL, TX) VALUES (:id, :s, :b, :d, :bl, :tx)",
                 {{"id", 7},
                  {"s", chinese},
                  {"b", true},
                  {"d", QDate(2024, 3, 15)},
                  {"bl", binary},
                  {"tx", longText}});
        RowSet rs = Query::select(db->conn(), "SELECT S, B, D, BL, TX, N FROM T WHERE ID=:ID", {{"id", 7}});
        QCOMPARE(rs.rows.size(), 1);
        QCOMPARE(rs.value(0, "s").toString(), chinese);
        QCOMPARE(rs.value(0, "B").toBool(), true);
        QCOMPARE(rs.value(0, "D").toDate(), QDate(2024, 3, 15));
        QCOMPARE(rs.value(0, "BL").toByteArray(), binary);
        QCOMPARE(rs.value(0, "TX").toString(), longText);
        QVERIFY(rs.value(0, "N").isNull());
        QCOMPARE(Query::scalar(db->conn(), "SELECT LEFT(D, 7) FROM T").toString(), QString("2024-03"));
        QCOMPARE(Query::scalar(db->conn(), "SELECT COUNT(*) FROM T WHERE B=true AND S LIKE :p",
                               {{"p", QString("澄岚%")}})
                     .toInt(),
                 1);
    }

    void batchReportsAffectedRowsAndIsAtomic() {
        Query q(db->conn());
        q.prepare("INSERT INTO T (ID, N, S) VALUES (:id, :n, :s)");
        QVector<QVariantMap> rows;
        for (int i = 1; i <= 500; ++i)
            rows.append(
                {{"ID", i}, {"n", QVariant::fromValue(Decimal::fromRaw(i))}, {"s", QString::number(i)}});
        QCOMPARE(q.execBatch(rows), qint64(500));
        QCOMPARE(Query::scalar(db->conn(), "SELECT SUM(N) FROM T").value<Decimal>().toString(),
                 QString("12.5250"));

        // A failing row rolls the whole batch back.
        Query q2(db->conn());
        q2.prepare("INSERT INTO T (ID) VALUES (:id)");
        QVector<QVariantMap> bad{{{"id", 1000}}, {{"id", 1001}}, {{"id", 1}}};
        bool failed = false;
        try {
            q2.execBatch(bad);
        } catch (const DbError& e) {
            failed = true;
            QVERIFY(e.isUniqueViolation());
            QVERIFY2(e.message().contains("violation of PRIMARY or UNIQUE KEY"), qPrintable(e.message()));
        }
        QVERIFY(failed);
        QCOMPARE(Query::scalar(db->conn(), "SELECT COUNT(*) FROM T WHERE ID>=1000").toInt(), 0);

        Query upd(db->conn());
        QCOMPARE(upd.exec("UPDATE T SET S='x' WHERE ID<=:n", {{"n", 10}}), 10);
    }

    void explicitTransactionCommitAndRollback() {
        {
            Transaction tr(db->conn());
            Query q(db->conn(), tr);
            q.exec("INSERT INTO T (ID) VALUES (1)");
            q.exec("INSERT INTO T (ID) VALUES (2)");
            tr.rollback();
        }
        QCOMPARE(Query::scalar(db->conn(), "SELECT COUNT(*) FROM T").toInt(), 0);
        {
            Transaction tr(db->conn());
            Query q(db->conn(), tr);
            q.exec("INSERT INTO T (ID) VALUES (1)");
            // Not visible to another transaction until committed.
            QCOMPARE(Query::scalar(db->conn(), "SELECT COUNT(*) FROM T").toInt(), 0);
            tr.commit();
        }
        QCOMPARE(Query::scalar(db->conn(), "SELECT COUNT(*) FROM T").toInt(), 1);
        {
            Transaction tr(db->conn());
            Query q(db->conn(), tr);
            q.exec("INSERT INTO T (ID) VALUES (2)");
        } // destroyed while active: rolled back
        QCOMPARE(Query::scalar(db->conn(), "SELECT COUNT(*) FROM T").toInt(), 1);
    }

    void fetchesOnDemand() {
        Query ins(db->conn());
        ins.prepare("INSERT INTO T (ID) VALUES (:id)");
        QVector<QVector<QVariant>> rows;
        for (int i = 0; i < 250; ++i)
            rows.append(QVector<QVariant>{i});
        ins.execBatch(rows);
        Query q(db->conn());
        q.exec("SELECT ID FROM T ORDER BY ID");
        QCOMPARE(q.fetchMore(100).size(), 100);
        QCOMPARE(q.fetchMore(100).first().first().toInt(), 100);
        QCOMPARE(q.fetchMore(100).size(), 50);
        QVERIFY(q.atEnd());
        QVERIFY(q.fetchMore(100).isEmpty());
        q.close();
    }

    void errorsCarryFirebirdText() {
        try {
            Query::select(db->conn(), "SELECT NOPE FROM T");
            QFAIL("no error");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains("Column unknown"), qPrintable(e.message()));
            QVERIFY(e.message().contains("NOPE"));
        }
        Connection c;
        try {
            ConnectParams p;
            p.database = db->dir() + "/missing.fdb";
            c.open(p);
            QFAIL("opened a missing file");
        } catch (const DbError& e) {
            QVERIFY(!e.message().isEmpty());
        }
        QVERIFY(!c.isOpen());
    }

    void returningGivesOneRow() {
        db->conn().executeImmediate(
            "CREATE TABLE C (ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
            "CLASSNAME VARCHAR(100), PARENTID INTEGER)");
        Query q(db->conn());
        q.exec("INSERT INTO C (PARENTID, CLASSNAME) VALUES (0, :n) RETURNING ID", {{"n", "工具"}});
        QVERIFY(q.next());
        QCOMPARE(q.value("ID").toInt(), 1);
        QCOMPARE(Query::scalar(db->conn(), "SELECT CLASSNAME FROM C").toString(), QString("工具"));
    }
};

QTEST_GUILESS_MAIN(TstFbDatabase)
#include "tst_fbdatabase.moc"
