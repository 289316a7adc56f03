// The warehouse transfer bill on a real account set: the audit moves the goods into the receiving
// warehouse at the moving-average cost and out of the issuing one at unchanged cost, and
// cancelling it restores both; product entry needs both warehouses (issuing first) and takes the
// issuing warehouse's cost; the line arithmetic forwards and backwards; the validation order with
// the same-warehouse refusal at save time; a stored bill edited and viewed; print and menu entry.
#include "app/bills/BillPages.h"
#include "app/bills/Unit_CKDBBill.h"
#include "app/forms/base/PageRegistry.h"
#include "app/forms/base/UnitBaseInputForm.h"
#include "app/pickers/Unit_SelectEmp.h"
#include "app/pickers/Unit_SelectSp.h"
#include "core/ScriptedPrompter.h"
#include "core/SysSet.h"
#include "data/UnitDm.h"
#include "data/bills/BillStore.h"
#include "support/PageHelpers.h"
#include "support/PrintScript.h"
#include "support/WindowTest.h"
#include "ui/BillGridLayoutFile.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace cl;
using Fixture = cltest::WindowTest<TfrmSelectSp, TfrmSelectEmp, TfrmCKDBBill>;

namespace {
// The issuing warehouse, also set as the default warehouse, so a new bill preselects it on the
// issuing side.
const QString kOut = QStringLiteral("总仓");
// The receiving warehouse. A new bill leaves the receiving side empty, so tests must choose it.
const QString kIn = QStringLiteral("门店仓");

// findText returns -1 for a name not in the list, and index -1 clears the selection.
void choose(TComboBox* combo, const QString& name) {
    combo->setCurrentIndex(combo->findText(name));
}
} // namespace

// The fixture scripts the product picker, the employee picker and the transfer bill itself. Each
// test function starts from init's seed: P1 with 30 at 4 in the issuing warehouse and 10 at 6 in
// the receiving one.
class TestTransfer : public QObject, Fixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void auditMovesCostAndCancelRestores();
    void productEntryNeedsBothWarehouses();
    void lineArithmetic_data();
    void lineArithmetic();
    void validationOrder();
    void editAndViewStoredBill();
    void printAndMenuEntry();

public:
    // One stock row's quantity and cost. operator== and the QTest::toString specialisation let
    // QCOMPARE compare two rows and print them as "qty @ price" on failure.
    struct Stock {
        Decimal qty, price;
        bool operator==(const Stock& o) const { return qty == o.qty && price == o.price; }
    };

private:
    std::unique_ptr<TfrmCKDBBill> shownNewForm();
    Stock stock(const QString& ck, const QString& code);
};

namespace QTest {
// Declared here, ahead of the test functions that compare Stock values, and defined after stock().
// QTest deletes the returned string with delete[], which is why the definition returns a qstrdup
// copy.
template <> char* toString(const TestTransfer::Stock& s);
}

void TestTransfer::initTestCase() {
    QVERIFY(openSession(QStringLiteral("调货单账套")));
}

