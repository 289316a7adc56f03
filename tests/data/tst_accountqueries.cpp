// The account statements on one fixture of audited and unaudited outbound and inbound bills in
// January 2025 (plus one bill on each side of the month), with the expected figures worked out by
// hand below each test: line counts per partner, handler and product, header totals per partner
// and handler in each audit scope, open amounts with an empty received amount, and profit per
// line and per bill against the cost recorded on the lines.
//
// Fixture (amounts: BILLMONEY / YHMONEY / YSMONEY / GETEDMONEY, lines: product qty money cost):
//   CK1 2025-01-01 audited   K1 甲公司  张三 仓库A  100 / 10 / 90 / 30     P1 4 40 24, P2 6 60 30
//   CK2 2025-01-31 audited   K1 甲公司  李四 仓库B   50 /  0 / 50 / empty  P1 5 50 empty (name 旧螺丝)
//   CK3 2025-01-15 audited   K2 乙's商行 张三 仓库A  80 /  8 / 72 / 72     P2 6 60 30, P3 2 20 12
//   CK4 2025-01-10 draft     K1 甲公司  张三 仓库A  200 / 0 / 200 / 0     P1 20 200 120
//   CK5 2025-01-20 audited   K3 丙厂    李四 仓库A   10 /  0 / 10 / empty  no lines
//   CK6 2024-12-31 audited   K1 甲公司  张三 仓库A  999 / 0 / 999 / 0     P1 99 999 0
//   CK7 2025-02-01 audited   K1 甲公司  张三 仓库A    1 / 0 / 1 / 0       P2 1 1 0
//   RK1 2025-01-05 audited   K4 丁供应  张三 仓库A  300 /  0 / 300 / 100  P1 30 300 300
//   RK2 2025-01-06 audited   K4 丁供应  李四 仓库A  120 / 20 / 100 / empty P2 12 120 120
//   RK3 2025-01-07 draft     K4 丁供应  张三 仓库A   50 /  0 / 50 / 0     P1 5 50 50
// P3 is no longer in the product list; K3 is no longer in the partner list.
#include "core/Decimal.h"
#include "core/ScriptedPrompter.h"
#include "data/UnitDm.h"
#include "data/queries/AccountQueries.h"
#include "support/Session.h"

#include <QtTest>
#include <memory>

using namespace cl;
using namespace cl::accounts;

namespace {

const DateRange kJanuary{QDate(2025, 1, 1), QDate(2025, 1, 31)};

QString cell(const QVariant& v) {
    if (v.isNull()) return QStringLiteral("-");
    if (v.userType() == qMetaTypeId<Decimal>()) return v.value<Decimal>().toString(2);
    if (v.userType() == QMetaType::QDate) return v.toDate().toString(Qt::ISODate);
    return v.toString().trimmed();
}

} // namespace

