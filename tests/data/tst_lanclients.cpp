// Two LAN clients at once: on a private Firebird server, two processes (this executable started
// again with --lanclient) each save, audit and cancel bills of all four kinds over the same few
// products and warehouses through the bill store, as two shops' windows would. Afterwards the
// account set must hold no lost update, no duplicate number and no bill audited twice, and every
// operation that failed must have failed with the store's clear message.
//
// The order in which the audits and cancels committed is recorded by triggers added to this test's
// copy of the account set: each change of ISSH is logged with its transaction number, and each
// stock row write takes a number from a sequence. A unit of work takes its stock numbers only
// while it holds the locks of all its stock rows, so for any two that share a row the numbers of
// the one that committed first are the smaller: replaying the audits and cancels in that order
// through the stock rule must give exactly the stored quantities and costs.
//
// The short form runs in the test command. The long form adds eight clients at once on a fresh
// copy, after one client alone for its operations per second, and allows fewer than 1 % of the
// operations to end in the conflict message:
//   tst_lanclients --clients 8 [--ops 500] [--seed N]     (or CHENGLAN_LAN_CLIENTS=8 tst_lanclients)
#include "core/StockRule.h"
#include "data/UnitDm.h"
#include "data/bills/BillStore.h"
#include "data/driver/FbDatabase.h"
#include "data/totals/MovementTotals.h"
#include "support/FbServer.h"
#include "support/ProgramFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <QtTest>
#include <cstring>
#include <memory>

using namespace cl;