// Both warehouses are seeded. P1 has barcode 6901, entry price 4.5 and note 易碎; its stock costs (4
// issuing, 6 receiving) differ from that entry price, so a test can tell which one a line took.
void TestTransfer::init() {
    for (const char* t : {"DBBILL_2", "DBBILL", "STOCKINFO", "ZLSPINFO", "ZLCKINFO", "ZLEMPLOYEE"})
        session->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    for (const QString& ck : {kOut, kIn})
        session->exec("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES (:n, TRUE)", {{"n", ck}});
    session->exec("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSTATE) VALUES ('E1', '张三', TRUE)");
    session->exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPKG, SPDW, SPSN, SPINPRICE, SPOUTPRICE, SPNOTE, "
                  "SPSTATE) VALUES ('P1', '螺丝刀', '10mm', '把', '6901', 4.5, 9, '易碎', TRUE)");
    // Issuing warehouse: 30 at 4.0000; receiving warehouse: 10 at 6.0000.
    session->exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY, SPPRICE) VALUES (:w, 'P1', 30, 4)",
                  {{"w", kOut}});
    session->exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY, SPPRICE) VALUES (:w, 'P1', 10, 6)",
                  {{"w", kIn}});
    beginTest();
    QFile::remove(BillGridLayoutFile::pathFor(session->dm().programDir().gridDbDir(), "frmCKDBBill"));
    SysSettings& s = session->dm().settings();
    s.defaultEmp = QStringLiteral("张三");
    s.defaultCK = kOut;
    s.saveAndSh = false;
    s.savedPopPrint = false;
    // When false, a product added to the bill takes its entry price 4.5 (seen as 4.50 in the edit
    // test). When true, it takes the issuing warehouse's cost 4. iStockTip off means no over-stock
    // question unless a test enables it.
    s.iInPriceInCos = false;
    s.iStockTip = false;
    s.priceSet = s.countSet = s.moneySet = QStringLiteral("0.00");
}

void TestTransfer::cleanup() {
    endTest();
}

std::unique_ptr<TfrmCKDBBill> TestTransfer::shownNewForm() {
    auto f = std::make_unique<TfrmCKDBBill>();
    f->openNew();
    f->show();
    QApplication::setActiveWindow(f.get());
    return f;
}

// Two single-value queries on the same warehouse and product key build the pair.
TestTransfer::Stock TestTransfer::stock(const QString& ck, const QString& code) {
    const QVariantMap p{{"w", ck}, {"c", code}};
    return {
        session->scalar("SELECT SPQTY FROM STOCKINFO WHERE CKNAME=:w AND SPCODE=:c", p).value<Decimal>(),
        session->scalar("SELECT SPPRICE FROM STOCKINFO WHERE CKNAME=:w AND SPCODE=:c", p).value<Decimal>()};
}

namespace QTest {
template <> char* toString(const TestTransfer::Stock& s) {
    return qstrdup(qPrintable(s.qty.toString() + " @ " + s.price.toString()));
}
} // namespace QTest

// ------------------------------------------------------------------ audit and cancel

void TestTransfer::auditMovesCostAndCancelRestores() {
    // The immediate audit is answered yes. The line is 10 at 4 = 40, which feeds the receiving
    // warehouse's moving average, while the issuing warehouse keeps its cost of 4.
    ScriptedPrompter prompts;
    prompts.pushAnswer(true); // audit now
    auto f = shownNewForm();
    QCOMPARE(f->windowTitle(), QStringLiteral("新建调货单"));
    QVERIFY(f->edtCode->text().startsWith("DB."));
    // Goods leave the default warehouse unless another is chosen; where they go is chosen.
    QCOMPARE(f->cbbOutStock->currentText(), kOut);
    QCOMPARE(f->cbbInStock->currentText(), QString());
    choose(f->cbbInStock, kIn);
    f->FillSpToGrid(kOut, {*billform::productByCode(session->dm().conn(), "P1")});
    // The quantity is entered before the price, and the amount and both totals still end at 10 × 4
    // = 40.
    f->strGrid->setCell(0, 9, "10");
    f->strGrid->setCell(0, 8, "4");
    QCOMPARE(f->strGrid->shownText(0, 10), QString("40.00"));
    QCOMPARE(f->edtSumMoney->text(), QString("40.00"));
    QCOMPARE(f->edtSumQty->text(), QString("10.00"));
    QCOMPARE(f->btnSaveClick(), TfrmBaseBillForm::SaveResult::Saved);
    QVERIFY2(f->isAuditedStampShown(), qPrintable(cltest::messageTexts(prompts).join('|')));
    const QString code = f->edtCode->text();
    // (10 x 6 + 40) / 20 = 5 in the receiving warehouse; the issuing one loses 10 at its cost.
    QCOMPARE(stock(kIn, "P1"), (Stock{Decimal::fromInt(20), Decimal::fromInt(5)}));
    QCOMPARE(stock(kOut, "P1"), (Stock{Decimal::fromInt(20), Decimal::fromInt(4)}));
    QCOMPARE(session->text("SELECT INCK FROM DBBILL WHERE BILLCODE=:c", {{"c", code}}).trimmed(), kIn);
    QCOMPARE(session->text("SELECT OUTCK FROM DBBILL WHERE BILLCODE=:c", {{"c", code}}).trimmed(), kOut);
    QCOMPARE(
        session->scalar("SELECT BILLMONEY FROM DBBILL WHERE BILLCODE=:c", {{"c", code}}).value<Decimal>(),
        Decimal::fromInt(40));

    // Cancelling restores both rows exactly, receiving cost included: 10 at 6 and 30 at 4.
    bills::BillStore(session->dm()).cancelAudit(BillKind::Transfer, code);
    QCOMPARE(stock(kIn, "P1"), (Stock{Decimal::fromInt(10), Decimal::fromInt(6)}));
    QCOMPARE(stock(kOut, "P1"), (Stock{Decimal::fromInt(30), Decimal::fromInt(4)}));

    // Into a warehouse where the product has no stock row: its cost is the line's unit price.
    session->exec("DELETE FROM STOCKINFO WHERE CKNAME=:w", {{"w", kIn}});
    // The same bill is audited again after its cancel. With no receiving row, the result is 10 at
    // the line price 4.
    bills::BillStore(session->dm()).audit(BillKind::Transfer, code);
    QCOMPARE(stock(kIn, "P1"), (Stock{Decimal::fromInt(10), Decimal::fromInt(4)}));
    f->close();
}

