#include "server/DirServer.h"

#include "core/AccountSetName.h"
#include "core/IniFile.h"
#include "data/EngineErrors.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTextStream>
#include <QThread>
#include <cstdio>

namespace cl::server {

namespace {

constexpr int kRequestTimeoutMs = 60000;
constexpr qint64 kMaxRequestLine = 4096;

QString withSlash(QString dir) {
    if (!dir.isEmpty() && !dir.endsWith('/')) dir += '/';
    return dir;
}

// One line for the log: control characters shown as \xNN, long requests cut.
QString printable(const QByteArray& raw) {
    QString s = QString::fromUtf8(raw.left(200));
    QString out;
    for (const QChar c : s) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    if (raw.size() > 200) out += QStringLiteral("...");
    return out;
}

QString oneLine(QString text) {
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.trimmed();
}

bool readLine(QTcpSocket& socket, QByteArray* line) {
    while (!socket.canReadLine()) {
        if (socket.bytesAvailable() > kMaxRequestLine) return false;
        if (!socket.waitForReadyRead(kRequestTimeoutMs)) return false;
    }
    *line = socket.readLine(kMaxRequestLine);
    while (line->endsWith('\n') || line->endsWith('\r'))
        line->chop(1);
    return true;
}

bool send(QTcpSocket& socket, const QByteArray& bytes) {
    socket.write(bytes);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(kRequestTimeoutMs)) return false;
    return true;
}

QString stamp() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss_zzz"));
}

// The account-set file for a name from the network, or empty with the refusal text.
QString databaseFor(const Settings& s, const QString& name, QString* refusal) {
    if (!isSafeFileName(name)) {
        *refusal = QStringLiteral("账套名称不合法。");
        return {};
    }
    const QString file = s.dataFolder + name + QStringLiteral(".FDB");
    if (!QFileInfo::exists(file)) {
        *refusal = QStringLiteral("账套不存在：") + name;
        return {};
    }
    return file;
}

} // namespace

bool Settings::load(const QString& file, Settings* s, QString* error) {
    if (!QFileInfo::exists(file)) {
        *error = QStringLiteral("settings file not found: ") + file;
        return false;
    }
    IniFile ini(file);
    const QString section = QStringLiteral("Server");
    bool ok = false;
    const int port =
        ini.readString(section, QStringLiteral("Port"), QStringLiteral("9290")).trimmed().toInt(&ok);
    if (!ok || port < 0 || port > 65535) {
        *error = QStringLiteral("Port is not a port number");
        return false;
    }
    s->port = quint16(port);
    const QString listen = ini.readString(section, QStringLiteral("Listen")).trimmed();
    if (!listen.isEmpty() && !s->listen.setAddress(listen)) {
        *error = QStringLiteral("Listen is not an address: ") + listen;
        return false;
    }
    s->dataFolder = withSlash(ini.readString(section, QStringLiteral("DataFolder")).trimmed());
    s->backupFolder = withSlash(ini.readString(section, QStringLiteral("BackupFolder")).trimmed());
    if (s->dataFolder.isEmpty() || s->backupFolder.isEmpty()) {
        *error = QStringLiteral("DataFolder and BackupFolder are required");
        return false;
    }
    s->allowedClients.clear();
    const QString allowed = ini.readString(section, QStringLiteral("AllowedClients"));
    for (const QString& part :
         allowed.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts)) {
        QPair<QHostAddress, int> subnet = QHostAddress::parseSubnet(part);
        if (subnet.first.isNull()) {
            const QHostAddress single(part);
            if (single.isNull()) {
                *error = QStringLiteral("AllowedClients: not an address or subnet: ") + part;
                return false;
            }
            subnet = {single, single.protocol() == QAbstractSocket::IPv6Protocol ? 128 : 32};
        }
        s->allowedClients.append(subnet);
    }
    s->firebird.server =
        ini.readString(section, QStringLiteral("FirebirdServer"), QStringLiteral("127.0.0.1/3050")).trimmed();
    s->firebird.userName =
        ini.readString(section, QStringLiteral("FirebirdUser"), QStringLiteral("SYSDBA")).trimmed();
    s->firebird.password = ini.readString(section, QStringLiteral("FirebirdPassword"));
    s->logFile = ini.readString(section, QStringLiteral("LogFile")).trimmed();
    return true;
}

bool Settings::isAllowed(const QHostAddress& address) const {
    QHostAddress a = address;
    bool mapped = false;
    const quint32 v4 = a.toIPv4Address(&mapped);
    if (mapped) a = QHostAddress(v4);
    for (const auto& subnet : allowedClients)
        if (a.isInSubnet(subnet)) return true;
    return false;
}

Log::Log(const QString& file) : m_file(file) {}

