// The directory service under load and against hostile clients, as a process (chenglan-server),
// and its request parser: idle connections beyond the limit under a low file limit, a client
// that trickles its request, requests without the service's key or from other addresses, and
// the settings file's time of the daily backup.
#include "core/ServiceKey.h"
#include "data/driver/FbDatabase.h"
#include "data/sets/Backup.h"
#include "data/sets/DirServiceClient.h"
#include "server/ServiceRequest.h"
#include "server/ServiceSettings.h"
#include "support/DirService.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QtTest>
#include <memory>
#include <vector>

using cltest::DirService;
using namespace cl;

namespace {

// The answer that "dir" must bring back. dirWithin compares each reply with this exact text,
// trailing slash included, since it is the folder the service was started with.
const QString kFolder = QStringLiteral("/srv/chenglan/data/");
// The UTF-8 bytes, CR LF included, that a refused client reads first. The load check counts
// refusals by peeking exactly this many bytes and comparing them.
const QByteArray kFull = QStringLiteral("拒绝：服务器连接数已满，请稍后再试。\r\n").toUtf8();

// Asks "dir" until it is answered with the folder or `waitMs` passed; the last reply or error.
QString dirWithin(const DirService& service, int waitMs) {
    QElapsedTimer clock;
    clock.start();
    QString last;
    // A do-while, so a wait of 0 still makes exactly one attempt. The load check uses that to see
    // the refusal while every slot is held.
    do {
        try {
            // Each attempt opens its own connection with a 1 s limit. A reply lands in last and a
            // DbError's message lands there too, so the caller sees the final text whichever way
            // the refusal came.
            last = db::sendLine(service.host(), service.port(), QStringLiteral("dir"), 1000);
            if (last == kFolder) return last;
        } catch (const db::DbError& e) {
            last = e.message();
        }
        // The pause spaces attempts 100 ms apart while the service frees its slots.
        QThread::msleep(100);
    } while (clock.elapsed() < waitMs);
    return last;
}

} // namespace

