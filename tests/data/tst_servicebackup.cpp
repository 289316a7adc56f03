// Snapshots of the directory service (chenglan-server with a private Firebird server) under
// concurrency and at shutdown: two clients downloading two account sets at once each get their
// own; old backups are pruned; SIGTERM during a backup ends the service with status 0 and no
// partial file, also after the Firebird client library has been in use; the daily backup of
// every account set at its time of day, its pruning, and its failure told to an admin.
#include "core/Fbz.h"
#include "core/ServiceKey.h"
#include "data/driver/FbDatabase.h"
#include "data/sets/Backup.h"
#include "support/ClosedPort.h"
#include "support/DirService.h"
#include "support/FbServer.h"
#include "support/ProgramFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <thread>

using namespace cl;
using cltest::DirService;

namespace {

const QString kMarker = QStringLiteral("SELECT COUNT(*) FROM TABLE_EX2 WHERE FIELD04 = :t");

db::ConnectParams local(const QString& fdb) {
    db::ConnectParams p;
    p.database = fdb;
    return p;
}

void mark(const QString& fdb, const QString& text) {
    db::Connection c;
    c.open(local(fdb));
    db::Query(c).exec(QStringLiteral("INSERT INTO TABLE_EX2 (FIELD02, FIELD04) VALUES ('t', :t)"), {{"t", text}});
}

int marks(const QString& fdb, const QString& text) {
    db::Connection c;
    c.open(local(fdb));
    return db::Query::scalar(c, kMarker, {{"t", text}}).toInt();
}

void fill(const QString& fdb, int rows) {
    db::Connection c;
    c.open(local(fdb));
    QString uuids = QStringLiteral("UUID_TO_CHAR(GEN_UUID())");
    for (int i = 1; i < 10; ++i)
        uuids += QStringLiteral(" || UUID_TO_CHAR(GEN_UUID())");
    db::Query(c).exec(QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
                                     "INSERT INTO TABLE_EX2 (FIELD02, FIELD03) VALUES ('f', %2); i = i + 1; "
                                     "END END")
                          .arg(rows)
                          .arg(uuids));
}

QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A Firebird server holding the account sets `names` (each marked with its own name) and the
// service in front of it.
struct Fixture {
    cltest::FbServer server;
    cltest::ProgramFixture program;
    std::unique_ptr<DirService> service;
    QString folder;
    // Rows of filler (about 360 bytes each, no two alike) put into every set, so that a backup
    // takes long enough to be caught while it runs.
    int fillerRows = 0;
    // Seconds from the service's start to its daily backup (DailyBackup); 0 for none.
    int dailyInSeconds = 0;
    // Files put into the backup folder before the service starts.
    QStringList planted;

    bool start(const QStringList& names, const QStringList& settings, QString* why) {
        if (!cltest::FbServer::installed(why) || !server.start(why)) return false;
        folder = server.dataDir() + '/';
        for (const QString& name : names) {
            program.addAccountSet(name);
            const QString fdb = program.dir().accountSetFile(name);
            mark(fdb, name);
            if (fillerRows > 0) fill(fdb, fillerRows);
            if (!QFile::copy(fdb, folder + name + ".FDB")) return false;
        }
        service = std::make_unique<DirService>(folder);
        service->setFirebird(server);
        for (const QString& line : settings)
            service->addSetting(line);
        QDir().mkpath(service->backupFolder());
        for (const QString& file : planted) {
            QFile f(service->backupFolder() + file);
            if (!f.open(QIODevice::WriteOnly) || f.write("old") != 3) return false;
        }
        if (dailyInSeconds > 0)
            service->addSetting(
                QStringLiteral("DailyBackup=") +
                QTime::currentTime().addSecs(dailyInSeconds).toString(QStringLiteral("HH:mm:ss")));
        return service->start(why);
    }
    // Waits until the service's log has a line containing `text`.
    bool waitForLog(const QString& text, int ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            if (!service->log().filter(text).isEmpty()) return true;
            QThread::msleep(100);
        }
        return false;
    }
    QString bak(const QString& name) {
        return backup::requestServerBackup(service->host(), service->port(), DirService::testKey(), name, 60000);
    }
};

} // namespace

