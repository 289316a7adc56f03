// The SQL console's store on a real account set: query mode reads only, update mode commits only
// what the user confirms, and the command reaches the database line by line as typed.
#include "core/ScriptedPrompter.h"
#include "data/stores/SqlConsole.h"
#include "support/Session.h"

#include <QTemporaryDir>
#include <QtTest>

using cl::SqlConsole;
using cl::SqlConsoleRefusal;

class TstSqlConsole : public QObject {
    Q_OBJECT

    std::unique_ptr<cltest::Session> s;

    int logRows() { return s->count(QStringLiteral("SELECT COUNT(*) FROM TABLE_EX2")); }
    int types() { return s->count(QStringLiteral("SELECT COUNT(*) FROM ZLTYPE WHERE \"TYPE\" = 77")); }

private Q_SLOTS:
    void init() {
        s = std::make_unique<cltest::Session>(QStringLiteral("控制台"));
        QVERIFY(s->connected().ok());
        s->signInAs(QStringLiteral("admin"), QStringLiteral("admin"));
        for (const char* name : {"甲", "乙", "丙"})
            s->exec(QStringLiteral("INSERT INTO ZLTYPE (TYPENAME, \"TYPE\") VALUES (:n, 77)"),
                    {{"n", QString::fromUtf8(name)}});
    }
    void cleanup() { s.reset(); }

    void queryReadsRowsAndRefusesChanges() {
        SqlConsole console(s->dm());
        const cl::db::RowSet rows = console.query(
            QStringLiteral("SELECT TYPENAME\n\nFROM ZLTYPE\n  WHERE \"TYPE\" = 77 ORDER BY ID"));
        QCOMPARE(rows.rows.size(), 3);
        QCOMPARE(rows.rows[0][0].toString(), QStringLiteral("甲"));

        // Statements that change data are refused in query mode, whatever their kind.
        for (const QString& sql :
             {QStringLiteral("DELETE FROM ZLTYPE"), QStringLiteral("UPDATE ZLTYPE SET TYPENAME = 'x'"),
              QStringLiteral("EXECUTE BLOCK AS BEGIN DELETE FROM ZLTYPE; END")}) {
            bool refused = false;
            try {
                console.query(sql);
            } catch (const SqlConsoleRefusal&) {
                refused = true;
            }
            QVERIFY2(refused, qPrintable(sql));
        }
        QCOMPARE(types(), 3);
        QCOMPARE(logRows(), 0);
    }

    void updateCommitsOnlyWhenConfirmed() {
        SqlConsole console(s->dm());
        int seen = -1;
        SqlConsole::UpdateResult r = console.update(
            QStringLiteral("UPDATE ZLTYPE SET TYPENAME = 'x' WHERE \"TYPE\" = 77"), [&](int rows) {
                seen = rows;
                // The change is visible inside the unit while the question is asked.
                return false;
            });
        QCOMPARE(seen, 3);
        QVERIFY(!r.committed);
        QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM ZLTYPE WHERE TYPENAME = 'x'")), 0);
        QCOMPARE(logRows(), 0);

        r = console.update(QStringLiteral("DELETE FROM ZLTYPE WHERE TYPENAME = '乙'"),
                           [](int) { return true; });
        QVERIFY(r.committed);
        QCOMPARE(r.rows, 1);
        QCOMPARE(types(), 2);
        QCOMPARE(logRows(), 1);
        QCOMPARE(s->text(QStringLiteral("SELECT FIELD04 FROM TABLE_EX2")),
                 QStringLiteral("执行了SQL更新命令：DELETE FROM ZLTYPE WHERE TYPENAME = '乙'"));
        QCOMPARE(s->text(QStringLiteral("SELECT FIELD02 FROM TABLE_EX2")), QStringLiteral("admin"));

        // A failing statement leaves nothing behind and asks nothing.
        bool asked = false, threw = false;
        try {
            console.update(QStringLiteral("DELETE FROM NO_SUCH_TABLE"), [&](int) { return asked = true; });
        } catch (const cl::db::DbError&) {
            threw = true;
        }
        QVERIFY(threw);
        QVERIFY(!asked);
        QCOMPARE(logRows(), 1);
    }

