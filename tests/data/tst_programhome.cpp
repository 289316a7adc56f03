// Where a run keeps its files (the program directory) and where the embedded engine locks: the
// rule on given facts, and the real programs on fresh folders.
#include "data/ProgramDirHome.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/file.h>
#include <unistd.h>

using namespace cl;

// Tests for choosing the program directory and the engine lock folder. The rule tests call the
// pure functions directly; the other tests start the built programs as child processes in
// temporary folders.
class TstProgramHome : public QObject {
    Q_OBJECT

    struct Run {
        // Exit code of the child, or -1 when run() gave up after its two-minute wait.
        int code;
        QString out, err;
        // Wall time in milliseconds from start to finish, so a test can check that a failing
        // command ended quickly rather than only that it failed.
        qint64 ms;
    };
    // A program of the build tree with `env` on top of a clean environment (no CHENGLAN_HOME or
    // FIREBIRD_LOCK of the caller).
    static Run run(const QString& program, const QStringList& args, const QMap<QString, QString>& env) {
        // Starts from the caller's environment but drops the three variables that pick the home,
        // the lock folder and the attach wait, so an outer setting cannot steer the child.
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.remove("CHENGLAN_HOME");
        e.remove("FIREBIRD_LOCK");
        e.remove("CHENGLAN_ATTACH_TIMEOUT");
        // Applied after the removals so a test can set any of them again. An empty value is
        // inserted as an empty variable, not removed, which the tests use to blank
        // XDG_RUNTIME_DIR, DISPLAY and the like.
        for (auto it = env.begin(); it != env.end(); ++it)
            e.insert(it.key(), it.value());
        QProcess p;
        p.setProcessEnvironment(e);
        QElapsedTimer t;
        t.start();
        // Programs are looked up only in the folder named by CHENGLAN_BIN, so that variable must
        // be set for every test that starts a child.
        p.start(qEnvironmentVariable("CHENGLAN_BIN") + "/" + program, args);
        // After 120 s the child is killed and reaped with a second wait before "timeout" is
        // reported in err with code -1.
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            return {-1, {}, "timeout", t.elapsed()};
        }
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError()), t.elapsed()};
    }

