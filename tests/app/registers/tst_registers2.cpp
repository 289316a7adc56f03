// The transfer and stock-take registers on a real account set, worked through their windows:
// audit and cancel from the register move both warehouses of a transfer (moving-average cost into
// the receiving one) and apply a stock-take's difference whatever the stock is by then; audited
// bills are not deleted; search texts are taken literally and the searched warehouse column is the
// one chosen; captions come from the kind's own table; printing marks the printed bill; the menu
// entries open the registers rather than a new bill.
#include "app/bills/BillPages.h"
#include "app/forms/base/PageRegistry.h"
#include "app/printing/ReportPreview.h"
#include "app/printing/Unit_BillReport.h"
#include "app/registers/RegisterPages.h"
#include "app/registers/Unit_CKDB.h"
#include "app/registers/Unit_KCPD.h"
#include "core/ScriptedPrompter.h"
#include "core/SysSet.h"
#include "data/stores/FieldCaptions.h"
#include "data/UnitDm.h"
#include "data/bills/BillStore.h"
#include "support/ModalScript.h"
#include "support/PageHelpers.h"
#include "support/WindowTest.h"
#include "ui/DataGrid.h"
#include "ui/ModalRunner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace cl;
using Kind = ScriptedPrompter::Kind;

namespace {

// Three warehouse names. init gives the first two a stock row for P1 and none to the third, so the
// third shows how audits create missing stock rows.
const QString kSource = QStringLiteral("总仓");
const QString kTarget = QStringLiteral("门店仓");
const QString kThird = QStringLiteral("城东仓");
// Passed both as each bill's DDATE and as the date argument of every register constructed below.
const QDate kToday(2024, 3, 15);

// Parses a decimal literal and dereferences the result unchecked, so callers pass only well-formed
// texts such as "40" or "-2".
Decimal dec(const char* text) {
    return *Decimal::parse(QString::fromLatin1(text));
}

} // namespace

// The session and the prompter of each test; windows are worked by the scripts of the tests
// that open them, any other fails the test.
using Fixture = cltest::WindowTest<>;

// Qt runs the private slots in order with init before each. The fixture supplies the session,
// whose tables init resets, and the prompter the tests read back.
class TestRegisters2 : public QObject, Fixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void transferAuditMovesBothWarehouses();
    void stockTakeAuditAppliesDifference();
    void auditedBillsAreNotDeleted();
    void searchTextsAreLiteral();
    void captionsAndColumns();
    void printMarksTheBill();
    void menuEntriesOpenRegisters();

private:
    // Saves an unaudited one-line transfer of P1 between two warehouses and returns the code
    // BillStore gives it. Header totals and the line carry the same quantity and money.
    QString transfer(const QString& from, const QString& to, const char* qty, const char* money,
                     const QString& note = QString());
    // Saves an unaudited one-line stock-take of P1 in one warehouse and returns its code. The
    // line's quantity is the signed difference between counted and book stock.
    QString stockTake(const QString& warehouse, const char* book, const char* counted);
    // Lists the trimmed BILLCODE of every row in a register's main grid, in the grid's order.
    QStringList codes(TfrmBillRegister& r);
    // Reads one column of P1's stock row in a warehouse. The column name is spliced into the SQL
    // text, so only column names written in this file are passed; the warehouse is bound.
    Decimal stock(const QString& warehouse, const char* column = "SPQTY") {
        return session
            ->scalar(QStringLiteral("SELECT %1 FROM STOCKINFO WHERE CKNAME = :w AND SPCODE = 'P1'")
                         .arg(QLatin1String(column)),
                     {{"w", warehouse}})
            .value<Decimal>();
    }
};

// Opens the account set once; every test shares this session.
void TestRegisters2::initTestCase() {
    QVERIFY(openSession(QStringLiteral("调货盘点管理账套")));
}

