// LAN mode end to end: a private Firebird server on 127.0.0.1, the directory service answering
// "dir", the catalogue read over TCP and the data module connecting with the Servercfg keys.
#include "core/IniFile.h"
#include "core/ScriptedPrompter.h"
#include "core/TextCodec.h"
#include "data/sets/AccountSets.h"
#include "data/sets/DirServiceClient.h"
#include "data/sets/SchemaBuilder.h"
#include "data/UnitDm.h"
#include "support/DirService.h"
#include "support/FbServer.h"
#include "support/ProgramFixture.h"

#include <QFile>
#include <QtTest>

using namespace cl;

// QtTest runs these slots in the order declared. The last test writes only PWD, so it relies on
// the ServerIP, ServerPort and LoginNetName that the test before it left in the ini file.
class TstLanMode : public QObject {
    Q_OBJECT

    cltest::FbServer server;
    // One program fixture serves the whole run. It is released in cleanupTestCase before the
    // server stops.
    std::unique_ptr<cltest::ProgramFixture> fx;
    QString folder;

private Q_SLOTS:
    void initTestCase() {
        QString why;
        QVERIFY2(server.start(&why), qPrintable(why));
        fx.reset(new cltest::ProgramFixture);
        // The server host's program folder is the server's root: its data folder holds the
        // catalogue and an account set, made there as init and create make them.
        const ProgramDir host(server.rootDir());
        // The data folder ends in '/', as the next line checks against the server's own folder.
        // The directory service serves this same text, and connect is passed it too.
        folder = host.dataDir();
        QCOMPARE(folder, server.dataDir() + '/');
        ensureDataFiles(host);
        AccountSetCatalogue cat;
        cat.openLocal(host);
        QVERIFY(cat.create(host, "总部", "服务器账套").ok());
    }
    void cleanupTestCase() {
        fx.reset();
        server.stop();
    }

    void catalogueThroughTheServer() {
        cltest::DirService dir(folder);
        QString why;
        QVERIFY2(dir.start(&why), qPrintable(why));
        const QString asked = db::askDataFolder(dir.host(), dir.port());
        QCOMPARE(asked, folder);
        db::ConnectParams p;
        p.server = server.server();
        p.protocol = "TCPIP";
        p.userName = "SYSDBA";
        p.password = server.password();
        AccountSetCatalogue cat;
        // The catalogue is opened remotely with the folder the directory service returned, so the
        // single set made in initTestCase must show up.
        cat.openRemote(p, asked);
        const auto rows = cat.list();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].name, QString("总部"));
    }

    void dataModuleConnectsWithServerSettings() {
        ScriptedPrompter prompts;
        IniFile ini(fx->dir().iniFile());
        // The blanks around the address and after the password are written on purpose, and connect
        // below is still expected to succeed with them.
        ini.writeString("Servercfg", "ServerIP", " 127.0.0.1 ");
        ini.writeString("Servercfg", "ServerPort", QString::number(server.port()));
        ini.writeString("Servercfg", "LoginNetName", "SYSDBA");
        ini.writeString("Servercfg", "PWD", base64EncodeText(server.password() + " "));
        Tdm dm(fx->dir());
        const ConnectOutcome o = dm.connect(929, "总部", folder);
        QVERIFY2(o.ok(), qPrintable(o.message));
        QVERIFY(prompts.progressTexts().contains("正在连接到账套..."));
        // This is the expected first code of the day: the prefix, the date as yyyyMMdd, a dash and
        // a five-digit counter. For example, 2024-01-02 gives CK.20240102-00001.
        QCOMPARE(dm.GetBillCode("BUSBILL", "BillCode", "CK.", QDate(2024, 1, 2)),
                 QString("CK.20240102-00001"));
        QVERIFY(!dm.GetFieldInfo({"ZLSPINFO", {}, false, "SPCODE"}).isEmpty());
    }

    void wrongPasswordLeadsToServerSettings() {
        ScriptedPrompter prompts;
        IniFile ini(fx->dir().iniFile());
        ini.writeString("Servercfg", "PWD", base64EncodeText("wrong"));
        Tdm dm(fx->dir());
        const ConnectOutcome o = dm.connect(929, "总部", folder);
        QCOMPARE(o.next, ConnectOutcome::ShowNetConfig);
        // The failure message must be the fixed prefix followed by more text, which the length
        // check beyond the prefix requires.
        QVERIFY2(o.message.startsWith("连接到远程服务器失败。") && o.message.size() > 12,
                 qPrintable(o.message));
    }
};

QTEST_GUILESS_MAIN(TstLanMode)
#include "tst_lanmode.moc"
