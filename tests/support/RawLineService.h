#pragma once
// A misbehaving peer for the line client: a TCP server on 127.0.0.1
// (free port) that reads one request line per connection, writes the reply configured for that
// line and closes. It runs on its own thread, so a client in the test's thread may use blocking
// socket calls against it.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <memory>

class QThread;

namespace cltest {

class RawLineService {
public:
    // Answers "dir" with dataFolder + "\r\n".
    explicit RawLineService(const QString& dataFolder = QString());
    ~RawLineService();
    RawLineService(const RawLineService&) = delete;
    RawLineService& operator=(const RawLineService&) = delete;

    bool start(QString* error = nullptr);
    void stop();
    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return m_port; }

    // The exact bytes sent back for a request line (given without its line break). An empty
    // reply, or a line with no reply, closes the connection without answering.
    void setReply(const QString& request, const QByteArray& rawReply);
    // When silent, the service accepts and reads but never answers nor closes (clients time out).
    void setSilent(bool silent);
    // Raw bytes of every request received so far, line break included, one entry per connection.
    QList<QByteArray> received() const;

    struct Shared {
        mutable QMutex mutex;
        QHash<QByteArray, QByteArray> replies;
        QList<QByteArray> received;
        bool silent = false;
    };

private:
    std::shared_ptr<Shared> m_shared;
    QThread* m_thread = nullptr;
    quint16 m_port = 0;
};

} // namespace cltest