void TestRegisters2::init() {
    // Line tables are emptied before their header tables, then stock, product and warehouse
    // tables. Each test starts from the same three warehouses and one product, whatever earlier
    // tests left.
    for (const char* t : {"DBBILL_2", "DBBILL", "PDBILL_2", "PDBILL", "STOCKINFO", "ZLSPINFO", "ZLCKINFO"})
        session->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    for (const QString& w : {kSource, kTarget, kThird})
        session->exec("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES (:n, TRUE)", {{"n", w}});
    session->exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPKG, SPDW, SPSTATE) VALUES ('P1', '螺丝刀', "
                  "'10mm', '把', TRUE)");
    // The source holds 30 at 4.0000, the target 10 at 6.0000.
    session->exec(
        "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY, SPPRICE) VALUES (:w, 'P1', '螺丝刀', 30, 4)",
        {{"w", kSource}});
    session->exec(
        "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY, SPPRICE) VALUES (:w, 'P1', '螺丝刀', 10, 6)",
        {{"w", kTarget}});
    // beginTest runs after the data is seeded; the four settings below are switched off for every
    // test after it.
    beginTest();
    SysSettings& s = session->dm().settings();
    s.iPage = false;
    s.saveAndSh = false;
    s.savedPopPrint = false;
    s.iStockTip = false;
}

QString TestRegisters2::transfer(const QString& from, const QString& to, const char* qty, const char* money,
                                 const QString& note) {
    bills::Bill b;
    b.kind = BillKind::Transfer;
    b.header = {{"DDATE", kToday},
                {"BILLMAN", QStringLiteral("张三")},
                {"OUTCK", from},
                {"INCK", to},
                {"BILLNOTE", note},
                {"BILLQTY", QVariant::fromValue(dec(qty))},
                {"BILLMONEY", QVariant::fromValue(dec(money))}};
    bills::BillLine l;
    l.sh = 1;
    l.spCode = "P1";
    l.spName = QStringLiteral("螺丝刀");
    l.spKg = "10mm";
    l.spDw = QStringLiteral("把");
    l.spQty = dec(qty);
    l.spMoney = dec(money);
    // Unit price is money over quantity, e.g. 40 / 10 = 4. Every caller passes a nonzero quantity.
    l.spPrice = l.spMoney / l.spQty;
    b.lines = {l};
    return bills::BillStore(session->dm()).saveNew(b);
}

QString TestRegisters2::stockTake(const QString& warehouse, const char* book, const char* counted) {
    bills::Bill b;
    b.kind = BillKind::StockTake;
    b.header = {{"DDATE", kToday}, {"BILLMAN", QStringLiteral("张三")}, {"CKNAME", warehouse}};
    bills::BillLine l;
    l.sh = 1;
    l.spCode = "P1";
    l.spName = QStringLiteral("螺丝刀");
    l.spKg = "10mm";
    l.spDw = QStringLiteral("把");
    // Counted minus book: book 10 and counted 8 give −2, the amount an audit adds to stock. Both
    // figures are also kept in the line's extra fields SPSYSQTY and SPPDQTY.
    l.spQty = dec(counted) - dec(book);
    l.extra = {{"SPSYSQTY", QVariant::fromValue(dec(book))}, {"SPPDQTY", QVariant::fromValue(dec(counted))}};
    b.lines = {l};
    return bills::BillStore(session->dm()).saveNew(b);
}

QStringList TestRegisters2::codes(TfrmBillRegister& r) {
    QStringList out;
    DataGridModel* m = r.DBGridMain->dataModel();
    // fetchAll first, so rowCount covers every row and not only those fetched so far.
    m->fetchAll();
    for (int i = 0; i < m->rowCount(); ++i)
        out << m->value(i, "BILLCODE").toString().trimmed();
    return out;
}

