#pragma once
// SIGTERM and SIGINT as events of the event loop.
//
// block() must run first in main, before any thread exists: it blocks the signals for the
// process, so every thread started later (Qt's, the snapshot pool's, the Firebird client
// library's) inherits the mask, and a handler the Firebird client library installs for them never
// runs. The watcher then reads them from a signalfd on the event loop.
#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace cl::server {

class SignalWatcher : public QObject {
    Q_OBJECT
public:
    static bool block();
    SignalWatcher();
    ~SignalWatcher() override;
    bool isValid() const { return m_fd >= 0; }

Q_SIGNALS:
    void stopRequested(int signal);

private:
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace cl::server