// ------------------------------------------------------------------ product entry

void TestTransfer::productEntryNeedsBothWarehouses() {
    // The picker count shows that a missing warehouse stops product entry before the picker opens,
    // whether by picking or by scanning. The issuing warehouse is checked first.
    ScriptedPrompter prompts;
    int pickers = 0;
    dialogs->on<TfrmSelectSp>() = [&](TfrmSelectSp& w) {
        ++pickers;
        cltest::selectRow(w.DBGrid, "SPCODE", "P1");
        w.btnSelectClick();
        return 1;
    };
    // Cost pricing is turned on, so the picked line takes the issuing warehouse's cost 4 instead
    // of the entry price 4.5.
    session->dm().settings().iInPriceInCos = true;
    auto f = shownNewForm();
    f->cbbOutStock->setCurrentIndex(-1);
    f->selectProducts();
    QCOMPARE(cltest::messageTexts(prompts), QStringList{QStringLiteral("请选择调出仓库。")});
    f->cbbOutStock->hidePopup();
    choose(f->cbbOutStock, kOut);
    prompts.clear();
    f->edtSN->setText("6901");
    f->scanBarcode();
    QCOMPARE(cltest::messageTexts(prompts), QStringList{QStringLiteral("请选择调入仓库。")});
    f->cbbInStock->hidePopup();
    QCOMPARE(pickers, 0);
    choose(f->cbbInStock, kIn);
    prompts.clear();
    // The picker fills the line at the selected cell; selecting row 0 puts P1 on the first line.
    f->strGrid->selectCell(0, 1);
    f->selectProducts();
    QCOMPARE(pickers, 1);
    // The issuing warehouse's cost, quantity 1, the product's note; the cursor on the quantity.
    QCOMPARE(f->strGrid->shownText(0, 8), QString("4.00"));
    QCOMPARE(f->strGrid->shownText(0, 9), QString("1.00"));
    QCOMPARE(f->strGrid->shownText(0, 10), QString("4.00"));
    QCOMPARE(f->strGrid->shownText(0, 11), QStringLiteral("易碎"));
    QCOMPARE(f->strGrid->currentColumn(), 9);
    // A scan of a product on the bill adds one.
    f->edtSN->setText("6901");
    f->scanBarcode();
    QCOMPARE(f->strGrid->shownText(0, 9), QString("2.00"));
    QCOMPARE(f->strGrid->shownText(0, 10), QString("8.00"));
    QVERIFY(cltest::messageTexts(prompts).isEmpty());
    f->close();
}

