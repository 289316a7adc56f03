// Start-up steps: the single-instance lock (also across processes, after a crash and on a
// restart), the display conventions, the small-screen notice, the connection to the chosen
// account set and the update check.
#include "app/shell/Startup.h"
#include "core/ScriptedPrompter.h"
#include "data/sets/AccountSets.h"
#include "data/UnitDm.h"
#include "support/ProgramFixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>
#include <cstdlib>
#include <memory>

using cl::ScriptedPrompter;
using Kind = ScriptedPrompter::Kind;
using namespace cl::startup;

namespace {

// This test program doubles as a second process that takes the lock (see main below).
constexpr const char* kHolderPath = "TST_STARTUP_LOCK_PATH";
// "crash", "hold" (until standard input closes), "marker:FILE" (creates FILE) or a hold time in ms
constexpr const char* kHolderMode = "TST_STARTUP_LOCK_MODE";
// It also stands in for the updater: a copy started with this variable set notes its argument
// and its working folder as one line of calls.txt in that folder.
constexpr const char* kUpdaterRole = "TST_STARTUP_UPDATER";

// Runs instead of the tests when the updater role is set. The file is opened in append mode, so
// the two detached copies that one update check starts each add their own line and neither
// overwrites the other. It returns 5 if calls.txt cannot be opened. With no argument the line
// starts with a space. The folder is written canonically so that it matches the canonical `here`
// built in updateCheckStartsUpdater.
int updaterMain(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QFile calls(QDir::current().filePath(QStringLiteral("calls.txt")));
    if (!calls.open(QIODevice::WriteOnly | QIODevice::Append)) return 5;
    const QString argument = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    calls.write((argument + QLatin1Char(' ') + QDir::current().canonicalPath() + QLatin1Char('\n')).toUtf8());
    return 0;
}

// Runs instead of the tests when a lock path is set, either by startHolder or by restartProgram
// through the inherited environment. Exit codes tell the parent what happened: 4 means the lock
// was not taken, 3 is a crash, 5 means the marker could not be created, and 0 is a normal end.
int lockHolderMain(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    InstanceLock lock(qEnvironmentVariable(kHolderPath));
    if (!takeInstanceLock(lock)) return 4;
    // The flush matters because standard output into a QProcess pipe is buffered. Without it,
    // waitLocked would not see "locked" until the process ended.
    std::fputs("locked\n", stdout);
    std::fflush(stdout);
    const QString mode = qEnvironmentVariable(kHolderMode);
    if (mode == QLatin1String("crash")) std::_Exit(3); // no destructors: the lock file stays
    if (mode.startsWith(QLatin1String("marker:"))) {
        // "marker:" is seven characters long, so mid(7) is the path. For example,
        // "marker:/tmp/x/restarted" gives "/tmp/x/restarted". The marker exists only if the lock
        // was taken above, which is what restartProgramHandsOverTheLock relies on.
        QFile marker(mode.mid(7));
        return marker.open(QIODevice::WriteOnly) ? 0 : 5;
    }
    if (mode == QLatin1String("hold")) {
        // Until the parent closes our standard input.
        char buffer[64];
        // fgets returns null at end of input, which comes once the parent calls closeWriteChannel.
        // The holder keeps the lock until then.
        while (std::fgets(buffer, sizeof buffer, stdin)) {
        }
    } else {
        // Any other mode is a hold time in milliseconds: "1500" sleeps 1.5 s. A mode that is not a
        // number gives 0, and the process ends at once.
        QThread::msleep(ulong(mode.toInt()));
    }
    return 0; // the lock goes with the InstanceLock
}

// Parent folders are created first so that nested paths such as UpdataTmp/UpConfig.ini can be
// written into an empty temporary folder. Truncate replaces any earlier content. A failed QVERIFY
// here returns only from this helper, while the failure is still recorded for the test.
void writeFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Waits until the child has reported that it holds the lock.
bool waitLocked(QProcess& child) {
    // The child is polled in steps of 100 ms for up to 10 s. Output is accumulated because
    // "locked" may arrive in more than one read. Reading before the state check means a child that
    // printed and then ended still counts as locked.
    QElapsedTimer t;
    t.start();
    QByteArray out;
    while (t.elapsed() < 10000) {
        child.waitForReadyRead(100);
        out += child.readAllStandardOutput();
        if (out.contains("locked")) return true;
        // A child that ended without printing, for example with exit code 4 because another holder
        // had the lock, fails at once instead of using up the whole 10 s.
        if (child.state() == QProcess::NotRunning) return false;
    }
    return false;
}

} // namespace

