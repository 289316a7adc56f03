/*
 * Talks to the line-based directory service over TCP with blocking waits. sendLine makes one
 * connection, writes one line, reads one line and closes; ServiceClient keeps a socket open for
 * exchanges of several steps. Every wait takes its timeout from one deadline through remainingMs,
 * so the whole call is bounded, and every failure goes through fail, which aborts the socket and
 * then throws DbError.
 */
#include "data/sets/DirServiceClient.h"

#include "core/ServiceKey.h"
#include "data/driver/FbDatabase.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QTcpSocket>

namespace cl::db {

namespace {

// A reply line longer than this is not a folder name; stop reading instead of buffering forever.
constexpr qint64 kMaxReplyLine = 64 * 1024;

// An expired deadline gives 0; clamping also keeps -1, which the socket waits treat as "wait
// forever", from reaching them.
int remainingMs(const QDeadlineTimer& deadline) {
    const qint64 ms = deadline.remainingTime();
    return ms < 0 ? 0 : int(ms);
}

// Abort drops the connection at once, discarding unsent data, before the exception leaves.
[[noreturn]] void fail(QTcpSocket& socket, const QString& text) {
    socket.abort();
    throw DbError(text);
}

} // namespace

QString sendLine(const QString& host, quint16 port, const QString& line, int timeoutMs) {
    // Refused before connecting, so nothing is sent.
    if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
        throw DbError(QStringLiteral("请求中不能包含换行符。"));

    // A timeout of 0 or less becomes 1 ms, since a negative value would make a deadline that never
    // expires.
    const QDeadlineTimer deadline(qMax(timeoutMs, 1));
    QTcpSocket socket;
    socket.connectToHost(host, port);
    if (!socket.waitForConnected(remainingMs(deadline))) fail(socket, socket.errorString());

    const QByteArray request = line.toUtf8() + "\r\n";
    socket.write(request);
    // Each wait draws on the same deadline as the connect.
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(remainingMs(deadline))) fail(socket, socket.errorString());
    }

    QByteArray reply;
    bool complete = false;
    for (;;) {
        // Appends whatever arrived and looks for the first '\n'; bytes after it are discarded by
        // truncate.
        reply += socket.readAll();
        const int eol = reply.indexOf('\n');
        if (eol >= 0) {
            reply.truncate(eol);
            complete = true;
            break;
        }
        // Checked after the search, so only a buffer over 64 KiB with no line break fails.
        if (reply.size() > kMaxReplyLine) fail(socket, QStringLiteral("服务器的回复过长。"));
        if (!socket.waitForReadyRead(remainingMs(deadline))) {
            // A service that writes its line and closes without a line break still answered.
            if (socket.error() == QAbstractSocket::RemoteHostClosedError) {
                reply += socket.readAll();
                if (!reply.isEmpty()) break;
            }
            fail(socket, socket.errorString());
        }
    }
    // "D:/db/\r\n" is cut at '\n' to "D:/db/\r", then chopped to "D:/db/".
    if (complete && reply.endsWith('\r')) reply.chop(1);

    socket.disconnectFromHost();
    // If the graceful close has not finished at once, abort ends it instead of waiting.
    if (socket.state() != QAbstractSocket::UnconnectedState) socket.abort();
    return QString::fromUtf8(reply);
}

// A failed connect throws from the constructor, so a ServiceClient exists only once connected.
ServiceClient::ServiceClient(const QString& host, quint16 port, int timeoutMs)
    : m_deadline(qMax(timeoutMs, 1)) {
    m_socket.connectToHost(host, port);
    if (!m_socket.waitForConnected(remainingMs(m_deadline))) fail(m_socket.errorString());
}

// Gives the next steps a fresh budget, measured from now.
void ServiceClient::restartDeadline(int timeoutMs) {
    m_deadline.setRemainingTime(qMax(timeoutMs, 1));
}

void ServiceClient::fail(const QString& text) {
    // Qualified so it calls the free function that aborts and throws.
    db::fail(m_socket, text);
}

void ServiceClient::waitForData() {
    if (!m_socket.waitForReadyRead(remainingMs(m_deadline))) fail(m_socket.errorString());
}

void ServiceClient::writeLine(const QByteArray& line) {
    m_socket.write(line + "\r\n");
    while (m_socket.bytesToWrite() > 0)
        if (!m_socket.waitForBytesWritten(remainingMs(m_deadline))) fail(m_socket.errorString());
}

QByteArray ServiceClient::readLine() {
    // Waits until a whole line is buffered, refusing once more than 64 KiB wait without one.
    while (!m_socket.canReadLine()) {
        if (m_socket.bytesAvailable() > kMaxReplyLine) fail(QStringLiteral("服务器的回复过长。"));
        waitForData();
    }
    QByteArray line = m_socket.readLine();
    // Strips every trailing '\r' and '\n': "OK\r\n" gives "OK".
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

QByteArray ServiceClient::request(const QString& line, const QByteArray& key) {
    if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
        fail(QStringLiteral("请求中不能包含换行符。"));
    const QByteArray requestLine = line.toUtf8();
    writeLine(requestLine);
    QByteArray reply = readLine();
    // A reply without the nonce prefix is the answer itself.
    if (!reply.startsWith(servicekey::NoncePrefix.data())) return reply;
    if (key.isEmpty())
        fail(QStringLiteral("服务器要求服务密钥，请在服务器配置中填写服务密钥。"));
    const QByteArray nonce = reply.mid(servicekey::NoncePrefix.size());
    // The proof covers the request line and the nonce; the reply after it is the answer.
    writeLine(servicekey::AuthPrefix.data() + servicekey::proof(key, requestLine, nonce));
    return readLine();
}

void ServiceClient::close() {
    m_socket.disconnectFromHost();
    // Waits up to one second for the close, without aborting.
    if (m_socket.state() != QAbstractSocket::UnconnectedState) m_socket.waitForDisconnected(1000);
}

QString askDataFolder(const QString& host, quint16 port, int timeoutMs) {
    const QString folder = sendLine(host, port, QStringLiteral("dir"), timeoutMs);
    if (folder.isEmpty()) throw DbError(QStringLiteral("服务器没有返回数据文件夹。"));
    return folder;
}

} // namespace cl::db
