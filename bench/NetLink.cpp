/*
 * Builds a two-namespace test network by running ip and tc through a helper that kills any command
 * that overruns its time limit. The constructor derives per-process names from the pid. create()
 * must come first: it opens the process's own namespace and then each created one, so that the
 * enter methods can switch the calling thread with setns. setDelay() changes the netem qdisc that
 * create() added, so it needs create() to have succeeded. The destructor returns home, closes the
 * descriptors and deletes both namespaces once create() got past the root check.
 */
#include "NetLink.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace clbench {

namespace {

// Runs a command of iproute2 with a time limit; its output goes to *error on failure.
bool run(const QString& program, const QStringList& args, QString* error) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // A 10 s limit; a crash or a nonzero exit code counts as failure too.
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        // A command that timed out is still running, so it is killed and given 2 s to exit before
        // its output is read.
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(2000);
        }
        if (error)
            *error = QStringLiteral("%1 %2: %3")
                         .arg(program, args.join(' '), QString::fromLocal8Bit(p.readAll()).trimmed());
        return false;
    }
    return true;
}

} // namespace

NetLink::NetLink() {
    const QString tag = QString::number(QCoreApplication::applicationPid());
    m_server = QStringLiteral("clbench-srv-") + tag;
    m_client = QStringLiteral("clbench-cli-") + tag;
    // Pid modulo 100000 keeps a name at "clsrv" plus at most five digits, within the kernel's
    // interface name limit; pid 1234567 gives clsrv34567.
    m_serverLink = QStringLiteral("clsrv%1").arg(QCoreApplication::applicationPid() % 100000);
    m_clientLink = QStringLiteral("clcli%1").arg(QCoreApplication::applicationPid() % 100000);
}

NetLink::~NetLink() {
    leave();
    for (int fd : {m_serverFd, m_clientFd, m_home})
        if (fd >= 0) ::close(fd);
    // m_made is set before the first command in create(), so a partial create still gets both
    // namespaces deleted; errors are discarded here.
    if (m_made) {
        run(QStringLiteral("ip"), {"netns", "del", m_server}, nullptr);
        run(QStringLiteral("ip"), {"netns", "del", m_client}, nullptr);
    }
}

bool NetLink::ip(const QStringList& args, QString* error) {
    return run(QStringLiteral("ip"), args, error);
}

bool NetLink::create(QString* error) {
    if (::geteuid() != 0) {
        if (error) *error = QStringLiteral("network namespaces need root");
        return false;
    }
    // Opened before any switch, this is the namespace leave() returns to; it is checked only after
    // the links are built.
    m_home = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    m_made = true;
    const QString& veS = m_serverLink;
    const QString& veC = m_clientLink;
    // The order matters: the veth pair needs both namespaces, addresses and "up" need the link,
    // and setDelay()'s "qdisc change" needs these 0ms netem qdiscs. The first failing command
    // stops the chain with its message in *error.
    if (!ip({"netns", "add", m_server}, error) || !ip({"netns", "add", m_client}, error) ||
        !ip({"link", "add", veS, "netns", m_server, "type", "veth", "peer", "name", veC, "netns", m_client},
            error) ||
        !ip({"-n", m_server, "addr", "add", serverAddress() + "/30", "dev", veS}, error) ||
        !ip({"-n", m_client, "addr", "add", "10.231.0.2/30", "dev", veC}, error) ||
        !ip({"-n", m_server, "link", "set", "lo", "up"}, error) ||
        !ip({"-n", m_client, "link", "set", "lo", "up"}, error) ||
        !ip({"-n", m_server, "link", "set", veS, "up"}, error) ||
        !ip({"-n", m_client, "link", "set", veC, "up"}, error) ||
        !run("tc", {"-n", m_server, "qdisc", "add", "dev", veS, "root", "netem", "delay", "0ms"}, error) ||
        !run("tc", {"-n", m_client, "qdisc", "add", "dev", veC, "root", "netem", "delay", "0ms"}, error))
        return false;
    // ip netns add leaves a file per namespace under /var/run/netns, and setns takes a descriptor
    // of it.
    m_serverFd = ::open(QByteArray("/var/run/netns/" + m_server.toUtf8()).constData(), O_RDONLY | O_CLOEXEC);
    m_clientFd = ::open(QByteArray("/var/run/netns/" + m_client.toUtf8()).constData(), O_RDONLY | O_CLOEXEC);
    if (m_home < 0 || m_serverFd < 0 || m_clientFd < 0) {
        if (error) *error = QStringLiteral("cannot open the namespaces");
        return false;
    }
    return true;
}

bool NetLink::setDelay(int ms, QString* error) {
    const QString& veS = m_serverLink;
    const QString& veC = m_clientLink;
    // With ms = 25, each end holds its outgoing packets 25 ms, so a request and its answer each
    // wait 25 ms. The client side is not tried if the server side fails.
    const QString delay = QStringLiteral("%1ms").arg(ms);
    return run("tc", {"-n", m_server, "qdisc", "change", "dev", veS, "root", "netem", "delay", delay}, error) &&
           run("tc", {"-n", m_client, "qdisc", "change", "dev", veC, "root", "netem", "delay", delay}, error);
}

void NetLink::enter(int fd) {
    // setns moves only the calling thread; an unopened fd (-1) does nothing, and a failure is only
    // printed, leaving the thread where it was.
    if (fd >= 0 && ::setns(fd, CLONE_NEWNET) != 0) std::perror("setns");
}

void NetLink::enterServerSide() {
    enter(m_serverFd);
}
void NetLink::enterClientSide() {
    enter(m_clientFd);
}
void NetLink::leave() {
    enter(m_home);
}

} // namespace clbench
