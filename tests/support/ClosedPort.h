#pragma once
// A loopback port that nothing listens on: the test's "service that is not running".
#include <QHostAddress>
#include <QTcpServer>

namespace cltest {

inline quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort(); // closed again when probe goes
}

} // namespace cltest
