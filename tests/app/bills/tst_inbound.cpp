// The inbound bill on a real account set with the real pickers, worked through the modal seam:
// a three-line bill typed with the keyboard only from the first cell to the save and audit (Enter
// order, amounts, totals, stock and cost), the line arithmetic and its backward computation from
// a typed amount, the one-key and bill discounts, the recent-price window, copying lines from an
// outbound bill with their cost snapshot, the validation messages, editing and viewing a stored
// bill, printing and the menu entry.
#include "app/bills/BillPages.h"
#include "app/bills/Unit_CKJHBill.h"
#include "app/forms/base/PageRegistry.h"
#include "app/forms/base/UnitBaseInputForm.h"
#include "app/masterdata/Unit_KgPinPaiColor.h"
#include "app/pickers/Unit_QueryPrice.h"
#include "app/pickers/Unit_SelectCustom.h"
#include "app/pickers/Unit_SelectDBill.h"
#include "app/pickers/Unit_SelectEmp.h"
#include "app/pickers/Unit_SelectSp.h"
#include "core/ScriptedPrompter.h"
#include "core/SysSet.h"
#include "data/UnitDm.h"
#include "data/bills/BillStore.h"
#include "support/PageHelpers.h"
#include "support/WindowTest.h"
#include "ui/BillGridLayoutFile.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace cl;
using Kind = ScriptedPrompter::Kind;
using Fixture = cltest::WindowTest<TfrmSelectCustom, TfrmGroup, TfrmSelectSp, TfrmQueryPrice, TfrmSelectDBill,
                                   TfrmSelectEmp, TfrmCKJHBill>;

namespace {

// One name serves the warehouse row, the default-warehouse setting, the stock row and the
// stored-bill checks.
const QString kWarehouse = QStringLiteral("一号仓");

// Dereferences the parse result unchecked; it is only given literals that parse.
Decimal dec(const char* text) {
    return *Decimal::parse(QString::fromLatin1(text));
}

} // namespace

// The fixture lists every window type this test scripts. dialogs->on<T>() sets the handler that
// stands for the user of a modal window of type T, and its return value is the dialog's result;
// dialogs->opened records the windows shown.
class TestInbound : public QObject, Fixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void keyboardOnlyBillSavedAndAudited();
    void lineArithmetic_data();
    void lineArithmetic();
    void backwardFromAmountComputesOnlyTheCurrentRow();
    void discountsAndPayable();
    void settledFlagAtAudit_data();
    void settledFlagAtAudit();
    void recentPriceFillsTheUnitPrice();
    void copyFromOutboundKeepsCostSnapshot();
    void validationMessages();
    void editAndViewStoredBill();
    void storedValuesSurviveAnEdit();
    void discountKeptUnderCoarseQuantityFormat();
    void partnerSplitAtFirstParenthesis();
    void printAndMenuEntry();

private:
    // The window is opened as a new bill before it is shown, and it is made the active window so
    // that the focus widget, and with it type() and enter(), reach its cells.
    std::unique_ptr<TfrmCKJHBill> shownNewForm();
    // The keys go to the widget that has the focus (the open cell editor in the grid).
    void type(const QString& text);
    // Presses Return on the focus widget, which moves the grid cursor along the Enter order or
    // opens the picker of the focused box.
    void enter();
    // Partner K1, inbound type, the warehouse: what every save needs.
    void fillHeader(TfrmCKJHBill& f);
    // Writes straight into the cells, without pickers or keys: 1 code, 2 a name built from the
    // code, 8 price, 9 quantity, 10 discount (1 unless given).
    void putLine(TfrmCKJHBill& f, int row, const QString& code, const QString& price, const QString& qty,
                 const QString& jk = "1");
    int count(const QString& sql, const QVariantMap& p = {}) { return session->count(sql, p); }
    // The scalar is read as a Decimal, so comparisons keep every stored place.
    Decimal number(const QString& sql, const QVariantMap& p = {}) {
        return session->scalar(sql, p).value<Decimal>();
    }
};

void TestInbound::initTestCase() {
    // If the named account set does not open, every test fails at this step.
    QVERIFY(openSession(QStringLiteral("入库单账套")));
}

// Empties the line table before the bill headers, then the stock and master data, so each test
// starts from the same few rows.
void TestInbound::init() {
    for (const char* t :
         {"BUSBILL_2", "BUSBILL", "STOCKINFO", "ZLSPINFO", "ZLCKINFO", "ZLEMPLOYEE", "ZLCUSTOM", "ZLTYPE"})
        session->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    session->exec("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES (:n, TRUE)", {{"n", kWarehouse}});
    session->exec("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSTATE) VALUES ('E1', '张三', TRUE)");
    session->exec("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSMAN, CUSADDR, CUSPHONE, CUSSTATE) "
                  "VALUES ('K1', '甲公司', '王经理', '东街1号', '555', TRUE)");
    // The inbound type offered by the type picker and checked at save; the second row is the
    // payment kind used in editAndViewStoredBill.
    session->exec("INSERT INTO ZLTYPE (TYPENAME, \"TYPE\") VALUES ('采购入库', 10)");
    session->exec("INSERT INTO ZLTYPE (TYPENAME, \"TYPE\") VALUES ('现金', 7)");
    // The purchase prices 4.5, 6 and 3.25 are the values that reach column 14 and SPINPRICE in the
    // keyboard test.
    const QList<QStringList> products = {
        {"P1", "螺丝刀", "4.5"}, {"P2", "扳手", "6"}, {"P3", "钳子", "3.25"}};
    for (const QStringList& p : products)
        session->exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPKG, SPDW, SPINPRICE, SPOUTPRICE, SPSTATE) "
                      "VALUES (:c, :n, '10mm', '把', :ip, 9, TRUE)",
                      {{"c", p[0]}, {"n", p[1]}, {"ip", QVariant::fromValue(*Decimal::parse(p[2]))}});
    // P1 is in stock already: 10 at 5.0000.
    session->exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY, SPPRICE) VALUES (:w, 'P1', 10, 5)",
                  {{"w", kWarehouse}});
    // Called once the seed rows are in place.
    beginTest();
    // Removes this form's saved grid layout, so every test sees the default columns that the
    // column numbers used here rely on.
    QFile::remove(BillGridLayoutFile::pathFor(session->dm().programDir().gridDbDir(), "frmCKJHBill"));
    SysSettings& s = session->dm().settings();
    s.defaultEmp = QStringLiteral("张三");
    s.defaultCK = kWarehouse;
    // With these flags off, a save asks whether to audit and shows no print prompt; the tests
    // answer that question through pushAnswer.
    s.manType = false;
    s.saveAndSh = false;
    s.savedPopPrint = false;
    s.iInPriceInCos = false;
    // Every format is 0.00, which is why shown amounts and totals read like 24.00.
    s.priceSet = s.countSet = s.moneySet = QStringLiteral("0.00");
}

