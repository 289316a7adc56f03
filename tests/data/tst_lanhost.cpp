// LAN mode set up as the README's server-host steps say, on one machine: a private Firebird server
// on 127.0.0.1 stands in for the host's, its root for the host's program folder (its data/ is the
// service's data folder). The host runs the real chenglan-admin (init, create, dbuser); a client
// program folder, set up with the settings the window writes, lists, opens and audits through the
// server with the clients' own login. No database file is copied or renamed by the test.
#include "core/IniFile.h"
#include "core/ScriptedPrompter.h"
#include "core/SysSet.h"
#include "core/TextCodec.h"
#include "data/sets/Backup.h"
#include "data/driver/EngineErrors.h"
#include "data/sets/LanSetup.h"
#include "data/ProgramDir.h"
#include "data/UnitDm.h"
#include "support/AdminRun.h"
#include "support/ClosedPort.h"
#include "support/DirService.h"
#include "support/FbServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace cl;
using cltest::AdminRun;
using cltest::runAdmin;

namespace {

const QString kClientPassword = QStringLiteral("店里的密码 1");

} // namespace

class TstLanHost : public QObject {
    Q_OBJECT

    cltest::FbServer server;
    std::unique_ptr<cltest::DirService> service;
    QTemporaryDir client;
    QString host, folder;

    // The server host's administrator: the Firebird server named, SYSDBA's login in the environment.
    AdminRun asAdministrator(const QStringList& args, const QByteArray& input = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ISC_USER", "SYSDBA");
        env.insert("ISC_PASSWORD", server.password());
        env.remove("CHENGLAN_DBUSER_PASSWORD");
        return runAdmin(QStringList{"--home", host, "--server", server.server(), "--folder", folder} + args, env,
                        input);
    }
    // A client's command: its program folder only, everything else from its settings file.
    AdminRun asClient(const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("ISC_USER");
        env.remove("ISC_PASSWORD");
        return runAdmin(QStringList{"--home", client.path()} + args, env);
    }
    lan::ServerSettings clientSettings() const {
        lan::ServerSettings s;
        s.address = "127.0.0.1";
        s.firebirdPort = QString::number(server.port());
        s.user = "CHENGLAN";
        s.password = kClientPassword;
        s.servicePort = QString::number(service->port());
        return s;
    }

private Q_SLOTS:
    void initTestCase() {
        QString why;
        QVERIFY2(server.start(&why), qPrintable(why));
        host = server.rootDir();
        folder = ProgramDir(host).dataDir();
        QCOMPARE(folder, server.dataDir() + '/');
        service = std::make_unique<cltest::DirService>(folder);
        service->setFirebird(server);
        QVERIFY2(service->start(&why), qPrintable(why));
    }
    void cleanupTestCase() {
        service.reset();
        server.stop();
    }

