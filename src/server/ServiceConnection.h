#pragma once
// One client of the directory service, served on the event loop's thread without blocking.
//
//   "dir"          -> one line: the data folder, and the connection closes
//   "bak" + name   -> (BackupClients, key) a packed backup in the backup folder; one line for the
//                     user: "账套已成功备份至服务器：" + file, or "备份失败：" + why
//   "DBK" + name   -> (AllowedClients, key) one line with the size of a fresh packed backup, then
//                     for each offset line the next chunk of at most 64 KiB, until "END"
//   "bst" + name   -> (BackupClients, key) one line for an admin logging in: "上次自动备份失败：..."
//                     when the last daily backup failed for that set (or as a whole), else empty
//
// "bak", "DBK" and "bst" first prove the service's key (exchange in core/ServiceKey.h). Every line the
// client sends must arrive whole within the request timeout from when the service waits for it;
// bytes that trickle in do not extend it. A request the service cannot take is answered with a
// refusal line ("拒绝：..." or "备份失败：...") and the connection closes.
#include "server/ServiceRequest.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>

class QTcpSocket;

namespace cl::server {

class BackupJobs;
class BackupSchedule;
class Log;
struct JobResult;
struct Settings;

class ServiceConnection : public QObject {
    Q_OBJECT
public:
    ServiceConnection(QTcpSocket* socket, const Settings& settings, Log& log, BackupJobs& jobs,
                      const BackupSchedule& schedule, QObject* parent);
    ~ServiceConnection() override;
    // Drops the connection at once (the service is stopping).
    void abort();

Q_SIGNALS:
    void finished();

private:
    enum class State { Request, Auth, Working, Serving, Closing };

    void onReadyRead();
    void onDeadline();
    void handle(const QByteArray& line);
    void handleRequest(const Request& request, const QByteArray& line);
    void handleAuth(const Request& request);
    void runSnapshot();
    void snapshotDone(const JobResult& result);
    void serveChunk(const Request& request);
    void waitForLine();
    void send(const QByteArray& bytes);
    void replyAndClose(const QString& line);
    void close();
    void emitFinished();
    QString refusalPrefix() const;

    QTcpSocket* m_socket;
    const Settings& m_settings;
    Log& m_log;
    BackupJobs& m_jobs;
    const BackupSchedule& m_schedule;
    QTimer m_deadline;
    QByteArray m_buffer;
    QString m_peer;
    State m_state = State::Request;
    RequestKind m_kind = RequestKind::Unknown;
    QString m_name;           // of the "bak"/"DBK"/"bst" request
    QByteArray m_requestLine; // as proved by the key
    QByteArray m_nonce;
    QString m_database;
    QFile m_packed;          // the "DBK" snapshot being served
    qint64 m_sent = 0;
    bool m_finished = false;
};

} // namespace cl::server
