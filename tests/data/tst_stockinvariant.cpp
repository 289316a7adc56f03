// Random bill operations through the bill store on a real account set, with the stock checked after
// every step: the stored quantities against the recomputation from the audited bills (the check of
// `chenglan-admin verify`), and every stored quantity and cost against the test's own replay of the
// audits and cancels, in their order, through the stock movement rule.
//
// Steps save, edit, audit, cancel and delete bills of all four kinds over several warehouses and
// products; stock may go negative. Steps the store must refuse (auditing an audited bill, editing or
// deleting one, anything on a deleted bill, a bill without a warehouse, two lines with one number)
// are expected to be reported and to change nothing.
//
// The run is replayable: the seed is printed, and
//   CHENGLAN_INVARIANT_SEED=N    runs with seed N (default a fixed seed)
//   CHENGLAN_INVARIANT_STEPS=N   runs N steps (default 1000; the long form runs 10000)
#include "data/UnitDm.h"
#include "data/bills/BillStore.h"
#include "support/Session.h"
#include "support/StockReplay.h"

#include <QSet>
#include <QtTest>
#include <cstdint>
#include <map>

using namespace cl;
using namespace cl::bills;

namespace {

const QString kSet = QStringLiteral("随机账套");
constexpr quint64 kDefaultSeed = 20261213;

using cltest::StockMap;

// A small generator of its own (splitmix64), so a seed replays the same steps everywhere.
class Random {
public:
    explicit Random(quint64 seed) : m_state(seed) {}
    quint64 next() {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    int below(int n) { return int(next() % quint64(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T> const T& pick(const QVector<T>& v) { return v[below(v.size())]; }

private:
    quint64 m_state;
};

// What the test believes a stored bill is.
struct ModelBill {
    Bill bill;
    bool audited = false;
};

QString kindName(BillKind k) {
    switch (k) {
    case BillKind::Outbound:
        return QStringLiteral("outbound");
    case BillKind::Inbound:
        return QStringLiteral("inbound");
    case BillKind::Transfer:
        return QStringLiteral("transfer");
    case BillKind::StockTake:
        return QStringLiteral("stock-take");
    }
    return {};
}

// The expected end of a store call.
enum class Expect { Ok, Refused, Error };

} // namespace

class TstStockInvariant : public QObject {
    Q_OBJECT

    std::unique_ptr<cltest::Session> session;
    Tdm& dm() { return session->dm(); }

    // ---------------------------------------------------------------- the model
    QMap<QString, ModelBill> bills; // by number
    QStringList deleted;            // numbers of deleted bills, for steps on a bill that is gone
    StockMap stock;

    // ---------------------------------------------------------------- random bills
    const QVector<QString> warehouses = {QStringLiteral("主仓"), QStringLiteral("甲仓"),
                                         QStringLiteral("乙仓"), QStringLiteral("丙仓")};

    QString randomWarehouse(Random& r) {
        if (r.chance(1)) return QString(); // forgotten: the audit must refuse it
        QString w = r.pick(warehouses);
        if (r.chance(5)) w += ' '; // the same warehouse, as typed
        return w;
    }

    static Decimal randomQty(Random& r, bool signedDiff) {
        const int roll = r.below(100);
        if (signedDiff) { // a stock-take difference: a loss or a gain
            if (roll < 70) return Decimal::fromInt(r.between(-10, 10));
            return Decimal::fromRaw(r.between(-200000, 200000));
        }
        if (roll < 65) return Decimal::fromInt(r.between(1, 20));
        if (roll < 85) return Decimal::fromRaw(r.between(1, 200000)); // up to four places
        if (roll < 92) return Decimal();                              // an empty quantity
        return Decimal::fromInt(-r.between(1, 5));                    // a return written as a minus
    }
    static Decimal randomPrice(Random& r) {
        if (r.chance(70)) return Decimal::fromScaled(r.between(1, 10000), 2); // 0.01 .. 100.00
        if (r.chance(10)) return Decimal();
        return Decimal::fromRaw(r.between(1, 1000000)); // four places
    }

    BillLine randomLine(Random& r, BillKind kind, int sh) {
        BillLine l;
        l.sh = sh;
        const int p = r.between(1, 12);
        l.spCode = r.chance(4) ? QString() : QStringLiteral("P%1").arg(p, 2, 10, QChar('0'));
        if (r.chance(5) && !l.spCode.isEmpty()) l.spCode = ' ' + l.spCode + ' ';
        l.spName = QStringLiteral("商品%1").arg(p);
        l.spDw = QStringLiteral("个");
        l.spQty = randomQty(r, kind == BillKind::StockTake);
        l.spPrice = randomPrice(r);
        if (kind == BillKind::Inbound || kind == BillKind::Outbound) {
            l.jk = r.chance(80) ? Decimal::fromInt(1) : Decimal::fromScaled(r.between(50, 99), 2);
            l.jkPrice = (l.spPrice * l.jk).rounded(4);
        }
        // The amount as a window computes it, or a figure typed over it.
        const Decimal price = kind == BillKind::Inbound ? l.jkPrice : l.spPrice;
        l.spMoney =
            r.chance(90) ? (price * l.spQty).rounded(2) : Decimal::fromScaled(r.between(0, 100000), 2);
        if (kind == BillKind::StockTake) { // a count stores no price or amount
            l.spPrice = l.spMoney = Decimal();
            const Decimal book = Decimal::fromInt(r.between(0, 30));
            l.extra = {{"SPSYSQTY", QVariant::fromValue(book)},
                       {"SPPDQTY", QVariant::fromValue(book + l.spQty)}};
        }
        return l;
    }

    Bill randomBill(Random& r, BillKind kind) {
        Bill b;
        b.kind = kind;
        b.header.insert("DDATE", QDate(2026, 12, 13));
        b.header.insert("BILLMAN", QStringLiteral("王五"));
        if (kind == BillKind::Transfer) {
            const QString from = randomWarehouse(r);
            // Mostly another warehouse; now and then the same one on both sides.
            QString to = randomWarehouse(r);
            if (!r.chance(5))
                while (to.trimmed() == from.trimmed() && !from.isEmpty())
                    to = r.pick(warehouses);
            b.header.insert("OUTCK", from);
            b.header.insert("INCK", to);
        } else {
            b.header.insert("CKNAME", randomWarehouse(r));
        }
        if (kind == BillKind::Inbound || kind == BillKind::Outbound) {
            b.header.insert("CUSCODE", QStringLiteral("K1"));
            b.header.insert("YSMONEY", QVariant::fromValue(Decimal::fromInt(r.between(0, 100))));
            b.header.insert("GETEDMONEY", QVariant::fromValue(Decimal::fromInt(r.between(0, 100))));
        }
        int count = r.between(1, 8);
        if (r.chance(3)) count = 0;
        if (r.chance(3)) count = 30;
        // Line numbers with gaps, stored in any order; the same product may come twice.
        QVector<int> numbers;
        int sh = 0;
        for (int i = 0; i < count; ++i)
            numbers << (sh += r.between(1, 3));
        for (int i = numbers.size() - 1; i > 0; --i)
            std::swap(numbers[i], numbers[r.below(i + 1)]);
        QSet<QString> counted; // a stock-take counts a product on one line (the store refuses more)
        for (int n : numbers) {
            const BillLine l = randomLine(r, kind, n);
            const QString code = l.spCode.trimmed();
            if (kind == BillKind::StockTake && !code.isEmpty()) {
                if (counted.contains(code)) continue;
                counted.insert(code);
            }
            b.lines << l;
        }
        return b;
    }

    // ---------------------------------------------------------------- the checks
    // Every header with its audit flag, by number.
    QMap<QString, bool> storedHeaders() {
        QMap<QString, bool> out;
        for (const char* table : {"BUSBILL", "DBBILL", "PDBILL"}) {
            const db::RowSet rs = db::Query::select(
                dm().conn(), QStringLiteral("SELECT BILLCODE, ISSH FROM %1").arg(QLatin1String(table)));
            for (const auto& row : rs.rows)
                out.insert(row[0].toString().trimmed(), row[1].toBool());
        }
        return out;
    }

    static QString lineText(const BillLine& l) {
        return QStringLiteral("%1:%2:%3:%4:%5:%6")
            .arg(l.sh)
            .arg(l.spCode.trimmed(), l.spQty.toString(), l.spPrice.toString(), l.jkPrice.toString(),
                 l.spMoney.toString());
    }
    QString billLines(const Bill& b) {
        QVector<BillLine> lines = b.lines;
        std::sort(lines.begin(), lines.end(),
                  [](const BillLine& x, const BillLine& y) { return x.sh < y.sh; });
        QStringList out;
        for (const BillLine& l : lines)
            out << lineText(l);
        return out.join(',');
    }

    // Empty when the account set agrees with the model; else what differs.
    QString differences(BillStore& store, const QStringList& billsToRead) {
        // All the reads in one transaction: one consistent view, and no transaction per query.
        db::UnitOfWork reading(dm().conn());
        QStringList out;
        for (const StockDifference& d : verifyStock(dm()))
            out << QStringLiteral("verify: %1/%2 stored %3 computed %4")
                       .arg(d.ckName, d.spCode, d.storedExists ? d.stored.toString() : QStringLiteral("-"),
                            d.computed.toString());
        out << cltest::stockDifferences(cltest::storedStock(dm()), stock);
        const QMap<QString, bool> headers = storedHeaders();
        for (auto it = headers.constBegin(); it != headers.constEnd(); ++it) {
            if (!bills.contains(it.key()))
                out << QStringLiteral("bill %1 stored but not saved").arg(it.key());
            else if (bills[it.key()].audited != it.value())
                out << QStringLiteral("bill %1 ISSH %2").arg(it.key()).arg(it.value());
        }
        for (auto it = bills.constBegin(); it != bills.constEnd(); ++it)
            if (!headers.contains(it.key())) out << QStringLiteral("bill %1 missing").arg(it.key());
        for (const QString& code : billsToRead) {
            if (!bills.contains(code)) continue;
            const ModelBill& m = bills[code];
            Bill loaded;
            if (!store.load(m.bill.kind, code, loaded)) {
                out << QStringLiteral("bill %1 does not load").arg(code);
                continue;
            }
            if (billLines(loaded) != billLines(m.bill))
                out << QStringLiteral("bill %1 lines: stored %2, saved %3")
                           .arg(code, billLines(loaded), billLines(m.bill));
            for (const char* col : {"CKNAME", "INCK", "OUTCK"})
                if (m.bill.header.contains(col) && loaded.header.value(col).toString().trimmed() !=
                                                       m.bill.header.value(col).toString().trimmed())
                    out << QStringLiteral("bill %1 %2 differs").arg(code, QLatin1String(col));
        }
        return out.join('\n');
    }

private Q_SLOTS:
    void initTestCase() {
        session = std::make_unique<cltest::Session>(kSet);
        QVERIFY2(session->connected().ok(), qPrintable(session->connected().message));
        session->signInAs(QStringLiteral("001"), QStringLiteral("张三"));
    }
    void cleanupTestCase() { session.reset(); }

    void randomStepsKeepTheStockInvariant() {
        bool ok = false;
        const quint64 seed = qEnvironmentVariable("CHENGLAN_INVARIANT_SEED").toULongLong(&ok);
        const quint64 useSeed = ok ? seed : kDefaultSeed;
        const int envSteps = qEnvironmentVariableIntValue("CHENGLAN_INVARIANT_STEPS", &ok);
        const int steps = ok && envSteps > 0 ? envSteps : 1000;
        qInfo("stock invariant: seed %llu, %d steps (replay: CHENGLAN_INVARIANT_SEED=%llu "
              "CHENGLAN_INVARIANT_STEPS=%d)",
              static_cast<unsigned long long>(useSeed), steps, static_cast<unsigned long long>(useSeed),
              steps);

        Random r(useSeed);
        BillStore store(dm());
        std::map<std::string, int> tally; // "operation kind outcome" -> count
        QElapsedTimer clock;
        clock.start();
        const QVector<BillKind> kinds = {BillKind::Outbound, BillKind::Inbound, BillKind::Transfer,
                                         BillKind::StockTake};

        for (int step = 1; step <= steps; ++step) {
            // Pick an operation; many drafts make deleting likelier, many audits cancelling.
            int drafts = 0;
            for (const ModelBill& m : std::as_const(bills))
                drafts += m.audited ? 0 : 1;
            const int audited = bills.size() - drafts;
            QVector<QString> ops = {"save",   "save",   "save",  "edit",    "edit",
                                    "audit",  "audit",  "audit", "audit",   "cancel",
                                    "cancel", "delete", "gone",  "badsave", "wrongkind"};
            if (drafts > 40)
                ops << "delete"
                    << "delete"
                    << "audit";
            if (audited > 80)
                ops << "cancel"
                    << "cancel"
                    << "cancel"
                    << "cancel";
            QString op = r.pick(ops);
            if (bills.isEmpty() && op != "badsave") op = "save";
            // A deleted number may be drawn again by a later save; only those still gone count.
            QStringList gone;
            for (const QString& c : std::as_const(deleted))
                if (!bills.contains(c)) gone << c;
            if (op == "gone" && gone.isEmpty()) op = "save";

            // The bill the step works on: for audit/edit/delete mostly a draft, for cancel
            // mostly an audited one, now and then the other state (which the store refuses).
            QString code;
            if (op != "save" && op != "badsave" && op != "gone" && op != "wrongkind") {
                const bool wantAudited = op == "cancel" ? !r.chance(10) : r.chance(10);
                QStringList candidates;
                for (auto it = bills.constBegin(); it != bills.constEnd(); ++it)
                    if (it->audited == wantAudited) candidates << it.key();
                if (candidates.isEmpty()) candidates = bills.keys();
                code = candidates[r.below(candidates.size())];
            } else if (op == "gone") {
                code = gone[r.below(gone.size())];
            } else if (op == "wrongkind") {
                const QStringList all = bills.keys();
                code = all[r.below(all.size())];
            }

            Expect expect = Expect::Ok;
            QString why;
            std::function<void()> call;
            std::function<void()> onSuccess;
            BillKind kind = code.isEmpty() || op == "gone" ? r.pick(kinds) : bills[code].bill.kind;
            if (op == "wrongkind") // a number of one kind given as another kind's
                while (kind == bills[code].bill.kind)
                    kind = r.pick(kinds);
            QStringList toRead;
            StockMap nextStock = stock;

            if (op == "save") {
                Bill b = randomBill(r, kind);
                auto saved = std::make_shared<QString>();
                call = [&store, b, saved] { *saved = store.saveNew(b); };
                onSuccess = [this, b, saved, &toRead] {
                    ModelBill m;
                    m.bill = b;
                    m.bill.billCode = *saved;
                    bills.insert(*saved, m);
                    toRead << *saved;
                };
            } else if (op == "badsave") {
                Bill b = randomBill(r, kind);
                if (b.lines.isEmpty()) b.lines << randomLine(r, kind, 1);
                b.lines << b.lines.first(); // one line number twice
                expect = Expect::Error;
                call = [&store, b] { store.saveNew(b); };
            } else if (op == "edit") {
                Bill b = randomBill(r, kind);
                b.billCode = code;
                if (bills[code].audited) expect = Expect::Refused;
                call = [&store, b] { store.saveEdited(b); };
                onSuccess = [this, b, code] { bills[code].bill = b; };
                toRead << code;
            } else if (op == "audit" || op == "cancel") {
                const ModelBill& m = bills[code];
                const bool auditing = op == "audit";
                if (m.audited == auditing)
                    expect = Expect::Refused;
                else if (!cltest::replayBill(m.bill,
                                             auditing ? StockDirection::Audit : StockDirection::Cancel,
                                             nextStock, &why))
                    expect = Expect::Error;
                call = [&store, kind, code, auditing] {
                    auditing ? store.audit(kind, code) : store.cancelAudit(kind, code);
                };
                onSuccess = [this, code, auditing, &nextStock] {
                    bills[code].audited = auditing;
                    stock = nextStock;
                };
                toRead << code;
            } else if (op == "delete") {
                if (bills[code].audited) expect = Expect::Refused;
                call = [&store, kind, code] { store.deleteDraft(kind, code); };
                onSuccess = [this, code] {
                    bills.remove(code);
                    if (!deleted.contains(code)) deleted << code;
                };
                toRead << code;
            } else { // gone, wrongkind: any operation on a bill that is not there
                expect = Expect::Refused;
                if (bills.contains(code)) toRead << code;
                const int which = r.below(4);
                Bill b = randomBill(r, kind);
                b.billCode = code;
                call = [&store, kind, code, which, b] {
                    if (which == 0) store.audit(kind, code);
                    if (which == 1) store.cancelAudit(kind, code);
                    if (which == 2) store.deleteDraft(kind, code);
                    if (which == 3) store.saveEdited(b);
                };
            }

            // Run it and compare the outcome with the expectation.
            QString got = QStringLiteral("ok");
            try {
                call();
            } catch (const BillStateChanged& e) {
                got = QStringLiteral("refused: ") + e.message();
            } catch (const db::DbError& e) {
                got = QStringLiteral("error: ") + e.message();
            } catch (const DecimalError& e) {
                got = QStringLiteral("error: ") + e.message();
            }
            const QString expected = expect == Expect::Ok        ? QStringLiteral("ok")
                                     : expect == Expect::Refused ? QStringLiteral("refused")
                                                                 : QStringLiteral("error");
            const QString context = QStringLiteral("step %1 of seed %2: %3 %4 %5")
                                        .arg(step)
                                        .arg(useSeed)
                                        .arg(op, kindName(kind), code);
            QVERIFY2(
                got.startsWith(expected),
                qPrintable(context + QStringLiteral(": expected %1, got %2 %3").arg(expected, got, why)));
            if (expect == Expect::Ok && onSuccess) onSuccess();
            if (op == "badsave") why = QStringLiteral("line number twice");
            if (why.startsWith(QLatin1String("out of range"))) why = QStringLiteral("out of range");
            ++tally[(op + ' ' + kindName(kind) + ' ' + expected +
                     (why.isEmpty() ? QString() : " (" + why + ')'))
                        .toStdString()];

            // The whole check after every step; the lines of every bill now and then.
            if (step % 250 == 0 || step == steps) toRead = bills.keys();
            const QString diff = differences(store, toRead);
            QVERIFY2(diff.isEmpty(), qPrintable(context + '\n' + diff));
            if (step % 1000 == 0 && step < steps)
                qInfo("  %d steps, %lld ms", step, static_cast<long long>(clock.elapsed()));
        }

        int audits = 0;
        for (const ModelBill& m : std::as_const(bills))
            audits += m.audited ? 1 : 0;
        qInfo("%d steps in %lld ms; %lld bills left (%d audited), %lld stock rows, %d deleted", steps,
              static_cast<long long>(clock.elapsed()), static_cast<long long>(bills.size()), audits,
              static_cast<long long>(stock.size()), int(deleted.size()));
        for (const auto& [what, n] : tally)
            qInfo("  %-48s %6d", what.c_str(), n);
        QCOMPARE(store.conflictRetries(), 0);
    }

    // A cost beyond the range of the stored values is reported and the audit changes nothing:
    // the bill stays a draft and the stock row keeps its quantity and cost.
    void costOutOfRangeChangesNothing() {
        BillStore store(dm());
        auto inbound = [](const char* price) {
            Bill b;
            b.kind = BillKind::Inbound;
            b.header = {{"DDATE", QDate(2026, 12, 13)}, {"CKNAME", QStringLiteral("溢出仓")}};
            BillLine l;
            l.sh = 1;
            l.spCode = QStringLiteral("X1");
            l.spQty = Decimal::fromInt(1);
            l.spPrice = l.jkPrice = l.spMoney = *Decimal::parse(QString::fromLatin1(price));
            b.lines = {l};
            return b;
        };
        store.audit(BillKind::Inbound, store.saveNew(inbound("900000000000000")));
        const cltest::StockMap before = cltest::storedStock(dm());
        const QString code = store.saveNew(inbound("900000000000000")); // 1.8e15 in stock
        QVERIFY_THROWS_EXCEPTION(DecimalError, store.audit(BillKind::Inbound, code));
        QCOMPARE(session->scalar("SELECT ISSH FROM BUSBILL WHERE BILLCODE=:c", {{"c", code}}).toBool(),
                 false);
        QCOMPARE(cltest::stockDifferences(cltest::storedStock(dm()), before), QStringList());
        QVERIFY(verifyStock(dm()).isEmpty());
    }
};

int main(int argc, char** argv) {
    // The long form runs far beyond the test library's five minutes per test function.
    if (qEnvironmentVariableIntValue("CHENGLAN_INVARIANT_STEPS") > 1000 &&
        !qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "86400000");
    QCoreApplication app(argc, argv);
    TstStockInvariant test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_stockinvariant.moc"
