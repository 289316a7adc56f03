// Account sets made by an earlier program: upgraded when the program opens them in local mode
// (backed up first), refused to a LAN client with the command that upgrades them on the server
// until the host runs `chenglan-admin upgrade`, and a set of a newer program refused with
// nothing written. The older sets are built by the earlier change list: the template's scripts
// with only the first change (no totals, no version table), as the program before them made it.
#include "core/Fbz.h"
#include "core/IniFile.h"
#include "core/ScriptedPrompter.h"
#include "core/SysSet.h"
#include "core/TextCodec.h"
#include "data/ProgramDir.h"
#include "data/UnitDm.h"
#include "data/sets/DefaultReports.h"
#include "data/sets/SchemaBuilder.h"
#include "data/sets/SchemaChanges.h"
#include "data/totals/MovementTotals.h"
#include "support/AdminRun.h"
#include "support/FbServer.h"
#include "support/ProgramFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace cl;

namespace {

const QString kSet = QStringLiteral("老账套");
const QString kClientPassword = QStringLiteral("client-pw-1");

db::ConnectParams localFile(const QString& file) {
    db::ConnectParams p;
    p.database = file;
    return p;
}

void run(db::Connection& conn, const QStringList& statements) {
    for (const QString& s : statements)
        db::Query(conn).exec(s);
}

// A set as the program before the version table and the totals built it, with an audited and an
// unaudited inbound bill.
void buildVersion1(const QString& file) {
    QStringList scripts;
    for (const QString& n : QDir(":/db").entryList({"template_*.sql"}, QDir::Files, QDir::Name))
        scripts << ":/db/" + n;
    QFile::remove(file);
    buildDatabase(file, scripts, [](db::Connection& conn) {
        seedAllDefaultReports(conn);
        run(conn, {"INSERT INTO BUSBILL (BILLCODE, BILLTYPE, DDATE, CKNAME, ISSH) VALUES ('RK.20240105-00001', "
                   "'RK', '2024-01-05', '主仓', TRUE)",
                   "INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPNAME, SPQTY, JKPRICE, SPMONEY) VALUES "
                   "('RK.20240105-00001', 1, 'A', '商品A', 10, 5, 50)",
                   "INSERT INTO BUSBILL (BILLCODE, BILLTYPE, DDATE, CKNAME, ISSH) VALUES ('RK.20240106-00001', "
                   "'RK', '2024-01-06', '主仓', FALSE)",
                   "INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPNAME, SPQTY, JKPRICE, SPMONEY) VALUES "
                   "('RK.20240106-00001', 1, 'A', '商品A', 3, 5, 15)"});
    });
}

// The version table with the given rows, as a program that kept it wrote them.
void recordVersions(const QString& file, const QList<int>& numbers) {
    db::Connection conn;
    conn.open(localFile(file));
    QFile f(":/db/schema_version.sql");
    QVERIFY(f.open(QIODevice::ReadOnly));
    for (const QString& s : splitSqlScript(QString::fromUtf8(f.readAll())))
        conn.executeImmediate(s);
    for (int n : numbers)
        db::Query(conn).exec("INSERT INTO SCHEMAVERSION (NUM, APPLIED, NOTE) VALUES (:n, CURRENT_TIMESTAMP, 'x')",
                             {{"n", n}});
}

QList<int> versionRows(db::Connection& conn) {
    QList<int> out;
    for (const auto& row : db::Query::select(conn, "SELECT NUM FROM SCHEMAVERSION ORDER BY NUM").rows)
        out << row[0].toInt();
    return out;
}

QList<int> allVersions() {
    QList<int> out;
    for (int n = 1; n <= schema::latest(schema::Target::AccountSet); ++n)
        out << n;
    return out;
}

int scalar(db::Connection& conn, const QString& sql) {
    return db::Query::scalar(conn, sql).toInt();
}

QStringList upgradeBackups(const QString& folder, const QString& name) {
    return QDir(folder).entryList({name + "_升级前_v*.fbz"}, QDir::Files);
}

} // namespace