void TestInbound::cleanup() {
    endTest();
}

std::unique_ptr<TfrmCKJHBill> TestInbound::shownNewForm() {
    auto f = std::make_unique<TfrmCKJHBill>();
    f->openNew();
    f->show();
    QApplication::setActiveWindow(f.get());
    return f;
}

// A failed QVERIFY2 returns only from this helper; the test is marked failed and carries on to its
// next check.
void TestInbound::type(const QString& text) {
    QWidget* w = QApplication::focusWidget();
    QVERIFY2(w, "no widget has the focus");
    QTest::keyClicks(w, text);
}

void TestInbound::enter() {
    QWidget* w = QApplication::focusWidget();
    QVERIFY2(w, "no widget has the focus");
    QTest::keyClick(w, Qt::Key_Return);
}

// The warehouse is not set here: it comes from the default-warehouse setting made in init().
void TestInbound::fillHeader(TfrmCKJHBill& f) {
    pickers::PickedPartner k1{"K1", QStringLiteral("甲公司"), QStringLiteral("东街1号"), "555",
                              QStringLiteral("王经理")};
    f.setPartner(k1);
    f.edtShType->setText(QStringLiteral("采购入库"));
}

void TestInbound::putLine(TfrmCKJHBill& f, int row, const QString& code, const QString& price,
                          const QString& qty, const QString& jk) {
    // Because the cells are set directly, no product picker opens and column 14 stays empty unless
    // a test fills it.
    f.strGrid->setCell(row, 1, code);
    f.strGrid->setCell(row, 2, QStringLiteral("商品") + code);
    f.strGrid->setCell(row, 8, price);
    f.strGrid->setCell(row, 9, qty);
    f.strGrid->setCell(row, 10, jk);
}

// ------------------------------------------------------------------ keyboard entry

