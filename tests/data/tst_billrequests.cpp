// What a bill operation costs on the network: save, edit, audit, cancel and delete of a 200-line bill against
// a private Firebird server, counted as the requests the client sends (data segments on the
// client's socket to the server, read from the kernel before and after). The count must not grow
// with the number of lines: a LAN adds a round trip per request, a distant server tens of ms.
// The stock the operations leave is checked as well, so a cheaper path cannot be a wrong one.
#include "data/UnitDm.h"
#include "data/bills/BillStore.h"
#include "support/FbServer.h"
#include "support/ProgramFixture.h"
#include "support/WireCount.h"

#include <QtTest>

using namespace cl;
using namespace cl::bills;

namespace {

const int kLines = 200;
// Any operation on a bill of any length: transaction, numbering or guard, one read of the bill and
// its stock rows, a few batched writes, commit.
const int kMaxRequests = 12;

Decimal d(const char* s) {
    return *Decimal::parse(QString::fromLatin1(s));
}

QString code(int i) {
    return QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0'));
}

// Lines for products 1..n: quantity i, unit cost 1.25 (amount computed here as the window does).
Bill bill(BillKind kind, int n) {
    Bill b;
    b.kind = kind;
    if (kind == BillKind::Transfer) {
        b.header.insert("OUTCK", QStringLiteral("总仓"));
        b.header.insert("INCK", QStringLiteral("门店"));
    } else {
        b.header.insert("CKNAME", QStringLiteral("总仓"));
    }
    for (int i = 1; i <= n; ++i) {
        BillLine l;
        l.sh = i;
        l.spCode = code(i);
        l.spName = QStringLiteral("商品%1").arg(i);
        l.spDw = QStringLiteral("个");
        l.spQty = Decimal::fromInt(i);
        l.spPrice = d("1.25");
        l.jk = d("100");
        l.jkPrice = d("1.25");
        l.spMoney = l.spQty * l.spPrice;
        b.lines.append(l);
    }
    return b;
}

} // namespace

class TstBillRequests : public QObject {
    Q_OBJECT

    cltest::FbServer server;
    std::unique_ptr<cltest::ProgramFixture> fx;
    std::unique_ptr<Tdm> dm;

    QString stock(const QString& ck, int product) {
        db::Query q(dm->conn());
        q.exec(QStringLiteral("SELECT SPQTY, SPPRICE, SPNAME FROM STOCKINFO WHERE CKNAME=:c AND SPCODE=:s"),
               {{"c", ck}, {"s", code(product)}});
        const QString s = q.next() ? QStringLiteral("%1 @ %2 %3")
                                         .arg(Decimal::fromVariant(q.value(0)).toString(),
                                              q.value(1).isNull() ? QStringLiteral("-")
                                                                  : Decimal::fromVariant(q.value(1)).toString(),
                                              q.value(2).toString())
                                   : QStringLiteral("none");
        q.close();
        return s;
    }

private Q_SLOTS:
    void initTestCase() {
        QString why;
        QVERIFY2(server.start(&why), qPrintable(why));
        fx.reset(new cltest::ProgramFixture);
        const QString file = server.dataDir() + QStringLiteral("/requests.FDB");
        QVERIFY(QFile::copy(fx->dir().templateFile(), file));
        dm.reset(new Tdm(fx->dir()));
        dm->userName = QStringLiteral("审核员");
        db::ConnectParams p;
        p.protocol = QStringLiteral("TCPIP");
        p.server = server.server();
        p.userName = server.userName();
        p.password = server.password();
        p.database = file;
        dm->conn().open(p);
        // Half of the products already have stock in both warehouses: the audit updates those
        // rows and creates the others.
        BillStore store(*dm);
        Bill first = bill(BillKind::Inbound, kLines / 2);
        store.audit(BillKind::Inbound, store.saveNew(first));
        first.header.insert("CKNAME", QStringLiteral("门店"));
        store.audit(BillKind::Inbound, store.saveNew(first));
    }
    void cleanupTestCase() {
        dm.reset();
        fx.reset();
        server.stop();
    }