namespace {

const QString kSet = QStringLiteral("并发");
const QStringList kWarehouses = {QStringLiteral("甲仓"), QStringLiteral("乙仓"), QStringLiteral("丙仓")};
const int kProducts = 6;
const QString kConflictText = QStringLiteral("其他用户正在同时修改相同的单据或库存");

int g_ops = 100;
int g_clients = 0; // the long form's number of clients; 0 runs the short form only
const int kSeededBills = 20;
quint32 g_seed = 0;

QString productCode(int i) {
    return QStringLiteral("P%1").arg(i);
}

// The connection of a client: the account set on the server, as LAN mode opens it.
db::ConnectParams serverParams(const QString& server, const QString& password, const QString& file) {
    db::ConnectParams p;
    p.protocol = QStringLiteral("TCPIP");
    p.server = server;
    p.userName = QStringLiteral("SYSDBA");
    p.password = password;
    p.database = file;
    return p;
}

BillKind kindOfType(const QString& type) {
    if (type == QLatin1String("CK")) return BillKind::Outbound;
    if (type == QLatin1String("RK")) return BillKind::Inbound;
    if (type == QLatin1String("DB")) return BillKind::Transfer;
    return BillKind::StockTake;
}

// ------------------------------------------------------------------------------------- the client

Decimal money(QRandomGenerator& rng, int lowCents, int highCents) {
    return Decimal::fromScaled(rng.bounded(lowCents, highCents), 2);
}

bills::Bill randomBill(QRandomGenerator& rng, int kind = -1) {
    bills::Bill b;
    b.kind = BillKind(kind >= 0 ? kind : rng.bounded(4));
    const QString ck = kWarehouses[rng.bounded(kWarehouses.size())];
    if (b.kind == BillKind::Transfer) {
        const int in = rng.bounded(kWarehouses.size());
        const int out = (in + 1 + rng.bounded(kWarehouses.size() - 1)) % kWarehouses.size();
        b.header.insert("INCK", kWarehouses[in]);
        b.header.insert("OUTCK", kWarehouses[out]);
    } else {
        b.header.insert("CKNAME", ck);
    }
    const int n = 1 + rng.bounded(4);
    QSet<int> used;
    Decimal total;
    for (int i = 0; i < n; ++i) {
        bills::BillLine l;
        l.sh = i + 1;
        int p = rng.bounded(kProducts);
        // Now and then a product twice, except on a stock-take, which counts a product once.
        while (used.contains(p) && (b.kind == BillKind::StockTake || rng.bounded(3) != 0))
            p = rng.bounded(kProducts);
        used.insert(p);
        l.spCode = productCode(p);
        l.spName = QStringLiteral("商品%1").arg(p);
        if (b.kind == BillKind::StockTake) {
            int d = rng.bounded(-5, 6);
            if (d == 0) d = 1;
            l.spQty = Decimal::fromInt(d);
        } else {
            l.spQty = Decimal::fromInt(1 + rng.bounded(20));
            l.spPrice = money(rng, 100, 9999);
            l.jkPrice = l.spPrice;
            l.jk = Decimal::fromInt(100);
            l.spMoney = l.spQty * l.spPrice;
            total += l.spMoney;
        }
        b.lines.append(l);
    }
    if (b.kind == BillKind::Outbound || b.kind == BillKind::Inbound)
        b.header.insert("YSMONEY", QVariant::fromValue(total));
    return b;
}

QString oneLine(QString text) {
    return text.replace('\n', QStringLiteral(" / "));
}

struct Pick {
    BillKind kind;
    QString code;
};

// A bill in the given state, chosen at random: half the time among the few with the lowest
// numbers, which the other client is likely to be after as well.
bool pickBill(Tdm& dm, QRandomGenerator& rng, bool audited, Pick* pick) {
    const QString cond =
        audited ? QStringLiteral("ISSH = TRUE") : QStringLiteral("ISSH IS DISTINCT FROM TRUE");
    const db::RowSet rs = db::Query::select(
        dm.conn(), QStringLiteral("SELECT BILLCODE, BILLTYPE FROM BUSBILL WHERE %1 UNION ALL "
                                  "SELECT BILLCODE, 'DB' FROM DBBILL WHERE %1 UNION ALL "
                                  "SELECT BILLCODE, 'PD' FROM PDBILL WHERE %1 ORDER BY 1")
                       .arg(cond));
    if (rs.rows.isEmpty()) return false;
    const int n = rs.rows.size();
    const int i = rng.bounded(2) == 0 ? rng.bounded(qMin(n, 6)) : rng.bounded(n);
    pick->code = rs.rows[i][0].toString().trimmed();
    pick->kind = kindOfType(rs.rows[i][1].toString().trimmed());
    return true;
}

// One client: `ops` saves, audits and cancels, done in random order; prints its figures on one
// line and each failure on its own line of standard error. Exit status 0 when every target was
// reached and every failure was the store's conflict message.
int runClient(const QStringList& args) {
    // --lanclient HOME SERVER FILE SEED OPS NAME ATTEMPTS; the password in CHENGLAN_STRESS_PASSWORD.
    if (args.size() != 8) return 2;
    const ProgramDir dir(args[1]);
    const QString server = args[2], file = args[3];
    QRandomGenerator rng(args[4].toUInt());
    const int ops = args[5].toInt();
    Tdm dm(dir);
    dm.userName = args[6];
    dm.conn().open(serverParams(server, qEnvironmentVariable("CHENGLAN_STRESS_PASSWORD"), file));
    bills::BillStore store(dm);
    // 0 keeps the store's own number of attempts, as the program runs.
    if (args[7].toInt() > 0) store.setConflictAttempts(args[7].toInt());

    int target[3] = {ops, ops, ops}; // saves, audits, cancels
    int done[3] = {0, 0, 0};
    int races = 0, conflicts = 0, idle = 0, errors = 0;
    QTextStream err(stderr);
    while ((done[0] < target[0] || done[1] < target[1] || done[2] < target[2]) && idle < 2000) {
        int left = 0;
        for (int k = 0; k < 3; ++k)
            left += target[k] - done[k];
        int r = rng.bounded(left), op = 0;
        while (r >= target[op] - done[op])
            r -= target[op] - done[op], ++op;
        try {
            if (op == 0) {
                store.saveNew(randomBill(rng));
            } else {
                Pick p;
                if (!pickBill(dm, rng, op == 2, &p)) {
                    ++idle;
                    QThread::msleep(5);
                    continue;
                }
                if (op == 1)
                    store.audit(p.kind, p.code);
                else
                    store.cancelAudit(p.kind, p.code);
            }
            ++done[op];
        } catch (const bills::BillStateChanged&) {
            ++races; // the other client got there first: nothing was applied, as the message says
        } catch (const db::DbError& e) {
            if (e.message().startsWith(kConflictText)) {
                ++conflicts;
                err << "CONFLICT\t" << oneLine(e.message()) << Qt::endl;
            } else {
                ++errors;
                err << "ERROR\t" << oneLine(e.message()) << Qt::endl;
            }
        } catch (const std::exception& e) {
            ++errors;
            err << "ERROR\t" << e.what() << Qt::endl;
        }
    }
    QTextStream(stdout) << "saves=" << done[0] << " audits=" << done[1] << " cancels=" << done[2]
                        << " retries=" << store.conflictRetries() << " conflicts=" << conflicts
                        << " races=" << races << Qt::endl;
    const bool reached = done[0] == target[0] && done[1] == target[1] && done[2] == target[2];
    return errors == 0 && reached ? 0 : 1;
}

QMap<QString, int> figures(const QString& line) {
    QMap<QString, int> out;
    for (const QString& part : line.trimmed().split(' ', Qt::SkipEmptyParts))
        out.insert(part.section('=', 0, 0), part.section('=', 1).toInt());
    return out;
}

} // namespace

