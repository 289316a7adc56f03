#pragma once
// The settings of chenglan-server, section [Server] of its settings file.
#include "data/sets/Backup.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QTime>

namespace cl::server {

using Subnets = QList<QPair<QHostAddress, int>>;

struct Settings {
    quint16 port = 9290;
    QHostAddress listen = QHostAddress::Any;
    QString dataFolder;         // as sent for "dir", ending with '/'
    QString backupFolder;       // where "bak" leaves its files; work files go to its ".work/"
    Subnets downloadClients;    // AllowedClients: who may download a whole set ("DBK")
    Subnets backupClients;      // BackupClients: who may ask for a backup on the server ("bak")
    QByteArray serviceKey;      // ServiceKey, derived (core/ServiceKey.h); empty: no "bak"/"DBK"
    int maxConnections = 100;   // MaxConnections: open connections at a time
    int requestTimeoutMs = 30000; // RequestTimeout (seconds): to send one whole request line
    int maxBackups = 2;         // MaxBackups: snapshots made at the same time; more wait
    int keepBackups = 10;       // KeepBackups: backups kept per account set, newest first
    QTime dailyBackup;          // DailyBackup (hh:mm or hh:mm:ss): every set backed up then; invalid: off
    backup::ServiceParams firebird; // the Firebird server's services interface
    QString logFile;            // besides standard error; empty for none

    // Reads the settings file; false with the reason when a required key is missing or a value
    // is not understood.
    static bool load(const QString& file, Settings* settings, QString* error);

    QString workFolder() const { return backupFolder + QStringLiteral(".work/"); }
};

// Whether `address` (an IPv4-mapped IPv6 address counts as IPv4) is in one of `subnets`.
bool isAllowed(const Subnets& subnets, const QHostAddress& address);

} // namespace cl::server
