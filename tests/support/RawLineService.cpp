/*
 * Runs a small line-based TCP service on localhost in its own thread. The first line of each
 * connection is looked up in a table of canned replies, and the reply is written before the
 * connection closes. The replies, the silent flag and the log of received lines sit in one Shared
 * block. Both the test thread and the service thread use that block under its mutex.
 */
#include "RawLineService.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace cltest {

namespace {

class ServiceThread : public QThread {
public:
    explicit ServiceThread(std::shared_ptr<RawLineService::Shared> shared) : m_shared(std::move(shared)) {}

    quint16 port = 0;
    QString error;
    QSemaphore ready;

protected:
    void run() override {
        QTcpServer server;
        // Port 0 lets the system pick a free port. The server is built inside run(), so it and its
        // sockets belong to this thread.
        if (!server.listen(QHostAddress::LocalHost, 0)) {
            error = server.errorString();
            // ready is released on both paths. On failure port stays 0, which start() reads as the
            // sign of an error.
            ready.release();
            return;
        }
        port = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server]() {
            while (QTcpSocket* socket = server.nextPendingConnection())
                serve(socket);
        });
        ready.release();
        exec();
    }

private:
    void serve(QTcpSocket* socket) {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket]() {
            // Bytes gather in the socket's request property until a newline arrives. The answered
            // flag means only the first line of a connection gets a reply.
            QByteArray buffer = socket->property("request").toByteArray() + socket->readAll();
            socket->setProperty("request", buffer);
            const int eol = buffer.indexOf('\n');
            if (eol < 0 || socket->property("answered").toBool()) return;
            socket->setProperty("answered", true);
            QByteArray line = buffer.left(eol);
            if (line.endsWith('\r')) line.chop(1);
            QByteArray reply;
            {
                QMutexLocker lock(&m_shared->mutex);
                // The line is logged with its end-of-line bytes. When silent, nothing is sent and
                // the connection is left open.
                m_shared->received.append(buffer.left(eol + 1));
                if (m_shared->silent) return;
                // The lookup key has its trailing CR dropped, so "dir\r\n" finds "dir". An unknown
                // line gets an empty reply, and the socket is just closed.
                reply = m_shared->replies.value(line);
            }
            if (!reply.isEmpty()) socket->write(reply);
            socket->disconnectFromHost();
        });
    }

    std::shared_ptr<RawLineService::Shared> m_shared;
};

} // namespace

RawLineService::RawLineService(const QString& dataFolder) : m_shared(std::make_shared<Shared>()) {
    // A null folder adds no reply, but an empty non-null one still registers "dir".
    if (!dataFolder.isNull()) setReply(QStringLiteral("dir"), dataFolder.toUtf8() + "\r\n");
}

RawLineService::~RawLineService() {
    stop();
}

bool RawLineService::start(QString* error) {
    if (m_thread) return true;
    auto* thread = new ServiceThread(m_shared);
    thread->start();
    // Blocks until the thread has either listened or failed, so m_port is set before start()
    // returns.
    thread->ready.acquire();
    if (thread->port == 0) {
        if (error) *error = thread->error;
        thread->wait();
        delete thread;
        return false;
    }
    m_port = thread->port;
    m_thread = thread;
    return true;
}

void RawLineService::stop() {
    if (!m_thread) return;
    // quit() ends exec() in run(), where the server is destroyed. The port is cleared so that it
    // reads 0 after stop.
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_port = 0;
}

void RawLineService::setReply(const QString& request, const QByteArray& rawReply) {
    QMutexLocker lock(&m_shared->mutex);
    m_shared->replies.insert(request.toUtf8(), rawReply);
}

void RawLineService::setSilent(bool silent) {
    QMutexLocker lock(&m_shared->mutex);
    m_shared->silent = silent;
}

QList<QByteArray> RawLineService::received() const {
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->received;
}

} // namespace cltest
