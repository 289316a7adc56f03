#pragma once
// A private Firebird server for LAN tests. start() builds a throw-away server root in a temp
// folder (links to the installed engine's intl, plugins, UDF, lib and firebird.msg; its own
// plugins.conf, firebird.conf and security database), gives SYSDBA a random password and runs
// the installed `firebird` binary as an ordinary child process listening on 127.0.0.1 at a free
// port. The destructor stops the server and removes the folder.
//
// The server runs in its own process group and is killed by the kernel if the thread that
// started it goes away, so a crashed test leaves no server behind. Start it from the test's
// main thread.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace cltest {

class FbServer {
public:
    FbServer();
    ~FbServer();
    FbServer(const FbServer&) = delete;
    FbServer& operator=(const FbServer&) = delete;

    // True when this machine has what start() needs (engine, server binary, isql); otherwise
    // *why names the missing package. The install script installs the server, so a test fails
    // on false rather than skip.
    static bool installed(QString* why = nullptr);

    // The address the server listens on (default 127.0.0.1; set before start()). host() stays
    // 127.0.0.1, which a wildcard address includes.
    void setListenAddress(const QString& address) { m_listen = address; }

    // Builds the root and starts the server; false with the reason when this machine has no
    // Firebird server installed or it does not come up within 15 seconds.
    bool start(QString* error = nullptr);
    void stop();
    bool isRunning() const;

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return m_port; }
    QString server() const;                          // "127.0.0.1/PORT"
    QString attachString(const QString& path) const; // "127.0.0.1/PORT:path"
    QString userName() const { return QStringLiteral("SYSDBA"); }
    QString password() const { return m_password; }
    // Folder for test databases; the server process can read and write it.
    QString dataDir() const;
    QString rootDir() const;

    // The installed isql-fb (or isql), empty if there is none.
    static QString isqlProgram();
    // Runs isql as a client of this server (no embedded engine): `script` goes to its standard
    // input, `-q -b` stop at the first error. Output and errors are merged into *output.
    // Returns true when isql exited with 0.
    bool runIsql(const QStringList& args, const QString& script, QString* output = nullptr,
                 int timeoutMs = 30000) const;

private:
    bool prepareRoot(QString* error);
    bool launch(QString* error);

    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_process;
    qint64 m_pid = 0;
    quint16 m_port = 0;
    QString m_password;
    QString m_engineRoot;
    QString m_listen = QStringLiteral("127.0.0.1");
};

} // namespace cltest