    // Statements whose changes would outlive a rollback are put to the user before they run:
    // declined, nothing runs and nothing changed; agreed, they run and commit without the second
    // question. Words inside strings and comments do not count; transaction statements are
    // refused; query mode refuses them all.
    void selfCommittingStatementsAskFirst() {
        s->exec(QStringLiteral("CREATE PROCEDURE P_AUTO AS BEGIN IN AUTONOMOUS TRANSACTION DO "
                               "DELETE FROM ZLTYPE WHERE \"TYPE\" = 77; END"));
        s->exec(QStringLiteral("CREATE SEQUENCE G_TEST"));
        SqlConsole console(s->dm());
        const QString block = QStringLiteral(
            "EXECUTE BLOCK AS BEGIN\n  IN AUTONOMOUS TRANSACTION DO\n"
            "    DELETE FROM ZLTYPE WHERE \"TYPE\" = 77;\nEND");
        struct Case {
            QString sql;
            QString reasonPart;
        };
        const QVector<Case> cases{
            {block, QStringLiteral("自治事务")},
            {QStringLiteral("EXECUTE PROCEDURE P_AUTO"), QStringLiteral("“P_AUTO”")},
            {QStringLiteral("EXECUTE PROCEDURE \"P_AUTO\""), QStringLiteral("“P_AUTO”")},
            {QStringLiteral("EXECUTE BLOCK AS BEGIN EXECUTE STATEMENT 'DELETE FROM ZLTYPE' ON EXTERNAL "
                            "'localhost:x.fdb'; END"),
             QStringLiteral("外部连接")},
            {QStringLiteral("UPDATE ZLTYPE SET TYPENAME = GEN_ID(G_TEST, 1) WHERE \"TYPE\" = 77"),
             QStringLiteral("序列")},
        };
        for (const Case& c : cases) {
            QString asked;
            bool rowsAsked = false;
            const SqlConsole::UpdateResult r = console.update(
                c.sql, [&](int) { return rowsAsked = true; },
                [&](const QString& reason) {
                    asked = reason;
                    return false;
                });
            QVERIFY2(asked.contains(c.reasonPart), qPrintable(c.sql + " → " + asked));
            QVERIFY(!r.ran && !r.committed && !rowsAsked);
            QCOMPARE(types(), 3);
            QCOMPARE(s->count(QStringLiteral("SELECT GEN_ID(G_TEST, 0) FROM RDB$DATABASE")), 0);
            // No function to ask: refused the same way.
            QVERIFY(!console.update(c.sql, [](int) { return true; }).ran);
            bool refused = false;
            try {
                console.query(c.sql);
            } catch (const SqlConsoleRefusal&) {
                refused = true;
            }
            QVERIFY2(refused, qPrintable(c.sql));
        }
        QCOMPARE(types(), 3);
        QCOMPARE(logRows(), 0);

        // Agreed: it runs and is committed and logged, without the question about rows.
        bool rowsAsked = false;
        const SqlConsole::UpdateResult r =
            console.update(block, [&](int) { return rowsAsked = true; }, [](const QString&) { return true; });
        QVERIFY(r.ran && r.committed && !rowsAsked);
        QCOMPARE(types(), 0);
        QCOMPARE(logRows(), 1);

        // The words in strings and comments are text, not commands.
        bool asked = false;
        const SqlConsole::UpdateResult plain = console.update(
            QStringLiteral("INSERT INTO ZLTYPE (TYPENAME, \"TYPE\") VALUES ('IN AUTONOMOUS TRANSACTION', 77) "
                           "/* GEN_ID(G_TEST, 1) */ -- ON EXTERNAL"),
            [](int) { return false; }, [&](const QString&) { return asked = true; });
        QVERIFY(plain.ran && !plain.committed && !asked);
        QCOMPARE(types(), 0);

        for (const char* control : {"COMMIT", "rollback work", "SET TRANSACTION READ COMMITTED", "SAVEPOINT A"}) {
            bool refused = false;
            try {
                console.update(QString::fromLatin1(control), [](int) { return true; }, [](const QString&) { return true; });
            } catch (const SqlConsoleRefusal& e) {
                refused = e.text().startsWith(QStringLiteral("控制台不执行事务语句"));
            }
            QVERIFY2(refused, control);
        }
    }