void TestRegisters2::transferAuditMovesBothWarehouses() {
    // 10 units for 40.00 into a warehouse holding 10 at 6.0000: 20 at 5.0000; the source loses 10
    // and keeps its cost.
    const QString code = transfer(kSource, kTarget, "10", "40");
    ScriptedPrompter prompts;
    TfrmCKDB r(nullptr, kToday);
    r.show();
    // positionOn selects the bill in the main grid. The detail grid then holds that bill's single
    // line.
    QVERIFY(r.positionOn(code));
    QCOMPARE(r.DBGridDetail->dataModel()->rowCount(), 1);
    r.btnSh->click();
    QCOMPARE(prompts.last().text, QStringLiteral("审核成功"));
    // Moving average in the target: (10 × 6 + 40) / (10 + 10) = 100 / 20 = 5. The source drops 30
    // − 10 = 20 at an unchanged 4.
    QCOMPARE(stock(kTarget), dec("20"));
    QCOMPARE(stock(kTarget, "SPPRICE"), dec("5"));
    QCOMPARE(stock(kSource), dec("20"));
    QCOMPARE(stock(kSource, "SPPRICE"), dec("4"));
    // The audit records the session's user as SHMAN; both sides are compared trimmed.
    QCOMPARE(session->text("SELECT SHMAN FROM DBBILL WHERE BILLCODE = :c", {{"c", code}}).trimmed(),
             session->dm().userName.trimmed());
    QString current;
    bool audited = false;
    // currentBill fills its out-parameters with the selected bill's code and audit state.
    QVERIFY(r.currentBill(current, audited));
    QCOMPARE(current, code);
    QVERIFY(audited);
    // A second audit is refused with a message and moves no stock.
    r.btnSh->click();
    QCOMPARE(prompts.last().text, QStringLiteral("单据已经处于审核状态，不需执行此操作。"));
    QCOMPARE(stock(kTarget), dec("20"));

    // Cancelling reverses both warehouses and restores the target's earlier price of 6 rather than
    // leaving 5.
    r.btnNoSh->click();
    QCOMPARE(prompts.last().text, QStringLiteral("去审成功。"));
    QCOMPARE(stock(kTarget), dec("10"));
    QCOMPARE(stock(kTarget, "SPPRICE"), dec("6"));
    QCOMPARE(stock(kSource), dec("30"));
    QCOMPARE(stock(kSource, "SPPRICE"), dec("4"));
    r.btnNoSh->click();
    QCOMPARE(prompts.last().text, QStringLiteral("单据已经处于未审核状态，不需执行此操作。"));

    // Into a warehouse without a stock row: the row is made at the transfer's unit cost; the
    // cancel leaves it at 0 with that cost.
    const QString fresh = transfer(kSource, kThird, "5", "20");
    // RunSearch reloads the list so the bill saved after the window opened can be selected.
    r.RunSearch();
    QVERIFY(r.positionOn(fresh));
    r.btnSh->click();
    QCOMPARE(stock(kThird), dec("5"));
    // The new row takes the transfer's unit cost, 20 / 5 = 4, and the source drops 30 − 5 = 25.
    QCOMPARE(stock(kThird, "SPPRICE"), dec("4"));
    QCOMPARE(stock(kSource), dec("25"));
    r.btnNoSh->click();
    QCOMPARE(stock(kThird), dec("0"));
    // After cancelling, the created row stays with quantity 0 and keeps cost 4.
    QCOMPARE(stock(kThird, "SPPRICE"), dec("4"));
    QCOMPARE(stock(kSource), dec("30"));

    // Audited meanwhile by another client while the list still shows it unaudited: the store's
    // warning, the stock moved once.
    bills::BillStore(session->dm()).audit(BillKind::Transfer, code);
    prompts.clear();
    QVERIFY(r.positionOn(code));
    r.btnSh->click();
    // Exactly one message, a warning, and stock moved once: target 10 + 10 = 20, source 30 − 10 =
    // 20.
    QCOMPARE(prompts.messages().size(), 1);
    QCOMPARE(prompts.messages().last().kind, Kind::Warn);
    QCOMPARE(stock(kTarget), dec("20"));
    QCOMPARE(stock(kSource), dec("20"));
}

