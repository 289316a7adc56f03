// The server and cloud configuration windows against a real settings file in a temp folder.
#include "app/shell/Unit_NetConfig.h"
#include "app/shell/Unit_YunConfig.h"
#include "core/IniFile.h"
#include "core/ScriptedPrompter.h"
#include "core/ServiceKey.h"
#include "core/TextCodec.h"
#include "support/ClosedPort.h"
#include "support/ModalScript.h"
#include "ui/ModalRunner.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using cl::ScriptedPrompter;
using Kind = ScriptedPrompter::Kind;


// Fixture whose init gives each test, and each data row, a new empty temporary folder. A test
// therefore starts with no settings file, and a closing `QFile::exists` check shows whether the
// window under test wrote one.
class TestConfigWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before every test function and every data row. Resetting the `unique_ptr`
    // destroys the previous `QTemporaryDir`, which removes its folder.
    void init();

    void netConfigProposals();
    void netConfigReadsSettings();
    void netConfigMoreSwitchesHeight();
    void netConfigPortTakesDigitsOnly();
    void netConfigChecks_data();
    void netConfigChecks();
    void netConfigSaves();
    void netConfigUnreachableNotKept();
    void netConfigWriteFailure();
    void netConfigOtherModes_data();
    void netConfigOtherModes();
    void netConfigCancel();

    void yunConfigEmptyKey_data();
    void yunConfigEmptyKey();
    void yunConfigSavesKeyOnOneLine();
    void yunConfigShowsStoredKey();

private:
    // Builds a `ProgramDir` rooted at the current temporary folder on each call. It needs init to
    // have run, since `m_tmp` is null before that.
    cl::ProgramDir dir() const { return cl::ProgramDir(m_tmp->path()); }
    // Returns the raw settings file as UTF-8 text, or an empty string when it cannot be opened.
    // The save tests use it to check that typed secrets never appear in the file as typed.
    QString iniText() const {
        QFile f(dir().iniFile());
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll());
    }
    std::unique_ptr<QTemporaryDir> m_tmp;
};

void TestConfigWindows::init() {
    m_tmp = std::make_unique<QTemporaryDir>();
}

void TestConfigWindows::netConfigProposals() {
    // Created before the window so that any message the window raises goes to the prompter, which
    // later tests read back through `messages()` and `last()`.
    ScriptedPrompter prompts;
    TfrmNetConfig frm(dir());
    // With no settings file, the window fills every field except the service key with a fixed
    // proposal, and selects the LAN server mode.
    QCOMPARE(frm.windowTitle(), QStringLiteral("服务器配置程序"));
    QCOMPARE(frm.edtIP->text(), QStringLiteral("127.0.0.1"));
    // The values the program itself uses when a key is absent.
    QCOMPARE(frm.edtPort->text(), QStringLiteral("9291"));
    QCOMPARE(frm.edtName->text(), QStringLiteral("SYSDBA"));
    QCOMPARE(frm.edtPwd->text(), QStringLiteral("947"));
    QCOMPARE(frm.edtServicePort->text(), QStringLiteral("9290"));
    QCOMPARE(frm.edtServiceKey->text(), QString());
    QCOMPARE(frm.edtPwd->echoMode(), QLineEdit::Password);
    QCOMPARE(frm.edtServiceKey->echoMode(), QLineEdit::Password);
    QVERIFY(frm.btnLan->isChecked());
    QCOMPARE(frm.btnLan->text(), QStringLiteral("局域网服务器"));
    QCOMPARE(frm.btnLocal->text(), QStringLiteral("单机版"));
    QCOMPARE(frm.btnYun->text(), QStringLiteral("云版"));
    QVERIFY(!QFile::exists(dir().iniFile())); // showing writes nothing
}