    void commentEndsAtItsLine() {
        // Joined without line breaks, the comment would swallow the WHERE and delete every row.
        SqlConsole console(s->dm());
        const QString typed = QStringLiteral("DELETE FROM ZLTYPE -- only the one row\r\n\r\n"
                                             "WHERE TYPENAME = '丙'\n");
        QCOMPARE(SqlConsole::statementText(typed),
                 QStringLiteral("DELETE FROM ZLTYPE -- only the one row\nWHERE TYPENAME = '丙'"));
        const SqlConsole::UpdateResult r = console.update(typed, [](int) { return true; });
        QCOMPARE(r.rows, 1);
        QCOMPARE(types(), 2);
    }

    void namedParametersAndEmptyCommandsRefused_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("query");
        QTest::newRow("update with :name") << "DELETE FROM ZLTYPE WHERE TYPENAME = :sName" << false;
        QTest::newRow("query with :name") << "SELECT * FROM ZLTYPE WHERE ID = :id" << true;
        QTest::newRow("blank update") << "  \n\n " << false;
        QTest::newRow("blank query") << "" << true;
    }
    void namedParametersAndEmptyCommandsRefused() {
        QFETCH(QString, sql);
        QFETCH(bool, query);
        SqlConsole console(s->dm());
        QString message;
        bool asked = false;
        try {
            if (query)
                console.query(sql);
            else
                console.update(sql, [&](int) { return asked = true; });
        } catch (const SqlConsoleRefusal& r) {
            message = r.text();
        }
        QVERIFY(!message.isEmpty());
        QVERIFY(!asked);
        if (sql.contains(':')) QVERIFY2(message.contains(QStringLiteral(":")), qPrintable(message));
        QCOMPARE(types(), 3);
    }

    void textsInsideStringsAndBlocksAreNoParameters() {
        // A colon in a string or a procedural block's own variables are not parameters.
        QCOMPARE(SqlConsole::parameterNames(QStringLiteral("UPDATE ZLTYPE SET TYPENAME = 'a:b' -- :c")),
                 QStringList());
        QCOMPARE(SqlConsole::parameterNames(QStringLiteral(
                     "EXECUTE BLOCK AS DECLARE n INTEGER; BEGIN SELECT COUNT(*) FROM ZLTYPE INTO :n; END")),
                 QStringList());
        SqlConsole console(s->dm());
        const SqlConsole::UpdateResult r =
            console.update(QStringLiteral("UPDATE ZLTYPE SET TYPENAME = 'a:b' WHERE TYPENAME = '甲'"),
                           [](int) { return true; });
        QCOMPARE(r.rows, 1);
    }

    void scriptFilesReadAsUtf8OrGbk() {
        QTemporaryDir dir;
        const QString text = QStringLiteral("SELECT * FROM ZLTYPE -- 商品类型\n");
        const struct {
            const char* name;
            QByteArray bytes;
        } files[] = {{"utf8.sql", text.toUtf8()},
                     {"bom.sql", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
                     {"gbk.sql", QByteArray("SELECT * FROM ZLTYPE -- \xC9\xCC\xC6\xB7\xC0\xE0\xD0\xCD\n")}};
        for (const auto& f : files) {
            QFile out(dir.filePath(QLatin1String(f.name)));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(f.bytes);
            out.close();
            QString loaded, error;
            QVERIFY2(SqlConsole::loadScript(out.fileName(), &loaded, &error), f.name);
            QCOMPARE(loaded, text);
        }
        QString loaded, error;
        QVERIFY(!SqlConsole::loadScript(dir.filePath(QStringLiteral("missing.sql")), &loaded, &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstSqlConsole)
#include "tst_sqlconsole.moc"
