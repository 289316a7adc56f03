#pragma once
// A TCP relay on 127.0.0.1 that holds every chunk it receives for a set delay before passing it
// on, in both directions: a stand-in for a network's latency where the kernel has no netem. The
// Firebird client connects to port() and reaches the server at `targetPort`. Runs in its own
// thread until destroyed.
#include <QString>
#include <atomic>
#include <memory>
#include <thread>

namespace clbench {

class DelayRelay {
public:
    explicit DelayRelay(quint16 targetPort);
    ~DelayRelay();
    DelayRelay(const DelayRelay&) = delete;
    DelayRelay& operator=(const DelayRelay&) = delete;

    bool start(QString* error);
    quint16 port() const { return m_port; }
    // The delay each way, in milliseconds, for chunks received from now on.
    void setDelay(int ms) { m_delayMs = ms; }

private:
    void run();

    quint16 m_target, m_port = 0;
    int m_listen = -1;
    std::atomic<int> m_delayMs{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace clbench
