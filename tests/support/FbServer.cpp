/*
 * Runs a private Firebird 3 server for tests. start() first calls prepareRoot(), which builds a
 * throw-away root in a temporary folder: it links the installed engine's files there, copies or
 * creates a security database, and sets a random SYSDBA password through embedded isql. Then
 * launch() writes firebird.conf with a free loopback port and starts the server binary, polling
 * until it accepts TCP connections. The variables FIREBIRD, FIREBIRD_LOCK and FIREBIRD_TMP point
 * both isql and the server at that root. stop(), also called by the destructor, signals the
 * server's whole process group.
 */
#include "FbServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

namespace cltest {

namespace {

// Callers may pass nullptr when they do not want the text.
void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

// The installed engine's root: the folder whose plugins/ holds the engine plugin.
QString findEngineRoot() {
    // Checked in order: each /usr/lib/<triplet>/firebird/3.0 for every folder matching
    // *-linux-gnu*, then the fixed paths; the first one whose plugins folder holds libEngine12.so
    // wins.
    QStringList candidates;
    const QStringList triplets =
        QDir(QStringLiteral("/usr/lib"))
            .entryList({QStringLiteral("*-linux-gnu*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& t : triplets)
        candidates << QStringLiteral("/usr/lib/%1/firebird/3.0").arg(t);
    candidates << QStringLiteral("/usr/lib/firebird/3.0") << QStringLiteral("/usr/lib64/firebird/3.0")
               << QStringLiteral("/opt/firebird");
    for (const QString& c : candidates) {
        if (QFileInfo::exists(c + QStringLiteral("/plugins/libEngine12.so"))) return c;
    }
    return {};
}

// Fixed locations are tried first, then a search of two sbin folders; the result is empty when no
// executable file is found.
QString findServerBinary(const QString& root) {
    const QStringList candidates = {QStringLiteral("/usr/sbin/firebird"),
                                    root + QStringLiteral("/bin/firebird"),
                                    QStringLiteral("/opt/firebird/bin/firebird")};
    for (const QString& c : candidates) {
        const QFileInfo fi(c);
        if (fi.isFile() && fi.isExecutable()) return c;
    }
    return QStandardPaths::findExecutable(QStringLiteral("firebird"),
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
}

QString findFirstReadable(const QStringList& candidates) {
    for (const QString& c : candidates) {
        const QFileInfo fi(c);
        if (fi.isFile() && fi.isReadable()) return c;
    }
    return {};
}

// Sixteen characters drawn from the alphabet; sizeof - 1 keeps the terminating NUL out of the
// draw.
QString randomPassword() {
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString pw;
    for (int i = 0; i < 16; ++i)
        pw += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);
    return pw;
}

// Binds port 0 and releases it at once, so the port is only free at that moment, which is why
// start() retries; 0 when binding fails.
quint16 freeLocalPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    return probe.serverPort();
}

// Client-side environment without a caller's ISC_USER/ISC_PASSWORD leaking into our logins.
QProcessEnvironment cleanEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    return env;
}

// True only when the program started, finished within `timeoutMs`, exited normally and returned
// code 0. `output` gets the start error, or the merged output with "(timed out)" appended on
// timeout.
bool runProcess(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                const QString& input, QString* output, int timeoutMs) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(timeoutMs)) {
        if (output) *output = p.errorString();
        return false;
    }
    // Closing stdin after the script lets isql reach end of input and exit.
    p.write(input.toUtf8());
    p.closeWriteChannel();
    const bool finished = p.waitForFinished(timeoutMs);
    // A timed-out program is killed and briefly waited for, so no child is left running.
    if (!finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    const QString text = QString::fromUtf8(p.readAll());
    if (output) *output = finished ? text : text + QStringLiteral("\n(timed out)");
    return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

FbServer::FbServer() = default;

FbServer::~FbServer() {
    stop();
}

QString FbServer::server() const {
    // With port 3051 this gives "<host>/3051"; attachString() then appends ":" and the database
    // path.
    return QStringLiteral("%1/%2").arg(host()).arg(m_port);
}

QString FbServer::attachString(const QString& path) const {
    return server() + QLatin1Char(':') + path;
}

QString FbServer::rootDir() const {
    // Both folders are empty while no root has been prepared.
    return m_dir ? m_dir->path() : QString();
}

QString FbServer::dataDir() const {
    return m_dir ? m_dir->path() + QStringLiteral("/data") : QString();
}

bool FbServer::isRunning() const {
    return m_process.state() == QProcess::Running;
}

QString FbServer::isqlProgram() {
    QString p = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (p.isEmpty()) p = findFirstReadable({QStringLiteral("/opt/firebird/bin/isql")});
    return p;
}

// The caller's args follow -q -b, and the cleaned environment keeps ISC_USER/ISC_PASSWORD out of
// the login.
bool FbServer::runIsql(const QStringList& args, const QString& script, QString* output, int timeoutMs) const {
    const QString isql = isqlProgram();
    if (isql.isEmpty()) {
        setError(output, QStringLiteral("isql-fb is not installed"));
        return false;
    }
    return runProcess(isql, QStringList{QStringLiteral("-q"), QStringLiteral("-b")} + args,
                      cleanEnvironment(), script, output, timeoutMs);
}

// A server that is not running gets a fresh root on every start(); replacing m_dir lets
// QTemporaryDir remove the previous folder.
bool FbServer::start(QString* error) {
    if (isRunning()) return true;
    if (!prepareRoot(error)) return false;
    // A port found free can be taken by someone else before the server binds it: try again.
    QString lastError;
    // Up to three launches, each on a newly probed port; only the last error is reported.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (launch(&lastError)) return true;
    }
    setError(error, lastError);
    return false;
}

// Checks engine, server binary and isql in that order and reports only the first one missing.
bool FbServer::installed(QString* why) {
    const QString root = findEngineRoot();
    if (root.isEmpty()) {
        setError(why, QStringLiteral("no Firebird 3 engine found (package firebird3.0-server-core)"));
        return false;
    }
    if (findServerBinary(root).isEmpty()) {
        setError(why, QStringLiteral("no Firebird server binary found (package firebird3.0-server)"));
        return false;
    }
    if (isqlProgram().isEmpty()) {
        setError(why, QStringLiteral("isql-fb not found (package firebird3.0-utils)"));
        return false;
    }
    return true;
}

bool FbServer::prepareRoot(QString* error) {
    if (!installed(error)) return false;
    m_engineRoot = findEngineRoot();

    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/chenglan-fbserver-XXXXXX"));
    if (!m_dir->isValid()) {
        setError(error, QStringLiteral("cannot create a temp folder: ") + m_dir->errorString());
        return false;
    }
    const QString root = m_dir->path();
    QDir rootDir(root);
    // The data folder is what dataDir() returns.
    for (const char* name : {"lock", "tmp", "data"}) {
        if (!rootDir.mkpath(QLatin1String(name))) {
            setError(error, QStringLiteral("cannot create %1/%2").arg(root, QLatin1String(name)));
            return false;
        }
    }
    // Missing engine entries are skipped; a link that cannot be made, for example because the name
    // already exists, fails the preparation.
    for (const char* name : {"intl", "plugins", "UDF", "lib", "firebird.msg"}) {
        const QString target = m_engineRoot + QLatin1Char('/') + QLatin1String(name);
        if (QFileInfo::exists(target) &&
            !QFile::link(target, root + QLatin1Char('/') + QLatin1String(name))) {
            setError(error, QStringLiteral("cannot link %1 into %2").arg(target, root));
            return false;
        }
    }
    // plugins.conf comes from the engine root, else /etc; finding none is not an error.
    const QString pluginsConf = findFirstReadable(
        {m_engineRoot + QStringLiteral("/plugins.conf"), QStringLiteral("/etc/firebird/3.0/plugins.conf")});
    if (!pluginsConf.isEmpty() && !QFile::copy(pluginsConf, root + QStringLiteral("/plugins.conf"))) {
        setError(error, QStringLiteral("cannot copy ") + pluginsConf);
        return false;
    }

    // The client library (embedded isql below) and the server both read this root's
    // firebird.conf; the port line is filled in by launch().
    const QString security = root + QStringLiteral("/security3.fdb");
    // A readable packaged security database is copied and made owner-only; otherwise an empty one
    // is created below.
    const QString packaged = findFirstReadable({QStringLiteral("/var/lib/firebird/3.0/system/security3.fdb"),
                                                m_engineRoot + QStringLiteral("/security3.fdb"),
                                                QStringLiteral("/opt/firebird/security3.fdb")});
    // This environment makes the embedded isql calls below use this root's configuration, lock and
    // temp folders.
    QProcessEnvironment env = cleanEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), root);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), root + QStringLiteral("/lock"));
    env.insert(QStringLiteral("FIREBIRD_TMP"), root + QStringLiteral("/tmp"));
    {
        // For now firebird.conf only names the root's security database, so embedded isql changes
        // that copy; launch() later rewrites the whole file.
        QFile conf(root + QStringLiteral("/firebird.conf"));
        if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            setError(error, conf.errorString());
            return false;
        }
        conf.write(QStringLiteral("SecurityDatabase = %1\n").arg(security).toUtf8());
    }
    QString output;
    if (!packaged.isEmpty()) {
        if (!QFile::copy(packaged, security)) {
            setError(error, QStringLiteral("cannot copy ") + packaged);
            return false;
        }
        QFile::setPermissions(security, QFile::ReadOwner | QFile::WriteOwner);
    } else {
        // The packaged security database is not readable for this user (it belongs to the
        // firebird account): an empty database serves, the Srp plugin adds its table on first use.
        if (!runProcess(isqlProgram(), {QStringLiteral("-q"), QStringLiteral("-b")}, env,
                        QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA';\n").arg(security), &output,
                        30000)) {
            setError(error, QStringLiteral("cannot create a security database: ") + output);
            return false;
        }
    }

    // A new password on every prepareRoot(), set by embedded access to the security file as
    // SYSDBA.
    m_password = randomPassword();
    const QString script =
        QStringLiteral("CREATE OR ALTER USER SYSDBA PASSWORD '%1' USING PLUGIN Srp;\nCOMMIT;\n")
            .arg(m_password);
    if (!runProcess(isqlProgram(),
                    {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-user"),
                     QStringLiteral("SYSDBA"), security},
                    env, script, &output, 30000)) {
        setError(error, QStringLiteral("cannot set the SYSDBA password: ") + output);
        return false;
    }
    return true;
}

