#pragma once
// A network between two network namespaces made for one run: a veth pair, the server's end
// 10.231.0.1 and the client's 10.231.0.2, with a delay on both ends (tc netem), so that a request
// and its answer each wait that long. The calling thread enters either side to create sockets
// there (a socket stays in the namespace it was made in); everything is removed by the destructor.
// Needs root and iproute2.
#include <QString>

namespace clbench {

class NetLink {
public:
    NetLink();
    ~NetLink();
    NetLink(const NetLink&) = delete;
    NetLink& operator=(const NetLink&) = delete;

    // Makes the namespaces and the link; false with the reason when that is not possible here.
    bool create(QString* error);
    // The delay on each end, in milliseconds (0: none).
    bool setDelay(int ms, QString* error = nullptr);

    // The calling thread's network namespace from now on: the server's, the client's or the one
    // the process started in.
    void enterServerSide();
    void enterClientSide();
    void leave();

    static QString serverAddress() { return QStringLiteral("10.231.0.1"); }

private:
    bool ip(const QStringList& args, QString* error);
    void enter(int fd);

    QString m_server, m_client;         // namespace names
    QString m_serverLink, m_clientLink; // the veth ends
    int m_home = -1, m_serverFd = -1, m_clientFd = -1;
    bool m_made = false;
};

} // namespace clbench