void TestInbound::keyboardOnlyBillSavedAndAudited() {
    // Collects every message and question the window shows, and answers questions from a queue
    // filled with pushAnswer.
    ScriptedPrompter prompts;
    // The partner picker chooses K1 and confirms.
    dialogs->on<TfrmSelectCustom>() = [](TfrmSelectCustom& w) {
        cltest::selectRow(w.DBGrid, "CUSCODE", "K1");
        w.btnSelectClick();
        return 1;
    };
    dialogs->on<TfrmGroup>() = [](TfrmGroup& w) {
        cltest::selectRow(w.DBGrid, "TYPENAME", QStringLiteral("采购入库"));
        w.BitBtn1Click();
        return 1;
    };
    QStringList offered;
    // Records the codes the product picker offers each time it opens, then takes the first row.
    dialogs->on<TfrmSelectSp>() = [&](TfrmSelectSp& w) {
        QStringList codes;
        for (int r = 0; r < w.DBGrid->dataModel()->rowCount(); ++r)
            codes << w.DBGrid->dataModel()->value(r, "SPCODE").toString();
        offered << codes.join(',');
        w.DBGrid->selectRow(0);
        w.btnSelectClick();
        return 1;
    };

    // The new window must already hold the defaults: warehouse, handler and a number with the RK.
    // prefix.
    auto f = shownNewForm();
    QCOMPARE(f->windowTitle(), QStringLiteral("新建入库单"));
    QCOMPARE(f->cbbStock->currentText(), kWarehouse); // the default warehouse
    QCOMPARE(f->edtEmp->text(), QStringLiteral("张三"));
    QVERIFY(f->edtCode->text().startsWith("RK."));

    // The partner box takes no typing; Enter opens the picker, which fills the contact fields.
    f->edtCustom->setFocus();
    // The typed letters are refused, so the partner can only come from the picker.
    type("abc");
    QCOMPARE(f->edtCustom->text(), QString());
    enter();
    // The picker writes the code, a ')' and the name, the form that splitPartner takes apart again
    // at save.
    QCOMPARE(f->edtCustom->text(), QStringLiteral("K1)甲公司"));
    QCOMPARE(f->edtAddr->text(), QStringLiteral("东街1号"));
    QCOMPARE(f->edtPhone->text(), QStringLiteral("555"));
    QCOMPARE(f->edtMan->text(), QStringLiteral("王经理"));
    // The type list from the type box's button key (F4).
    f->edtShType->setFocus();
    // F4 opens the type picker, which chooses 采购入库.
    QTest::keyClick(f->edtShType, Qt::Key_F4);
    QCOMPARE(f->edtShType->text(), QStringLiteral("采购入库"));

    // Lines: code, Enter (the picker over the matches), quantity, Enter, price, Enter, discount,
    // Enter, price after discount, Enter, note, Enter: the next row's code.
    f->strGrid->setFocus();
    // A fresh grid starts at row 0 in the code column.
    QCOMPARE(f->strGrid->currentRow(), 0);
    QCOMPARE(f->strGrid->currentColumn(), 1);
    struct Line {
        const char *code, *qty, *price, *jk, *note;
    };
    const Line lines[] = {
        {"P1", "3", "10", "0.8", "first"}, {"P2", "2", "12.5", "1", ""}, {"P3", "4", "7.3", "0.9", "x"}};
    for (int i = 0; i < 3; ++i) {
        const Line& l = lines[i];
        QCOMPARE(f->strGrid->currentRow(), i);
        QCOMPARE(f->strGrid->currentColumn(), 1);
        type(QLatin1String(l.code));
        enter();
        // The picker opens once the key has been dealt with.
        QTRY_COMPARE(f->strGrid->currentColumn(), 9);
        QCOMPARE(f->strGrid->shownText(i, 1), QLatin1String(l.code));
        // Select-all first so the typed quantity replaces the default 1 instead of being added to
        // it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier); // replace the 1
        type(QLatin1String(l.qty));
        enter();
        // The Enter order is code 1, quantity 9, price 8, discount 10, price after discount 11,
        // note 13, then the next row's code; the amount, column 12, is skipped.
        QCOMPARE(f->strGrid->currentColumn(), 8);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        type(QLatin1String(l.price) + QStringLiteral("x")); // a letter is refused by the cell
        enter();
        // The refused "x" leaves the price as typed, and Enter moves on to the discount.
        QCOMPARE(f->strGrid->currentColumn(), 10);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        type(QLatin1String(l.jk));
        enter();
        QCOMPARE(f->strGrid->currentColumn(), 11);
        // The computed price after discount is accepted unchanged with a bare Enter.
        enter();
        QCOMPARE(f->strGrid->currentColumn(), 13);
        type(QLatin1String(l.note));
        enter();
    }
    QCOMPARE(f->strGrid->currentRow(), 3);
    QCOMPARE(f->strGrid->currentColumn(), 1);
    // Each picker opened over the matches for the typed code and showed only that code.
    QCOMPARE(offered, (QStringList{"P1", "P2", "P3"}));
    // The cells hold plain numbers. P1: 10 × 0.8 = 8, then 8 × 3 = 24. P3: 7.3 × 0.9 = 6.57, then
    // 6.57 × 4 = 26.28. P2 has no discount: 12.5 × 2 = 25.
    const QList<QStringList> expected = {
        {"P1", "10", "3", "0.8", "8", "24", "first", "4.5"},
        {"P2", "12.5", "2", "1", "12.5", "25", "", "6"},
        {"P3", "7.3", "4", "0.9", "6.57", "26.28", "x", "3.25"}}; // column 14: the purchase price
    for (int r = 0; r < 3; ++r) {
        QStringList got;
        for (int c : {1, 8, 9, 10, 11, 12, 13, 14})
            got << f->strGrid->cell(r, c);
        QCOMPARE(got, expected[r]);
    }
    // Quantities 3 + 2 + 4 = 9 and amounts 24 + 25 + 26.28 = 75.28, shown in the 0.00 format;
    // before any discount the payable equals the total.
    QCOMPARE(f->edtSumQty->text(), QString("9.00"));
    QCOMPARE(f->edtSumMoney->text(), QString("75.28"));
    QCOMPARE(f->edtYsMoney->text(), QString("75.28"));

    // Bill discount and amount paid typed; letters are refused by the boxes.
    f->edtYhMoney->setFocus();
    f->edtYhMoney->selectAll();
    // The "a" is dropped, leaving 5.28, and the payable follows at once: 75.28 − 5.28 = 70.00.
    type("5.2a8");
    QCOMPARE(f->edtYhMoney->text(), QString("5.28"));
    QCOMPARE(f->edtYsMoney->text(), QString("70.00"));
    f->edtGetedMoney->setFocus();
    f->edtGetedMoney->selectAll();
    type("70");

    // Save with the keyboard, and audit on the question.
    prompts.pushAnswer(true);
    f->btnSave->setFocus();
    // Space on the focused save button goes through the same path a mouse click takes.
    QTest::keyClick(f->btnSave, Qt::Key_Space);
    QCOMPARE(prompts.texts(Kind::Question),
             QStringList{QStringLiteral("单据信息已成功存入草稿，审核后单据正式生效，是否审核？")});
    QCOMPARE(prompts.texts(Kind::Notice), QStringList{QStringLiteral("单据信息已审核入账成功。")});
    QVERIFY(f->isAuditedStampShown());
    const QString code = f->edtCode->text();
    const QVariantMap c{{"c", code}};

    // The amount paid equals the payable, 70, so the audited bill is also recorded as settled
    // (ISOVER). The auditor recorded is 管理员.
    QCOMPARE(count("SELECT COUNT(*) FROM BUSBILL WHERE BILLCODE=:c AND BILLTYPE='RK' AND ISSH=TRUE AND "
                   "ISOVER=TRUE AND ISPRINT=FALSE AND CUSCODE='K1' AND CUSNAME='甲公司' AND CKNAME='一号仓' "
                   "AND SHTYPE='采购入库' AND BILLMAN='张三' AND CUSMAN='王经理' AND SHMAN='管理员'",
                   c),
             1);
    QCOMPARE(number("SELECT BILLMONEY FROM BUSBILL WHERE BILLCODE=:c", c), dec("75.28"));
    QCOMPARE(number("SELECT BILLQTY FROM BUSBILL WHERE BILLCODE=:c", c), dec("9"));
    QCOMPARE(number("SELECT YHMONEY FROM BUSBILL WHERE BILLCODE=:c", c), dec("5.28"));
    QCOMPARE(number("SELECT YSMONEY FROM BUSBILL WHERE BILLCODE=:c", c), dec("70"));
    QCOMPARE(number("SELECT GETEDMONEY FROM BUSBILL WHERE BILLCODE=:c", c), dec("70"));
    // The cost money is purchase price × quantity: 4.5 × 3 = 13.5, 6 × 2 = 12 and 3.25 × 4 = 13,
    // stored at four places. P2's empty note is stored as an empty string.
    QCOMPARE(
        session->text("SELECT LIST(SH || ':' || TRIM(SPCODE) || ':' || SPMONEY || ':' || SPINPRICE || ':' "
                      "|| SPINMONEY || ':' || COALESCE(TRIM(SPNOTE), ''), ' ') "
                      "FROM (SELECT * FROM BUSBILL_2 WHERE BILLCODE=:c ORDER BY SH)",
                      c),
        QStringLiteral("1:P1:24.0000:4.5000:13.5000:first 2:P2:25.0000:6.0000:12.0000: "
                       "3:P3:26.2800:3.2500:13.0000:x"));
    // Stock: P1 10 at 5 plus 3 for 24.00 = 13 at 74 / 13; the others are new rows at their price.
    QCOMPARE(session->text("SELECT LIST(TRIM(SPCODE) || ':' || SPQTY || ':' || SPPRICE, ' ') FROM "
                           "(SELECT * FROM STOCKINFO WHERE CKNAME=:w ORDER BY SPCODE)",
                           {{"w", kWarehouse}}),
             QStringLiteral("P1:13.0000:5.6923 P2:2.0000:12.5000 P3:4.0000:6.5700"));
    // Every modal window that opened during the session had a script.
    QCOMPARE(dialogs->unexpected, QStringList());
    f->close();
}

// ------------------------------------------------------------------ arithmetic

void TestInbound::lineArithmetic_data() {
    // For each row, the price after discount is price × discount and the amount is that ×
    // quantity, both shown in the 0.00 format.
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("jk");
    QTest::addColumn<QString>("jkPrice");
    QTest::addColumn<QString>("money");
    QTest::newRow("discount 0.8") << "10"
                                  << "3"
                                  << "0.8"
                                  << "8.00"
                                  << "24.00";
    // The price after discount shows every place it holds, so the line reads 3 × 3.333 = 10.00.
    QTest::newRow("price with more places") << "3.333"
                                   << "3"
                                   << "1"
                                   << "3.333"
                                   << "10.00"; // 3 × 3.333 = 9.999: computed with the value typed
    // A quantity of 0 still yields a price after discount, with a zero amount.
    QTest::newRow("quantity zero") << "10"
                                   << "0"
                                   << "1"
                                   << "10.00"
                                   << "0.00";
    // A price that is not a number leaves both computed cells empty, and no message is shown.
    QTest::newRow("a price that is not a number: no amount") << "abc"
                                                             << "2"
                                                             << "1"
                                                             << ""
                                                             << "";
    // A negative quantity is allowed and gives a negative amount: 5 × −2 = −10.00.
    QTest::newRow("negative quantity") << "5"
                                       << "-2"
                                       << "1"
                                       << "5.00"
                                       << "-10.00";
}

