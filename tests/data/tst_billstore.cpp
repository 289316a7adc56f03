// The bill store on a real account set: the stock movement rule through real audits and cancels,
// drafts saved and rewritten, guarded state changes against a second connection, two clients
// auditing bills of the same products at the same time, the stock check, and the shortfall the
// store refuses with iStockTip on.
#include "core/ScriptedPrompter.h"
#include "data/UnitDm.h"
#include "data/bills/BillStore.h"
#include "support/Session.h"

#include <QtTest>
#include <atomic>
#include <functional>
#include <thread>

using namespace cl;
using namespace cl::bills;

namespace {

const QString kSet = QStringLiteral("单据账套");

Decimal d(const char* s) {
    return *Decimal::parse(QString::fromLatin1(s));
}

// One line: quantity, unit price (also the price after discount) and amount.
BillLine line(int sh, const QString& code, const char* qty, const char* price = "0",
              const char* money = "0") {
    BillLine l;
    l.sh = sh;
    l.spCode = code;
    l.spName = QStringLiteral("商品") + code;
    l.spKg = QStringLiteral("规格");
    l.spDw = QStringLiteral("个");
    l.spSn = QStringLiteral("69") + code;
    l.spPinPai = QStringLiteral("品牌");
    l.spColor = QStringLiteral("红");
    l.spQty = d(qty);
    l.spPrice = d(price);
    l.jk = d("1");
    l.jkPrice = d(price);
    l.spMoney = d(money);
    return l;
}

Bill busBill(BillKind kind, const QString& ck, const QVector<BillLine>& lines, const char* ys = "0",
             const char* geted = "0") {
    Bill b;
    b.kind = kind;
    b.header = {{"DDATE", QDate(2024, 3, 15)},
                {"BILLMAN", QStringLiteral("王五")},
                {"CUSCODE", QStringLiteral("K1")},
                {"CUSNAME", QStringLiteral("客户一")},
                {"CKNAME", ck},
                {"YSMONEY", QVariant::fromValue(d(ys))},
                {"GETEDMONEY", QVariant::fromValue(d(geted))}};
    b.lines = lines;
    return b;
}

Bill transfer(const QString& from, const QString& to, const QVector<BillLine>& lines) {
    Bill b;
    b.kind = BillKind::Transfer;
    b.header = {
        {"DDATE", QDate(2024, 3, 15)}, {"BILLMAN", QStringLiteral("王五")}, {"OUTCK", from}, {"INCK", to}};
    b.lines = lines;
    return b;
}

// A stock-take line: book quantity, counted quantity and their difference.
Bill stockTake(const QString& ck, const QString& code, const char* book, const char* counted,
               const char* diff) {
    Bill b;
    b.kind = BillKind::StockTake;
    b.header = {{"DDATE", QDate(2024, 3, 15)}, {"BILLMAN", QStringLiteral("王五")}, {"CKNAME", ck}};
    BillLine l = line(1, code, diff);
    l.extra = {{"SpSysQty", QVariant::fromValue(d(book))}, {"SPPDQTY", QVariant::fromValue(d(counted))}};
    b.lines = {l};
    return b;
}

} // namespace

class TstBillStore : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedPrompter> prompts;
    std::unique_ptr<cltest::Session> session;

    Tdm& dm() { return session->dm(); }
    void exec(const QString& sql, const QVariantMap& params = {}) { session->exec(sql, params); }
    QString text(const QString& sql, const QVariantMap& params = {}) { return session->text(sql, params); }

    // "quantity@price" of a stock row, "NULL" for a missing price, "none" without a row.
    QString stock(const QString& ck, const QString& code) {
        const db::RowSet rs = db::Query::select(
            dm().conn(), "SELECT SPQTY, SPPRICE FROM STOCKINFO WHERE CKNAME=:n AND SPCODE=:c",
            {{"n", ck}, {"c", code}});
        if (rs.rows.isEmpty()) return QStringLiteral("none");
        auto show = [](const QVariant& v) {
            return v.isNull() ? QStringLiteral("NULL") : v.value<Decimal>().toString();
        };
        return show(rs.rows[0][0]) + '@' + show(rs.rows[0][1]);
    }
    // A second client on the same account-set file.
    std::unique_ptr<Tdm> otherClient(const QString& user) {
        auto other = std::make_unique<Tdm>(session->program().dir());
        const ConnectOutcome o = other->connect(sysset::DbTypeLocal, kSet, {});
        if (!o.ok()) qWarning("%s", qPrintable(o.message));
        other->userName = user;
        return other;
    }

    // "warehouse code name stock total" per shortage.
    static QStringList shown(const QVector<StockShortage>& shortages) {
        QStringList out;
        for (const StockShortage& s : shortages)
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(s.warehouse, s.code, s.name, s.stock.toString(), s.quantity.toString());
        return out;
    }
    // Runs `op` and returns the shortages it was refused for (empty when it went through).
    static QStringList refusedFor(const std::function<void()>& op) {
        try {
            op();
        } catch (const StockShortfall& e) {
            return shown(e.shortages());
        }
        return {};
    }

