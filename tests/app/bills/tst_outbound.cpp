// The outbound bill on a real account set: a bill typed in from the keyboard (Enter order,
// amounts, totals, bill discount), saved, audited, and the stock and cost rows it leaves; the
// stock question of iStockTip as a table of cases; the cost snapshot each line stores; the
// recent-price window and the copy from an inbound bill, both through the real pickers. Modal
// windows other than the ones a test works fail the test.
#include "app/bills/BillPages.h"
#include "app/bills/Unit_SXCHBill.h"
#include "app/forms/base/PageRegistry.h"
#include "app/forms/base/UnitBaseInputForm.h"
#include "app/pickers/Unit_QueryPrice.h"
#include "app/pickers/Unit_SelectDBill.h"
#include "core/ScriptedPrompter.h"
#include "core/SysSet.h"
#include "data/UnitDm.h"
#include "support/PageHelpers.h"
#include "support/WindowTest.h"
#include "ui/BillGridLayoutFile.h"
#include "ui/DataGrid.h"
#include "ui/ModalRunner.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace cl;
using Kind = ScriptedPrompter::Kind;

namespace {

const QString kWarehouse = QStringLiteral("一号仓");

Decimal dec(const char* text) {
    return *Decimal::parse(QString::fromLatin1(text));
}

// The outbound bill with the partner and type lists answered by the test, and a typed code
// looked up as the product with that code. Everything else is the real window.
class OutboundForm : public TfrmSXCHBill {
public:
    using TfrmSXCHBill::TfrmSXCHBill;
    int partnerPicks = 0;

protected:
    bool pickPartner(pickers::PickedPartner& p) override {
        ++partnerPicks;
        p.code = QStringLiteral("K1");
        p.name = QStringLiteral("甲公司");
        p.addr = QStringLiteral("北京路1号");
        p.phone = QStringLiteral("123");
        p.man = QStringLiteral("王五");
        return true;
    }
    QString pickTypeName(int typeList) override {
        return typeList == 11 ? QStringLiteral("销售出库") : QString();
    }
    std::optional<pickers::PickedProduct> pickTypedProduct(const QString& typed, const QString&) override {
        return billform::productByCode(dm().conn(), typed);
    }
};

// The open cell editor of the grid.
QLineEdit* editor(BillGrid* grid) {
    for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) return e;
    return nullptr;
}

} // namespace

// The windows a test works (each needs its handler); any other window fails the test.
using Fixture = cltest::WindowTest<TfrmQueryPrice, TfrmSelectDBill, TfrmSXCHBill>;

class TestOutbound : public QObject, Fixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void looksAndTexts();
    void keyboardEntrySaveAndAudit();
    void stockQuestion_data();
    void stockQuestion();
    void costSnapshotByHowTheProductCame();
    void recentPriceFillsThePrice();
    void copyFromAnInboundBillKeepsItsCost();
    void editAndViewAnAuditedBill();
    void quantityThatIsNotANumber();
    void menuEntryOpensANewBill();

private:
    std::unique_ptr<OutboundForm> shownNewForm();
    // Partner, type and warehouse chosen.
    void fillHeader(OutboundForm& f);
    // One line per (code, quantity), products from the picker path, amounts recomputed.
    void putLines(OutboundForm& f, const QList<std::pair<QString, QString>>& lines);
    void stock(const QString& code, const char* qty, const char* price);
    Decimal stockQty(const QString& code);
    QVariant stockPrice(const QString& code);
    int count(const QString& sql, const QVariantMap& p = {}) { return session->count(sql, p); }
};

void TestOutbound::initTestCase() {
    QVERIFY(openSession(QStringLiteral("出库单账套")));
}