class TestAccountQueries : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedPrompter> prompts;
    std::unique_ptr<cltest::Session> session;

    void exec(const QString& sql, const QVariantMap& p = {}) { session->exec(sql, p); }

    static QVariant money(const char* text) {
        return text ? QVariant::fromValue(*Decimal::parse(QLatin1String(text))) : QVariant();
    }

    void bill(const char* code, const char* type, const char* date, bool audited, const char* cusCode,
              const QString& cusName, const QString& man, const QString& ck, const char* billMoney,
              const char* yh, const char* ys, const char* geted, const char* qty) {
        exec(QStringLiteral(
                 "INSERT INTO BUSBILL (BILLCODE, BILLTYPE, DDATE, ISSH, CUSCODE, CUSNAME, BILLMAN, "
                 "CKNAME, BILLMONEY, YHMONEY, YSMONEY, GETEDMONEY, BILLQTY) VALUES (:c, :t, :d, :sh, "
                 ":cc, :cn, :m, :ck, :bm, :yh, :ys, :g, :q)"),
             {{"c", code},
              {"t", type},
              {"d", QDate::fromString(QLatin1String(date), Qt::ISODate)},
              {"sh", audited},
              {"cc", cusCode},
              {"cn", cusName},
              {"m", man},
              {"ck", ck},
              {"bm", money(billMoney)},
              {"yh", money(yh)},
              {"ys", money(ys)},
              {"g", money(geted)},
              {"q", money(qty)}});
    }
    void line(const char* code, int sh, const char* sp, const QString& name, const char* qty,
              const char* amount, const char* cost) {
        const Decimal q = *Decimal::parse(QLatin1String(qty));
        const Decimal m = *Decimal::parse(QLatin1String(amount));
        exec(QStringLiteral(
                 "INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPNAME, SPKG, SPDW, SPPINPAI, SPCOLOR, "
                 "SPSN, SPQTY, SPPRICE, JK, JKPRICE, SPMONEY, SPINPRICE, SPINMONEY) VALUES (:c, :sh, "
                 ":sp, :n, 'M8', '个', '牌', '黑', :sn, :q, :p, 1, :p, :m, :ip, :im)"),
             {{"c", code},
              {"sh", sh},
              {"sp", sp},
              {"n", name},
              {"sn", QStringLiteral("SN-") + QLatin1String(sp)},
              {"q", QVariant::fromValue(q)},
              {"p", QVariant::fromValue(m / q)},
              {"m", QVariant::fromValue(m)},
              {"ip", cost ? QVariant::fromValue(*Decimal::parse(QLatin1String(cost)) / q) : QVariant()},
              {"im", money(cost)}});
    }

    // The rows of a statement, each as its cells joined by '|', in the order given by `sortBy`
    // (the rows are sorted as text, so the tests do not depend on the database's order).
    QStringList rows(const db::Select& q) {
        const db::RowSet set = db::Query::select(session->dm().conn(), q.sql(), q.params());
        QStringList out;
        for (const auto& r : set.rows) {
            QStringList cells;
            for (const QVariant& v : r)
                cells << cell(v);
            out << cells.join('|');
        }
        out.sort();
        return out;
    }
    QStringList columns(const db::Select& q) {
        const db::RowSet set = db::Query::select(session->dm().conn(), q.sql(), q.params());
        QStringList out;
        for (const auto& c : set.columns)
            out << c.name.trimmed();
        return out;
    }

