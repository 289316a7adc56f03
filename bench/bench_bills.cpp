// Saving and auditing a bill through the bill store, each beside the same statements run raw on
// the same connection. A fresh account set gets a product master, warehouses with stock rows for
// every product, and a history of audited bills of all four kinds; then, alternately, a new
// inbound bill of LINES lines is saved by the store and by raw statements (number from MAX, header
// insert, lines by array execution, one transaction), and each saved bill is audited by the store
// and by raw statements (guarded header update, header and lines read, each stock row read with a
// lock and updated, one transaction). Each figure is the best of ROUNDS; the ratios are the
// figures to watch (target: at most 1.3).
//
//   bench_bills [PRODUCTS] [LINES] [ROUNDS]   (defaults 5000, 200, 9)
#include "BenchData.h"

#include "core/Common.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

using namespace cl;
using namespace clbench;

namespace {

QVariant dec(Decimal d) {
    return QVariant::fromValue(d);
}

// The store's save of a new inbound bill, as plain statements.
QString rawSave(Tdm& dm, const bills::Bill& bill) {
    db::Connection& conn = dm.conn();
    db::Transaction tr(conn);
    const QString prefix = QStringLiteral("RK.") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const QString max = [&] {
        db::Query q(conn, tr);
        q.exec(QStringLiteral("SELECT MAX(BILLCODE) AS MAXNO FROM BUSBILL WHERE BILLCODE STARTING WITH :sPrefix"),
               {{"sPrefix", prefix}});
        const QString m = q.next() ? q.value(0).toString() : QString();
        q.close();
        return m;
    }();
    const int serial = max.isEmpty() ? 1 : max.trimmed().mid(12, 5).toInt() + 1;
    const QString code = prefix + '-' + QStringLiteral("%1").arg(serial, 5, 10, QLatin1Char('0'));

    QVariantMap values = bill.header;
    const QString stamp = nowStamp();
    values.insert("BILLCODE", code);
    values.insert("OPERMAN", dm.userName);
    values.insert("INPUTDATE", stamp);
    values.insert("LASTDATE", stamp);
    values.insert("SHMAN", QString(""));
    values.insert("ISSH", false);
    values.insert("ISPRINT", false);
    values.insert("ISOVER", false);
    values.insert("BILLTYPE", QStringLiteral("RK"));
    QStringList cols, marks;
    int i = 0;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        cols << it.key();
        marks << QStringLiteral(":p%1").arg(++i);
    }
    db::Query h(conn, tr);
    h.prepare("INSERT INTO BUSBILL (" + cols.join(", ") + ") VALUES (" + marks.join(", ") + ")");
    i = 0;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        h.bindValue(i++, it.value());
    h.exec();

    QVector<QVector<QVariant>> rows;
    for (const bills::BillLine& l : bill.lines)
        rows.append({code, l.sh, l.spCode, l.spName, l.spKg, l.spDw, l.spSn, l.spPinPai, l.spColor, l.spNote,
                     dec(l.spPrice), dec(l.spQty), dec(l.jk), dec(l.jkPrice), dec(l.spMoney),
                     dec(l.spInPrice), dec(l.spInMoney)});
    db::Query q(conn, tr);
    q.prepare(
        "INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, SPNOTE, "
        "SPPRICE, SPQTY, JK, JKPRICE, SPMONEY, SPINPRICE, SPINMONEY) VALUES (:p1, :p2, :p3, :p4, :p5, :p6, "
        ":p7, :p8, :p9, :p10, :p11, :p12, :p13, :p14, :p15, :p16, :p17)");
    if (q.execBatch(rows) != rows.size()) std::fprintf(stderr, "raw save: line count differs\n");
    tr.commit();
    return code;
}