void TestOutbound::init() {
    for (const char* t : {"BUSBILL_2", "BUSBILL", "STOCKINFO", "ZLSPINFO", "ZLCKINFO", "ZLEMPLOYEE"})
        session->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    session->exec("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES (:n, TRUE)", {{"n", kWarehouse}});
    session->exec("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSTATE) VALUES ('E1', '张三', TRUE)");
    for (int i = 1; i <= 4; ++i)
        session->exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPKG, SPDW, SPSN, SPINPRICE, SPOUTPRICE, "
                      "SPNOTE, SPSTATE) VALUES (:c, :n, 'M', '个', :sn, 5, 9, '', TRUE)",
                      {{"c", QStringLiteral("P%1").arg(i)},
                       {"n", QStringLiteral("商品%1").arg(i)},
                       {"sn", QStringLiteral("69000%1").arg(i)}});
    beginTest();
    QFile::remove(BillGridLayoutFile::pathFor(session->dm().programDir().gridDbDir(), "frmSXCHBill"));
    SysSettings& s = session->dm().settings();
    s.defaultEmp = QStringLiteral("张三");
    s.defaultCK = kWarehouse;
    s.manType = false;
    s.saveAndSh = false;
    s.savedPopPrint = false;
    s.iOutPriceInCos = false;
    s.iStockTip = true;
    s.priceSet = s.countSet = s.moneySet = QStringLiteral("0.00");
}

void TestOutbound::cleanup() {
    endTest();
}

std::unique_ptr<OutboundForm> TestOutbound::shownNewForm() {
    auto f = std::make_unique<OutboundForm>();
    f->openNew();
    f->show();
    return f;
}

void TestOutbound::fillHeader(OutboundForm& f) {
    f.edtCustomButtonClick();
    f.edtShTypeButtonClick();
    f.FillCkInfo(f.cbbStock);
    f.cbbStock->setCurrentIndex(f.cbbStock->findText(kWarehouse));
}

void TestOutbound::putLines(OutboundForm& f, const QList<std::pair<QString, QString>>& lines) {
    for (int i = 0; i < lines.size(); ++i) {
        f.strGrid->selectCell(i, 1);
        f.FillSpToGrid(kWarehouse, {*billform::productByCode(session->dm().conn(), lines[i].first)});
        f.strGrid->setCell(i, 9, lines[i].second);
    }
    f.strGrid->selectCell(0, 9);
}

void TestOutbound::stock(const QString& code, const char* qty, const char* price) {
    session->exec(
        "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY, SPPRICE) VALUES (:w, :c, :n, :q, :p)",
        {{"w", kWarehouse},
         {"c", code},
         {"n", code},
         {"q", QVariant::fromValue(dec(qty))},
         {"p", QVariant::fromValue(dec(price))}});
}

Decimal TestOutbound::stockQty(const QString& code) {
    return session
        ->scalar("SELECT SPQTY FROM STOCKINFO WHERE CKNAME=:w AND SPCODE=:c",
                 {{"w", kWarehouse}, {"c", code}})
        .value<Decimal>();
}

QVariant TestOutbound::stockPrice(const QString& code) {
    return session->scalar("SELECT SPPRICE FROM STOCKINFO WHERE CKNAME=:w AND SPCODE=:c",
                           {{"w", kWarehouse}, {"c", code}});
}