void Log::write(const QString& line) {
    const QString text = QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char(' ') + line;
    QMutexLocker lock(&m_mutex);
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    std::fflush(stderr);
    if (m_file.isEmpty()) return;
    QFile f(m_file);
    if (f.open(QIODevice::Append | QIODevice::Text)) f.write(text.toUtf8() + '\n');
}

DirServer::DirServer(const Settings& settings, Log& log) : m_settings(settings), m_log(log) {}

void DirServer::incomingConnection(qintptr socketDescriptor) {
    const Settings settings = m_settings;
    Log* log = &m_log;
    QThread* worker = QThread::create(
        [socketDescriptor, settings, log] { serveConnection(socketDescriptor, settings, *log); });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void serveConnection(qintptr socketDescriptor, const Settings& s, Log& log) {
    QTcpSocket socket;
    if (!socket.setSocketDescriptor(socketDescriptor)) return;
    const QString peer = socket.peerAddress().toString();
    QByteArray raw;
    if (!readLine(socket, &raw)) {
        log.write(peer + QStringLiteral(" no request"));
        socket.abort();
        return;
    }
    const QString request = QString::fromUtf8(raw);
    const QString shown = printable(raw);

    if (request == QLatin1String("dir")) {
        log.write(peer + QStringLiteral(" dir"));
        send(socket, s.dataFolder.toUtf8() + "\r\n");
    } else if (request.startsWith(QLatin1String("bak"))) {
        const QString name = request.mid(3);
        QString refusal;
        const QString database = databaseFor(s, name, &refusal);
        QString reply;
        if (database.isEmpty()) {
            reply = QStringLiteral("备份失败：") + refusal;
        } else {
            const QString file = s.backupFolder + name + QLatin1Char('_') + stamp() + QStringLiteral(".fbz");
            QString why;
            if (backup::snapshotPacked(s.firebird, database, s.backupFolder, file, &why))
                reply = QStringLiteral("账套已成功备份至服务器：") + file;
            else
                reply = QStringLiteral("备份失败：") + db::adviseEngineError(why, db::EngineSite::Service);
        }
        reply = oneLine(reply);
        log.write(peer + QStringLiteral(" bak ") + shown.mid(3) + QStringLiteral(" -> ") + reply);
        send(socket, reply.toUtf8() + "\r\n");
    } else if (request.startsWith(QLatin1String("DBK"))) {
        const QString name = request.mid(3);
        if (!s.isAllowed(socket.peerAddress())) {
            log.write(peer + QStringLiteral(" DBK ") + shown.mid(3) +
                      QStringLiteral(" refused: address not allowed"));
            send(socket, QStringLiteral("拒绝：本机地址不允许下载备份。\r\n").toUtf8());
        } else {
            QString refusal;
            const QString database = databaseFor(s, name, &refusal);
            const QString file =
                s.backupFolder + QStringLiteral("DBK_") + stamp() + QStringLiteral(".fbz.part");
            QString why;
            if (database.isEmpty()) {
                log.write(peer + QStringLiteral(" DBK ") + shown.mid(3) + QStringLiteral(" refused: ") +
                          refusal);
                send(socket, (QStringLiteral("备份失败：") + refusal + QStringLiteral("\r\n")).toUtf8());
            } else if (!backup::snapshotPacked(s.firebird, database, s.backupFolder, file, &why)) {
                log.write(peer + QStringLiteral(" DBK ") + shown.mid(3) + QStringLiteral(" failed: ") +
                          oneLine(why));
                send(socket, (QStringLiteral("备份失败：") + oneLine(db::adviseEngineError(why, db::EngineSite::Service)) +
                              QStringLiteral("\r\n"))
                                 .toUtf8());
            } else {
                QFile packed(file);
                packed.open(QIODevice::ReadOnly);
                const qint64 size = packed.size();
                log.write(peer + QStringLiteral(" DBK ") + shown.mid(3) +
                          QStringLiteral(" sending %1 bytes").arg(size));
                bool ok = send(socket, QByteArray::number(size) + "\r\n");
                qint64 sent = 0;
                QByteArray line;
                while (ok && readLine(socket, &line)) {
                    if (line == "END") break;
                    bool isNumber = false;
                    const qint64 offset = line.toLongLong(&isNumber);
                    if (!isNumber || offset < 0 || offset >= size) {
                        log.write(peer + QStringLiteral(" DBK bad offset ") + printable(line));
                        break;
                    }
                    packed.seek(offset);
                    const QByteArray chunk = packed.read(qMin(backup::DownloadChunk, size - offset));
                    ok = send(socket, chunk);
                    sent = offset + chunk.size();
                }
                log.write(peer + QStringLiteral(" DBK ") + shown.mid(3) +
                          QStringLiteral(" done at %1 of %2").arg(sent).arg(size));
                packed.close();
            }
            QFile::remove(file);
        }
    } else {
        log.write(peer + QStringLiteral(" unknown request ") + shown);
    }
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState) socket.waitForDisconnected(2000);
}

} // namespace cl::server
