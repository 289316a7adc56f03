/*
 * Serves one client as a state machine driven by the socket's readyRead signal and one single-shot
 * deadline timer. Whole lines are taken from a buffer and handled by state. In Request the command
 * is read. In Auth the key proof is checked against a fresh nonce. In Working the connection waits
 * for the BackupJobs snapshot. In Serving each offset line is answered with a chunk of the packed
 * file. In Closing the socket drains. Every path ends in emitFinished, which raises finished once
 * so the owner can delete the object; the destructor hands a served file back to BackupJobs.
 */
#include "server/ServiceConnection.h"

#include "core/AccountSetName.h"
#include "core/ServiceKey.h"
#include "data/driver/EngineErrors.h"
#include "data/sets/Backup.h"
#include "server/BackupJobs.h"
#include "server/BackupSchedule.h"
#include "server/ServiceLog.h"
#include "server/ServiceSettings.h"

#include <QFileInfo>
#include <QTcpSocket>

namespace cl::server {

namespace {

// Engine errors can span several lines, but the client reads exactly one reply line, so line
// breaks become spaces.
QString oneLine(QString text) {
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.trimmed();
}

// Log tag for the request; any kind other than Backup or Download prints as "bst", which matches
// because m_kind is only ever set to Backup, Download or Status.
const char* command(RequestKind kind) {
    return kind == RequestKind::Backup ? "bak" : kind == RequestKind::Download ? "DBK" : "bst";
}

} // namespace

ServiceConnection::ServiceConnection(QTcpSocket* socket, const Settings& settings, Log& log, BackupJobs& jobs,
                                     const BackupSchedule& schedule, QObject* parent)
    : QObject(parent), m_socket(socket), m_settings(settings), m_log(log), m_jobs(jobs),
      m_schedule(schedule) {
    // Made a child so the socket is deleted together with the connection.
    m_socket->setParent(this);
    // Kept once for every log line, including those written after the client has gone.
    m_peer = m_socket->peerAddress().toString();
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(m_settings.requestTimeoutMs);
    connect(&m_deadline, &QTimer::timeout, this, &ServiceConnection::onDeadline);
    connect(m_socket, &QTcpSocket::readyRead, this, &ServiceConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        // A snapshot that was asked for is finished and logged even when its client has gone.
        if (m_state == State::Working) return;
        m_state = State::Closing;
        emitFinished();
    });
    // The first request line must arrive within requestTimeoutMs of the connection being taken.
    waitForLine();
    // Bytes already buffered in the socket before the connect above would raise no new readyRead,
    // so they are read now.
    if (m_socket->bytesAvailable() > 0) onReadyRead();
}

ServiceConnection::~ServiceConnection() {
    // Only a download that reached Serving has the file open; logs how far it got, e.g. "done at
    // 131072 of 200000", and releases the file to BackupJobs.
    if (m_packed.isOpen()) {
        m_log.write(m_peer + QStringLiteral(" DBK ") + m_name +
                    QStringLiteral(" done at %1 of %2").arg(m_sent).arg(m_packed.size()));
        m_packed.close();
        m_jobs.release(m_packed.fileName());
    }
}

// Closing is set first so later socket events and close() do nothing; the socket is dropped
// without flushing any pending reply.
void ServiceConnection::abort() {
    m_state = State::Closing;
    m_socket->abort();
    emitFinished();
}

// Both the disconnected handler and close/abort can get here, so the deadline is stopped each time
// but finished is emitted only once.
void ServiceConnection::emitFinished() {
    m_deadline.stop();
    if (m_finished) return;
    m_finished = true;
    Q_EMIT finished();
}

// A refused "bak" reads like a failed backup to its user; "DBK" and "bst" get the plain refusal
// prefix.
QString ServiceConnection::refusalPrefix() const {
    return m_kind == RequestKind::Backup ? QStringLiteral("备份失败：") : QStringLiteral("拒绝：");
}

// The deadline runs from when the service starts waiting, so bytes that trickle in never extend
// it.
void ServiceConnection::waitForLine() {
    m_deadline.start();
}

void ServiceConnection::onReadyRead() {
    m_buffer += m_socket->readAll();
    // Handles each complete line already buffered; when handle moves to Working or Closing the
    // loop ends and the rest of the buffer waits.
    while (m_state == State::Request || m_state == State::Auth || m_state == State::Serving) {
        QByteArray line;
        const LineStatus status = takeLine(m_buffer, &line);
        if (status == LineStatus::Incomplete) return;
        // More than MaxRequestLine bytes without a line break, or one line longer than that.
        if (status == LineStatus::TooLong) {
            m_log.write(m_peer + QStringLiteral(" dropped: request line too long"));
            close();
            return;
        }
        // Stopped for each whole line; handle restarts it through waitForLine whenever another
        // line is expected.
        m_deadline.stop();
        handle(line);
    }
    // Nothing is expected while a snapshot runs or the connection closes.
    if (m_buffer.size() > MaxRequestLine) m_buffer.clear();
}

