#include "server/DirServer.h"

#include "server/BackupJobs.h"
#include "server/ServiceConnection.h"
#include "server/ServiceLog.h"

#include <QTcpSocket>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace cl::server {

namespace {

// Files the service keeps for itself: the listening socket, the log, the signal watch, the
// snapshots' files and their connections to the Firebird server.
constexpr int kReservedFiles = 48;

} // namespace

int fileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        ::getrlimit(RLIMIT_NOFILE, &limit);
    }
    return limit.rlim_cur > 1000000 ? 1000000 : int(limit.rlim_cur);
}

DirServer::DirServer(const Settings& settings, Log& log, BackupJobs& jobs, const BackupSchedule& schedule)
    : m_settings(settings), m_log(log), m_jobs(jobs), m_schedule(schedule),
      m_limit(qMax(1, qMin(settings.maxConnections, fileLimit() - kReservedFiles))) {
    // A burst of clients waits in the kernel's queue until the loop takes (or refuses) them.
    setListenBacklogSize(512);
    m_refusalLog.setInterval(1000);
    connect(&m_refusalLog, &QTimer::timeout, this, [this] {
        if (m_refused == 0) {
            m_refusalLog.stop();
            return;
        }
        m_log.write(QStringLiteral("refused %1 connection(s): %2 open, the limit").arg(m_refused).arg(m_limit));
        m_refused = 0;
    });
    m_resumeAccepting.setSingleShot(true);
    m_resumeAccepting.setInterval(200);
    connect(&m_resumeAccepting, &QTimer::timeout, this, &QTcpServer::resumeAccepting);
    connect(this, &QTcpServer::acceptError, this, &DirServer::onAcceptError);
}

void DirServer::onAcceptError() {
    // Out of file descriptors (other limits than ours): Qt stops accepting; try again shortly.
    m_log.write(QStringLiteral("cannot accept a connection: ") + errorString());
    m_resumeAccepting.start();
}

void DirServer::incomingConnection(qintptr socketDescriptor) {
    if (m_open.size() >= m_limit) {
        refuse(socketDescriptor);
        return;
    }
    auto* socket = new QTcpSocket;
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        ::close(int(socketDescriptor));
        return;
    }
    auto* connection = new ServiceConnection(socket, m_settings, m_log, m_jobs, m_schedule, this);
    m_open.insert(connection);
    connect(connection, &ServiceConnection::finished, this, [this, connection] {
        m_open.remove(connection);
        connection->deleteLater();
    });
}

void DirServer::refuse(qintptr socketDescriptor) {
    static const QByteArray line = QStringLiteral("拒绝：服务器连接数已满，请稍后再试。\r\n").toUtf8();
    const int fd = int(socketDescriptor);
    (void)::send(fd, line.constData(), size_t(line.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
    if (m_refused++ == 0 && !m_refusalLog.isActive()) m_refusalLog.start();
}

void DirServer::shutdown() {
    close();
    for (ServiceConnection* c : QSet<ServiceConnection*>(m_open))
        c->abort();
}

} // namespace cl::server