void TestRegisters2::stockTakeAuditAppliesDifference() {
    // Book 10, counted 8: −2. Stock moved to 12 before the audit: the audit still applies −2.
    session->exec("UPDATE STOCKINFO SET SPQTY = 10 WHERE CKNAME = :w", {{"w", kTarget}});
    const QString code = stockTake(kTarget, "10", "8");
    // Stock changes after the bill is saved, so the audit meets 12 rather than the recorded book
    // 10.
    session->exec("UPDATE STOCKINFO SET SPQTY = 12 WHERE CKNAME = :w", {{"w", kTarget}});
    ScriptedPrompter prompts;
    TfrmKCPD r(nullptr, kToday);
    r.show();
    QVERIFY(r.positionOn(code));
    DataGridModel* lines = r.DBGridDetail->dataModel();
    QCOMPARE(lines->rowCount(), 1);
    QCOMPARE(lines->value(0, "SPSYSQTY").value<Decimal>(), dec("10"));
    QCOMPARE(lines->value(0, "SPPDQTY").value<Decimal>(), dec("8"));
    QCOMPARE(lines->value(0, "SPQTY").value<Decimal>(), dec("-2"));
    r.btnSh->click();
    QCOMPARE(prompts.last().text, QStringLiteral("审核成功"));
    // The difference is added, 12 + (−2) = 10, rather than stock being set to the counted 8. The
    // price stays 6.
    QCOMPARE(stock(kTarget), dec("10"));
    QCOMPARE(stock(kTarget, "SPPRICE"), dec("6"));
    QCOMPARE(stock(kSource), dec("30")); // other warehouses untouched
    r.btnNoSh->click();
    QCOMPARE(prompts.last().text, QStringLiteral("去审成功。"));
    // Cancelling adds the 2 back: 10 + 2 = 12.
    QCOMPARE(stock(kTarget), dec("12"));
    QCOMPARE(stock(kTarget, "SPPRICE"), dec("6"));

    // A gain in a warehouse without a stock row creates it.
    const QString gain = stockTake(kThird, "0", "3");
    r.RunSearch();
    QVERIFY(r.positionOn(gain));
    r.btnSh->click();
    QCOMPARE(stock(kThird), dec("3"));
}