// ------------------------------------------------------------------ arithmetic

void TestTransfer::lineArithmetic_data() {
    // Rows in the table: "forward" gives 2.5 × 4 = 10. Typing 50 into the amount with quantity 4
    // gives a unit price of 50 / 4 = 12.50. Quantity 0 with amount 30 turns the quantity into 1
    // and the price into 30. A quantity "-" stays as typed, and the price keeps 1.00 while the
    // amount shows 30.00.
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("amount"); // typed into the amount column; empty: forward only
    QTest::addColumn<QString>("wantPrice");
    QTest::addColumn<QString>("wantQty");
    QTest::addColumn<QString>("wantAmount");
    QTest::newRow("forward") << "2.5"
                             << "4"
                             << ""
                             << "2.50"
                             << "4.00"
                             << "10.00";
    QTest::newRow("amount 50 over 4") << "1"
                                      << "4"
                                      << "50"
                                      << "12.50"
                                      << "4.00"
                                      << "50.00";
    QTest::newRow("quantity 0 becomes 1") << "1"
                                          << "0"
                                          << "30"
                                          << "30.00"
                                          << "1.00"
                                          << "30.00";
    QTest::newRow("quantity not a number: left as typed") << "1"
                                                          << "-"
                                                          << "30"
                                                          << "1.00"
                                                          << "-"
                                                          << "30.00";
}

// The line gets code and name by hand, without the picker. The current cell is moved to each
// column before typing into it, and the typed column decides which of the other values is
// recomputed.
void TestTransfer::lineArithmetic() {
    QFETCH(QString, price);
    QFETCH(QString, qty);
    QFETCH(QString, amount);
    QFETCH(QString, wantPrice);
    QFETCH(QString, wantQty);
    QFETCH(QString, wantAmount);
    ScriptedPrompter prompts;
    auto f = shownNewForm();
    f->strGrid->setCell(0, 1, "P1");
    f->strGrid->setCell(0, 2, QStringLiteral("螺丝刀"));
    f->strGrid->setCell(0, 8, price);
    f->strGrid->selectCell(0, 9);
    f->strGrid->setCell(0, 9, qty);
    if (!amount.isEmpty()) {
        f->strGrid->selectCell(0, 10);
        f->strGrid->setCell(0, 10, amount);
    }
    QCOMPARE(f->strGrid->shownText(0, 8), wantPrice);
    QCOMPARE(f->strGrid->shownText(0, 9), wantQty);
    QCOMPARE(f->strGrid->shownText(0, 10), wantAmount);
    QVERIFY(prompts.messages().isEmpty());
    f->close();
}

// ------------------------------------------------------------------ validation

