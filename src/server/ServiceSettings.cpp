/*
 * Reads the [Server] section into Settings, checking each number and address and stopping at the
 * first bad value with its reason; also matches client addresses against subnet lists.
 */
#include "server/ServiceSettings.h"

#include "core/IniFile.h"
#include "core/ServiceKey.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace cl::server {

namespace {

QString withSlash(QString dir) {
    // "/data" becomes "/data/" so file names join by concatenation; an empty value stays empty for
    // the required check.
    if (!dir.isEmpty() && !dir.endsWith('/')) dir += '/';
    return dir;
}

bool parseSubnets(const QString& text, Subnets* out, QString* bad) {
    out->clear();
    for (const QString& part : text.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts)) {
        QPair<QHostAddress, int> subnet = QHostAddress::parseSubnet(part);
        if (subnet.first.isNull()) {
            const QHostAddress single(part);
            if (single.isNull()) {
                *bad = part;
                return false;
            }
            subnet = {single, single.protocol() == QAbstractSocket::IPv6Protocol ? 128 : 32};
        }
        out->append(subnet);
    }
    return true;
}

} // namespace

bool Settings::load(const QString& file, Settings* s, QString* error) {
    if (!QFileInfo::exists(file)) {
        *error = QStringLiteral("settings file not found: ") + file;
        return false;
    }
    IniFile ini(file);
    const QString section = QStringLiteral("Server");
    auto text = [&](const char* key, const QString& fallback = QString()) {
        return ini.readString(section, QLatin1String(key), fallback).trimmed();
    };
    // A whole number in [low, high]; an absent key keeps the default.
    auto number = [&](const char* key, int low, int high, int* value) {
        const QString t = text(key);
        // A blank value counts as absent and keeps the default.
        if (t.isEmpty()) return true;
        bool ok = false;
        const int n = t.toInt(&ok);
        if (!ok || n < low || n > high) {
            *error = QStringLiteral("%1 is not a number from %2 to %3").arg(QLatin1String(key)).arg(low).arg(high);
            return false;
        }
        *value = n;
        return true;
    };
    // Read into locals because Settings stores the port as quint16 and the timeout in
    // milliseconds, e.g. RequestTimeout=45 becomes 45000.
    int port = 9290, timeoutSeconds = 30;
    if (!number("Port", 0, 65535, &port) || !number("MaxConnections", 1, 100000, &s->maxConnections) ||
        !number("RequestTimeout", 1, 3600, &timeoutSeconds) || !number("MaxBackups", 1, 16, &s->maxBackups) ||
        !number("KeepBackups", 1, 100000, &s->keepBackups))
        return false;
    s->port = quint16(port);
    s->requestTimeoutMs = timeoutSeconds * 1000;
    const QString listen = text("Listen");
    if (!listen.isEmpty() && !s->listen.setAddress(listen)) {
        *error = QStringLiteral("Listen is not an address: ") + listen;
        return false;
    }
    s->dataFolder = withSlash(text("DataFolder"));
    s->backupFolder = withSlash(text("BackupFolder"));
    if (s->dataFolder.isEmpty() || s->backupFolder.isEmpty()) {
        *error = QStringLiteral("DataFolder and BackupFolder are required");
        return false;
    }
    QString bad;
    if (!parseSubnets(text("AllowedClients"), &s->downloadClients, &bad)) {
        *error = QStringLiteral("AllowedClients: not an address or subnet: ") + bad;
        return false;
    }
    if (!parseSubnets(text("BackupClients"), &s->backupClients, &bad)) {
        *error = QStringLiteral("BackupClients: not an address or subnet: ") + bad;
        return false;
    }
    // Read without trimming, unlike most keys, as is FirebirdPassword below.
    s->serviceKey = servicekey::derive(ini.readString(section, QStringLiteral("ServiceKey")));
    s->firebird.server = text("FirebirdServer", QStringLiteral("127.0.0.1/3050"));
    s->firebird.userName = text("FirebirdUser", QStringLiteral("SYSDBA"));
    s->firebird.password = ini.readString(section, QStringLiteral("FirebirdPassword"));
    s->logFile = text("LogFile");
    const QString daily = text("DailyBackup");
    // Reset first so only a valid time from this file turns the daily backup on.
    s->dailyBackup = QTime();
    if (!daily.isEmpty()) {
        // The first format that parses wins, so a one- or two-digit hour, with or without seconds,
        // is accepted.
        for (const char* format : {"HH:mm", "H:mm", "HH:mm:ss", "H:mm:ss"})
            if (!s->dailyBackup.isValid()) s->dailyBackup = QTime::fromString(daily, QLatin1String(format));
        if (!s->dailyBackup.isValid()) {
            *error = QStringLiteral("DailyBackup is not a time of day (hh:mm): ") + daily;
            return false;
        }
    }
    return true;
}

bool isAllowed(const Subnets& subnets, const QHostAddress& address) {
    QHostAddress a = address;
    bool mapped = false;
    const quint32 v4 = a.toIPv4Address(&mapped);
    if (mapped) a = QHostAddress(v4);
    for (const auto& subnet : subnets)
        if (a.isInSubnet(subnet)) return true;
    return false;
}

} // namespace cl::server