// The lock tests each use their own file in m_tmp, so they do not disturb one another. The
// display, screen, account-set and update tests need no lock.
class TestStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lockInOneProcess();
    void lockHeldByAnotherProcess();
    void lockLeftByCrashIsTakenOver();
    void restartWaitsForTheOldProcess();
    void restartProgramHandsOverTheLock();
    void lockIsPerUser();

    void displayConventions();

    void smallScreen_data();
    void smallScreen();

    void wrongAccountSetEndsStartup_data();
    void wrongAccountSetEndsStartup();

    void updateRequired_data();
    void updateRequired();
    void updateCheckStartsUpdater();

private:
    // Starts this same executable. main sees kHolderPath and switches to lockHolderMain with the
    // given mode. The process is parented to the test object, so it is deleted with it. It is not
    // waited for here: callers use waitLocked or waitForFinished.
    QProcess* startHolder(const QString& lockPath, const QString& mode) {
        auto* child = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kHolderPath, lockPath);
        env.insert(kHolderMode, mode);
        child->setProcessEnvironment(env);
        child->start(QCoreApplication::applicationFilePath(), {});
        return child;
    }
    QTemporaryDir m_tmp;
};

void TestStartup::lockInOneProcess() {
    const QString path = m_tmp.filePath("one.lock");
    QVERIFY(InstanceLock::defaultPath().endsWith(QStringLiteral("/raVIVez.lock")));

    // Two objects in one process on the same path still exclude each other. Even tryLock with a
    // 300 ms timeout fails while the first holds the lock.
    InstanceLock first(path), second(path);
    QVERIFY(first.tryLock());
    QVERIFY(first.isLocked());
    QVERIFY(!second.tryLock());
    QVERIFY(!second.tryLock(300));
    {
        ScriptedPrompter prompts;
        // A refused start shows exactly one Info box with this text and title, and
        // takeInstanceLock returns false.
        QVERIFY(!takeInstanceLock(second));
        QCOMPARE(prompts.messages().size(), 1);
        QCOMPARE(prompts.last().kind, Kind::Info);
        QCOMPARE(prompts.last().text, QStringLiteral("应用程序已经运行。 "));
        QCOMPARE(prompts.last().title, QStringLiteral("友情提示"));
    }
    first.unlock();
    QVERIFY(second.tryLock());
    // After the hand-over, the former owner is refused just like any other.
    QVERIFY(!first.tryLock());
}

void TestStartup::lockHeldByAnotherProcess() {
    const QString path = m_tmp.filePath("other.lock");
    QProcess* child = startHolder(path, QStringLiteral("hold"));
    QVERIFY(waitLocked(*child));
    InstanceLock lock(path);
    QVERIFY(!lock.tryLock());
    // Closing the child's standard input ends its hold loop. Exit code 0 confirms that the child
    // had really taken the lock before it let go.
    child->closeWriteChannel();
    QVERIFY(child->waitForFinished(10000));
    QCOMPARE(child->exitCode(), 0);
    QVERIFY(lock.tryLock());
}

void TestStartup::lockLeftByCrashIsTakenOver() {
    const QString path = m_tmp.filePath("crash.lock");
    QProcess* child = startHolder(path, QStringLiteral("crash"));
    QVERIFY(child->waitForFinished(10000));
    // Exit code 3 comes from the crash branch. The lock file is still on disk, yet tryLock
    // succeeds, so a file left behind does not block a new start.
    QCOMPARE(child->exitCode(), 3);
    QVERIFY(QFile::exists(path)); // left behind
    InstanceLock lock(path);
    QVERIFY(lock.tryLock());
}

