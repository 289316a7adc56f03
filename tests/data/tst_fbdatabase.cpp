// The Firebird layer against a real embedded database file.
#include "data/driver/FbDatabase.h"
#include "support/TestDb.h"

#include <QDate>
#include <QFile>
#include <QtTest>
#include <functional>

using cl::Decimal;
using namespace cl::db;

class TstFbDatabase : public QObject {
    Q_OBJECT

    std::unique_ptr<cltest::TempDatabase> db;

private Q_SLOTS:
    // Each test gets a fresh temporary database whose table T has a numeric, a text, a boolean, a
    // date and both blob subtypes. cleanup drops it, so no rows leak from one test to the next.
    void init() {
        db.reset(new cltest::TempDatabase);
        db->conn().executeImmediate(
            "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, N NUMERIC(18,4), "
            "S VARCHAR(100), B BOOLEAN, D DATE, BL BLOB SUB_TYPE 0, TX BLOB SUB_TYPE 1)");
    }
    void cleanup() { db.reset(); }

    // Named parameters become ? in order. Names are uppercased and listed once per occurrence, so
    // a repeated name appears twice. Colons inside string literals, quoted identifiers and
    // comments are left alone.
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
        // The colons sit inside quotes, so a time literal yields no parameters.
        QTest::newRow("time literal") << "'12:30:00'"
                                      << "'12:30:00'" << QStringList{};
        QTest::newRow("AS outside a block") << "SELECT a AS b FROM T WHERE c=:p"
                                            << "SELECT a AS b FROM T WHERE c=?" << QStringList{"P"};
        // A block's header takes parameters; its body's :names are its own variables.
        QTest::newRow("execute block")
            << "execute block (X INTEGER = :x, Y VARCHAR(9) = :y) returns (N INTEGER) as "
               "declare i integer = 0; begin n = :x; i = :i + 1; suspend; end"
            << "execute block (X INTEGER = ?, Y VARCHAR(9) = ?) returns (N INTEGER) as "
               "declare i integer = 0; begin n = :x; i = :i + 1; suspend; end"
            << QStringList{"X", "Y"};
        // The whole definition is passed through unchanged and no names are collected. Its :A
        // refers to the procedure's own parameter, not to a value to bind.
        QTest::newRow("module definition")
            << "/* p */ CREATE OR ALTER PROCEDURE P (A INTEGER) AS BEGIN INSERT INTO T (ID) VALUES (:A); END"
            << "/* p */ CREATE OR ALTER PROCEDURE P (A INTEGER) AS BEGIN INSERT INTO T (ID) VALUES (:A); END"
            << QStringList{};
    }
    void parsesNamedParameters() {
        QFETCH(QString, sql);
        QFETCH(QString, positional);
        QFETCH(QStringList, names);
        ParsedSql p = parseNamedParameters(sql);
        QCOMPARE(p.sql, positional);
        QCOMPARE(p.names, names);
    }

    // With a row in the table, an injected OR '1'='1' would select it: quoting must keep the
    // hostile text one literal, and the text must be stored and found verbatim.
    void quotesLiterals() {
        // Inner single quotes are doubled and the text wrapped in quotes. An empty string becomes
        // two quotes, not NULL.
        QCOMPARE(quoteLiteral("O'Brien"), QString("'O''Brien'"));
        QCOMPARE(quoteLiteral(""), QString("''"));
        const QString evil = "x' OR '1'='1";
        Query ins(db->conn());
        ins.exec("INSERT INTO T (ID, S) VALUES (1, 'innocent')");
        // Before the hostile row exists, the quoted comparison finds nothing even though
        // 'innocent' is in the table. An unquoted OR '1'='1' would have matched that row.
        QCOMPARE(Query::select(db->conn(), "SELECT ID FROM T WHERE S=" + quoteLiteral(evil)).rows.size(), 0);
        ins.exec("INSERT INTO T (ID, S) VALUES (2, " + quoteLiteral(evil) + ")");
        const RowSet quoted = Query::select(db->conn(), "SELECT ID, S FROM T WHERE S=" + quoteLiteral(evil));
        QCOMPARE(quoted.rows.size(), 1);
        QCOMPARE(quoted.value(0, "ID").toInt(), 2);
        QCOMPARE(quoted.value(0, "S").toString(), evil);
        // Binding the text as a parameter finds the same single row as the quoted literal.
        const RowSet bound = Query::select(db->conn(), "SELECT ID FROM T WHERE S=:s", {{"s", evil}});
        QCOMPARE(bound.rows.size(), 1);
        QCOMPARE(bound.value(0, "ID").toInt(), 2);
        // 'a' compared with the literal made from "a'" is false, so the count is 0. A stray quote
        // must not end the literal early.
        QCOMPARE(
            Query::scalar(db->conn(), "SELECT COUNT(*) FROM RDB$DATABASE WHERE 'a'=" + quoteLiteral("a'"))
                .toInt(),
            0);
    }

    // Qt's null values are SQL NULL; an empty text is not.
    void nullValuesBindAsNull_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("isNull");
        QTest::newRow("no value") << "INTEGER" << QVariant() << true;
        QTest::newRow("null date") << "DATE" << QVariant(QDate()) << true;
        // February 30 makes an invalid QDate, which binds as NULL just like a null one.
        QTest::newRow("invalid date") << "DATE" << QVariant(QDate(2024, 2, 30)) << true;
        QTest::newRow("null date-time") << "TIMESTAMP" << QVariant(QDateTime()) << true;
        QTest::newRow("null time") << "TIME" << QVariant(QTime()) << true;
        // A null QString or QByteArray binds as NULL, while the empty but non-null QString two
        // rows down stays an empty text.
        QTest::newRow("null text") << "VARCHAR(10)" << QVariant(QString()) << true;
        QTest::newRow("null bytes") << "VARCHAR(10)" << QVariant(QByteArray()) << true;
        QTest::newRow("empty text") << "VARCHAR(10)" << QVariant(QString("")) << false;
        // A valid early date and midnight are real values and must not be mistaken for null.
        QTest::newRow("date") << "DATE" << QVariant(QDate(1858, 11, 17)) << false;
        QTest::newRow("midnight") << "TIME" << QVariant(QTime(0, 0)) << false;
    }
    void nullValuesBindAsNull() {
        QFETCH(QString, type);
        QFETCH(QVariant, value);
        QFETCH(bool, isNull);
        // The CAST gives the parameter the column type under test, and the CASE turns IS NULL into
        // 1 or 0 for comparison.
        QCOMPARE(Query::scalar(db->conn(),
                               "SELECT CASE WHEN CAST(:v AS " + type +
                                   ") IS NULL THEN 1 ELSE 0 END "
                                   "FROM RDB$DATABASE",
                               {{"v", value}})
                     .toInt(),
                 isNull ? 1 : 0);
        Query ins(db->conn());
        // The rule also holds for an INSERT: a null date and a null string leave both columns
        // NULL.
        ins.exec("INSERT INTO T (ID, D, S) VALUES (1, :d, :s)", {{"d", QDate()}, {"s", QString()}});
        QCOMPARE(Query::scalar(db->conn(), "SELECT COUNT(*) FROM T WHERE D IS NULL AND S IS NULL").toInt(),
                 1);
    }

    // A parameter left out is an error naming it, never a silent NULL or the previous row's value.
    void everyParameterMustBeBound() {
        // Returns true only when run throws a DbError whose message contains name. Running without
        // an error counts as failure.
        auto failsNaming = [](const std::function<void()>& run, const QString& name) {
            try {
                run();
            } catch (const DbError& e) {
                return e.message().contains(name);
            }
            return false;
        };
        Query q(db->conn());
        q.prepare("INSERT INTO T (ID, S) VALUES (:id, :sText)");
        q.bindValue("id", 1);
        // id is bound but sText is not. The error must name STEXT in the uppercase form the parser
        // produced.
        QVERIFY(failsNaming([&] { q.exec(); }, "STEXT"));
        QVERIFY(failsNaming(
            [&] {
                Query(db->conn()).exec("INSERT INTO T (ID, S) VALUES (:id, :sText)", {{"id", 1}});
            },
            "STEXT"));
        QVERIFY(failsNaming(
            [&] {
                // The batch's first row is complete and only the second lacks sText. The count of
                // 0 below shows the complete row was not kept either.
                q.execBatch(QVector<QVariantMap>{{{"id", 1}, {"sText", "a"}}, {{"id", 2}}});
            },
            "STEXT"));
        // Positional rows: {4} gives one value for two parameters.
        QVERIFY(failsNaming([&] { q.execBatch(QVector<QVector<QVariant>>{{3, "c"}, {4}}); }, "STEXT"));
        QCOMPARE(Query::scalar(db->conn(), "SELECT COUNT(*) FROM T").toInt(), 0);
        // Bound once, a value stays for the next run; clearBindings() forgets it.
        q.bindValue("sText", QVariant());
        // id=1 from the first bindValue is still in place, so this run inserts exactly one row.
        QCOMPARE(q.exec(), 1);
        q.clearBindings();
        // After clearBindings every parameter is unbound again, and the error names ID.
        QVERIFY(failsNaming([&] { q.exec(); }, "ID"));
    }

    // Edge values for NUMERIC(18,4): all 18 digits with four decimals, the smallest step, a
    // negative with a fraction, and zero written with its four zeros.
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
        // A NUMERIC column comes back as a Decimal, not as a double that could round.
        QCOMPARE(back.userType(), qMetaTypeId<Decimal>());
        // Each text is written with exactly four decimals, so the round trip must reproduce it
        // character for character.
        QCOMPARE(back.value<Decimal>().toString(), text);
        // The engine sees the same value: compare in SQL against a literal.
        QCOMPARE(Query::scalar(db->conn(), "SELECT COUNT(*) FROM T WHERE N=" + text).toInt(), 1);
        // Text bound to a numeric parameter is converted by the server, also exactly.
        QCOMPARE(Query::scalar(db->conn(), "SELECT COUNT(*) FROM T WHERE N=:v", {{"V", text}}).toInt(), 1);
    }

    void roundTripsTypes() {
        const QString chinese = "澄岚库存管理软件：商品“甲”";
        // The explicit length of 12 keeps the leading NUL and everything after it in the array.
        const QByteArray binary("\x00\x01\xff\xfe binary", 12);
        // 15,000 characters go into the text blob, far past the 100 allowed for the VARCHAR
        // column.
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
        // Column lookup is case-insensitive: "s" finds S.
        QCOMPARE(rs.value(0, "s").toString(), chinese);
        QCOMPARE(rs.value(0, "B").toBool(), true);
        QCOMPARE(rs.value(0, "D").toDate(), QDate(2024, 3, 15));
        QCOMPARE(rs.value(0, "BL").toByteArray(), binary);
        QCOMPARE(rs.value(0, "TX").toString(), longText);
        // N was never written, so it reads back as a null variant.
        QVERIFY(rs.value(0, "N").isNull());
        // LEFT on a DATE works on its text form, YYYY-MM-DD, so 7 characters give "2024-03".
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
        // The keys "ID" and "n" differ in case from :id and :n in the SQL, so batch maps match
        // names regardless of case as well.
        for (int i = 1; i <= 500; ++i)
            rows.append(
                {{"ID", i}, {"n", QVariant::fromValue(Decimal::fromRaw(i))}, {"s", QString::number(i)}});
        QCOMPARE(q.execBatch(rows), qint64(500));
        // fromRaw(i) holds i ten-thousandths, so the sum is 1+2+…+500 = 125250, which reads
        // 12.5250.
        QCOMPARE(Query::scalar(db->conn(), "SELECT SUM(N) FROM T").value<Decimal>().toString(),
                 QString("12.5250"));

        // A failing row rolls the whole batch back.
        Query q2(db->conn());
        q2.prepare("INSERT INTO T (ID) VALUES (:id)");
        // 1000 and 1001 are new, but 1 already exists from the first batch, so the third row
        // fails.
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
        // Neither 1000 nor 1001 survives the failed batch.
        QCOMPARE(Query::scalar(db->conn(), "SELECT COUNT(*) FROM T WHERE ID>=1000").toInt(), 0);

        Query upd(db->conn());
        // exec returns the number of rows changed: IDs 1 through 10.
        QCOMPARE(upd.exec("UPDATE T SET S='x' WHERE ID<=:n", {{"n", 10}}), 10);
    }

    void explicitTransactionCommitAndRollback() {
        {
            Transaction tr(db->conn());
            Query q(db->conn(), tr);
            q.exec("INSERT INTO T (ID) VALUES (1)");
            q.exec("INSERT INTO T (ID) VALUES (2)");
            // rollback undoes both inserts made through the transaction.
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
        // Inserts 250 rows with IDs 0 to 249.
        ins.execBatch(rows);
        Query q(db->conn());
        q.exec("SELECT ID FROM T ORDER BY ID");
        // Three pages: 100 rows, then 100 starting at ID 100, then the 50 left over. After that
        // atEnd holds and another fetch returns nothing.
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
        // Opening a path that does not exist must throw, and the connection must stay closed.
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

    // Inside a unit of work every query on the connection joins it; a Transaction or a batch in
    // it is a savepoint that undoes only its own part.
    void unitOfWorkJoinsAndNests() {
        auto count = [&] { return Query::scalar(db->conn(), "SELECT COUNT(*) FROM T").toInt(); };
        // A second connection sees only committed data, which shows what the unit has really made
        // durable.
        Connection other;
        other.open(db->params());
        {
            UnitOfWork unit(db->conn());
            // Opening a unit makes its transaction the connection's current one.
            QCOMPARE(db->conn().currentTransaction(), &unit.transaction());
            // A query given no transaction joins the unit, and so does the count, which therefore
            // sees the uncommitted row.
            Query(db->conn()).exec("INSERT INTO T (ID) VALUES (1)");
            QCOMPARE(count(), 1);
            {
                Transaction inner(db->conn());
                // Inside a unit a Transaction is nested, and rolling it back undoes only row 2.
                QVERIFY(inner.isNested());
                Query(db->conn(), inner).exec("INSERT INTO T (ID) VALUES (2)");
                QCOMPARE(count(), 2);
                inner.rollback();
            }
            QCOMPARE(count(), 1);
            {
                Transaction inner(db->conn());
                Query(db->conn(), inner).exec("INSERT INTO T (ID) VALUES (3)");
                // Committing the nested transaction keeps row 3 in the unit, still invisible to
                // other connections.
                inner.commit();
            }
            Query batch(db->conn());
            batch.prepare("INSERT INTO T (ID) VALUES (:id)");
            // Row 10 goes in, then the duplicate 1 fails, and the batch's savepoint removes row 10
            // too.
            QVERIFY_THROWS_EXCEPTION(DbError,
                                     batch.execBatch(QVector<QVariantMap>{{{"id", 10}}, {{"id", 1}}}));
            QCOMPARE(count(), 2); // the batch is gone, the unit goes on
            {
                // A nested unit destroyed without commit undoes only its own row 4.
                UnitOfWork nested(db->conn());
                Query(db->conn()).exec("INSERT INTO T (ID) VALUES (4)");
            } // rolled back: only its row
            QCOMPARE(count(), 2);
            // Until the outer unit commits, the other connection sees no rows at all.
            QCOMPARE(Query::scalar(other, "SELECT COUNT(*) FROM T").toInt(), 0);

            // A cursor lives in the unit's transaction: reading on after it ended is an error.
            Query open(db->conn());
            open.exec("SELECT ID FROM T ORDER BY ID");
            QVERIFY(open.next());
            // After commit no transaction is current, so the open cursor has nothing left to read
            // in.
            unit.commit();
            QVERIFY(!db->conn().currentTransaction());
            QVERIFY_THROWS_EXCEPTION(DbError, open.next());
        }
        // Only the committed rows 1 and 3 remain.
        QCOMPARE(Query::scalar(other, "SELECT LIST(ID) FROM (SELECT ID FROM T ORDER BY ID)").toString(),
                 QString("1,3"));
        // After the unit, queries run on their own again and commit at once.
        Query(db->conn()).exec("INSERT INTO T (ID) VALUES (5)");
        QCOMPARE(Query::scalar(other, "SELECT COUNT(*) FROM T").toInt(), 3);
    }

    // A SELECT of its own reads in a read-only, read-committed transaction that never waits;
    // other statements (a selectable block may write) get a read-write one.
    void ownTransactionsFitTheStatement() {
        const QString mine =
            "SELECT MON$READ_ONLY, MON$ISOLATION_MODE, MON$LOCK_TIMEOUT FROM MON$TRANSACTIONS "
            "WHERE MON$TRANSACTION_ID = CURRENT_TRANSACTION";
        RowSet rs = Query::select(db->conn(), mine);
        QCOMPARE(rs.rows.size(), 1);
        QCOMPARE(rs.rows[0][0].toInt(), 1); // read-only
        QCOMPARE(rs.rows[0][1].toInt(), 2); // read committed, record version
        QCOMPARE(rs.rows[0][2].toInt(), 0); // no wait
        // The block runs in a read-write transaction, so MON$READ_ONLY reads 0 there.
        rs = Query::select(db->conn(),
                           "EXECUTE BLOCK RETURNS (R INTEGER) AS BEGIN SELECT MON$READ_ONLY FROM "
                           "MON$TRANSACTIONS WHERE MON$TRANSACTION_ID = CURRENT_TRANSACTION INTO :R; "
                           "SUSPEND; END");
        QCOMPARE(rs.rows.size(), 1);
        QCOMPARE(rs.rows[0][0].toInt(), 0);
    }

    // Closing with an open cursor and an active transaction leaves no attachment on the file.
    void closeEndsDependentsAndDetaches() {
        Query ins(db->conn());
        ins.prepare("INSERT INTO T (ID) VALUES (:id)");
        QVector<QVector<QVariant>> rows;
        // 300 rows, then a cursor with 10 of them fetched and a transaction holding an uncommitted
        // DELETE.
        for (int i = 0; i < 300; ++i)
            rows.append(QVector<QVariant>{i});
        ins.execBatch(rows);
        Query cursor(db->conn());
        cursor.exec("SELECT ID FROM T");
        QCOMPARE(cursor.fetchMore(10).size(), 10);
        Transaction tr(db->conn());
        Query(db->conn(), tr).exec("DELETE FROM T");

        // close must end both dependents: the transaction is rolled back and the cursor can no
        // longer read.
        db->conn().close();
        QVERIFY(!db->conn().isOpen());
        QVERIFY(!tr.isActive());
        QVERIFY_THROWS_EXCEPTION(DbError, cursor.next());

        Connection watch;
        watch.open(db->params());
        // Counts user attachments other than watch itself. A result of 0 shows the closed
        // connection has detached.
        QCOMPARE(Query::scalar(watch, "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 AND "
                                      "MON$ATTACHMENT_ID <> CURRENT_CONNECTION")
                     .toInt(),
                 0);
        // The DELETE left in the open transaction was undone, so all 300 rows are still there.
        QCOMPARE(Query::scalar(watch, "SELECT COUNT(*) FROM T").toInt(), 300); // the delete rolled back
        watch.close();
        // The file can be replaced, as a restore does.
        QVERIFY(QFile::remove(db->path()));
        // A new database is created at the deleted file's path and used at once.
        watch.create(db->params());
        watch.executeImmediate("CREATE TABLE R (ID INTEGER)");
        watch.close();
    }

    void returningGivesOneRow() {
        db->conn().executeImmediate(
            "CREATE TABLE C (ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
            "CLASSNAME VARCHAR(100), PARENTID INTEGER)");
        Query q(db->conn());
        // RETURNING makes the insert produce one row, which is read with next. On a fresh table
        // the identity column starts at 1.
        q.exec("INSERT INTO C (PARENTID, CLASSNAME) VALUES (0, :n) RETURNING ID", {{"n", "工具"}});
        QVERIFY(q.next());
        QCOMPARE(q.value("ID").toInt(), 1);
        // The CJK text bound by name is stored and read back intact.
        QCOMPARE(Query::scalar(db->conn(), "SELECT CLASSNAME FROM C").toString(), QString("工具"));
    }
};

QTEST_GUILESS_MAIN(TstFbDatabase)
#include "tst_fbdatabase.moc"