void TestTransfer::validationOrder() {
    // The checks run in this order: code, employee (which opens the picker once), receiving
    // warehouse, issuing warehouse, the same warehouse on both sides, lines. Each refusal must be
    // the only message and carry the title 系统警告.
    ScriptedPrompter prompts;
    int employeePickers = 0;
    dialogs->on<TfrmSelectEmp>() = [&](TfrmSelectEmp&) {
        ++employeePickers;
        return 0;
    };
    auto f = shownNewForm();
    const auto stopsWith = [&](const QString& text) {
        prompts.clear();
        const bool stopped = f->btnSaveClick() == TfrmBaseBillForm::SaveResult::Stopped;
        f->cbbInStock->hidePopup();
        f->cbbOutStock->hidePopup();
        const bool said = prompts.messages().size() == 1 && prompts.last().text == text &&
                          prompts.last().title == QStringLiteral("系统警告");
        if (!stopped || !said) qWarning() << "expected" << text << "got" << cltest::messageTexts(prompts);
        return stopped && said;
    };
    const QString code = f->edtCode->text();
    f->edtCode->clear();
    QVERIFY(stopsWith(QStringLiteral("单据编号不能为空。")));
    f->edtCode->setText(code);
    f->edtEmp->clear();
    QVERIFY(stopsWith(QStringLiteral("请选择经手人。")));
    QCOMPARE(employeePickers, 1);
    f->edtEmp->setText(QStringLiteral("张三"));
    QVERIFY(stopsWith(QStringLiteral("请选择调入仓库")));
    choose(f->cbbInStock, kIn);
    f->cbbOutStock->setCurrentIndex(-1);
    QVERIFY(stopsWith(QStringLiteral("请选择调出仓库")));
    // The same warehouse on both sides is accepted when chosen and refused at save time.
    choose(f->cbbOutStock, kIn);
    QCOMPARE(f->cbbOutStock->currentText(), kIn);
    QVERIFY(stopsWith(QStringLiteral("调出与调入仓库不能相同")));
    choose(f->cbbOutStock, kOut);
    QVERIFY(stopsWith(TfrmCKDBBill::IncompleteLinesText)); // no line
    // A code without name, price, quantity: the refusal names the first blank cell of the row
    // and puts the cursor there.
    f->strGrid->setCell(3, 1, "P1");
    f->strGrid->selectCell(0, 1);
    QVERIFY(stopsWith(TfrmCKDBBill::IncompleteLinesText + QStringLiteral("\n第4行的“商品名称”没有填写。")));
    QCOMPARE(f->strGrid->currentRow(), 3);
    QCOMPARE(f->strGrid->currentColumn(), 2);
    f->strGrid->setCell(3, 2, QStringLiteral("螺丝刀"));
    QVERIFY(stopsWith(TfrmCKDBBill::IncompleteLinesText + QStringLiteral("\n第4行的“单价”没有填写。")));
    QCOMPARE(f->strGrid->currentColumn(), 8);

    // With iStockTip, a line beyond the issuing warehouse's stock asks; "否" stores nothing.
    session->dm().settings().iStockTip = true;
    f->strGrid->setCell(3, 8, "4");
    f->strGrid->setCell(3, 9, "31");
    prompts.clear();
    prompts.pushAnswer(false);
    QCOMPARE(f->btnSaveClick(), TfrmBaseBillForm::SaveResult::Stopped);
    QCOMPARE(
        cltest::messageTexts(prompts),
        QStringList{QStringLiteral("商品【P1】的当前出库数量大于该商品的库存数量，是否继续保存该单据？\n"
                                   "商品名称：螺丝刀，当前库存：30.00，本单出库数量：31.00")});
    QCOMPARE(session->count("SELECT COUNT(*) FROM DBBILL"), 0);
    f->close();
}

// ------------------------------------------------------------------ edit and view

