// chenglan-admin as a scheduled job would run it: a fresh program folder, real processes.
#include "core/Fbz.h"
#include "core/IniFile.h"
#include "core/SysSet.h"
#include "data/ProgramDir.h"
#include "data/driver/FbDatabase.h"
#include "support/DamagedDatabase.h"

#include <QBuffer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// TstAdmin starts chenglan-admin as a separate process for every command and judges it only by
// exit code, stdout and stderr. init and cleanup give each slot its own empty home folder.
class TstAdmin : public QObject {
    Q_OBJECT

    // A fresh program folder for every slot: each slot makes the account sets it needs.
    std::unique_ptr<QTemporaryDir> homeDir;
    // homeDir is set only between init and cleanup, so run and prepare may be called only from
    // inside a slot.
    QString homePath() const { return homeDir->path(); }

    // One finished command: its exit code and both output streams, decoded.
    struct Run {
        int code;
        QString out, err;
    };
    Run run(const QStringList& args) {
        QProcess p;
        // CHENGLAN_BIN can point at another build folder; without it the command must sit beside
        // the test binary.
        const QString bin = qEnvironmentVariable("CHENGLAN_BIN", QCoreApplication::applicationDirPath());
        // Every call puts --home before the slot's arguments, so each command works on this slot's
        // folder and no other.
        p.start(bin + "/chenglan-admin", QStringList{"--home", homePath()} + args);
        // The wait is capped at 120000 ms, two minutes. A command that hangs comes back as code -1
        // with err "timeout", so the slot's comparisons fail instead of blocking.
        if (!p.waitForFinished(120000)) return {-1, {}, "timeout"};
        // Both streams are read as UTF-8, so the Chinese messages can be compared as QStrings.
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    // The data files and one account set, as the slots that only use one need them.
    void prepare(const QString& accountSet) {
        // A failing QCOMPARE here returns only from prepare, not from the slot. Callers therefore
        // check QTest::currentTestFailed() right after calling it.
        QCOMPARE(run({"init"}).code, 0);
        QCOMPARE(run({"create", accountSet}).code, 0);
    }

private Q_SLOTS:
    void init() {
        // Runs before each slot. The QTemporaryDir makes a new empty folder, and reset in cleanup
        // deletes it with everything the command wrote.
        homeDir = std::make_unique<QTemporaryDir>();
        QVERIFY(homeDir->isValid());
    }
    void cleanup() { homeDir.reset(); }

    void initCreateListSql() {
        Run r = run({"init"});
        QCOMPARE(r.code, 0);
        // init makes both data files under data/.
        QVERIFY(QFile::exists(homePath() + "/data/ziZido.FDB"));
        QVERIFY(QFile::exists(homePath() + "/data/MUTILDB.FDB"));
        // A second init leaves the files alone and only reports that they are present.
        QCOMPARE(run({"init"}).out.trimmed(), QString("data files present"));

        r = run({"create", "门店一", "--note", "第一家门店"});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out.trimmed(), QString("建立账套成功。"));
        // The names are checked against existing files without regard to case: "ZIZIDO" and
        // "mutildb" clash with the data files' names even though their case differs.
        for (const QString& taken : {"门店一", "ZIZIDO", "mutildb"}) {
            r = run({"create", taken});
            QVERIFY2(r.code != 0, qPrintable(taken));
            QCOMPARE(r.err.trimmed(), QString("该账套文件已存在，请重新输入。"));
        }
        // A name that looks like a path is refused with the same message as any name that is not
        // digits or letters.
        r = run({"create", "../../etc/x"});
        QVERIFY(r.code != 0);
        QCOMPARE(r.err.trimmed(), QString("请输入账套名称，请使用数字或字母。"));

        r = run({"list"});
        QCOMPARE(r.code, 0);
        // list prints one line per set: its name first, then tab-separated fields, with the note
        // in the last field.
        QVERIFY(r.out.startsWith("门店一\t"));
        QVERIFY(r.out.trimmed().endsWith("\t第一家门店"));

        r = run(
            {"sql", "门店一",
             "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY, SPPRICE) VALUES ('主仓', 'S1', 2.5, 0.0005)"});
        // For a statement that returns no rows, sql prints the number of rows affected, here 1.
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out.trimmed(), QString("1"));
        r = run({"sql", "门店一", "SELECT CKNAME, SPQTY, SPPRICE, SPNAME FROM STOCKINFO"});
        QCOMPARE(r.code, 0);
        // A SELECT prints a header of column names, then one tab-separated line per row. Numbers
        // show four decimals, so 2.5 prints as 2.5000 and 0.0005 is kept. The NULL SPNAME prints
        // as an empty last field.
        QCOMPARE(r.out, QString("CKNAME\tSPQTY\tSPPRICE\tSPNAME\n主仓\t2.5000\t0.0005\t\n"));
        r = run({"sql", "门店一", "UPDATE STOCKINFO SET SPQTY = SPQTY + 1"});
        QCOMPARE(r.out.trimmed(), QString("1"));
    }

    // The program holds its catalogue and account set open in local mode, and the embedded engine
    // keeps a file it opened to that process: the command says so in Chinese first instead of
    // sending the user to check the file and its permissions, and works again once it is closed.
    void setHeldByTheProgram() {
        // Only the catalogue and this one set are needed, and both are opened by hand below.
        prepare("在用");
        if (QTest::currentTestFailed()) return;
        // ConnectParams is left without a server, so these connections open the files in the
        // test's own process, just as the program does in local mode.
        const cl::ProgramDir dir(homePath());
        cl::db::Connection catalogue, set;
        cl::db::ConnectParams p;
        p.database = dir.catalogueFile();
        catalogue.open(p);
        p.database = dir.accountSetFile("在用");
        set.open(p);
        // list needs the catalogue, and sql needs the account set as well.
        const QList<QStringList> commands = {{"list"}, {"sql", "在用", "SELECT COUNT(*) FROM STOCKINFO"}};
        for (const QStringList& args : commands) {
            const Run r = run(args);
            QVERIFY2(r.code != 0, qPrintable(args.join(' ')));
            // Each command fails while the files are held, and its error starts with the Chinese
            // explanation.
            QVERIFY2(r.err.startsWith("账套正在被本机的程序使用"), qPrintable(r.err));
        }
        // Once this process closes both files, the same commands succeed again.
        set.close();
        catalogue.close();
        for (const QStringList& args : commands)
            QVERIFY2(run(args).code == 0, qPrintable(args.join(' ')));
    }

    // Codes are recomputed from the names in all three tables; rows already right are not written.
    void reindex() {
        prepare("拼音");
        if (QTest::currentTestFailed()) return;
        // Each INSERT ... SELECT ... UNION ALL from RDB$DATABASE adds several rows in one
        // statement. The rows set up the cases: S1 and E2 have a NULL code, S2 and E1 already have
        // the right one, and S3 and K1 have wrong ones.
        const QStringList inserts = {
            "INSERT INTO ZLSPINFO (SPCODE, SPNAME, IMCODE) SELECT 'S1', '商品A-1', CAST(NULL AS VARCHAR(9)) "
            "FROM RDB$DATABASE UNION ALL SELECT 'S2', '測試', 'CS' FROM RDB$DATABASE "
            "UNION ALL SELECT 'S3', '①号', 'OLD' FROM RDB$DATABASE",
            "INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, IMCODE) VALUES ('K1', '北京同仁堂', 'BJ')",
            "INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, IMCODE) SELECT 'E1', '张三', 'ZS' FROM RDB$DATABASE "
            "UNION ALL SELECT 'E2', ' 李四 ', CAST(NULL AS VARCHAR(9)) FROM RDB$DATABASE",
        };
        for (const QString& sql : inserts)
            QCOMPARE(run({"sql", "拼音", sql}).code, 0);

        Run r = run({"reindex", "拼音"});
        QCOMPARE(r.code, 0);
        // Four rows change and two stay: S2 and E1 already have the right code, so only the rows
        // whose code differs are written.
        QCOMPARE(r.out.trimmed(), QString("4")); // S1 (NULL), S3, K1, E2; S2 and E1 were right
        // '商品A-1' becomes SPA1, so the hyphen is dropped while the letter and digit are kept. '①号'
        // becomes 1H.
        QCOMPARE(
            run({"sql", "拼音", "SELECT SPCODE, IMCODE FROM ZLSPINFO WHERE SPCODE LIKE 'S_' ORDER BY 1"}).out,
            QString("SPCODE\tIMCODE\nS1\tSPA1\nS2\tCS\nS3\t1H\n"));
        QCOMPARE(run({"sql", "拼音", "SELECT IMCODE FROM ZLCUSTOM WHERE CUSCODE = 'K1'"}).out,
                 QString("IMCODE\nBJTRT\n"));
        // ' 李四 ' becomes LS, so the surrounding spaces add nothing to the code.
        QCOMPARE(run({"sql", "拼音", "SELECT EMPCODE, IMCODE FROM ZLEMPLOYEE ORDER BY 1"}).out,
                 QString("EMPCODE\tIMCODE\nE1\tZS\nE2\tLS\n"));

        // With every code now right, the second run reports 0 rows changed.
        r = run({"reindex", "拼音"});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out.trimmed(), QString("0"));

        r = run({"reindex", "没有的账套"});
        QVERIFY(r.code != 0);
        QCOMPARE(r.err.trimmed(), QString("账套文件不存在，不能启动应用程序！"));
    }

    // Statements run as written: an EXECUTE BLOCK keeps its own :variables, and a failure in
    // it reaches the user with Firebird's own text.
    void sqlRunsProceduralBlocks() {
        // create is run here without a prior init and still succeeds.
        QCOMPARE(run({"create", "块"}).code, 0);
        // The loop inserts S1, S2 and S3 with quantities 1, 2 and 3. :i stays the block's own
        // variable and is not treated as a parameter of the command.
        Run r =
            run({"sql", "块",
                 "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 3) DO BEGIN i = i + 1; "
                 "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('主仓', 'S' || :i, :i); END END"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // N sums i over 1 to 3, and Q sums the stock quantities 1+2+3, giving the row 6 and
        // 6.0000.
        r = run({"sql", "块",
                 "EXECUTE BLOCK RETURNS (N INTEGER, Q NUMERIC(18,4)) AS DECLARE i INTEGER = 0; BEGIN N = 0; "
                 "WHILE (i < 3) DO BEGIN i = i + 1; N = N + :i; END "
                 "SELECT SUM(SPQTY) FROM STOCKINFO INTO :Q; SUSPEND; END"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out, QString("N\tQ\n6\t6.0000\n"));
        // i is 0, so the block divides by zero.
        r = run({"sql", "块", "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN i = 1 / :i; END"});
        QVERIFY(r.code != 0);
        QVERIFY2(r.err.contains("Integer divide by zero"), qPrintable(r.err));
        // The error must carry the engine's own text and not an unresolved message number.
        QVERIFY2(!r.err.contains("undefined message number"), qPrintable(r.err));
        // Outside a block a :name is a parameter, and the command has no values for it.
        r = run({"sql", "块", "SELECT SPCODE FROM STOCKINFO WHERE SPCODE = :sCode"});
        QVERIFY(r.code != 0);
        // The error names the parameter in upper case, SCODE.
        QVERIFY2(r.err.contains("SCODE"), qPrintable(r.err));
    }

    // Bills of any kind are audited and cancelled through the bill store; the stock check reads
    // only and fails on a difference made behind its back.
    void auditUnauditAndVerify() {
        prepare("单据");
        if (QTest::currentTestFailed()) return;
        // The rows form an unaudited inbound bill (10 of A at 5 into 主仓) and an unaudited transfer
        // of 4 of A from 主仓 to 乙仓.
        const QStringList setup = {
            "INSERT INTO BUSBILL (BILLCODE, BILLTYPE, CKNAME, ISSH, YSMONEY, GETEDMONEY) "
            "VALUES ('RK.20240315-00001', 'RK', '主仓', FALSE, 50, 50)",
            "INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPNAME, SPQTY, JKPRICE, SPMONEY) "
            "VALUES ('RK.20240315-00001', 1, 'A', '商品A', 10, 5, 50)",
            "INSERT INTO DBBILL (BILLCODE, OUTCK, INCK, ISSH) VALUES ('DB.20240315-00001', '主仓', '乙仓', "
            "FALSE)",
            "INSERT INTO DBBILL_2 (BILLCODE, SH, SPCODE, SPQTY, SPPRICE, SPMONEY) "
            "VALUES ('DB.20240315-00001', 1, 'A', 4, 5, 20)",
        };
        for (const QString& sql : setup)
            QCOMPARE(run({"sql", "单据", sql}).code, 0);
        const QString stockSql =
            "SELECT CKNAME, SPCODE, SPQTY, SPPRICE FROM STOCKINFO ORDER BY CKNAME, SPCODE";

        Run r = run({"--user", "老板", "audit", "单据", "RK.20240315-00001"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out.trimmed(), QString("审核成功"));
        r = run({"audit", "单据", "DB.20240315-00001"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // After both audits, 主仓 holds 10 - 4 = 6 and 乙仓 holds 4, both at price 5.
        QCOMPARE(
            run({"sql", "单据", stockSql}).out,
            QString("CKNAME\tSPCODE\tSPQTY\tSPPRICE\n主仓\tA\t6.0000\t5.0000\n乙仓\tA\t4.0000\t5.0000\n"));
        QCOMPARE(run({"sql", "单据", "SELECT SHMAN, ISOVER FROM BUSBILL"}).out,
                 QString("SHMAN\tISOVER\n老板\ttrue\n"));
        QCOMPARE(run({"sql", "单据", "SELECT SHMAN FROM DBBILL"}).out, QString("SHMAN\nadmin\n"));

        // Refusals change nothing and say why.
        r = run({"audit", "单据", "RK.20240315-00001"});
        QVERIFY(r.code != 0);
        QVERIFY2(r.err.startsWith("单据已经处于审核状态，不需执行此操作。"), qPrintable(r.err));
        r = run({"audit", "单据", "CK.20240315-00009"});
        QVERIFY(r.code != 0);
        QCOMPARE(r.err.trimmed(), QString("单据不存在，原因：没保存或已被删除。"));
        r = run({"audit", "没有的账套", "RK.20240315-00001"});
        QVERIFY(r.code != 0);
        QCOMPARE(r.err.trimmed(), QString("账套文件不存在，不能启动应用程序！"));
        // audit without a bill code also fails.
        QVERIFY(run({"audit", "单据"}).code != 0);
        QCOMPARE(
            run({"sql", "单据", stockSql}).out,
            QString("CKNAME\tSPCODE\tSPQTY\tSPPRICE\n主仓\tA\t6.0000\t5.0000\n乙仓\tA\t4.0000\t5.0000\n"));

        r = run({"verify", "单据"});
        QCOMPARE(r.code, 0);
        // A clean verify prints one line for the stock check and one for the period totals.
        QCOMPARE(r.out.trimmed(), QString("库存与已审核单据一致。\n期间合计与单据一致。"));
        // A day total changed by hand: verify names it, retotal fills the totals again from the bills.
        QCOMPARE(run({"sql", "单据", "UPDATE BUSBILL SET DDATE = '2024-03-15'"}).out, QString("1\n"));
        QCOMPARE(run({"sql", "单据", "UPDATE MOVETOTAL SET QTY = QTY + 1"}).out, QString("1\n"));
        r = run({"verify", "单据"});
        QCOMPARE(r.code, 1);
        // The difference line shows the stored total, 11 (the bill's 10 plus the 1 added by hand),
        // beside the 10 recomputed from the bill. verify exits with 1.
        QCOMPARE(r.out,
                 QString("期间合计\t2024-03-15\t1\t1\t主仓\tA\t\t\t11.0000/50.0000/1\t10.0000/50.0000/1\n"));
        QVERIFY2(r.err.contains("期间合计与单据不一致：共1处"), qPrintable(r.err));
        // retotal rebuilds the totals from the bills, after which verify exits 0.
        r = run({"retotal", "单据"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out.trimmed(), QString("期间合计已重新生成。"));
        QCOMPARE(run({"verify", "单据"}).code, 0);

        // Undoing the transfer means the audited bills now imply 10 in 主仓.
        r = run({"unaudit", "单据", "DB.20240315-00001"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out.trimmed(), QString("去审成功。"));
        r = run({"unaudit", "单据", "DB.20240315-00001"});
        QVERIFY(r.code != 0);
        QVERIFY2(r.err.startsWith("单据已经处于未审核状态，不需执行此操作。"), qPrintable(r.err));

        // Behind the check's back: one quantity changed, one row added.
        QCOMPARE(run({"sql", "单据", "UPDATE STOCKINFO SET SPQTY = 9 WHERE CKNAME = '主仓'"}).code, 0);
        QCOMPARE(run({"sql", "单据", "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('丙仓', 'Z', 1)"})
                     .code,
                 0);
        r = run({"verify", "单据"});
        QCOMPARE(r.code, 1);
        // Each stock difference is printed as warehouse, product, the stored quantity and the
        // quantity the audited bills imply. Here that is the added 丙仓 row (1 against 0) and 主仓 (9
        // against 10).
        QCOMPARE(r.out, QString("丙仓\tZ\t1.0000\t0.0000\n主仓\tA\t9.0000\t10.0000\n"));
        QVERIFY2(r.err.contains("共2处"), qPrintable(r.err));
        // verify only reads: the 9 written by hand is still there.
        QCOMPARE(run({"sql", "单据", "SELECT SPQTY FROM STOCKINFO WHERE CKNAME = '主仓'"}).out,
                 QString("SPQTY\n9.0000\n"));

        // The stock view's recompute repairs what the audited bills imply and prints it; the row
        // without movements stays, so the check still finds it.
        r = run({"recompute", "单据"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // recompute prints each row it changes and how many it changed. It sets 主仓 back to 10.
        QCOMPARE(r.out, QString("主仓\tA\t9.0000\t10.0000\n库存数量已重新计算：1条记录已更改。\n"));
        r = run({"verify", "单据"});
        QCOMPARE(r.code, 1);
        // The 丙仓 row has no movements, so recompute leaves it and verify still reports it.
        QCOMPARE(r.out, QString("丙仓\tZ\t1.0000\t0.0000\n"));
        r = run({"recompute", "单据"});
        // Nothing is left to change, so the second recompute reports 0.
        QCOMPARE(r.out, QString("库存数量已重新计算：0条记录已更改。\n"));
    }

    // With iStockTip on in the program folder's settings, a bill taking more than the stock (two
    // lines of one product here) is refused and the shortfall printed; --allow-negative audits it.
    void auditOfAShortBill() {
        prepare("单据");
        if (QTest::currentTestFailed()) return;
        // Stock of 3 against one bill with two lines of 2 each for product A.
        const QStringList setup = {
            "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('主仓', 'A', 3)",
            "INSERT INTO BUSBILL (BILLCODE, BILLTYPE, CKNAME, ISSH) VALUES ('CK.20240315-00001', 'CK', '主仓', "
            "FALSE)",
            "INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPNAME, SPQTY) VALUES ('CK.20240315-00001', 1, 'A', "
            "'商品A', 2)",
            "INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPNAME, SPQTY) VALUES ('CK.20240315-00001', 2, 'A', "
            "'商品A', 2)",
        };
        for (const QString& sql : setup)
            QCOMPARE(run({"sql", "单据", sql}).code, 0);
        const QString stockSql = "SELECT SPQTY FROM STOCKINFO";
        const QString settings = homePath() + "/SysSet.ini";
        // The setting is written to the home's SysSet.ini, which each later command process reads
        // when it starts.
        QVERIFY(cl::IniFile(settings).writeBool(cl::sysset::SectionSys, cl::sysset::IStockTip, true));

        Run r = run({"audit", "单据", "CK.20240315-00001"});
        // The refusal exits 1 and prints nothing to stdout. The message shows the stock of 3.00
        // against 4.00, the two lines added together.
        QCOMPARE(r.code, 1);
        QCOMPARE(r.out, QString());
        QCOMPARE(r.err, QString("单据CK.20240315-00001的出库数量大于库存数量，未审核：\n"
                                "仓库：主仓，商品【A】商品名称：商品A，当前库存：3.00，本单出库数量：4.00\n"
                                "仍要审核（库存成为负数）请加 --allow-negative。\n"));
        // The refused bill stays unaudited and the stock stays at 3.
        QCOMPARE(run({"sql", "单据", "SELECT ISSH FROM BUSBILL"}).out, QString("ISSH\nfalse\n"));
        QCOMPARE(run({"sql", "单据", stockSql}).out, QString("SPQTY\n3.0000\n"));

        // With --allow-negative the audit goes through and leaves 3 - 4 = -1.
        r = run({"audit", "单据", "CK.20240315-00001", "--allow-negative"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out.trimmed(), QString("审核成功"));
        QCOMPARE(run({"sql", "单据", stockSql}).out, QString("SPQTY\n-1.0000\n"));

        // With the setting off (as it is by default) nothing is checked.
        QCOMPARE(run({"unaudit", "单据", "CK.20240315-00001"}).code, 0);
        QVERIFY(cl::IniFile(settings).writeBool(cl::sysset::SectionSys, cl::sysset::IStockTip, false));
        r = run({"audit", "单据", "CK.20240315-00001"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(run({"sql", "单据", stockSql}).out, QString("SPQTY\n-1.0000\n"));
    }

    // verify-backup tests a packed backup without touching any account set: a good one, one in
    // the long form (as a set of 4 GiB or more is packed), which restore takes too, and damaged
    // ones, each refused with the reason.
    void verifyBackup() {
        prepare("核对");
        if (QTest::currentTestFailed()) return;
        for (const QString& sql : {
                 QString("INSERT INTO ZLSPINFO (SPCODE, SPNAME) VALUES ('A', '商品A')"),
                 QString("INSERT INTO ZLSPINFO (SPCODE, SPNAME) VALUES ('B', '商品B')"),
                 QString("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, CKNAME, ISSH) VALUES ('RK.1', 'RK', "
                         "'主仓', FALSE)"),
                 QString("INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPQTY) VALUES ('RK.1', 1, 'A', 1)"),
                 QString("INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPQTY) VALUES ('RK.1', 2, 'B', 1)"),
                 QString("INSERT INTO PDBILL (BILLCODE, CKNAME, ISSH) VALUES ('PD.1', '主仓', FALSE)"),
                 QString("INSERT INTO PDBILL_2 (BILLCODE, SH, SPCODE, SPQTY) VALUES ('PD.1', 1, 'A', 3)"),
                 QString("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('主仓', 'A', 2)"),
             }) {
            const Run r = run({"sql", "核对", sql});
            QVERIFY2(r.code == 0, qPrintable(sql + ": " + r.err));
        }
        const QString good = homePath() + "/good.fbz";
        QCOMPARE(run({"backup", "核对", good}).code, 0);
        // Its temporary folder, under TMPDIR, is gone afterwards in every case.
        QTemporaryDir tmp;
        auto verify = [&](const QString& file) {
            qputenv("TMPDIR", QFile::encodeName(tmp.path()));
            const Run result = run({"verify-backup", file});
            qunsetenv("TMPDIR");
            return result;
        };
        const QString counts = "单据\t2\n单据明细\t3\n商品\t2\n库存记录\t1\n";
        Run r = verify(good);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out, "备份文件完好：" + good + "\n" + counts);

        QByteArray fdb;
        {
            QFile f(good);
            QVERIFY(f.open(QIODevice::ReadOnly));
            fdb = f.readAll();
        }
        // After this, fdb holds the unpacked database. The cases below repack it or write it as
        // is.
        QVERIFY(cl::fbz::unpackStream(fdb));
        // Returns an empty name if the file cannot be written in full.
        auto write = [&](const QString& name, const QByteArray& bytes) {
            QFile f(homePath() + "/" + name);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return QString();
            return f.fileName();
        };
        // Packs bytes in memory with the given short-form limit and returns an empty array if
        // packing fails.
        auto packedAs = [](const QByteArray& plain, quint64 shortLimit) {
            QByteArray in = plain, result;
            QBuffer src(&in), dst(&result);
            src.open(QIODevice::ReadOnly);
            dst.open(QIODevice::WriteOnly);
            return cl::fbz::pack(src, dst, nullptr, shortLimit) ? result : QByteArray();
        };

        // A limit of 0 means any database is over it, so the long form is used.
        const QString longForm = write("long.fbz", packedAs(fdb, 0));
        QCOMPARE(QFileInfo(longForm).size() > 16, true);
        r = verify(longForm);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out, "备份文件完好：" + longForm + "\n" + counts);
        // Emptying STOCKINFO first shows that the restore really brings the backed-up row back.
        QCOMPARE(run({"sql", "核对", "DELETE FROM STOCKINFO"}).code, 0);
        r = run({"restore", "核对", longForm});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(run({"sql", "核对", "SELECT COUNT(*) FROM STOCKINFO"}).out, QString("COUNT\n1\n"));

        QByteArray cut;
        {
            QFile f(good);
            QVERIFY(f.open(QIODevice::ReadOnly));
            cut = f.readAll();
        }
        const QByteArray damagedPages = cltest::damagedDataPages(fdb);
        QVERIFY(!damagedPages.isEmpty());
        // The bad cases are: the good backup cut in half, a truncated database and a database with
        // damaged pages (each packed in the short form), an unpacked database given as a backup,
        // and a file that does not exist. Each is listed with the reason expected after the common
        // prefix.
        const QList<QPair<QString, QString>> bad = {
            {write("cut.fbz", cut.left(cut.size() / 2)), "备份文件已损坏或不完整。"},
            {write("short.fbz", packedAs(cltest::truncatedDatabase(fdb), cl::fbz::MaxShortSize)),
             "数据库文件不完整（大小与文件头不符）。"},
            {write("pages.fbz", packedAs(damagedPages, cl::fbz::MaxShortSize)), "数据库校验发现错误。"},
            {write("plain.fdb", fdb), "备份文件已损坏或不完整。"},
            {homePath() + "/none.fbz", "备份文件不存在："},
        };
        for (const auto& [file, reason] : bad) {
            r = verify(file);
            // Every bad backup exits 1 with an empty stdout.
            QVERIFY2(r.code == 1, qPrintable(file));
            QVERIFY2(r.err.startsWith("备份文件检查失败：" + reason), qPrintable(file + ": " + r.err));
            QVERIFY(r.out.isEmpty());
        }
        // No run may leave anything in the TMPDIR folder, whether it succeeded or failed.
        QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{});
    }

    void errorsGoToStderr() {
        prepare("门店一");
        if (QTest::currentTestFailed()) return;
        // A missing account set must put its error on stderr.
        Run r = run({"sql", "没有的账套", "SELECT 1 FROM RDB$DATABASE"});
        QVERIFY(r.code != 0);
        QVERIFY(!r.err.isEmpty());
        r = run({"sql", "门店一", "SELECT NOPE FROM STOCKINFO"});
        QVERIFY(r.code != 0);
        // An engine error reaches stderr with the engine's text.
        QVERIFY2(r.err.contains("Column unknown"), qPrintable(r.err));
        QVERIFY(run({"bogus"}).code != 0);
        // An unknown command and an empty argument list both exit nonzero.
        QVERIFY(run({}).code != 0);
    }
};

// The test runs without a GUI. QCoreApplication still supplies applicationDirPath, which run uses
// to find the command.
QTEST_GUILESS_MAIN(TstAdmin)
#include "tst_admin.moc"
