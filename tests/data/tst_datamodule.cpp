// The data module on a real account set: connection, settings load and the shared services.
#include "core/IniFile.h"
#include "core/ScriptedPrompter.h"
#include "data/driver/AccessPlan.h"
#include "data/UnitDm.h"
#include "data/stores/Warehouses.h"
#include "support/ProgramFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

using namespace cl;

namespace {
// The account set the fixture creates. init() connects to it under this name.
const QString kSet = QStringLiteral("测试账套");
// A fixed day, so every bill code can be predicted: 15 March 2024 appears in the codes as
// 20240315.
const QDate kDay(2024, 3, 15);

// Runs the statement on the module's own connection. Inside servicesJoinTheUnitOfWork its writes
// therefore belong to the open unit and are undone with it.
void exec(Tdm& dm, const QString& sql, const QVariantMap& params = {}) {
    db::Query q(dm.conn());
    q.exec(sql, params);
}
// Wraps a parsed literal in a QVariant, the form NoGet and StockMoney take. Only valid literals
// are passed here.
QVariant dec(const char* s) {
    return QVariant::fromValue(*Decimal::parse(s));
}
} // namespace

// Each test gets a new program directory holding one account set, a Tdm connected to it, and a
// prompter that records messages and progress texts.
class TstDataModule : public QObject {
    Q_OBJECT

    std::unique_ptr<cltest::ProgramFixture> fx;
    std::unique_ptr<Tdm> dm;
    std::unique_ptr<ScriptedPrompter> prompts;

private Q_SLOTS:
    // The set name is passed with spaces around it. The later check that accountSetName equals
    // kSet shows it is stored trimmed. userName is set so that log rows can be checked for the
    // operator's name.
    void init() {
        prompts.reset(new ScriptedPrompter);
        fx.reset(new cltest::ProgramFixture);
        fx->addAccountSet(kSet);
        dm.reset(new Tdm(fx->dir()));
        const ConnectOutcome o = dm->connect(326, "  " + kSet + " ", QString());
        QVERIFY2(o.ok(), qPrintable(o.message));
        dm->userName = QStringLiteral("张三");
    }
    // The data module is released before the fixture it was built from, and the prompter last.
    void cleanup() {
        dm.reset();
        fx.reset();
        prompts.reset();
    }

    // The first connection must leave an ini file with type 326 and count format "0.", and must
    // not write the server port or SameSpName keys. Field captions are then readable, and the
    // callback form of GetFieldInfo lists the bill's fields.
    void firstConnectionWritesSettingsAndLoadsCaptions() {
        QCOMPARE(dm->accountSetName, kSet);
        IniFile ini(fx->dir().iniFile());
        QVERIFY(ini.exists());
        QCOMPARE(ini.readInt("sysset", "DBType", 0), 326);
        QCOMPARE(ini.readString("FloatSet", "CountSet"), QString("0."));
        QVERIFY(!ini.contains("Servercfg", "ServerPort"));
        QVERIFY(!ini.contains("SysSet", "SameSpName"));
        QCOMPARE(dm->countFormat(), QString("0."));
        QVERIFY(prompts->progressTexts().contains("正在载入自定义字段信息..."));
        QCOMPARE(dm->GetFieldInfo({"zlspinfo", {}, false, "spname"}), QString("商品名称"));
        QStringList fields;
        dm->GetFieldInfo({"BUSBILL", "sxch", true, {}},
                         [&](const QString& f, const QString&) { fields << f; });
        QVERIFY(fields.contains("BILLCODE", Qt::CaseInsensitive));
    }