void TestConfigWindows::netConfigReadsSettings() {
    QFile f(dir().iniFile());
    QVERIFY(f.open(QIODevice::WriteOnly));
    // `DBType=326` is what makes `btnLocal` checked below. The section and key names differ in
    // case from those the window writes later (`Servercfg`, `ServerPort`), and are still read, so
    // reading ignores the case of names.
    f.write("[sysset]\nDBType=326\n[servercfg]\nServerIP=db.example\nSERVERPORT=3050\nLoginNetName=SYSDBA\n"
            "PWD=MTIz5a+G\nServicePort=9390\nServiceKey=k1\n");
    f.close();
    TfrmNetConfig frm(dir());
    QVERIFY(frm.btnLocal->isChecked());
    // In single-machine mode the address field is disabled, yet it is still filled from the file,
    // as the comparisons below show.
    QVERIFY(!frm.edtIP->isEnabled());
    QCOMPARE(frm.edtServicePort->text(), QStringLiteral("9390"));
    // The stored key is never shown back; the field says that one is set.
    QCOMPARE(frm.edtServiceKey->text(), QString());
    // The placeholder, not the text, signals that a key is stored.
    QVERIFY(!frm.edtServiceKey->placeholderText().isEmpty());
    QCOMPARE(frm.edtIP->text(), QStringLiteral("db.example"));
    QCOMPARE(frm.edtPort->text(), QStringLiteral("3050"));
    QCOMPARE(frm.edtName->text(), QStringLiteral("SYSDBA"));
    // `PWD` is stored encoded; the window is expected to show it decoded as this text.
    QCOMPARE(frm.edtPwd->text(), QStringLiteral("123密"));
}

void TestConfigWindows::netConfigMoreSwitchesHeight() {
    TfrmNetConfig frm(dir());
    frm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    // 285 is the collapsed height, with only the address row and the buttons visible; `btnMore`
    // switches to 620, where the lower fields are visible.
    QCOMPARE(frm.height(), 285);
    QVERIFY(!frm.edtPort->isVisible() && !frm.edtName->isVisible() && !frm.edtPwd->isVisible());
    QVERIFY(frm.edtIP->isVisible() && frm.btnSave->isVisible() && frm.btnMore->isVisible());
    QCOMPARE(frm.btnMore->text(), QStringLiteral("更多(&M)..."));
    frm.btnMore->click();
    QCOMPARE(frm.height(), 620);
    QVERIFY(frm.edtPort->isVisible() && frm.edtName->isVisible() && frm.edtPwd->isVisible());
    QVERIFY(frm.edtServicePort->isVisible() && frm.edtServiceKey->isVisible());
    // Every control lies inside the window.
    for (QWidget* w : {static_cast<QWidget*>(frm.edtServiceKey), static_cast<QWidget*>(frm.btnCancel)})
        QVERIFY(frm.rect().contains(QRect(w->mapTo(&frm, QPoint(0, 0)), w->size())));
    // A second click collapses the window again and hides the lower fields.
    frm.btnMore->click();
    QCOMPARE(frm.height(), 285);
    QVERIFY(!frm.edtPort->isVisible());
}

void TestConfigWindows::netConfigPortTakesDigitsOnly() {
    TfrmNetConfig frm(dir());
    // Expands the lower part directly, without clicking `btnMore`, so that `edtPort` can take
    // keys.
    frm.setExpanded(true);
    frm.edtPort->clear();
    // The keys are typed one at a time, so the field's input check drops each non-digit: "30a5-0
    // 1" loses a, the dash and the blank, leaving "30501".
    QTest::keyClicks(frm.edtPort, QStringLiteral("30a5-0 1"));
    QCOMPARE(frm.edtPort->text(), QStringLiteral("30501"));
}

void TestConfigWindows::netConfigChecks_data() {
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("focus");

    // The address is checked first, then the port, then the user.
    QTest::newRow("all empty") << ""
                               << ""
                               << "" << QStringLiteral("服务器名或IP地址不能为空。") << "edtIP";
    // Two blanks count as empty because the address is trimmed before the check. The port and user
    // are valid here, so only the address fails.
    QTest::newRow("blank address") << "  "
                                   << "3050"
                                   << "SYSDBA" << QStringLiteral("服务器名或IP地址不能为空。") << "edtIP";
    // The user is also empty, but only the port warning is expected, because checking stops at the
    // first failing field.
    QTest::newRow("no port") << "server"
                             << ""
                             << "" << QStringLiteral("请输入服务器端口号。") << "edtPort";
    // The user is trimmed too, so three blanks count as empty, and the default name is mentioned
    // in the warning.
    QTest::newRow("no user") << "server"
                             << "3050"
                             << "   " << QStringLiteral("数据库用户名不能为空。默认为：SYSDBA") << "edtName";
}