private Q_SLOTS:
    // Each row gives the inputs to chooseProgramHome and the folder it must return. `user` is
    // `data` plus "/chenglan", the per-user fallback.
    void chooseHome_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("env");
        QTest::addColumn<QString>("appDir");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("dataHome");
        QTest::addColumn<QString>("expected");
        const QString data = "/home/li/.local/share";
        const QString user = "/home/li/.local/share/chenglan";
        QTest::newRow("--home first") << "/srv/shop"
                                      << "/env/home"
                                      << "/work/build/bin" << true << data << "/srv/shop";
        QTest::newRow("then the variable") << ""
                                           << "/env/home"
                                           << "/work/build/bin" << true << data << "/env/home";
        // A whitespace-only option counts as no option. With no variable either, the writable
        // program folder is used.
        QTest::newRow("blank option") << "  "
                                      << ""
                                      << "/work/build/bin" << true << data << "/work/build/bin";
        QTest::newRow("writable build tree") << ""
                                             << ""
                                             << "/work/build/bin" << true << data << "/work/build/bin";
        // A folder that cannot be written falls back to the user folder even outside system
        // prefixes.
        QTest::newRow("read-only folder") << ""
                                          << ""
                                          << "/media/cd/chenglan" << false << data << user;
        QTest::newRow("installed, user") << ""
                                         << ""
                                         << "/usr/bin" << false << data << user;
        // Under /usr the user folder is chosen even when the folder is writable, as for root;
        // /usr/local and /usr/lib below follow the same rule.
        QTest::newRow("installed, root may write") << ""
                                                   << ""
                                                   << "/usr/bin" << true << data << user;
        QTest::newRow("/usr/local as root") << ""
                                            << ""
                                            << "/usr/local/bin" << true << data << user;
        QTest::newRow("/opt copy") << ""
                                   << ""
                                   << "/opt/chenglan" << true << data << "/opt/chenglan";
        QTest::newRow("libexec as root") << ""
                                         << ""
                                         << "/usr/lib/chenglan/bin" << true << data << user;
        // A build tree under /usr/src keeps its own folder, so the /usr rule does not cover every
        // path below /usr.
        QTest::newRow("clone under /usr/src")
            << ""
            << ""
            << "/usr/src/chenglan/build/bin" << true << data << "/usr/src/chenglan/build/bin";
        // A trailing slash on /usr/bin must still be recognised as the system folder.
        QTest::newRow("/usr/bin/ with slash") << ""
                                              << ""
                                              << "/usr/bin/" << true << data << user;
        // The prefix is matched as a whole path component: "/usrdata" shares the letters of "/usr"
        // but is treated as an ordinary writable folder.
        QTest::newRow("/usrdata is not /usr") << ""
                                              << ""
                                              << "/usrdata/chenglan" << true << data << "/usrdata/chenglan";
        // A trailing slash on the data home gives "/data/li/chenglan", with no doubled slash.
        QTest::newRow("XDG_DATA_HOME with slash") << ""
                                                  << ""
                                                  << "/usr/bin" << false << "/data/li/"
                                                  << "/data/li/chenglan";
    }
    void chooseHome() {
        QFETCH(QString, option);
        QFETCH(QString, env);
        QFETCH(QString, appDir);
        QFETCH(bool, writable);
        QFETCH(QString, dataHome);
        QFETCH(QString, expected);
        // Argument order: option, environment value, program folder, whether it is writable, data
        // home.
        QCOMPARE(chooseProgramHome(option, env, appDir, writable, dataHome), expected);
    }

    // The rows expect takeHomeOption to remove "--home VALUE" or "--home=VALUE" from args in
    // place. A bare trailing "--home" fails and leaves args untouched, while an empty "--home=" is
    // removed but still fails.
    void homeOption_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QStringList>("rest");
        QTest::newRow("none") << QStringList{"list"} << true << "" << QStringList{"list"};
        QTest::newRow("separate") << QStringList{"--home", "/a b", "list"} << true << "/a b"
                                  << QStringList{"list"};
        QTest::newRow("joined") << QStringList{"list", "--home=/x"} << true << "/x" << QStringList{"list"};
        QTest::newRow("missing") << QStringList{"list", "--home"} << false << ""
                                 << QStringList{"list", "--home"};
        QTest::newRow("empty joined") << QStringList{"--home="} << false << "" << QStringList{};
    }
    void homeOption() {
        QFETCH(QStringList, args);
        QFETCH(bool, ok);
        QFETCH(QString, home);
        QFETCH(QStringList, rest);
        QString got;
        QCOMPARE(takeHomeOption(args, &got), ok);
        QCOMPARE(got, home);
        QCOMPARE(args, rest);
    }

    // A fresh home gets every default folder, Backup included (the exit backup and the settings
    // window need it); the admin command built in it finds the same home through CHENGLAN_HOME.
    void freshHomeHasEveryFolder() {
        QTemporaryDir tmp;
        // The home has non-ASCII letters and a space, so the folder code must handle such paths.
        const QString home = tmp.path() + "/新的 目录";
        QVERIFY(makeProgramFolders(ProgramDir(home)));
        for (const char* folder : {"data", "GridDB", "Backup"})
            QVERIFY2(QFileInfo(home + "/" + folder).isDir(), folder);

        QTemporaryDir tmp2;
        const QString home2 = tmp2.path() + "/shop";
        // The lock folder is also kept inside the temporary folder so this engine does not share
        // locks with other runs.
        const QMap<QString, QString> env{{"CHENGLAN_HOME", home2}, {"FIREBIRD_LOCK", tmp2.path() + "/lock"}};
        Run r = run("chenglan-admin", {"init"}, env);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // init must create both database files as well as the GridDB and Backup folders.
        for (const char* file : {"data/MUTILDB.FDB", "data/ziZido.FDB", "GridDB", "Backup"})
            QVERIFY2(QFileInfo::exists(home2 + "/" + file), file);
        r = run("chenglan-admin", {"create", "门店"}, env);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = run("chenglan-admin", {"list"}, env);
        // The first tab-separated field of the list output is the name of the account set just
        // created.
        QCOMPARE(r.out.section('\t', 0, 0), QString("门店"));

        QString failed;
        // Folders cannot be created under /proc, so this must fail; the failing path is reported
        // with a trailing slash.
        QVERIFY(!makeProgramFolders(ProgramDir("/proc/no-such-place"), &failed));
        QCOMPARE(failed, QString("/proc/no-such-place/"));
    }

    // Without FIREBIRD_LOCK the engine locks in the user's own folder; an engine that does not
    // answer ends the command with a message naming that folder instead of a wait without end.
    void engineLockFolder() {
        QTemporaryDir tmp;
        const QString home = tmp.path() + "/home";
        const QString runtime = tmp.path() + "/run";
        QVERIFY(QDir().mkpath(runtime));
        QMap<QString, QString> env{{"XDG_RUNTIME_DIR", runtime}};
        Run r = run("chenglan-admin", {"--home", home, "init"}, env);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // With XDG_RUNTIME_DIR set and no FIREBIRD_LOCK, the lock folder is "chenglan-fb" inside
        // the runtime folder.
        const QString own = runtime + "/chenglan-fb";
        QVERIFY(QFileInfo::exists(own + "/fb_init"));
        // The lock folder must not be readable by group or others.
        QCOMPARE(QFileInfo(own).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

        // Without a runtime folder: the cache folder of the home.
        const QString userHome = tmp.path() + "/user";
        // HOME points into the temporary folder and both XDG folders are blank, so the fallback
        // must be HOME/.cache/chenglan/firebird.
        env = {{"HOME", userHome}, {"XDG_RUNTIME_DIR", ""}, {"XDG_CACHE_HOME", ""}};
        r = run("chenglan-admin", {"--home", home, "list"}, env);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(QFileInfo::exists(userHome + "/.cache/chenglan/firebird/fb_init"));

        // A start interrupted in the lock folder: its init lock stays taken.
        QFile init(own + "/fb_init");
        // Holding an exclusive flock on fb_init makes the engine's start wait as if another start
        // had stopped halfway.
        QVERIFY(init.open(QIODevice::ReadWrite));
        QCOMPARE(::flock(init.handle(), LOCK_EX), 0);
        // With a 2-second attach wait, the message must name 2 seconds and the whole run must stay
        // far below the 30 s bound checked below.
        env = {{"XDG_RUNTIME_DIR", runtime}, {"CHENGLAN_ATTACH_TIMEOUT", "2"}};
        r = run("chenglan-admin", {"--home", home, "list"}, env);
        ::flock(init.handle(), LOCK_UN);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.ms < 30000, qPrintable(QString::number(r.ms)));
        // The text reads "the database engine did not respond within 2 seconds".
        QVERIFY2(r.err.contains("数据库引擎在2秒内没有响应"), qPrintable(r.err));
        QVERIFY2(r.err.contains(own), qPrintable(r.err));

        // The environment's own folder is kept (the tests' private servers rely on it).
        const QString given = tmp.path() + "/given";
        // An explicit FIREBIRD_LOCK overrides the runtime folder, and fb_init is made there.
        r = run("chenglan-admin", {"--home", home, "list"}, {{"FIREBIRD_LOCK", given}});
        QCOMPARE(r.code, 0);
        QVERIFY(QFileInfo::exists(given + "/fb_init"));
    }

    // The program's first start in a fresh home named by CHENGLAN_HOME: the folders, the template
    // and the catalogue are made, and the account-set window is the first window (captured by the
    // screenshot hook, which then closes it and so ends the program).
    void programFirstStart() {
        QTemporaryDir tmp;
        const QString home = tmp.path() + "/home";
        const QString runtime = tmp.path() + "/run";
        QVERIFY(QDir().mkpath(runtime));
        // The runtime folder is limited to its owner before the program uses it for its instance
        // lock.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // Removed so the program uses the X display that xvfb-run provides instead of a platform
        // plugin chosen by the caller.
        e.remove("QT_QPA_PLATFORM");
        e.insert("CHENGLAN_HOME", home);
        e.insert("XDG_RUNTIME_DIR", runtime); // the instance lock of this run alone
        e.insert("FIREBIRD_LOCK", tmp.path() + "/lock");
        e.insert("CHENGLAN_SCREENSHOT", tmp.path() + "/shot.png");
        QProcess p;
        p.setProcessEnvironment(e);
        // -a lets xvfb-run pick a free display number; the virtual screen is 1280x1024 at 24-bit
        // depth.
        p.start("xvfb-run",
                {"-a", "-s", "-screen 0 1280x1024x24", qEnvironmentVariable("CHENGLAN_BIN") + "/chenglan"});
        // The run ends only because the screenshot hook closes the first window, so a hang here
        // means that window never appeared.
        QVERIFY2(p.waitForFinished(180000), "the program did not end");
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(p.exitCode() == 0, qPrintable(out + p.readAllStandardError()));
        // The hook prints "screenshot" and the window's object name; frmSelectDB must be the first
        // window shown.
        QVERIFY2(out.contains("screenshot frmSelectDB "), qPrintable(out));
        QVERIFY(QFileInfo(tmp.path() + "/shot.png").size() > 0);
        for (const char* file : {"data/MUTILDB.FDB", "data/ziZido.FDB", "GridDB", "Backup"})
            QVERIFY2(QFileInfo::exists(home + "/" + file), file);
    }

    void helpNeedsNoDisplay() {
        for (const char* program : {"chenglan", "chenglan-admin"}) {
            // With no display and no platform set, --help must still exit 0 and mention the --home
            // option.
            const Run r = run(program, {"--help"}, {{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ""}});
            QCOMPARE(r.code, 0);
            QVERIFY2(r.out.contains("--home"), qPrintable(program));
        }
        // --home with no value is a usage error with exit code 2, reached without a display.
        const Run r = run("chenglan", {"--home"}, {{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ""}});
        QCOMPARE(r.code, 2);
    }
};

// Runs the tests without a GUI application, so only the child started through xvfb-run needs a
// display.
QTEST_GUILESS_MAIN(TstProgramHome)
#include "tst_programhome.moc"
