// The account-set window and the new-account-set window on a real program directory with real
// catalogue and template files; every prompt is scripted.
#include "app/shell/Unit_AddDB.h"
#include "app/shell/Unit_MultiDB.h"
#include "app/shell/Unit_NetConfig.h"
#include "core/IniFile.h"
#include "core/ScriptedPrompter.h"
#include "core/SysSet.h"
#include "core/TextCodec.h"
#include "data/driver/FbDatabase.h"
#include "data/sets/SchemaBuilder.h"
#include "support/AdminRun.h"
#include "support/ClosedPort.h"
#include "support/DirService.h"
#include "support/FbServer.h"
#include "support/ModalScript.h"
#include "ui/ModalRunner.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using cl::ScriptedPrompter;
using Kind = ScriptedPrompter::Kind;

// Registers the prompt kind with Qt's meta-type system so that createAccountSet_data can use it as
// a data column and createAccountSet can read it back with QFETCH.
Q_DECLARE_METATYPE(ScriptedPrompter::Kind)

namespace {

// A program directory in a temporary folder with a fresh catalogue and template.
class ProgramFolder {
public:
    explicit ProgramFolder(const QString& pristine) {
        // QFile::copy does not create missing folders, so the data subfolder has to exist before
        // the two files are copied into it.
        QDir().mkpath(m_tmp.path() + QStringLiteral("/data"));
        // Each test gets its own copies of the catalogue and the template, so files that one test
        // creates, deletes or edits never reach m_pristine or the next test.
        for (const QString& f : {QStringLiteral("MUTILDB.FDB"), QStringLiteral("ziZido.FDB")})
            QFile::copy(pristine + QStringLiteral("/data/") + f, m_tmp.path() + QStringLiteral("/data/") + f);
    }
    // Builds a new ProgramDir from the temporary path on each call; path() goes through it, so
    // both use the same form of the folder path.
    cl::ProgramDir dir() const { return cl::ProgramDir(m_tmp.path()); }
    QString path() const { return dir().path(); }

private:
    // QTemporaryDir removes the folder and everything the test wrote into it when the
    // ProgramFolder is destroyed.
    QTemporaryDir m_tmp;
};

// Fills the new-account-set window and presses "确定(&Y)"; reports whether it closed.
struct AddScript {
    // Typed into the name field as given, blanks included, so trimming by the window can be
    // checked.
    QString name;
    QString note;
    // Set only by the dialog's finished signal, so it stays false when a refused OK leaves the
    // window open.
    bool closed = false;
    // Stays -1 until finished fires; after a successful OK it holds the dialog's result code.
    int result = -1;
    // Read right after OK is clicked, so a refusal that selects the name for another try shows up
    // here; it stays empty when nothing is selected.
    QString selectedName;
    // Holds the handler that runs when a TfrmAddDB is shown modally while the returned runner is
    // installed.
    cltest::ModalScript<TfrmAddDB> windows;

    // The returned runner must be installed with ScopedDialogRunner before btnAdd is clicked, so
    // that the modal new-account-set window is handed to the handler instead of waiting for user
    // input.
    cl::DialogRunner runner() {
        windows.on<TfrmAddDB>() = [this](TfrmAddDB& frm) {
            // Connected before OK is clicked so that a finished signal sent during the click is
            // caught.
            QObject::connect(&frm, &QDialog::finished, [this](int r) {
                closed = true;
                result = r;
            });
            // Shown over the account-set window, as the operator sees it.
            frm.show();
            // Selecting text and moving focus only behave as they do for an operator in an active
            // window, so the handler waits up to 1000 ms for the window to become active.
            frm.activateWindow();
            QTest::qWaitFor([&] { return QApplication::activeWindow() == &frm; }, 1000);
            frm.edtName->setText(name);
            frm.edtNote->setPlainText(note);
            frm.btnOK->click();
            // Taken after the click because any selection is made while OK is being handled.
            selectedName = frm.edtName->selectedText();
            return frm.result();
        };
        return windows.runner();
    }
};


} // namespace

// QtTest runs initTestCase once and then each private slot in declaration order; each data-driven
// slot runs once for each row of its _data function.
class TestMultiDB : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void opensLocalCatalogue();
    void unknownDbTypeEndsProgram_data();
    void unknownDbTypeEndsProgram();
    void localCatalogueMissingEndsProgram();
    void cloudWithoutUsableKeyAsksForKey_data();
    void cloudWithoutUsableKeyAsksForKey();
    void lanUnreachableShowsServerConfig();
    void lanListsServerCatalogue();

    void serverButtonChoosesLanMode();
    void createAccountSet_data();
    void createAccountSet();
    void enterKeyWalksThroughFields();

    void enter();
    void enterRefusesEmptyName();
    void deleteAccountSet();
    void deleteRefusals();
    void changePassword();

