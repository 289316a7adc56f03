// Saving and auditing a bill through the bill store, each beside the same statements run through
// the program's query layer alone on the same connection and beside bare statements over the
// client library (bench/RawFetch, its own attachment). A fresh account set gets a product master,
// warehouses with stock rows for every product, and a history of audited bills of all four kinds;
// then new inbound bills of LINES lines are saved (number from MAX, header insert, lines by array
// execution or, bare, one execution per line; one transaction), and each saved bill is audited
// (guarded header update, header and lines read, the stock rows read with a lock and updated; one
// transaction). The sides take turns in every round; each figure is shown as the best and the
// median, each ratio as the ratio of the best times and the median of the per-round ratios, and
// one cold round (the file dropped from the OS cache before each side) beside them.
//
//   bench_bills [PRODUCTS] [LINES] [ROUNDS]   (defaults 5000, 200, 9)
#include "BenchData.h"
#include "BenchHarness.h"
#include "RawFetch.h"

#include "core/Common.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <cstdio>

using namespace cl;
using namespace clbench;

namespace {

QVariant dec(Decimal d) {
    return QVariant::fromValue(d);
}

const QString kLineInsert =
    "INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, SPNOTE, "
    "SPPRICE, SPQTY, JK, JKPRICE, SPMONEY, SPINPRICE, SPINMONEY) VALUES (:p1, :p2, :p3, :p4, :p5, :p6, "
    ":p7, :p8, :p9, :p10, :p11, :p12, :p13, :p14, :p15, :p16, :p17)";
const QString kMaxCode = "SELECT MAX(BILLCODE) AS MAXNO FROM BUSBILL WHERE BILLCODE STARTING WITH :sPrefix";

QString todaysPrefix() {
    return QStringLiteral("RK.") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}

// The next number after the day's highest.
QString nextCode(const QString& prefix, const QString& max) {
    const int serial = max.isEmpty() ? 1 : max.trimmed().mid(12, 5).toInt() + 1;
    return prefix + '-' + QStringLiteral("%1").arg(serial, 5, 10, QLatin1Char('0'));
}

// The header's INSERT and its values in column order, as the store writes a new inbound bill.
QString headerInsert(Tdm& dm, const bills::Bill& bill, const QString& code, QVector<QVariant>* row) {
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
        *row << it.value();
    }
    return "INSERT INTO BUSBILL (" + cols.join(", ") + ") VALUES (" + marks.join(", ") + ")";
}

QVector<QVector<QVariant>> lineRows(const bills::Bill& bill, const QString& code) {
    QVector<QVector<QVariant>> rows;
    for (const bills::BillLine& l : bill.lines)
        rows.append({code, l.sh, l.spCode, l.spName, l.spKg, l.spDw, l.spSn, l.spPinPai, l.spColor, l.spNote,
                     dec(l.spPrice), dec(l.spQty), dec(l.jk), dec(l.jkPrice), dec(l.spMoney),
                     dec(l.spInPrice), dec(l.spInMoney)});
    return rows;
}

// The store's save of a new inbound bill, as plain statements of the layer.
QString rawSave(Tdm& dm, const bills::Bill& bill) {
    db::Connection& conn = dm.conn();
    db::Transaction tr(conn);
    const QString prefix = todaysPrefix();
    const QString max = [&] {
        db::Query q(conn, tr);
        q.exec(kMaxCode, {{"sPrefix", prefix}});
        const QString m = q.next() ? q.value(0).toString() : QString();
        q.close();
        return m;
    }();
    const QString code = nextCode(prefix, max);
    QVector<QVariant> header;
    db::Query h(conn, tr);
    h.prepare(headerInsert(dm, bill, code, &header));
    for (int i = 0; i < header.size(); ++i)
        h.bindValue(i, header[i]);
    h.exec();
    const QVector<QVector<QVariant>> rows = lineRows(bill, code);
    db::Query q(conn, tr);
    q.prepare(kLineInsert);
    if (q.execBatch(rows) != rows.size()) std::fprintf(stderr, "raw save: line count differs\n");
    tr.commit();
    return code;
}