class TstServiceBackup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Rounds of two downloads at the same moment, one per account set: each client unpacks the
    // set it asked for, and no work file stays behind.
    void concurrentDownloadsGetTheirOwnSet() {
        Fixture fx;
        QString why;
        QVERIFY2(fx.start({QStringLiteral("甲店"), QStringLiteral("乙店")}, {}, &why), qPrintable(why));
        QTemporaryDir out;
        for (int round = 0; round < 3; ++round) {
            QByteArray got[2];
            QString errors[2];
            const QString names[2] = {QStringLiteral("甲店"), QStringLiteral("乙店")};
            std::thread clients[2];
            for (int i = 0; i < 2; ++i)
                clients[i] = std::thread([&, i] {
                    QBuffer buffer(&got[i]);
                    buffer.open(QIODevice::WriteOnly);
                    try {
                        backup::downloadBackup(fx.service->host(), fx.service->port(), DirService::testKey(),
                                               names[i], buffer, {}, 60000);
                    } catch (const db::DbError& e) {
                        errors[i] = e.message();
                    }
                });
            for (auto& t : clients)
                t.join();
            for (int i = 0; i < 2; ++i) {
                QVERIFY2(errors[i].isEmpty(), qPrintable(errors[i]));
                const QString fdb = out.filePath(QStringLiteral("%1-%2.fdb").arg(round).arg(i));
                QVERIFY(fbz::unpackStream(got[i]));
                QFile f(fdb);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(got[i]);
                f.close();
                QCOMPARE(marks(fdb, names[i]), 1);
                QCOMPARE(marks(fdb, names[1 - i]), 0);
            }
        }
        QCOMPARE(filesIn(fx.service->backupFolder() + ".work"), QStringList{});
        QCOMPARE(filesIn(fx.service->backupFolder()), QStringList{});
    }

    // On the server host, "chenglan-admin restore" is refused while the Firebird server holds the
    // account set for a client, and the set is kept.
    void restoreRefusedWhileTheServerHoldsTheSet() {
        QString why;
        QVERIFY2(cltest::FbServer::installed(&why), qPrintable(why));
        cltest::FbServer server;
        QVERIFY2(server.start(&why), qPrintable(why));
        cltest::ProgramFixture program;
        program.addAccountSet(QStringLiteral("总店"));
        const QString fdb = program.dir().accountSetFile(QStringLiteral("总店"));
        mark(fdb, QStringLiteral("old"));
        QTemporaryDir out;
        const QString saved = out.filePath("saved.fdb");
        QVERIFY(QFile::copy(fdb, saved));
        QProcess admin;
        const QString bin = qEnvironmentVariable("CHENGLAN_BIN", QCoreApplication::applicationDirPath());
        {
            db::Connection client;
            db::ConnectParams p = local(fdb);
            p.server = server.server();
            p.protocol = QStringLiteral("TCPIP");
            p.password = server.password();
            client.open(p);
            admin.start(bin + "/chenglan-admin", {"--home", program.path(), "restore", QStringLiteral("总店"), saved});
            QVERIFY(admin.waitForFinished(60000));
            QCOMPARE(admin.exitCode(), 1);
            const QString err = QString::fromUtf8(admin.readAllStandardError());
            QVERIFY2(err.contains(QStringLiteral("该账套正在使用中")), qPrintable(err));
            db::Query(client).exec(QStringLiteral("INSERT INTO TABLE_EX2 (FIELD02, FIELD04) VALUES ('t', 'later')"));
        }
        QCOMPARE(marks(fdb, QStringLiteral("later")), 1);
    }

    // KeepBackups=1 keeps the newest backup only; SIGTERM during the next backup (the Firebird
    // client library has been used by then) ends the service at once with status 0, and neither
    // a partial backup nor a work file is left.
    void pruningAndSigtermDuringBackup() {
        Fixture fx;
        fx.fillerRows = 60000;
        QString why;
        QVERIFY2(fx.start({QStringLiteral("甲店")}, {QStringLiteral("KeepBackups=1")}, &why), qPrintable(why));
        const QString first = fx.bak(QStringLiteral("甲店"));
        QVERIFY2(first.startsWith(QStringLiteral("账套已成功备份至服务器：")), qPrintable(first));
        const QString second = fx.bak(QStringLiteral("甲店"));
        QVERIFY2(second.startsWith(QStringLiteral("账套已成功备份至服务器：")), qPrintable(second));
        const QString kept = QFileInfo(second.section(QStringLiteral("："), 1)).fileName();
        QCOMPARE(filesIn(fx.service->backupFolder()), QStringList{kept});

        QString reply;
        std::thread client([&] {
            try {
                reply = fx.bak(QStringLiteral("甲店"));
            } catch (const db::DbError& e) {
                reply = QStringLiteral("error: ") + e.message();
            }
        });
        QElapsedTimer clock;
        clock.start();
        while (fx.service->log().filter(QStringLiteral("bak 甲店 started")).size() < 3 && clock.elapsed() < 10000)
            QThread::msleep(20);
        QThread::msleep(300); // Firebird's backup is under way
        clock.restart();
        const int code = fx.service->stopWith(SIGTERM, 10000);
        const qint64 stopping = clock.elapsed();
        client.join();
        const QStringList log = fx.service->log();
        QVERIFY2(code == 0, qPrintable(log.join('\n')));
        QVERIFY2(stopping < 5000, qPrintable(QString::number(stopping)));
        QVERIFY2(!reply.startsWith(QStringLiteral("账套已成功备份至服务器：")), qPrintable(reply));
        QCOMPARE(filesIn(fx.service->backupFolder()), QStringList{kept});
        QCOMPARE(filesIn(fx.service->backupFolder() + ".work"), QStringList{});
        QVERIFY2(log.filter(QStringLiteral("stopping on signal 15")).size() == 1, qPrintable(log.join('\n')));
    }

    // At its time of day the service backs up every account set of the data folder (not the
    // catalogue), one of them held open by a client meanwhile; each backup unpacks to its own
    // set, KeepBackups=1 removes the older file of a set, each result is logged, and a run
    // without failures leaves nothing for an admin to hear.
    void dailyBackupOfEverySet() {
        Fixture fx;
        fx.dailyInSeconds = 5;
        const QString old = QStringLiteral("甲店_20200101_020000_000.fbz");
        fx.planted = {old};
        QString why;
        QVERIFY2(fx.start({QStringLiteral("甲店"), QStringLiteral("乙店")}, {QStringLiteral("KeepBackups=1")},
                          &why),
                 qPrintable(why));
        QVERIFY(QFile::copy(fx.program.dir().catalogueFile(), fx.folder + "Mutildb.FDB"));
        db::Connection client;
        db::ConnectParams p = local(fx.folder + QStringLiteral("甲店.FDB"));
        p.server = fx.server.server();
        p.protocol = QStringLiteral("TCPIP");
        p.password = fx.server.password();
        client.open(p);
        db::Query(client).exec(
            QStringLiteral("INSERT INTO TABLE_EX2 (FIELD02, FIELD04) VALUES ('t', 'held')"));
        QVERIFY2(fx.waitForLog(QStringLiteral("daily backup finished"), 60000),
                 qPrintable(fx.service->log().join('\n')));
        const QStringList log = fx.service->log();
        QVERIFY2(
            !log.filter(QStringLiteral("daily backup finished: 2 account set(s), 0 failure(s)")).isEmpty(),
            qPrintable(log.join('\n')));
        QCOMPARE(log.filter(QStringLiteral("removed an old backup")).size(), 1);
        const QStringList files = filesIn(fx.service->backupFolder());
        QCOMPARE(files.size(), 2);
        QVERIFY(!files.contains(old));
        QTemporaryDir out;
        for (const QString& name : {QStringLiteral("甲店"), QStringLiteral("乙店")}) {
            const QStringList mine = files.filter(QRegularExpression(QLatin1Char('^') + name + "_\\d{8}_"));
            QCOMPARE(mine.size(), 1);
            QVERIFY(!log.filter(QStringLiteral("daily backup ") + name + QStringLiteral(" -> ")).isEmpty());
            const QString fdb = out.filePath(name + ".fdb");
            QVERIFY(fbz::unpackFile(fx.service->backupFolder() + mine.first(), fdb));
            QCOMPARE(marks(fdb, name), 1);
        }
        QCOMPARE(marks(out.filePath(QStringLiteral("甲店.fdb")), QStringLiteral("held")), 1);
        QCOMPARE(filesIn(fx.service->backupFolder() + ".work"), QStringList{});
        QCOMPARE(backup::requestBackupNotice(fx.service->host(), fx.service->port(), DirService::testKey(),
                                             QStringLiteral("甲店"), 5000),
                 QString());
    }

    // A daily backup that fails (no Firebird server answers) is logged per set, kept in the
    // backup folder across a restart of the service, and told for that set only, with the key;
    // without the right key nothing is told.
    void failedDailyBackupIsTold() {
        QTemporaryDir data;
        QFile set(data.filePath(QStringLiteral("甲店.FDB")));
        QVERIFY(set.open(QIODevice::WriteOnly));
        set.write("not reached");
        set.close();
        DirService service(data.path() + '/');
        service.setFirebird(QStringLiteral("127.0.0.1/%1").arg(cltest::closedPort()), QStringLiteral("x"));
        service.addSetting(QStringLiteral("DailyBackup=") +
                           QTime::currentTime().addSecs(5).toString(QStringLiteral("HH:mm:ss")));
        QString why;
        QVERIFY2(service.start(&why), qPrintable(why));
        QElapsedTimer clock;
        clock.start();
        while (service.log().filter(QStringLiteral("daily backup finished")).isEmpty() &&
               clock.elapsed() < 30000)
            QThread::msleep(100);
        const QStringList log = service.log();
        QVERIFY2(
            !log.filter(QStringLiteral("daily backup finished: 1 account set(s), 1 failure(s)")).isEmpty(),
            qPrintable(log.join('\n')));
        QVERIFY2(!log.filter(QStringLiteral("daily backup 甲店 failed: ")).isEmpty(),
                 qPrintable(log.join('\n')));
        auto notice = [&](const QString& name, const QByteArray& key) {
            return backup::requestBackupNotice(service.host(), service.port(), key, name, 5000);
        };
        for (int round = 0; round < 2; ++round) {
            const QString told = notice(QStringLiteral("甲店"), DirService::testKey());
            QVERIFY2(told.startsWith(QStringLiteral("上次自动备份失败：")) &&
                         told.contains(QStringLiteral("账套“甲店”")),
                     qPrintable(told));
            QCOMPARE(notice(QStringLiteral("乙店"), DirService::testKey()), QString());
            QVERIFY(!notice(QStringLiteral("甲店"), servicekey::derive(QStringLiteral("wrong")))
                         .startsWith(QStringLiteral("上次自动备份失败：")));
            // The service starts again with the same backup folder.
            service.stop();
            QVERIFY2(service.start(&why), qPrintable(why));
        }
        QCOMPARE(filesIn(service.backupFolder()), QStringList{".scheduled-backup"});
    }
};

QTEST_GUILESS_MAIN(TstServiceBackup)
#include "tst_servicebackup.moc"