bool FbServer::launch(QString* error) {
    const QString root = m_dir->path();
    // A new port on every attempt.
    m_port = freeLocalPort();
    if (m_port == 0) {
        setError(error, QStringLiteral("no free TCP port on 127.0.0.1"));
        return false;
    }
    {
        QFile conf(root + QStringLiteral("/firebird.conf"));
        if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            setError(error, conf.errorString());
            return false;
        }
        // The multi-argument arg() fills the lowest remaining placeholders in order, so %2 becomes
        // the root and %3 becomes m_listen, although %3 appears first in the text.
        conf.write(QStringLiteral("RemoteServicePort = %1\n"
                                  "RemoteBindAddress = %3\n"
                                  "SecurityDatabase = %2/security3.fdb\n"
                                  "ServerMode = Super\n")
                       .arg(m_port)
                       .arg(root, m_listen)
                       .toUtf8());
    }

    QProcessEnvironment env = cleanEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), root);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), root + QStringLiteral("/lock"));
    env.insert(QStringLiteral("FIREBIRD_TMP"), root + QStringLiteral("/tmp"));
    m_process.setProcessEnvironment(env);
    m_process.setWorkingDirectory(root);
    // Server output from every attempt is appended to server.out in the root and read back when a
    // launch fails.
    m_process.setStandardInputFile(QProcess::nullDevice());
    const QString log = root + QStringLiteral("/server.out");
    m_process.setStandardOutputFile(log, QIODevice::Append);
    m_process.setStandardErrorFile(log, QIODevice::Append);
    // The parent's pid is taken before the fork, so the child can compare it with getppid().
    const pid_t parent = ::getpid();
    m_process.setChildProcessModifier([parent]() {
        // Own process group, so stop() reaches anything the server spawns; and die with the
        // thread that started us, so a crashed test leaves no server behind.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent already died before PR_SET_PDEATHSIG took effect, the child exits instead
        // of running on as an orphan.
        if (::getppid() != parent) ::_exit(1);
    });
    m_process.start(findServerBinary(m_engineRoot), {});
    if (!m_process.waitForStarted(10000)) {
        setError(error, QStringLiteral("cannot start the Firebird server: ") + m_process.errorString());
        return false;
    }
    // Kept for stop(), which signals the group whose id is this pid.
    m_pid = m_process.processId();

    // Each round gives up if the server has exited, tries a connection for 500 ms, then sleeps 100
    // ms, for at most 15 s in all.
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        if (m_process.state() != QProcess::Running) break;
        QTcpSocket probe;
        probe.connectToHost(host(), m_port);
        if (probe.waitForConnected(500)) {
            probe.abort();
            // An accepted connection counts only if the server is still running afterwards;
            // otherwise the loop ends in the failure path.
            if (m_process.state() == QProcess::Running) return true;
            break;
        }
        QThread::msleep(100);
    }
    QString why =
        m_process.state() == QProcess::Running
            ? QStringLiteral("the Firebird server did not accept connections on port %1 within 15 s")
                  .arg(m_port)
            : QStringLiteral("the Firebird server exited early");
    // The server is stopped before its log is read, and the log text is appended to the reason.
    stop();
    QFile out(log);
    if (out.open(QIODevice::ReadOnly))
        why += QStringLiteral("; output: ") + QString::fromUtf8(out.readAll()).trimmed();
    setError(error, why);
    return false;
}

void FbServer::stop() {
    // Nothing happens unless launch() recorded a pid and the process has not been reaped; the
    // negative pid sends the signal to the whole group.
    if (m_pid > 0 && m_process.state() != QProcess::NotRunning) {
        // The group id is the server's pid, still reserved until QProcess reaps the server.
        // The server now and then hangs in its own shutdown; the databases are throw-away, so
        // after a short grace it is killed.
        ::kill(-pid_t(m_pid), SIGTERM);
        if (!m_process.waitForFinished(3000)) {
            ::kill(-pid_t(m_pid), SIGKILL);
            m_process.waitForFinished(5000);
        }
    }
    // Clearing the pid makes a later stop(), such as the destructor's, do nothing.
    m_pid = 0;
}

} // namespace cltest
