// chenglan-admin as a scheduled job would run it: a fresh program folder, real processes.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

class TstAdmin : public QObject {
    Q_OBJECT

    // A fresh program folder for every slot: each slot makes the account sets it needs.
    std::unique_ptr<QTemporaryDir> homeDir;
    QString homePath() const { return homeDir->path(); }

    struct Run {
        int code;
        QString out, err;
    };
    Run run(const QStringList& args) {
        QProcess p;
        const QString bin = qEnvironmentVariable("CHENGLAN_BIN", QCoreApplication::applicationDirPath());
        p.start(bin + "/chenglan-admin", QStringList{"--home", homePath()} + args);
        if (!p.waitForFinished(120000)) return {-1, {}, "timeout"};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    // The data files and one account set, as the slots that only use one need them.
    void prepare(const QString& accountSet) {
        QCOMPARE(run({"init"}).code, 0);
        QCOMPARE(run({"create", accountSet}).code, 0);
    }

private Q_SLOTS:
    void init() {
        homeDir = std::make_unique<QTemporaryDir>();
        QVERIFY(homeDir->isValid());
    }
    void cleanup() { homeDir.reset(); }

    void initCreateListSql() {
        Run r = run({"init"});
        QCOMPARE(r.code, 0);
        QVERIFY(QFile::exists(homePath() + "/data/ziZido.FDB"));
        QVERIFY(QFile::exists(homePath() + "/data/MUTILDB.FDB"));
        QCOMPARE(run({"init"}).out.trimmed(), QString("data files present"));

        r = run({"create", "门店一", "--note", "第一家门店"});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out.trimmed(), QString("建立账套成功。"));
        for (const QString& taken : {"门店一", "ZIZIDO", "mutildb"}) {
            r = run({"create", taken});
            QVERIFY2(r.code != 0, qPrintable(taken));
            QCOMPARE(r.err.trimmed(), QString("该账套文件已存在，请重新输入。"));
        }
        r = run({"create", "../../etc/x"});
        QVERIFY(r.code != 0);
        QCOMPARE(r.err.trimmed(), QString("请输入账套名称，请使用数字或字母。"));

        r = run({"list"});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.startsWith("门店一\t"));
        QVERIFY(r.out.trimmed().endsWith("\t第一家门店"));

        r = run(
            {"sql", "门店一",
             "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY, SPPRICE) VALUES ('主仓', 'S1', 2.5, 0.0005)"});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out.trimmed(), QString("1"));
        r = run({"sql", "门店一", "SELECT CKNAME, SPQTY, SPPRICE, SPNAME FROM STOCKINFO"});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QString("CKNAME\tSPQTY\tSPPRICE\tSPNAME\n主仓\t2.5000\t0.0005\t\n"));
        r = run({"sql", "门店一", "UPDATE STOCKINFO SET SPQTY = SPQTY + 1"});
        QCOMPARE(r.out.trimmed(), QString("1"));
    }

    // Codes are recomputed from the names in all three tables; rows already right are not written.
    void reindex() {
        prepare("拼音");
        if (QTest::currentTestFailed()) return;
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
        QCOMPARE(r.out.trimmed(), QString("4")); // S1 (NULL), S3, K1, E2; S2 and E1 were right
        QCOMPARE(
            run({"sql", "拼音", "SELECT SPCODE, IMCODE FROM ZLSPINFO WHERE SPCODE LIKE 'S_' ORDER BY 1"}).out,
            QString("SPCODE\tIMCODE\nS1\tSPA1\nS2\tCS\nS3\t1H\n"));
        QCOMPARE(run({"sql", "拼音", "SELECT IMCODE FROM ZLCUSTOM WHERE CUSCODE = 'K1'"}).out,
                 QString("IMCODE\nBJTRT\n"));
        QCOMPARE(run({"sql", "拼音", "SELECT EMPCODE, IMCODE FROM ZLEMPLOYEE ORDER BY 1"}).out,
                 QString("EMPCODE\tIMCODE\nE1\tZS\nE2\tLS\n"));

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
        QCOMPARE(run({"create", "块"}).code, 0);
        Run r =
            run({"sql", "块",
                 "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 3) DO BEGIN i = i + 1; "
                 "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('主仓', 'S' || :i, :i); END END"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = run({"sql", "块",
                 "EXECUTE BLOCK RETURNS (N INTEGER, Q NUMERIC(18,4)) AS DECLARE i INTEGER = 0; BEGIN N = 0; "
                 "WHILE (i < 3) DO BEGIN i = i + 1; N = N + :i; END "
                 "SELECT SUM(SPQTY) FROM STOCKINFO INTO :Q; SUSPEND; END"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out, QString("N\tQ\n6\t6.0000\n"));
        r = run({"sql", "块", "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN i = 1 / :i; END"});
        QVERIFY(r.code != 0);
        QVERIFY2(r.err.contains("Integer divide by zero"), qPrintable(r.err));
        QVERIFY2(!r.err.contains("undefined message number"), qPrintable(r.err));
        // Outside a block a :name is a parameter, and the command has no values for it.
        r = run({"sql", "块", "SELECT SPCODE FROM STOCKINFO WHERE SPCODE = :sCode"});
        QVERIFY(r.code != 0);
        QVERIFY2(r.err.contains("SCODE"), qPrintable(r.err));
    }

    void errorsGoToStderr() {
        prepare("门店一");
        if (QTest::currentTestFailed()) return;
        Run r = run({"sql", "没有的账套", "SELECT 1 FROM RDB$DATABASE"});
        QVERIFY(r.code != 0);
        QVERIFY(!r.err.isEmpty());
        r = run({"sql", "门店一", "SELECT NOPE FROM STOCKINFO"});
        QVERIFY(r.code != 0);
        QVERIFY2(r.err.contains("Column unknown"), qPrintable(r.err));
        QVERIFY(run({"bogus"}).code != 0);
        QVERIFY(run({}).code != 0);
    }
};

QTEST_GUILESS_MAIN(TstAdmin)
#include "tst_admin.moc"