void TestOutbound::looksAndTexts() {
    ScriptedPrompter prompts;
    auto f = shownNewForm();
    QCOMPARE(f->windowTitle(), QStringLiteral("新建出库单"));
    QCOMPARE(f->lbTitle->text(), QStringLiteral("商品出库单"));
    QCOMPARE(f->lbEmp->text(), QStringLiteral("经  手  人"));
    QCOMPARE(f->lbShType->text(), QStringLiteral("出库类型"));
    QCOMPARE(f->lbStock->text(), QStringLiteral("发货仓库"));
    QCOMPARE(f->lbYsMoney->text(), QStringLiteral("应收金额"));
    QCOMPARE(f->lbGetedMoney->text(), QStringLiteral("收款金额"));
    QCOMPARE(f->N4->text(), QStringLiteral("从入库单中选择"));
    QVERIFY(f->N4->isVisible());
    QCOMPARE(f->width(), 961);
    // The outbound widths, a column widened only where its title or values need more.
    const QVector<int> widths{40, 66, 107, 76, 42, 105, 57, 47, 60, 57, 40, 65, 68, 54, -1};
    for (int c = 0; c < widths.size(); ++c)
        QCOMPARE(f->strGrid->layoutWidth(c), widths[c] < 0 ? -1 : std::max(widths[c], f->strGrid->neededWidth(c)));
    QVERIFY(f->edtCode->text().startsWith("CK." + QDate::currentDate().toString("yyyyMMdd") + "-"));
    QCOMPARE(f->edtEmp->text(), QStringLiteral("张三"));
    QCOMPARE(f->cbbStock->currentText(), kWarehouse);

    // The validation in its order, with the outbound type message.
    f->edtShType->clear();
    f->edtCustom->setText(QStringLiteral("K1)甲公司"));
    QCOMPARE(f->btnSaveClick(), TfrmBaseBillForm::SaveResult::Stopped);
    QCOMPARE(prompts.texts(Kind::Warn).last(), QStringLiteral("请选择出库类型"));

    // "打印" prints the stored bill: an unsaved one is not there.
    prompts.clear();
    f->btnPrint->click();
    QCOMPARE(prompts.texts(Kind::Error), QStringList{QStringLiteral("单据不存在，原因：没保存或已被删除。")});
    f->close();
}

