/*
 * Seeds an account set with two classes, two products, two warehouses and eight bills. The
 * reference rows go in by plain SQL through the data module's connection. Each bill is then built
 * from the local helpers and saved through BillStore, and audited when asked, so stock rows come
 * from the store's own audit path rather than from direct inserts.
 */
#include "support/InOutFixture.h"

#include "data/driver/FbDatabase.h"
#include "data/bills/BillStore.h"

namespace cltest {

using namespace cl;
using namespace cl::bills;

namespace {

// The literal must parse, because the result is dereferenced directly; every caller here passes a
// plain decimal string.
Decimal d(const char* s) {
    return *Decimal::parse(QString::fromLatin1(s));
}

// Size, unit, brand and colour are fixed, and the barcode is "69" plus the code, so P1 gives
// "69P1". jk is always 1 and jkPrice equals price. The amount is taken as given, not computed, so
// each caller keeps qty x price = money itself.
BillLine line(int sh, const QString& code, const QString& name, const char* qty, const char* price,
              const char* money) {
    BillLine l;
    l.sh = sh;
    l.spCode = code;
    l.spName = name;
    l.spKg = QStringLiteral("M6");
    l.spDw = QStringLiteral("个");
    l.spSn = QStringLiteral("69") + code;
    l.spPinPai = QStringLiteral("华牌");
    l.spColor = QStringLiteral("黑");
    l.spQty = d(qty);
    l.spPrice = d(price);
    l.jk = d("1");
    l.jkPrice = d(price);
    l.spMoney = d(money);
    return l;
}

// Any DDATE already in the header is replaced by the date given. The bill is saved before audit
// because audit needs the code that saveNew returns. With audit false the bill stays saved but
// unaudited, which is how rk2 is left.
QString save(BillStore& store, BillKind kind, const QDate& date, const QVariantMap& header,
             const QVector<BillLine>& lines, bool audit) {
    Bill b;
    b.kind = kind;
    b.header = header;
    b.header.insert(QStringLiteral("DDATE"), date);
    b.lines = lines;
    const QString code = store.saveNew(b);
    if (audit) store.audit(kind, code);
    return code;
}

// The partner code is "K-" plus the name, e.g. "K-甲公司", and the payment type is always 现金.
QVariantMap bus(const QString& warehouse, const QString& partner, const QString& man) {
    return {{"CKNAME", warehouse},
            {"CUSCODE", QStringLiteral("K-") + partner},
            {"CUSNAME", partner},
            {"BILLMAN", man},
            {"MONEYTYPE", QStringLiteral("现金")}};
}

} // namespace

InOutBills makeInOutHistory(Tdm& dm) {
    db::Connection& c = dm.conn();
    // Class 11 has parent 1 and so is a sub-class, while parent 0 marks the top-level classes 1
    // and 2.
    db::Query(c).exec("INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (1, 0, '五金')");
    db::Query(c).exec("INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (11, 1, '螺丝类')");
    db::Query(c).exec("INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (2, 0, '配件')");
    db::Query(c).exec(
        "INSERT INTO ZLSPINFO (SPCODE, SPNAME, CLASSID, SPSTATE) VALUES ('P1', '螺丝', 11, TRUE)");
    db::Query(c).exec(
        "INSERT INTO ZLSPINFO (SPCODE, SPNAME, CLASSID, SPSTATE) VALUES ('P2', '平垫圈', 2, TRUE)");
    for (const QString& w : {kWarehouseA, kWarehouseB})
        db::Query(c).exec("INSERT INTO ZLCKINFO (CKNAME) VALUES (:w)", {{"w", w}});

    BillStore store(dm);
    InOutBills b;
    const QString jia = QStringLiteral("甲公司"), yi = QStringLiteral("乙公司");
    const QString zhang = QStringLiteral("张三"), li = QStringLiteral("李四");
    const QString screw = QStringLiteral("螺丝");
    b.rk0 = save(store, BillKind::Inbound, QDate(2024, 2, 20), bus(kWarehouseA, jia, zhang),
                 {line(1, "P1", screw, "100", "1", "100")}, true);
    b.rk1 = save(store, BillKind::Inbound, QDate(2024, 3, 2), bus(kWarehouseA, jia, zhang),
                 {line(1, "P1", screw, "10", "2", "20")}, true);
    // The second line names P3, which has no ZLSPINFO row, so this outbound bill points at a
    // product outside the product list.
    b.ck1 = save(
        store, BillKind::Outbound, QDate(2024, 3, 5), bus(kWarehouseA, yi, li),
        {line(1, "P1", screw, "3", "5", "15"), line(2, "P3", QStringLiteral("无档案"), "1", "1", "1")}, true);
    b.db1 = save(store, BillKind::Transfer, QDate(2024, 3, 6),
                 {{"OUTCK", kWarehouseA}, {"INCK", kWarehouseB}, {"BILLMAN", zhang}},
                 {line(1, "P1", screw, "2", "2", "4")}, true);
    // A stock-take line carries the difference as its quantity. The book figure 105 matches rk0
    // 100 + rk1 10 − ck1 3 − db1 2 in warehouse A, and counted 104 gives −1.
    BillLine take = line(1, "P1", screw, "-1", "0", "0");
    take.extra = {{"SPSYSQTY", QVariant::fromValue(d("105"))}, {"SPPDQTY", QVariant::fromValue(d("104"))}};
    b.pd1 = save(store, BillKind::StockTake, QDate(2024, 3, 8), {{"CKNAME", kWarehouseA}, {"BILLMAN", li}},
                 {take}, true);
    b.rk2 = save(store, BillKind::Inbound, QDate(2024, 3, 10), bus(kWarehouseA, jia, zhang),
                 {line(1, "P1", screw, "4", "2", "8")}, false);
    // It is saved after rk2 but dated March 3, so save order and date order differ. Its line names
    // P2 "垫圈", while the product list has "平垫圈".
    b.rk3 =
        save(store, BillKind::Inbound, QDate(2024, 3, 3), bus(kWarehouseA, QStringLiteral("O'Brien%"), zhang),
             {line(1, "P2", QStringLiteral("垫圈"), "5", "1", "5")}, true);
    // Its partner O'BrienX differs from rk3's O'Brien% only in the last character.
    b.rk4 = save(store, BillKind::Inbound, QDate(2024, 3, 12),
                 bus(kWarehouseA, QStringLiteral("O'BrienX"), zhang),
                 {line(1, "P2", QStringLiteral("平垫圈"), "3", "1", "3")}, true);
    return b;
}

} // namespace cltest