class TstDirService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the raw line, the expected kind, the name after the three-letter verb, and
    // the offset. Every row that is not an Offset expects -1 there.
    void parseRequest_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("offset");
        using K = server::RequestKind;
        QTest::newRow("dir") << QByteArray("dir") << int(K::Dir) << QString() << qint64(-1);
        // The verb must match the whole line, so a trailing blank makes "dir" Unknown. Blanks
        // inside a bak name, as in "总店 2", are kept.
        QTest::newRow("dir with a blank") << QByteArray("dir ") << int(K::Unknown) << QString() << qint64(-1);
        QTest::newRow("bak, CJK name") << QStringLiteral("bak总店 2").toUtf8() << int(K::Backup)
                                       << QStringLiteral("总店 2") << qint64(-1);
        // The parser only splits the line. "../x" comes through unchanged, so refusing such names
        // is left to whoever uses the name.
        QTest::newRow("bak, path kept for the caller to refuse")
            << QByteArray("bak../x") << int(K::Backup) << QStringLiteral("../x") << qint64(-1);
        // The three UTF-8 bytes of a byte-order mark right after the verb decode to U+FEFF and
        // stay the first character of the name.
        QTest::newRow("bak, leading byte-order mark kept")
            << QByteArray("bak\xEF\xBB\xBFx") << int(K::Backup) << QStringLiteral("\uFEFFx") << qint64(-1);
        QTest::newRow("bak, no name") << QByteArray("bak") << int(K::Backup) << QString() << qint64(-1);
        QTest::newRow("DBK") << QByteArray("DBKshop") << int(K::Download) << QStringLiteral("shop") << qint64(-1);
        QTest::newRow("bst") << QStringLiteral("bst总店").toUtf8() << int(K::Status) << QStringLiteral("总店")
                             << qint64(-1);
        // A control character such as 0x01 or a tab, or bytes that are not valid UTF-8, turn the
        // whole line Unknown rather than yielding a cleaned name.
        QTest::newRow("bst, control character")
            << QByteArray("bst\x01") << int(K::Unknown) << QString() << qint64(-1);
        QTest::newRow("DBK, invalid UTF-8") << QByteArray("DBK\xff\xfe") << int(K::Unknown) << QString()
                                            << qint64(-1);
        QTest::newRow("bak, control character") << QByteArray("bakA\tB") << int(K::Unknown) << QString()
                                                << qint64(-1);
        // A line of decimal digits alone is an Offset request, and 0 is accepted. A leading minus
        // sign is not.
        QTest::newRow("offset") << QByteArray("65536") << int(K::Offset) << QString() << qint64(65536);
        QTest::newRow("offset 0") << QByteArray("0") << int(K::Offset) << QString() << qint64(0);
        QTest::newRow("negative offset") << QByteArray("-1") << int(K::Unknown) << QString() << qint64(-1);
        // Nineteen nines exceed the largest qint64, 9223372036854775807, so the number is rejected
        // instead of wrapping around.
        QTest::newRow("offset too long") << QByteArray("9999999999999999999") << int(K::Unknown) << QString()
                                         << qint64(-1);
        QTest::newRow("END") << QByteArray("END") << int(K::End) << QString() << qint64(-1);
        // AUTH needs exactly 64 hex digits after one blank. The next rows show that 63 digits, or
        // a letter like g that is not hex, give Unknown.
        QTest::newRow("AUTH") << QByteArray("AUTH ") + QByteArray(64, 'A') << int(K::Auth) << QString()
                              << qint64(-1);
        QTest::newRow("AUTH, short") << QByteArray("AUTH ") + QByteArray(63, 'a') << int(K::Unknown) << QString()
                                     << qint64(-1);
        QTest::newRow("AUTH, not hex") << QByteArray("AUTH ") + QByteArray(64, 'g') << int(K::Unknown)
                                       << QString() << qint64(-1);
    }
    void parseRequest() {
        QFETCH(QByteArray, line);
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(qint64, offset);
        const server::Request r = server::parseRequest(line);
        QCOMPARE(int(r.kind), kind);
        QCOMPARE(r.name, name);
        QCOMPARE(r.offset, offset);
        // The accepted AUTH row sends uppercase A's, yet the proof must equal 64 lowercase a's, so
        // the parser stores the hex proof lowercased.
        if (r.kind == server::RequestKind::Auth) QCOMPARE(r.proof, QByteArray(64, 'a'));
    }

    void takeLine() {
        // One buffer holds three pieces: "dir" ended by CR CR LF, "DBKa" ended by a bare LF, and
        // an unterminated tail.
        QByteArray buffer("dir\r\r\nDBKa\nEN");
        QByteArray line;
        // Both carriage returns before the LF are stripped, leaving just "dir".
        QCOMPARE(server::takeLine(buffer, &line), server::LineStatus::Line);
        QCOMPARE(line, QByteArray("dir"));
        QCOMPARE(server::takeLine(buffer, &line), server::LineStatus::Line);
        QCOMPARE(line, QByteArray("DBKa"));
        // With no line end left, takeLine reports Incomplete and keeps the tail in the buffer for
        // the next read.
        QCOMPARE(server::takeLine(buffer, &line), server::LineStatus::Incomplete);
        QCOMPARE(buffer, QByteArray("EN"));
        // 4097 bytes without a newline are already TooLong, so a client cannot grow the buffer by
        // never ending its line. The same length with a newline is refused as well.
        QByteArray endless(4097, 'x');
        QCOMPARE(server::takeLine(endless, &line), server::LineStatus::TooLong);
        QByteArray longLine = QByteArray(4097, 'x') + '\n';
        QCOMPARE(server::takeLine(longLine, &line), server::LineStatus::TooLong);
    }

    // Under a file limit of 100 the service keeps at most 52 connections (100 less the 48 it
    // keeps for itself); 400 idle clients get the rest refused, the service lives, and once the
    // idle ones are dropped at the request timeout (6 s) "dir" is answered again.
    void idleConnectionsUnderLowFileLimit() {
        DirService service(kFolder);
        // With a limit of 100 the service works out 100 - 48 = 52 slots, the number the log and
        // the drop count below are checked against.
        service.setFileLimit(100);
        service.addSetting(QStringLiteral("RequestTimeout=6"));
        QString why;
        QVERIFY2(service.start(&why), qPrintable(why));
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        // Every connection is started before any is awaited, so all 400 pile up on the service at
        // once.
        for (int i = 0; i < 400; ++i) {
            idle.push_back(std::make_unique<QTcpSocket>());
            idle.back()->connectToHost(service.host(), service.port());
        }
        for (auto& s : idle)
            QVERIFY2(s->waitForConnected(3000), qPrintable(s->errorString()));
        int refused = 0;
        QElapsedTimer clock;
        clock.start();
        // 400 clients minus 52 held slots leaves 348 that must each read the refusal. The count is
        // redone from zero on every pass, for up to 5 s, because refusals arrive over time.
        while (refused < 348 && clock.elapsed() < 5000) {
            refused = 0;
            for (auto& s : idle) {
                // A zero wait only pulls in bytes that have already arrived, so the poll never
                // blocks on the 52 silent sockets.
                s->waitForReadyRead(0);
                if (s->peek(kFull.size()) == kFull) ++refused;
            }
        }
        QVERIFY2(refused == 348, qPrintable(QString::number(refused) + '\n' + service.log().join('\n')));
        // The limit derived from the file limit must appear exactly once in the log, however many
        // clients are refused.
        QVERIFY2(service.log().filter(QStringLiteral("at most 52 connections")).size() == 1,
                 qPrintable(service.log().join('\n')));
        // While all 52 slots are held, a single immediate attempt must get the refusal text.
        QVERIFY(dirWithin(service, 0).startsWith(QStringLiteral("拒绝：服务器连接数已满")));
        // The 6 s request timeout frees the idle slots, so within 10 s "dir" must be answered with
        // the folder.
        QCOMPARE(dirWithin(service, 10000), kFolder);
        // The first slot that frees lets "dir" in; the other drops of the same moment may reach the
        // log a little later on a loaded machine.
        const QString dropped = QStringLiteral("dropped: no complete request within 6 s");
        QStringList log = service.log();
        clock.restart();
        // Each of the 52 held connections logs its own drop. Polling up to 5 s gives the late
        // lines time to appear.
        while (log.filter(dropped).size() < 52 && clock.elapsed() < 5000)
            log = service.log(); // waits up to 0.1 s for more output
        QVERIFY2(log.filter(dropped).size() == 52, qPrintable(log.join('\n')));
        // The refusals themselves must also reach the log.
        QVERIFY2(!log.filter(QStringLiteral("refused ")).isEmpty(), qPrintable(log.join('\n')));
    }

    // The deadline holds for the whole request line: a byte now and then does not extend it.
    void slowClientDroppedAtDeadline() {
        DirService service(kFolder);
        // The deadline here is 1 s, which the timing bounds below are measured against.
        service.addSetting(QStringLiteral("RequestTimeout=1"));
        QString why;
        QVERIFY2(service.start(&why), qPrintable(why));
        QTcpSocket slow;
        slow.connectToHost(service.host(), service.port());
        QVERIFY(slow.waitForConnected(3000));
        QElapsedTimer clock;
        clock.start();
        const QByteArray request("dir");
        int sent = 0;
        // Each round writes one byte and waits up to 100 ms for it to go out and up to 300 ms for
        // a hang-up. Bytes keep arriving every few hundred milliseconds, so a timer reset per byte
        // would never fire.
        while (slow.state() == QAbstractSocket::ConnectedState && clock.elapsed() < 5000) {
            // sent % 2 alternates 0 and 1: sent 0 gives "d", 1 gives "i", 2 gives "d" again. No
            // "r" and no line end is ever sent.
            slow.write(request.mid(sent % 2, 1)); // "d", "i", "d", ...: never a line
            ++sent;
            slow.waitForBytesWritten(100);
            slow.waitForDisconnected(300);
        }
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(slow.state(), QAbstractSocket::UnconnectedState);
        // The drop must come after about 1 s, with 100 ms of slack, and well before 2 s, showing
        // that the trickle did not push the deadline back.
        QVERIFY2(elapsed >= 900 && elapsed < 2000, qPrintable(QString::number(elapsed)));
        // A client dropped at the deadline gets no text, only the closed connection.
        QVERIFY(slow.readAll().isEmpty());
        QVERIFY(service.log().filter(QStringLiteral("dropped: no complete request within 1 s")).size() == 1);
    }

    // "bak" and "DBK" are refused without the right key and from addresses not listed, each
    // refusal logged, before the service looks at the account set.
    void refusalsBeforeAnyBackup() {
        // The data folder does not exist, so every refusal must come before any file is touched.
        // The right key further down can only find no account set.
        DirService service(QStringLiteral("/nowhere/"));
        // Only the loopback address is allowed, so these clients pass the address check and reach
        // the key check.
        service.setAllowedClients(QStringLiteral("127.0.0.1"));
        QString why;
        QVERIFY2(service.start(&why), qPrintable(why));
        // Derived from a phrase other than the test key, so any proof made with it fails.
        const QByteArray wrong = servicekey::derive(QStringLiteral("testkey, keyoftests"));
        QCOMPARE(backup::requestServerBackup(service.host(), service.port(), wrong, QStringLiteral("总店"), 5000),
                 QStringLiteral("备份失败：服务密钥不正确。"));
        QByteArray sink;
        QBuffer out(&sink);
        out.open(QIODevice::WriteOnly);
        // Tried once with the wrong key and once with an empty one. The empty key must give the
        // message asking for the key to be configured; the wrong key gives the plain refusal.
        for (const QByteArray& key : {wrong, QByteArray()}) {
            try {
                backup::downloadBackup(service.host(), service.port(), key, QStringLiteral("总店"), out, {}, 5000);
                QFAIL("downloaded");
            } catch (const db::DbError& e) {
                const QString expected = key.isEmpty() ? QStringLiteral("服务器要求服务密钥，请在服务器配置中填写服务密钥。")
                                                       : QStringLiteral("拒绝：服务密钥不正确。");
                QCOMPARE(e.message(), expected);
            }
        }
        // The right key passes the check and reaches the account set, which does not exist here.
        QCOMPARE(backup::requestServerBackup(service.host(), service.port(), DirService::testKey(),
                                             QStringLiteral("总店"), 5000),
                 QStringLiteral("备份失败：账套不存在：总店"));
        // A proof made for one account set does not open another: the request line is in it.
        {
            QTcpSocket raw;
            raw.connectToHost(service.host(), service.port());
            QVERIFY(raw.waitForConnected(3000));
            raw.write("bak分店\r\n");
            QVERIFY(raw.waitForReadyRead(3000));
            // The first six bytes of the challenge line are cut off and the rest is taken as the
            // nonce.
            const QByteArray nonce = raw.readLine().trimmed().mid(6);
            // The proof covers "bak总店" while the line actually sent was "bak分店", so the service
            // must reject it.
            raw.write("AUTH " + servicekey::proof(DirService::testKey(), QStringLiteral("bak总店").toUtf8(), nonce) +
                      "\r\n");
            QVERIFY(raw.waitForReadyRead(3000));
            QCOMPARE(QString::fromUtf8(raw.readLine()), QStringLiteral("备份失败：服务密钥不正确。\r\n"));
        }
        // No refused download wrote a single byte to the sink.
        QVERIFY(sink.isEmpty());
        const QStringList log = service.log();
        // Three refusals carry the wrong-key text, and only one of them is a DBK. So of the two
        // downloads, only the wrong-key one counts; the empty-key download is not logged as a
        // wrong key.
        QVERIFY2(log.filter(QStringLiteral("refused: wrong key")).size() == 3, qPrintable(log.join('\n')));
        QVERIFY2(log.filter(QStringLiteral("DBK 总店 refused: wrong key")).size() == 1, qPrintable(log.join('\n')));

        // Other addresses: nothing to prove, nothing to ask.
        DirService closed(QStringLiteral("/nowhere/"));
        closed.setAllowedClients(QStringLiteral("10.1.2.0/24"));
        closed.addSetting(QStringLiteral("BackupClients=10.1.2.0/24"));
        QVERIFY2(closed.start(&why), qPrintable(why));
        QCOMPARE(backup::requestServerBackup(closed.host(), closed.port(), DirService::testKey(),
                                             QStringLiteral("总店"), 5000),
                 QStringLiteral("备份失败：本机地址不允许备份。"));
        try {
            backup::downloadBackup(closed.host(), closed.port(), DirService::testKey(), QStringLiteral("总店"), out,
                                   {}, 5000);
            QFAIL("downloaded");
        } catch (const db::DbError& e) {
            QCOMPARE(e.message(), QStringLiteral("拒绝：本机地址不允许下载备份。"));
        }
        QCOMPARE(backup::requestBackupNotice(closed.host(), closed.port(), DirService::testKey(),
                                             QStringLiteral("总店"), 5000),
                 QStringLiteral("拒绝：本机地址不允许备份。"));
        // One address refusal each for the backup request, the download and the notice.
        QVERIFY(closed.log().filter(QStringLiteral("refused: address not allowed")).size() == 3);

        // A snapshot needs about three times the database on the backup disk: a (sparse) set of
        // 4 TiB is refused before anything is written.
        {
            QTemporaryDir data;
            QFile huge(data.filePath(QStringLiteral("大店.FDB")));
            QVERIFY(huge.open(QIODevice::WriteOnly));
            // 4 << 40 is 4,398,046,511,104 bytes, or 4,194,304 MB. Three times that is 12,582,912
            // MB, and the reply must quote a figure slightly above it.
            QVERIFY(huge.resize(qint64(4) << 40));
            huge.close();
            DirService full(data.path() + '/');
            QVERIFY2(full.start(&why), qPrintable(why));
            const QString reply = backup::requestServerBackup(full.host(), full.port(), DirService::testKey(),
                                                              QStringLiteral("大店"), 5000);
            QVERIFY2(reply.startsWith(QStringLiteral("备份失败：服务器磁盘空间不足：需要约12582976 MB")),
                     qPrintable(reply));
            // The backup folder stays empty, so the space check runs before any snapshot file is
            // created.
            QCOMPARE(QDir(full.backupFolder()).entryList(QDir::Files), QStringList{});
        }

        // A service without a key refuses both to everybody.
        DirService keyless(QStringLiteral("/nowhere/"));
        // An empty ServiceKey leaves the service keyless. Even the correct test key from the
        // client is then refused for both the backup and the notice.
        keyless.addSetting(QStringLiteral("ServiceKey="));
        QVERIFY2(keyless.start(&why), qPrintable(why));
        QCOMPARE(backup::requestServerBackup(keyless.host(), keyless.port(), DirService::testKey(),
                                             QStringLiteral("总店"), 5000),
                 QStringLiteral("备份失败：服务器没有设置服务密钥，不能备份。"));
        QCOMPARE(backup::requestBackupNotice(keyless.host(), keyless.port(), DirService::testKey(),
                                             QStringLiteral("总店"), 5000),
                 QStringLiteral("拒绝：服务器没有设置服务密钥，不能备份。"));
    }

    // Each row gives the setting line (none for "absent"), whether loading succeeds, and the time
    // expected. Absent or empty means off, an invalid QTime, and that also holds after a failed
    // load.
    void dailyBackupSetting_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<QTime>("time");
        QTest::newRow("absent") << QString() << true << QTime();
        QTest::newRow("empty: off") << QStringLiteral("DailyBackup=") << true << QTime();
        QTest::newRow("02:00") << QStringLiteral("DailyBackup=02:00") << true << QTime(2, 0);
        QTest::newRow("2:30") << QStringLiteral("DailyBackup=2:30") << true << QTime(2, 30);
        QTest::newRow("with seconds") << QStringLiteral("DailyBackup=23:59:30") << true << QTime(23, 59, 30);
        // Hours run 0 to 23. A lone hour without minutes and free words are errors, not "off".
        QTest::newRow("hour 24") << QStringLiteral("DailyBackup=24:00") << false << QTime();
        QTest::newRow("no minutes") << QStringLiteral("DailyBackup=2") << false << QTime();
        QTest::newRow("words") << QStringLiteral("DailyBackup=nightly") << false << QTime();
    }
    void dailyBackupSetting() {
        QFETCH(QString, value);
        QFETCH(bool, loads);
        QFETCH(QTime, time);
        QTemporaryDir dir;
        QFile f(dir.filePath("chenglan-server.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Both folders are set so that only the DailyBackup line decides whether loading succeeds.
        // The absent row just adds an empty line.
        f.write(("[Server]\nDataFolder=/d/\nBackupFolder=/b/\n" + value + "\n").toUtf8());
        f.close();
        server::Settings settings;
        QString error;
        QCOMPARE(server::Settings::load(f.fileName(), &settings, &error), loads);
        // A rejected value must leave dailyBackup invalid, not half parsed.
        QCOMPARE(settings.dailyBackup, time);
        // The error message begins with the name of the failing key.
        if (!loads) QVERIFY2(error.startsWith(QStringLiteral("DailyBackup")), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TstDirService)
#include "tst_dirservice.moc"