void TestInbound::lineArithmetic() {
    QFETCH(QString, price);
    QFETCH(QString, qty);
    QFETCH(QString, jk);
    QFETCH(QString, jkPrice);
    QFETCH(QString, money);
    ScriptedPrompter prompts;
    auto f = shownNewForm();
    putLine(*f, 0, "P1", price, qty, jk);
    QCOMPARE(f->strGrid->shownText(0, 11), jkPrice);
    QCOMPARE(f->strGrid->shownText(0, 12), money);
    // A line with no amount adds nothing, so the total stays at 0.00.
    QCOMPARE(f->edtSumMoney->text(), money.isEmpty() ? QString("0.00") : money);
    // No row, not even the non-number price, makes the window show a message.
    QCOMPARE(prompts.messages().size(), 0);
}

void TestInbound::backwardFromAmountComputesOnlyTheCurrentRow() {
    ScriptedPrompter prompts;
    auto f = shownNewForm();
    // Row 1 is complete; row 2 has discount 0 (a division by its discount would fail); row 3 has
    // quantity 0, row 4 a blank quantity, row 5 a lone minus as quantity.
    putLine(*f, 0, "P1", "10", "2", "1");
    putLine(*f, 1, "P2", "4", "3", "0");
    putLine(*f, 2, "P3", "6", "0", "1");
    putLine(*f, 3, "P1", "7", "", "1");
    putLine(*f, 4, "P2", "8", "-", "1");
    // A copy of row 1 taken before any amount is typed, to prove later that editing another row
    // leaves it alone.
    const QStringList row2 = f->strGrid->lines().row(1);

    // Amount 25 typed in row 1: price after discount and unit price 12.50.
    f->strGrid->selectCell(0, 12);
    // 25 ÷ quantity 2 = 12.50 for the price after discount, then ÷ discount 1 = 12.50 for the unit
    // price; the quantity itself is left as it was.
    f->strGrid->setCell(0, 12, "25");
    QCOMPARE(f->strGrid->shownText(0, 11), QString("12.50"));
    QCOMPARE(f->strGrid->shownText(0, 8), QString("12.50"));
    QCOMPARE(f->strGrid->shownText(0, 9), QString("2.00"));
    QCOMPARE(f->strGrid->lines().row(1), row2); // the other rows stay as they are

    // Quantity 0: it becomes 1 and the price is the amount.
    f->strGrid->selectCell(2, 12);
    f->strGrid->setCell(2, 12, "30");
    // A quantity of 0 would divide by zero, so it is set to 1 and both prices become the amount,
    // 30.
    QCOMPARE(f->strGrid->number(2, 9), Decimal::fromInt(1));
    QCOMPARE(f->strGrid->number(2, 11), Decimal::fromInt(30));
    QCOMPARE(f->strGrid->number(2, 8), Decimal::fromInt(30));
    // Rows 3 and 4 add nothing to the quantity total, since their quantities are blank and "-".
    QCOMPARE(f->edtSumQty->text(), QString("6.00")); // 2 + 3 + 1
    // Quantity blank or not a number: the row is left alone, nothing fails.
    struct Case {
        int row;
        const char* amount;
    };
    // For a blank quantity or a lone minus, only the typed amount changes, and every other cell of
    // the row stays as it was.
    for (const Case& c : {Case{3, "30"}, Case{4, "30"}}) {
        const QStringList before = f->strGrid->lines().row(c.row);
        f->strGrid->selectCell(c.row, 12);
        f->strGrid->setCell(c.row, 12, QLatin1String(c.amount));
        QStringList expected = before;
        expected[12] = QLatin1String(c.amount);
        QCOMPARE(f->strGrid->lines().row(c.row), expected);
    }
    // A discount of 0 in the current row becomes 1 before the unit price is derived.
    f->strGrid->selectCell(1, 12);
    f->strGrid->setCell(1, 12, "15");
    // With the discount set to 1, 15 ÷ quantity 3 = 5.00 for both prices.
    QCOMPARE(f->strGrid->shownText(1, 10), QString("1.00"));
    QCOMPARE(f->strGrid->shownText(1, 11), QString("5.00"));
    QCOMPARE(f->strGrid->shownText(1, 8), QString("5.00"));

    // Leaving the amount column computes forwards again from the derived unit price.
    f->strGrid->selectCell(0, 13);
    // Forwards again: 12.50 × 1 × 2 = 25.00.
    QCOMPARE(f->strGrid->shownText(0, 12), QString("25.00"));
    QCOMPARE(prompts.messages().size(), 0);
}

void TestInbound::discountsAndPayable() {
    ScriptedPrompter prompts;
    auto f = shownNewForm();
    putLine(*f, 0, "P1", "10", "5");
    // Rows 0 and 2 are each 10 × 5 = 50, so the total is 100 and the quantity 10.
    putLine(*f, 2, "P2", "10", "5");
    // A quantity without a product code counts in neither the quantity nor the amount total.
    f->strGrid->setCell(4, 9, "7"); // no product: left out of everything
    QCOMPARE(f->edtSumMoney->text(), QString("100.00"));
    QCOMPARE(f->edtSumQty->text(), QString("10.00"));

    // One-key discount: every line with a product.
    f->edtJK->setFocus();
    // Each key is applied at once: rows with a product get 0.90, so 10 × 0.9 × 5 = 45 per line and
    // 90 in all; the row without a product stays empty.
    type("0.9");
    QCOMPARE(f->strGrid->shownText(0, 10), QString("0.90"));
    QCOMPARE(f->strGrid->shownText(2, 10), QString("0.90"));
    QCOMPARE(f->strGrid->shownText(4, 10), QString());
    QCOMPARE(f->strGrid->shownText(0, 12), QString("45.00"));
    QCOMPARE(f->edtSumMoney->text(), QString("90.00"));
    // Cleared: the discounts are emptied and the lines keep their amounts.
    f->edtJK->selectAll();
    // Clearing the one-key box empties the discount cells but leaves the amounts computed with
    // 0.9.
    QTest::keyClick(f->edtJK, Qt::Key_Backspace);
    QCOMPARE(f->strGrid->shownText(0, 10), QString());
    QCOMPARE(f->strGrid->shownText(0, 12), QString("45.00"));
    QCOMPARE(f->edtSumMoney->text(), QString("90.00"));

    // Bill discount: payable = total − discount, on every key.
    f->edtYhMoney->setFocus();
    f->edtYhMoney->selectAll();
    // 90 − 5 = 85. After the Backspace the discount box is empty, which counts as no discount, and
    // the payable returns to 90.
    type("5");
    QCOMPARE(f->edtYsMoney->text(), QString("85.00"));
    QTest::keyClick(f->edtYhMoney, Qt::Key_Backspace);
    QCOMPARE(f->edtYsMoney->text(), QString("90.00"));
    QCOMPARE(prompts.messages().size(), 0);
}

