// LAN fixtures and the directory-service client: a private Firebird server reached over TCP,
// the "dir" request against the real service and the line client against misbehaving peers.
#include "data/sets/DirServiceClient.h"
#include "data/driver/FbDatabase.h"
#include "support/DirService.h"
#include "support/FbServer.h"
#include "support/RawLineService.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using cltest::DirService;
using cltest::FbServer;
using cltest::RawLineService;

namespace {

// Picks a free loopback port by listening on port 0 and returning the number the system chose. The
// probe closes the port on return, so nothing listens there afterwards.
quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort(); // closed again when probe goes
}

} // namespace

// QtTest runs the slots in the order they are declared here, not the order they are defined below.
// Each test starts its own services.
class TestLanServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void serverCreatesAndServesDatabase();
    void askDataFolderReturnsReplyLine_data();
    void askDataFolderReturnsReplyLine();
    void askDataFolderFails_data();
    void askDataFolderFails();
    void sendLineRefusesLineBreaks();
    void realServiceAnswersDir();
};

void TestLanServer::realServiceAnswersDir() {
    // The folder holds blanks and CJK text and ends in a slash, and the reply must come back
    // unchanged.
    DirService service(QStringLiteral("/srv/澄岚 数据/"));
    QString why;
    QVERIFY2(service.start(&why), qPrintable(why));
    try {
        QCOMPARE(cl::db::askDataFolder(service.host(), service.port(), 5000),
                 QStringLiteral("/srv/澄岚 数据/"));
    } catch (const cl::db::DbError& e) {
        QFAIL(qPrintable(e.message()));
    }
    // An unknown request is logged and answered by closing.
    QVERIFY_THROWS_EXCEPTION(cl::db::DbError,
                             cl::db::sendLine(service.host(), service.port(), "hello", 3000));
    // The service logs each request with the peer's address, and each of the two requests above
    // must appear exactly once.
    const QStringList log = service.log();
    QVERIFY2(log.filter(QStringLiteral("127.0.0.1 dir")).size() == 1, qPrintable(log.join('\n')));
    QVERIFY2(log.filter(QStringLiteral("unknown request hello")).size() == 1, qPrintable(log.join('\n')));
}

void TestLanServer::serverCreatesAndServesDatabase() {
    QString why;
    // The install script installs the server: a machine without it cannot pass this test.
    QVERIFY2(FbServer::installed(&why), qPrintable(why));

    // The port is kept outside the block so it can be probed after the server object is gone.
    quint16 port = 0;
    {
        FbServer server;
        QVERIFY2(server.start(&why), qPrintable(why));
        port = server.port();
        QVERIFY(port != 0);
        QVERIFY(!server.password().isEmpty());

        const QString file = server.dataDir() + QStringLiteral("/lan.fdb");
        // This is the attach string for the file, used in CREATE DATABASE and by each later isql
        // session.
        const QString db = server.attachString(file);
        QString out;
        // With no isql arguments, the script itself carries the user and password in CREATE
        // DATABASE.
        QVERIFY2(server.runIsql({},
                                QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA' PASSWORD '%2' "
                                               "DEFAULT CHARACTER SET UNICODE_FSS;\n"
                                               "CREATE TABLE T (ID INTEGER, NAME VARCHAR(20));\n"
                                               "INSERT INTO T VALUES (7, '澄岚 test');\n"
                                               "COMMIT;\n")
                                    .arg(db, server.password()),
                                &out),
                 qPrintable(out));
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));

        // A second session over TCP sees the committed row.
        QVERIFY2(
            server.runIsql({QStringLiteral("-ch"), QStringLiteral("UTF8"), QStringLiteral("-user"),
                            QStringLiteral("SYSDBA"), QStringLiteral("-password"), server.password(), db},
                           QStringLiteral("SELECT '<' || ID || '|' || NAME || '>' FROM T;\n"), &out),
            qPrintable(out));
        // The '<', '|' and '>' marks make the check exact, so the blank inside the name and the
        // UTF8 text are both tested.
        QVERIFY2(out.contains(QStringLiteral("<7|澄岚 test>")), qPrintable(out));

        // The server checks passwords against its own security database.
        QVERIFY(!server.runIsql({QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                 QStringLiteral("-password"), server.password() + QStringLiteral("x"), db},
                                QStringLiteral("SELECT 1 FROM RDB$DATABASE;\n"), &out));
        QVERIFY2(out.contains(QStringLiteral("password")), qPrintable(out));

        // The program's own data layer reaches it the way LAN mode connects.
        cl::db::ConnectParams params;
        // The database is the plain file path, while server and protocol say where and how to
        // reach it.
        params.database = file;
        params.server = server.server();
        params.userName = QStringLiteral("SYSDBA");
        params.password = server.password();
        params.protocol = QStringLiteral("TCPIP");
        try {
            cl::db::Connection conn;
            conn.open(params);
            QCOMPARE(cl::db::Query::scalar(conn, QStringLiteral("SELECT NAME FROM T WHERE ID = :id"),
                                           {{QStringLiteral("id"), 7}})
                         .toString(),
                     QStringLiteral("澄岚 test"));
        } catch (const cl::db::DbError& e) {
            QFAIL(qPrintable(e.message()));
        }
        // With one extra character in the password, open must throw and leave the connection
        // closed.
        params.password += QStringLiteral("x");
        cl::db::Connection refused;
        QVERIFY_THROWS_EXCEPTION(cl::db::DbError, refused.open(params));
        QVERIFY(!refused.isOpen());

        // Failed logins do not take the server down.
        QVERIFY(server.isRunning());
    }
    // Gone with the fixture: nothing listens on its port any more.
    QTcpSocket probe;
    // The FbServer left scope above, so a connect attempt within one second must fail.
    probe.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(!probe.waitForConnected(1000));
}