void ServiceConnection::onDeadline() {
    // A snapshot may take longer than the request timeout, so the timer is ignored while it runs.
    if (m_state == State::Working) return;
    // In Closing the timer means the client did not take the reply in time; it is dropped without
    // a log line.
    if (m_state != State::Closing)
        m_log.write(m_peer + QStringLiteral(" dropped: no complete request within %1 s")
                                 .arg(m_settings.requestTimeoutMs / 1000.0));
    abort();
}

void ServiceConnection::handle(const QByteArray& line) {
    const Request request = parseRequest(line);
    switch (m_state) {
    case State::Request:
        handleRequest(request, line);
        return;
    case State::Auth:
        handleAuth(request);
        return;
    case State::Serving:
        if (request.kind == RequestKind::End) {
            close();
        } else if (request.kind == RequestKind::Offset && request.offset < m_packed.size()) {
            serveChunk(request);
        } else {
            m_log.write(m_peer + QStringLiteral(" DBK bad offset ") + printable(line));
            close();
        }
        return;
    // Lines in Working or Closing are ignored.
    default:
        return;
    }
}

void ServiceConnection::handleRequest(const Request& request, const QByteArray& line) {
    // "dir" needs neither an allowed address nor the key.
    if (request.kind == RequestKind::Dir) {
        m_log.write(m_peer + QStringLiteral(" dir"));
        replyAndClose(m_settings.dataFolder);
        return;
    }
    if (request.kind != RequestKind::Backup && request.kind != RequestKind::Download &&
        request.kind != RequestKind::Status) {
        m_log.write(m_peer + QStringLiteral(" unknown request ") + printable(line));
        close();
        return;
    }
    m_kind = request.kind;
    m_name = request.name;
    m_requestLine = line;
    const QString what = m_peer + QLatin1Char(' ') + QLatin1String(command(m_kind)) + QLatin1Char(' ') +
                         printable(line.mid(3));
    // "DBK" is checked against AllowedClients, "bak" and "bst" against BackupClients.
    const Subnets& allowed =
        m_kind == RequestKind::Download ? m_settings.downloadClients : m_settings.backupClients;
    if (!isAllowed(allowed, m_socket->peerAddress())) {
        m_log.write(what + QStringLiteral(" refused: address not allowed"));
        replyAndClose(refusalPrefix() + (m_kind == RequestKind::Download
                                             ? QStringLiteral("本机地址不允许下载备份。")
                                             : QStringLiteral("本机地址不允许备份。")));
        return;
    }
    // Without a key no proof can be checked, so all three keyed requests are refused.
    if (m_settings.serviceKey.isEmpty()) {
        m_log.write(what + QStringLiteral(" refused: no ServiceKey set"));
        replyAndClose(refusalPrefix() + QStringLiteral("服务器没有设置服务密钥，不能备份。"));
        return;
    }
    // A new nonce for each request; the client must answer with an AUTH line proving the key over
    // this nonce and the exact request line.
    m_nonce = servicekey::newNonce();
    m_state = State::Auth;
    send(servicekey::NoncePrefix.data() + m_nonce + "\r\n");
    waitForLine();
}

void ServiceConnection::handleAuth(const Request& request) {
    const QString what = m_peer + QLatin1Char(' ') + QLatin1String(command(m_kind)) + QLatin1Char(' ') + m_name;
    const QByteArray expected = servicekey::proof(m_settings.serviceKey, m_requestLine, m_nonce);
    // Any line other than a well-formed AUTH counts as a wrong key.
    if (request.kind != RequestKind::Auth || !servicekey::sameProof(expected, request.proof)) {
        m_log.write(what + QStringLiteral(" refused: wrong key"));
        replyAndClose(refusalPrefix() + QStringLiteral("服务密钥不正确。"));
        return;
    }
    if (m_kind == RequestKind::Status) {
        // An unsafe name gets an empty reply, the same as nothing to report.
        const QString notice = isSafeFileName(m_name) ? m_schedule.notice(m_name) : QString();
        m_log.write(what + (notice.isEmpty() ? QStringLiteral(" -> nothing to report")
                                             : QStringLiteral(" -> ") + notice));
        replyAndClose(notice);
        return;
    }
    QString refusal;
    // The name is checked before it is joined into the path dataFolder + name + ".FDB".
    if (!isSafeFileName(m_name)) {
        refusal = QStringLiteral("账套名称不合法。");
    } else {
        m_database = m_settings.dataFolder + m_name + QStringLiteral(".FDB");
        if (!QFileInfo::exists(m_database))
            refusal = QStringLiteral("账套不存在：") + m_name;
        else
            refusal = m_jobs.spaceRefusal(m_database);
    }
    if (!refusal.isEmpty()) {
        m_log.write(what + QStringLiteral(" refused: ") + refusal);
        // Even a refused "DBK" uses the backup-failure prefix here.
        replyAndClose(QStringLiteral("备份失败：") + refusal);
        return;
    }
    runSnapshot();
}

