// The admin of a server's account set hears at login that the last daily backup on the server
// failed: a real chenglan-server whose daily backup cannot reach a Firebird server, the login
// window with every prompt scripted.
#include "app/shell/Unit_Login.h"
#include "core/ScriptedPrompter.h"
#include "core/ServiceKey.h"
#include "core/SysSet.h"
#include "data/UnitDm.h"
#include "support/ClosedPort.h"
#include "support/DirService.h"
#include "support/ProgramFixture.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using cl::ScriptedPrompter;

namespace {

const QString kSet = QStringLiteral("通知账套");

bool logIn(cl::Tdm& dm, const QString& name, const QString& password) {
    TfrmLogin frm(dm);
    frm.loadNames();
    frm.cbbName->setCurrentIndex(frm.cbbName->findText(name));
    frm.edtPassWord->setText(password);
    frm.btnLogin->click();
    return frm.CanLogin();
}

} // namespace

class TstBackupNotice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failedDailyBackupShownToAdmin() {
        ScriptedPrompter prompts;
        cltest::ProgramFixture fx;
        fx.addAccountSet(kSet);
        cl::Tdm dm(fx.dir());
        const cl::ConnectOutcome o = dm.connect(326, kSet, {});
        QVERIFY2(o.ok(), qPrintable(o.message));
        cl::setDm(&dm);
        struct Unset {
            ~Unset() { cl::setDm(nullptr); }
        } unset;
        cl::db::Query(dm.conn()).exec("INSERT INTO ZlUserInfo (UserCode, UserName, UserPassWord, UseState, "
                                      "UserWenTi, UserDaan, UserNote) "
                                      "VALUES ('u1', '张三', 'abc', 1, '', '', '')");
        // The server's copy of the set, which its daily backup cannot reach a Firebird server for.
        QTemporaryDir data;
        QFile set(data.filePath(kSet + QStringLiteral(".FDB")));
        QVERIFY(set.open(QIODevice::WriteOnly));
        set.write("not reached");
        set.close();
        cltest::DirService service(data.path() + '/');
        service.setFirebird(QStringLiteral("127.0.0.1/%1").arg(cltest::closedPort()), QStringLiteral("x"));
        service.addSetting(QStringLiteral("DailyBackup=") +
                           QTime::currentTime().addSecs(5).toString(QStringLiteral("HH:mm:ss")));
        QString why;
        QVERIFY2(service.start(&why), qPrintable(why));

        // The session as a client of that server sees it; the account set itself stays local.
        dm.settings().dbType = cl::sysset::DbTypeLan;
        dm.settings().serverIP = service.host();
        dm.settings().servicePort = service.port();
        dm.settings().serviceKey = cl::servicekey::toStored(QStringLiteral("TestKey, KeyOfTests"));

        // Before the daily backup has run there is nothing to tell.
        QVERIFY(logIn(dm, QStringLiteral("admin"), QString()));
        QCOMPARE(prompts.messages().size(), 0);

        QElapsedTimer clock;
        clock.start();
        while (service.log().filter(QStringLiteral("daily backup finished")).isEmpty() &&
               clock.elapsed() < 30000)
            QTest::qWait(100);
        QVERIFY2(!service.log().filter(QStringLiteral("1 failure(s)")).isEmpty(),
                 qPrintable(service.log().join('\n')));

        QVERIFY(logIn(dm, QStringLiteral("张三"), QStringLiteral("abc")));
        QCOMPARE(prompts.messages().size(), 0); // not for other operators

        QVERIFY(logIn(dm, QStringLiteral("admin"), QString()));
        QCOMPARE(prompts.messages().size(), 1);
        QCOMPARE(prompts.last().kind, ScriptedPrompter::Kind::Warn);
        QCOMPARE(prompts.last().title, QStringLiteral("系统警告"));
        QVERIFY2(prompts.last().text.startsWith(QStringLiteral("上次自动备份失败：")) &&
                     prompts.last().text.contains(QStringLiteral("账套“通知账套”")),
                 qPrintable(prompts.last().text));

        // A service that does not answer holds up no login and tells nothing.
        prompts.clear();
        dm.settings().servicePort = cltest::closedPort();
        clock.restart();
        QVERIFY(logIn(dm, QStringLiteral("admin"), QString()));
        QVERIFY(clock.elapsed() < 3500);
        QCOMPARE(prompts.messages().size(), 0);
        QCOMPARE(prompts.unscriptedCount(), 0);
    }
};

QTEST_MAIN(TstBackupNotice)
#include "tst_backupnotice.moc"