private:
    // Every test starts from a new copy of the pristine files, so no test depends on what another
    // one left behind.
    std::unique_ptr<ProgramFolder> freshFolder() {
        return std::make_unique<ProgramFolder>(m_pristine.path());
    }
    // Filled once in initTestCase and then only read, as the source for every freshFolder copy.
    QTemporaryDir m_pristine;
};

void TestMultiDB::initTestCase() {
    QVERIFY(m_pristine.isValid());
    // Builds the catalogue and the template in the empty pristine folder; both files are new
    // there, so exactly two should be reported.
    const QStringList built = cl::ensureDataFiles(cl::ProgramDir(m_pristine.path()));
    QCOMPARE(built.size(), 2);
}

void TestMultiDB::opensLocalCatalogue() {
    auto folder = freshFolder();
    ScriptedPrompter prompts;
    // The constructor only records the folder and mode; the connection is made by initialize.
    TfrmSelectDB frm(folder->dir(), cl::sysset::DbTypeLocal);
    QCOMPARE(frm.windowTitle(), QStringLiteral("账套文件管理"));
    QVERIFY(frm.initialize());
    QCOMPARE(prompts.messages().size(), 0);
    // One progress text is shown while connecting and is hidden again before initialize returns.
    QCOMPARE(prompts.progressTexts(), QStringList{QStringLiteral("正在连接到账套...")});
    QVERIFY(!prompts.progressVisible());
    QVERIFY(frm.catalogue().isOpen());

    // The grid: three visible read-only columns, whole-row selection.
    QTableWidget* g = frm.grid;
    // The id and password columns stay in the grid but are hidden from the operator.
    QVERIFY(g->isColumnHidden(TfrmSelectDB::ColId));
    QVERIFY(g->isColumnHidden(TfrmSelectDB::ColPwd));
    const QStringList captions{QStringLiteral("账套名称"), QStringLiteral("建立时间"),
                               QStringLiteral("账套说明")};
    // Only the first two widths are compared (i < 2); the last column's width is not checked.
    const int widths[] = {100, 110, 230};
    for (int i = 0; i < 3; ++i) {
        // The test expects the three visible columns at ColName, ColName+1 and ColName+2, in the
        // same order as the captions.
        QCOMPARE(g->horizontalHeaderItem(TfrmSelectDB::ColName + i)->text(), captions[i]);
        QVERIFY(!g->isColumnHidden(TfrmSelectDB::ColName + i));
        if (i < 2) QCOMPARE(g->columnWidth(TfrmSelectDB::ColName + i), widths[i]);
    }
    QCOMPARE(g->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(g->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(!frm.btnAdd->isHidden() && !frm.btnDel->isHidden() && !frm.btnModPwd->isHidden());
    QCOMPARE(frm.btnLogin->text(), QStringLiteral("登陆当前账套"));

    // The window's catalogue connection ends with the window.
    frm.reject();
    QVERIFY(!frm.catalogue().isOpen());
}

void TestMultiDB::unknownDbTypeEndsProgram_data() {
    QTest::addColumn<int>("dbType");
    // None of these values is a known connection type; 0 is included so that a zero value is
    // refused as well.
    QTest::newRow("5") << 5;
    QTest::newRow("0") << 0;
    QTest::newRow("327") << 327;
}

void TestMultiDB::unknownDbTypeEndsProgram() {
    QFETCH(int, dbType);
    auto folder = freshFolder();
    ScriptedPrompter prompts;
    TfrmSelectDB frm(folder->dir(), dbType);
    QVERIFY(!frm.initialize());
    QCOMPARE(prompts.messages().size(), 1);
    QCOMPARE(prompts.last().kind, Kind::Warn);
    QCOMPARE(prompts.last().text, QStringLiteral("没有该软件连接类型"));
    QCOMPARE(prompts.last().title, QStringLiteral("系统警告"));
    // An unknown type asks for no configuration window, so startup ends after the warning.
    QCOMPARE(frm.configWindow(), cl::startup::ConfigWindow::None);
}

void TestMultiDB::localCatalogueMissingEndsProgram() {
    auto folder = freshFolder();
    // Only the catalogue is removed; the template stays, so the failure comes from opening the
    // catalogue alone.
    QVERIFY(QFile::remove(folder->dir().catalogueFile()));
    ScriptedPrompter prompts;
    TfrmSelectDB frm(folder->dir(), cl::sysset::DbTypeLocal);
    QVERIFY(!frm.initialize());
    QCOMPARE(prompts.messages().size(), 1);
    QCOMPARE(prompts.last().kind, Kind::Warn);
    QVERIFY2(prompts.last().text.startsWith(QStringLiteral("连接到账套管理文件失败。")),
             qPrintable(prompts.last().text));
    // The text must be longer than the fixed prefix, so some detail about the failure has to
    // follow it.
    QVERIFY(prompts.last().text.size() > QStringLiteral("连接到账套管理文件失败。").size());
    QCOMPARE(frm.configWindow(), cl::startup::ConfigWindow::None);
    // The progress indicator is hidden on this failure path too.
    QVERIFY(!prompts.progressVisible());
}

void TestMultiDB::cloudWithoutUsableKeyAsksForKey_data() {
    QTest::addColumn<QString>("ukey");
    // A null string means no UKEY entry is written at all, which is a different case from an empty
    // value.
    QTest::newRow("no key") << QString();
    QTest::newRow("not base64") << QStringLiteral("不是密匙");
    // This key decodes cleanly but holds four space-separated fields, and the window still refuses
    // it.
    QTest::newRow("four fields") << cl::base64EncodeText(QStringLiteral("a b c host"));
}

void TestMultiDB::cloudWithoutUsableKeyAsksForKey() {
    QFETCH(QString, ukey);
    auto folder = freshFolder();
    // isNull rather than isEmpty decides, so only the "no key" row leaves the settings file
    // without a UKEY.
    if (!ukey.isNull()) QVERIFY(cl::IniFile(folder->dir().iniFile()).writeString("Servercfg", "UKEY", ukey));
    ScriptedPrompter prompts;
    TfrmSelectDB frm(folder->dir(), cl::sysset::DbTypeCloud);
    QVERIFY(!frm.initialize());
    QCOMPARE(prompts.messages().size(), 1);
    QCOMPARE(prompts.last().kind, Kind::Warn);
    QVERIFY(!prompts.last().text.isEmpty());
    // Cloud mode with no usable key leads to the cloud configuration window rather than ending the
    // program.
    QCOMPARE(frm.configWindow(), cl::startup::ConfigWindow::YunConfig);
    // Cloud mode hides adding, deleting and password changes, and keeps the login button.
    QVERIFY(frm.btnAdd->isHidden() && frm.btnDel->isHidden() && frm.btnModPwd->isHidden());
    QVERIFY(!frm.btnLogin->isHidden());
}

void TestMultiDB::lanUnreachableShowsServerConfig() {
    auto folder = freshFolder();
    ScriptedPrompter prompts;
    TfrmSelectDB frm(folder->dir(), cl::sysset::DbTypeLan);
    // Set before initialize so that the lookup goes to a port with nothing listening.
    frm.setDirServicePort(cltest::closedPort());
    QVERIFY(!frm.initialize());
    QCOMPARE(prompts.messages().size(), 1);
    QCOMPARE(prompts.last().kind, Kind::Warn);
    QVERIFY2(prompts.last().text.startsWith(
                 QStringLiteral("连接到远程服务器失败。无法连接到服务器上的澄岚服务（chenglan-server）：请检查")),
             qPrintable(prompts.last().text));
    // A failed LAN lookup leads to the network settings window.
    QCOMPARE(frm.configWindow(), cl::startup::ConfigWindow::NetConfig);
    QCOMPARE(prompts.progressTexts(), QStringList{QStringLiteral("正在连接到账套列表...")});
    QVERIFY(!prompts.progressVisible());
    // LAN mode hides the same three buttons as cloud mode, even when the connection fails.
    QVERIFY(frm.btnAdd->isHidden() && frm.btnDel->isHidden() && frm.btnModPwd->isHidden());
}

void TestMultiDB::lanListsServerCatalogue() {
    QString why;
    // The install script installs the server: a machine without it cannot pass this test.
    QVERIFY2(cltest::FbServer::installed(&why), qPrintable(why));
    cltest::FbServer server;
    QVERIFY2(server.start(&why), qPrintable(why));
    // Ends in a slash because the window's serverFolder() is compared against this exact string.
    const QString folderOnServer = server.dataDir() + QLatin1Char('/');
    {
        // Built where and as the server host's init builds it.
        const cl::ProgramDir host(server.rootDir());
        // Builds the catalogue in the server's own root and adds one row by SQL; the block closes
        // the query and connection before the directory service starts.
        cl::ensureDataFiles(host);
        cl::db::Connection conn;
        cl::db::ConnectParams p;
        p.database = host.catalogueFile();
        conn.open(p);
        cl::db::Query q(conn);
        q.exec(QStringLiteral("INSERT INTO MUTILDBTABLE (DBNAME, DBPWD, DBDATE, DBNOTE) "
                              "VALUES ('总店', 'x', '2024-03-05', '局域网账套')"));
    }
    // The directory service answers with the folder that the window reports as serverFolder().
    cltest::DirService dirService(folderOnServer);
    QVERIFY2(dirService.start(&why), qPrintable(why));

    auto folder = freshFolder();
    cl::IniFile ini(folder->dir().iniFile());
    // The blanks around the address check that the window trims the IP before it connects.
    QVERIFY(ini.writeString("Servercfg", "ServerIP", QStringLiteral(" 127.0.0.1 ")));
    QVERIFY(ini.writeString("Servercfg", "ServerPort", QString::number(server.port())));
    QVERIFY(ini.writeString("Servercfg", "LoginNetName", QStringLiteral("SYSDBA")));
    // The password is written base64-encoded, the same way the UKEY case encodes its key.
    QVERIFY(ini.writeString("Servercfg", "PWD", cl::base64EncodeText(server.password())));
    // The service is reached at the port of the settings file.
    QVERIFY(ini.writeString("Servercfg", "ServicePort", QString::number(dirService.port())));

    ScriptedPrompter prompts;
    TfrmSelectDB frm(folder->dir(), cl::sysset::DbTypeLan);
    QVERIFY2(frm.initialize(), qPrintable(prompts.last().text));
    QCOMPARE(prompts.messages().size(), 0);
    // Each initialize in LAN mode makes exactly one "dir" request to the service.
    QCOMPARE(dirService.log().filter(QStringLiteral(" dir")).size(), 1);
    QCOMPARE(frm.grid->rowCount(), 1);
    QCOMPARE(frm.grid->item(0, TfrmSelectDB::ColName)->text(), QStringLiteral("总店"));
    QCOMPARE(frm.grid->item(0, TfrmSelectDB::ColDate)->text(), QStringLiteral("2024-03-05"));
    QCOMPARE(frm.grid->item(0, TfrmSelectDB::ColNote)->text(), QStringLiteral("局域网账套"));

    // The only row is current, so login takes it without any password prompt.
    frm.btnLogin->click();
    QVERIFY(frm.canLogin());
    QCOMPARE(frm.accountSetName(), QStringLiteral("总店"));
    QCOMPARE(frm.serverFolder(), folderOnServer);
}

// A computer in local mode is switched to LAN mode from the account-set window: the settings window
// tests the server, writes the mode and a service port of the shop's choosing, and from the next
// start on the window and chenglan-admin both reach the server through them.
void TestMultiDB::serverButtonChoosesLanMode() {
    QString why;
    cltest::FbServer server;
    QVERIFY2(server.start(&why), qPrintable(why));
    const cl::ProgramDir host(server.rootDir());
    // The admin tool runs init and then create against the server's root, and each step must exit
    // with code 0.
    for (const QStringList& step : {QStringList{"init"}, QStringList{"create", QStringLiteral("总店")}}) {
        const cltest::AdminRun r = cltest::runAdmin(QStringList{"--home", server.rootDir()} + step);
        QVERIFY2(r.code == 0, qPrintable(r.err));
    }
    // The free port is written by the settings window, so nothing depends on a built-in default
    // port.
    cltest::DirService service(host.dataDir()); // on a free port, not 9290
    QVERIFY2(service.start(&why), qPrintable(why));

    auto folder = freshFolder();
    ScriptedPrompter prompts;
    {
        // Kept inside a block so this window and its connection close before the "next start"
        // window opens.
        TfrmSelectDB local(folder->dir(), cl::sysset::DbTypeLocal);
        QVERIFY(local.initialize());
        QVERIFY(!local.btnServer->isHidden());
        // Fills the settings window in the order an operator would: LAN mode, address, the extra
        // fields, then save.
        cltest::ModalScript<TfrmNetConfig> script;
        script.on<TfrmNetConfig>() = [&](TfrmNetConfig& net) {
            net.btnLan->click();
            net.edtIP->setText(QStringLiteral("127.0.0.1"));
            net.btnMore->click();
            net.edtPort->setText(QString::number(server.port()));
            net.edtName->setText(QStringLiteral("SYSDBA"));
            net.edtPwd->setText(server.password());
            net.edtServicePort->setText(QString::number(service.port()));
            net.btnSave->click();
            return net.result();
        };
        // Installed only for the btnServer click, so no other modal window is scripted by it.
        cl::ScopedDialogRunner runner(script.runner());
        local.btnServer->click();
    }
    // The server answered, so nothing was asked; only the window's own message.
    QCOMPARE(prompts.messages().size(), 1);
    QCOMPARE(prompts.last().text, QStringLiteral("服务器配置信息保存成功，请重新启动本软件。"));
    // The value saved by the settings window is read back and passed unchanged to the next window.
    QCOMPARE(cl::readDbType(folder->dir().iniFile()), 929);
    // The settings window made one "dir" request to check the server before saving.
    QCOMPARE(service.log().filter(QStringLiteral(" dir")).size(), 1);

    // The next start.
    TfrmSelectDB lan(folder->dir(), cl::readDbType(folder->dir().iniFile()));
    QVERIFY2(lan.initialize(), qPrintable(prompts.last().text));
    QCOMPARE(lan.grid->rowCount(), 1);
    QCOMPARE(lan.grid->item(0, TfrmSelectDB::ColName)->text(), QStringLiteral("总店"));
    QVERIFY(lan.btnAdd->isHidden());
    // The second "dir" request comes from this window's initialize.
    QCOMPARE(service.log().filter(QStringLiteral(" dir")).size(), 2);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removing the Firebird environment credentials means the admin run can only use the server
    // login saved by the settings window.
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    const cltest::AdminRun r = cltest::runAdmin({"--home", folder->path(), "list"}, env);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // The list output starts with the set name followed by a tab.
    QVERIFY2(r.out.startsWith(QStringLiteral("总店\t")), qPrintable(r.out));
    // The admin run reached the service through the same saved port, making the third request.
    QCOMPARE(service.log().filter(QStringLiteral(" dir")).size(), 3);
}

void TestMultiDB::createAccountSet_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("selected"); // the name is selected for a new try (else only focused)

    const QString nameWarning = QStringLiteral("请输入账套名称，请使用数字或字母。");
    const QString builtIn = QStringLiteral("该名称为系统内置账套，不能使用这个名称，请重新输入。");
    // Empty and blank names only move focus back to the name field; nothing is selected.
    QTest::newRow("empty") << QString() << Kind::Warn << nameWarning << false;
    QTest::newRow("blanks") << QStringLiteral("   ") << Kind::Warn << nameWarning << false;
    // Matching the template file name ignores case, so this upper-case form is refused as
    // built-in.
    QTest::newRow("ZIZIDO.FDB") << QStringLiteral("ZIZIDO.FDB") << Kind::Warn << builtIn << true;
    // Blanks are trimmed before the built-in check, so this padded lower-case name is refused too.
    QTest::newRow("zizido.fdb") << QStringLiteral(" zizido.fdb ") << Kind::Warn << builtIn << true;
    // Without an extension the name maps to ziZido.FDB, which already exists in data, so it gets
    // the "exists" message instead of the built-in one.
    QTest::newRow("ziZido exists") << QStringLiteral("ziZido") << Kind::Warn
                                   << QStringLiteral("该账套文件已存在，请重新输入。") << true;
    // Names that look like paths get the ordinary name warning, with the name selected for another
    // try.
    QTest::newRow("path") << QStringLiteral("../evil") << Kind::Warn << nameWarning << true;
    QTest::newRow("absolute path") << QStringLiteral("/tmp/evil") << Kind::Warn << nameWarning << true;
    // Chinese letters and digits are accepted, and the blanks around the name are trimmed off.
    QTest::newRow("chinese") << QStringLiteral(" 澄岚商贸2024 ") << Kind::Info
                             << QStringLiteral("建立账套成功。") << false;
}

void TestMultiDB::createAccountSet() {
    QFETCH(QString, name);
    QFETCH(Kind, kind);
    QFETCH(QString, text);
    QFETCH(bool, selected);

    auto folder = freshFolder();
    ScriptedPrompter prompts;
    TfrmSelectDB frm(folder->dir(), cl::sysset::DbTypeLocal);
    QVERIFY(frm.initialize());
    frm.show();
    frm.activateWindow();
    // The add window's active-window wait needs the account-set window to be active first.
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&frm));
    // Snapshot of the data folder, used to show that a refused name creates no file.
    const QStringList filesBefore = QDir(folder->path() + "data").entryList(QDir::Files);

    AddScript script;
    script.name = name;
    // Blanks at both ends should be trimmed away while the inner line break is kept, as checked
    // below.
    script.note = QStringLiteral("  一号门店\n二楼仓库  ");
    {
        // The runner is scoped to the btnAdd click, which opens the modal add window.
        cl::ScopedDialogRunner runner(script.runner());
        frm.btnAdd->click();
    }

    // Every case, refused or accepted, ends with exactly one message.
    QCOMPARE(prompts.messages().size(), 1);
    QCOMPARE(prompts.last().kind, kind);
    QCOMPARE(prompts.last().text, text);
    const bool created = kind == Kind::Info;
    QCOMPARE(script.closed, created);
    if (!created) {
        // Only rows marked as selected check the selection; the others only checked for the
        // warning.
        if (selected) QCOMPARE(script.selectedName, name);
        QCOMPARE(QDir(folder->path() + "data").entryList(QDir::Files), filesBefore);
        QCOMPARE(frm.grid->rowCount(), 0);
        // Neither path-like name produced a file inside or outside the program folder.
        QVERIFY(!QFile::exists(folder->path() + "evil.FDB"));
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/evil.FDB")));
        return;
    }
    QCOMPARE(script.result, int(QDialog::Accepted));
    // The account-set window is active again with the new set's row in focus.
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&frm));
    // After success, focus returns to the grid with the new row as current.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(frm.grid));
    const QString trimmed = name.trimmed();
    QVERIFY(QFile::exists(folder->dir().accountSetFile(trimmed)));
    QCOMPARE(frm.grid->rowCount(), 1);
    QCOMPARE(frm.grid->currentRow(), 0);
    QCOMPARE(frm.grid->item(0, TfrmSelectDB::ColName)->text(), trimmed);
    // The creation date is today's date in yyyy-MM-dd form.
    QCOMPARE(frm.grid->item(0, TfrmSelectDB::ColDate)->text(), QDate::currentDate().toString("yyyy-MM-dd"));
    QCOMPARE(frm.grid->item(0, TfrmSelectDB::ColNote)->text(), QStringLiteral("一号门店\n二楼仓库"));

    // The new set is a copy of the template that opens.
    cl::db::Connection conn;
    cl::db::ConnectParams p;
    p.database = folder->dir().accountSetFile(trimmed);
    // Opening the new file checks that the copied template is a working database.
    conn.open(p);
    QVERIFY(conn.isOpen());
}