void TestRegisters2::auditedBillsAreNotDeleted() {
    const QString t = transfer(kSource, kTarget, "1", "4");
    const QString p = stockTake(kTarget, "10", "9");
    // Both bills are audited before the registers open, so each list shows them audited.
    bills::BillStore(session->dm()).audit(BillKind::Transfer, t);
    bills::BillStore(session->dm()).audit(BillKind::StockTake, p);
    ScriptedPrompter prompts;
    TfrmCKDB transfers(nullptr, kToday);
    transfers.show();
    TfrmKCPD counts(nullptr, kToday);
    counts.show();
    struct Case {
        TfrmBillRegister* register_;
        QString code;
        const char* header;
        const char* lines;
    };
    for (const Case& c :
         {Case{&transfers, t, "DBBILL", "DBBILL_2"}, Case{&counts, p, "PDBILL", "PDBILL_2"}}) {
        QVERIFY(c.register_->positionOn(c.code));
        prompts.pushAnswer(true); // should a question come, it would be answered "是"
        // Deleting an audited bill is refused with a message.
        c.register_->btnDel->click();
        QCOMPARE(prompts.last().text, QStringLiteral("单据已审核不能删除，请点击去审后再删除。"));
        // Both the header row and the line row of the bill remain.
        QCOMPARE(
            session->count(
                QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BILLCODE = :c").arg(QLatin1String(c.header)),
                {{"c", c.code}}),
            1);
        QCOMPARE(
            session->count(
                QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BILLCODE = :c").arg(QLatin1String(c.lines)),
                {{"c", c.code}}),
            1);
        // Modifying an audited bill is refused the same way.
        c.register_->btnMod->click();
        QCOMPARE(prompts.last().text, QStringLiteral("已审核的单据不能修改，请点击去审后再修改。"));
        // Cleared, so the next case's last() is a message of its own.
        prompts.clear();
    }
    // The transfer's audit took 1 from the source (30 − 1 = 29). The target got 1 and the
    // stock-take's −1 took it away: 10 + 1 − 1 = 10.
    QCOMPARE(stock(kSource), dec("29"));
    QCOMPARE(stock(kTarget), dec("10"));

    // Once cancelled the transfer goes with its lines after "是".
    QVERIFY(transfers.positionOn(t));
    // Cancelling first gives the source its 1 back; the delete is then allowed.
    transfers.btnNoSh->click();
    // Answers "是" to the deletion question.
    prompts.pushAnswer(true);
    transfers.btnDel->click();
    QCOMPARE(session->count("SELECT COUNT(*) FROM DBBILL WHERE BILLCODE = :c", {{"c", t}}), 0);
    QCOMPARE(session->count("SELECT COUNT(*) FROM DBBILL_2 WHERE BILLCODE = :c", {{"c", t}}), 0);
    // The register's list drops the deleted bill as well as the database.
    QVERIFY(!codes(transfers).contains(t));
    QCOMPARE(stock(kSource), dec("30"));
}

void TestRegisters2::searchTextsAreLiteral() {
    // The notes hold a quote, a percent sign and an underscore, characters with meaning in SQL
    // strings and LIKE patterns.
    const QString toTarget = transfer(kSource, kTarget, "1", "4", QStringLiteral("O'Brien 补货"));
    const QString toThird = transfer(kSource, kThird, "1", "4", QStringLiteral("满100%发"));
    const QString back = transfer(kTarget, kSource, "1", "6", QStringLiteral("1000_退"));
    ScriptedPrompter prompts;
    TfrmCKDB r(nullptr, kToday);
    r.show();
    r.cbbField->showPopup(); // the drop-down fills the list
    r.cbbField->hidePopup();
    QStringList offered;
    for (int i = 0; i < r.cbbField->count(); ++i)
        offered << r.cbbField->itemText(i);
    // The fields are offered in this order once the drop-down has been opened.
    QCOMPARE(offered, (QStringList{QStringLiteral("调入仓库"), QStringLiteral("调出仓库"),
                                   QStringLiteral("单据编号"), QStringLiteral("经手人"),
                                   QStringLiteral("自定义单号"), QStringLiteral("摘要说明")}));
    struct Case {
        QString field, text;
        bool exact;
        QStringList expected;
    };
    // exact checks cbxLike, which asks for a whole-value match, as the two "仓" cases show. "%",
    // "0%" and "_" find only the note containing them literally, and the quoted text finds
    // nothing. Expected codes follow the order in which the bills were saved.
    const QList<Case> cases = {
        {"调出仓库", kSource, true, {toTarget, toThird}},
        {"调入仓库", kSource, true, {back}},
        {"调出仓库", QStringLiteral("仓"), true, {}}, // exact: the whole name
        {"调出仓库", QStringLiteral("仓"), false, {toTarget, toThird, back}},
        {"摘要说明", "'", false, {toTarget}},
        {"摘要说明", "0%", false, {toThird}},
        {"摘要说明", "%", false, {toThird}},
        {"摘要说明", "_", false, {back}},
        {"摘要说明", "' OR '1'='1", false, {}},
        {"摘要说明", "", false, {toTarget, toThird, back}}, // no condition at all
    };
    for (const Case& c : cases) {
        r.cbbField->setCurrentIndex(r.cbbField->findText(c.field));
        r.edtKey->setText(c.text);
        r.cbxLike->setChecked(c.exact);
        r.btnSearch->click();
        QCOMPARE(codes(r), c.expected);
    }
    // No search, including those with a quote, raised any message.
    QCOMPARE(prompts.messages().size(), 0);

    // The stock-take register searches by its warehouse.
    const QString countedTarget = stockTake(kTarget, "10", "9");
    const QString countedThird = stockTake(kThird, "0", "1");
    TfrmKCPD k(nullptr, kToday);
    k.show();
    k.cbbField->showPopup();
    k.cbbField->hidePopup();
    // The stock-take register offers five fields.
    QCOMPARE(k.cbbField->count(), 5);
    // "仓库名称" searches the stock-take's warehouse, CKNAME.
    k.cbbField->setCurrentIndex(k.cbbField->findText(QStringLiteral("仓库名称")));
    k.edtKey->setText(kThird);
    k.cbxLike->setChecked(true);
    k.btnSearch->click();
    QCOMPARE(codes(k), QStringList{countedThird});
    // An empty key lists every stock-take.
    k.edtKey->clear();
    k.btnSearch->click();
    QCOMPARE(codes(k), (QStringList{countedTarget, countedThird}));
    // Neither register offers settlement options.
    QVERIFY(!r.btnOvered && !r.btnNoOver && !k.btnOvered && !k.btnNoOver);
}