void TestInbound::settledFlagAtAudit_data() {
    QTest::addColumn<QString>("paid");
    QTest::addColumn<bool>("settled");
    // Payable is 10 × 10 − 5 = 95; paying 95 settles the bill at audit, paying 90 leaves it open.
    QTest::newRow("paid in full") << "95.00" << true;
    QTest::newRow("paid in part") << "90.00" << false;
}

void TestInbound::settledFlagAtAudit() {
    QFETCH(QString, paid);
    QFETCH(bool, settled);
    ScriptedPrompter prompts;
    // Answers the audit question with yes, so the settled flag is decided at this save.
    prompts.pushAnswer(true);
    auto f = shownNewForm();
    fillHeader(*f);
    putLine(*f, 0, "P1", "10", "10");
    f->edtYhMoney->setText("5");
    // Called explicitly after setText so that the payable is recomputed before it is checked.
    f->edtYhMoneyChanged();
    f->edtGetedMoney->setText(paid);
    QCOMPARE(f->edtYsMoney->text(), QString("95.00"));
    QCOMPARE(f->btnSaveClick(), TfrmBaseBillForm::SaveResult::Saved);
    QCOMPARE(count("SELECT COUNT(*) FROM BUSBILL WHERE BILLCODE=:c AND ISSH=TRUE AND ISOVER=:o",
                   {{"c", f->edtCode->text()}, {"o", settled}}),
             1);
}

// ------------------------------------------------------------------ pickers

void TestInbound::recentPriceFillsTheUnitPrice() {
    // An earlier inbound bill this month from K1 with P1 at 12.5.
    {
        // The earlier bill is saved and left as a draft by answering no to the audit question.
        ScriptedPrompter prompts;
        prompts.pushAnswer(false);
        auto f = shownNewForm();
        fillHeader(*f);
        putLine(*f, 0, "P1", "12.5", "1");
        QCOMPARE(f->btnSaveClick(), TfrmBaseBillForm::SaveResult::Saved);
        f->close();
    }
    ScriptedPrompter prompts;
    auto f = shownNewForm();
    // Without a partner, then without a product in the row: notices, no window.
    f->strGrid->setCell(0, 1, "P1");
    f->btnSelectPriceClick(0);
    fillHeader(*f);
    f->btnSelectPriceClick(1);
    QCOMPARE(prompts.texts(Kind::Notice),
             (QStringList{QStringLiteral("请选择对方单位。"), QStringLiteral("请选择该行的商品信息。")}));
    QVERIFY(dialogs->opened.isEmpty());

    putLine(*f, 0, "P1", "10", "2");
    QString shown;
    // The price picker's handler reads the first row's price, then selects that row and confirms.
    dialogs->on<TfrmQueryPrice>() = [&](TfrmQueryPrice& w) {
        shown = w.DBGrid->dataModel()->value(0, "SPPRICE").toString();
        w.DBGrid->selectRow(0);
        w.btnSelect->click();
        return 1;
    };
    f->strGrid->selectCell(0, 8);
    // The price button shows while a price cell is selected, and clicking it opens the
    // recent-price window once.
    QVERIFY(f->strGrid->priceButton()->isVisible());
    f->strGrid->priceButton()->click();
    QCOMPARE(dialogs->opened.size(), 1);
    QCOMPARE(f->strGrid->shownText(0, 8), QString("12.50")); // a picked price in the price format
    // The amount is recomputed from the picked price: 12.5 × 2 = 25.00.
    QCOMPARE(f->strGrid->shownText(0, 12), QString("25.00")); // recomputed
}

void TestInbound::copyFromOutboundKeepsCostSnapshot() {
    // An outbound bill whose lines carry the cost at issue time: 6.25 and 3.1.
    bills::Bill out;
    out.kind = BillKind::Outbound;
    out.header = {{"DDATE", QDate::currentDate()},
                  {"CUSCODE", "K9"},
                  {"CUSNAME", QStringLiteral("乙公司")},
                  {"CKNAME", kWarehouse},
                  {"BILLMAN", QStringLiteral("张三")}};
    // Each line's cost money is cost × quantity, the same rule the inbound save applies.
    const auto line = [](int sh, const QString& code, const char* price, const char* qty, const char* cost) {
        bills::BillLine l;
        l.sh = sh;
        l.spCode = code;
        l.spName = QStringLiteral("商品") + code;
        l.spPrice = dec(price);
        l.spQty = dec(qty);
        l.jk = dec("1");
        l.jkPrice = dec(price);
        l.spMoney = dec(price) * dec(qty);
        l.spInPrice = dec(cost);
        l.spInMoney = dec(cost) * dec(qty);
        l.spNote = QStringLiteral("出库备注");
        return l;
    };
    out.lines = {line(1, "P1", "9", "2", "6.25"), line(2, "P2", "8", "1", "3.1"),
                 line(3, "P3", "7", "5", "2")};
    // The outbound bill goes straight through the store, without a window.
    const QString source = bills::BillStore(session->dm()).saveNew(out);

    ScriptedPrompter prompts;
    auto f = shownNewForm();
    fillHeader(*f);
    f->edtNote->setText(QStringLiteral("原摘要"));
    // All five rows are filled so that the check below can show the copy replaced them rather than
    // adding after them.
    for (int r = 0; r < 5; ++r)
        putLine(*f, r, "P3", "1", "1"); // lines already there are replaced
    QCOMPARE(f->N4->text(), QStringLiteral("从出库单中选择"));
    QVERIFY(f->N4->isVisible());
    QString listedType;
    // Records which bill type the picker lists, picks the stored outbound bill, and ticks only its
    // first two lines, so P3 is not copied.
    dialogs->on<TfrmSelectDBill>() = [&](TfrmSelectDBill& w) {
        listedType = w.FBillType;
        cltest::selectRow(w.DBGrid1, "BILLCODE", source);
        w.DBGrid2->dataModel()->setChecked(0, true);
        w.DBGrid2->dataModel()->setChecked(1, true);
        w.btnOK->click();
        return 1;
    };
    f->N4->trigger();
    QCOMPARE(listedType, QStringLiteral("CK"));
    // After the copy, only rows 0 and 1 have a product code.
    QCOMPARE(f->strGrid->lines().rowsWith({1}), (QVector<int>{0, 1}));
    QStringList got;
    for (int c = 0; c <= 14; ++c)
        got << f->strGrid->shownText(0, c);
    // The copied line keeps the outbound price, quantity, discount and note, and its cost 6.25 in
    // column 14 rather than P1's purchase price 4.5.
    QCOMPARE(got, (QStringList{"1", "P1", QStringLiteral("商品P1"), "", "", "", "", "", "9.00", "2.00",
                               "1.00", "9.00", "18.00", QStringLiteral("出库备注"), "6.25"}));
    QCOMPARE(f->strGrid->shownText(1, 14), QString("3.10"));
    // The empty third row still shows its line number.
    QCOMPARE(f->strGrid->shownText(2, 0), QString("3"));
    // The header is kept as typed.
    QCOMPARE(f->edtCustom->text(), QStringLiteral("K1)甲公司"));
    QCOMPARE(f->edtNote->text(), QStringLiteral("原摘要"));
    // 9 × 2 + 8 × 1 = 26.
    QCOMPARE(f->edtSumMoney->text(), QString("26.00"));

    prompts.pushAnswer(false);
    QCOMPARE(f->btnSaveClick(), TfrmBaseBillForm::SaveResult::Saved);
    // The stored costs are the copied snapshot: 6.25 × 2 = 12.5 and 3.1 × 1 = 3.1.
    QCOMPARE(session->text("SELECT LIST(TRIM(SPCODE) || ':' || SPINPRICE || ':' || SPINMONEY, ' ') FROM "
                           "(SELECT * FROM BUSBILL_2 WHERE BILLCODE=:c ORDER BY SH)",
                           {{"c", f->edtCode->text()}}),
             QStringLiteral("P1:6.2500:12.5000 P2:3.1000:3.1000"));
}