void TestMultiDB::enterKeyWalksThroughFields() {
    auto folder = freshFolder();
    // The catalogue is opened directly, so the add window is tested without the account-set
    // window.
    cl::AccountSetCatalogue catalogue;
    catalogue.openLocal(folder->dir());
    ScriptedPrompter prompts;
    TfrmAddDB frm(catalogue, folder->dir());
    QCOMPARE(frm.windowTitle(), QStringLiteral("新建账套"));
    frm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    frm.activateWindow();
    frm.edtName->setFocus();
    QTest::keyClicks(frm.edtName, QStringLiteral("ABC"));
    // Return in the name field moves focus to the note field instead of pressing OK.
    QTest::keyClick(frm.edtName, Qt::Key_Return);
    QCOMPARE(frm.focusWidget(), frm.edtNote);
    QVERIFY(frm.isVisible());                             // Enter does not press a button
    frm.edtNote->insertPlainText(QStringLiteral("说明")); // keyClicks takes Latin-1 only
    // Return in the note field adds no line break and moves focus on to OK.
    QTest::keyClick(frm.edtNote, Qt::Key_Return);
    QCOMPARE(frm.edtNote->toPlainText(), QStringLiteral("说明"));
    QCOMPARE(frm.focusWidget(), frm.btnOK);
    QCOMPARE(prompts.messages().size(), 0);
    // Return on the focused OK button presses it, creating "ABC" and closing the window.
    QTest::keyClick(frm.btnOK, Qt::Key_Return);
    QCOMPARE(prompts.texts(Kind::Info), QStringList{QStringLiteral("建立账套成功。")});
    QVERIFY(!frm.isVisible());
    QVERIFY(QFile::exists(folder->dir().accountSetFile(QStringLiteral("ABC"))));
}