void TestLanServer::askDataFolderReturnsReplyLine_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("folder");
    // Each row gives the bytes the fake service replies to dir and the folder expected back. The
    // CR LF or LF line break is dropped and other blanks stay. A reply the peer ends by closing
    // still counts, and only the first line is used.
    QTest::newRow("CR LF") << QByteArray("D:\\ChengLan\\data\\\r\n")
                           << QStringLiteral("D:\\ChengLan\\data\\");
    QTest::newRow("LF") << QByteArray("/srv/chenglan/data/\n") << QStringLiteral("/srv/chenglan/data/");
    QTest::newRow("blanks and CJK kept")
        << QStringLiteral(" D:\\澄岚 数据\\ \r\n").toUtf8() << QStringLiteral(" D:\\澄岚 数据\\ ");
    QTest::newRow("no line break, then closed") << QByteArray("/srv/data/") << QStringLiteral("/srv/data/");
    QTest::newRow("first line only") << QByteArray("/a/\r\n/b/\r\n") << QStringLiteral("/a/");
}

void TestLanServer::askDataFolderReturnsReplyLine() {
    QFETCH(QByteArray, reply);
    QFETCH(QString, folder);
    RawLineService service;
    // The fake service answers the request line dir with these bytes.
    service.setReply(QStringLiteral("dir"), reply);
    QString why;
    QVERIFY2(service.start(&why), qPrintable(why));
    try {
        QCOMPARE(cl::db::askDataFolder(service.host(), service.port(), 5000), folder);
    } catch (const cl::db::DbError& e) {
        QFAIL(qPrintable(e.message()));
    }
    // askDataFolder must send exactly one request: dir ending in CR LF.
    QCOMPARE(service.received(), QList<QByteArray>{QByteArray("dir\r\n")});
}

void TestLanServer::askDataFolderFails_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("timeoutMs");
    QTest::newRow("nothing listening") << QStringLiteral("closed") << 3000;
    // The silent service never answers, so this case lasts about as long as its timeout; a short
    // one keeps the run quick.
    QTest::newRow("service never answers") << QStringLiteral("silent") << 700;
    QTest::newRow("closed without reply") << QStringLiteral("noreply") << 3000;
    // A bare CR LF is a reply, but an empty folder must still count as an error.
    QTest::newRow("empty line") << QStringLiteral("empty") << 3000;
}

void TestLanServer::askDataFolderFails() {
    QFETCH(QString, mode);
    QFETCH(int, timeoutMs);
    RawLineService service;
    if (mode == QLatin1String("silent"))
        service.setSilent(true);
    else if (mode == QLatin1String("empty"))
        service.setReply(QStringLiteral("dir"), "\r\n");
    QString why;
    QVERIFY2(service.start(&why), qPrintable(why));
    // In the closed mode the started service is ignored, and a port with nothing listening is
    // asked instead.
    const quint16 port = mode == QLatin1String("closed") ? closedPort() : service.port();

    QElapsedTimer clock;
    clock.start();
    try {
        const QString folder = cl::db::askDataFolder(service.host(), port, timeoutMs);
        QFAIL(qPrintable(QStringLiteral("no error, got \"%1\"").arg(folder)));
    } catch (const cl::db::DbError& e) {
        // Every failure must be a DbError with readable text, which is logged per mode.
        QVERIFY2(!e.message().trimmed().isEmpty(), "the error carries no text");
        qInfo("%s: %s", qPrintable(mode), qPrintable(e.message()));
    }
    // The call must end near its timeout: with 700 ms the bound is 2200 ms.
    QVERIFY2(clock.elapsed() < timeoutMs + 1500, qPrintable(QString::number(clock.elapsed())));
}

void TestLanServer::sendLineRefusesLineBreaks() {
    RawLineService service(QStringLiteral("/srv/data/"));
    QString why;
    QVERIFY2(service.start(&why), qPrintable(why));
    // A CR or LF anywhere in the line makes sendLine throw.
    for (const QString& line :
         {QStringLiteral("bakA\r\ndir"), QStringLiteral("bakA\ndir"), QStringLiteral("bakA\r")})
        QVERIFY_THROWS_EXCEPTION(cl::db::DbError,
                                 cl::db::sendLine(service.host(), service.port(), line, 2000));
    // Nothing reached the service for any of the three lines.
    QVERIFY(service.received().isEmpty());
}

QTEST_GUILESS_MAIN(TestLanServer)
#include "tst_lanserver.moc"