class TstSchemaUpgrade : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A new template records every change; a set copied from it opens without writing anything.
    void newTemplateRecordsEveryChange() {
        cltest::ProgramFixture fx;
        db::Connection conn;
        conn.open(localFile(fx.dir().templateFile()));
        QCOMPARE(versionRows(conn), allVersions());
        QVERIFY(totals::usable(conn));
        conn.close();
        db::Connection cat;
        cat.open(localFile(fx.dir().catalogueFile()));
        QCOMPARE(versionRows(cat), QList<int>{1});
        cat.close();

        fx.addAccountSet(kSet);
        ScriptedPrompter prompts;
        Tdm dm(fx.dir());
        const ConnectOutcome o = dm.connect(sysset::DbTypeLocal, kSet, {});
        QVERIFY2(o.ok(), qPrintable(o.message));
        QVERIFY(upgradeBackups(fx.dir().backupDir(), kSet).isEmpty());
    }

    void olderSetIsUpgradedWhenOpened_data() {
        QTest::addColumn<bool>("recordedAt1");
        QTest::addColumn<bool>("totalsThere");
        QTest::addColumn<int>("backedUpAt");
        QTest::newRow("before the versions and the totals") << false << false << 1;
        QTest::newRow("version 1 recorded") << true << false << 1;
        QTest::newRow("totals installed, versions not recorded") << false << true << 2;
    }
    // Opening applies what the set lacks, after a backup of it as it was; the totals that a set
    // had already are recorded, not filled again.
    void olderSetIsUpgradedWhenOpened() {
        QFETCH(bool, recordedAt1);
        QFETCH(bool, totalsThere);
        QFETCH(int, backedUpAt);
        cltest::ProgramFixture fx;
        fx.addAccountSet(kSet);
        const QString file = fx.dir().accountSetFile(kSet);
        buildVersion1(file);
        if (totalsThere) {
            db::Connection conn;
            conn.open(localFile(file));
            QVERIFY(totals::prepare(conn));
            // A mark that filling the totals again would take away.
            run(conn, {"UPDATE MOVETOTAL SET LINES = 77"});
        }
        if (recordedAt1) recordVersions(file, {1});

        ScriptedPrompter prompts;
        Tdm dm(fx.dir());
        const ConnectOutcome o = dm.connect(sysset::DbTypeLocal, kSet, {});
        QVERIFY2(o.ok(), qPrintable(o.message));
        QCOMPARE(versionRows(dm.conn()), allVersions());
        QCOMPARE(schema::status(dm.conn(), schema::Target::AccountSet).version,
                 schema::latest(schema::Target::AccountSet));
        if (totalsThere) {
            QCOMPARE(scalar(dm.conn(), "SELECT COUNT(*) FROM MOVETOTAL WHERE LINES <> 77"), 0);
        } else {
            QVERIFY(totals::usable(dm.conn()));
            QVERIFY(totals::verify(dm.conn()).isEmpty());
            QCOMPARE(scalar(dm.conn(), "SELECT CAST(SUM(QTY) AS INTEGER) FROM MOVETOTAL"), 13);
            QCOMPARE(scalar(dm.conn(), "SELECT CAST(SUM(QTY) AS INTEGER) FROM MOVEYEAR"), 10);
        }
        QCOMPARE(scalar(dm.conn(), "SELECT COUNT(*) FROM TABLE_EX2 WHERE FIELD04 STARTING WITH '账套已从版本'"), 1);

        // The backup holds the set as it was before the upgrade.
        const QStringList backups = upgradeBackups(fx.dir().backupDir(), kSet);
        QCOMPARE(backups.size(), 1);
        QVERIFY2(backups[0].startsWith(kSet + QStringLiteral("_升级前_v%1_").arg(backedUpAt)), qPrintable(backups[0]));
        QTemporaryDir unpacked;
        const QString old = unpacked.filePath("old.fdb");
        QString why;
        QVERIFY2(fbz::unpackFile(fx.dir().backupDir() + '/' + backups[0], old, &why), qPrintable(why));
        {
            db::Connection conn;
            conn.open(localFile(old));
            const schema::Status st = schema::status(conn, schema::Target::AccountSet);
            QCOMPARE(st.version, backedUpAt);
            QCOMPARE(st.recorded, recordedAt1);
            QCOMPARE(scalar(conn, "SELECT COUNT(*) FROM BUSBILL_2"), 2);
        }

        // Opened again: nothing left to do, no second backup.
        dm.conn().close();
        Tdm again(fx.dir());
        const ConnectOutcome o2 = again.connect(sysset::DbTypeLocal, kSet, {});
        QVERIFY2(o2.ok(), qPrintable(o2.message));
        QCOMPARE(upgradeBackups(fx.dir().backupDir(), kSet).size(), 1);
    }

    // A set whose recorded version is beyond this program's: refused by the program and by
    // `upgrade`, naming both versions, with nothing written (the totals it lacks not installed,
    // no backup, no log line). A newer catalogue is refused the same way.
    void newerSetIsRefusedUntouched() {
        cltest::ProgramFixture fx;
        fx.addAccountSet(kSet);
        const QString file = fx.dir().accountSetFile(kSet);
        buildVersion1(file);
        const int latest = schema::latest(schema::Target::AccountSet);
        recordVersions(file, {1, latest + 1});

        ScriptedPrompter prompts;
        {
            Tdm dm(fx.dir());
            const ConnectOutcome o = dm.connect(sysset::DbTypeLocal, kSet, {});
            QCOMPARE(o.next, ConnectOutcome::EndProgram);
            QVERIFY2(o.message.startsWith("账套由较新版本的程序创建") &&
                         o.message.contains(QStringLiteral("数据库版本是%1").arg(latest + 1)) &&
                         o.message.contains(QStringLiteral("只支持到版本%1").arg(latest)),
                     qPrintable(o.message));
        }
        const cltest::AdminRun r = cltest::runAdmin({"--home", fx.path(), "upgrade", kSet});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.startsWith("账套由较新版本的程序创建"), qPrintable(r.err));

        db::Connection conn;
        conn.open(localFile(file));
        QCOMPARE(versionRows(conn), (QList<int>{1, latest + 1}));
        QCOMPARE(scalar(conn, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'MOVETOTAL'"), 0);
        QCOMPARE(scalar(conn, "SELECT COUNT(*) FROM TABLE_EX2"), 0);
        QVERIFY(QDir(fx.dir().backupDir()).entryList(QDir::Files).isEmpty());
        conn.close();

        db::Connection cat;
        cat.open(localFile(fx.dir().catalogueFile()));
        run(cat, {"INSERT INTO SCHEMAVERSION (NUM, APPLIED, NOTE) VALUES (2, CURRENT_TIMESTAMP, 'x')"});
        cat.close();
        try {
            ensureDataFiles(fx.dir());
            QFAIL("a newer catalogue was accepted");
        } catch (const db::DbError& e) {
            QVERIFY2(e.message().contains("由较新版本的程序创建（数据库版本2，本程序只支持到版本1）"),
                     qPrintable(e.message()));
        }
    }

    // LAN mode: the client's database user cannot change the schema, so a set that is behind is
    // refused with the command; the host's `upgrade --all` (as SYSDBA) backs it up through the
    // Firebird server, upgrades it and grants the client's user its new tables.
    void serverSetIsUpgradedOnTheHost() {
        cltest::FbServer server;
        QString why;
        QVERIFY2(server.start(&why), qPrintable(why));
        const QString host = server.rootDir();
        const QString folder = ProgramDir(host).dataDir();
        cltest::AdminRun r = cltest::runAdmin({"--home", host, "init"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = cltest::runAdmin({"--home", host, "create", kSet});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        buildVersion1(folder + kSet + ".FDB");

        QProcessEnvironment admin = QProcessEnvironment::systemEnvironment();
        admin.insert("ISC_USER", "SYSDBA");
        admin.insert("ISC_PASSWORD", server.password());
        admin.insert("CHENGLAN_DBUSER_PASSWORD", kClientPassword);
        const QStringList onServer{"--home", host, "--server", server.server(), "--folder", folder};
        r = cltest::runAdmin(onServer + QStringList{"dbuser"}, admin);
        QVERIFY2(r.code == 0, qPrintable(r.err));

        QTemporaryDir clientDir;
        const ProgramDir client(clientDir.path());
        IniFile ini(client.iniFile());
        ini.writeString("Servercfg", "ServerIP", "127.0.0.1");
        ini.writeString("Servercfg", "ServerPort", QString::number(server.port()));
        ini.writeString("Servercfg", "LoginNetName", "CHENGLAN");
        ini.writeString("Servercfg", "PWD", base64EncodeText(kClientPassword));
        ScriptedPrompter prompts;
        {
            Tdm dm(client);
            const ConnectOutcome o = dm.connect(sysset::DbTypeLan, kSet, folder);
            QCOMPARE(o.next, ConnectOutcome::EndProgram);
            QVERIFY2(o.message.startsWith("账套需要在服务器上升级：") &&
                         o.message.contains("chenglan-admin upgrade " + kSet) &&
                         o.message.contains(QStringLiteral("需要版本%1").arg(schema::latest(schema::Target::AccountSet))),
                     qPrintable(o.message));
        }
        db::ConnectParams sysdba;
        sysdba.server = server.server();
        sysdba.protocol = "TCPIP";
        sysdba.password = server.password();
        sysdba.database = folder + kSet + ".FDB";
        {
            db::Connection conn;
            conn.open(sysdba);
            QCOMPARE(scalar(conn, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN ('SCHEMAVERSION', "
                                  "'MOVETOTAL')"),
                     0);
        }

        r = cltest::runAdmin(onServer + QStringList{"upgrade", "--all"}, admin);
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        const int latest = schema::latest(schema::Target::AccountSet);
        QVERIFY2(r.out.contains(QStringLiteral("账套管理文件\t已是版本1")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("ziZido.FDB\t已是版本%1").arg(latest)), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("%1\t已从版本1升级到版本%2，升级前的备份：").arg(kSet).arg(latest)) &&
                     r.out.contains("已授权：CHENGLAN"),
                 qPrintable(r.out));
        const QString backupFolder = QDir::cleanPath(host + "/backup");
        QCOMPARE(upgradeBackups(backupFolder, kSet).size(), 1);
        QVERIFY(QDir(backupFolder).entryList({".upgrade-*"}, QDir::Files | QDir::Hidden).isEmpty());

        {
            Tdm dm(client);
            const ConnectOutcome o = dm.connect(sysset::DbTypeLan, kSet, folder);
            QVERIFY2(o.ok(), qPrintable(o.message));
            QCOMPARE(dm.conn().params().userName, QStringLiteral("CHENGLAN"));
            QCOMPARE(versionRows(dm.conn()), allVersions());
            // The client's user reads the new tables.
            QCOMPARE(scalar(dm.conn(), "SELECT CAST(SUM(QTY) AS INTEGER) FROM MOVETOTAL"), 13);
            QVERIFY(totals::usable(dm.conn()));
        }
        r = cltest::runAdmin(onServer + QStringList{"upgrade", kSet}, admin);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out.trimmed(), QStringLiteral("%1\t已是版本%2").arg(kSet).arg(latest));
        server.stop();
    }
};

QTEST_GUILESS_MAIN(TstSchemaUpgrade)
#include "tst_schemaupgrade.moc"