void TestStartup::restartWaitsForTheOldProcess() {
    const QString path = m_tmp.filePath("restart.lock");
    ScriptedPrompter prompts;
    {
        // An ordinary second start is refused at once.
        QProcess* child = startHolder(path, QStringLiteral("1500"));
        QVERIFY(waitLocked(*child));
        InstanceLock lock(path);
        QElapsedTimer t;
        t.start();
        QVERIFY(!takeInstanceLock(lock));
        QVERIFY(t.elapsed() < 1000);
        QVERIFY(child->waitForFinished(10000));
    }
    // The first block left the "already running" box behind. Clearing it lets the restart case
    // check that it shows nothing.
    prompts.clear();
    {
        // A restarted program waits until the old one has let go.
        QProcess* child = startHolder(path, QStringLiteral("1500"));
        QVERIFY(waitLocked(*child));
        InstanceLock lock(path);
        // With the restart variable set, takeInstanceLock returns true once the holder's 1.5 s
        // have passed. It also removes the variable, so later starts from this process are
        // ordinary ones.
        qputenv(RestartVariable.data(), "1");
        QVERIFY(takeInstanceLock(lock));
        QVERIFY(!qEnvironmentVariableIsSet(RestartVariable.data())); // not passed on
        QCOMPARE(prompts.entries().size(), 0);
        QVERIFY(child->waitForFinished(10000));
    }
}

void TestStartup::restartProgramHandsOverTheLock() {
    const QString path = m_tmp.filePath("handover.lock");
    const QString marker = m_tmp.filePath("restarted");
    InstanceLock lock(path);
    QVERIFY(lock.tryLock());
    // The program started again is this test program in its lock-holder role.
    qputenv(kHolderPath, path.toLocal8Bit());
    qputenv(kHolderMode, ("marker:" + marker).toLocal8Bit());
    const bool started = restartProgram(lock);
    qunsetenv(kHolderPath);
    qunsetenv(kHolderMode);
    QVERIFY(started);
    // restartProgram gives up this process's lock, so the new process can take it.
    QVERIFY(!lock.isLocked());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000); // the new process got the lock
    QTRY_VERIFY_WITH_TIMEOUT(lock.tryLock(), 10000);        // and released it when it ended
}

// The lock lives in the user's runtime folder: the same user cannot start a second copy, another
// user of the same computer (another runtime folder) can start his own.
void TestStartup::lockIsPerUser() {
    // Whether the variable was set or not is kept apart by isNull, so the guard restores an empty
    // value as empty and an unset one as unset.
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const auto restore = qScopeGuard([&] {
        if (saved.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", saved);
    });
    QTemporaryDir userA, userB; // created with owner-only rights, as a runtime folder is
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(userA.path()));
    const QString pathA = InstanceLock::defaultPath();
    // The lock path follows XDG_RUNTIME_DIR: here it is raVIVez.lock directly in user A's folder.
    QCOMPARE(pathA, QDir(userA.path()).filePath(QStringLiteral("raVIVez.lock")));
    InstanceLock a(pathA);
    QVERIFY(a.tryLock());

    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(userB.path()));
    QCOMPARE(InstanceLock::defaultPath(), QDir(userB.path()).filePath(QStringLiteral("raVIVez.lock")));
    InstanceLock b(InstanceLock::defaultPath());
    {
        ScriptedPrompter prompts;
        // User B's lock is another file, so it is taken without any box even though A holds its
        // own.
        QVERIFY(takeInstanceLock(b));
        QVERIFY(prompts.messages().isEmpty());
    }

    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(userA.path()));
    InstanceLock again(InstanceLock::defaultPath());
    ScriptedPrompter prompts;
    QVERIFY(!takeInstanceLock(again));
    QCOMPARE(prompts.last().text, QStringLiteral("应用程序已经运行。 "));
    // The path must not fall back to the shared temporary folder, where users would collide.
    QVERIFY(!InstanceLock::defaultPath().startsWith(QDir::tempPath() + QStringLiteral("/raVIVez")));
}

