// What the network costs a bill's work: a private Firebird server reached through a pair of
// network namespaces with a delay of 2 ms and then 30 ms on each end (a LAN, a distant server),
// beside the same server on its own loopback. Each round runs, on both clients in turn (the order
// alternating), the save of a new inbound bill of LINES lines, its audit, its cancel, the reading
// of its lines (through the program's layer and, as the raw side, by a bare fetch loop on the
// client library), the outbound register's month whole and its first screen, and the stock view's
// first screen (the statement and its first 100 rows, as a grid shows them); the bill is then
// deleted. Printed per delay and
// operation: the medians of both sides and their ratio, the median of the per-round ratios, and
// the best of each. Small data: a catalogue of 2,000 products and a month of 300 bills.
// Needs root (network namespaces and tc netem); otherwise it says so and exits. Where the kernel
// has no netem, a relay on loopback that holds every chunk for the delay stands in for the link.
//
//   bench_network [LINES] [ROUNDS]   (defaults 200, 3)
#include "BenchData.h"
#include "DelayRelay.h"
#include "NetLink.h"
#include "RawFetch.h"

#include "data/bills/RegisterQueries.h"
#include "data/queries/StockQueries.h"
#include "support/FbServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <functional>
#include <unistd.h>

using namespace cl;
using namespace clbench;

