#pragma once
// The real directory and backup service (chenglan-server from CHENGLAN_BIN, else beside the test)
// on 127.0.0.1 at a free port, with its own settings file, backup folder and log in a temporary
// folder. The process is killed with the fixture (and by the kernel if the test dies).
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace cltest {

class FbServer;

class DirService {
public:
    // dataFolder is answered to "dir"; it should end with '/'.
    explicit DirService(const QString& dataFolder = QStringLiteral("/srv/chenglan/data/"));
    ~DirService();
    DirService(const DirService&) = delete;
    DirService& operator=(const DirService&) = delete;

    // Backups go through this Firebird server (default: none, backups then fail).
    void setFirebird(const FbServer& server);
    // Or through the server at "host/port" with this SYSDBA password (a wrong one, to see failures).
    void setFirebird(const QString& server, const QString& password);
    // Addresses or subnets allowed to download backups (default "127.0.0.1").
    void setAllowedClients(const QString& list) { m_allowed = list; }
    // Further [Server] lines of the settings file, e.g. "ServiceKey=..." or "RequestTimeout=1".
    // The fixture sets ServiceKey=TestKey, KeyOfTests and BackupClients=127.0.0.1 unless given here.
    void addSetting(const QString& line) { m_extra << line; }
    // Starts the service with this limit of open files (through prlimit); 0 for the inherited one.
    void setFileLimit(int files) { m_fileLimit = files; }
    // The key of the fixture's service, derived as clients store it.
    static QByteArray testKey();

    bool start(QString* error = nullptr);
    void stop();
    // Sends `signal` and waits up to `waitMs` for the process to end; its exit code, or -1 when
    // it did not end (or crashed).
    int stopWith(int signal, int waitMs);
    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return m_port; }
    QString backupFolder() const;
    // The service's log lines so far (after the start line).
    QStringList log();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_dataFolder, m_allowed = QStringLiteral("127.0.0.1"), m_fbServer, m_fbPassword;
    quint16 m_port = 0;
    QString m_output;
    QStringList m_extra;
    int m_fileLimit = 0;
};

} // namespace cltest