void TestStartup::displayConventions() {
    QVERIFY2(!qtTranslationFile().isEmpty(), "qtbase_zh_CN.qm not found (package qt6-translations-l10n)");
    // The conventions are applied twice to check that doing so changes nothing.
    applyDisplayConventions(*qApp);
    applyDisplayConventions(*qApp); // twice does no harm
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("澄岚库存管理软件"));
    QVERIFY(installQtTranslations(*qApp));

    // Qt's own texts are Chinese: the context menu of a text box.
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList entries;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) entries << a->text();
    QVERIFY2(entries.filter(QStringLiteral("粘贴")).size() == 1 &&
                 entries.filter(QStringLiteral("复制")).size() == 1,
             qPrintable(entries.join(QLatin1Char(' '))));
    // And the file dialog's.
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("查找范围："));
    // A default-constructed QLocale reflects the default that the conventions set: comma grouping
    // and a point as decimal separator, as in 1,234,567.50.
    const QLocale locale;
    QCOMPARE(locale.groupSeparator(), QStringLiteral(","));
    QCOMPARE(locale.decimalPoint(), QStringLiteral("."));
    QCOMPARE(locale.toString(1234567.5, 'f', 2), QStringLiteral("1,234,567.50"));
    QCOMPARE(QToolTip::palette().color(QPalette::Active, QPalette::ToolTipText), QColor(0xFF, 0, 0));
    QCOMPARE(QDate(2024, 3, 5).toString(DateFormat), QStringLiteral("2024-03-05"));
    QCOMPARE(QTime(9, 5, 7).toString(TimeFormat), QStringLiteral("09:05:07"));

    QLabel plain(QStringLiteral("x")), own(QStringLiteral("y"));
    plain.setToolTip(QStringLiteral("提示"));
    own.setToolTip(QStringLiteral("提示"));
    own.setToolTipDuration(500);
    // A tooltip event is sent to each label. A label with no duration of its own ends up with
    // 10000 ms, while one set to 500 keeps it. hideText stops the shown tip from staying on screen
    // after the test.
    for (QLabel* w : {&plain, &own}) {
        QHelpEvent e(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
        QApplication::sendEvent(w, &e);
    }
    QCOMPARE(plain.toolTipDuration(), 10000);
    QCOMPARE(own.toolTipDuration(), 500);
    QToolTip::hideText();
}

// The limit is 1024×768 inclusive: one pixel less in either direction is small, so is portrait
// 768×1024 because of its width, and so is an invalid size, meaning no screen found.
void TestStartup::smallScreen_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("small");
    QTest::newRow("1024x768") << QSize(1024, 768) << false;
    QTest::newRow("1023x768") << QSize(1023, 768) << true;
    QTest::newRow("1024x767") << QSize(1024, 767) << true;
    QTest::newRow("800x600") << QSize(800, 600) << true;
    QTest::newRow("1920x1080") << QSize(1920, 1080) << false;
    QTest::newRow("768x1024 portrait") << QSize(768, 1024) << true;
    QTest::newRow("none") << QSize() << true;
}

void TestStartup::smallScreen() {
    QFETCH(QSize, screen);
    QFETCH(bool, small);
    QCOMPARE(isSmallScreen(screen), small);
    ScriptedPrompter prompts;
    // The notice must agree with isSmallScreen: silent for large screens, exactly one Info box
    // otherwise.
    smallScreenNotice(screen);
    if (!small) {
        QCOMPARE(prompts.entries().size(), 0);
        return;
    }
    QCOMPARE(prompts.messages().size(), 1);
    QCOMPARE(prompts.last().kind, Kind::Info);
    QCOMPARE(prompts.last().text,
             QStringLiteral("您的显示器分辨率较小,为了软件显示效果更佳，建议使用高于该分辨率的显示器"));
    QCOMPARE(prompts.last().title, QStringLiteral("友情提示"));
}

void TestStartup::wrongAccountSetEndsStartup_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("connects");
    QTest::addColumn<QString>("messageStart");
    QTest::addColumn<QString>("reason"); // part of the database's own message

    // "template" is a proper account set. "catalogue" is the catalogue file copied in its place,
    // without ZLCOMPANY. "no captions" lacks SYSFIELDINFO. "text" is not a database at all.
    // "missing" is registered but has no file. An empty reason is found in any text.
    QTest::newRow("account set") << "template" << true << QString() << QString();
    QTest::newRow("catalogue copy") << "catalogue" << false << QStringLiteral("载入账套信息失败。")
                                    << QStringLiteral("ZLCOMPANY");
    QTest::newRow("older file without captions")
        << "no captions" << false << QStringLiteral("载入账套信息失败。") << QStringLiteral("SYSFIELDINFO");
    QTest::newRow("not a database") << "text" << false << QStringLiteral("连接到账套文件失败。") << QString();
    QTest::newRow("file gone") << "missing" << false << QStringLiteral("账套文件不存在，不能启动应用程序！")
                               << QString();
}