    // A missing set and a path that climbs out with "../" both end the program, and an unknown
    // type number gets its own message. The remote types go to different settings screens: 929 to
    // ShowNetConfig and 912 to ShowYunConfig. A remote type that fails leaves the connection
    // closed.
    void connectionFailuresSayWhatToDo() {
        Tdm other(fx->dir());
        ConnectOutcome o = other.connect(326, "没有这个账套", {});
        QCOMPARE(o.next, ConnectOutcome::EndProgram);
        QCOMPARE(o.message, QString("账套文件不存在，不能启动应用程序！"));
        o = other.connect(326, "../data/" + kSet, {});
        QCOMPARE(o.next, ConnectOutcome::EndProgram);
        o = other.connect(5, kSet, {});
        QCOMPARE(o.message, QString("没有该软件连接类型"));

        IniFile ini(fx->dir().iniFile());
        ini.writeString("Servercfg", "ServerIP", "127.0.0.1");
        ini.writeString("Servercfg", "ServerPort", "1"); // nothing listens there
        o = other.connect(929, kSet, "/srv/");
        QCOMPARE(o.next, ConnectOutcome::ShowNetConfig);
        QVERIFY2(o.message.startsWith("连接到远程服务器失败。"), qPrintable(o.message));
        QVERIFY(!other.conn().isOpen());

        // Writes a base64-encoded UKEY. With it in place, type 912 gets past its settings read to
        // the connect attempt, which fails on the same closed port.
        ini.writeString("Servercfg", "UKEY", QString::fromLatin1(QByteArray("a b c host").toBase64()));
        o = other.connect(912, kSet, "/srv/");
        QCOMPARE(o.next, ConnectOutcome::ShowYunConfig);
        QVERIFY(o.message.startsWith("连接到远程服务器失败。"));
    }

    // A code is the trimmed prefix, the day as yyyyMMdd, a dash and a five-digit number, one above
    // the highest for that prefix and day. RK 00004 gives RK 00005 and leaves CK untouched. CK
    // 00009 today and CK 00042 yesterday give CK 00010. An empty prefix gives an empty code, and a
    // table name carrying SQL raises DbError.
    void billCodes() {
        QCOMPARE(dm->GetBillCode("BUSBILL", "BillCode", "CK.", kDay), QString("CK.20240315-00001"));
        exec(*dm, "INSERT INTO BUSBILL (BILLCODE, BILLTYPE) VALUES ('RK.20240315-00004', 'RK')");
        QCOMPARE(dm->GetBillCode("BUSBILL", "BillCode", "CK.", kDay), QString("CK.20240315-00001"));
        QCOMPARE(dm->GetBillCode("BUSBILL", "BillCode", " RK. ", kDay), QString("RK.20240315-00005"));
        exec(*dm, "INSERT INTO BUSBILL (BILLCODE, BILLTYPE) VALUES ('CK.20240315-00009', 'CK')");
        exec(*dm, "INSERT INTO BUSBILL (BILLCODE, BILLTYPE) VALUES ('CK.20240314-00042', 'CK')");
        QCOMPARE(dm->GetBillCode("BUSBILL", "BillCode", "CK.", kDay), QString("CK.20240315-00010"));
        QCOMPARE(dm->GetBillCode("DBBILL", "BillCode", "DB.", kDay), QString("DB.20240315-00001"));
        QCOMPARE(dm->GetBillCode("BUSBILL", "BillCode", "", kDay), QString());
        QVERIFY_THROWS_EXCEPTION(db::DbError, dm->GetBillCode("BUSBILL x;--", "BillCode", "CK.", kDay));
    }

    // The first code offered clashes with the row already saved, so the insert fails on the key.
    // insertWithFreshCode then asks next() again, and GetBillCode gives 00002. The broken insert
    // shows that an error not caused by the key is thrown on at once, not retried.
    void freshCodeAfterAKeyClash() {
        exec(*dm, "INSERT INTO BUSBILL (BILLCODE, BILLTYPE) VALUES ('CK.20240315-00001', 'CK')");
        // The first number was computed before another user saved it.
        QStringList offered{"CK.20240315-00001"};
        auto next = [&]() {
            return offered.isEmpty() ? dm->GetBillCode("BUSBILL", "BillCode", "CK.", kDay)
                                     : offered.takeFirst();
        };
        auto insert = [&](const QString& code) {
            exec(*dm, "INSERT INTO BUSBILL (BILLCODE, BILLTYPE) VALUES (:c, 'CK')", {{"c", code}});
        };
        QCOMPARE(Tdm::insertWithFreshCode(next, insert), QString("CK.20240315-00002"));
        // A failure other than the key is passed on at once.
        auto broken = [&](const QString&) { exec(*dm, "INSERT INTO NOPE VALUES (1)"); };
        QVERIFY_THROWS_EXCEPTION(db::DbError, Tdm::insertWithFreshCode(next, broken));
    }

