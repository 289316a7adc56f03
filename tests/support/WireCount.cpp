/*
 * Walks this process's open descriptors under /proc/self/fd and keeps the TCP sockets whose peer
 * port matches. It sums the kernel's count of data segments sent on each. Only sockets still open
 * count, so a connection closed between two readings drops out of the total.
 */
#include "support/WireCount.h"

#include <QDir>

#include <arpa/inet.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace cltest {

quint64 segmentsSentTo(quint16 port) {
    quint64 total = 0;
    const QStringList fds = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString& name : fds) {
        bool ok = false;
        const int fd = name.toInt(&ok);
        if (!ok) continue;
        sockaddr_storage peer{};
        socklen_t len = sizeof peer;
        // Descriptors that are not connected sockets fail getpeername and are skipped.
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0) continue;
        quint16 peerPort = 0;
        // IPv4 and IPv6 peers both match; the port is converted from network byte order.
        if (peer.ss_family == AF_INET)
            peerPort = ntohs(reinterpret_cast<sockaddr_in*>(&peer)->sin_port);
        else if (peer.ss_family == AF_INET6)
            peerPort = ntohs(reinterpret_cast<sockaddr_in6*>(&peer)->sin6_port);
        if (peerPort != port) continue;
        tcp_info info{};
        socklen_t infoLen = sizeof info;
        if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &infoLen) == 0) total += info.tcpi_data_segs_out;
    }
    return total;
}

} // namespace cltest