// The file is registered in the catalogue as an account set; start-up must end with the error
// box and false (the program then exits with StartupFailed), never with an escaping exception.
void TestStartup::wrongAccountSetEndsStartup() {
    QFETCH(QString, kind);
    QFETCH(bool, connects);
    QFETCH(QString, messageStart);
    QFETCH(QString, reason);

    ScriptedPrompter prompts;
    cltest::ProgramFixture fx;
    const cl::ProgramDir dir = fx.dir();
    const QString name = QStringLiteral("门店");
    const QString file = dir.accountSetFile(name);
    // The last three kinds only register the name in the catalogue and then place a wrong file or
    // none at all.
    if (kind == QLatin1String("template") || kind == QLatin1String("no captions")) {
        fx.addAccountSet(name);
    } else {
        cl::AccountSetCatalogue cat;
        cat.openLocal(dir);
        cl::db::Query(cat.connection())
            .exec(
                "INSERT INTO MUTILDBTABLE (DBNAME, DBDATE, DBPWD, DBNOTE) VALUES (:n, CURRENT_DATE, '', '')",
                {{"n", name}});
        cat.close();
        if (kind == QLatin1String("catalogue")) QVERIFY(QFile::copy(dir.catalogueFile(), file));
        if (kind == QLatin1String("text")) writeFile(file, "not a database\n");
    }
    if (kind == QLatin1String("no captions")) {
        cl::db::Connection conn;
        cl::db::ConnectParams p;
        p.database = file;
        conn.open(p);
        // The table is dropped from a proper account set, so the failure can only come from its
        // absence.
        cl::db::Query(conn).exec(QStringLiteral("DROP TABLE SYSFIELDINFO"));
        conn.close();
    }
    // Prompts raised while the files were prepared are cleared, so only those from
    // connectAccountSet are counted.
    prompts.clear();

    cl::Tdm dm(dir);
    bool ok = false;
    // An exception thrown by connectAccountSet fails the test with its message, instead of ending
    // the test program.
    try {
        ok = connectAccountSet(dm, cl::sysset::DbTypeLocal, name, QString());
    } catch (const std::exception& e) {
        QFAIL(qPrintable(QStringLiteral("escaped: ") + QString::fromUtf8(e.what())));
    }
    QCOMPARE(ok, connects);
    QCOMPARE(dm.conn().isOpen(), connects);
    const auto shown = prompts.messages();
    if (connects) {
        QCOMPARE(shown.size(), 0);
        return;
    }
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().kind, Kind::Error);
    QVERIFY2(shown.first().text.startsWith(messageStart), qPrintable(shown.first().text));
    // A missing file may stop at the fixed text. Every other failure must carry more than that.
    QVERIFY2(shown.first().text.size() > messageStart.size() || kind == QLatin1String("missing"),
             qPrintable(shown.first().text)); // the reason follows
    QVERIFY2(shown.first().text.contains(reason, Qt::CaseInsensitive), qPrintable(shown.first().text));
}

void TestStartup::updateRequired_data() {
    QTest::addColumn<QByteArray>("downloaded"); // UpdataTmp/UpConfig.ini, null: missing
    QTest::addColumn<QByteArray>("installed");  // UpConfig.ini, null: missing
    QTest::addColumn<bool>("required");

    // As the rows show, an update is needed only when the downloaded file's [info] ifupdata2 is a
    // number other than 0 and some [zeve] entry in it is absent from, or different in, the
    // installed [zeve]. Order does not matter, section and key case is ignored, extra installed
    // entries are fine, and an empty downloaded [zeve] never requires an update.
    const QByteArray zeveAB = "[info]\nifupdata2=1\n[zeve]\na.exe=2.1\nb.dll=1.0\n";
    QTest::newRow("nothing downloaded") << QByteArray() << QByteArray("[zeve]\na.exe=1\n") << false;
    QTest::newRow("flag 0") << QByteArray("[info]\nifupdata2=0\n[zeve]\nnew=1\n") << QByteArray() << false;
    QTest::newRow("flag absent") << QByteArray("[zeve]\nnew=1\n") << QByteArray() << false;
    QTest::newRow("flag not a number") << QByteArray("[info]\nifupdata2=yes\n") << QByteArray() << false;
    QTest::newRow("nothing installed") << zeveAB << QByteArray() << true;
    QTest::newRow("same entries") << zeveAB << QByteArray("[zeve]\nb.dll=1.0\na.exe=2.1\n") << false;
    QTest::newRow("installed has more")
        << zeveAB << QByteArray("[ZEVE]\nA.EXE=2.1\nb.dll=1.0\nc=3\n") << false;
    QTest::newRow("changed value") << zeveAB << QByteArray("[zeve]\na.exe=2.0\nb.dll=1.0\n") << true;
    QTest::newRow("new entry") << zeveAB << QByteArray("[zeve]\na.exe=2.1\n") << true;
    QTest::newRow("no zeve installed") << zeveAB << QByteArray("[info]\nx=1\n") << true;
    QTest::newRow("empty zeve") << QByteArray("[info]\nifupdata2=2\n[zeve]\n") << QByteArray("[info]\n")
                                << false;
}