// ------------------------------------------------------------------ validation

void TestInbound::validationMessages() {
    ScriptedPrompter prompts;
    // Both pickers are cancelled (result 0); the counts show that a missing handler or partner
    // makes the save open its picker once.
    int employeePickers = 0, partnerPickers = 0;
    dialogs->on<TfrmSelectEmp>() = [&](TfrmSelectEmp&) {
        ++employeePickers;
        return 0;
    };
    dialogs->on<TfrmSelectCustom>() = [&](TfrmSelectCustom&) {
        ++partnerPickers;
        return 0;
    };
    auto f = shownNewForm();
    // A save passes only if it is stopped and shows exactly one message, with this text and the
    // 系统警告 title. Otherwise the texts actually shown are logged.
    const auto stopsWith = [&](const QString& text) {
        prompts.clear();
        const bool stopped = f->btnSaveClick() == TfrmBaseBillForm::SaveResult::Stopped;
        const bool said = prompts.messages().size() == 1 && prompts.last().text == text &&
                          prompts.last().title == QStringLiteral("系统警告");
        if (!stopped || !said)
            qWarning() << "expected" << text << "got" << cltest::messageTexts(prompts) << stopped;
        return stopped && said;
    };
    const QString code = f->edtCode->text();
    f->edtCode->clear();
    // The checks run in order: number, handler, partner, warehouse, type, lines. Each step repairs
    // one field and expects the next message.
    QVERIFY(stopsWith(QStringLiteral("单据编号不能为空。")));
    f->edtCode->setText(code);
    f->edtEmp->clear();
    QVERIFY(stopsWith(QStringLiteral("请选择经手人。")));
    QCOMPARE(employeePickers, 1);
    f->edtEmp->setText(QStringLiteral("张三"));
    QVERIFY(stopsWith(QStringLiteral("请选择对方单位。")));
    QCOMPARE(partnerPickers, 1);
    fillHeader(*f);
    f->edtShType->clear();
    f->cbbStock->setCurrentIndex(-1);
    QVERIFY(stopsWith(QStringLiteral("请选择仓库")));
    // The warehouse popup is closed before a warehouse is chosen again.
    f->cbbStock->hidePopup();
    f->cbbStock->setCurrentIndex(f->cbbStock->findText(kWarehouse));
    QVERIFY(stopsWith(QStringLiteral("请选择入库类型")));
    f->edtShType->setText(QStringLiteral("采购入库"));
    f->edtYhMoney->clear();
    f->edtGetedMoney->clear();
    QVERIFY(stopsWith(TfrmBusBillForm::IncompleteLinesText)); // no line
    // The stopped save has written 0 back into the emptied discount and paid boxes.
    QCOMPARE(f->edtYhMoney->text(), QString("0"));
    QCOMPARE(f->edtGetedMoney->text(), QString("0"));
    putLine(*f, 2, "P1", "10", "1");
    f->strGrid->setCell(4, 1, "P2"); // a product without price and quantity: the cell is named
    QVERIFY(stopsWith(TfrmBusBillForm::IncompleteLinesText + QStringLiteral("\n第5行的“商品名称”没有填写。")));
    QCOMPARE(f->strGrid->currentRow(), 4);
    QCOMPARE(f->strGrid->currentColumn(), 2);
    // Clearing the code takes row 4 out of the bill again, leaving only the line in row 2.
    f->strGrid->setCell(4, 1, "");

    // A total that is not a number fails in the store with its reason; nothing is stored.
    f->edtGetedMoney->setText("1-2");
    prompts.clear();
    // The bad paid amount passes the window's checks and fails in the store: two messages, the
    // reason quoting "1-2" and then 保存失败, and no header row written.
    QCOMPARE(f->btnSaveClick(), TfrmBaseBillForm::SaveResult::Failed);
    const QStringList said = cltest::messageTexts(prompts);
    QCOMPARE(said.size(), 2);
    QVERIFY2(said[0].startsWith(QStringLiteral("提示：")) && said[0].contains("1-2"), qPrintable(said[0]));
    QCOMPARE(said[1], QStringLiteral("保存失败"));
    QCOMPARE(count("SELECT COUNT(*) FROM BUSBILL"), 0);

    // A first line in row 3 is stored with its line number.
    f->edtGetedMoney->setText("0");
    prompts.pushAnswer(false);
    QCOMPARE(f->btnSaveClick(), TfrmBaseBillForm::SaveResult::Saved);
    QCOMPARE(session->text("SELECT LIST(SH) FROM BUSBILL_2"), QString("3"));
}

// ------------------------------------------------------------------ edit and view