void TestRegisters2::captionsAndColumns() {
    transfer(kSource, kTarget, "1", "4");
    transfer(kSource, kThird, "2", "8");
    stockTake(kTarget, "10", "9");
    // A stored caption of DBBILL shows in the transfer register; one of BUSBILL does not.
    SaveFieldCaption(session->dm(), "DBBILL", "BILLNOTE", QStringLiteral("调货说明"), QString());
    // A caption stored for another table; BILLMAN keeps its own caption, checked below.
    SaveFieldCaption(session->dm(), "BUSBILL", "BILLMAN", QStringLiteral("业务员"), QString());
    ScriptedPrompter prompts;
    TfrmCKDB t(nullptr, kToday);
    t.show();
    TfrmKCPD k(nullptr, kToday);
    k.show();
    // Finds a grid column by field name and returns its header caption.
    const auto captionOf = [](DataGrid* g, const char* field) { return g->caption(g->columnOf(field)); };
    QCOMPARE(t.windowTitle(), QStringLiteral("仓库调货管理"));
    QCOMPARE(t.objectName(), QStringLiteral("frmCKDB"));
    QCOMPARE(k.windowTitle(), QStringLiteral("仓库盘点管理"));
    QCOMPARE(k.objectName(), QStringLiteral("frmKCPD"));
    QCOMPARE(captionOf(t.DBGridMain, "BILLNOTE"), QStringLiteral("调货说明"));
    QCOMPARE(captionOf(t.DBGridMain, "BILLMAN"), QStringLiteral("经手人"));
    QCOMPARE(captionOf(t.DBGridMain, "OUTCK"), QStringLiteral("调出仓库"));
    QCOMPARE(captionOf(t.DBGridMain, "INCK"), QStringLiteral("调入仓库"));
    QCOMPARE(captionOf(k.DBGridMain, "CKNAME"), QStringLiteral("盘点仓库"));
    QCOMPARE(captionOf(k.DBGridDetail, "SPSYSQTY"), QStringLiteral("系统库存"));
    QCOMPARE(captionOf(k.DBGridDetail, "SPPDQTY"), QStringLiteral("本次实际库存"));
    QCOMPARE(captionOf(k.DBGridDetail, "SPQTY"), QStringLiteral("损溢数量"));
    // The transfer list sums its money and quantity over every bill.
    DataGridModel* m = t.DBGridMain->dataModel();
    // Footers sum only the transfers: money 4 + 8 = 12, quantity 1 + 2 = 3. The stock-take is in
    // another table.
    QCOMPARE(m->footerValue(m->columnOf("BILLMONEY")).value<Decimal>(), dec("12"));
    QCOMPARE(m->footerValue(m->columnOf("BILLQTY")).value<Decimal>(), dec("3"));
    // The detail grid shows its SH column.
    QVERIFY(t.DBGridDetail->isColumnVisible(t.DBGridDetail->columnOf("SH")));
}