private Q_SLOTS:
    void initTestCase() {
        prompts.reset(new ScriptedPrompter);
        session = std::make_unique<cltest::Session>(QStringLiteral("accountqueries"));
        QVERIFY2(session->connected().ok(), qPrintable(session->connected().message));
        exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPKG, SPDW, SPPINPAI, SPCOLOR, SPSN, CLASSID) VALUES "
             "('P1', '螺丝', 'M8', '个', '牌', '黑', 'SN-P1', 1)");
        exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPKG, SPDW, SPPINPAI, SPCOLOR, SPSN, CLASSID) VALUES "
             "('P2', '螺母', 'M8', '个', '牌', '黑', 'SN-P2', 2)");
        exec("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME) VALUES ('K1', '甲公司')");
        exec("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME) VALUES ('K2', '乙''s商行')");
        exec("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME) VALUES ('K4', '丁供应')");
        const QString k2 = QStringLiteral("乙's商行");
        bill("CK1", "CK", "2025-01-01", true, "K1", "甲公司", "张三", "仓库A", "100", "10", "90", "30", "10");
        line("CK1", 1, "P1", "螺丝", "4", "40", "24");
        line("CK1", 2, "P2", "螺母", "6", "60", "30");
        bill("CK2", "CK", "2025-01-31", true, "K1", "甲公司", "李四", "仓库B", "50", "0", "50", nullptr, "5");
        line("CK2", 1, "P1", "旧螺丝", "5", "50", nullptr);
        bill("CK3", "CK", "2025-01-15", true, "K2", k2, "张三", "仓库A", "80", "8", "72", "72", "8");
        line("CK3", 1, "P2", "螺母", "6", "60", "30");
        line("CK3", 2, "P3", "垫片", "2", "20", "12");
        bill("CK4", "CK", "2025-01-10", false, "K1", "甲公司", "张三", "仓库A", "200", "0", "200", "0", "20");
        line("CK4", 1, "P1", "螺丝", "20", "200", "120");
        bill("CK5", "CK", "2025-01-20", true, "K3", "丙厂", "李四", "仓库A", "10", "0", "10", nullptr, "0");
        bill("CK6", "CK", "2024-12-31", true, "K1", "甲公司", "张三", "仓库A", "999", "0", "999", "0", "99");
        line("CK6", 1, "P1", "螺丝", "99", "999", "0");
        bill("CK7", "CK", "2025-02-01", true, "K1", "甲公司", "张三", "仓库A", "1", "0", "1", "0", "1");
        line("CK7", 1, "P2", "螺母", "1", "1", "0");
        bill("RK1", "RK", "2025-01-05", true, "K4", "丁供应", "张三", "仓库A", "300", "0", "300", "100",
             "30");
        line("RK1", 1, "P1", "螺丝", "30", "300", "300");
        bill("RK2", "RK", "2025-01-06", true, "K4", "丁供应", "李四", "仓库A", "120", "20", "100", nullptr,
             "12");
        line("RK2", 1, "P2", "螺母", "12", "120", "120");
        bill("RK3", "RK", "2025-01-07", false, "K4", "丁供应", "张三", "仓库A", "50", "0", "50", "0", "5");
        line("RK3", 1, "P1", "螺丝", "5", "50", "50");
    }
    void cleanupTestCase() {
        session.reset();
        prompts.reset();
    }

    // Outbound and inbound line counts in each grouping and audit scope. Product texts come from the
    // product list (CK2's line stored "旧螺丝" is shown as 螺丝); P3's line is dropped.
    void lineCounts_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("grouping");
        QTest::addColumn<int>("scope");
        QTest::addColumn<QStringList>("expected");
        const int out = int(BillKind::Outbound), in = int(BillKind::Inbound);
        const int partner = int(CountGrouping::ByPartner), man = int(CountGrouping::ByHandler),
                  product = int(CountGrouping::ByProduct);
        const int audited = int(AuditScope::Audited), draft = int(AuditScope::Unaudited),
                  all = int(AuditScope::All);
        // CK1 P1 4/40 + CK2 P1 5/50; CK1 P2 6/60 + CK3 P2 6/60.
        QTest::newRow("outbound by product, audited")
            << out << product << audited
            << QStringList{"P1|螺丝|M8|个|黑|牌|SN-P1|9.00|90.00", "P2|螺母|M8|个|黑|牌|SN-P2|12.00|120.00"};
        // + CK4 P1 20/200.
        QTest::newRow("outbound by product, all") << out << product << all
                                                  << QStringList{"P1|螺丝|M8|个|黑|牌|SN-P1|29.00|290.00",
                                                                 "P2|螺母|M8|个|黑|牌|SN-P2|12.00|120.00"};
        QTest::newRow("outbound by product, drafts")
            << out << product << draft << QStringList{"P1|螺丝|M8|个|黑|牌|SN-P1|20.00|200.00"};
        QTest::newRow("outbound by partner, audited")
            << out << partner << audited
            << QStringList{"K1|甲公司|P1|螺丝|M8|个|黑|牌|SN-P1|9.00|90.00",
                           "K1|甲公司|P2|螺母|M8|个|黑|牌|SN-P2|6.00|60.00",
                           "K2|乙's商行|P2|螺母|M8|个|黑|牌|SN-P2|6.00|60.00"};
        QTest::newRow("outbound by handler, audited")
            << out << man << audited
            << QStringList{"张三|P1|螺丝|M8|个|黑|牌|SN-P1|4.00|40.00",
                           "张三|P2|螺母|M8|个|黑|牌|SN-P2|12.00|120.00",
                           "李四|P1|螺丝|M8|个|黑|牌|SN-P1|5.00|50.00"};
        QTest::newRow("inbound by product, audited") << in << product << audited
                                                     << QStringList{"P1|螺丝|M8|个|黑|牌|SN-P1|30.00|300.00",
                                                                    "P2|螺母|M8|个|黑|牌|SN-P2|12.00|120.00"};
        QTest::newRow("inbound by partner, drafts")
            << in << partner << draft << QStringList{"K4|丁供应|P1|螺丝|M8|个|黑|牌|SN-P1|5.00|50.00"};
    }
    void lineCounts() {
        QFETCH(int, kind);
        QFETCH(int, grouping);
        QFETCH(int, scope);
        QFETCH(QStringList, expected);
        const db::Select q = lineCountQuery(BillKind(kind), CountGrouping(grouping), kJanuary,
                                            AuditScope(scope), LineFilter{});
        QCOMPARE(rows(q), expected);
    }

    // Bills without a partner or a handler (written by other tools) count under an empty key, and a
    // line without quantity or amount adds nothing; both ends of the period count.
    void lineCountsOfBillsWithoutPartnerOrHandler() {
        exec(
            "INSERT INTO BUSBILL (BILLCODE, BILLTYPE, DDATE, ISSH) VALUES ('CK8', 'CK', '2025-03-01', TRUE)");
        exec("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, DDATE, ISSH, BILLMAN, CUSCODE) VALUES "
             "('CK9', 'CK', '2025-03-31', TRUE, '张三', 'K1')");
        line("CK8", 1, "P1", "螺丝", "2", "20", nullptr);
        line("CK8", 2, "P2", "螺母", "1", "10", nullptr);
        line("CK9", 1, "P1", "螺丝", "3", "30", nullptr);
        exec("INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE) VALUES ('CK9', 2, 'P1')");
        const DateRange march{QDate(2025, 3, 1), QDate(2025, 3, 31)};
        auto count = [&](CountGrouping g) {
            return rows(lineCountQuery(BillKind::Outbound, g, march, AuditScope::Audited, LineFilter{}));
        };
        QCOMPARE(count(CountGrouping::ByHandler), (QStringList{"-|P1|螺丝|M8|个|黑|牌|SN-P1|2.00|20.00",
                                                               "-|P2|螺母|M8|个|黑|牌|SN-P2|1.00|10.00",
                                                               "张三|P1|螺丝|M8|个|黑|牌|SN-P1|3.00|30.00"}));
        QCOMPARE(count(CountGrouping::ByPartner),
                 (QStringList{"-|-|P1|螺丝|M8|个|黑|牌|SN-P1|2.00|20.00",
                              "-|-|P2|螺母|M8|个|黑|牌|SN-P2|1.00|10.00",
                              "K1|甲公司|P1|螺丝|M8|个|黑|牌|SN-P1|3.00|30.00"}));
        QCOMPARE(count(CountGrouping::ByProduct), (QStringList{"P1|螺丝|M8|个|黑|牌|SN-P1|5.00|50.00",
                                                               "P2|螺母|M8|个|黑|牌|SN-P2|1.00|10.00"}));
        exec("DELETE FROM BUSBILL_2 WHERE BILLCODE IN ('CK8', 'CK9')");
        exec("DELETE FROM BUSBILL WHERE BILLCODE IN ('CK8', 'CK9')");
    }

    void lineCountColumnsAreNamedForTheKind() {
        QCOMPARE(columns(lineCountQuery(BillKind::Outbound, CountGrouping::ByPartner, kJanuary,
                                        AuditScope::All, {})),
                 (QStringList{"单位编码", "单位名称", "商品编码", "货品名称", "规格型号", "单位", "颜色",
                              "品牌", "条形码", "出库数量", "出库金额"}));
        QCOMPARE(columns(lineCountQuery(BillKind::Inbound, CountGrouping::ByHandler, kJanuary,
                                        AuditScope::All, {})),
                 (QStringList{"经手人", "商品编码", "商品名称", "规格型号", "单位", "颜色", "品牌", "条形码",
                              "入库数量", "入库金额"}));
    }

    // Each filter of the line counts on the audited outbound lines by product.
    void lineCountFilters_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("expected");
        const QString p1 = "P1|螺丝|M8|个|黑|牌|SN-P1|", p2 = "P2|螺母|M8|个|黑|牌|SN-P2|";
        QTest::newRow("partner with a quote") << "cusName"
                                              << "乙's商行" << QStringList{p2 + "6.00|60.00"};
        QTest::newRow("handler") << "billMan"
                                 << " 李四 " << QStringList{p1 + "5.00|50.00"};
        QTest::newRow("code") << "spCode"
                              << "P2" << QStringList{p2 + "12.00|120.00"};
        QTest::newRow("name stored on the line") << "spName"
                                                 << "旧螺丝" << QStringList{p1 + "5.00|50.00"};
        QTest::newRow("barcode") << "spSn"
                                 << "SN-P1" << QStringList{p1 + "9.00|90.00"};
        QTest::newRow("class") << "classId"
                               << "2" << QStringList{p2 + "12.00|120.00"};
        QTest::newRow("warehouse") << "ckName"
                                   << "仓库B" << QStringList{p1 + "5.00|50.00"};
        QTest::newRow("no match") << "spColor"
                                  << "白" << QStringList{};
        QTest::newRow("blank adds nothing") << "spKg"
                                            << "  " << QStringList{p1 + "9.00|90.00", p2 + "12.00|120.00"};
    }
    void lineCountFilters() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QStringList, expected);
        LineFilter f;
        if (field == "cusName") f.cusName = value;
        if (field == "billMan") f.billMan = value;
        if (field == "spCode") f.spCode = value;
        if (field == "spName") f.spName = value;
        if (field == "spKg") f.spKg = value;
        if (field == "spColor") f.spColor = value;
        if (field == "spSn") f.spSn = value;
        if (field == "classId") f.classId = value.toInt();
        if (field == "ckName") f.ckName = value;
        const db::Select q =
            lineCountQuery(BillKind::Outbound, CountGrouping::ByProduct, kJanuary, AuditScope::Audited, f);
        if (field != "classId" && !value.trimmed().isEmpty())
            QVERIFY2(!q.sql().contains(value.trimmed()), "values are bound");
        QCOMPARE(rows(q), expected);
    }

    // Outbound header totals per partner and per handler; CK5 has no lines and still counts; K3 is
    // no longer in the partner list and keeps the name on its bills.
    void headerSummaries_data() {
        QTest::addColumn<bool>("byHandler");
        QTest::addColumn<int>("scope");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("partners, audited")
            << false << int(AuditScope::Audited)
            << QStringList{"K1|甲公司|150.00|15.00|10.00|140.00|30.00",
                           "K2|乙's商行|80.00|8.00|8.00|72.00|72.00", "K3|丙厂|10.00|0.00|0.00|10.00|-"};
        QTest::newRow("partners, drafts")
            << false << int(AuditScope::Unaudited) << QStringList{"K1|甲公司|200.00|20.00|0.00|200.00|0.00"};
        QTest::newRow("partners, all")
            << false << int(AuditScope::All)
            << QStringList{"K1|甲公司|350.00|35.00|10.00|340.00|30.00",
                           "K2|乙's商行|80.00|8.00|8.00|72.00|72.00", "K3|丙厂|10.00|0.00|0.00|10.00|-"};
        // BILLMAN, BILLMONEY, YHMONEY, YSMONEY, GETEDMONEY, BILLQTY.
        QTest::newRow("handlers, audited")
            << true << int(AuditScope::Audited)
            << QStringList{"张三|180.00|18.00|162.00|102.00|18.00", "李四|60.00|0.00|60.00|-|5.00"};
        QTest::newRow("handlers, all")
            << true << int(AuditScope::All)
            << QStringList{"张三|380.00|18.00|362.00|102.00|38.00", "李四|60.00|0.00|60.00|-|5.00"};
    }
    void headerSummaries() {
        QFETCH(bool, byHandler);
        QFETCH(int, scope);
        QFETCH(QStringList, expected);
        const db::Select q = byHandler ? handlerSummaryQuery(kJanuary, AuditScope(scope), {})
                                       : partnerSummaryQuery(kJanuary, AuditScope(scope), {});
        QCOMPARE(rows(q), expected);
    }

    void headerSummaryFilters() {
        QCOMPARE(rows(partnerSummaryQuery(kJanuary, AuditScope::All, QStringLiteral("乙's商行"))),
                 QStringList{"K2|乙's商行|80.00|8.00|8.00|72.00|72.00"});
        QCOMPARE(rows(handlerSummaryQuery(kJanuary, AuditScope::Unaudited, QStringLiteral("李四"))),
                 QStringList{});
    }

    // Receivables and payables over the audited bills: CK2 and RK2 have an empty received/paid
    // amount, which counts as 0 (the open amount of K1 is 90 − 30 + 50 − 0 = 110, not 60).
    void openAmounts() {
        QCOMPARE(
            rows(openAmountsQuery(BillKind::Outbound, kJanuary, {})),
            (QStringList{"K1|甲公司|150.00|10.00|140.00|30.00|110.00",
                         "K2|乙's商行|80.00|8.00|72.00|72.00|0.00", "K3|丙厂|10.00|0.00|10.00|0.00|10.00"}));
        QCOMPARE(rows(openAmountsQuery(BillKind::Inbound, kJanuary, {})),
                 QStringList{"K4|丁供应|420.00|20.00|400.00|100.00|300.00"});
        QCOMPARE(rows(openAmountsQuery(BillKind::Outbound, kJanuary, QStringLiteral("乙's商行"))),
                 QStringList{"K2|乙's商行|80.00|8.00|72.00|72.00|0.00"});
        // A bill on the first day and one on the last day of the range count; the days around do not.
        QCOMPARE(rows(openAmountsQuery(BillKind::Outbound, {QDate(2025, 1, 31), QDate(2025, 2, 1)}, {})),
                 QStringList{"K1|甲公司|51.00|0.00|51.00|0.00|51.00"});
    }

    // Line profit: audited outbound lines of listed products; an empty cost is 0.
    void lineProfit() {
        QCOMPARE(rows(lineProfitQuery(kJanuary, {})),
                 (QStringList{"2025-01-01|CK1|P1|螺丝|M8|个|牌|黑|SN-P1|4.00|10.00|1.00|10.00|40.00|6.00|24."
                              "00|16.00|K1|甲公司|张三",
                              "2025-01-01|CK1|P2|螺母|M8|个|牌|黑|SN-P2|6.00|10.00|1.00|10.00|60.00|5.00|30."
                              "00|30.00|K1|甲公司|张三",
                              "2025-01-15|CK3|P2|螺母|M8|个|牌|黑|SN-P2|6.00|10.00|1.00|10.00|60.00|5.00|30."
                              "00|30.00|K2|乙's商行|"
                              "张三",
                              "2025-01-31|CK2|P1|旧螺丝|M8|个|牌|黑|SN-P1|5.00|10.00|1.00|10.00|50.00|-|-|50."
                              "00|K1|甲公司|李四"}));
        LineFilter f;
        f.billMan = QStringLiteral("李四");
        f.ckName = QStringLiteral("仓库A"); // not a filter of the profit pages
        QCOMPARE(rows(lineProfitQuery(kJanuary, f)).size(), 1);
        f = {};
        f.classId = 2;
        f.cusName = QStringLiteral("乙's商行");
        QCOMPARE(rows(lineProfitQuery(kJanuary, f)).size(), 1);
    }

    // Bill profit: amount due − the cost of all lines (P3's line included, no product join); CK5
    // has no lines and is left out. CK1's profit (90 − 54 = 36) is its line profit (16 + 30)
    // less its discount of 10.
    void billProfit() {
        QCOMPARE(rows(billProfitQuery(kJanuary, {}, {})),
                 (QStringList{"CK1|2025-01-01|K1|甲公司|张三|100.00|10.00|90.00|54.00|36.00",
                              "CK2|2025-01-31|K1|甲公司|李四|50.00|0.00|50.00|0.00|50.00",
                              "CK3|2025-01-15|K2|乙's商行|张三|80.00|8.00|72.00|42.00|30.00"}));
        QCOMPARE(rows(billProfitQuery(kJanuary, QStringLiteral("乙's商行"), {})).size(), 1);
        QCOMPARE(rows(billProfitQuery(kJanuary, {}, QStringLiteral("李四"))),
                 QStringList{"CK2|2025-01-31|K1|甲公司|李四|50.00|0.00|50.00|0.00|50.00"});
    }
};

QTEST_GUILESS_MAIN(TestAccountQueries)
#include "tst_accountqueries.moc"