    void everyOperationCostsAFewRequests_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("saveLimit");
        QTest::addColumn<bool>("stockTip");
        QTest::newRow("inbound") << int(BillKind::Inbound) << kLines << kMaxRequests << kMaxRequests << false;
        QTest::newRow("outbound") << int(BillKind::Outbound) << kLines << kMaxRequests << kMaxRequests << false;
        QTest::newRow("transfer: two rows per line") << int(BillKind::Transfer) << kLines << kMaxRequests
                                                     << kMaxRequests << false;
        // With iStockTip on, save, edit and audit check the whole bill's stock with one statement
        // more (prepare, execute, fetch), whatever its length.
        QTest::newRow("outbound, stock checked") << int(BillKind::Outbound) << kLines << kMaxRequests + 3
                                                 << kMaxRequests + 3 << true;
        QTest::newRow("transfer, stock checked") << int(BillKind::Transfer) << kLines << kMaxRequests + 3
                                                 << kMaxRequests + 3 << true;
        // More rows than one write request takes: the stock goes back in two, and the answer of
        // the read comes in a few fetches; the lines themselves (about 95 KB) travel in three
        // executions of two requests each. What is counted are the segments on the wire: while
        // the server is slow to read (a loaded machine), an execution of some 32 KB may leave in
        // two, so each of the three has one segment to spare.
        QTest::newRow("inbound, 650 lines") << int(BillKind::Inbound) << 650 << kMaxRequests + 3
                                            << kMaxRequests + 9 + 3 << false;
    }
    void everyOperationCostsAFewRequests() {
        QFETCH(int, kind);
        QFETCH(int, lines);
        QFETCH(int, limit);
        QFETCH(int, saveLimit);
        QFETCH(bool, stockTip);
        const BillKind k = BillKind(kind);
        // Checked with every product in stock (the rows earlier audits left at 0 get 1000 more for
        // the while), so nothing is refused.
        dm->settings().iStockTip = stockTip;
        const auto raiseStock = [&](int by) {
            db::Query q(dm->conn());
            q.exec(QStringLiteral("UPDATE STOCKINFO SET SPQTY = SPQTY + :n WHERE CKNAME = '总仓'"), {{"n", by}});
        };
        BillStore store(*dm);
        // The layouts of a kind's tables are read once per database; the figures are those of a
        // program that has saved a bill of the kind before.
        store.deleteDraft(k, store.saveNew(bill(k, 1)));
        const QString before100 = stock(QStringLiteral("总仓"), 100);
        if (stockTip) raiseStock(1000);
        quint64 start = cltest::segmentsSentTo(server.port());
        const QString billCode = store.saveNew(bill(k, lines));
        const quint64 save = cltest::segmentsSentTo(server.port()) - start;
        // An edit that changes every line, adds one and drops one.
        Bill edited = bill(k, lines + 1);
        edited.billCode = billCode;
        edited.lines.removeAt(1);
        for (BillLine& l : edited.lines)
            l.spNote = QStringLiteral("改");
        start = cltest::segmentsSentTo(server.port());
        store.saveEdited(edited);
        const quint64 edit = cltest::segmentsSentTo(server.port()) - start;
        const BillTables tables = tablesOf(k);
        QCOMPARE(db::Query::scalar(dm->conn(),
                                   "SELECT LIST(SH || SPNOTE, ',') FROM (SELECT SH, SPNOTE FROM " + tables.lines +
                                       " WHERE BILLCODE = :c AND SH IN (1, 2, " + QString::number(lines + 1) +
                                       ") ORDER BY SH)",
                                   {{"c", billCode}})
                     .toString(),
                 QStringLiteral("1改,%1改").arg(lines + 1));
        Bill original = bill(k, lines);
        original.billCode = billCode;
        store.saveEdited(original);
        start = cltest::segmentsSentTo(server.port());
        store.audit(k, billCode);
        const quint64 audit = cltest::segmentsSentTo(server.port()) - start;
        const QString after100 = stock(QStringLiteral("总仓"), 100), after150 = stock(QStringLiteral("门店"), 150);
        start = cltest::segmentsSentTo(server.port());
        store.cancelAudit(k, billCode);
        const quint64 cancel = cltest::segmentsSentTo(server.port()) - start;
        start = cltest::segmentsSentTo(server.port());
        store.deleteDraft(k, billCode);
        const quint64 erase = cltest::segmentsSentTo(server.port()) - start;
        qInfo("%d lines: save %llu requests, edit %llu, audit %llu, cancel %llu, delete %llu", lines, save, edit, audit,
              cancel, erase);
        QVERIFY2(save <= quint64(saveLimit), qPrintable(QString::number(save)));
        QVERIFY2(edit <= quint64(saveLimit), qPrintable(QString::number(edit)));
        QVERIFY2(audit <= quint64(limit), qPrintable(QString::number(audit)));
        QVERIFY2(cancel <= quint64(limit), qPrintable(QString::number(cancel)));
        QVERIFY2(erase <= quint64(kMaxRequests), qPrintable(QString::number(erase)));

        // The stock moved and moved back (a row that was there before, one this bill made).
        if (k == BillKind::Inbound && lines == kLines) {
            QCOMPARE(before100, QStringLiteral("100.0000 @ 1.2500 商品100"));
            QCOMPARE(after100, QStringLiteral("200.0000 @ 1.2500 商品100"));
        }
        if (stockTip) raiseStock(-1000);
        if (k == BillKind::Transfer && !stockTip) {
            QCOMPARE(after100, QStringLiteral("0.0000 @ 1.2500 商品100"));
            QCOMPARE(after150, QStringLiteral("150.0000 @ 1.2500 商品150"));
        }
        QCOMPARE(stock(QStringLiteral("总仓"), 100), before100);
        QVERIFY(verifyStock(*dm).isEmpty());
        const BillTables t = tablesOf(k);
        for (const QString& table : {t.header, t.lines})
            QCOMPARE(db::Query::scalar(dm->conn(), "SELECT COUNT(*) FROM " + table + " WHERE BILLCODE = :c",
                                       {{"c", billCode}})
                         .toInt(),
                     0);
    }
};

QTEST_GUILESS_MAIN(TstBillRequests)
#include "tst_billrequests.moc"