// The same save by bare statements over the client library: the number read, the header and the
// lines inserted (prepared once, one execution per line), one transaction.
QString bareSave(RawFetch& bare, Tdm& dm, const bills::Bill& bill) {
    QString why;
    const QString prefix = todaysPrefix();
    bool ok = bare.begin(&why);
    bare.keepText(true);
    ok = ok && bare.fetchAll(kMaxCode, {{"sPrefix", prefix}}, &why) >= 0;
    bare.keepText(false);
    const QString code = nextCode(prefix, QString::fromUtf8(bare.texts().value(0).value(0)));
    QVector<QVariant> header;
    const QString insert = headerInsert(dm, bill, code, &header);
    ok = ok && bare.execMany(insert, {header}, &why) == 1;
    ok = ok && bare.execMany(kLineInsert, lineRows(bill, code), &why) == bill.lines.size();
    ok = ok && bare.commit(&why);
    if (!ok) {
        bare.rollback();
        std::fprintf(stderr, "bare save: %s\n", qPrintable(why));
    }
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

// The same audit by bare statements over the client library: the guarded header update, the
// header and lines read, every stock row of the bill's products read with a lock in one
// statement, then updated (prepared once, one execution per row), one transaction. Numbers come
// as text (cast by the statement) and are computed with Decimal as the store does.
void bareAudit(RawFetch& bare, Tdm& dm, const QString& code) {
    QString why;
    auto decimal = [](const QByteArray& text) { return Decimal::parse(QString::fromUtf8(text)).value_or(Decimal()); };
    auto text = [](const QByteArray& b) { return b.isNull() ? QVariant() : QVariant(QString::fromUtf8(b)); };
    bool ok = bare.begin(&why);
    ok = ok && bare.execMany("UPDATE BUSBILL SET ISSH=TRUE, SHMAN=:sMan WHERE BILLCODE=:sCode AND BILLTYPE='RK' "
                             "AND ISSH=FALSE",
                             {{dm.userName, code}}, &why) == 1;
    bare.keepText(true);
    ok = ok && bare.fetchAll("SELECT CKNAME FROM BUSBILL WHERE BILLCODE=:sCode", {{"sCode", code}}, &why) == 1;
    const QString ck = QString::fromUtf8(bare.texts().value(0).value(0));
    ok = ok && bare.fetchAll("SELECT SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, CAST(SPQTY AS "
                             "VARCHAR(40)), CAST(JKPRICE AS VARCHAR(40)), CAST(SPMONEY AS VARCHAR(40)) FROM "
                             "BUSBILL_2 WHERE BILLCODE=:sCode ORDER BY SH",
                             {{"sCode", code}}, &why) >= 0;
    const QVector<QVector<QByteArray>> lines = bare.texts();
    ok = ok && bare.fetchAll("SELECT SPCODE, CAST(SPQTY AS VARCHAR(40)), CAST(SPPRICE AS VARCHAR(40)) FROM "
                             "STOCKINFO WHERE CKNAME=:sName AND SPCODE IN (SELECT SPCODE FROM BUSBILL_2 WHERE "
                             "BILLCODE=:sCode) WITH LOCK",
                             {{"sName", ck}, {"sCode", code}}, &why) >= 0;
    bare.keepText(false);
    QHash<QByteArray, QPair<Decimal, Decimal>> stock;
    for (const QVector<QByteArray>& r : bare.texts())
        stock.insert(r[0], {decimal(r[1]), decimal(r[2])});
    QVector<QVector<QVariant>> updates;
    for (const QVector<QByteArray>& r : lines) {
        const auto [q, p] = stock.value(r[0]);
        const Decimal n = q + decimal(r[7]);
        const Decimal price = q.isZero() ? decimal(r[8]) : (p * q + decimal(r[9])) / n;
        updates.append({text(r[1]), text(r[2]), text(r[3]), text(r[4]), text(r[5]), text(r[6]), dec(n), dec(price),
                        ck, text(r[0])});
    }
    ok = ok && bare.execMany("UPDATE STOCKINFO SET SPNAME=:sSpName, SPKG=:sKg, SPDW=:sDw, SPSN=:sSn, "
                             "SPPINPAI=:sPinPai, SPCOLOR=:sColor, SPQTY=:nQty, SPPRICE=:nPrice WHERE CKNAME=:sName "
                             "AND SPCODE=:sCode",
                             updates, &why) == updates.size();
    ok = ok && bare.commit(&why);
    if (!ok) {
        bare.rollback();
        std::fprintf(stderr, "bare audit: %s\n", qPrintable(why));
    }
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
    RawFetch bare;
    ColdCache cold(set.file());
    if (!openBare(bare, dm.conn(), cold)) return 1;
    enum { Store, Layer, Bare };
    const QStringList sides = {"store", "db::Query statements", "bare statements"};
    // Saves first (a new bill each, made before the timer starts), then the audits of the bills
    // each side saved, in the order it saved them.
    QVector<QStringList> saved(3);
    QVector<int> audited(3, 0);
    auto save = [&](int side) {
        const bills::Bill b = makeBill(cat, BillKind::Inbound, lines, rng);
        QElapsedTimer t;
        t.start();
        saved[side] << (side == Store ? store.saveNew(b) : side == Layer ? rawSave(dm, b) : bareSave(bare, dm, b));
        return QVector<double>{msSince(t)};
    };
    auto audit = [&](int side) {
        const QString code = saved[side].value(audited[side]++);
        QElapsedTimer t;
        t.start();
        if (side == Store)
            store.audit(BillKind::Inbound, code);
        else if (side == Layer)
            rawAudit(dm, code);
        else
            bareAudit(bare, dm, code);
        return QVector<double>{msSince(t)};
    };
    Comparison saves(sides, {"save new"});
    Comparison audits(sides, {"audit"});
    saves.run(rounds, save);
    saves.runCold(cold, save);
    audits.run(rounds, audit);
    audits.runCold(cold, audit);
    QVector<bills::StockDifference> diffs;
    const double verifyMs = bestMs(3, [&] { diffs = bills::verifyStock(dm); });

    std::printf("generated: %d products, %d warehouses, %d stock rows, %d history lines in %lld ms\n",
                products, int(cat.warehouses.size()), int(products * cat.warehouses.size()), historyLines,
                genMs);
    const QByteArray title = "bill of " + QByteArray::number(lines) + " lines";
    saves.print(QString::fromUtf8(title), Bare);
    audits.print(QString::fromUtf8(title), Bare);
    // Every side's bills are there, audited, with all their lines.
    for (int side = 0; side < 3; ++side) {
        int whole = 0;
        for (const QString& code : saved[side])
            whole += db::Query::scalar(dm.conn(),
                                       "SELECT COUNT(*) FROM BUSBILL b WHERE b.BILLCODE = :c AND b.ISSH = TRUE AND "
                                       "(SELECT COUNT(*) FROM BUSBILL_2 l WHERE l.BILLCODE = b.BILLCODE) = :n",
                                       {{"c", code}, {"n", lines}})
                         .toInt();
        std::printf("  %s: %d of %d bills saved and audited whole\n", qPrintable(sides[side]), whole,
                    int(saved[side].size()));
    }
    // The history is inserted without moving stock, so nearly every stock row differs here.
    std::printf("stock check over the history: %.1f ms, %d differences\n", verifyMs, int(diffs.size()));
    return 0;
}
