// Backup and restore of account sets: the menu and exit operations of local mode on a real
// embedded database, the headless commands, and LAN backup and cloud download against the real
// chenglan-server with a private Firebird server.
#include "core/Fbz.h"
#include "core/IniFile.h"
#include "core/ScriptedPrompter.h"
#include "core/ServiceKey.h"
#include "core/TextCodec.h"
#include "data/driver/FbDatabase.h"
#include "data/sets/Backup.h"
#include "data/sets/BackupCandidate.h"
#include "support/DamagedDatabase.h"
#include "support/DirService.h"
#include "support/FbServer.h"
#include "support/Session.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace cl;
using Kind = ScriptedPrompter::Kind;

namespace {

// Counts the `TABLE_EX2` rows whose `FIELD04` equals the bound `:t`. Each test inserts a row with
// a distinctive `FIELD04` text, so a count of 1 or 0 shows whether a backup or restore kept that
// state.
const QString kMarker = QStringLiteral("SELECT COUNT(*) FROM TABLE_EX2 WHERE FIELD04 = :t");

// Opens its own connection to the given database file, so it reads a backup copy or a restored
// file independently of the session's connection. The result is the `kMarker` count for `text`.
int markerCount(const QString& fdb, const QString& text) {
    db::Connection c;
    db::ConnectParams p;
    p.database = fdb;
    c.open(p);
    return db::Query::scalar(c, kMarker, {{"t", text}}).toInt();
}

// Lists only regular files, sorted by name. The `QStringList` comparisons below depend on this
// order, for example "a.FDB" before "a.FDB.restore".
QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

// From a packed backup: "short.fdb", its first 60 %, and "damaged.fdb", whole but with three
// data pages of a user table overwritten after their page header.
void writeDamagedCopies(const QString& fbzFile, const QString& dir) {
    // The file is read inside its own scope so that the `QFile` is closed before its bytes are
    // used.
    QByteArray bytes;
    {
        QFile f(fbzFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        bytes = f.readAll();
    }
    // The unpacked bytes are the base of both damaged copies, so the unpack must succeed first.
    QVERIFY(fbz::unpackStream(bytes));
    QFile cut(dir + "/short.fdb");
    QVERIFY(cut.open(QIODevice::WriteOnly));
    cut.write(cltest::truncatedDatabase(bytes));
    const QByteArray damagedBytes = cltest::damagedDataPages(bytes);
    // An empty result would mean no damaged copy could be made, and the "damaged pages" restore
    // case would then test nothing.
    QVERIFY(!damagedBytes.isEmpty());
    QFile damaged(dir + "/damaged.fdb");
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write(damagedBytes);
}

// The directory holding `chenglan-admin` comes from `CHENGLAN_BIN` when that is set. Otherwise it
// is the directory of this test binary.
QString bin() {
    return qEnvironmentVariable("CHENGLAN_BIN", QCoreApplication::applicationDirPath());
}

} // namespace

// Each private slot is one QtTest case, and each `_data` slot feeds rows to the slot of the same
// name without the suffix. The cases build their own account sets through `cltest::Session` or
// `cltest::ProgramFixture`, queue dialog answers on a `ScriptedPrompter`, and check the prompts,
// the files left behind and the rows seen through `kMarker`.
class TstBackup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the name chosen in the dialog, the expected plain copy and the expected
    // packed file. A name without a `.fdb` suffix gets ".FDB" appended: "/b/monday" gives
    // "/b/monday.FDB". A `.fdb` suffix in any case is kept and replaced by ".fbz" for the packed
    // file. ".fbz" is not treated as a suffix, so "monday.fbz" gives "monday.fbz.FDB" and
    // "monday.fbz.fbz".
    void menuBackupNames_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("copy");
        QTest::addColumn<QString>("packed");
        QTest::newRow("monday") << "/b/monday"
                                << "/b/monday.FDB"
                                << "/b/monday.fbz";
        QTest::newRow("monday.fdb") << "/b/monday.fdb"
                                    << "/b/monday.fdb"
                                    << "/b/monday.fbz";
        QTest::newRow("MONDAY.FDB") << "/b/MONDAY.FDB"
                                    << "/b/MONDAY.FDB"
                                    << "/b/MONDAY.fbz";
        QTest::newRow("monday.fbz") << "/b/monday.fbz"
                                    << "/b/monday.fbz.FDB"
                                    << "/b/monday.fbz.fbz";
    }
    // Only the pure name derivation is checked here, with no file system access.
    void menuBackupNames() {
        QFETCH(QString, chosen);
        QFETCH(QString, copy);
        QFETCH(QString, packed);
        const backup::BackupNames n = backup::menuBackupNames(chosen);
        QCOMPARE(n.copy, copy);
        QCOMPARE(n.packed, packed);
    }

    // A backup taken while the session has the account set open holds the row written just
    // before it, leaves only the packed file and the session connected.
    void menuBackupWhileOpenIsConsistent() {
        cltest::Session s(QStringLiteral("monday"));
        QVERIFY(s.connected().ok());
        // The row is written through the session just before the backup. The check after unpacking
        // then shows that the copy sees committed data of the open session.
        s.exec("INSERT INTO TABLE_EX2 (FIELD02, FIELD04) VALUES ('t', 'just before')");
        db::Query open(s.dm().conn());
        // The query object stays alive for the whole test, so the backup runs while a cursor on
        // the same connection is still open.
        open.exec(QStringLiteral("SELECT * FROM TABLE_EX2")); // a grid with an open cursor
        QTemporaryDir out;
        ScriptedPrompter prompts;
        prompts.pushFile(out.filePath("monday"));
        // A true result means the backup was made and checked. The following lines check the final
        // prompt and the title of the first prompt.
        QVERIFY(backup::menuBackup(s.dm())); // made and checked
        QCOMPARE(prompts.last().text, QStringLiteral("已成功备份当前账套。"));
        QCOMPARE(prompts.entries().first().title, QStringLiteral("备份当前帐套"));
        // Only the packed file may remain in the chosen directory; the intermediate ".FDB" copy
        // must be gone.
        QCOMPARE(filesIn(out.path()), QStringList{"monday.fbz"});
        QVERIFY(fbz::unpackFile(out.filePath("monday.fbz"), out.filePath("check.fdb")));
        QCOMPARE(markerCount(out.filePath("check.fdb"), "just before"), 1);
        // Both checks confirm that the backup neither closed nor disturbed the session's
        // connection.
        QVERIFY(s.dm().conn().isOpen());
        QCOMPARE(s.count(kMarker, {{"t", "just before"}}), 1);
    }

    // Every backup that was not made says so to its caller (the initialisation window clears
    // nothing then): cancelled, name taken, account set in use, source gone, cloud mode.
    void menuBackupRefusals() {
        // Each block below uses its own prompter, so `last()`, `entries()` and `messages()` see
        // only that case's prompts.
        cltest::Session s(QStringLiteral("tuesday"));
        QTemporaryDir out;
        {
            ScriptedPrompter prompts;
            // An empty file name stands for the cancelled dialog. The expected result is false
            // with no message and no file written.
            prompts.pushFile(QString()); // the file dialog cancelled
            QVERIFY(!backup::menuBackup(s.dm()));
            QCOMPARE(prompts.messages().size(), 0);
            QCOMPARE(filesIn(out.path()), QStringList{});
        }
        {
            // The copy's name is taken: nothing is overwritten.
            QFile taken(out.filePath("tuesday.FDB"));
            // This pre-creates "tuesday.FDB", which the name "tuesday" maps to per
            // `menuBackupNames`, with known content. The Error prompt and the unchanged "mine"
            // bytes show that the existing file was refused rather than overwritten.
            QVERIFY(taken.open(QIODevice::WriteOnly));
            taken.write("mine");
            taken.close();
            ScriptedPrompter prompts;
            prompts.pushFile(out.filePath("tuesday"));
            QVERIFY(!backup::menuBackup(s.dm()));
            QCOMPARE(prompts.last().kind, Kind::Error);
            QCOMPARE(prompts.last().text,
                     QStringLiteral("数据备份失败，可能指定目录下已存在相同文件名的数据文件。"));
            QVERIFY(taken.open(QIODevice::ReadOnly));
            QCOMPARE(taken.readAll(), QByteArray("mine"));
            QVERIFY(s.dm().conn().isOpen());
        }
        {
            // A second attachment could hold unwritten pages: no copy is taken.
            db::Connection other;
            // A second attachment to the same account set file, opened by this process, makes the
            // set count as in use. It lasts until the block ends.
            db::ConnectParams p;
            p.database = s.dm().programDir().accountSetFile("tuesday");
            other.open(p);
            ScriptedPrompter prompts;
            prompts.pushFile(out.filePath("other"));
            QVERIFY(!backup::menuBackup(s.dm()));
            QCOMPARE(prompts.last().kind, Kind::Error);
            // Neither the packed file nor the plain copy may exist after the refusal.
            QVERIFY(!QFile::exists(out.filePath("other.fbz")));
            QVERIFY(!QFile::exists(out.filePath("other.FDB")));
        }
        {
            ScriptedPrompter prompts;
            // Pointing the session at a set name with no file makes the source missing. No file is
            // queued, so this message is expected without a file dialog answer. The name is
            // restored afterwards for the cloud case.
            s.dm().accountSetName = QStringLiteral("gone");
            QVERIFY(!backup::menuBackup(s.dm()));
            QCOMPARE(prompts.last().text, QStringLiteral("源数据文件已经不存在，备份数据失败"));
            s.dm().accountSetName = QStringLiteral("tuesday");
        }
        {
            // Cloud mode has no menu backup.
            ScriptedPrompter prompts;
            // In cloud mode the call must return false before any prompt at all, so the prompter
            // records no entries.
            s.dm().settings().dbType = sysset::DbTypeCloud;
            QVERIFY(!backup::menuBackup(s.dm()));
            QCOMPARE(prompts.entries().size(), 0);
        }
    }

    void exitBackupLocal() {
        cltest::Session s(QStringLiteral("wed"));
        s.exec("INSERT INTO TABLE_EX2 (FIELD02, FIELD04) VALUES ('t', 'at exit')");
        QTemporaryDir autoDir;
        // The backup directory is given with a trailing "/ ". The packed file is still expected
        // directly inside `autoDir`, so the space must not become part of the path.
        s.dm().settings().autoDir = autoDir.path() + QStringLiteral("/ ");
        ScriptedPrompter prompts;
        // A fixed time makes the file name predictable: 2024-05-06 07:08:09 becomes "2024-05-06
        // 07_08_09.fbz", with underscores in place of colons.
        backup::exitBackup(s.dm(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
        const QString packed = autoDir.filePath("2024-05-06 07_08_09.fbz");
        QCOMPARE(prompts.last().text,
                 QStringLiteral("数据已成功备份至：") + QDir::toNativeSeparators(packed));
        QCOMPARE(filesIn(autoDir.path()), QStringList{"2024-05-06 07_08_09.fbz"});
        QVERIFY(fbz::unpackFile(packed, autoDir.filePath("x.fdb")));
        // The unpacked exit backup must contain the row inserted just before it.
        QCOMPARE(markerCount(autoDir.filePath("x.fdb"), "at exit"), 1);

        // A backup directory that does not exist gives the message asking for a new directory, and
        // no backup is made.
        s.dm().settings().autoDir = autoDir.filePath("missing");
        prompts.clear();
        backup::exitBackup(s.dm(), QDateTime::currentDateTime());
        QCOMPARE(prompts.last().text,
                 QStringLiteral("指定的备份目录不存在，请在系统管理-系统设置窗口重新设置备份目录。"));
    }

    // The same saved state is restored from a plain ".fdb" and from a packed ".fbz" file.
    void restore_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow(".fdb copied") << "fdb";
        QTest::newRow(".fbz unpacked") << "fbz";
    }
    void restore() {
        QFETCH(QString, kind);
        cltest::Session s(QStringLiteral("thu"));
        s.exec("INSERT INTO TABLE_EX2 (FIELD02, FIELD04) VALUES ('t', 'old state')");
        QTemporaryDir out;
        // `saved` is the file the restore will read: "saved.fdb" or "saved.fbz" depending on the
        // row.
        const QString saved = out.filePath("saved." + kind);
        {
            ScriptedPrompter prompts;
            prompts.pushFile(out.filePath("saved"));
            // The backup always produces "saved.fbz". For the fdb row it is unpacked to
            // "saved.fdb" and the packed file removed, so exactly one source file lies in `out`.
            backup::menuBackup(s.dm());
            QCOMPARE(prompts.last().kind, Kind::Info);
            if (kind == "fdb") {
                QVERIFY(fbz::unpackFile(out.filePath("saved.fbz"), saved));
                QFile::remove(out.filePath("saved.fbz"));
            }
        }
        // This row is written after the backup, so a successful restore must remove it.
        s.exec("INSERT INTO TABLE_EX2 (FIELD02, FIELD04) VALUES ('t', 'new state')");
        const QString dataDir = s.dm().programDir().dataDir();
        const QString fdb = s.dm().programDir().accountSetFile("thu");
        // The data directory listing is taken before the leftover below is created. The later
        // equality therefore also checks that the leftover was removed.
        const QStringList dataFiles = filesIn(dataDir);
        // The file keeps its mode; what a killed restore left is removed.
        QVERIFY(QFile::setPermissions(fdb, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadGroup | QFileDevice::WriteGroup));
        // The name imitates a temporary file left by a killed restore: the account set file name,
        // ".restore" and digits.
        QFile left(fdb + ".restore12345678");
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.close();
        ScriptedPrompter prompts;
        // The chosen name carries trailing spaces. The confirmation text is expected with `saved`
        // alone, so the name must be trimmed before use.
        prompts.pushFile(saved + "  ");
        // The queued answer confirms the replacement question that follows the file dialog.
        prompts.pushAnswer(true);
        backup::menuRestore(s.dm());
        QCOMPARE(prompts.entries().first().title, QStringLiteral("恢复当前帐套文件"));
        // Entry 0 is the file dialog, whose title is checked above, and entry 1 is the
        // confirmation naming the file and the set "thu".
        QCOMPARE(prompts.entries().at(1).text,
                 QStringLiteral("确定要用备份文件“%1”恢复账套“thu”吗？该账套现有的数据将被替换，不能撤销。").arg(saved));
        QCOMPARE(prompts.last().text, QStringLiteral("数据恢复成功，请重新启动本软件。"));
        QCOMPARE(filesIn(dataDir), dataFiles);                       // no temporary file left
        // `QFileDevice`'s User, Group and Other bits are 0x700, 0x070 and 0x007, so the mask drops
        // the Owner bits. 0x0660 is ReadUser|WriteUser|ReadGroup|WriteGroup, matching the
        // rw-rw---- mode set above on the restored file.
        QCOMPARE(QFile::permissions(fdb) & 0x0777, QFileDevice::Permissions(0x0660));
        QCOMPARE(filesIn(out.path()), QStringList{"saved." + kind}); // nothing unpacked beside it
        // After the restore the session's connection is still open and sees the saved state: the
        // "old state" row, no "new state" row and one restore log entry.
        QVERIFY(s.dm().conn().isOpen());
        QCOMPARE(s.count(kMarker, {{"t", "old state"}}), 1);
        QCOMPARE(s.count(kMarker, {{"t", "new state"}}), 0);
        QCOMPARE(s.count(kMarker, {{"t", QStringLiteral("执行账套恢复操作")}}), 1);
    }

    // Every failing or declined restore leaves the account set as it was, with no temporary file,
    // and still writes the log entry.
    void restoreFailureKeepsAccountSet_data() {
        // Each row gives the file chosen (empty for a cancelled dialog), the answer to the
        // confirmation and the expected start of the last message (empty for no message).
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("cancelled") << QString() << true << QString();
        QTest::newRow("missing") << "missing.fbz" << true << QStringLiteral("源文件不存在。");
        // For "answered no" the last prompt is the confirmation itself, so only its opening text
        // is expected.
        QTest::newRow("answered no") << "full.fbz" << false << QStringLiteral("确定要用备份文件");
        QTest::newRow("damaged midway") << "cut.fbz" << true << QStringLiteral("恢复失败。");
        QTest::newRow("not an account set (packed)") << "other.fbz" << true << QStringLiteral("恢复失败。");
        QTest::newRow("not an account set (plain)") << "catalogue.fdb" << true << QStringLiteral("恢复失败。");
        QTest::newRow("truncated database") << "short.fdb" << true
                                            << QStringLiteral("恢复失败。数据库文件不完整（大小与文件头不符）。");
        QTest::newRow("damaged pages") << "damaged.fdb" << true << QStringLiteral("恢复失败。数据库校验发现错误。");
        QTest::newRow("in use") << "full.fbz" << true << QStringLiteral("恢复失败。该账套正在使用中");
    }
    void restoreFailureKeepsAccountSet() {
        QFETCH(QString, file);
        QFETCH(bool, answer);
        QFETCH(QString, message);
        cltest::Session s(QStringLiteral("fri"));
        s.exec("INSERT INTO TABLE_EX2 (FIELD02, FIELD04) VALUES ('t', 'keep me')");
        QTemporaryDir out;
        {
            ScriptedPrompter prompts;
            prompts.pushFile(out.filePath("full"));
            backup::menuBackup(s.dm());
            // "cut.fbz" keeps the first two thirds of a valid packed backup; for a 900-byte file
            // that is 600 bytes. It is broken partway through its data.
            QFile full(out.filePath("full.fbz"));
            QVERIFY(full.open(QIODevice::ReadOnly));
            const QByteArray bytes = full.readAll();
            QFile cut(out.filePath("cut.fbz"));
            QVERIFY(cut.open(QIODevice::WriteOnly));
            cut.write(bytes.left(bytes.size() * 2 / 3));
        }
        // "other.fbz" and "catalogue.fdb" hold the program's catalogue database, which is a valid
        // database but not an account set.
        QVERIFY(fbz::packFile(s.dm().programDir().catalogueFile(), out.filePath("other.fbz")));
        QVERIFY(QFile::copy(s.dm().programDir().catalogueFile(), out.filePath("catalogue.fdb")));
        writeDamagedCopies(out.filePath("full.fbz"), out.path());
        const QString dataDir = s.dm().programDir().dataDir();
        const QStringList dataFiles = filesIn(dataDir);
        // `holder` is declared outside the `if` so that, for the "in use" row, its attachment
        // stays open during the restore until `close()` below.
        db::Connection holder; // another attachment of this process
        if (QTest::currentDataTag() == QLatin1String("in use")) {
            db::ConnectParams p;
            p.database = s.dm().programDir().accountSetFile("fri");
            holder.open(p);
        }

        ScriptedPrompter prompts;
        // An empty row value becomes an empty name, which the prompter treats as a cancelled file
        // dialog.
        prompts.pushFile(file.isEmpty() ? QString() : out.filePath(file));
        prompts.pushAnswer(answer);
        backup::menuRestore(s.dm());
        if (message.isEmpty())
            QCOMPARE(prompts.messages().size(), 0);
        else
            QVERIFY2(prompts.last().text.startsWith(message), qPrintable(prompts.last().text));
        holder.close();
        // The data directory must list exactly the files it had before, so no temporary file may
        // remain after any failure.
        QCOMPARE(filesIn(dataDir), dataFiles);
        QCOMPARE(s.count(kMarker, {{"t", "keep me"}}), 1);
        // Even a cancelled, declined or failed restore must write exactly one restore log entry
        // into the kept account set.
        QCOMPARE(s.count(kMarker, {{"t", QStringLiteral("执行账套恢复操作")}}), 1);
    }

    // What a killed restore left is removed; the file of a restore still running is not.
    void restoreLeftovers() {
        QTemporaryDir dir;
        // This name uses this process's own pid before the underscore, so it stands for a restore
        // still running and must be kept.
        const QString running = QStringLiteral("a.FDB.restore%1_123").arg(QCoreApplication::applicationPid());
        for (const QString& name : {QStringLiteral("a.FDB.restore99999999_42"), QStringLiteral("b.fdb.restore77"),
                                    running, QStringLiteral("a.FDB"), QStringLiteral("a.FDB.restore"),
                                    QStringLiteral("notes.restore12")}) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // Two files are removed: "a.FDB.restore99999999_42" and "b.fdb.restore77". Kept are the
        // account set file itself, ".restore" with no digits, the running restore's file and
        // "notes.restore12", whose base name lacks an fdb suffix.
        QCOMPARE(backup::removeRestoreLeftovers(dir.path()), 2);
        QCOMPARE(filesIn(dir.path()),
                 (QStringList{"a.FDB", "a.FDB.restore", running, "notes.restore12"}));
    }

    void networkModesDoNotRestore() {
        cltest::Session s(QStringLiteral("sat"));
        // In LAN mode, restore only shows the hint to restore on the server side and never opens a
        // file dialog.
        s.dm().settings().dbType = sysset::DbTypeLan;
        ScriptedPrompter prompts;
        backup::menuRestore(s.dm());
        QCOMPARE(prompts.last().text,
                 QStringLiteral("提示：网络版请在服务器端的帐套管理程序中恢复帐套信息。"));
        QCOMPARE(prompts.count(Kind::OpenFile), 0);
    }

    // The headless commands; a restore process killed while it writes leaves the account set.
    void adminBackupRestoreAndKill() {
        cltest::ProgramFixture program;
        program.addAccountSet(QStringLiteral("nightly"));
        const QString fdb = program.dir().accountSetFile("nightly");
        {
            // The connection lives only in this block, so it is closed before the external command
            // attaches to the file.
            db::Connection c;
            db::ConnectParams p;
            p.database = fdb;
            c.open(p);
            db::Query(c).exec("INSERT INTO TABLE_EX2 (FIELD02, FIELD04) VALUES ('t', 'nightly row')");
        }
        QTemporaryDir out;
        QProcess admin;
        admin.start(bin() + "/chenglan-admin",
                    {"--home", program.path(), "backup", "nightly", out.filePath("n")});
        // The command runs as a separate process; its standard error is printed when the exit code
        // is not 0.
        QVERIFY(admin.waitForFinished(60000));
        QVERIFY2(admin.exitCode() == 0, admin.readAllStandardError().constData());
        QCOMPARE(filesIn(out.path()), QStringList{"n.fbz"});

        // Refused while this process has the set open (the command is another engine).
        {
            // This process's attachment makes the set in use for the external command, which must
            // exit with code 1 and the in-use message.
            db::Connection holder;
            db::ConnectParams p;
            p.database = fdb;
            holder.open(p);
            admin.start(bin() + "/chenglan-admin",
                        {"--home", program.path(), "restore", "nightly", out.filePath("n.fbz")});
            QVERIFY(admin.waitForFinished(60000));
            QCOMPARE(admin.exitCode(), 1);
            const QString err = QString::fromUtf8(admin.readAllStandardError());
            QVERIFY2(err.contains(QStringLiteral("恢复失败。该账套正在使用中")), qPrintable(err));
        }
        admin.start(bin() + "/chenglan-admin",
                    {"--home", program.path(), "restore", "nightly", out.filePath("n.fbz")});
        QVERIFY(admin.waitForFinished(60000));
        QVERIFY2(admin.exitCode() == 0, admin.readAllStandardError().constData());
        // The restore from "n.fbz" brings back the state with "nightly row".
        QCOMPARE(markerCount(fdb, "nightly row"), 1);

        // A large packed file keeps the restore busy; kill it once its temporary file appears.
        {
            QFile big(out.filePath("big.fdb"));
            QVERIFY(big.open(QIODevice::WriteOnly));
            // 400 blocks of 1 << 20 bytes give a 400 MiB file, so unpacking it keeps the restore
            // busy long enough to kill it.
            const QByteArray block(1 << 20, 'z');
            for (int i = 0; i < 400; ++i)
                big.write(block);
        }
        QVERIFY(fbz::packFile(out.filePath("big.fdb"), out.filePath("big.fbz")));
        const QStringList before = filesIn(program.dir().dataDir());
        admin.start(bin() + "/chenglan-admin",
                    {"--home", program.path(), "restore", "nightly", out.filePath("big.fbz")});
        QVERIFY(admin.waitForStarted());
        QDeadlineTimer deadline(20000);
        bool seen = false;
        while (!deadline.hasExpired() && admin.state() == QProcess::Running) {
            // A file count above `before` means the restore's temporary file has appeared in the
            // data directory. The loop polls every 2 ms for up to 20 s.
            if (filesIn(program.dir().dataDir()).size() > before.size()) {
                seen = true;
                break;
            }
            QThread::msleep(2);
        }
        admin.kill();
        admin.waitForFinished();
        QVERIFY2(seen, "the restore ended before it could be killed");
        // Killed while writing its temporary file, the restore must have left the account set with
        // its row.
        QCOMPARE(markerCount(fdb, "nightly row"), 1);
        // The next restore removes what the killed one left.
        QVERIFY(filesIn(program.dir().dataDir()).size() > before.size());
        admin.start(bin() + "/chenglan-admin",
                    {"--home", program.path(), "restore", "nightly", out.filePath("n.fbz")});
        QVERIFY(admin.waitForFinished(60000));
        QVERIFY2(admin.exitCode() == 0, admin.readAllStandardError().constData());
        QCOMPARE(filesIn(program.dir().dataDir()), before);
    }

    // LAN backup and cloud download through the real service and a private Firebird server.
    void serverBackupAndDownload() {
        QString why;
        // The case fails with the given reason when no Firebird server is installed or it cannot
        // be started.
        QVERIFY2(cltest::FbServer::installed(&why), qPrintable(why));
        cltest::FbServer server;
        QVERIFY2(server.start(&why), qPrintable(why));
        const QString folder = server.dataDir() + '/';
        cltest::Session s(QStringLiteral("总店"));
        s.exec("INSERT INTO TABLE_EX2 (FIELD02, FIELD04) VALUES ('t', 'on the server')");
        // The session's set, holding the "on the server" row, is copied into the server's data
        // folder, where the service looks up account sets by name.
        QVERIFY(QFile::copy(s.dm().programDir().accountSetFile(QStringLiteral("总店")), folder + "总店.FDB"));
        cltest::DirService service(folder);
        service.setFirebird(server);
        QVERIFY2(service.start(&why), qPrintable(why));
        backup::SessionOptions options;
        // `options` is reused by every server call below; later cases add progress callbacks to
        // it.
        options.servicePort = service.port();
        s.dm().settings().serviceKey = servicekey::toStored(QStringLiteral("TestKey, KeyOfTests"));

        // LAN: only the code "admin" exactly.
        s.dm().settings().dbType = sysset::DbTypeLan;
        // The address carries surrounding spaces. The LAN backups that later succeed with it show
        // that it is trimmed.
        s.dm().settings().serverIP = QStringLiteral(" 127.0.0.1 ");
        // The operator code must be "admin" exactly, so "Admin" is refused before the service is
        // contacted.
        s.dm().userCode = QStringLiteral("Admin");
        ScriptedPrompter prompts;
        QVERIFY(!backup::menuBackup(s.dm(), options));
        QCOMPARE(prompts.last().text, QStringLiteral("请使用admin管理员帐号备份。"));
        s.dm().userCode = QStringLiteral("admin");
        // The service's refusal and an unreachable service are not backups.
        s.dm().accountSetName = QStringLiteral("分店");
        QVERIFY(!backup::menuBackup(s.dm(), options));
        QVERIFY2(prompts.last().text.startsWith(QStringLiteral("备份失败：账套不存在")),
                 qPrintable(prompts.last().text));
        s.dm().accountSetName = QStringLiteral("总店");
        {
            backup::SessionOptions nowhere;
            // Port 1 has no service, so the call fails with a Notice prompt instead of an error
            // from the service.
            nowhere.servicePort = 1;
            QVERIFY(!backup::menuBackup(s.dm(), nowhere));
            QCOMPARE(prompts.last().kind, Kind::Notice);
        }
        // None of the refused or failed calls may have left a file in the service's backup folder.
        QCOMPARE(filesIn(service.backupFolder()).size(), 0);
        backup::exitBackup(s.dm(), QDateTime::currentDateTime(), options);
        QVERIFY2(prompts.last().text.startsWith(QStringLiteral("账套已成功备份至服务器：")),
                 qPrintable(prompts.last().text));
        const QStringList made = filesIn(service.backupFolder());
        QCOMPARE(made.size(), 1);
        // The single file made by the exit backup is unpacked next to the program files to check
        // that it holds the server's row.
        QVERIFY(fbz::unpackFile(service.backupFolder() + made[0], s.dm().programDir().path() + "lan.fdb"));
        QCOMPARE(markerCount(s.dm().programDir().path() + "lan.fdb", "on the server"), 1);

        // Names that are not plain file names are refused by the service.
        for (const QString& bad : {QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral("..")}) {
            // `requestServerBackup` is called directly with names containing path parts. Each
            // reply must be the invalid-name refusal, and no file may be added.
            const QString reply = backup::requestServerBackup(service.host(), service.port(),
                                                              cltest::DirService::testKey(), bad, 20000);
            QVERIFY2(reply.startsWith(QStringLiteral("备份失败：账套名称不合法")), qPrintable(reply));
        }
        QCOMPARE(filesIn(service.backupFolder()).size(), 1);

        // Cloud: downloaded in chunks with progress, kept packed and restorable.
        QTemporaryDir autoDir;
        s.dm().settings().dbType = sysset::DbTypeCloud;
        s.dm().settings().autoDir = autoDir.path();
        s.dm().settings().ukey = base64EncodeText(QStringLiteral("a b c 127.0.0.1 pw"));
        QList<qint64> steps;
        qint64 total = 0;
        QList<bool> shown;
        // The progress callback records every received byte count and the total. `showProgress`
        // records each change of visibility of the progress display.
        options.progress = [&](qint64 received, qint64 all) {
            steps << received;
            total = all;
        };
        options.showProgress = [&](bool visible) { shown << visible; };
        prompts.clear();
        const QDateTime now(QDate(2024, 1, 2), QTime(3, 4, 5));
        backup::exitBackup(s.dm(), now, options);
        // The downloaded file is named from the account set name and the time: 2024-01-02 03:04:05
        // becomes "Dbak20240102030405".
        const QString file = autoDir.filePath(QStringLiteral("DBK_总店_Dbak20240102030405.fbz"));
        QCOMPARE(prompts.last().text, QStringLiteral("数据已成功下载至：") + QDir::toNativeSeparators(file));
        // The progress display is shown once and hidden once, in that order.
        QCOMPARE(shown, (QList<bool>{true, false}));
        // A total above `DownloadChunk` proves that the download needed more than one chunk. The
        // last step equalling the total and the file size shows that every byte was received.
        QVERIFY(total > backup::DownloadChunk); // several chunks
        QCOMPARE(steps.last(), total);
        QCOMPARE(QFileInfo(file).size(), total);
        QCOMPARE(filesIn(autoDir.path()).size(), 1);
        QVERIFY(fbz::unpackFile(file, autoDir.filePath("c.fdb")));
        QCOMPARE(markerCount(autoDir.filePath("c.fdb"), "on the server"), 1);
        // The folder still holds only the earlier LAN backup, so the copy made for the download
        // was removed by the service.
        QCOMPARE(filesIn(service.backupFolder()).size(), 1); // the service removed its own copy

        // Operator code in another case: refused before anything is asked.
        s.dm().userCode = QStringLiteral("Admin");
        prompts.clear();
        // With "Admin" the exit backup is refused before any prompt of the download, so the
        // refusal is the last message.
        backup::exitBackup(s.dm(), now, options);
        QCOMPARE(prompts.last().text, QStringLiteral("请使用admin管理员帐号备份。"));

        // A LAN backup from the menu that the service made.
        s.dm().userCode = QStringLiteral("admin");
        s.dm().settings().dbType = sysset::DbTypeLan;
        // A menu backup in LAN mode that the service completes returns true and adds a second file
        // to the backup folder.
        QVERIFY(backup::menuBackup(s.dm(), options));
        QVERIFY2(prompts.last().text.startsWith(QStringLiteral("账套已成功备份至服务器：")),
                 qPrintable(prompts.last().text));
        QCOMPARE(filesIn(service.backupFolder()).size(), 2);

        const QStringList log = service.log();
        // The service log must show exactly one refusal of "../x" and exactly one completed
        // download job for the set.
        QVERIFY2(log.filter(QStringLiteral(" bak ../x refused: 账套名称不合法")).size() == 1, qPrintable(log.join('\n')));
        QVERIFY2(log.filter(QStringLiteral(" DBK 总店 done at")).size() == 1, qPrintable(log.join('\n')));
    }

};

// Runs the test class with a core application only, so no GUI is created.
QTEST_GUILESS_MAIN(TstBackup)
#include "tst_backup.moc"
