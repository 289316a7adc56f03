// Data initialisation on a real account set: the chosen tables are emptied together or not at all.
#include "data/sets/DataInit.h"
#include "support/Session.h"

#include <QtTest>

namespace di = cl::datainit;

// Each test gets a new session signed in as admin, with one row in every master table, in each
// bill header and lines pair, and in the stock table. A count of 1 after a call therefore means
// the table was left alone.
class TstDataInit : public QObject {
    Q_OBJECT

    std::unique_ptr<cltest::Session> s;
    int typeRows = 0; // the template's type rows plus the one added

    // Builds the SQL by joining strings, so the table name goes into the statement as written.
    // This file passes only fixed names.
    int rows(const QString& table) { return s->count(QStringLiteral("SELECT COUNT(*) FROM ") + table); }

    // The header and lines of each bill share code 'B1', and the lines and the stock row point at
    // product S00001 and the one warehouse. This lets a clear that leaves master data in place
    // delete bills and stock on their own.
    void fill() {
        s->exec("INSERT INTO ZLTYPE (TYPENAME, \"TYPE\") VALUES ('红色', 1)");
        s->exec("INSERT INTO ZLCKINFO (CKNAME) VALUES ('一号仓')");
        s->exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME) VALUES ('S00001', '扳手')");
        s->exec("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME) VALUES ('K00001', '鸿运')");
        s->exec("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME) VALUES ('E00001', '张三')");
        // For "PDBILL" this writes PDBILL and PDBILL_2. Over the three names that gives six bill
        // tables.
        for (const char* h : {"BUSBILL", "PDBILL", "DBBILL"}) {
            s->exec(QStringLiteral("INSERT INTO %1 (BILLCODE) VALUES ('B1')").arg(QLatin1String(h)));
            s->exec(QStringLiteral("INSERT INTO %1_2 (BILLCODE, SH, SPCODE) VALUES ('B1', 1, 'S00001')")
                        .arg(QLatin1String(h)));
        }
        s->exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('一号仓', 'S00001', 5)");
    }

private Q_SLOTS:
    // Qt runs this before every test function, so each test starts from freshly filled data.
    // typeRows is read after fill(), so it already counts the added type row.
    void init() {
        s = std::make_unique<cltest::Session>(QStringLiteral("初始化"));
        QVERIFY(s->connected().ok());
        s->signInAs(QStringLiteral("admin"), QStringLiteral("admin"));
        fill();
        typeRows = rows(QStringLiteral("ZLTYPE"));
        // Later tests compare against typeRows to show that ZLTYPE was never cleared, so it must
        // hold something to begin with.
        QVERIFY(typeRows > 0);
    }
    void cleanup() { s.reset(); }

    // The expected lists use the set's own spelling and order, not the input's. For example
    // 'busbill_2' yields 'BUSBILL', 'BUSBILL_2', and the pair of master tables comes back reversed
    // as 'ZLTYPE', 'ZlSpInfo'.
    void billKindsGoWithTheirLines_data() {
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("lines only") << QStringList{"busbill_2"} << QStringList{"BUSBILL", "BUSBILL_2"};
        QTest::newRow("header only") << QStringList{"DBBILL"} << QStringList{"DBBILL", "DBBILL_2"};
        QTest::newRow("master data alone")
            << QStringList{"ZlSpInfo", "ZLTYPE"} << QStringList{"ZLTYPE", "ZlSpInfo"};
        QTest::newRow("unknown names dropped") << QStringList{"TABLE_EX2", "ZLUSERINFO"} << QStringList{};
    }
    void billKindsGoWithTheirLines() {
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, expected);
        QCOMPARE(di::withBillPartners(chosen), expected);
    }

    // The expected 7 is the six bill tables from fill() plus STOCKINFO. TABLE_EX2 starts empty
    // (failureMidwayLeavesEverything checks for 0), so a count of 1 means exactly one log row was
    // written.
    void businessDataLeavesMasterData() {
        const di::Outcome out = di::clearTables(s->dm(), di::businessTables());
        QVERIFY2(out.ok, qPrintable(out.error));
        QCOMPARE(out.cleared.size(), 7);
        for (const char* t :
             {"BUSBILL", "BUSBILL_2", "PDBILL", "PDBILL_2", "DBBILL", "DBBILL_2", "STOCKINFO"})
            QCOMPARE(rows(QLatin1String(t)), 0);
        QCOMPARE(rows(QStringLiteral("ZLTYPE")), typeRows);
        for (const char* t : {"ZLCKINFO", "ZLSPINFO", "ZLCUSTOM", "ZLEMPLOYEE"})
            QCOMPARE(rows(QLatin1String(t)), 1);
        // One log entry naming the tables.
        QCOMPARE(rows(QStringLiteral("TABLE_EX2")), 1);
        const QString log = s->text(QStringLiteral("SELECT FIELD04 FROM TABLE_EX2"));
        QVERIFY(log.startsWith(QStringLiteral("执行了数据初始化清除操作")));
        QVERIFY2(log.contains(QStringLiteral("BUSBILL_2")) && log.contains(QStringLiteral("STOCKINFO")),
                 qPrintable(log));
    }

    // Passes every known table, then makes the per-table hook throw. The expected result is
    // nothing cleared, every seeded row still present and no log row, so the deletes already done
    // must be undone together.
    void failureMidwayLeavesEverything() {
        QStringList all;
        for (const cl::InitTable& t : di::tables())
            all << t.table;
        // The walk stops at the product table, after the bills and stock were deleted in the unit.
        const di::Outcome out = di::clearTables(s->dm(), all, [](const QString& table) {
            // Compared without case so the hook fires whatever spelling tables() uses for the
            // product table.
            if (table.compare(QStringLiteral("ZlSpInfo"), Qt::CaseInsensitive) == 0)
                throw cl::db::DbError(QStringLiteral("lock conflict on no wait transaction"));
        });
        QVERIFY(!out.ok);
        QCOMPARE(out.failedTable, QStringLiteral("ZlSpInfo"));
        QVERIFY(out.cleared.isEmpty());
        for (const char* t : {"BUSBILL", "BUSBILL_2", "PDBILL_2", "DBBILL", "STOCKINFO", "ZLSPINFO"})
            QCOMPARE(rows(QLatin1String(t)), 1);
        QCOMPARE(rows(QStringLiteral("ZLTYPE")), typeRows);
        QCOMPARE(rows(QStringLiteral("TABLE_EX2")), 0);
    }

    // Dropping STOCKINFO makes the database itself reject the delete, rather than the hook. The
    // BUSBILL count of 1 shows that the earlier deletes in the same unit were rolled back.
    void aTableTheDatabaseRefusesRollsBackTheRest() {
        // A real database failure: the stock table is gone.
        s->exec(QStringLiteral("DROP TABLE STOCKINFO"));
        const di::Outcome out = di::clearTables(s->dm(), di::businessTables());
        QVERIFY(!out.ok);
        QCOMPARE(out.failedTable, QStringLiteral("STOCKINFO"));
        QVERIFY(!out.error.isEmpty());
        QCOMPARE(rows(QStringLiteral("BUSBILL")), 1);
    }
};

// Builds main() with a non-GUI application object, so the test runs without a display.
QTEST_GUILESS_MAIN(TstDataInit)
#include "tst_datainit.moc"