void ServiceConnection::runSnapshot() {
    // Working makes line handling and the deadline inert until snapshotDone; the flag tells
    // BackupJobs whether this is a "bak".
    m_state = State::Working;
    m_log.write(m_peer + QLatin1Char(' ') + QLatin1String(command(m_kind)) + QLatin1Char(' ') + m_name +
                QStringLiteral(" started"));
    m_jobs.start(m_name, m_database, m_kind == RequestKind::Backup, this,
                 [this](const JobResult& r) { snapshotDone(r); });
}

void ServiceConnection::snapshotDone(const JobResult& result) {
    const QString what = m_peer + QLatin1Char(' ') + QLatin1String(command(m_kind)) + QLatin1Char(' ') + m_name;
    m_state = State::Request; // lets the replies below close the connection
    // "bak" gets one reply either way: the file on success, else the engine error as advised for
    // the service, on one line.
    if (m_kind == RequestKind::Backup) {
        const QString reply = result.ok ? QStringLiteral("账套已成功备份至服务器：") + result.file
                                        : oneLine(QStringLiteral("备份失败：") + db::adviseEngineError(result.error, db::EngineSite::Service));
        m_log.write(what + QStringLiteral(" -> ") + reply);
        replyAndClose(reply);
        return;
    }
    // The log keeps the raw engine error while the client gets the advised text.
    if (!result.ok) {
        m_log.write(what + QStringLiteral(" failed: ") + oneLine(result.error));
        replyAndClose(QStringLiteral("备份失败：") +
                      oneLine(db::adviseEngineError(result.error, db::EngineSite::Service)));
        return;
    }
    m_packed.setFileName(result.file);
    if (!m_packed.open(QIODevice::ReadOnly)) {
        m_log.write(what + QStringLiteral(" failed: ") + m_packed.errorString());
        // Released here because the destructor only releases a file that is open.
        m_jobs.release(result.file);
        replyAndClose(QStringLiteral("备份失败：") + oneLine(m_packed.errorString()));
        return;
    }
    m_log.write(what + QStringLiteral(" sending %1 bytes").arg(m_packed.size()));
    // From now on the client's lines are offsets, normally starting at 0, until "END".
    m_state = State::Serving;
    send(QByteArray::number(m_packed.size()) + "\r\n");
    waitForLine();
    // A client that left during the snapshot was not finished by the disconnected handler (it
    // returns in Working), so it is closed here.
    if (m_socket->state() != QAbstractSocket::ConnectedState) close();
}

void ServiceConnection::serveChunk(const Request& request) {
    // At most one chunk; with 64 KiB chunks a 200000-byte file at offset 196608 sends the last
    // 3392 bytes.
    const qint64 size = qMin(backup::DownloadChunk, m_packed.size() - request.offset);
    QByteArray chunk;
    if (m_packed.seek(request.offset)) chunk = m_packed.read(size);
    // A failed seek or a short read ends the download.
    if (chunk.size() != size) {
        m_log.write(m_peer + QStringLiteral(" DBK ") + m_name + QStringLiteral(" cannot read the snapshot: ") +
                    m_packed.errorString());
        close();
        return;
    }
    send(chunk);
    // The end of the last chunk sent, for the destructor's log line.
    m_sent = request.offset + size;
    waitForLine();
}

void ServiceConnection::send(const QByteArray& bytes) {
    // Writes to a client that has gone are dropped.
    if (m_socket->state() == QAbstractSocket::ConnectedState) m_socket->write(bytes);
}

void ServiceConnection::replyAndClose(const QString& line) {
    send(line.toUtf8() + "\r\n");
    close();
}

void ServiceConnection::close() {
    // Makes close idempotent, since several paths can end the same connection.
    if (m_state == State::Closing) return;
    m_state = State::Closing;
    // An unconnected socket raises no disconnected signal, so finished is emitted here.
    if (m_socket->state() == QAbstractSocket::UnconnectedState) {
        emitFinished();
        return;
    }
    // The reply is written out first; a client that does not take it is dropped at the deadline.
    m_deadline.start();
    // Once the written reply is flushed, disconnected fires and the handler in the constructor
    // emits finished.
    m_socket->disconnectFromHost();
}

} // namespace cl::server