void TestRegisters2::printMarksTheBill() {
    const QString t = transfer(kSource, kTarget, "1", "4");
    const QString p = stockTake(kTarget, "10", "9");
    ScriptedPrompter prompts;
    TfrmCKDB transfers(nullptr, kToday);
    transfers.show();
    TfrmKCPD counts(nullptr, kToday);
    counts.show();
    QStringList previews;
    // The script works the report window and its preview each time one runs modally.
    cltest::ModalScript<printing::TfrmBillReport, printing::TfrmReportPreview> script;
    // The report window: preview its first template.
    script.on<printing::TfrmBillReport>() = [&](printing::TfrmBillReport& w) {
        // Accepts the report window and returns its result as the modal run's result.
        w.btnYes->click();
        return w.result();
    };
    script.on<printing::TfrmReportPreview>() = [&](printing::TfrmReportPreview& preview) {
        previews << preview.windowTitle();
        // The preview records its title and emits printed, then returns 0; the checks below find
        // ISPRINT set on the bill.
        Q_EMIT preview.printed();
        return 0;
    };
    // Routes modal runs through the script for the rest of this test.
    ScopedDialogRunner runner(script.runner());
    QVERIFY(transfers.positionOn(t));
    transfers.btnPrint->click();
    QVERIFY(counts.positionOn(p));
    counts.btnPrint->click();
    // One preview per print, with no message raised along the way.
    QCOMPARE(previews.size(), 2);
    QCOMPARE(cltest::messageTexts(prompts), QStringList());
    QCOMPARE(session->count("SELECT COUNT(*) FROM DBBILL WHERE ISPRINT = TRUE AND BILLCODE = :c", {{"c", t}}),
             1);
    QCOMPARE(session->count("SELECT COUNT(*) FROM PDBILL WHERE ISPRINT = TRUE AND BILLCODE = :c", {{"c", p}}),
             1);
    // The list shows the mark.
    QVERIFY(transfers.positionOn(t));
    const int row = transfers.DBGridMain->currentRow();
    QVERIFY(transfers.DBGridMain->dataModel()->value(row, "ISPRINT").toBool());
}

void TestRegisters2::menuEntriesOpenRegisters() {
    // The bill entries first registered by the bill windows are taken over by the registers.
    PageRegistry registry;
    // Bill pages alone leave mmCKDB without a page. Registering the register pages afterwards
    // gives the entry one.
    registerBillPages(registry);
    QVERIFY(!bool(registry.named("mmCKDB").page));
    registerRegisterPages(registry);
    struct Case {
        const char* entry;
        const char* className;
        QString title;
    };
    for (const Case& c : {Case{"mmCKDB", "TfrmCKDB", QStringLiteral("仓库调货管理")},
                          Case{"mmCKPD", "TfrmKCPD", QStringLiteral("仓库盘点管理")}}) {
        QVERIFY(bool(registry.named(c.entry).page));
        // The page factory is called with no parent; the unique_ptr owns the widget.
        std::unique_ptr<QWidget> page(registry.named(c.entry).page(nullptr));
        QVERIFY(page->inherits(c.className));
        QCOMPARE(page->windowTitle(), c.title);
        auto* r = qobject_cast<TfrmBillRegister*>(page.get());
        QVERIFY(r);
        // Each register's module name is its menu entry's name.
        QCOMPARE(r->texts().moduleName, QString::fromLatin1(c.entry));
    }
}

QTEST_MAIN(TestRegisters2)
#include "tst_registers2.moc"
