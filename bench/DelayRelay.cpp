#include "DelayRelay.h"

#include <QByteArray>
#include <chrono>
#include <deque>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace clbench {

namespace {

using Clock = std::chrono::steady_clock;

struct Chunk {
    // Fixed when the bytes are read, so a change of the delay applies only to later chunks.
    Clock::time_point due;
    QByteArray data;
};

// One accepted client and its connection to the server; queue[i] is what waits to be written to
// fd[i], having arrived on the other one.
struct Pair {
    int fd[2] = {-1, -1};
    std::deque<Chunk> queue[2];
    // Cleared when either side reads end of stream or an error. The pair is closed only after both
    // queues have drained, so data already queued still reaches the other side.
    bool open = true;
};

int connectTo(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        // -1 when the target refuses; the caller then closes the client.
        return -1;
    }
    return fd;
}

void noDelay(int fd) {
    // Disables Nagle's algorithm so small messages go out at once and the added latency is only
    // the relay's delay.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

} // namespace

DelayRelay::DelayRelay(quint16 targetPort) : m_target(targetPort) {}

DelayRelay::~DelayRelay() {
    // The loop checks the flag at least every 20 ms, so join waits about that long once any send
    // in progress returns.
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_listen >= 0) ::close(m_listen);
}

bool DelayRelay::start(QString* error) {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // The port stays 0 from the zeroed address, so bind picks a free port and getsockname then
    // reads which one.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listen, 8) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        if (error) *error = QStringLiteral("relay: cannot listen on 127.0.0.1");
        return false;
    }
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] { run(); });
    return true;
}

void DelayRelay::run() {
    std::vector<std::unique_ptr<Pair>> pairs;
    char buf[65536];
    while (!m_stop) {
        // Index 0 is the listener, then two entries per pair in the order fd[0], fd[1]; the read
        // loop below walks the pairs in the same order to match them.
        std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
        for (auto& p : pairs)
            for (int fd : p->fd)
                fds.push_back({fd, POLLIN, 0});
        // Wake for the next chunk due, and at least every 20 ms to notice the stop.
        int timeout = 20;
        const auto now = Clock::now();
        for (auto& p : pairs)
            for (auto& q : p->queue)
                if (!q.empty())
                    timeout = std::min<int>(
                        timeout,
                        int(std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                       q.front().due - now)
                                                       .count())));
        ::poll(fds.data(), nfds_t(fds.size()), timeout);
        if (fds[0].revents & POLLIN) {
            const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            const int server = client >= 0 ? connectTo(m_target) : -1;
            if (server >= 0) {
                noDelay(client);
                noDelay(server);
                auto p = std::make_unique<Pair>();
                p->fd[0] = client;
                p->fd[1] = server;
                // Added after fds was built, so the k < fds.size() check below skips this pair
                // until the next pass polls it.
                pairs.push_back(std::move(p));
            } else if (client >= 0) {
                ::close(client);
            }
        }
        size_t k = 1;
        const auto arrived = Clock::now();
        for (auto& p : pairs) {
            for (int side = 0; side < 2 && k < fds.size(); ++side, ++k) {
                if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const ssize_t n = ::recv(p->fd[side], buf, sizeof buf, 0);
                if (n <= 0) {
                    p->open = false;
                    continue;
                }
                // Read on one side and written to the other: a client's bytes go to queue[1], the
                // server's to queue[0].
                p->queue[1 - side].push_back(
                    {arrived + std::chrono::milliseconds(m_delayMs.load()), QByteArray(buf, int(n))});
            }
        }
        const auto due = Clock::now();
        for (auto& p : pairs)
            for (int side = 0; side < 2; ++side)
                while (!p->queue[side].empty() && p->queue[side].front().due <= due) {
                    const QByteArray& d = p->queue[side].front().data;
                    qsizetype sent = 0;
                    while (sent < d.size()) {
                        const ssize_t w = ::send(p->fd[side], d.constData() + sent, size_t(d.size() - sent),
                                                 MSG_NOSIGNAL);
                        // A failed send drops the rest of this chunk; MSG_NOSIGNAL keeps a closed
                        // peer from raising SIGPIPE.
                        if (w <= 0) break;
                        sent += w;
                    }
                    p->queue[side].pop_front();
                }
        // A closed pair goes once nothing waits for it any more.
        for (auto it = pairs.begin(); it != pairs.end();) {
            Pair& p = **it;
            if (!p.open && p.queue[0].empty() && p.queue[1].empty()) {
                ::close(p.fd[0]);
                ::close(p.fd[1]);
                it = pairs.erase(it);
            } else {
                ++it;
            }
        }
    }
    // On stop, the remaining pairs are closed and anything still queued is discarded.
    for (auto& p : pairs) {
        ::close(p->fd[0]);
        ::close(p->fd[1]);
    }
}

} // namespace clbench