    // Auto codes are the prefix plus five digits: S00012 leads to S00013. When the highest code,
    // SA1, ends in no number, the result is empty and one message with that title is shown.
    void autoCodes() {
        QCOMPARE(dm->GetAutoCode("ZlSpInfo", "SpCode", "S"), QString("S00001"));
        exec(*dm, "INSERT INTO ZLSPINFO (SPCODE, SPNAME) VALUES ('S00012', 'x')");
        QCOMPARE(dm->GetAutoCode("ZlSpInfo", "SpCode", "S"), QString("S00013"));
        QCOMPARE(dm->GetAutoCode("ZlEmployee", "EmpCode", "E"), QString("E00001"));
        QCOMPARE(prompts->messages().size(), 0);
        exec(*dm, "DELETE FROM ZLSPINFO");
        exec(*dm, "INSERT INTO ZLSPINFO (SPCODE, SPNAME) VALUES ('SA1', 'x')");
        QCOMPARE(dm->GetAutoCode("ZlSpInfo", "SpCode", "S"), QString());
        QCOMPARE(prompts->last().text,
                 QString("获取自动编码规则失效，请去掉自动编码选项并手工输入编码即可。"));
        QCOMPARE(prompts->last().title, QString("友情提示"));
    }

    // Every number and auto code is looked up through the index of its column, not by reading
    // the whole table (a LIKE pattern in a parameter was planned as NATURAL). A few rows with
    // fresh statistics, so that the optimizer has a real choice to make.
    void numbersAreFoundThroughTheIndex_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("index");
        QTest::newRow("outbound and inbound") << "BUSBILL" << "BillCode" << "CK.20240315" << "PK_BUSBILL";
        QTest::newRow("transfer") << "DBBILL" << "BillCode" << "DB.20240315" << "PK_DBBILL";
        QTest::newRow("stock-take") << "PDBILL" << "BillCode" << "PD.20240315" << "PK_PDBILL";
        QTest::newRow("products") << "ZlSpInfo" << "SpCode" << "S" << "PK_ZLSPINFO";
        QTest::newRow("partners") << "ZlCustom" << "CusCode" << "K" << "PK_ZLCUSTOM";
        QTest::newRow("employees") << "ZlEmployee" << "EmpCode" << "E" << "UQ_ZLEMPLOYEE_EMPCODE";
    }
    // Only BUSBILL gets rows, whatever the data row. The day is i % 28 + 1, so the days run 01 to
    // 28: i=1 gives CK.20240302-00001 and i=28 gives CK.20240301-00028. The plan is taken for
    // lastCodeSql with sPrefix bound as a parameter, as GetBillCode and GetAutoCode use it.
    void numbersAreFoundThroughTheIndex() {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, prefix);
        QFETCH(QString, index);
        for (int i = 1; i <= 50; ++i)
            exec(*dm,
                 "INSERT INTO BUSBILL (BILLCODE, BILLTYPE) VALUES (:c, 'CK')",
                 {{"c", QStringLiteral("CK.202403%1-%2")
                                .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                                .arg(i, 5, 10, QLatin1Char('0'))}});
        // Recomputes the index's selectivity after the inserts, so that the optimizer plans with
        // current figures.
        exec(*dm, "SET STATISTICS INDEX " + index);
        const QString plan = db::accessPlan(dm->conn(), Tdm::lastCodeSql(table, column), {{"sPrefix", prefix}});
        // Firebird explains STARTING WITH a parameter as a "Unique Scan" on a unique index: the
        // bounds are one value, taken as a prefix. A table read in full says "Full Scan".
        QVERIFY2(plan.contains(QStringLiteral("Index \"%1\"").arg(index)), qPrintable(plan));
        QVERIFY2(!plan.contains(QStringLiteral("Full Scan")), qPrintable(plan));
    }

    // The prefix is matched as text: a character that is a wildcard to LIKE matches only itself.
    void prefixIsMatchedAsText() {
        // If '_' acted as a wildcard, this row would match "C_." and the result would be 00005.
        // 00001 shows the prefix is compared character for character.
        exec(*dm, "INSERT INTO BUSBILL (BILLCODE, BILLTYPE) VALUES ('CK.20240315-00004', 'CK')");
        QCOMPARE(dm->GetBillCode("BUSBILL", "BillCode", "C_.", kDay), QString("C_.20240315-00001"));
    }

    // CheckStock is true when the amount asked for exceeds the stock held: 5 against 5 is false, 5
    // against 4 is true, and 5.0001 against 5 is true once " S1 " is trimmed. A product with no
    // stock row gives false. HaveValue trims and binds the value, so the quote in O'Brien matches
    // and the quoted text below finds nothing. A column name holding SQL raises DbError.
    void stockCheckAndLookups() {
        exec(*dm, "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('主仓', 'S1', 5)");
        exec(*dm, "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('主仓', 'S2', 4)");
        QCOMPARE(dm->CheckStock("S1", "主仓", *Decimal::parse("5")), false);
        QCOMPARE(dm->CheckStock("S2", "主仓", *Decimal::parse("5")), true);
        QCOMPARE(dm->CheckStock("S3", "主仓", *Decimal::parse("5")), false);
        QCOMPARE(dm->CheckStock(" S1 ", "主仓", *Decimal::parse("5.0001")), true);

        exec(*dm, "INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME) VALUES ('K1', 'O''Brien')");
        QVERIFY(dm->HaveValue("ZlCustom", "CusName", " O'Brien "));
        QVERIFY(!dm->HaveValue("ZlCustom", "CusName", "x' OR '1'='1"));
        QVERIFY_THROWS_EXCEPTION(db::DbError, dm->HaveValue("ZlCustom", "CusName=CusName OR 1", "x"));

        exec(*dm, "INSERT INTO ZLSPCLASS (PARENTID, CLASSNAME) VALUES (0, 'A')");
        exec(*dm, "INSERT INTO ZLSPCLASS (PARENTID, CLASSNAME) VALUES (0, 'B')");
        // Expects the three class rows to get IDs 1, 2 and 3 in insert order. ID 3 then reads as
        // its number, ')' and the trimmed name.
        exec(*dm, "INSERT INTO ZLSPCLASS (PARENTID, CLASSNAME) VALUES (2, ' Tools ')");
        QCOMPARE(dm->GetZlClassCodeAndName("ZlSpClass", 3), QString("3)Tools"));
        QCOMPARE(dm->GetZlClassCodeAndName("ZlSpClass", 99), QString());
        exec(*dm, "INSERT INTO ZLEMPLOYEECLASS (PARENTID, CLASSNAME) VALUES (0, ' 销售部 ')");
        QCOMPARE(dm->GetDepotName(1), QString("销售部"));
        QCOMPARE(dm->GetDepotName(7), QString());
    }

    // The default handler is returned trimmed, and only while that employee exists. With manType
    // set, the signed-in userName is used instead. A default warehouse missing from ZLCKINFO gives
    // an empty name.
    void defaultHandlerAndWarehouse() {
        exec(*dm, "INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME) VALUES ('E1', '李四')");
        exec(*dm, "INSERT INTO ZLCKINFO (CKNAME) VALUES ('主仓')");
        dm->settings().defaultEmp = " 李四 ";
        dm->settings().defaultCK = "主仓";
        QCOMPARE(dm->GetDefaultEmp(), QString("李四"));
        QCOMPARE(dm->GetDefaultCK(), QString("主仓"));
        exec(*dm, "DELETE FROM ZLEMPLOYEE");
        QCOMPARE(dm->GetDefaultEmp(), QString());
        dm->settings().manType = true;
        QCOMPARE(dm->GetDefaultEmp(), QString("张三"));
        dm->settings().defaultCK = "旧仓";
        QCOMPARE(dm->GetDefaultCK(), QString());
    }

    // Only S1 qualifies: it is active with a low limit of 10. Of its two rows, 3 at 一仓 is below
    // the limit and 20 at 二仓 is not, so exactly one row is flagged. S2 is inactive, and S3 has a
    // limit of 0, so neither 1 nor -100 raises a warning. The quantity comes back with four
    // decimals.
    void stockWarningChecksEachWarehouseRow() {
        exec(*dm,
             "INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE, SPLOW, SPHI) VALUES ('S1', 'a', true, 10, 0)");
        exec(*dm,
             "INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE, SPLOW, SPHI) VALUES ('S2', 'b', false, 10, 0)");
        exec(*dm,
             "INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE, SPLOW, SPHI) VALUES ('S3', 'c', true, 0, 0)");
        QVERIFY(!dm->IfShowStockWarning());
        exec(*dm, "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('一仓', 'S1', 3)");
        exec(*dm, "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('二仓', 'S1', 20)");
        exec(*dm, "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('一仓', 'S2', 1)");
        exec(*dm, "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('一仓', 'S3', -100)");
        QVERIFY(dm->IfShowStockWarning());
        const db::RowSet& rows = dm->warningRows();
        QCOMPARE(rows.rows.size(), 1);
        QCOMPARE(rows.value(0, "CKNAME").toString(), QString("一仓"));
        QCOMPARE(rows.value(0, "SPQTY").value<Decimal>().toString(), QString("3.0000"));
    }

    // A log row holds the operator in FIELD02, a yyyy-MM-dd hh:mm:ss time in FIELD03 and the
    // trimmed text in FIELD04. With the connection closed, WriteLog must return without throwing.
    void operationLog() {
        dm->WriteLog("  新增商品  ");
        db::RowSet rs = db::Query::select(dm->conn(), "SELECT FIELD02, FIELD03, FIELD04 FROM TABLE_EX2");
        QCOMPARE(rs.rows.size(), 1);
        QCOMPARE(rs.value(0, "FIELD02").toString(), QString("张三"));
        QCOMPARE(rs.value(0, "FIELD04").toString(), QString("新增商品"));
        QVERIFY(QDateTime::fromString(rs.value(0, "FIELD03").toString(), "yyyy-MM-dd hh:mm:ss").isValid());
        dm->conn().close();
        dm->WriteLog("never interrupts"); // swallowed
    }

    // A bill's save is one unit of work: the services run inside it see its rows, do not wait
    // on its locks, and their writes go when it rolls back. Another attachment sees none of it.
    void servicesJoinTheUnitOfWork() {
        exec(*dm, "INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME) VALUES ('K1', '旧名')");
        exec(*dm, "INSERT INTO ZLCKINFO (CKNAME) VALUES ('主仓')");
        exec(*dm, "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('主仓', 'S1', 5)");
        // A second attachment with the same parameters. It sees only what has been committed.
        db::Connection other;
        other.open(dm->conn().params());
        auto seenByOther = [&](const QString& sql) { return db::Query::scalar(other, sql).toInt(); };

        // Times the whole unit. A service that waited on a lock held by its caller would push past
        // the 10-second bound checked after the block.
        QElapsedTimer clock;
        clock.start();
        {
            db::UnitOfWork unit(dm->conn());
            exec(*dm, "UPDATE ZLCUSTOM SET CUSNAME='新名' WHERE CUSCODE='K1'");
            exec(*dm, "UPDATE STOCKINFO SET SPQTY=1 WHERE SPCODE='S1'");
            exec(*dm, "INSERT INTO BUSBILL (BILLCODE, BILLTYPE) VALUES ('CK.20240315-00007', 'CK')");

            QVERIFY(dm->HaveValue("ZlCustom", "CusName", "新名"));
            QVERIFY(!dm->HaveValue("ZlCustom", "CusName", "旧名"));
            QCOMPARE(dm->CheckStock("S1", "主仓", *Decimal::parse("2")), true);
            // The unit already holds CK 00007 for that day, so the next code is 00008. After the
            // rollback the same call gives 00001 again.
            QCOMPARE(dm->GetBillCode("BUSBILL", "BillCode", "CK.", kDay), QString("CK.20240315-00008"));
            dm->WriteLog("保存单据");
            QCOMPARE(db::Query::scalar(dm->conn(), "SELECT COUNT(*) FROM TABLE_EX2").toInt(), 1);
            // A store updating rows the unit has locked (the stock row names the warehouse).
            WarehouseStore store(dm->conn());
            store.rename("主仓", "一号仓");
            QVERIFY(store.exists("一号仓"));
            QCOMPARE(db::Query::scalar(dm->conn(), "SELECT CKNAME FROM STOCKINFO").toString(),
                     QString("一号仓"));

            QCOMPARE(seenByOther("SELECT COUNT(*) FROM TABLE_EX2"), 0);
            QCOMPARE(seenByOther("SELECT COUNT(*) FROM ZLCKINFO WHERE CKNAME='主仓'"), 1);
            // An explicit rollback, so the checks after the block see the state as it was before
            // the unit.
            unit.rollback();
        }
        QVERIFY2(clock.elapsed() < 10000, "a service waited on its caller's lock");
        QCOMPARE(db::Query::scalar(dm->conn(), "SELECT COUNT(*) FROM TABLE_EX2").toInt(), 0);
        QVERIFY(dm->HaveValue("ZlCustom", "CusName", "旧名"));
        QCOMPARE(dm->CheckStock("S1", "主仓", *Decimal::parse("2")), false);
        QCOMPARE(dm->GetBillCode("BUSBILL", "BillCode", "CK.", kDay), QString("CK.20240315-00001"));
        QVERIFY(WarehouseStore(dm->conn()).exists("主仓"));

        // Committed, everything is there for everyone.
        {
            // The same writes, now committed, must show up on the other attachment: the log row
            // and the renamed warehouse in the stock row.
            db::UnitOfWork unit(dm->conn());
            dm->WriteLog("保存单据");
            WarehouseStore(dm->conn()).rename("主仓", "一号仓");
            unit.commit();
        }
        QCOMPARE(seenByOther("SELECT COUNT(*) FROM TABLE_EX2"), 1);
        QCOMPARE(seenByOther("SELECT COUNT(*) FROM STOCKINFO WHERE CKNAME='一号仓'"), 1);
    }

    // NoGet subtracts the second value from the first: 100.5 - 20.25 = 80.2500. A null second
    // value counts as zero, and a null first value gives null. StockMoney multiplies quantity by
    // price to four places: 2.5 × 1.0001 = 2.50025, shown as 2.5002, and -3 × 1.3333 = -3.9999. A
    // null price gives null.
    void calculatedFields() {
        QCOMPARE(Tdm::NoGet(dec("100.5"), dec("20.25")).value<Decimal>().toString(), QString("80.2500"));
        QCOMPARE(Tdm::NoGet(dec("100"), QVariant()).value<Decimal>().toString(), QString("100.0000"));
        QVERIFY(Tdm::NoGet(QVariant(), dec("1")).isNull());
        QCOMPARE(Tdm::StockMoney(dec("2.5"), dec("1.0001")).value<Decimal>().toString(), QString("2.5002"));
        QCOMPARE(Tdm::StockMoney(dec("-3"), dec("1.3333")).value<Decimal>().toString(), QString("-3.9999"));
        QVERIFY(Tdm::StockMoney(dec("3"), QVariant()).isNull());
        // An integer quantity counts; a double is refused rather than read as zero.
        QCOMPARE(Tdm::StockMoney(QVariant(3), dec("1.5")).value<Decimal>().toString(), QString("4.5000"));
        QVERIFY_THROWS_EXCEPTION(cl::DecimalError, Tdm::StockMoney(QVariant(2.5), dec("1.5")));
    }
};

QTEST_GUILESS_MAIN(TstDataModule)
#include "tst_datamodule.moc"