void TestTransfer::editAndViewStoredBill() {
    // The bill is saved unaudited with 3 at P1's entry price 4.5 = 13.50. It is then reopened for
    // editing, changed to 5 and saved again, so the store holds 5 × 4.5 = 22.5. Finally it is
    // audited and opened read-only with its save button disabled.
    QString code;
    {
        ScriptedPrompter prompts;
        prompts.pushAnswer(false); // no audit yet
        auto f = shownNewForm();
        choose(f->cbbOutStock, kOut);
        choose(f->cbbInStock, kIn);
        f->edtNote->setText(QStringLiteral("补货"));
        f->edtMyCode->setText("M-7");
        f->FillSpToGrid(kOut, {*billform::productByCode(session->dm().conn(), "P1")});
        f->strGrid->setCell(0, 9, "3");
        f->strGrid->setCell(0, 11, QStringLiteral("加急"));
        QCOMPARE(f->btnSaveClick(), TfrmBaseBillForm::SaveResult::Saved);
        code = f->edtCode->text();
        f->close();
    }
    QCOMPARE(stock(kIn, "P1").qty, Decimal::fromInt(10)); // saving moves nothing
    {
        ScriptedPrompter prompts;
        TfrmCKDBBill f;
        QVERIFY(f.openEdit(code));
        QCOMPARE(f.windowTitle(), QStringLiteral("编辑调货单"));
        QCOMPARE(f.cbbOutStock->currentText(), kOut);
        QCOMPARE(f.cbbInStock->currentText(), kIn);
        QCOMPARE(f.edtNote->text(), QStringLiteral("补货"));
        QCOMPARE(f.edtMyCode->text(), QString("M-7"));
        QCOMPARE(f.strGrid->shownText(0, 8), QString("4.50"));
        QCOMPARE(f.strGrid->shownText(0, 9), QString("3.00"));
        QCOMPARE(f.strGrid->shownText(0, 10), QString("13.50"));
        QCOMPARE(f.strGrid->shownText(0, 11), QStringLiteral("加急"));
        // The empty row after the last line still shows its row number.
        QCOMPARE(f.strGrid->shownText(1, 0), QString("2"));
        QCOMPARE(f.edtSumMoney->text(), QString("13.50"));
        f.strGrid->setCell(0, 9, "5");
        prompts.pushAnswer(false);
        QCOMPARE(f.btnSaveClick(), TfrmBaseBillForm::SaveResult::Saved);
    }
    QCOMPARE(session->scalar("SELECT SPQTY FROM DBBILL_2 WHERE BILLCODE=:c", {{"c", code}}).value<Decimal>(),
             Decimal::fromInt(5));
    QCOMPARE(
        session->scalar("SELECT BILLMONEY FROM DBBILL WHERE BILLCODE=:c", {{"c", code}}).value<Decimal>(),
        *Decimal::parse("22.5"));
    bills::BillStore(session->dm()).audit(BillKind::Transfer, code);
    TfrmCKDBBill v;
    QVERIFY(v.openView(code));
    QCOMPARE(v.windowTitle(), QStringLiteral("查看调货单"));
    QVERIFY(v.isAuditedStampShown());
    QVERIFY(!v.btnSave->isEnabled());
    QCOMPARE(v.edtSumQty->text(), QString("5.00"));
}

// The audit answer is queued after PrintScript exists, and the save prints once. The print button
// adds a second job for the same code, with no error messages. The menu entry mmCKDB must exist
// and open a new bill whose FOpt is 0 and whose code starts with "DB.".
void TestTransfer::printAndMenuEntry() {
    // With SavedPopPrint the save prints the stored bill through the report window of its kind,
    // which marks it printed; "打印" prints it again.
    ScriptedPrompter prompts;
    session->dm().settings().savedPopPrint = true;
    auto f = shownNewForm();
    choose(f->cbbOutStock, kOut);
    choose(f->cbbInStock, kIn);
    f->FillSpToGrid(kOut, {*billform::productByCode(session->dm().conn(), "P1")});
    cltest::PrintScript print;
    prompts.pushAnswer(false); // no audit now
    QCOMPARE(f->btnSaveClick(), TfrmBaseBillForm::SaveResult::Saved);
    const QString code = f->edtCode->text();
    QCOMPARE(print.jobs, QStringList{code});
    QCOMPARE(
        session->count("SELECT COUNT(*) FROM DBBILL WHERE ISPRINT = TRUE AND BILLCODE = :c", {{"c", code}}),
        1);
    f->btnPrint->click();
    QCOMPARE(print.jobs, (QStringList{code, code}));
    QCOMPARE(prompts.texts(ScriptedPrompter::Kind::Error), QStringList());
    f->close();

    PageRegistry registry;
    registerBillPages(registry);
    QVERIFY(bool(registry.named("mmCKDB")));
    QString opened;
    dialogs->on<TfrmCKDBBill>() = [&](TfrmCKDBBill& bill) {
        opened = bill.windowTitle() + "|" + QString::number(bill.FOpt()) + "|" + bill.edtCode->text();
        return 0;
    };
    registry.named("mmCKDB").action(nullptr);
    QVERIFY2(opened.startsWith(QStringLiteral("新建调货单|0|DB.")), qPrintable(opened));
}

QTEST_MAIN(TestTransfer)
#include "tst_transfer.moc"