class TstLanClients : public QObject {
    Q_OBJECT

    cltest::FbServer server;
    std::unique_ptr<cltest::ProgramFixture> fx;
    QString file;

    db::ConnectParams params() const { return serverParams(server.server(), server.password(), file); }

private Q_SLOTS:
    void initTestCase() {
        QString why;
        QVERIFY2(server.start(&why), qPrintable(why));
        fx.reset(new cltest::ProgramFixture);
    }
    void cleanupTestCase() {
        fx.reset();
        server.stop();
    }

    // A fresh copy of the account set on the server with the commit-order recorder, and some
    // bills already audited, so that the stock the clients leave behind is not simply empty.
    void prepare(const QString& name, quint32 seed) {
        file = server.dataDir() + '/' + name + ".FDB";
        QVERIFY(QFile::copy(fx->dir().templateFile(), file));
        db::Connection c;
        c.open(params());
        c.executeImmediate("CREATE SEQUENCE STRESS_SEQ");
        c.executeImmediate("CREATE TABLE STRESS_EVENT (TXID BIGINT, BILLCODE VARCHAR(50), KIND VARCHAR(4), "
                           "ISSH BOOLEAN)");
        c.executeImmediate("CREATE TABLE STRESS_WRITE (TXID BIGINT, SEQ BIGINT)");
        c.executeImmediate("CREATE TRIGGER STRESS_BUS FOR BUSBILL AFTER UPDATE AS BEGIN "
                           "IF (OLD.ISSH IS DISTINCT FROM NEW.ISSH) THEN INSERT INTO STRESS_EVENT "
                           "VALUES (CURRENT_TRANSACTION, NEW.BILLCODE, NEW.BILLTYPE, NEW.ISSH); END");
        c.executeImmediate("CREATE TRIGGER STRESS_DB FOR DBBILL AFTER UPDATE AS BEGIN "
                           "IF (OLD.ISSH IS DISTINCT FROM NEW.ISSH) THEN INSERT INTO STRESS_EVENT "
                           "VALUES (CURRENT_TRANSACTION, NEW.BILLCODE, 'DB', NEW.ISSH); END");
        c.executeImmediate("CREATE TRIGGER STRESS_PD FOR PDBILL AFTER UPDATE AS BEGIN "
                           "IF (OLD.ISSH IS DISTINCT FROM NEW.ISSH) THEN INSERT INTO STRESS_EVENT "
                           "VALUES (CURRENT_TRANSACTION, NEW.BILLCODE, 'PD', NEW.ISSH); END");
        c.executeImmediate(
            "CREATE TRIGGER STRESS_STOCK FOR STOCKINFO AFTER INSERT OR UPDATE AS BEGIN "
            "INSERT INTO STRESS_WRITE VALUES (CURRENT_TRANSACTION, NEXT VALUE FOR STRESS_SEQ); "
            "END");
        c.close();
        Tdm dm(fx->dir());
        dm.userName = QStringLiteral("开账");
        dm.conn().open(params());
        bills::BillStore store(dm);
        QRandomGenerator rng(seed ^ 0x5eedu);
        for (int i = 0; i < kSeededBills; ++i) {
            // Goods with a cost to start from, then anything.
            const bills::Bill b = randomBill(rng, i < 8 ? int(BillKind::Inbound) : -1);
            store.audit(b.kind, store.saveNew(b));
        }
    }