void TestStartup::updateRequired() {
    QFETCH(QByteArray, downloaded);
    QFETCH(QByteArray, installed);
    QFETCH(bool, required);
    QTemporaryDir tmp;
    // A null array writes no file at all, whereas an empty one would create an empty file.
    if (!downloaded.isNull()) writeFile(tmp.filePath("UpdataTmp/UpConfig.ini"), downloaded);
    if (!installed.isNull()) writeFile(tmp.filePath("UpConfig.ini"), installed);
    QCOMPARE(cl::startup::updateRequired(cl::ProgramDir(tmp.path())), required);
}

void TestStartup::updateCheckStartsUpdater() {
    QTemporaryDir tmp;
    const cl::ProgramDir dir(tmp.path());
    const QString calls = tmp.filePath("calls.txt");
    // The updater copies run detached, so their lines are polled for every 20 ms, for up to 5 s,
    // until the expected count appears.
    auto callsMade = [&](int expected) {
        QStringList lines;
        QElapsedTimer t;
        t.start();
        do {
            QFile f(calls);
            if (f.open(QIODevice::ReadOnly))
                lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
            if (lines.size() >= expected) break;
            QThread::msleep(20);
        } while (t.elapsed() < 5000);
        return lines;
    };

    // No updater, no update: silent.
    ScriptedPrompter prompts;
    QCOMPARE(runUpdateCheck(dir, 0), UpdateResult::Continue);
    // No updater while an update waits: start-up goes on instead of ending with nothing to run.
    writeFile(tmp.filePath("UpdataTmp/UpConfig.ini"), "[info]\nifupdata2=1\n[zeve]\na=1\n");
    // A pending update with no updater program still returns Continue and shows nothing, and
    // startUpdater reports false.
    QCOMPARE(runUpdateCheck(dir, 0), UpdateResult::Continue);
    QCOMPARE(prompts.entries().size(), 0);
    QVERIFY(!startUpdater(dir, QStringLiteral("down")));

    // A stand-in updater that notes its argument and working folder: a copy of this program.
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), dir.updaterProgram()));
    // The copy needs the execute right to be started as the updater.
    QVERIFY(
        QFile::setPermissions(dir.updaterProgram(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString here = QDir(tmp.path()).canonicalPath();
    qputenv(kUpdaterRole, "1"); // inherited by the detached processes
    const auto unsetRole = qScopeGuard([] { qunsetenv(kUpdaterRole); });

    // Nothing is installed, so an update is required. The check starts the updater twice, with
    // "down" and "zeve", both in the program folder, and asks the program to end.
    QCOMPARE(runUpdateCheck(dir, 200), UpdateResult::EndProgram);
    QStringList lines = callsMade(2);
    // The two processes finish in no fixed order, so the lines are sorted before comparing.
    lines.sort(); // two detached processes
    QCOMPARE(lines, (QStringList{QStringLiteral("down ") + here, QStringLiteral("zeve ") + here}));

    // The file is removed so the second check's calls are counted on their own.
    QFile::remove(calls);
    writeFile(tmp.filePath("UpConfig.ini"), "[zeve]\na=1\n");
    // The installed [zeve] now matches the downloaded one: only "down" is started and start-up
    // goes on.
    QCOMPARE(runUpdateCheck(dir, 200), UpdateResult::Continue);
    QCOMPARE(callsMade(1), QStringList{QStringLiteral("down ") + here});
    QCOMPARE(prompts.entries().size(), 0);
}

int main(int argc, char** argv) {
    // The updater role is checked first, then the holder role. Only when neither is set does the
    // program run the tests. QApplication is used because the tests create widgets such as
    // QLineEdit and QLabel.
    if (qEnvironmentVariableIsSet(kUpdaterRole)) return updaterMain(argc, argv);
    if (qEnvironmentVariableIsSet(kHolderPath)) return lockHolderMain(argc, argv);
    QApplication app(argc, argv);
    TestStartup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