    // The host's steps, in the README's order, then everything a client does.
    void hostStepsThenTwoClientsWork() {
        AdminRun r = runAdmin({"--home", host, "init"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = runAdmin({"--home", host, "create", "总店", "--note", "网络账套"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out.trimmed(), QStringLiteral("建立账套成功。"));

        // The clients' login: not on the command line, granted on the catalogue and every set.
        r = asAdministrator({"dbuser"}, kClientPassword.toUtf8() + "\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains("ziZido.FDB\t") && r.out.contains("总店.FDB\t"), qPrintable(r.out));
        // A set made after the grant gets it from the template.
        r = runAdmin({"--home", host, "create", "分店"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // Run again (a new set, a new password): nothing refuses what is already there.
        r = asAdministrator({"dbuser", "chenglan"}, kClientPassword.toUtf8() + "\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains("分店.FDB\t"), qPrintable(r.out));

        IniFile ini(client.path() + "/SysSet.ini");
        QVERIFY(lan::saveLan(ini, clientSettings()));
        QCOMPARE(lan::testConnection(clientSettings()), QString());

        r = asClient({"list"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QStringList lines = r.out.trimmed().split('\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith("总店\t") && lines[0].endsWith("\t网络账套"), qPrintable(r.out));
        QVERIFY2(lines[1].startsWith("分店\t"), qPrintable(r.out));

        // Bills saved and audited through the client's login, on the set made after the grant.
        for (const QString& sql :
             {QStringLiteral("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, CKNAME, ISSH, YSMONEY, GETEDMONEY) "
                             "VALUES ('RK.20240315-00001', 'RK', '主仓', FALSE, 50, 50)"),
              QStringLiteral("INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPNAME, SPQTY, JKPRICE, SPMONEY) "
                             "VALUES ('RK.20240315-00001', 1, 'A', '商品A', 10, 5, 50)"),
              QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPNAME, IMCODE) VALUES ('A', '商品A', 'SPA')")}) {
            r = asClient({"sql", "分店", sql});
            QVERIFY2(r.code == 0, qPrintable(sql + "\n" + r.err));
        }
        r = asClient({"audit", "分店", "RK.20240315-00001"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out.trimmed(), QStringLiteral("审核成功"));
        r = asClient({"verify", "分店"});
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        r = asClient({"sql", "分店", "SELECT CKNAME, SPCODE, SPQTY FROM STOCKINFO"});
        QCOMPARE(r.out, QStringLiteral("CKNAME\tSPCODE\tSPQTY\n主仓\tA\t10.0000\n"));

        // The program's data module opens the other set with the same settings.
        ScriptedPrompter prompts;
        Tdm dm{ProgramDir(client.path())};
        const ConnectOutcome o = dm.connect(sysset::DbTypeLan, "总店", folder);
        QVERIFY2(o.ok(), qPrintable(o.message));
        QCOMPARE(dm.conn().params().userName, QStringLiteral("CHENGLAN"));
    }

    // What a client stores is its own login, and that login reaches nothing but the account sets.
    void clientLoginIsNotTheAdministrators() {
        const IniFile ini(client.path() + "/SysSet.ini");
        QCOMPARE(ini.readString("Servercfg", "LoginNetName"), QStringLiteral("CHENGLAN"));
        QCOMPARE(base64DecodeText(ini.readString("Servercfg", "PWD")), kClientPassword);
        QFile stored(client.path() + "/SysSet.ini");
        QVERIFY(stored.open(QIODevice::ReadOnly));
        const QByteArray text = stored.readAll();
        QVERIFY(!text.contains(server.password().toUtf8()));
        QVERIFY(!text.contains(base64EncodeText(server.password()).toUtf8()));

        const struct {
            const char* set;
            const char* sql;
        } refused[] = {
            {"总店", "DROP TABLE BUSBILL"},
            {"总店", "CREATE TABLE X (I INTEGER)"},
            {"总店", "CREATE USER INTRUDER PASSWORD 'x'"},
        };
        for (const auto& c : refused) {
            const AdminRun r = asClient({"sql", c.set, c.sql});
            QVERIFY2(r.code != 0, c.sql);
        }
        // The catalogue can be read, not changed.
        db::ConnectParams p;
        p.protocol = "TCPIP";
        p.server = server.server();
        p.userName = "CHENGLAN";
        p.password = kClientPassword;
        p.database = ProgramDir(host).catalogueFile();
        db::Connection c;
        c.open(p);
        QCOMPARE(db::Query::scalar(c, "SELECT COUNT(*) FROM MUTILDBTABLE").toInt(), 2);
        try {
            db::Query(c).exec("INSERT INTO MUTILDBTABLE (DBNAME) VALUES ('偷建')");
            QFAIL("the clients' login changed the catalogue");
        } catch (const db::DbError& e) {
            QVERIFY2(e.message().contains("no permission"), qPrintable(e.message()));
            QVERIFY2(db::adviseEngineError(e.message(), db::EngineSite::Server)
                         .startsWith(QStringLiteral("数据库用户没有所需的权限")),
                     qPrintable(e.message()));
        }
    }

    // dbuser refuses SYSDBA and odd names before anything reaches the server, and needs a password.
    void dbuserRefuses_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("SYSDBA") << QStringList{"dbuser", "sysdba"} << QByteArray("x\n");
        QTest::newRow("quote in name") << QStringList{"dbuser", "A'B"} << QByteArray("x\n");
        QTest::newRow("no password") << QStringList{"dbuser", "KASSE"} << QByteArray("\n");
    }
    void dbuserRefuses() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        const AdminRun r = asAdministrator(args, input);
        QVERIFY2(r.code != 0, qPrintable(r.out));
        QVERIFY2(!r.err.trimmed().isEmpty(), "no reason given");
    }

    // A refused connection says first, in Chinese, what failed and what to check; the engine's or the
    // network's own text follows.
    void refusedConnectionsLeadInChinese() {
        IniFile ini(client.path() + "/SysSet.ini");
        lan::ServerSettings s = clientSettings();
        s.firebirdPort = QString::number(cltest::closedPort());
        QVERIFY(lan::saveLan(ini, s));
        {
            ScriptedPrompter prompts;
            Tdm dm{ProgramDir(client.path())};
            const ConnectOutcome o = dm.connect(sysset::DbTypeLan, "总店", folder);
            QVERIFY(!o.ok());
            QVERIFY2(o.message.startsWith(QStringLiteral("连接到远程服务器失败。无法连接到数据库服务器：请检查")),
                     qPrintable(o.message));
            QVERIFY2(o.message.contains("Unable to complete network request"), qPrintable(o.message));
        }
        QString failure = lan::testConnection(s);
        QVERIFY2(failure.startsWith(QStringLiteral("连接测试失败。无法连接到数据库服务器")), qPrintable(failure));

        // A set the server does not have.
        QVERIFY(lan::saveLan(ini, clientSettings()));
        {
            ScriptedPrompter prompts;
            Tdm dm{ProgramDir(client.path())};
            const ConnectOutcome o = dm.connect(sysset::DbTypeLan, "没有这个账套", folder);
            QVERIFY2(o.message.startsWith(QStringLiteral("连接到远程服务器失败。数据库服务器打不开账套文件：")),
                     qPrintable(o.message));
            QVERIFY2(o.message.contains("I/O error"), qPrintable(o.message));
        }

        s = clientSettings();
        s.password = "wrong";
        failure = lan::testConnection(s);
        QVERIFY2(failure.startsWith(QStringLiteral("连接测试失败。数据库服务器拒绝了登录")), qPrintable(failure));

        s = clientSettings();
        s.servicePort = QString::number(cltest::closedPort());
        QVERIFY(lan::saveLan(ini, s));
        failure = lan::testConnection(s);
        QVERIFY2(failure.startsWith(QStringLiteral("连接测试失败。无法连接到服务器上的澄岚服务")), qPrintable(failure));
        const AdminRun r = asClient({"list"});
        QVERIFY(r.code != 0);
        QVERIFY2(r.err.contains(QStringLiteral("无法连接到服务器上的澄岚服务（chenglan-server）")), qPrintable(r.err));
        QVERIFY(lan::saveLan(ini, clientSettings()));
    }

    // A backup the service cannot take says in Chinese what to check on the host, then the engine's text.
    void serviceBackupFailureLeadsInChinese() {
        cltest::DirService broken(folder);
        broken.setFirebird("127.0.0.1/" + QString::number(cltest::closedPort()), server.password());
        QString why;
        QVERIFY2(broken.start(&why), qPrintable(why));
        const QString reply = backup::requestServerBackup(broken.host(), broken.port(), cltest::DirService::testKey(), "总店", 60000);
        QVERIFY2(reply.startsWith(QStringLiteral("备份失败：澄岚服务连接不到本机的 Firebird 数据库服务：请检查 "
                                                 "chenglan-server.ini 中的 FirebirdServer")),
                 qPrintable(reply));
        QVERIFY2(reply.contains("Unable to complete network request"), qPrintable(reply));
    }

    // The host and its clients find one catalogue whatever the case of its name; a missing one is
    // built under the local name.
    void catalogueFoundWhateverItsCase_data() {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("none") << QStringList{} << "MUTILDB.FDB";
        QTest::newRow("local name") << QStringList{"MUTILDB.FDB"} << "MUTILDB.FDB";
        QTest::newRow("LAN name") << QStringList{"Mutildb.FDB"} << "Mutildb.FDB";
        QTest::newRow("both: the LAN name, as clients try it first")
            << QStringList{"MUTILDB.FDB", "Mutildb.FDB"} << "Mutildb.FDB";
        QTest::newRow("lower case") << QStringList{"mutildb.fdb"} << "mutildb.fdb";
        QTest::newRow("other case") << QStringList{"MutilDB.fdb"} << "MutilDB.fdb";
    }
    void catalogueFoundWhateverItsCase() {
        QFETCH(QStringList, present);
        QFETCH(QString, chosen);
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.path() + "/data"));
        for (const QString& f : present) {
            QFile file(home.path() + "/data/" + f);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(ProgramDir(home.path()).catalogueFile(), home.path() + "/data/" + chosen);
    }
};

QTEST_GUILESS_MAIN(TstLanHost)
#include "tst_lanhost.moc"
