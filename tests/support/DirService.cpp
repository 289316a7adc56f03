/*
 * Wraps one chenglan-server process for tests. start() writes a settings file into the fixture's
 * temporary folder from the setters' values, so those setters must run before it. It then launches
 * the binary (optionally under prlimit) and reads its merged output until it reports its port.
 * After that, log() keeps collecting output, and stop() or stopWith() end the process; the
 * destructor calls stop().
 */
#include "DirService.h"

#include "FbServer.h"

#include "core/ServiceKey.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <csignal>
#include <sys/prctl.h>

namespace cltest {

DirService::DirService(const QString& dataFolder) : m_dataFolder(dataFolder) {}

DirService::~DirService() {
    stop();
}

void DirService::setFirebird(const FbServer& server) {
    setFirebird(server.server(), server.password());
}

void DirService::setFirebird(const QString& server, const QString& password) {
    m_fbServer = server;
    m_fbPassword = password;
}

QString DirService::backupFolder() const {
    return m_dir.path() + QStringLiteral("/backup/");
}

// Every failure path goes through `failed`, which also kills a process that is already running, so
// a false return never leaves one behind.
bool DirService::start(QString* error) {
    auto failed = [&](const QString& text) {
        if (error) *error = text;
        stop();
        return false;
    };
    const QString config = m_dir.path() + QStringLiteral("/chenglan-server.ini");
    {
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly)) return failed(f.errorString());
        // Port=0 lets the service pick a free port, which start() later reads from the "listening
        // on port" line.
        QStringList lines = {QStringLiteral("[Server]"), QStringLiteral("Port=0"), QStringLiteral("Listen=127.0.0.1"),
                             QStringLiteral("DataFolder=") + m_dataFolder,
                             QStringLiteral("BackupFolder=") + backupFolder(),
                             QStringLiteral("AllowedClients=") + m_allowed,
                             QStringLiteral("FirebirdServer=") + m_fbServer, QStringLiteral("FirebirdUser=SYSDBA"),
                             QStringLiteral("FirebirdPassword=") + m_fbPassword};
        // `given` is true when some extra line begins with "key=", so an addSetting() entry
        // replaces the fixture's default for that key instead of duplicating it.
        auto given = [&](const char* key) { return !m_extra.filter(QRegularExpression(QLatin1Char('^') + QLatin1String(key) + '=')).isEmpty(); };
        if (!given("ServiceKey")) lines << QStringLiteral("ServiceKey=TestKey, KeyOfTests");
        if (!given("BackupClients")) lines << QStringLiteral("BackupClients=127.0.0.1");
        // Extra lines come after the fixed ones.
        lines << m_extra;
        f.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }
    const QString bin = qEnvironmentVariable("CHENGLAN_BIN", QCoreApplication::applicationDirPath());
    // With a file limit, prlimit is the started program and the server path becomes one of its
    // arguments.
    if (m_fileLimit > 0) {
        m_process.setProgram(QStringLiteral("prlimit"));
        m_process.setArguments({QStringLiteral("--nofile=%1").arg(m_fileLimit), QStringLiteral("--"),
                                bin + QStringLiteral("/chenglan-server"), QStringLiteral("--config"), config});
    } else {
        m_process.setProgram(bin + QStringLiteral("/chenglan-server"));
        m_process.setArguments({QStringLiteral("--config"), config});
    }
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // Runs in the child: the kernel kills the server when its parent dies.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_process.start();
    if (!m_process.waitForStarted(5000)) return failed(m_process.errorString());
    const QRegularExpression started(QStringLiteral("listening on port (\\d+)"));
    QDeadlineTimer deadline(10000);
    // Polls in 200 ms steps for at most 10 s, accumulating output, and stops early if the process
    // has exited.
    while (!deadline.hasExpired()) {
        m_process.waitForReadyRead(200);
        m_output += QString::fromUtf8(m_process.readAll());
        const auto m = started.match(m_output);
        if (m.hasMatch()) {
            m_port = quint16(m.captured(1).toUInt());
            // The output up to the end of the start line is dropped, so log() returns only later
            // lines.
            m_output = m_output.mid(m.capturedEnd());
            return true;
        }
        if (m_process.state() != QProcess::Running) break;
    }
    return failed(QStringLiteral("chenglan-server did not start: ") + m_output);
}

void DirService::stop() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    // port() is 0 whenever no process is known to be running.
    m_port = 0;
}

// Returns -1 when nothing is running, when the process outlives `waitMs`, or when it ended by a
// crash or signal instead of exiting normally.
int DirService::stopWith(int signal, int waitMs) {
    if (m_process.state() == QProcess::NotRunning) return -1;
    ::kill(pid_t(m_process.processId()), signal);
    if (!m_process.waitForFinished(waitMs)) return -1;
    // Output written during shutdown is kept, so log() still shows it.
    m_output += QString::fromUtf8(m_process.readAll());
    m_port = 0;
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

QByteArray DirService::testKey() {
    return cl::servicekey::derive(QStringLiteral("TestKey, KeyOfTests"));
}

// Waits up to 100 ms for new output before splitting, and empty lines are dropped.
QStringList DirService::log() {
    m_process.waitForReadyRead(100);
    m_output += QString::fromUtf8(m_process.readAll());
    return m_output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace cltest