void TestOutbound::keyboardEntrySaveAndAudit() {
    stock("P1", "10", "6.25");
    stock("P2", "20", "4");
    stock("P3", "5", "3.3333");
    ScriptedPrompter prompts;
    prompts.pushAnswer(true); // audit now
    auto f = shownNewForm();
    fillHeader(*f);
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(f.get()));
    f->strGrid->setFocus();
    QCOMPARE(f->strGrid->currentRow(), 0);
    QCOMPARE(f->strGrid->currentColumn(), 1);

    // Each line: code Enter, then quantity, unit price, discount, price after discount, note,
    // each followed by Enter ("" keeps what the cell holds).
    const auto type = [&](const QString& text) {
        QLineEdit* e = editor(f->strGrid);
        QVERIFY2(e, "an editor is open");
        if (!text.isNull()) {
            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
            // Chinese text comes from the input method, in one piece.
            if (text.toLatin1() == text.toUtf8())
                QTest::keyClicks(e, text);
            else
                e->insert(text);
        }
        QTest::keyClick(e, Qt::Key_Return);
    };
    const QList<QStringList> typed = {
        {"P1", "3", "10", "0.8", QString(), QStringLiteral("赠品")},
        {"P2", "2", QString(), "1", QString(), QString()},
        {"P3", "1.5", "12", "0.5", QString(), QString()},
    };
    const QVector<int> order = {1, 9, 8, 10, 11, 13};
    for (int r = 0; r < typed.size(); ++r) {
        for (int i = 0; i < order.size(); ++i) {
            QTRY_COMPARE(f->strGrid->currentColumn(), order[i]); // the picker opens after the key
            QCOMPARE(f->strGrid->currentRow(), r);
            type(typed[r][i]);
        }
    }
    QCOMPARE(f->strGrid->currentRow(), 3);
    QCOMPARE(f->strGrid->currentColumn(), 1);
    QCOMPARE(prompts.entries().size(), 0);

    const auto rowCells = [&](int r) {
        QStringList c;
        for (int col : {8, 9, 10, 11, 12, 14})
            c << f->strGrid->cell(r, col);
        return c;
    };
    // The cells hold the values; the cost snapshot keeps the stock cost's four places.
    QCOMPARE(rowCells(0), (QStringList{"10", "3", "0.8", "8", "24", "6.25"}));
    QCOMPARE(rowCells(1), (QStringList{"9", "2", "1", "9", "18", "4"}));
    QCOMPARE(rowCells(2), (QStringList{"12", "1.5", "0.5", "6", "9", "3.3333"}));
    QCOMPARE(f->strGrid->shownText(2, 14), QString("3.3333"));
    QCOMPARE(f->strGrid->shownText(0, 13), QStringLiteral("赠品"));
    QCOMPARE(f->edtSumQty->text(), QString("6.50"));
    QCOMPARE(f->edtSumMoney->text(), QString("51.00"));

    // Bill discount and amount received, typed.
    f->edtYhMoney->setFocus();
    QTest::keyClick(f->edtYhMoney, Qt::Key_End);
    QTest::keyClick(f->edtYhMoney, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClicks(f->edtYhMoney, "1x");
    QCOMPARE(f->edtYhMoney->text(), QString("1"));
    QCOMPARE(f->edtYsMoney->text(), QString("50.00"));
    f->edtGetedMoney->setFocus();
    QTest::keyClick(f->edtGetedMoney, Qt::Key_End);
    QTest::keyClick(f->edtGetedMoney, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClicks(f->edtGetedMoney, "50");

    f->btnSave->click();
    QCOMPARE(prompts.texts(Kind::Question),
             QStringList{QStringLiteral("单据信息已成功存入草稿，审核后单据正式生效，是否审核？")});
    QCOMPARE(prompts.texts(Kind::Notice), QStringList{QStringLiteral("单据信息已审核入账成功。")});
    QVERIFY(f->isAuditedStampShown());
    const QString code = f->edtCode->text();
    QVERIFY(code.startsWith("CK."));

    // Header.
    const QVariantMap p{{"c", code}};
    QCOMPARE(count("SELECT COUNT(*) FROM BUSBILL WHERE BILLCODE=:c AND BILLTYPE='CK' AND ISSH=TRUE AND "
                   "ISOVER=TRUE AND CUSCODE='K1' AND CUSNAME='甲公司' AND SHTYPE='销售出库' AND "
                   "CKNAME='一号仓' AND BILLMAN='张三' AND SHMAN='管理员'",
                   p),
             1);
    QCOMPARE(session->scalar("SELECT BILLMONEY FROM BUSBILL WHERE BILLCODE=:c", p).value<Decimal>(),
             dec("51"));
    QCOMPARE(session->scalar("SELECT BILLQTY FROM BUSBILL WHERE BILLCODE=:c", p).value<Decimal>(),
             dec("6.5"));
    QCOMPARE(session->scalar("SELECT YHMONEY FROM BUSBILL WHERE BILLCODE=:c", p).value<Decimal>(), dec("1"));
    QCOMPARE(session->scalar("SELECT YSMONEY FROM BUSBILL WHERE BILLCODE=:c", p).value<Decimal>(), dec("50"));
    QCOMPARE(session->scalar("SELECT GETEDMONEY FROM BUSBILL WHERE BILLCODE=:c", p).value<Decimal>(),
             dec("50"));
    // Lines with their cost snapshot.
    QCOMPARE(
        session->text("SELECT LIST(SH || ':' || TRIM(SPCODE) || ':' || SPQTY || ':' || SPPRICE || ':' || "
                      "JK || ':' || JKPRICE || ':' || SPMONEY || ':' || SPINPRICE || ':' || SPINMONEY, ' ') "
                      "FROM (SELECT * FROM BUSBILL_2 WHERE BILLCODE=:c ORDER BY SH)",
                      p),
        QStringLiteral("1:P1:3.0000:10.0000:0.8000:8.0000:24.0000:6.2500:18.7500 "
                       "2:P2:2.0000:9.0000:1.0000:9.0000:18.0000:4.0000:8.0000 "
                       "3:P3:1.5000:12.0000:0.5000:6.0000:9.0000:3.3333:5.0000"));
    // Stock went down; the average cost stayed.
    QCOMPARE(stockQty("P1"), dec("7"));
    QCOMPARE(stockQty("P2"), dec("18"));
    QCOMPARE(stockQty("P3"), dec("3.5"));
    QCOMPARE(stockPrice("P1").value<Decimal>(), dec("6.25"));
    QCOMPARE(stockPrice("P2").value<Decimal>(), dec("4"));
    QCOMPARE(stockPrice("P3").value<Decimal>(), dec("3.3333"));
    f->close();

    // Cancelling the audit (as the register does) gives the quantities back, the costs stay.
    bills::BillStore(session->dm()).cancelAudit(BillKind::Outbound, code);
    QCOMPARE(stockQty("P1"), dec("10"));
    QCOMPARE(stockQty("P3"), dec("5"));
    QCOMPARE(stockPrice("P3").value<Decimal>(), dec("3.3333"));
}

void TestOutbound::stockQuestion_data() {
    QTest::addColumn<bool>("tip");
    QTest::addColumn<QStringList>("lines"); // "code=quantity"
    QTest::addColumn<QList<bool>>("answers"); // to the stock question
    QTest::addColumn<QString>("asked");     // the stock question, empty for none
    QTest::addColumn<bool>("stored");
    // Stock: P1 5, P2 0 (row with an empty quantity), P3 100; P4 never stocked.
    const QString p1 = QStringLiteral("商品【P1】的当前出库数量大于该商品的库存数量，是否继续保存该单据？\n"
                                      "商品名称：商品1，当前库存：5.00，本单出库数量：%1");
    QTest::newRow("short, 否 stores nothing")
        << true << QStringList{"P1=8"} << QList<bool>{false} << p1.arg("8.00") << false;
    QTest::newRow("short, 是 saves, the audit does not ask again")
        << true << QStringList{"P1=8"} << QList<bool>{true} << p1.arg("8.00") << true;
    QTest::newRow("setting off") << false << QStringList{"P1=8"} << QList<bool>{} << QString() << true;
    QTest::newRow("exactly the stock") << true << QStringList{"P1=5"} << QList<bool>{} << QString() << true;
    QTest::newRow("never stocked") << true << QStringList{"P4=2"} << QList<bool>{} << QString() << true;
    QTest::newRow("empty stock quantity counts as 0")
        << true << QStringList{"P2=1"} << QList<bool>{true}
        << QStringLiteral("商品【P2】的当前出库数量大于该商品的库存数量，是否继续保存该单据？\n"
                          "商品名称：商品2，当前库存：0.00，本单出库数量：1.00")
        << true;
    QTest::newRow("one product on two lines, summed")
        << true << QStringList{"P1=3", "P1=3"} << QList<bool>{false} << p1.arg("6.00") << false;
    QTest::newRow("every short product in one question")
        << true << QStringList{"P3=1", "P1=6", "P2=1"} << QList<bool>{false}
        << QStringLiteral("商品【P1】【P2】的当前出库数量大于该商品的库存数量，是否继续保存该单据？\n"
                          "【P1】商品名称：商品1，当前库存：5.00，本单出库数量：6.00\n"
                          "【P2】商品名称：商品2，当前库存：0.00，本单出库数量：1.00")
        << false;
}

void TestOutbound::stockQuestion() {
    QFETCH(bool, tip);
    QFETCH(QStringList, lines);
    QFETCH(QList<bool>, answers);
    QFETCH(QString, asked);
    QFETCH(bool, stored);
    stock("P1", "5", "2");
    stock("P3", "100", "2");
    session->exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME) VALUES (:w, 'P2', 'P2')",
                  {{"w", kWarehouse}});
    session->dm().settings().iStockTip = tip;
    ScriptedPrompter prompts;
    for (bool a : answers)
        prompts.pushAnswer(a);
    if (stored) prompts.pushAnswer(true); // audit after saving
    auto f = shownNewForm();
    fillHeader(*f);
    QList<std::pair<QString, QString>> put;
    for (const QString& l : lines)
        put << std::pair{l.section('=', 0, 0), l.section('=', 1)};
    putLines(*f, put);

    const auto result = f->btnSaveClick();
    QStringList expected;
    if (!asked.isEmpty()) expected << asked;
    if (stored) expected << QStringLiteral("单据信息已成功存入草稿，审核后单据正式生效，是否审核？");
    QCOMPARE(prompts.texts(Kind::Question), expected);
    // Going on past the stock is the risky answer: Enter means 否.
    for (const auto& e : prompts.entries())
        if (e.kind == Kind::Question && e.text.contains(QStringLiteral("库存数量")))
            QVERIFY(e.defaultNo);
    QCOMPARE(result, stored ? TfrmBaseBillForm::SaveResult::Saved : TfrmBaseBillForm::SaveResult::Stopped);
    QCOMPARE(count("SELECT COUNT(*) FROM BUSBILL"), stored ? 1 : 0);
    QCOMPARE(count("SELECT COUNT(*) FROM BUSBILL_2"), stored ? int(lines.size()) : 0);
    if (stored) {
        QCOMPARE(count("SELECT COUNT(*) FROM BUSBILL WHERE ISSH = TRUE"), 1);
        QCOMPARE(prompts.texts(Kind::Error), QStringList{});
    } else {
        QVERIFY(f->btnSave->isEnabled());
        QCOMPARE(prompts.messages().size(), 1); // the question only: no failure reported
    }
    if (QTest::currentDataTag() == QByteArray("never stocked")) {
        // The audit created the stock row with the negative quantity and no cost.
        QCOMPARE(stockQty("P4"), dec("-2"));
        QVERIFY(stockPrice("P4").isNull());
    }
    if (QTest::currentDataTag() == QByteArray("short, 是 saves, the audit does not ask again"))
        QCOMPARE(stockQty("P1"), dec("-3"));
    f->close();
}

