#pragma once
// The directory and backup service that runs on the database server host beside the Firebird
// server (TCP port 9290); the requests are described in ServiceConnection.h.
//
// All connections are served by one event loop; only the snapshots run on a small pool of
// threads (BackupJobs). At most connectionLimit() connections are open at a time: that is
// MaxConnections, lowered when the process's file limit would not hold that many beside the
// files the service needs itself. A client beyond it gets "拒绝：服务器连接数已满，请稍后再试。"
// and the connection closes. Every request is logged with the client's address.
#include "server/ServiceSettings.h"

#include <QSet>
#include <QTcpServer>
#include <QTimer>

namespace cl::server {

class BackupJobs;
class BackupSchedule;
class Log;
class ServiceConnection;

class DirServer : public QTcpServer {
    Q_OBJECT
public:
    DirServer(const Settings& settings, Log& log, BackupJobs& jobs, const BackupSchedule& schedule);

    int connectionLimit() const { return m_limit; }
    // Stops listening and drops every connection (the service is stopping).
    void shutdown();

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void refuse(qintptr socketDescriptor);
    void onAcceptError();

    const Settings& m_settings;
    Log& m_log;
    BackupJobs& m_jobs;
    const BackupSchedule& m_schedule;
    int m_limit;
    QSet<ServiceConnection*> m_open;
    qint64 m_refused = 0;      // refusals not logged yet
    QTimer m_refusalLog;       // logs them at most once a second
    QTimer m_resumeAccepting;  // after the file limit stopped accepting
};

// The open files the process may have (its soft limit, first raised to the hard limit).
int fileLimit();

} // namespace cl::server
