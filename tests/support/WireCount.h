#pragma once
// Requests a client sends to a server, counted on the client's own sockets: the data segments
// the kernel sent on this process's TCP connections to a port (TCP_INFO). The client library
// sends each request to the server in one write (packets it defers go out with the next one), and
// on loopback a write up to 64 KiB is one segment; so the difference of two readings is the
// number of requests in between, whatever layer made them.
#include <QtGlobal>

namespace cltest {

// Data segments sent so far on this process's TCP connections whose peer port is `port`.
quint64 segmentsSentTo(quint16 port);

} // namespace cltest
