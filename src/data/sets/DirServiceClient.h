#pragma once
// Client of the directory service that runs on the database server host (TCP port 9290).
// The service speaks in lines: the client sends one request line, the service answers with one
// line ("dir" → the server's data folder) and the client closes the connection.
//
// Calls block the calling thread (at most timeoutMs in all) and need no event loop.
// Every failure throws cl::db::DbError carrying the network error text.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QTcpSocket>
#include <QtGlobal>

namespace cl::db {

constexpr quint16 kDirServicePort = 9290;

// Sends `line` followed by "\r\n", reads one reply line and closes the connection. Returns the
// reply without its line break ("\n" or "\r\n"); everything else, blanks included, is kept.
// A line that itself contains a line break is refused, so a value appended to a request (an
// account-set name) can never smuggle in a second request.
QString sendLine(const QString& host, quint16 port, const QString& line, int timeoutMs = 5000);

// Asks the service for the folder that holds the server's databases ("dir"). The reply is the
// folder prefix exactly as the service sent it (it ends with the server's path separator).
// An empty reply is a failure.
QString askDataFolder(const QString& host, quint16 port = kDirServicePort, int timeoutMs = 5000);

// One connection to the service for the requests that take longer than one line ("bak", "DBK").
// Every wait ends at the current deadline (set at connecting and by restartDeadline) and every
// failure aborts the connection and throws DbError.
class ServiceClient {
public:
    ServiceClient(const QString& host, quint16 port, int timeoutMs);
    ServiceClient(const ServiceClient&) = delete;
    ServiceClient& operator=(const ServiceClient&) = delete;

    void restartDeadline(int timeoutMs);
    void writeLine(const QByteArray& line);
    QByteArray readLine();
    // Reads exactly `size` bytes, handing each part to `sink` as it arrives.
    template <typename Sink> void readExactly(qint64 size, Sink sink) {
        while (size > 0) {
            if (m_socket.bytesAvailable() == 0) waitForData();
            const QByteArray part = m_socket.read(size);
            sink(part);
            size -= part.size();
        }
    }
    // Sends a request line ("bak" + name, "DBK" + name) and returns the first reply line after
    // the key exchange (see core/ServiceKey.h): a service that asks for a proof gets one made
    // with `key` (the derived key; a request without a key configured is refused here). A
    // service that answers at once is answered as before.
    QByteArray request(const QString& line, const QByteArray& key);
    void close();
    [[noreturn]] void fail(const QString& text);

private:
    void waitForData();
    QTcpSocket m_socket;
    QDeadlineTimer m_deadline;
};

} // namespace cl::db
