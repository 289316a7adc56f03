#pragma once
// The directory and backup service that runs on the database server host beside the Firebird
// server (TCP port 9290). Each connection sends request lines:
//
//   "dir"            -> one line: the data folder that holds the account sets
//   "bak" + name     -> makes a packed backup in the backup folder; one line for the user
//   "DBK" + name     -> (allowed client addresses only) one line with the size of a fresh packed
//                       backup, then for each offset line the next chunk of at most 64 KiB,
//                       until "END" or the connection closes
//
// Backups are taken through the Firebird server's own backup and restore, so an account set in
// use is copied consistently. Every request is logged with the client's address.
#include "data/Backup.h"

#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QTcpServer>

namespace cl::server {

struct Settings {
    quint16 port = 9290;
    QHostAddress listen = QHostAddress::Any;
    QString dataFolder;                             // as sent for "dir", ending with '/'
    QString backupFolder;                           // where "bak" leaves its files and "DBK" prepares its own
    QList<QPair<QHostAddress, int>> allowedClients; // subnets allowed to download ("DBK")
    backup::ServiceParams firebird;                 // the Firebird server's services interface
    QString logFile;                                // besides standard error; empty for none

    // Reads the settings file (section [Server]); false with the reason when a required key is
    // missing or a value is not understood.
    static bool load(const QString& file, Settings* settings, QString* error);
    bool isAllowed(const QHostAddress& address) const;
};

class Log {
public:
    explicit Log(const QString& file);
    void write(const QString& line);

private:
    QMutex m_mutex;
    QString m_file;
};

class DirServer : public QTcpServer {
    Q_OBJECT
public:
    DirServer(const Settings& settings, Log& log);

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    Settings m_settings;
    Log& m_log;
};

// Serves one connection on the calling thread (blocking socket calls).
void serveConnection(qintptr socketDescriptor, const Settings& settings, Log& log);

} // namespace cl::server
