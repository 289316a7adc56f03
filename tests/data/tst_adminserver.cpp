// chenglan-admin against an account set on a Firebird server: a private server on 127.0.0.1, the
// directory service answering "dir" and making backups, and real processes of the command, reached
// once through the home's LAN settings and once through --server with the login in the environment.
#include "SheetFixtures.h"
#include "core/Fbz.h"
#include "core/IniFile.h"
#include "core/SysSet.h"
#include "core/TextCodec.h"
#include "data/driver/FbDatabase.h"
#include "support/AdminRun.h"
#include "support/DirService.h"
#include "support/FbServer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace cl;

namespace {
const QString kSet = QStringLiteral("总部");
}

class TstAdminServer : public QObject {
    Q_OBJECT

    cltest::FbServer server;
    std::unique_ptr<cltest::DirService> service;
    QTemporaryDir home, work;
    QString folder;

    struct Run {
        int code;
        QString out, err;
    };
    Run run(const QStringList& args,
            const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
        QProcess p;
        p.setProcessEnvironment(env);
        const QString bin = qEnvironmentVariable("CHENGLAN_BIN", QCoreApplication::applicationDirPath());
        p.start(bin + "/chenglan-admin", QStringList{"--home", home.path()} + args);
        if (!p.waitForFinished(120000)) return {-1, {}, "timeout"};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    // The same command through the home's LAN settings, which name the test's directory service
    // (its port and key).
    Run lan(const QStringList& args) { return run(args); }

    // Reads the server's copy directly, not through the command.
    QString serverScalar(const QString& sql) {
        db::ConnectParams p;
        p.server = server.server();
        p.protocol = "TCPIP";
        p.password = server.password();
        p.database = folder + kSet + ".FDB";
        db::Connection c;
        c.open(p);
        return db::Query::scalar(c, sql).toString();
    }

    void writeLanSettings(const QString& password) {
        IniFile ini(home.path() + "/SysSet.ini");
        ini.writeInt(sysset::SectionSys, sysset::DBType, sysset::DbTypeLan);
        ini.writeString(sysset::SectionServer, sysset::ServerIP, "127.0.0.1");
        ini.writeString(sysset::SectionServer, sysset::ServerPort, QString::number(server.port()));
        ini.writeString(sysset::SectionServer, sysset::LoginNetName, "SYSDBA");
        ini.writeString(sysset::SectionServer, sysset::PWD, base64EncodeText(password));
        ini.writeString(sysset::SectionServer, sysset::ServicePort, QString::number(service->port()));
        writeServiceKey(ini, QStringLiteral("TestKey, KeyOfTests"));
    }

private Q_SLOTS:
    void initTestCase() {
        QString why;
        QVERIFY2(server.start(&why), qPrintable(why));
        // The server host's program folder is the server's root; its data folder is the service's.
        folder = server.dataDir() + '/';
        for (const QStringList& step :
             {QStringList{"init"}, QStringList{"create", kSet, "--note", "服务器账套"}}) {
            const cltest::AdminRun r = cltest::runAdmin(QStringList{"--home", server.rootDir()} + step);
            QVERIFY2(r.code == 0, qPrintable(r.err));
        }
        service = std::make_unique<cltest::DirService>(folder);
        service->setFirebird(server);
        QVERIFY2(service->start(&why), qPrintable(why));
        writeLanSettings(server.password());
    }
    void cleanupTestCase() {
        service.reset();
        server.stop();
    }

    // The home is in LAN mode: every command works on the server's file, as a client of the
    // program would; nothing is made in the home's own data folder.
    void lanSettingsReachTheServer() {
        Run r = lan({"list"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.startsWith("总部\t") && r.out.trimmed().endsWith("\t服务器账套"), qPrintable(r.out));

        const QStringList setup = {
            "INSERT INTO BUSBILL (BILLCODE, BILLTYPE, CKNAME, ISSH, YSMONEY, GETEDMONEY) "
            "VALUES ('RK.20240315-00001', 'RK', '主仓', FALSE, 50, 50)",
            "INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPNAME, SPQTY, JKPRICE, SPMONEY) "
            "VALUES ('RK.20240315-00001', 1, 'A', '商品A', 10, 5, 50)",
            "INSERT INTO ZLSPCLASS (PARENTID, CLASSNAME) VALUES (0, '五金')",
            "INSERT INTO ZLSPINFO (SPCODE, SPNAME, IMCODE) VALUES ('A', '商品A', 'X')",
        };
        for (const QString& sql : setup) {
            r = lan({"sql", kSet, sql});
            QVERIFY2(r.code == 0, qPrintable(sql + "\n" + r.err));
        }
        r = lan({"--user", "老板", "audit", kSet, "RK.20240315-00001"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(serverScalar("SELECT SPQTY || '@' || SPPRICE FROM STOCKINFO"), QString("10.0000@5.0000"));
        QCOMPARE(serverScalar("SELECT SHMAN FROM BUSBILL"), QString("老板"));
        r = lan({"audit", kSet, "RK.20240315-00001"});
        QVERIFY(r.code != 0);
        QVERIFY2(r.err.startsWith("单据已经处于审核状态"), qPrintable(r.err));
        r = lan({"verify", kSet});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out.trimmed(), QString("库存与已审核单据一致。\n期间合计与单据一致。"));

        r = lan({"reindex", kSet});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(serverScalar("SELECT IMCODE FROM ZLSPINFO WHERE SPCODE='A'"), QString("SPA"));

        const QString sheet = work.path() + "/商品.xlsx";
        QVERIFY(fixture::writeXlsx(
            sheet, {{"Sheet1", fixture::gridXml({{"商品编码", "商品名称"}, {"B1", "扳手"}})}}));
        r = lan({"import", kSet, "products", sheet});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(serverScalar("SELECT SPNAME FROM ZLSPINFO WHERE SPCODE='B1'"), QString("扳手"));

        const QString pdf = work.path() + "/rk.pdf";
        r = lan({"print", kSet, "inbound", "RK.20240315-00001", "--pdf", pdf});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(QFile(pdf).size() > 1000);

        // The backup is the service's consistent copy, made while the account set is open.
        db::Connection holder;
        {
            db::ConnectParams p;
            p.server = server.server();
            p.protocol = "TCPIP";
            p.password = server.password();
            p.database = folder + kSet + ".FDB";
            holder.open(p);
        }
        const QString fbz = work.path() + "/总部备份";
        r = lan({"backup", kSet, fbz});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out.trimmed(), fbz + ".fbz");
        const QString unpacked = work.path() + "/unpacked.fdb";
        QString why;
        QVERIFY2(fbz::unpackFile(fbz + ".fbz", unpacked, &why), qPrintable(why));
        {
            db::Connection c;
            db::ConnectParams p;
            p.database = unpacked;
            c.open(p);
            QCOMPARE(db::Query::scalar(c, "SELECT SPQTY FROM STOCKINFO").value<Decimal>().toString(),
                     QString("10.0000"));
        }
        holder.close();

        r = lan({"unaudit", kSet, "RK.20240315-00001"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(serverScalar("SELECT SPQTY FROM STOCKINFO"), QString("0.0000"));

        // As in the program's LAN mode, account sets are made and restored on the server host.
        for (const QStringList& args : {QStringList{"init"}, QStringList{"create", "分店"},
                                        QStringList{"restore", kSet, fbz + ".fbz"}}) {
            r = lan(args);
            QVERIFY2(r.code != 0 && r.err.startsWith("网络版请在服务器端的程序目录中执行此命令"),
                     qPrintable(args.join(' ') + ": " + r.err));
        }
        QVERIFY(!QFile::exists(home.path() + "/data/MUTILDB.FDB"));
        // A name is one file of the server's data folder, never a path out of it.
        for (const QString& name : {"../总部", "Mutildb/../总部", ""}) {
            r = lan({"verify", name});
            QVERIFY(r.code != 0);
            QCOMPARE(r.err.trimmed(), QString("账套文件不存在，不能启动应用程序！"));
        }
        r = lan({"verify", "没有的账套"});
        QVERIFY(r.code != 0);
        QVERIFY2(r.err.startsWith("连接到远程服务器失败。"), qPrintable(r.err));
    }

    // --server names the server whatever the home says; the login comes from the environment
    // (never the command line) and the data folder from --folder or the service.
    void serverOption() {
        QTemporaryDir localHome; // no settings file: local mode
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ISC_USER", "SYSDBA");
        env.insert("ISC_PASSWORD", server.password());
        const QStringList where = {"--home",        localHome.path(), "--server",
                                   server.server(), "--folder",       server.dataDir()};
        const auto admin = [&](const QStringList& args, const QProcessEnvironment& e) {
            QProcess q;
            q.setProcessEnvironment(e);
            const QString bin = qEnvironmentVariable("CHENGLAN_BIN", QCoreApplication::applicationDirPath());
            q.start(bin + "/chenglan-admin", args);
            q.waitForFinished(120000);
            return Run{q.exitCode(), QString::fromUtf8(q.readAllStandardOutput()),
                       QString::fromUtf8(q.readAllStandardError())};
        };
        Run r = admin(where + QStringList{"verify", kSet}, env);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = admin(where + QStringList{"sql", kSet, "SELECT COUNT(*) FROM BUSBILL"}, env);
        QCOMPARE(r.out, QString("COUNT\n1\n"));
        // The folder from the service.
        r = admin({"--home", localHome.path(), "--server", server.server(), "--service-port",
                   QString::number(service->port()), "list"},
                  env);
        QVERIFY2(r.code == 0 && r.out.startsWith("总部\t"), qPrintable(r.err));

        env.insert("ISC_PASSWORD", server.password() + "x");
        r = admin(where + QStringList{"verify", kSet}, env);
        QVERIFY(r.code != 0);
        QVERIFY2(r.err.startsWith("连接到远程服务器失败。"), qPrintable(r.err));
        r = admin({"--home", localHome.path(), "--server", "127.0.0.1/1", "--service-port", "1", "list"},
                  env);
        QVERIFY(r.code != 0);
        QVERIFY2(r.err.startsWith("连接到远程服务器失败。无法从服务器取得数据目录："), qPrintable(r.err));
        QCOMPARE(admin({"--home", localHome.path(), "--server"}, env).code, 2);
        QCOMPARE(admin({"--home", localHome.path(), "--service-port", "x", "list"}, env).code, 2);
    }
};

QTEST_GUILESS_MAIN(TstAdminServer)
#include "tst_adminserver.moc"
