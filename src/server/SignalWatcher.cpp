/*
 * Turns SIGTERM and SIGINT into stopRequested emissions on the event loop: block() masks them,
 * then the constructor reads them from a nonblocking signalfd watched by a QSocketNotifier.
 */
#include "server/SignalWatcher.h"

#include <csignal>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace cl::server {

namespace {

sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

} // namespace

bool SignalWatcher::block() {
    const sigset_t set = stopSignals();
    return pthread_sigmask(SIG_BLOCK, &set, nullptr) == 0;
}

SignalWatcher::SignalWatcher() {
    const sigset_t set = stopSignals();
    m_fd = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    // On failure m_fd stays negative, so isValid() is false and no notifier exists.
    if (m_fd < 0) return;
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        signalfd_siginfo info{};
        // Drains every queued signal per activation; the nonblocking read returns -1 once none
        // remain.
        while (::read(m_fd, &info, sizeof info) == ssize_t(sizeof info))
            Q_EMIT stopRequested(int(info.ssi_signo));
    });
}

SignalWatcher::~SignalWatcher() {
    // Drops the notifier before closing, so it never watches a closed descriptor.
    m_notifier.reset();
    if (m_fd >= 0) ::close(m_fd);
}

} // namespace cl::server