// A stored bill whose values have more places than the display formats (1.125, 2.333, 0.0005) is
// opened, only its note changed and saved: every stored number comes back as it was, the lines'
// own columns the window does not show (FIELD1_2) included. A new bill typed with a quantity of
// 1.125 stores that quantity and the amount computed from it.
void TestInbound::storedValuesSurviveAnEdit() {
    ScriptedPrompter prompts;
    bills::Bill b;
    b.kind = BillKind::Inbound;
    // Every stored header number has more places than the 0.00 formats: quantity 8 + 60 + 3 +
    // 1.125 = 72.125, and amount 9 + 139.98 + 0.0015 + 9 = 157.9815.
    b.header = {{"DDATE", QDate(2026, 12, 1)}, {"BILLMAN", QStringLiteral("张三")},
                {"CUSCODE", "K1"},              {"CUSNAME", QStringLiteral("甲公司")},
                {"CKNAME", kWarehouse},         {"SHTYPE", QStringLiteral("采购入库")},
                {"BILLQTY", QVariant::fromValue(dec("72.125"))},
                {"BILLMONEY", QVariant::fromValue(dec("157.9815"))},
                {"YHMONEY", QVariant::fromValue(dec("0.0015"))},
                {"YSMONEY", QVariant::fromValue(dec("157.98"))},
                {"GETEDMONEY", QVariant::fromValue(dec("1.125"))}};
    const struct {
        const char *code, *price, *qty, *money, *cost;
    } stored[] = {{"P1", "1.125", "8", "9", "4.5"},
                  {"P2", "2.333", "60", "139.98", "6"},
                  {"P3", "0.0005", "3", "0.0015", "3.25"},
                  {"P1", "8", "1.125", "9", "1.2118"}};
    int sh = 0;
    for (const auto& s : stored) {
        bills::BillLine l;
        l.sh = ++sh;
        l.spCode = QLatin1String(s.code);
        l.spName = QStringLiteral("商品") + l.spCode;
        l.spPrice = l.jkPrice = dec(s.price);
        l.spQty = dec(s.qty);
        l.jk = Decimal::fromInt(1);
        l.spMoney = dec(s.money);
        l.spInPrice = dec(s.cost);
        // Cost money is quantity × cost, for example 1.125 × 1.2118 on the last line.
        l.spInMoney = l.spQty * l.spInPrice;
        b.lines << l;
    }
    const QString code = bills::BillStore(session->dm()).saveNew(b);
    // Fills FIELD1_2 directly in the database, a line column that the window never shows, so the
    // edit can prove it passes through untouched.
    session->exec("UPDATE BUSBILL_2 SET FIELD1_2 = 'F' || SH WHERE BILLCODE=:c", {{"c", code}});
    const QVariantMap p{{"c", code}};
    const QString linesSql =
        "SELECT LIST(SH || ':' || SPPRICE || ':' || SPQTY || ':' || JK || ':' || JKPRICE || ':' || SPMONEY || "
        "':' || SPINPRICE || ':' || SPINMONEY || ':' || FIELD1_2, ' ') FROM (SELECT * FROM BUSBILL_2 WHERE "
        "BILLCODE=:c ORDER BY SH)";
    const QString headerSql =
        "SELECT BILLQTY || ':' || BILLMONEY || ':' || YHMONEY || ':' || YSMONEY || ':' || GETEDMONEY FROM "
        "BUSBILL WHERE BILLCODE=:c";
    const QString linesBefore = session->text(linesSql, p);
    QCOMPARE(session->text(headerSql, p), QString("72.1250:157.9815:0.0015:157.9800:1.1250"));
    {
        TfrmCKJHBill f;
        QVERIFY(f.openEdit(code));
        // The unit price shows 1.125 in full and holds it exactly, while the amount total is shown
        // in its 0.00 format as 157.98.
        QCOMPARE(f.strGrid->shownText(0, 8), QString("1.125")); // every stored place shown
        QCOMPARE(f.strGrid->number(0, 8), dec("1.125"));       // kept as stored
        QCOMPARE(f.strGrid->number(3, 14), dec("1.2118"));
        QCOMPARE(f.edtSumMoney->text(), QString("157.98"));
        f.edtNote->setText(QStringLiteral("只改摘要"));
        prompts.pushAnswer(false);
        QCOMPARE(f.btnSaveClick(), TfrmBaseBillForm::SaveResult::Saved);
    }
    // Changing only the note leaves every line value as it was stored, FIELD1_2 included, and
    // every header number too.
    QCOMPARE(session->text(linesSql, p), linesBefore);
    QCOMPARE(session->text(headerSql, p), QString("72.1250:157.9815:0.0015:157.9800:1.1250"));
    QCOMPARE(session->text("SELECT BILLNOTE FROM BUSBILL WHERE BILLCODE=:c", p), QStringLiteral("只改摘要"));

    // Typed: 1.125 at 8 and 2.333 at 60 are the values computed with and stored.
    auto f = shownNewForm();
    fillHeader(*f);
    putLine(*f, 0, "P1", "8", "1.125");
    putLine(*f, 1, "P2", "2.333", "60");
    // 1.125 + 60 = 61.125; the amount total is 1.125 × 8 + 2.333 × 60 = 9 + 139.98 = 148.98,
    // stored as shown below.
    QCOMPARE(f->edtSumQty->text(), QString("61.125")); // a quantity total shows every place it holds
    prompts.pushAnswer(false);
    QCOMPARE(f->btnSaveClick(), TfrmBaseBillForm::SaveResult::Saved);
    const QVariantMap q{{"c", f->edtCode->text()}};
    QCOMPARE(session->text(headerSql, q), QString("61.1250:148.9800:0.0000:148.9800:0.0000"));
    QCOMPARE(session->text(
                 "SELECT LIST(SPMONEY, ' ') FROM (SELECT * FROM BUSBILL_2 WHERE BILLCODE=:c ORDER BY SH)", q),
             QString("9.0000 139.9800"));
    QCOMPARE(prompts.texts(Kind::Error), QStringList());
}

