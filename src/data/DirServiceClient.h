#pragma once
// Client of the directory service that runs on the database server host (TCP port 9290).
// The service speaks in lines: the client sends one request line, the service answers with one
// line ("dir" → the server's data folder) and the client closes the connection.
//
// Calls block the calling thread (at most timeoutMs in all) and need no event loop.
// Every failure throws cl::db::DbError carrying the network error text.
#include <QString>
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

} // namespace cl::db