namespace {

const QStringList kOperations = {"save",         "audit",         "cancel",           "bill's lines",
                                 "  bare client", "register's month", "register 1st screen", "stock 1st screen"};

// What a grid shows first: the statement run and its first batch of rows fetched.
constexpr int kFirstScreen = 100;

db::ConnectParams serverParams(const cltest::FbServer& server, const QString& host, quint16 port,
                               const QString& file) {
    db::ConnectParams p;
    p.protocol = QStringLiteral("TCPIP");
    p.server = QStringLiteral("%1/%2").arg(host).arg(port);
    p.userName = server.userName();
    p.password = server.password();
    p.database = file;
    return p;
}

int fetchAll(Tdm& dm, const db::Select& s, int most = -1) {
    db::Query q(dm.conn());
    q.exec(s.sql(), s.params());
    int rows = 0;
    while ((most < 0 || rows < most) && q.next())
        ++rows;
    q.close();
    return rows;
}

// One round of the operations on one client; milliseconds per operation. The bill's lines are
// read twice: through the program's layer and by the client library's calls alone.
QVector<double> round(Tdm& dm, RawFetch& raw, const bills::Bill& bill) {
    bills::BillStore store(dm);
    bills::RegisterCriteria month;
    month.begin = QDate(2024, 3, 1);
    month.end = QDate(2024, 3, 31);
    const QStringList fields = {"BILLCODE", "CUSNAME", "CKNAME"};
    QVector<double> ms;
    QString code;
    auto timed = [&](const std::function<void()>& work) {
        QElapsedTimer t;
        t.start();
        work();
        ms.append(msSince(t));
    };
    timed([&] { code = store.saveNew(bill); });
    timed([&] { store.audit(bill.kind, code); });
    timed([&] { store.cancelAudit(bill.kind, code); });
    const db::Select lines = bills::billLinesQuery(bill.kind, code);
    int layered = 0, bare = 0;
    timed([&] { layered = fetchAll(dm, lines); });
    timed([&] {
        QString why;
        bare = raw.fetch(db::parseNamedParameters(lines.sql()).sql, code, &why);
        if (bare < 0) std::fprintf(stderr, "bare client: %s\n", qPrintable(why));
    });
    if (bare != layered) std::fprintf(stderr, "bare client read %d lines, the layer %d\n", bare, layered);
    const db::Select monthBills = bills::registerQuery(BillKind::Outbound, month, fields);
    timed([&] { fetchAll(dm, monthBills); });
    timed([&] { fetchAll(dm, monthBills, kFirstScreen); });
    timed([&] { fetchAll(dm, stock::stockListQuery(stock::StockFilter()), kFirstScreen); });
    store.deleteDraft(bill.kind, code);
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;

    if (::geteuid() != 0) {
        std::printf("bench_network skipped: network namespaces and tc netem need root\n");
        return 0;
    }
    QString why;
    // The far client's way to the server: a delayed link between two namespaces, or, where the
    // kernel has no netem, a relay on loopback that holds every chunk for the delay.
    auto link = std::make_unique<NetLink>();
    std::unique_ptr<DelayRelay> relay;
    if (!link->create(&why)) {
        std::printf("no delayed link between namespaces (%s); a delaying relay on loopback stands in\n",
                    qPrintable(why));
        link.reset();
    }

    // The account set, made locally and then handed to the server.
    BenchAccountSet set(QStringLiteral("网络"));
    if (!set.ok()) {
        std::fprintf(stderr, "account set: %s\n", qPrintable(set.error()));
        return 1;
    }
    const BenchCatalogue cat = makeCatalogue(set.dm(), 2000, 3);
    std::mt19937 rng(7);
    for (int day = 1; day <= 30; ++day)
        insertBills(set.dm().conn(), cat, BillKind::Outbound, 10, 10, true, rng, QDate(2024, 3, day));
    set.close();

    cltest::FbServer server;
    if (link) {
        // Inside the server's own namespace: its loopback and the link to the client's.
        link->enterServerSide();
        server.setListenAddress(QStringLiteral("0.0.0.0"));
    }
    if (!server.start(&why)) {
        std::fprintf(stderr, "server: %s\n", qPrintable(why));
        return 1;
    }
    const QString file = server.dataDir() + QStringLiteral("/network.FDB");
    QFile::copy(set.file(), file);
    const ProgramDir dir(set.programFolder());
    Tdm near(dir), far(dir);
    near.userName = far.userName = QStringLiteral("基准");
    RawFetch nearRaw, farRaw;
    auto open = [&](Tdm& dm, RawFetch& raw, const QString& host, quint16 port) {
        const db::ConnectParams p = serverParams(server, host, port, file);
        dm.conn().open(p);
        return raw.attach(p.attachString(), p.userName, p.password, &why);
    };
    bool attached = open(near, nearRaw, server.host(), server.port());
    if (link) {
        link->enterClientSide();
        attached = attached && open(far, farRaw, NetLink::serverAddress(), server.port());
        link->leave();
    } else {
        relay = std::make_unique<DelayRelay>(server.port());
        if (!relay->start(&why)) {
            std::fprintf(stderr, "%s\n", qPrintable(why));
            return 1;
        }
        attached = attached && open(far, farRaw, server.host(), relay->port());
    }
    if (!attached) {
        std::fprintf(stderr, "bare client: %s\n", qPrintable(why));
        return 1;
    }
    auto setDelay = [&](int ms) {
        if (relay) relay->setDelay(ms);
        return !link || link->setDelay(ms, &why);
    };

    std::printf("%d-line inbound bill; median of %d rounds, sides alternating\n", lines, rounds);
    round(near, nearRaw, makeBill(cat, BillKind::Inbound, lines, rng)); // layouts read once, caches warm
    for (int delay : {2, 30}) {
        if (!setDelay(delay)) {
            std::fprintf(stderr, "%s\n", qPrintable(why));
            return 1;
        }
        QVector<QVector<double>> nearMs(kOperations.size()), farMs(kOperations.size()),
            ratios(kOperations.size());
        for (int r = 0; r < rounds; ++r) {
            const bills::Bill bill = makeBill(cat, BillKind::Inbound, lines, rng);
            QVector<double> n, f;
            if (r % 2 == 0) {
                n = round(near, nearRaw, bill);
                f = round(far, farRaw, bill);
            } else {
                f = round(far, farRaw, bill);
                n = round(near, nearRaw, bill);
            }
            for (int i = 0; i < kOperations.size(); ++i) {
                nearMs[i].append(n[i]);
                farMs[i].append(f[i]);
                ratios[i].append(n[i] > 0 ? f[i] / n[i] : 0);
            }
        }
        std::printf("\n%d ms each way          loopback ms   network ms   ratio   pair median   best lo / net\n",
                    delay);
        for (int i = 0; i < kOperations.size(); ++i) {
            const double lo = median(nearMs[i]), net = median(farMs[i]);
            std::printf("  %-21s %11.1f %12.1f %7.1f %13.1f   %.1f / %.1f\n", qPrintable(kOperations[i]), lo,
                        net, lo > 0 ? net / lo : 0, median(ratios[i]),
                        *std::min_element(nearMs[i].begin(), nearMs[i].end()),
                        *std::min_element(farMs[i].begin(), farMs[i].end()));
        }
    }
    near.conn().close();
    far.conn().close();
    server.stop();
    return 0;
}