void TestConfigWindows::netConfigChecks() {
    QFETCH(QString, ip);
    QFETCH(QString, port);
    QFETCH(QString, user);
    QFETCH(QString, warning);
    QFETCH(QString, focus);

    ScriptedPrompter prompts;
    TfrmNetConfig frm(dir());
    // Shown and activated so the focus check below sees where the window moved the focus after the
    // failed check.
    frm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    frm.activateWindow();
    frm.edtIP->setText(ip);
    frm.edtPort->setText(port);
    frm.edtName->setText(user);
    frm.btnSave->click();
    // Exactly one warning: a failed field check stops the save before any connection test or
    // write.
    QCOMPARE(prompts.messages().size(), 1);
    QCOMPARE(prompts.last().kind, Kind::Warn);
    QCOMPARE(prompts.last().text, warning);
    QVERIFY(frm.isVisible());
    QVERIFY(frm.focusWidget());
    QCOMPARE(frm.focusWidget()->objectName(), focus);
    // A field of the lower part is shown before it gets the focus.
    QVERIFY(frm.focusWidget()->isVisible());
    QVERIFY(!QFile::exists(dir().iniFile()));
}

void TestConfigWindows::netConfigSaves() {
    // Writes a `DBType` first, so the final `readInt` can show that saving the server settings
    // keeps this existing key.
    QVERIFY(cl::IniFile(dir().iniFile()).writeInt("SysSet", "DBType", 929));
    ScriptedPrompter prompts;
    TfrmNetConfig frm(dir());
    // Each value has blanks around it, to check that the saved address, user, password and service
    // key are all trimmed.
    frm.edtIP->setText(QStringLiteral(" 127.0.0.1 "));
    frm.edtPort->setText(QStringLiteral("3050"));
    frm.edtName->setText(QStringLiteral(" SYSDBA "));
    frm.edtPwd->setText(QStringLiteral(" 密码x "));
    // A port with nothing listening, so the connection test fails and the save-anyway question is
    // asked.
    const QString servicePort = QString::number(cltest::closedPort());
    frm.edtServicePort->setText(servicePort);
    frm.edtServiceKey->setText(QStringLiteral(" 钥匙 "));
    // Nothing answers: the test says so and the user keeps the settings anyway.
    prompts.pushAnswer(true);
    frm.btnSave->click();

    // Two messages in order: the failed-test question, answered yes by the queued answer, then the
    // success notice.
    QCOMPARE(prompts.messages().size(), 2);
    QCOMPARE(prompts.messages().first().kind, Kind::Question);
    QVERIFY2(prompts.messages().first().text.startsWith(
                 QStringLiteral("连接测试失败。无法连接到服务器上的澄岚服务（chenglan-server）：请检查")),
             qPrintable(prompts.messages().first().text));
    QVERIFY(prompts.messages().first().text.endsWith(QStringLiteral("仍然保存这些设置吗？")));
    QCOMPARE(prompts.last().kind, Kind::Info);
    QCOMPARE(prompts.last().text, QStringLiteral("服务器配置信息保存成功，请重新启动本软件。"));
    QCOMPARE(prompts.last().title, QStringLiteral("友情提示"));
    // After a successful write the dialog closes as accepted.
    QCOMPARE(frm.result(), int(QDialog::Accepted));

    const cl::IniFile ini(dir().iniFile());
    QCOMPARE(ini.readString("Servercfg", "ServerIP"), QStringLiteral("127.0.0.1"));
    QCOMPARE(ini.readString("Servercfg", "ServicePort"), servicePort);
    // The key is stored as `servicekey::toStored` of the trimmed text; the next check confirms
    // that the typed key itself is absent from the file.
    QCOMPARE(ini.readString("Servercfg", "ServiceKey"), cl::servicekey::toStored(QStringLiteral("钥匙")));
    QVERIFY(!iniText().contains(QStringLiteral("钥匙"))); // kept derived, never as typed
    QCOMPARE(ini.readString("Servercfg", "ServerPort"), QStringLiteral("3050"));
    QCOMPARE(ini.readString("Servercfg", "LoginNetName"), QStringLiteral("SYSDBA"));
    // The password is stored base64-encoded after trimming; the literal comparison below fixes the
    // exact stored text.
    QCOMPARE(ini.readString("Servercfg", "PWD"), cl::base64EncodeText(QStringLiteral("密码x")));
    QCOMPARE(ini.readString("Servercfg", "PWD"), QStringLiteral("5a+G56CBeA=="));
    QCOMPARE(ini.readInt("SysSet", "DBType", 0), 929);
    QVERIFY(!iniText().contains(QStringLiteral("密码x"))); // never in plain text
}