    // Starts `clients` client processes on the prepared account set and waits for them; their
    // summed figures in *total, the wall time in *seconds. Each failure a client reported must be
    // the store's clear conflict message.
    void runClients(int clients, int attempts, int ops, quint32 seed, QMap<QString, int>* total,
                    double* seconds) {
        QElapsedTimer clock;
        clock.start();
        std::vector<std::unique_ptr<QProcess>> procs;
        for (int i = 0; i < clients; ++i) {
            auto c = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("CHENGLAN_STRESS_PASSWORD", server.password());
            c->setProcessEnvironment(env);
            c->start(QCoreApplication::applicationFilePath(),
                     {"--lanclient", fx->path(), server.server(), file, QString::number(seed + i),
                      QString::number(ops), QStringLiteral("客户端%1").arg(i + 1),
                      QString::number(attempts)});
            procs.push_back(std::move(c));
        }
        for (auto& c : procs)
            c->waitForFinished(3600 * 1000);
        *seconds = clock.elapsed() / 1000.0;
        for (int i = 0; i < clients; ++i) {
            QProcess& c = *procs[size_t(i)];
            QVERIFY(c.state() == QProcess::NotRunning);
            const QString out = QString::fromUtf8(c.readAllStandardOutput());
            const QString err = QString::fromUtf8(c.readAllStandardError());
            qInfo("client %d: %s", i + 1, qPrintable(out.trimmed()));
            if (!err.isEmpty()) qInfo("%s", qPrintable(err.trimmed()));
            QVERIFY2(c.exitStatus() == QProcess::NormalExit && c.exitCode() == 0, qPrintable(out + err));
            const QMap<QString, int> f = figures(out);
            for (auto it = f.constBegin(); it != f.constEnd(); ++it)
                (*total)[it.key()] += it.value();
            // Each failure the store reported is its own clear message, one per line.
            for (const QString& line : err.split('\n', Qt::SkipEmptyParts))
                QVERIFY2(line.startsWith("CONFLICT\t" + kConflictText), qPrintable(line));
        }
        const QMap<QString, int>& t = *total;
        qInfo("%d client(s) in %.1f s: audits %d, cancels %d, saves %d, retries %d, conflicts reported %d, "
              "lost races (state changed first) %d",
              clients, *seconds, t["audits"], t["cancels"], t["saves"], t["retries"], t["conflicts"],
              t["races"]);
    }