void TestOutbound::costSnapshotByHowTheProductCame() {
    stock("P1", "10", "6.25");
    ScriptedPrompter prompts;
    // With iOutPriceInCos the picker gives the stock cost as the price; a scan gives the preset
    // outbound price. The snapshot is the stock cost either way.
    session->dm().settings().iOutPriceInCos = true;
    auto f = shownNewForm();
    fillHeader(*f);
    putLines(*f, {{"P1", "2"}});
    QCOMPARE(f->strGrid->shownText(0, 8), QString("6.25"));
    QCOMPARE(f->strGrid->shownText(0, 14), QString("6.25"));
    f->edtSN->setText("690001");
    f->strGrid->setCell(0, 1, QString()); // the row is free again: the scan fills it anew
    f->scanBarcode();
    QCOMPARE(f->strGrid->shownText(0, 1), QString("P1"));
    QCOMPARE(f->strGrid->shownText(0, 8), QString("9.00")); // the preset price, in the price format
    QCOMPARE(f->strGrid->shownText(0, 14), QString("6.25"));
    // A product without stock in the warehouse: snapshot 0.
    f->edtSN->setText("690002");
    f->scanBarcode();
    QCOMPARE(f->strGrid->shownText(1, 14), QString("0.00"));
    f->strGrid->selectCell(1, 9);
    prompts.pushAnswer(false);
    QCOMPARE(f->btnSaveClick(), TfrmBaseBillForm::SaveResult::Saved);
    QCOMPARE(session->text("SELECT LIST(TRIM(SPCODE) || ':' || SPINPRICE || ':' || SPINMONEY, ' ') FROM "
                           "(SELECT * FROM BUSBILL_2 ORDER BY SH)"),
             QStringLiteral("P1:6.2500:6.2500 P2:0.0000:0.0000"));
    // The snapshot is not refreshed at audit, even when the stock cost has changed meanwhile.
    session->exec("UPDATE STOCKINFO SET SPPRICE=7 WHERE SPCODE='P1'");
    f->btnSH->click();
    QVERIFY(f->isAuditedStampShown());
    QCOMPARE(session->scalar("SELECT SPINPRICE FROM BUSBILL_2 WHERE SPCODE='P1'").value<Decimal>(),
             dec("6.25"));
    QCOMPARE(stockPrice("P1").value<Decimal>(), dec("7"));
    // Nothing received against a receivable amount: audited but not settled.
    QCOMPARE(
        count("SELECT COUNT(*) FROM BUSBILL WHERE ISSH=TRUE AND ISOVER=FALSE AND GETEDMONEY=0 AND YSMONEY>0"),
        1);
    f->close();
}