void TestMultiDB::enter() {
    auto folder = freshFolder();
    ScriptedPrompter prompts;
    {
        // No rows: refused, the window stays.
        TfrmSelectDB frm(folder->dir(), cl::sysset::DbTypeLocal);
        // The first window is scoped in a block so that its two creations are seen by a newly
        // opened window.
        QVERIFY(frm.initialize());
        frm.btnLogin->click();
        QCOMPARE(prompts.last().kind, Kind::Error);
        QCOMPARE(prompts.last().text, QStringLiteral("当前没有账套信息，不能进入系统。"));
        QVERIFY(!frm.canLogin());
        // The refusal leaves the result at Rejected and the catalogue open.
        QCOMPARE(frm.result(), int(QDialog::Rejected));
        QVERIFY(frm.catalogue().isOpen());
        // Two sets are created straight through the catalogue, without the add window.
        QCOMPARE(frm.catalogue().create(folder->dir(), QStringLiteral("门店一"), QString()).kind,
                 cl::Outcome::Info);
        QCOMPARE(frm.catalogue().create(folder->dir(), QStringLiteral("门店二"), QString()).kind,
                 cl::Outcome::Info);
    }
    prompts.clear();
    // A double-click on the second row enters it; no password is asked for.
    TfrmSelectDB frm(folder->dir(), cl::sysset::DbTypeLocal);
    QVERIFY(frm.initialize());
    QCOMPARE(frm.grid->rowCount(), 2);
    frm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frm));
    const QRect cell = frm.grid->visualItemRect(frm.grid->item(1, TfrmSelectDB::ColName));
    // A single click first makes the second row current, and the double-click then enters it.
    QTest::mouseClick(frm.grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(frm.grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(prompts.messages().size(), 0);
    QCOMPARE(prompts.count(Kind::Input), 0);
    QVERIFY(frm.canLogin());
    QCOMPARE(frm.result(), int(QDialog::Accepted));
    QCOMPARE(frm.accountSetName(), QStringLiteral("门店二"));
    // In local mode there is no server folder, so it stays empty.
    QCOMPARE(frm.serverFolder(), QString());
    // Entering a set closes the window's catalogue connection.
    QVERIFY(!frm.catalogue().isOpen());
}

void TestMultiDB::enterRefusesEmptyName() {
    auto folder = freshFolder();
    ScriptedPrompter prompts;
    TfrmSelectDB frm(folder->dir(), cl::sysset::DbTypeLocal);
    QVERIFY(frm.initialize());
    cl::db::Query q(frm.catalogue().connection());
    // A blank name is written straight into the catalogue through the window's own connection.
    q.exec(QStringLiteral("INSERT INTO MUTILDBTABLE (DBNAME, DBPWD) VALUES ('  ', '947')"));
    // Reloads the grid so the new row appears in it.
    frm.LoadMultiDB();
    QCOMPARE(frm.grid->rowCount(), 1);
    frm.btnLogin->click();
    QCOMPARE(prompts.last().kind, Kind::Warn);
    // A row exists, but because its name is blank it is refused like having no selection.
    QCOMPARE(prompts.last().text, QStringLiteral("请选择一个账套。"));
    QVERIFY(!frm.canLogin());
}

void TestMultiDB::deleteAccountSet() {
    auto folder = freshFolder();
    ScriptedPrompter prompts;
    TfrmSelectDB frm(folder->dir(), cl::sysset::DbTypeLocal);
    QVERIFY(frm.initialize());
    QCOMPARE(frm.catalogue().create(folder->dir(), QStringLiteral("甲店"), QString()).kind,
             cl::Outcome::Info);
    frm.LoadMultiDB();
    const QString file = folder->dir().accountSetFile(QStringLiteral("甲店"));
    const QString question = QStringLiteral("是否真的要删除当前选中的账套文件：[ 甲店 ]");
    prompts.clear();

    // Answered no: nothing happens and no password is asked for.
    prompts.pushAnswer(false);
    frm.btnDel->click();
    QCOMPARE(prompts.entries().size(), 1);
    QCOMPARE(prompts.last().kind, Kind::Question);
    QCOMPARE(prompts.last().text, question);
    QCOMPARE(prompts.last().title, QStringLiteral("系统询问"));
    QVERIFY(QFile::exists(file));
    QCOMPARE(frm.grid->rowCount(), 1);

    // A wrong or cancelled password is refused.
    for (int attempt = 0; attempt < 2; ++attempt) {
        prompts.clear();
        prompts.pushAnswer(true);
        if (attempt == 0)
            prompts.pushInput(QStringLiteral("123"));
        else
            prompts.pushInputCancel();
        frm.btnDel->click();
        QCOMPARE(prompts.count(Kind::Input), 1);
        // Entry 0 is the question, so entry 1 is the password box.
        const auto input = prompts.entries().at(1);
        QCOMPARE(input.title, QStringLiteral("账套密码"));
        QCOMPARE(input.text, QStringLiteral("输入账套密码:(默认为 947)"));
        // The password box is masked.
        QVERIFY(input.password);
        QCOMPARE(prompts.last().kind, Kind::Warn);
        QCOMPARE(prompts.last().text, QStringLiteral("您提供的账套密码不正确，不能删除。"));
        QVERIFY(QFile::exists(file));
        QCOMPARE(frm.grid->rowCount(), 1);
    }

    // The right password (blanks around it do not matter) deletes the file and the row.
    prompts.clear();
    prompts.pushAnswer(true);
    // The blanks around the password are trimmed before it is compared.
    prompts.pushInput(QStringLiteral(" 947 "));
    frm.btnDel->click();
    // Each prompt the delete asked for had a scripted answer.
    QCOMPARE(prompts.unscriptedCount(), 0);
    // Message entries leave out the input box, so only the question is counted.
    QCOMPARE(prompts.messages().size(), 1); // the question only
    QVERIFY(!QFile::exists(file));
    QCOMPARE(frm.grid->rowCount(), 0);
    // The catalogue row is removed together with the file.
    QCOMPARE(frm.catalogue().list().size(), 0);
}

void TestMultiDB::deleteRefusals() {
    auto folder = freshFolder();
    ScriptedPrompter prompts;
    TfrmSelectDB frm(folder->dir(), cl::sysset::DbTypeLocal);
    QVERIFY(frm.initialize());

    // No rows.
    frm.btnDel->click();
    QCOMPARE(prompts.last().kind, Kind::Warn);
    QCOMPARE(prompts.last().text, QStringLiteral("当前没有账套信息。"));
    frm.btnModPwd->click();
    QCOMPARE(prompts.last().kind, Kind::Warn);
    QCOMPARE(prompts.last().text, QStringLiteral("当前没有账套信息。"));

    // The file of the row has gone.
    QCOMPARE(frm.catalogue().create(folder->dir(), QStringLiteral("乙店"), QString()).kind,
             cl::Outcome::Info);
    // The file is removed but its catalogue row stays, so the grid still lists it after reloading.
    QVERIFY(QFile::remove(folder->dir().accountSetFile(QStringLiteral("乙店"))));
    frm.LoadMultiDB();
    prompts.clear();
    frm.btnDel->click();
    // A missing file is reported before the question is asked, so only one entry is made.
    QCOMPARE(prompts.entries().size(), 1);
    QCOMPARE(prompts.last().kind, Kind::Error);
    QCOMPARE(prompts.last().text, QStringLiteral("当前选中的账套文件不存在，删除失败。"));
    frm.btnModPwd->click();
    QCOMPARE(prompts.entries().size(), 2);
    QCOMPARE(prompts.last().kind, Kind::Error);
    QCOMPARE(prompts.last().text, QStringLiteral("当前选中的账套文件不存在。"));
    // Neither refusal removes the row.
    QCOMPARE(frm.grid->rowCount(), 1);
}

void TestMultiDB::changePassword() {
    auto folder = freshFolder();
    ScriptedPrompter prompts;
    TfrmSelectDB frm(folder->dir(), cl::sysset::DbTypeLocal);
    QVERIFY(frm.initialize());
    QCOMPARE(frm.catalogue().create(folder->dir(), QStringLiteral("丙店"), QString()).kind,
             cl::Outcome::Info);
    frm.LoadMultiDB();

    struct Case {
        QString oldPwd, newPwd, repeat;
        Kind kind;
        QString text;
    };
    // The cases run in order on one set: the third changes the password to the trimmed new one, so
    // in the fourth the old 947 is wrong.
    const QVector<Case> cases{
        {"947", "abc", "abd", Kind::Warn, QStringLiteral("两次输入的新密码不一样，请重新输入。")},
        {"000", "abc", "abc", Kind::Warn, QStringLiteral("输入的账套旧密码不正确，请重试。")},
        {"947", " 新密码 ", "新密码", Kind::Info, QStringLiteral("该账套的新密码修改成功，请记住新密码。")},
        {"947", "x", "x", Kind::Warn, QStringLiteral("输入的账套旧密码不正确，请重试。")},
    };
    for (const Case& c : cases) {
        prompts.clear();
        prompts.pushInput(c.oldPwd);
        prompts.pushInput(c.newPwd);
        prompts.pushInput(c.repeat);
        frm.btnModPwd->click();
        // All three boxes come before any check.
        QCOMPARE(prompts.count(Kind::Input), 3);
        const QStringList asked = prompts.texts(Kind::Input);
        QCOMPARE(asked,
                 (QStringList{QStringLiteral("请输入旧密码：(默认为 947)"), QStringLiteral("请输入新密码："),
                              QStringLiteral("请再次输入新密码：")}));
        for (const auto& e : prompts.entries())
            if (e.kind == Kind::Input) {
                QCOMPARE(e.title, QStringLiteral("账套密码"));
                QVERIFY(e.password);
            }
        // Each attempt ends with exactly one message.
        QCOMPARE(prompts.messages().size(), 1);
        QCOMPARE(prompts.last().kind, c.kind);
        QCOMPARE(prompts.last().text, c.text);
    }

    // Deleting now needs the new password.
    const QString file = folder->dir().accountSetFile(QStringLiteral("丙店"));
    prompts.clear();
    prompts.pushAnswer(true);
    prompts.pushInput(QStringLiteral("947"));
    // After the change the old password no longer deletes, and the trimmed new password does.
    frm.btnDel->click();
    QCOMPARE(prompts.last().text, QStringLiteral("您提供的账套密码不正确，不能删除。"));
    QVERIFY(QFile::exists(file));
    prompts.clear();
    prompts.pushAnswer(true);
    prompts.pushInput(QStringLiteral("新密码"));
    frm.btnDel->click();
    QVERIFY(!QFile::exists(file));
    QCOMPARE(frm.grid->rowCount(), 0);
}

// Supplies main, which creates the application object and runs every slot of TestMultiDB.
QTEST_MAIN(TestMultiDB)
#include "tst_multidb.moc"