    // The account set after the clients: no bill lost or numbered twice, no bill audited or
    // cancelled twice, and the stock equal to replaying the committed audits and cancels in their
    // commit order.
    void checkBooks(const QMap<QString, int>& total, int ops) {
        Tdm dm(fx->dir());
        dm.conn().open(params());

        // No duplicate or lost bill: every save is there once.
        int bills = 0;
        for (const char* table : {"BUSBILL", "DBBILL", "PDBILL"}) {
            bills +=
                db::Query::scalar(dm.conn(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
            QCOMPARE(
                db::Query::scalar(dm.conn(), QStringLiteral("SELECT COUNT(*) FROM (SELECT BILLCODE FROM %1 "
                                                            "GROUP BY BILLCODE HAVING COUNT(*) > 1)")
                                                 .arg(table))
                    .toInt(),
                0);
        }
        QCOMPARE(bills, total["saves"] + kSeededBills);

        // Quantities equal the recomputation from the audited bills.
        const QVector<bills::StockDifference> diffs = bills::verifyStock(dm);
        for (const auto& d : diffs)
            qWarning("%s %s stored %s computed %s", qPrintable(d.ckName), qPrintable(d.spCode),
                     qPrintable(d.stored.toString()), qPrintable(d.computed.toString()));
        QVERIFY(diffs.isEmpty());
        // The day totals the clients' triggers kept at once equal the bills.
        QCOMPARE(totals::verify(dm.conn()).size(), 0);
        QVERIFY(totals::usable(dm.conn()));

        // The committed audits and cancels in commit order.
        struct Event {
            qint64 seq;
            QString code, type;
            bool audit;
        };
        QVector<Event> events;
        {
            const db::RowSet rs = db::Query::select(
                dm.conn(), "SELECT e.BILLCODE, e.KIND, e.ISSH, (SELECT MIN(w.SEQ) FROM STRESS_WRITE w WHERE "
                           "w.TXID = e.TXID) FROM STRESS_EVENT e");
            for (const auto& r : rs.rows) {
                QVERIFY2(!r[3].isNull(), qPrintable(r[0].toString() + " changed no stock row"));
                events.append(
                    {r[3].toLongLong(), r[0].toString().trimmed(), r[1].toString().trimmed(), r[2].toBool()});
            }
            std::sort(events.begin(), events.end(),
                      [](const Event& a, const Event& b) { return a.seq < b.seq; });
        }
        int audits = 0, cancels = 0;
        for (const Event& e : events)
            (e.audit ? audits : cancels)++;
        QCOMPARE(audits, total["audits"] + kSeededBills);
        QCOMPARE(cancels, total["cancels"]);

        // No bill audited twice: each bill's changes alternate, starting with an audit, and end in
        // its stored state.
        QHash<QString, bool> state;
        for (const Event& e : events) {
            QVERIFY2(state.value(e.code, false) != e.audit,
                     qPrintable(e.code + (e.audit ? " audited twice" : " cancelled twice")));
            state[e.code] = e.audit;
        }
        for (auto it = state.constBegin(); it != state.constEnd(); ++it) {
            const BillKind kind = kindOfType(it.key().left(2));
            const bills::BillTables t = bills::tablesOf(kind);
            QCOMPARE(db::Query::scalar(dm.conn(), "SELECT ISSH FROM " + t.header + " WHERE BILLCODE=:c",
                                       {{"c", it.key()}})
                         .toBool(),
                     it.value());
        }

        // Costs and quantities equal the replay of those changes through the stock rule.
        struct Stored {
            BillKind kind;
            QString ck, inCk, outCk;
            QVector<StockLine> lines;
            QStringList codes;
        };
        QHash<QString, Stored> billsByCode;
        const QString queries[] = {
            "SELECT h.BILLCODE, h.BILLTYPE, h.CKNAME, '', '', l.SPCODE, l.SPQTY, l.JKPRICE, l.SPMONEY FROM "
            "BUSBILL h "
            "JOIN BUSBILL_2 l ON l.BILLCODE = h.BILLCODE ORDER BY h.BILLCODE, l.SH",
            "SELECT h.BILLCODE, 'DB', '', h.INCK, h.OUTCK, l.SPCODE, l.SPQTY, l.SPPRICE, l.SPMONEY FROM "
            "DBBILL h "
            "JOIN DBBILL_2 l ON l.BILLCODE = h.BILLCODE ORDER BY h.BILLCODE, l.SH",
            "SELECT h.BILLCODE, 'PD', h.CKNAME, '', '', l.SPCODE, l.SPQTY, 0, 0 FROM PDBILL h "
            "JOIN PDBILL_2 l ON l.BILLCODE = h.BILLCODE ORDER BY h.BILLCODE, l.SH"};
        for (const QString& sql : queries) {
            const db::RowSet rs = db::Query::select(dm.conn(), sql);
            for (const auto& r : rs.rows) {
                Stored& b = billsByCode[r[0].toString().trimmed()];
                b.kind = kindOfType(r[1].toString().trimmed());
                b.ck = r[2].toString().trimmed();
                b.inCk = r[3].toString().trimmed();
                b.outCk = r[4].toString().trimmed();
                StockLine l;
                l.quantity = Decimal::fromVariant(r[6]);
                l.unitCost = r[7].isNull() ? Decimal() : Decimal::fromVariant(r[7]);
                l.amount = r[8].isNull() ? Decimal() : Decimal::fromVariant(r[8]);
                b.lines.append(l);
                b.codes.append(r[5].toString().trimmed());
            }
        }
        QMap<QPair<QString, QString>, StockState> replay;
        for (const Event& e : events) {
            const Stored& b = billsByCode[e.code];
            for (int i = 0; i < b.lines.size(); ++i) {
                for (StockRow row : stockRows(b.kind)) {
                    const QString ck = row == StockRow::Receiving ? b.inCk
                                       : row == StockRow::Issuing ? b.outCk
                                                                  : b.ck;
                    StockState& s = replay[{ck, b.codes[i]}];
                    s = moveStock(b.kind, row, e.audit ? StockDirection::Audit : StockDirection::Cancel,
                                  b.lines[i], s);
                }
            }
        }
        const db::RowSet stock = db::Query::select(
            dm.conn(), "SELECT CKNAME, SPCODE, SPQTY, SPPRICE FROM STOCKINFO ORDER BY 1, 2");
        QCOMPARE(stock.rows.size(), replay.size());
        int costed = 0;
        for (const auto& r : stock.rows) {
            const QPair<QString, QString> key{r[0].toString().trimmed(), r[1].toString().trimmed()};
            QVERIFY2(replay.contains(key), qPrintable(key.first + '/' + key.second));
            const StockState& s = replay[key];
            const QString where = key.first + '/' + key.second;
            QCOMPARE(Decimal::fromVariant(r[2]).toString() + " " + where,
                     s.quantity.toString() + " " + where);
            const QString price =
                r[3].isNull() ? QStringLiteral("none") : Decimal::fromVariant(r[3]).toString();
            QCOMPARE(price + " " + where,
                     (s.price ? s.price->toString() : QStringLiteral("none")) + " " + where);
            if (s.price) ++costed;
        }
        QVERIFY(audits >= ops); // the run did real work
        qInfo("checked: %d bills, %d committed audits and %d cancels replayed over %d stock rows (%d with a "
              "cost)",
              bills, audits, cancels, int(stock.rows.size()), costed);
    }

    void twoClientsKeepTheStock_data() {
        QTest::addColumn<int>("attempts");
        QTest::addColumn<int>("ops");
        // As the program runs: a conflict makes the whole unit of work start again, a few times.
        QTest::newRow("retrying") << 5 << g_ops;
        // Without a retry every conflict reaches the user: each must be the clear message, and
        // the unit it ended must have left nothing behind.
        QTest::newRow("no retry") << 1 << qMax(1, g_ops / 2);
    }

    void twoClientsKeepTheStock() {
        QFETCH(int, attempts);
        QFETCH(int, ops);
        const quint32 seed = g_seed ? g_seed : QRandomGenerator::system()->generate();
        qInfo("seed %u, %d saves, %d audits and %d cancels per client, %d attempt(s) per operation "
              "(replay: --seed %u --ops %d)",
              seed, ops, ops, ops, attempts, seed, g_ops);
        prepare(kSet + QString::number(attempts), seed);
        if (QTest::currentTestFailed()) return;
        QMap<QString, int> total;
        double seconds = 0;
        runClients(2, attempts, ops, seed, &total, &seconds);
        if (QTest::currentTestFailed()) return;
        checkBooks(total, ops);
    }

    // The long form (--clients N or CHENGLAN_LAN_CLIENTS=N): one client alone, then N at once
    // on a fresh copy, each with the program's conflict attempts. Besides the checks of the
    // books, fewer than 1 % of the operations may end in the conflict message a user would see.
    void manyClientsKeepTheStock() {
        if (g_clients < 2) QSKIP("long form only: --clients 8 or CHENGLAN_LAN_CLIENTS=8");
        const quint32 seed = g_seed ? g_seed : QRandomGenerator::system()->generate();
        qInfo("seed %u, %d saves, %d audits and %d cancels per client, the store's conflict attempts "
              "(replay: --clients %d --seed %u --ops %d)",
              seed, g_ops, g_ops, g_ops, g_clients, seed, g_ops);
        double perSecond[2] = {0, 0};
        const int counts[2] = {1, g_clients};
        for (int k = 0; k < 2; ++k) {
            prepare(kSet + QStringLiteral("多%1").arg(counts[k]), seed);
            if (QTest::currentTestFailed()) return;
            QMap<QString, int> total;
            double seconds = 0;
            runClients(counts[k], 0, g_ops, seed, &total, &seconds);
            if (QTest::currentTestFailed()) return;
            checkBooks(total, g_ops);
            if (QTest::currentTestFailed()) return;
            const int done = total["saves"] + total["audits"] + total["cancels"];
            const int tried = done + total["conflicts"] + total["races"];
            perSecond[k] = done / std::max(seconds, 0.001);
            qInfo("%d client(s): %d operations done, %.1f per second; %d of %d (%.2f %%) ended in the "
                  "conflict message",
                  counts[k], done, perSecond[k], total["conflicts"], tried,
                  100.0 * total["conflicts"] / tried);
            QVERIFY2(total["conflicts"] * 100 < tried,
                     qPrintable(QStringLiteral("%1 of %2 operations reached the user as a conflict")
                                    .arg(total["conflicts"])
                                    .arg(tried)));
        }
        qInfo("operations per second: %d clients together %.1f, one client alone %.1f (%.2fx)", g_clients,
              perSecond[1], perSecond[0], perSecond[1] / perSecond[0]);
    }
};

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--lanclient") == 0) {
        QCoreApplication app(argc, argv);
        return runClient(app.arguments().mid(1));
    }
    // --ops N, --clients N and --seed N are this test's own; the rest goes to QtTest.
    g_clients = qEnvironmentVariableIntValue("CHENGLAN_LAN_CLIENTS");
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (i + 1 < argc && std::strcmp(argv[i], "--ops") == 0) {
            g_ops = std::max(1, std::atoi(argv[++i]));
            continue;
        }
        if (i + 1 < argc && std::strcmp(argv[i], "--clients") == 0) {
            g_clients = std::max(1, std::atoi(argv[++i]));
            continue;
        }
        if (i + 1 < argc && std::strcmp(argv[i], "--seed") == 0) {
            g_seed = quint32(std::strtoul(argv[++i], nullptr, 10));
            continue;
        }
        rest.push_back(argv[i]);
    }
    int n = int(rest.size());
    QCoreApplication app(n, rest.data());
    TstLanClients t;
    return QTest::qExec(&t, n, rest.data());
}

#include "tst_lanclients.moc"