void TestOutbound::recentPriceFillsThePrice() {
    // Earlier this month P1 went to K1 at 12.5 on an outbound bill, and at 3 on an inbound one.
    const QDate today = QDate::currentDate();
    for (const auto& [code, type, price] :
         {std::tuple{"CK.1", "CK", "12.5"}, std::tuple{"RK.1", "RK", "3"}}) {
        session->exec("INSERT INTO BUSBILL (BILLCODE, DDATE, BILLTYPE, ISSH, CUSCODE, CUSNAME) VALUES "
                      "(:c, :d, :t, FALSE, 'K1', '甲公司')",
                      {{"c", code}, {"d", today}, {"t", type}});
        session->exec(
            "INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPPRICE, SPQTY) VALUES (:c, 1, 'P1', :p, 1)",
            {{"c", code}, {"p", QVariant::fromValue(dec(price))}});
    }
    ScriptedPrompter prompts;
    auto f = shownNewForm();
    f->FillCkInfo(f->cbbStock);
    f->cbbStock->setCurrentIndex(f->cbbStock->findText(kWarehouse));
    putLines(*f, {{"P1", "2"}});
    // No partner yet.
    f->btnSelectPriceClick(0);
    QCOMPARE(prompts.texts(Kind::Notice), QStringList{QStringLiteral("请选择对方单位。")});
    f->edtCustomButtonClick();
    // A row without a product.
    prompts.clear();
    f->btnSelectPriceClick(1);
    QCOMPARE(prompts.texts(Kind::Notice), QStringList{QStringLiteral("请选择该行的商品信息。")});

    QStringList listed;
    dialogs->on<TfrmQueryPrice>() = [&](TfrmQueryPrice& w) {
        for (int r = 0; r < w.DBGrid->dataModel()->rowCount(); ++r)
            listed << w.DBGrid->dataModel()->value(r, "BILLCODE").toString();
        cltest::selectRow(w.DBGrid, "BILLCODE", "CK.1");
        w.btnSelect->click();
        return w.result();
    };
    f->strGrid->selectCell(0, 8);
    Q_EMIT f->strGrid->priceButtonClicked(0);
    QCOMPARE(listed, QStringList{"CK.1"});
    QCOMPARE(f->strGrid->shownText(0, 8), QString("12.50"));
    QCOMPARE(f->strGrid->shownText(0, 12), QString("25.00")); // recomputed
    QCOMPARE(f->edtSumMoney->text(), QString("25.00"));
    dialogs->on<TfrmQueryPrice>() = nullptr;
    f->close();
}