void TestInbound::editAndViewStoredBill() {
    QString code;
    {
        ScriptedPrompter prompts;
        prompts.pushAnswer(false);
        auto f = shownNewForm();
        fillHeader(*f);
        f->edtDBillCode->setText("DD-1");
        f->edtFPCode->setText("FP-9");
        f->edtMoneyType->setText(QStringLiteral("现金"));
        f->edtNote->setText(QStringLiteral("摘要"));
        f->edtMyCode->setText("MY1");
        // P1: 10 × 0.8 × 3 = 24; P2: 2 × 1 = 2; total 26, payable 26 − 1 = 25, quantity 4. The
        // cost cells are filled by hand because putLine leaves them empty.
        putLine(*f, 0, "P1", "10", "3", "0.8");
        putLine(*f, 1, "P2", "2", "1");
        f->strGrid->setCell(0, 14, "4.5");
        f->strGrid->setCell(1, 14, "6");
        f->edtYhMoney->setText("1");
        f->edtYhMoneyChanged();
        // The save's audit question is answered no, so the bill stays a draft that can be opened
        // for editing.
        QCOMPARE(f->btnSaveClick(), TfrmBaseBillForm::SaveResult::Saved);
        code = f->edtCode->text();
        f->close();
    }
    ScriptedPrompter prompts;
    {
        TfrmCKJHBill f;
        QVERIFY(f.openEdit(code));
        f.show();
        // Every header field typed before the save comes back, and the stored discount shows in
        // the 0.00 format.
        QCOMPARE(f.windowTitle(), QStringLiteral("编辑入库单"));
        QCOMPARE(f.edtCustom->text(), QStringLiteral("K1)甲公司"));
        QCOMPARE(f.edtMan->text(), QStringLiteral("王经理"));
        QCOMPARE(f.edtDBillCode->text(), QString("DD-1"));
        QCOMPARE(f.edtFPCode->text(), QString("FP-9"));
        QCOMPARE(f.edtMoneyType->text(), QStringLiteral("现金"));
        QCOMPARE(f.edtShType->text(), QStringLiteral("采购入库"));
        QCOMPARE(f.edtNote->text(), QStringLiteral("摘要"));
        QCOMPARE(f.edtMyCode->text(), QString("MY1"));
        QCOMPARE(f.cbbStock->currentText(), kWarehouse);
        QCOMPARE(f.edtSumMoney->text(), QString("26.00"));
        QCOMPARE(f.edtYhMoney->text(), QString("1.00"));
        QCOMPARE(f.edtYsMoney->text(), QString("25.00"));
        QCOMPARE(f.edtSumQty->text(), QString("4.00"));
        QCOMPARE(f.strGrid->shownText(0, 10), QString("0.80"));
        QCOMPARE(f.strGrid->shownText(0, 14), QString("4.50"));
        QCOMPARE(f.strGrid->shownText(2, 0), QString("3"));
        // An edit is saved through the store and stays a draft until audited.
        f.strGrid->setCell(1, 9, "4");
        QCOMPARE(f.edtSumMoney->text(), QString("32.00"));
        prompts.pushAnswer(false);
        QCOMPARE(f.btnSaveClick(), TfrmBaseBillForm::SaveResult::Saved);
        QCOMPARE(number("SELECT BILLMONEY FROM BUSBILL WHERE BILLCODE=:c", {{"c", code}}), dec("32"));
        // The line's cost money follows the new quantity: 6 × 4 = 24.
        QCOMPARE(number("SELECT SPINMONEY FROM BUSBILL_2 WHERE BILLCODE=:c AND SH=2", {{"c", code}}),
                 dec("24"));
        // Auditing from the edit window puts the audited stamp on the form.
        f.btnSH->click();
        QVERIFY(f.isAuditedStampShown());
        f.close();
    }
    TfrmCKJHBill v;
    // The audited bill opens for viewing with save and audit disabled, and the edited quantity
    // reads 4.00.
    QVERIFY(v.openView(code));
    v.show();
    QCOMPARE(v.windowTitle(), QStringLiteral("查看入库单"));
    QVERIFY(v.isAuditedStampShown());
    QVERIFY(!v.btnSave->isEnabled());
    QVERIFY(!v.btnSH->isEnabled());
    QCOMPARE(v.strGrid->shownText(1, 9), QString("4.00"));
    // View mode copies nothing in.
    v.N4->trigger();
    QVERIFY(dialogs->opened.isEmpty());
    v.close();
}

void TestInbound::discountKeptUnderCoarseQuantityFormat() {
    // Quantities shown without decimals: a discount of 0.85 must not come back as 1 (and with it
    // a different amount) when the bill is opened again.
    session->dm().settings().countSet = QStringLiteral("0.");
    QString code;
    {
        ScriptedPrompter prompts;
        prompts.pushAnswer(false);
        auto f = shownNewForm();
        fillHeader(*f);
        putLine(*f, 0, "P1", "10", "2", "0.85");
        putLine(*f, 1, "P2", "10", "1", "1");
        // 10 × 0.85 × 2 = 17, computed with the discount as typed.
        QCOMPARE(f->strGrid->shownText(0, 12), QString("17.00"));
        QCOMPARE(f->btnSaveClick(), TfrmBaseBillForm::SaveResult::Saved);
        code = f->edtCode->text();
        f->close();
    }
    ScriptedPrompter prompts;
    TfrmCKJHBill f;
    QVERIFY(f.openView(code));
    // 0.85 keeps its places, while the exact 1 shows as the format's "1". The amounts and the
    // total (17 + 10 = 27) are therefore unchanged after reopening.
    QCOMPARE(f.strGrid->shownText(0, 10), QString("0.85"));
    QCOMPARE(f.strGrid->shownText(1, 10), QString("1")); // exact in the format: the format's text
    QCOMPARE(f.strGrid->shownText(0, 12), QString("17.00"));
    QCOMPARE(f.edtSumMoney->text(), QString("27.00"));
    // 2 + 1 = 3, shown in the "0." format.
    QCOMPARE(f.edtSumQty->text(), QString("3"));
}

void TestInbound::partnerSplitAtFirstParenthesis() {
    // Only the first ')' separates code from name, so any later parentheses stay in the name, and
    // a box that starts with ')' gives an empty code.
    const QList<std::tuple<QString, QString, QString>> cases = {
        {"K1)甲公司", "K1", QStringLiteral("甲公司")},
        {"K2)乙(北京)有限公司)", "K2", QStringLiteral("乙(北京)有限公司)")},
        {")无编码", "", QStringLiteral("无编码")},
    };
    for (const auto& [box, code, name] : cases) {
        QString c, n;
        TfrmBusBillForm::splitPartner(box, c, n);
        QCOMPARE(c, code);
        QCOMPARE(n, name);
    }
    // Stored as split.
    ScriptedPrompter prompts;
    prompts.pushAnswer(false);
    auto f = shownNewForm();
    fillHeader(*f);
    // The name written into the box contains more parentheses; the stored row checked below must
    // still split at the first ')'.
    f->edtCustom->setText(QStringLiteral("K2)乙(北京)有限公司)"));
    putLine(*f, 0, "P1", "1", "1");
    QCOMPARE(f->btnSaveClick(), TfrmBaseBillForm::SaveResult::Saved);
    QCOMPARE(session->text("SELECT TRIM(CUSCODE) || '|' || TRIM(CUSNAME) FROM BUSBILL"),
             QStringLiteral("K2|乙(北京)有限公司)"));
}

void TestInbound::printAndMenuEntry() {
    ScriptedPrompter prompts;
    auto f = shownNewForm();
    // A new bill that has never been saved cannot be printed: the click shows only this message.
    f->btnPrint->click();
    // An unsaved bill is not stored under its number yet.
    QCOMPARE(cltest::messageTexts(prompts), QStringList{QStringLiteral("单据不存在，原因：没保存或已被删除。")});
    f->close();

    // "录入库单" and the inbound menu entry open a new inbound bill.
    PageRegistry registry;
    registerBillPages(registry);
    // The mmCKJH entry exists and has no page, so it opens its bill through its action.
    QVERIFY(bool(registry.named("mmCKJH")));
    QVERIFY(!bool(registry.named("mmCKJH").page));
    QString opened;
    // The window opened by the action reports its title, FOpt() and number, then is closed with
    // result 0.
    dialogs->on<TfrmCKJHBill>() = [&](TfrmCKJHBill& bill) {
        opened = bill.windowTitle() + "|" + QString::number(bill.FOpt()) + "|" + bill.edtCode->text();
        return 0;
    };
    registry.named("mmCKJH").action(nullptr);
    // The entry opens a new inbound bill: the 新建 title, FOpt() of 0 and a number with the RK.
    // prefix.
    QVERIFY2(opened.startsWith(QStringLiteral("新建入库单|0|RK.")), qPrintable(opened));
}

// A full application object is created, since these tests show real windows and send them keys.
QTEST_MAIN(TestInbound)
#include "tst_inbound.moc"