void TestConfigWindows::netConfigUnreachableNotKept() {
    ScriptedPrompter prompts;
    TfrmNetConfig frm(dir());
    frm.edtServicePort->setText(QString::number(cltest::closedPort()));
    // Answering no to the save-anyway question leaves the dialog rejected and creates no settings
    // file.
    prompts.pushAnswer(false);
    frm.btnSave->click();
    QCOMPARE(prompts.messages().size(), 1);
    QCOMPARE(prompts.last().kind, Kind::Question);
    QCOMPARE(frm.result(), int(QDialog::Rejected));
    QVERIFY(!QFile::exists(dir().iniFile()));
}

void TestConfigWindows::netConfigWriteFailure() {
    // A folder where the settings file should be: the write fails and says why.
    QVERIFY(QDir().mkpath(dir().iniFile()));
    ScriptedPrompter prompts;
    TfrmNetConfig frm(dir());
    frm.edtServicePort->setText(QString::number(cltest::closedPort()));
    // Yes to the save-anyway question leads to the write attempt; the second message is the error
    // raised by the failed write.
    prompts.pushAnswer(true);
    frm.btnSave->click();
    QCOMPARE(prompts.messages().size(), 2);
    QCOMPARE(prompts.last().kind, Kind::Error);
    QVERIFY(!prompts.last().text.isEmpty());
    // A failed write does not accept the dialog.
    QCOMPARE(frm.result(), int(QDialog::Rejected));
}

// 单机版 writes the mode alone; 云版 writes it once its key window has saved a key, and not when
// that window is closed without one.
void TestConfigWindows::netConfigOtherModes_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("key"); // typed into the key window; empty: the window is cancelled
    QTest::addColumn<int>("dbType");  // stored afterwards; 0: none
    // `UKEY` expected under `Servercfg` afterwards; an empty value when none is stored.
    QTest::addColumn<QString>("ukey");
    QTest::newRow("单机版") << "btnLocal" << QString() << 326 << QString();
    QTest::newRow("云版") << "btnYun" << "QUJD" << 912 << "QUJD";
    QTest::newRow("云版, key window cancelled") << "btnYun" << QString() << 0 << QString();
}

void TestConfigWindows::netConfigOtherModes() {
    QFETCH(QString, mode);
    QFETCH(QString, key);
    QFETCH(int, dbType);
    QFETCH(QString, ukey);
    ScriptedPrompter prompts;
    // Installed through the `ScopedDialogRunner` below, the script answers each `TfrmYunConfig`
    // that the server window runs modally. The lambda's return value is taken as that window's
    // result.
    cltest::ModalScript<TfrmYunConfig> script;
    script.on<TfrmYunConfig>() = [&](TfrmYunConfig& yun) {
        // An empty key in the row stands for closing the key window without saving.
        if (key.isEmpty()) return int(QDialog::Rejected);
        yun.edtKey->setPlainText(key);
        yun.btnSave->click();
        return yun.result();
    };
    // The runner is scoped, so the scripted handling ends when this test function returns.
    cl::ScopedDialogRunner runner(script.runner());
    TfrmNetConfig frm(dir());
    // The mode's radio button is found by the object name given in the row.
    frm.findChild<QRadioButton*>(mode)->click();
    // Both non-LAN modes disable the address field and the connection test button, so no server
    // check is made on save.
    QVERIFY(!frm.edtIP->isEnabled() && !frm.btnTest->isEnabled());
    frm.btnSave->click();
    const cl::IniFile ini(dir().iniFile());
    QCOMPARE(ini.readInt("SysSet", "DBType", 0), dbType);
    QCOMPARE(ini.readString("Servercfg", "UKEY"), ukey);
    // Neither mode writes a server address.
    QVERIFY(!ini.contains("Servercfg", "ServerIP"));
    // A `dbType` of 0 marks the cancelled row: the dialog is not accepted and no success message
    // is checked.
    QCOMPARE(frm.result(), int(dbType ? QDialog::Accepted : QDialog::Rejected));
    if (dbType) {
        QCOMPARE(prompts.messages().size(), 1);
        QCOMPARE(prompts.last().text, QStringLiteral("服务器配置信息保存成功，请重新启动本软件。"));
    }
}