void TestOutbound::copyFromAnInboundBillKeepsItsCost() {
    stock("P1", "10", "6.25");
    // An inbound bill whose lines carry the purchase price of their time as the cost.
    session->exec("INSERT INTO BUSBILL (BILLCODE, DDATE, BILLTYPE, ISSH, CUSCODE, CUSNAME) VALUES "
                  "('RK.7', :d, 'RK', TRUE, 'K9', '乙厂')",
                  {{"d", QDate::currentDate()}});
    session->exec(
        "INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPNAME, SPPRICE, SPQTY, JK, JKPRICE, SPMONEY, "
        "SPINPRICE, SPNOTE) VALUES ('RK.7', 1, 'P1', '商品1', 4, 3, 1, 4, 12, 4.4, '')");
    ScriptedPrompter prompts;
    auto f = shownNewForm();
    fillHeader(*f);
    putLines(*f, {{"P2", "1"}});
    QString listedType;
    dialogs->on<TfrmSelectDBill>() = [&](TfrmSelectDBill& w) {
        listedType = w.FBillType;
        w.btnAll->click();
        w.btnOK->click();
        return w.result();
    };
    f->N4->trigger();
    dialogs->on<TfrmSelectDBill>() = nullptr;
    QCOMPARE(listedType, QString("RK"));
    QCOMPARE(f->strGrid->shownText(0, 1), QString("P1"));
    QCOMPARE(f->strGrid->shownText(0, 14), QString("4.40")); // the inbound line's cost, not the stock's 6.25
    QCOMPARE(f->strGrid->lines().findRow(1, "P2"), -1); // the lines were replaced
    QCOMPARE(f->edtCustom->text(), QStringLiteral("K1)甲公司")); // the header stays as typed
    prompts.pushAnswer(false);
    QCOMPARE(f->btnSaveClick(), TfrmBaseBillForm::SaveResult::Saved);
    QCOMPARE(session->text("SELECT SPINPRICE || ':' || SPINMONEY FROM BUSBILL_2 WHERE BILLCODE=:c",
                           {{"c", f->edtCode->text()}}),
             QStringLiteral("4.4000:13.2000"));
    f->close();
}