private Q_SLOTS:
    void initTestCase() {
        prompts.reset(new ScriptedPrompter);
        session = std::make_unique<cltest::Session>(kSet);
        QVERIFY2(session->connected().ok(), qPrintable(session->connected().message));
    }
    void init() {
        for (const char* t :
             {"BUSBILL", "BUSBILL_2", "DBBILL", "DBBILL_2", "PDBILL", "PDBILL_2", "STOCKINFO"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        session->signInAs(QStringLiteral("001"), QStringLiteral(" 张三 "));
        dm().settings().iStockTip = false;
    }
    void cleanupTestCase() {
        session.reset();
        prompts.reset();
    }

    // Every row of the movement rule, each audit followed by its cancel, on stored bills.
    void ruleThroughAuditsAndCancels() {
        BillStore store(dm());
        // Inbound into an empty row takes the price after discount; the next one averages.
        const QString in1 =
            store.saveNew(busBill(BillKind::Inbound, "主仓", {line(1, "A", "10", "5", "50")}));
        store.audit(BillKind::Inbound, in1);
        QCOMPARE(stock("主仓", "A"), QString("10.0000@5.0000"));
        const QString in2 =
            store.saveNew(busBill(BillKind::Inbound, "主仓", {line(1, "A", "10", "7", "70")}));
        store.audit(BillKind::Inbound, in2);
        QCOMPARE(stock("主仓", "A"), QString("20.0000@6.0000"));
        QCOMPARE(text("SELECT SHMAN FROM BUSBILL WHERE BILLCODE=:c", {{"c", in2}}), QString("张三"));
        store.cancelAudit(BillKind::Inbound, in2);
        QCOMPARE(stock("主仓", "A"), QString("10.0000@5.0000"));
        QCOMPARE(session->scalar("SELECT ISSH FROM BUSBILL WHERE BILLCODE=:c", {{"c", in2}}).toBool(), false);
        store.audit(BillKind::Inbound, in2);
        QCOMPARE(stock("主仓", "A"), QString("20.0000@6.0000"));

        // Outbound lowers the quantity and keeps the cost; never stocked: negative, no cost.
        const QString out1 = store.saveNew(busBill(
            BillKind::Outbound, "主仓", {line(1, "A", "3", "9", "27"), line(2, "N", "3", "9", "27")}));
        store.audit(BillKind::Outbound, out1);
        QCOMPARE(stock("主仓", "A"), QString("17.0000@6.0000"));
        QCOMPARE(stock("主仓", "N"), QString("-3.0000@NULL"));
        QCOMPARE(
            text("SELECT SPNAME || '|' || SPKG || '|' || SPDW || '|' || SPSN || '|' || SPPINPAI || '|' || "
                 "SPCOLOR FROM STOCKINFO WHERE SPCODE='N'"),
            QString("商品N|规格|个|69N|品牌|红"));
        store.cancelAudit(BillKind::Outbound, out1);
        QCOMPARE(stock("主仓", "A"), QString("20.0000@6.0000"));
        QCOMPARE(stock("主仓", "N"), QString("0.0000@NULL"));

        // Transfer: 5 at 4.0000 from a warehouse with 10 at 4.0000 into one without the product,
        // then 10 for 40.00 into one holding 10 at 6.0000; the receiving side is written first.
        store.audit(BillKind::Inbound,
                    store.saveNew(busBill(BillKind::Inbound, "甲仓", {line(1, "T", "10", "4", "40")})));
        const QString db1 = store.saveNew(transfer("甲仓", "乙仓", {line(1, "T", "5", "4", "20")}));
        store.audit(BillKind::Transfer, db1);
        QCOMPARE(stock("甲仓", "T"), QString("5.0000@4.0000"));
        QCOMPARE(stock("乙仓", "T"), QString("5.0000@4.0000"));
        store.cancelAudit(BillKind::Transfer, db1);
        QCOMPARE(stock("甲仓", "T"), QString("10.0000@4.0000"));
        QCOMPARE(stock("乙仓", "T"), QString("0.0000@4.0000"));
        const QString db2 = store.saveNew(transfer("甲仓", "主仓", {line(1, "A", "10", "4", "40")}));
        store.audit(BillKind::Transfer, db2);
        QCOMPARE(stock("主仓", "A"), QString("30.0000@5.3333")); // (6 x 20 + 40) / 30
        QCOMPARE(stock("甲仓", "A"), QString("-10.0000@NULL"));
        store.cancelAudit(BillKind::Transfer, db2);
        QCOMPARE(stock("主仓", "A"), QString("20.0000@6.0000")); // 119.9990 / 20, ties to even
        QCOMPARE(stock("甲仓", "A"), QString("0.0000@NULL"));

        // Stock-take: the difference found at counting time, whatever the stock is now.
        const QString pd = store.saveNew(stockTake("甲仓", "T", "10", "8", "-2"));
        QCOMPARE(text("SELECT SPSYSQTY || '/' || SPPDQTY || '/' || SPQTY FROM PDBILL_2 WHERE BILLCODE=:c",
                      {{"c", pd}}),
                 QString("10.0000/8.0000/-2.0000"));
        store.audit(BillKind::StockTake, pd);
        QCOMPARE(stock("甲仓", "T"), QString("8.0000@4.0000"));
        store.cancelAudit(BillKind::StockTake, pd);
        QCOMPARE(stock("甲仓", "T"), QString("10.0000@4.0000"));

        QVERIFY(verifyStock(dm()).isEmpty());
        QCOMPARE(store.conflictRetries(), 0);
    }

    // The header columns the store writes, numbers drawn at save time, settlement at audit.
    void savesAndAuditsHeaders() {
        BillStore store(dm());
        const QString today = QDate::currentDate().toString("yyyyMMdd");
        const QString a =
            store.saveNew(busBill(BillKind::Inbound, "主仓", {line(1, "A", "1", "95", "95")}, "95", "95"));
        const QString b =
            store.saveNew(busBill(BillKind::Inbound, "主仓", {line(1, "A", "1", "95", "95")}, "95", "90"));
        const QString c = store.saveNew(busBill(BillKind::Outbound, "主仓", {line(1, "A", "1")}));
        QCOMPARE(a, "RK." + today + "-00001");
        QCOMPARE(b, "RK." + today + "-00002");
        QCOMPARE(c, "CK." + today + "-00001");
        QCOMPARE(store.saveNew(transfer("甲仓", "乙仓", {})), "DB." + today + "-00001");
        QCOMPARE(store.saveNew(stockTake("甲仓", "T", "0", "1", "1")), "PD." + today + "-00001");
        // A number taken meanwhile by another client is not reused.
        exec("INSERT INTO BUSBILL (BILLCODE, BILLTYPE) VALUES (:c, 'CK')", {{"c", "CK." + today + "-00002"}});
        QCOMPARE(store.saveNew(busBill(BillKind::Outbound, "主仓", {})), "CK." + today + "-00003");

        QCOMPARE(
            text(
                "SELECT BILLTYPE || '|' || OPERMAN || '|' || SHMAN || '|' || ISSH || '|' || ISOVER || '|' || "
                "ISPRINT || '|' || CKNAME || '|' || DDATE FROM BUSBILL WHERE BILLCODE=:c",
                {{"c", a}}),
            QString("RK|张三||FALSE|FALSE|FALSE|主仓|2024-03-15"));
        const QString input = text("SELECT INPUTDATE FROM BUSBILL WHERE BILLCODE=:c", {{"c", a}});
        QVERIFY2(QDateTime::fromString(input, "yyyy-MM-dd hh:mm:ss").isValid(), qPrintable(input));

        store.audit(BillKind::Inbound, a);
        store.audit(BillKind::Inbound, b);
        QCOMPARE(text("SELECT LIST(ISOVER, ',') FROM (SELECT ISOVER FROM BUSBILL WHERE BILLCODE IN (:a, :b) "
                      "ORDER BY BILLCODE)",
                      {{"a", a}, {"b", b}}),
                 QString("TRUE,FALSE"));
        store.cancelAudit(BillKind::Inbound, a);
        QCOMPARE(session->scalar("SELECT ISOVER FROM BUSBILL WHERE BILLCODE=:c", {{"c", a}}).toBool(), false);

        // A kind and number that do not match are not found; findKind tells the kinds apart.
        Bill loaded;
        QVERIFY(!store.load(BillKind::Outbound, a, loaded));
        QVERIFY(store.load(BillKind::Inbound, " " + a + " ", loaded));
        QCOMPARE(loaded.billCode, a);
        QCOMPARE(loaded.header.value("YSMONEY").value<Decimal>(), d("95"));
        BillKind kind = BillKind::Outbound;
        QVERIFY(store.findKind(a, kind));
        QCOMPARE(int(kind), int(BillKind::Inbound));
        QVERIFY(store.findKind(c, kind));
        QCOMPARE(int(kind), int(BillKind::Outbound));
        QVERIFY(store.findKind("DB." + today + "-00001", kind));
        QCOMPARE(int(kind), int(BillKind::Transfer));
        QVERIFY(store.findKind("PD." + today + "-00001", kind));
        QCOMPARE(int(kind), int(BillKind::StockTake));
        QVERIFY(!store.findKind("XX.1", kind));
        try {
            store.audit(BillKind::Outbound, a);
            QFAIL("an inbound bill was audited as outbound");
        } catch (const BillStateChanged& e) {
            QCOMPARE(e.message(), QString("单据不存在，原因：没保存或已被删除。"));
        }

        // A failing line (two lines with one number, a column the table lacks) stores nothing.
        const int before = session->count("SELECT COUNT(*) FROM BUSBILL");
        QVERIFY_THROWS_EXCEPTION(db::DbError, store.saveNew(busBill(BillKind::Outbound, "主仓",
                                                                    {line(1, "A", "1"), line(1, "B", "1")})));
        Bill odd = busBill(BillKind::Outbound, "主仓", {line(1, "A", "1")});
        odd.lines[0].extra.insert("NOPE", 1);
        QVERIFY_THROWS_EXCEPTION(db::DbError, store.saveNew(odd));
        odd = busBill(BillKind::Outbound, "主仓", {});
        odd.header.insert("NOPE", 1);
        QVERIFY_THROWS_EXCEPTION(db::DbError, store.saveNew(odd));
        QCOMPARE(session->count("SELECT COUNT(*) FROM BUSBILL"), before);
        QCOMPARE(session->count(
                     "SELECT COUNT(*) FROM BUSBILL_2 WHERE BILLCODE NOT IN (SELECT BILLCODE FROM BUSBILL)"),
                 0);
    }

    // After an edit the stored lines are exactly the given ones, emptied rows included; audited
    // bills can be neither rewritten nor deleted.
    // Lines travel to the server as one stream of lengths and bytes: text that looks like the
    // stream's own lengths, the longest text a column holds, empty text and NULL, the finest
    // fractions and more lines than one request carries all arrive as given; a value longer than
    // its column saves nothing.
    void linesArriveExactlyInBlocks() {
        BillStore store(dm());
        QVector<BillLine> lines;
        for (int sh = 1; sh <= 450; ++sh) {
            BillLine l = line(sh, QStringLiteral("P%1").arg(sh), "-3.5", "0.0005", "-0.0018");
            l.spName = QString(120, QChar(0x5546)); // 360 bytes: the lines need several requests
            lines << l;
        }
        lines[0].spName = QString(1000, QChar(0x9F98));                   // the column's full width
        lines[1].spNote = QStringLiteral("00012    99999  1");                // digits like the stream's
        lines[2].spKg = QStringLiteral("");                                   // empty text
        lines[3].extra = {{"FIELD1_2", QVariant()}, {"FIELD2_2", QString()}}; // both NULL
        lines[4].extra = {{"FIELD1_2", QStringLiteral("甲")}};
        const QString code = store.saveNew(busBill(BillKind::Inbound, "主仓", lines));
        QCOMPARE(text("SELECT COUNT(*) || '|' || SUM(SPQTY) || '|' || SUM(SPMONEY) FROM BUSBILL_2 WHERE BILLCODE=:c",
                      {{"c", code}}),
                 QStringLiteral("450|-1575.0000|-0.8100"));
        QCOMPARE(text("SELECT CHAR_LENGTH(SPNAME) || '|' || SPPRICE FROM BUSBILL_2 WHERE BILLCODE=:c AND SH=1",
                      {{"c", code}}),
                 QStringLiteral("1000|0.0005"));
        QCOMPARE(text("SELECT LIST(SH || ':' || COALESCE(SPNOTE, 'N') || ':' || COALESCE(SPKG, 'N') || ':' || "
                      "COALESCE(FIELD1_2, 'N') || ':' || COALESCE(FIELD2_2, 'N'), ',') FROM (SELECT * FROM BUSBILL_2 "
                      "WHERE BILLCODE=:c AND SH BETWEEN 2 AND 5 ORDER BY SH)",
                      {{"c", code}}),
                 QStringLiteral("2:00012    99999  1:规格:N:N,3:N::N:N,4:N:规格:N:N,5:N:规格:甲:N"));
        QCOMPARE(text("SELECT DDATE FROM BUSBILL WHERE BILLCODE=:c", {{"c", code}}), QStringLiteral("2024-03-15"));

        const int billsBefore = text("SELECT COUNT(*) FROM BUSBILL").toInt();
        lines[449].spName = QString(1001, QChar(0x9F98));
        QVERIFY_THROWS_EXCEPTION(db::DbError, store.saveNew(busBill(BillKind::Inbound, "主仓", lines)));
        QCOMPARE(text("SELECT COUNT(*) FROM BUSBILL").toInt(), billsBefore);
        QCOMPARE(text("SELECT COUNT(*) FROM BUSBILL_2").toInt(), 450);
    }

    void saveEditedLeavesExactlyTheGivenLines() {
        BillStore store(dm());
        QVector<BillLine> lines;
        for (int sh = 1; sh <= 5; ++sh)
            lines << line(sh, QStringLiteral("P%1").arg(sh), "1", "2", "2");
        const QString code = store.saveNew(busBill(BillKind::Outbound, "主仓", lines));
        const QString input = text("SELECT INPUTDATE FROM BUSBILL WHERE BILLCODE=:c", {{"c", code}});

        // Row 3 emptied, row 2 changed, a new row 7 (numbers keep their gaps).
        Bill edited = busBill(
            BillKind::Outbound, "乙仓",
            {lines[0], line(2, "P2", "4", "2", "8"), lines[3], lines[4], line(7, "P7", "1", "1", "1")});
        edited.billCode = code;
        edited.header.insert("BILLNOTE", QStringLiteral("改过"));
        edited.header.insert("INPUTDATE", QStringLiteral("1999-01-01 00:00:00")); // the store's own
        session->signInAs(QStringLiteral("002"), QStringLiteral("李四"));
        store.saveEdited(edited);
        QCOMPARE(text("SELECT LIST(SH || ':' || SPCODE || ':' || SPQTY, ',') FROM (SELECT * FROM BUSBILL_2 "
                      "WHERE BILLCODE=:c ORDER BY SH)",
                      {{"c", code}}),
                 QString("1:P1:1.0000,2:P2:4.0000,4:P4:1.0000,5:P5:1.0000,7:P7:1.0000"));
        QCOMPARE(
            text("SELECT CKNAME || '|' || BILLNOTE || '|' || OPERMAN || '|' || INPUTDATE FROM BUSBILL WHERE "
                 "BILLCODE=:c",
                 {{"c", code}}),
            QString("乙仓|改过|李四|") + input);
        Bill loaded;
        QVERIFY(store.load(BillKind::Outbound, code, loaded));
        QCOMPARE(loaded.lines.size(), 5);
        QCOMPARE(loaded.lines[1].spMoney, d("8"));
        QCOMPARE(loaded.lines[4].sh, 7);
        QCOMPARE(loaded.lines[4].spName, QString("商品P7"));

        // A failing rewrite leaves the stored bill as it was.
        Bill broken = edited;
        broken.lines = {lines[0], lines[0]};
        QVERIFY_THROWS_EXCEPTION(db::DbError, store.saveEdited(broken));
        QCOMPARE(session->count("SELECT COUNT(*) FROM BUSBILL_2 WHERE BILLCODE=:c", {{"c", code}}), 5);

        store.audit(BillKind::Outbound, code);
        const struct {
            const char* what;
            std::function<void()> op;
            QString message;
        } refused[] = {
            {"edit", [&] { store.saveEdited(edited); }, "已审核的单据不能修改，请点击去审后再修改。"},
            {"delete", [&] { store.deleteDraft(BillKind::Outbound, code); },
             "单据已审核不能删除，请点击去审后再删除。"},
            {"audit", [&] { store.audit(BillKind::Outbound, code); },
             "单据已经处于审核状态，不需执行此操作。可能已被其他用户审核，请刷新后查看。"},
        };
        for (const auto& r : refused) {
            try {
                r.op();
                QFAIL(r.what);
            } catch (const BillStateChanged& e) {
                QCOMPARE(e.message(), r.message);
            }
        }
        QCOMPARE(session->count("SELECT COUNT(*) FROM BUSBILL_2 WHERE BILLCODE=:c", {{"c", code}}), 5);
        QCOMPARE(stock("乙仓", "P2"), QString("-4.0000@NULL"));

        store.cancelAudit(BillKind::Outbound, code);
        try {
            store.cancelAudit(BillKind::Outbound, code);
            QFAIL("cancelled twice");
        } catch (const BillStateChanged& e) {
            QCOMPARE(e.message(),
                     QString("单据已经处于未审核状态，不需执行此操作。可能已被其他用户去审，请刷新后查看。"));
        }
        QCOMPARE(stock("乙仓", "P2"), QString("0.0000@NULL"));
        store.deleteDraft(BillKind::Outbound, code);
        QCOMPARE(session->count("SELECT COUNT(*) FROM BUSBILL WHERE BILLCODE=:c", {{"c", code}}), 0);
        QCOMPARE(session->count("SELECT COUNT(*) FROM BUSBILL_2 WHERE BILLCODE=:c", {{"c", code}}), 0);
        try {
            store.deleteDraft(BillKind::Outbound, code);
            QFAIL("deleted twice");
        } catch (const BillStateChanged& e) {
            QCOMPARE(e.message(), QString("单据不存在，原因：没保存或已被删除。"));
        }
    }

    // An edit rewrites the lines in place: columns the bill does not carry (FIELD1_2, written by
    // another tool) survive on the lines that stay. Deleting a line in edit mode touches only that
    // line (a change another client made to another line stays) and marks the header changed.
    void editInPlaceAndDeleteOneLine() {
        BillStore store(dm());
        QVector<BillLine> lines;
        for (int sh = 1; sh <= 5; ++sh)
            lines << line(sh, QStringLiteral("P%1").arg(sh), "1", "2", "2");
        const QString code = store.saveNew(busBill(BillKind::Inbound, "主仓", lines));
        exec("UPDATE BUSBILL_2 SET FIELD1_2 = 'F' || SH WHERE BILLCODE=:c", {{"c", code}});
        const auto stored = [&] {
            return text("SELECT LIST(SH || ':' || TRIM(SPCODE) || ':' || SPQTY || ':' || COALESCE(FIELD1_2, '-'), "
                        "',') FROM (SELECT * FROM BUSBILL_2 WHERE BILLCODE=:c ORDER BY SH)",
                        {{"c", code}});
        };

        Bill edited = busBill(BillKind::Inbound, "主仓",
                              {lines[0], line(2, "P2", "4", "2", "8"), lines[2], lines[3], line(6, "P6", "1")});
        edited.billCode = code;
        store.saveEdited(edited);
        QCOMPARE(stored(), QString("1:P1:1.0000:F1,2:P2:4.0000:F2,3:P3:1.0000:F3,4:P4:1.0000:F4,6:P6:1.0000:-"));

        // Another client changes line 4 meanwhile; deleting line 3 leaves it as they saved it.
        exec("UPDATE BUSBILL_2 SET SPQTY = 9 WHERE BILLCODE=:c AND SH = 4", {{"c", code}});
        session->signInAs(QStringLiteral("002"), QStringLiteral("李四"));
        QVERIFY(store.deleteLine(BillKind::Inbound, code, 3));
        QCOMPARE(stored(), QString("1:P1:1.0000:F1,2:P2:4.0000:F2,4:P4:9.0000:F4,6:P6:1.0000:-"));
        QCOMPARE(text("SELECT OPERMAN FROM BUSBILL WHERE BILLCODE=:c", {{"c", code}}), QString("李四"));
        QVERIFY(!store.deleteLine(BillKind::Inbound, code, 3)); // gone already: nothing changes

        store.audit(BillKind::Inbound, code);
        try {
            store.deleteLine(BillKind::Inbound, code, 4);
            QFAIL("a line of an audited bill was deleted");
        } catch (const BillStateChanged& e) {
            QCOMPARE(e.message(), QString("已审核的单据不能修改，请点击去审后再修改。"));
        }
        QCOMPARE(session->count("SELECT COUNT(*) FROM BUSBILL_2 WHERE BILLCODE=:c", {{"c", code}}), 4);
    }

    // A stock-take counting one product on two lines (book 10, counted 5 and 3) would move the
    // stock twice; its audit is refused with the product named and nothing moves.
    void stockTakeWithAProductTwiceIsRefused() {
        exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY, SPPRICE) VALUES ('主仓', 'P1', 10, 2)");
        BillStore store(dm());
        Bill b = stockTake("主仓", "P1", "10", "5", "-5");
        BillLine second = b.lines[0];
        second.sh = 2;
        second.spQty = d("-7");
        second.extra = {{"SPSYSQTY", QVariant::fromValue(d("10"))}, {"SPPDQTY", QVariant::fromValue(d("3"))}};
        b.lines << second;
        const QString code = store.saveNew(b);
        try {
            store.audit(BillKind::StockTake, code);
            QFAIL("a stock-take with a product twice was audited");
        } catch (const db::DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("商品【P1 商品P1】")) && e.message().contains("1、2"),
                     qPrintable(e.message()));
        }
        QCOMPARE(stock("主仓", "P1"), QString("10.0000@2.0000"));
        QCOMPARE(session->count("SELECT COUNT(*) FROM PDBILL WHERE BILLCODE=:c AND ISSH = TRUE", {{"c", code}}), 0);
    }

    // Two clients audit the same bill: the second one waits on the first, finds it audited and
    // applies nothing. The first client's audit is still open (its transaction not committed)
    // while the second reads the bill, which is when an unguarded audit would apply twice.
    void guardedDoubleAuditFromTwoConnections() {
        BillStore mine(dm());
        const QString code =
            mine.saveNew(busBill(BillKind::Inbound, "主仓", {line(1, "A", "10", "5", "50")}));
        auto other = otherClient(QStringLiteral("李四"));
        QVERIFY(other->conn().isOpen());
        BillStore theirs(*other);

        std::atomic<bool> started{false};
        QString refusal;
        QString otherError;
        {
            db::UnitOfWork first(dm().conn()); // this client's audit, held open
            mine.audit(BillKind::Inbound, code);
            std::thread second([&] {
                started = true;
                try {
                    theirs.audit(BillKind::Inbound, code);
                } catch (const BillStateChanged& e) {
                    refusal = e.message();
                } catch (const db::DbError& e) {
                    otherError = e.message();
                }
            });
            while (!started)
                QThread::msleep(5);
            QThread::msleep(300); // the second client now waits on the header row
            first.commit();
            second.join();
        }
        QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
        QCOMPARE(refusal,
                 QString("单据已经处于审核状态，不需执行此操作。可能已被其他用户审核，请刷新后查看。"));
        QCOMPARE(stock("主仓", "A"), QString("10.0000@5.0000"));
        QCOMPARE(text("SELECT SHMAN FROM BUSBILL WHERE BILLCODE=:c", {{"c", code}}), QString("张三"));
        qInfo("second client started again %d time(s)", theirs.conflictRetries());

        // The same one after the other: still refused, still applied once.
        try {
            theirs.audit(BillKind::Inbound, code);
            QFAIL("audited twice");
        } catch (const BillStateChanged&) {
        }
        QCOMPARE(stock("主仓", "A"), QString("10.0000@5.0000"));
    }

    // A stock row held by another client: the audit waits for it and then moves the quantity
    // that client committed, so neither change is lost.
    void auditWaitsForAStockRowHeldElsewhere() {
        BillStore mine(dm());
        mine.audit(BillKind::Inbound,
                   mine.saveNew(busBill(BillKind::Inbound, "主仓", {line(1, "A", "10", "5", "50")})));
        const QString code = mine.saveNew(busBill(BillKind::Outbound, "主仓", {line(1, "A", "4")}));
        auto other = otherClient(QStringLiteral("李四"));
        BillStore theirs(*other);
        QString error;
        {
            db::UnitOfWork holder(dm().conn());
            db::Query q(dm().conn());
            q.exec("UPDATE STOCKINFO SET SPQTY=11 WHERE CKNAME='主仓' AND SPCODE='A'");
            std::thread auditing([&] {
                try {
                    theirs.audit(BillKind::Outbound, code);
                } catch (const std::exception& e) {
                    error = QString::fromStdString(e.what());
                }
            });
            QThread::msleep(300);
            holder.commit();
            auditing.join();
        }
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(stock("主仓", "A"), QString("7.0000@5.0000"));
    }

    // Another client rewrites the draft while it is being audited: the audit starts again and,
    // out of attempts, says so and changes nothing; the next audit moves the rewritten lines.
    void conflictBeyondTheAttemptsIsReported() {
        BillStore mine(dm());
        mine.audit(BillKind::Inbound,
                   mine.saveNew(busBill(BillKind::Inbound, "主仓", {line(1, "A", "10", "5", "50")})));
        Bill draft = busBill(BillKind::Outbound, "主仓", {line(1, "A", "4")});
        draft.billCode = mine.saveNew(draft);
        auto other = otherClient(QStringLiteral("李四"));
        BillStore theirs(*other);
        QString error;
        {
            db::UnitOfWork holder(other->conn());
            draft.lines = {line(1, "A", "6")};
            theirs.saveEdited(draft);
            mine.setConflictAttempts(1);
            std::thread auditing([&] {
                try {
                    mine.audit(BillKind::Outbound, draft.billCode);
                } catch (const db::DbError& e) {
                    error = e.message();
                }
            });
            QThread::msleep(300);
            holder.commit();
            auditing.join();
        }
        QVERIFY2(error.startsWith("其他用户正在同时修改相同的单据或库存，已重试1次仍未完成"),
                 qPrintable(error));
        QCOMPARE(
            session->scalar("SELECT ISSH FROM BUSBILL WHERE BILLCODE=:c", {{"c", draft.billCode}}).toBool(),
            false);
        QCOMPARE(stock("主仓", "A"), QString("10.0000@5.0000"));
        mine.setConflictAttempts(5);
        mine.audit(BillKind::Outbound, draft.billCode);
        QCOMPARE(stock("主仓", "A"), QString("4.0000@5.0000"));
    }

    // Two clients, each on its own connection and thread, audit different bills of the same
    // products at the same moment: every audit succeeds and the stock is the sum of all of them.
    void concurrentAuditsOfTheSameProducts() {
        const int billsEach = 12;
        const QStringList products = {"C1", "C2", "C3", "C4", "C5", "C6"};
        BillStore setup(dm());
        QVector<BillLine> opening;
        for (int i = 0; i < products.size(); ++i)
            opening << line(i + 1, products[i], "1000", "2", "2000");
        setup.audit(BillKind::Inbound, setup.saveNew(busBill(BillKind::Inbound, "主仓", opening)));

        // Inbound bills on one side, outbound on the other, lines in opposite orders; the b-th bill
        // of each side also has a product without a stock row yet, which both sides may create at
        // the same moment (every other bill has nothing else, so neither waits on the other first).
        QStringList inbound, outbound;
        for (int b = 0; b < billsEach; ++b) {
            QVector<BillLine> in, out;
            for (int i = 0; b % 2 == 0 && i < products.size(); ++i) {
                in << line(i + 1, products[i], "3", "2", "6");
                out << line(i + 1, products[products.size() - 1 - i], "2", "5", "10");
            }
            const QString fresh = QStringLiteral("F%1").arg(b);
            in << line(10, fresh, "3", "2", "6");
            out << line(10, fresh, "2", "5", "10");
            inbound << setup.saveNew(busBill(BillKind::Inbound, "主仓", in));
            outbound << setup.saveNew(busBill(BillKind::Outbound, "主仓", out));
        }

        auto a = otherClient(QStringLiteral("甲"));
        auto b = otherClient(QStringLiteral("乙"));
        BillStore storeA(*a), storeB(*b);
        std::atomic<int> ready{0};
        QString errorA, errorB;
        auto worker = [&ready](BillStore& store, BillKind kind, const QStringList& codes, QString& error) {
            ++ready;
            while (ready < 2)
                std::this_thread::yield();
            try {
                for (const QString& c : codes)
                    store.audit(kind, c);
            } catch (const std::exception& e) {
                error = QString::fromStdString(e.what());
            }
        };
        std::thread ta(worker, std::ref(storeA), BillKind::Inbound, std::cref(inbound), std::ref(errorA));
        std::thread tb(worker, std::ref(storeB), BillKind::Outbound, std::cref(outbound), std::ref(errorB));
        ta.join();
        tb.join();
        QVERIFY2(errorA.isEmpty(), qPrintable(errorA));
        QVERIFY2(errorB.isEmpty(), qPrintable(errorB));
        qInfo("conflicts retried: inbound client %d, outbound client %d", storeA.conflictRetries(),
              storeB.conflictRetries());
        for (const QString& p : products)
            QCOMPARE(
                session->text("SELECT SPQTY FROM STOCKINFO WHERE CKNAME='主仓' AND SPCODE=:c", {{"c", p}}),
                QString("1006.0000")); // 1000 + 6 x 3 - 6 x 2
        for (int b = 0; b < billsEach; ++b)
            QCOMPARE(session->text("SELECT SPQTY FROM STOCKINFO WHERE CKNAME='主仓' AND SPCODE=:c",
                                   {{"c", QStringLiteral("F%1").arg(b)}}),
                     QString("1.0000"));
        QCOMPARE(session->count("SELECT COUNT(*) FROM BUSBILL WHERE ISSH IS DISTINCT FROM TRUE"), 0);
        QVERIFY(verifyStock(dm()).isEmpty());
    }

    // With iStockTip on, a bill's lines are summed per product and compared with its issuing
    // warehouse's stock when it is saved and when it is audited; a refused operation stores and
    // applies nothing, an allowed one goes through. Stock: 主仓 A 1, B 5, C without a quantity,
    // D none; 乙仓 A 10.
    void shortfallOfTheWholeBill_data() {
        QTest::addColumn<bool>("tip");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QStringList>("lines"); // code=quantity
        QTest::addColumn<QStringList>("expected");
        const int out = int(BillKind::Outbound), tr = int(BillKind::Transfer);
        const QString main = QStringLiteral("主仓"), second = QStringLiteral("乙仓");
        QTest::newRow("two lines each within stock, together over it")
            << true << out << main << QStringList{"A=1", "A=1"} << QStringList{"主仓 A 商品A 1.0000 2.0000"};
        QTest::newRow("within stock") << true << out << main << QStringList{"A=1", "B=2", "B=3"} << QStringList{};
        QTest::newRow("every short product, in line order")
            << true << out << main << QStringList{"B=3", "A=0.5", "B=2.0001", "A=0.6"}
            << QStringList{"主仓 B 商品B 5.0000 5.0001", "主仓 A 商品A 1.0000 1.1000"};
        QTest::newRow("an empty stock quantity counts as 0")
            << true << out << main << QStringList{"C=1"} << QStringList{"主仓 C 商品C 0.0000 1.0000"};
        QTest::newRow("a product never stocked there is not short")
            << true << out << main << QStringList{"D=3"} << QStringList{};
        QTest::newRow("transfer: its issuing warehouse")
            << true << tr << main << QStringList{"A=1", "B=1", "A=1"} << QStringList{"主仓 A 商品A 1.0000 2.0000"};
        QTest::newRow("transfer from the well-stocked warehouse")
            << true << tr << second << QStringList{"A=6", "A=4"} << QStringList{};
        QTest::newRow("setting off: no check") << false << out << main << QStringList{"A=1", "A=1"} << QStringList{};
    }
    void shortfallOfTheWholeBill() {
        QFETCH(bool, tip);
        QFETCH(int, kind);
        QFETCH(QString, from);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, expected);
        exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('主仓', 'A', 1)");
        exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('主仓', 'B', 5)");
        exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('主仓', 'C', NULL)");
        exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('乙仓', 'A', 10)");
        dm().settings().iStockTip = tip;
        const BillKind k = BillKind(kind);
        QVector<BillLine> ls;
        for (const QString& l : lines)
            ls << line(int(ls.size()) + 1, l.section('=', 0, 0), qPrintable(l.section('=', 1)));
        const Bill bill = k == BillKind::Transfer ? transfer(from, from == "主仓" ? "乙仓" : "主仓", ls)
                                                  : busBill(k, from, ls);
        const QString header = tablesOf(k).header;
        const QString stockBefore = stock("主仓", "A") + ' ' + stock("主仓", "B");

        BillStore store(dm());
        QString code;
        QCOMPARE(refusedFor([&] { code = store.saveNew(bill); }), expected);
        QCOMPARE(session->count("SELECT COUNT(*) FROM " + header), expected.isEmpty() ? 1 : 0);
        if (!expected.isEmpty()) {
            store.allowShortfall(true);
            code = store.saveNew(bill);
            store.allowShortfall(false);
            // An edit is checked the same way, and refused it leaves the stored lines as they were.
            Bill edited = bill;
            edited.billCode = code;
            edited.lines.removeLast();
            edited.lines.append(line(9, edited.lines.first().spCode, "100"));
            QVERIFY(!refusedFor([&] { store.saveEdited(edited); }).isEmpty());
            QCOMPARE(session->count("SELECT COUNT(*) FROM " + tablesOf(k).lines + " WHERE SH = 9"), 0);
            // The audit asks again and applies nothing.
            QCOMPARE(refusedFor([&] { store.audit(k, code); }), expected);
            QCOMPARE(text("SELECT ISSH FROM " + header + " WHERE BILLCODE=:c", {{"c", code}}), QString("false"));
            QCOMPARE(stock("主仓", "A") + ' ' + stock("主仓", "B"), stockBefore);
            store.allowShortfall(true);
        }
        store.audit(k, code);
        QCOMPARE(text("SELECT ISSH FROM " + header + " WHERE BILLCODE=:c", {{"c", code}}), QString("true"));
        if (QTest::currentDataTag() == QByteArray("two lines each within stock, together over it") ||
            QTest::currentDataTag() == QByteArray("setting off: no check"))
            QCOMPARE(stock("主仓", "A"), QString("-1.0000@NULL"));
    }

    // The audit checks the stock as it reads and locks it: another client that took the stock
    // after the bill was saved, still committing while the audit starts, is seen. Refused, nothing
    // is applied; allowed, the stock goes negative.
    void auditSeesStockTakenMeanwhile() {
        dm().settings().iStockTip = true;
        exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('主仓', 'A', 5)");
        BillStore mine(dm());
        const QString code = mine.saveNew(busBill(BillKind::Outbound, "主仓", {line(1, "A", "2"), line(2, "A", "1")}));
        auto other = otherClient(QStringLiteral("李四"));
        other->settings().iStockTip = true;
        BillStore theirs(*other);
        QStringList refused;
        QString error;
        {
            // This client takes 4 of the 5 (a stock-take's loss, say) and holds the row uncommitted
            // while the other client audits the saved bill.
            db::UnitOfWork holder(dm().conn());
            db::Query q(dm().conn());
            q.exec("UPDATE STOCKINFO SET SPQTY=1 WHERE CKNAME='主仓' AND SPCODE='A'");
            std::thread auditing([&] {
                try {
                    refused = refusedFor([&] { theirs.audit(BillKind::Outbound, code); });
                } catch (const std::exception& e) {
                    error = QString::fromStdString(e.what());
                }
            });
            QThread::msleep(300);
            holder.commit();
            auditing.join();
        }
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(refused, QStringList{"主仓 A 商品A 1.0000 3.0000"});
        QCOMPARE(text("SELECT ISSH FROM BUSBILL WHERE BILLCODE=:c", {{"c", code}}), QString("false"));
        QCOMPARE(stock("主仓", "A"), QString("1.0000@NULL"));
        theirs.allowShortfall(true);
        theirs.audit(BillKind::Outbound, code);
        QCOMPARE(stock("主仓", "A"), QString("-2.0000@NULL"));
    }

    // The check compares without changing anything and names each difference.
    void verifyFindsDifferencesMadeBehindItsBack() {
        BillStore store(dm());
        store.audit(BillKind::Inbound,
                    store.saveNew(busBill(BillKind::Inbound, "主仓",
                                          {line(1, "A", "10", "5", "50"), line(2, "B", "4", "1", "4")})));
        store.audit(BillKind::Transfer,
                    store.saveNew(transfer("主仓", "乙仓", {line(1, "A", "3", "5", "15")})));
        store.saveNew(busBill(BillKind::Outbound, "主仓", {line(1, "A", "100")})); // a draft moves nothing
        QVERIFY(verifyStock(dm()).isEmpty());

        exec("UPDATE STOCKINFO SET SPQTY=6 WHERE CKNAME='主仓' AND SPCODE='A'");
        exec("DELETE FROM STOCKINFO WHERE CKNAME='主仓' AND SPCODE='B'");
        exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('丙仓', 'Z', 2)");
        const QVector<StockDifference> diffs = verifyStock(dm());
        QStringList shown;
        for (const StockDifference& x : diffs)
            shown << QStringLiteral("%1/%2/%3/%4/%5")
                         .arg(x.ckName, x.spCode, x.stored.toString(), x.computed.toString())
                         .arg(x.storedExists);
        shown.sort();
        QCOMPARE(shown,
                 QStringList({"丙仓/Z/2.0000/0.0000/1", "主仓/A/6.0000/7.0000/1", "主仓/B/0.0000/4.0000/0"}));
        QCOMPARE(stock("主仓", "A"), QString("6.0000@5.0000")); // nothing repaired
    }
};

QTEST_GUILESS_MAIN(TstBillStore)
#include "tst_billstore.moc"