void TestConfigWindows::netConfigCancel() {
    ScriptedPrompter prompts;
    TfrmNetConfig frm(dir());
    frm.show();
    frm.edtIP->setText(QStringLiteral("10.0.0.1"));
    // Cancel hides the window without any prompt and discards the edited address.
    frm.btnCancel->click();
    QVERIFY(!frm.isVisible());
    QCOMPARE(prompts.entries().size(), 0);
    QVERIFY(!QFile::exists(dir().iniFile()));
}

void TestConfigWindows::yunConfigEmptyKey_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << QStringLiteral("   ");
    // Only blanks, tabs and line breaks: the key text is trimmed before the empty check, so this
    // row counts as empty as well.
    QTest::newRow("line breaks") << QStringLiteral("\n \r\n\t");
}

void TestConfigWindows::yunConfigEmptyKey() {
    QFETCH(QString, text);
    ScriptedPrompter prompts;
    TfrmYunConfig frm(dir());
    frm.edtKey->setPlainText(text);
    frm.btnSave->click();
    // One info message and no file: an empty key stops before anything is written.
    QCOMPARE(prompts.messages().size(), 1);
    QCOMPARE(prompts.last().kind, Kind::Info);
    QCOMPARE(prompts.last().text, QStringLiteral("请输入密匙。"));
    QCOMPARE(prompts.last().title, QStringLiteral("友情提示"));
    QVERIFY(!QFile::exists(dir().iniFile()));
}

void TestConfigWindows::yunConfigSavesKeyOnOneLine() {
    ScriptedPrompter prompts;
    TfrmYunConfig frm(dir());
    QCOMPARE(frm.windowTitle(), QStringLiteral("云端服务器配置"));
    QCOMPARE(frm.btnSave->text(), QStringLiteral("保存配置"));
    // Blanks around the whole text are trimmed and every line break, both `\n` and `\r\n`, is
    // removed. The three pieces are joined into the single line compared below.
    frm.edtKey->setPlainText(QStringLiteral("  YSBiIGMg\nMTI3LjAu\r\nMC4xIHB3  \n"));
    frm.btnSave->click();
    QCOMPARE(prompts.messages().size(), 1);
    QCOMPARE(prompts.last().kind, Kind::Info);
    QCOMPARE(prompts.last().text, QStringLiteral("服务器配置信息保存成功，请重新启动本软件。"));
    QCOMPARE(frm.result(), int(QDialog::Accepted));
    QCOMPARE(cl::IniFile(dir().iniFile()).readString("Servercfg", "UKEY"),
             QStringLiteral("YSBiIGMgMTI3LjAuMC4xIHB3"));
}

void TestConfigWindows::yunConfigShowsStoredKey() {
    // A stored `UKEY` is shown back as is in the key field, unlike the service key in the server
    // window.
    QVERIFY(cl::IniFile(dir().iniFile()).writeString("Servercfg", "UKEY", QStringLiteral("QUJD")));
    TfrmYunConfig frm(dir());
    QCOMPARE(frm.edtKey->toPlainText(), QStringLiteral("QUJD"));
}

// Creates the application object and runs every private slot as a test. The `.moc` include is
// needed because the `Q_OBJECT` class is defined in this `.cpp`.
QTEST_MAIN(TestConfigWindows)
#include "tst_configwindows.moc"