void TestOutbound::editAndViewAnAuditedBill() {
    stock("P1", "10", "6.25");
    QString code;
    {
        ScriptedPrompter prompts;
        prompts.pushAnswer(false);
        auto f = shownNewForm();
        fillHeader(*f);
        putLines(*f, {{"P1", "4"}});
        f->edtGetedMoney->setText("10");
        QCOMPARE(f->btnSaveClick(), TfrmBaseBillForm::SaveResult::Saved);
        code = f->edtCode->text();
        f->close();
    }
    ScriptedPrompter prompts;
    {
        auto e = std::make_unique<OutboundForm>();
        QVERIFY(e->openEdit(code));
        e->show();
        QCOMPARE(e->windowTitle(), QStringLiteral("编辑出库单"));
        QCOMPARE(e->edtCustom->text(), QStringLiteral("K1)甲公司"));
        QCOMPARE(e->strGrid->shownText(0, 14), QString("6.25"));
        e->strGrid->setCell(0, 9, "2");
        e->strGrid->selectCell(0, 9);
        QCOMPARE(e->edtYsMoney->text(), QString("18.00"));
        e->edtGetedMoney->setText("18");
        prompts.pushAnswer(true);
        QCOMPARE(e->btnSaveClick(), TfrmBaseBillForm::SaveResult::Saved);
        QVERIFY(e->isAuditedStampShown());
        e->close();
    }
    QCOMPARE(count("SELECT COUNT(*) FROM BUSBILL WHERE BILLCODE=:c AND ISSH AND ISOVER", {{"c", code}}), 1);
    QCOMPARE(stockQty("P1"), dec("8"));
    auto v = std::make_unique<OutboundForm>();
    QVERIFY(v->openView(code));
    v->show();
    QCOMPARE(v->windowTitle(), QStringLiteral("查看出库单"));
    QVERIFY(v->isAuditedStampShown());
    QCOMPARE(v->edtGetedMoney->text(), QString("18.00"));
    v->close();
}

void TestOutbound::quantityThatIsNotANumber() {
    // The quantity is read strictly: one that is not a number fails the save with the reason,
    // before anything is written (the stock check included).
    stock("P1", "5", "2");
    ScriptedPrompter prompts;
    auto f = shownNewForm();
    fillHeader(*f);
    putLines(*f, {{"P1", "2"}});
    f->strGrid->setCell(0, 9, "1-");
    QCOMPARE(f->btnSaveClick(), TfrmBaseBillForm::SaveResult::Failed);
    QCOMPARE(prompts.texts(Kind::Warn),
             QStringList{QStringLiteral("提示：第1行“数量”的内容“1-”不是合法的数字")});
    QCOMPARE(prompts.texts(Kind::Question), QStringList{});
    QCOMPARE(count("SELECT COUNT(*) FROM BUSBILL"), 0);
    f->close();
}

void TestOutbound::menuEntryOpensANewBill() {
    PageRegistry registry;
    registerBillPages(registry);
    QVERIFY(bool(registry.named("mmSXCH")));
    QVERIFY(!bool(registry.named("mmSXCH").page));
    QString opened;
    dialogs->on<TfrmSXCHBill>() = [&](TfrmSXCHBill& bill) {
        opened = bill.windowTitle() + "|" + QString::number(bill.FOpt()) + "|" + bill.edtCode->text();
        return 0;
    };
    registry.named("mmSXCH").action(nullptr);
    dialogs->on<TfrmSXCHBill>() = nullptr;
    QVERIFY2(opened.startsWith(QStringLiteral("新建出库单|0|CK.")), qPrintable(opened));
}

QTEST_MAIN(TestOutbound)
#include "tst_outbound.moc"