// The store's audit of an inbound bill, as plain statements: the stock rows exist, so every line
// is one locked read and one update.
void rawAudit(Tdm& dm, const QString& code) {
    db::Connection& conn = dm.conn();
    db::Transaction tr(conn);
    db::Query g(conn, tr);
    if (g.exec("UPDATE BUSBILL SET ISSH=TRUE, SHMAN=:sMan WHERE BILLCODE=:sCode AND BILLTYPE='RK' AND "
               "ISSH=FALSE",
               {{"sMan", dm.userName}, {"sCode", code}}) != 1)
        std::fprintf(stderr, "raw audit: header not found\n");
    db::Query h(conn, tr);
    h.exec("SELECT CKNAME FROM BUSBILL WHERE BILLCODE=:sCode", {{"sCode", code}});
    h.next();
    const QString ck = h.value(0).toString();
    h.close();
    db::Query lines(conn, tr);
    lines.exec(
        "SELECT SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, SPQTY, JKPRICE, SPMONEY FROM BUSBILL_2 "
        "WHERE BILLCODE=:sCode ORDER BY SH",
        {{"sCode", code}});
    const db::RowSet rs = lines.fetchAll();
    lines.close();
    db::Query sel(conn, tr), upd(conn, tr);
    sel.prepare("SELECT SPQTY, SPPRICE FROM STOCKINFO WHERE CKNAME=:sName AND SPCODE=:sCode WITH LOCK");
    upd.prepare("UPDATE STOCKINFO SET SPNAME=:sSpName, SPKG=:sKg, SPDW=:sDw, SPSN=:sSn, SPPINPAI=:sPinPai, "
                "SPCOLOR=:sColor, SPQTY=:nQty, SPPRICE=:nPrice WHERE CKNAME=:sName AND SPCODE=:sCode");
    for (const auto& r : rs.rows) {
        sel.bindValue("sName", ck);
        sel.bindValue("sCode", r[0]);
        sel.exec();
        sel.next();
        const Decimal q = sel.value(0).value<Decimal>();
        const Decimal p = sel.value(1).value<Decimal>();
        sel.close();
        const Decimal n = q + r[7].value<Decimal>();
        const Decimal price = q.isZero() ? r[8].value<Decimal>() : (p * q + r[9].value<Decimal>()) / n;
        upd.bindValue("sName", ck);
        upd.bindValue("sCode", r[0]);
        upd.bindValue("sSpName", r[1]);
        upd.bindValue("sKg", r[2]);
        upd.bindValue("sDw", r[3]);
        upd.bindValue("sSn", r[4]);
        upd.bindValue("sPinPai", r[5]);
        upd.bindValue("sColor", r[6]);
        upd.bindValue("nQty", dec(n));
        upd.bindValue("nPrice", dec(price));
        upd.exec();
    }
    tr.commit();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int products = argc > 1 ? QString(argv[1]).toInt() : 5000;
    const int lines = argc > 2 ? QString(argv[2]).toInt() : 200;
    const int rounds = argc > 3 ? QString(argv[3]).toInt() : 9;

    BenchAccountSet set(QStringLiteral("单据性能"));
    if (!set.ok()) {
        std::fprintf(stderr, "account set: %s\n", qPrintable(set.error()));
        return 1;
    }
    Tdm& dm = set.dm();
    std::mt19937 rng(7);

    QElapsedTimer gen;
    gen.start();
    const BenchCatalogue cat = makeCatalogue(dm, products, 5);
    // A stock row for every product in every warehouse, and a history of audited bills.
    {
        QVector<QVector<QVariant>> rows;
        for (const QString& w : cat.warehouses)
            for (const BenchProduct& p : cat.products)
                rows.append({w, p.code, p.name, p.kg, p.dw, p.sn, p.pinPai, p.color,
                             dec(Decimal::fromInt(100)), dec(p.inPrice)});
        db::Transaction tr(dm.conn());
        db::Query q(dm.conn(), tr);
        q.prepare(
            "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, SPQTY, "
            "SPPRICE) VALUES (:p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9, :p10)");
        q.execBatch(rows);
        tr.commit();
    }
    int historyLines = 0;
    for (BillKind k : {BillKind::Outbound, BillKind::Inbound, BillKind::Transfer, BillKind::StockTake}) {
        insertBills(dm.conn(), cat, k, 250, 20, true, rng);
        historyLines += 250 * 20;
    }
    const qint64 genMs = gen.elapsed();

    bills::BillStore store(dm);
    double saveStore = 1e18, saveRaw = 1e18, auditStore = 1e18, auditRaw = 1e18;
    for (int r = 0; r < rounds; ++r) {
        const bills::Bill a = makeBill(cat, BillKind::Inbound, lines, rng);
        const bills::Bill b = makeBill(cat, BillKind::Inbound, lines, rng);
        QString storeCode, rawCode;
        // Alternate which path goes first, so neither always meets a warmer cache.
        auto doStore = [&] {
            saveStore = std::min(saveStore, bestMs(1, [&] { storeCode = store.saveNew(a); }));
        };
        auto doRaw = [&] { saveRaw = std::min(saveRaw, bestMs(1, [&] { rawCode = rawSave(dm, b); })); };
        if (r % 2) {
            doStore();
            doRaw();
        } else {
            doRaw();
            doStore();
        }
        auto auditByStore = [&] {
            auditStore = std::min(auditStore, bestMs(1, [&] { store.audit(BillKind::Inbound, storeCode); }));
        };
        auto auditByRaw = [&] { auditRaw = std::min(auditRaw, bestMs(1, [&] { rawAudit(dm, rawCode); })); };
        if (r % 2) {
            auditByStore();
            auditByRaw();
        } else {
            auditByRaw();
            auditByStore();
        }
    }
    QVector<bills::StockDifference> diffs;
    const double verifyMs = bestMs(3, [&] { diffs = bills::verifyStock(dm); });

    std::printf("generated: %d products, %d warehouses, %d stock rows, %d history lines in %lld ms\n",
                products, int(cat.warehouses.size()), int(products * cat.warehouses.size()), historyLines,
                genMs);
    const QByteArray title = "bill of " + QByteArray::number(lines) + " lines";
    std::printf("%-34s %10s %10s %7s\n", title.constData(), "store ms", "raw ms", "ratio");
    std::printf("%-34s %10.2f %10.2f %7.2f\n", "save new (number, header, lines)", saveStore, saveRaw,
                saveStore / saveRaw);
    std::printf("%-34s %10.2f %10.2f %7.2f\n", "audit (guard, stock rows)", auditStore, auditRaw,
                auditStore / auditRaw);
    // The history is inserted without moving stock, so nearly every stock row differs here.
    std::printf("stock check over the history: %.1f ms, %d differences\n", verifyMs, int(diffs.size()));
    return 0;
}
