// The base bill window on a real account set, through a small inbound-like form: products from
// the picker into a grid with too few empty rows, scans (a product already on the bill, a full
// grid, an unknown barcode, a barcode shared by two products), deleting a line of an edited bill,
// the question when a bill with unsaved work is closed (each way of closing it), products chosen
// over a row's typed text, and the save and audit flows with their messages and the stock
// they move. Pickers are replaced by scripted ones; any modal window fails the test.
#include "app/bills/UnitBaseBillForm.h"
#include "app/forms/base/UnitBaseInputForm.h"
#include "app/masterdata/Unit_EditCkInfo.h"
#include "core/ScriptedPrompter.h"
#include "core/SysSet.h"
#include "data/UnitDm.h"
#include "support/WindowTest.h"
#include "ui/BillGridLayoutFile.h"
#include "ui/ModalRunner.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace cl;
using Kind = ScriptedPrompter::Kind;

namespace {

const QString kWarehouse = QStringLiteral("一号仓");

pickers::PickedProduct product(const QString& code) {
    pickers::PickedProduct p;
    p.code = code;
    p.name = QStringLiteral("商品") + code;
    p.inPrice = *Decimal::parse("5");
    p.outPrice = *Decimal::parse("9");
    return p;
}

// An inbound-like bill form: a receiving warehouse (the default one on a new bill), the totals
// recomputed forward, the header the store needs, and pickers that answer from the test.
class TestInboundForm : public TfrmBaseBillForm {
public:
    explicit TestInboundForm(QWidget* parent = nullptr)
        : TfrmBaseBillForm(BillKind::Inbound, QStringLiteral("frmTestBill"), parent) {
        lbTitle->setText(QStringLiteral("商品入库单"));
        auto* lbStock = new QLabel(QStringLiteral("收货仓库"), this);
        cbbStock = new TComboBox(this);
        cbbStock->setObjectName(QStringLiteral("cbbStock"));
        headerLayout->addWidget(lbStock, 1, 0);
        headerLayout->addWidget(cbbStock, 1, 1);
        setupWarehouseCombo(cbbStock);
        edtSumMoney = new QLineEdit(this);
        edtSumMoney->setObjectName(QStringLiteral("edtSumMoney"));
        footerLayout->addWidget(new QLabel(QStringLiteral("合计金额"), this));
        footerLayout->addWidget(edtSumMoney);
        footerLayout->addStretch();
    }

    TComboBox* cbbStock = nullptr;
    QLineEdit* edtSumMoney = nullptr;
    QVector<pickers::PickedProduct> picks;            // what the product picker returns
    std::optional<pickers::PickedProduct> scanChoice; // what the scan-mode picker returns
    QVector<QVector<pickers::PickedProduct>> scanOffers;
    QStringList typedSeen;
    bool checkPasses = true;
    int checks = 0;
    int prints = 0;

protected:
    QString moduleName() const override { return QStringLiteral("mmCKJH"); }
    bool CheckBill() override {
        ++checks;
        return checkPasses;
    }
    bool NewBill() override {
        const bool ok = TfrmBaseBillForm::NewBill();
        if (ok) chooseDefaultWarehouse(cbbStock);
        return ok;
    }
    void PrintBill() override { ++prints; }
    QString productWarehouse() const override { return cbbStock->currentText().trimmed(); }
    TComboBox* productWarehouseCombo() const override { return cbbStock; }
    void BillHeader(QVariantMap& h) const override {
        h.insert("CKNAME", productWarehouse());
        h.insert("BILLMONEY", QVariant::fromValue(lenient(edtSumMoney->text())));
        h.insert("YSMONEY", QVariant::fromValue(lenient(edtSumMoney->text())));
        h.insert("GETEDMONEY", QVariant::fromValue(Decimal()));
        h.insert("YHMONEY", QVariant::fromValue(Decimal()));
    }
    void LoadHeader(const QVariantMap& h) override {
        FillCkInfo(cbbStock);
        cbbStock->setCurrentIndex(cbbStock->findText(h.value("CKNAME").toString().trimmed()));
    }
    // The lines are computed by the base; the total amount shown.
    void showTotals() override { edtSumMoney->setText(lineTotals().amount.format("0.00")); }
    QVector<pickers::PickedProduct> pickProducts(const QString&) override { return picks; }
    std::optional<pickers::PickedProduct> pickScannedProduct(const QString&,
                                                             const QVector<pickers::PickedProduct>& offered,
                                                             const QString&) override {
        scanOffers << offered;
        return scanChoice;
    }
    std::optional<pickers::PickedProduct> pickTypedProduct(const QString& typed, const QString&) override {
        typedSeen << typed;
        return product("P6");
    }
    bool pickHandler(QString& name) override {
        name = QStringLiteral(" 李四 ");
        return true;
    }

private:
    static Decimal lenient(const QString& t) { return Decimal::parse(t.trimmed()).value_or(Decimal()); }
};

} // namespace

// The one window a bill form may open here: the warehouse dialog of "==新增仓库==", when a test
// says so; any other window fails the test.
using Fixture = cltest::WindowTest<TfrmEditCkInfo>;

class TestBillForm : public QObject, Fixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void gridTooSmallForPickedProducts();
    void scanAddsToTheLineOrRefusesAFullGrid();
    void barcodeSharedByTwoProducts();
    void deleteRowThreeOfFiveInEditMode();
    void closePathsAskAboutUnsavedWork_data();
    void closePathsAskAboutUnsavedWork();
    void multiSelectReplacesTypedText();
    void saveAndAuditWithoutTheAuditRight();
    void saveThenAuditFlows();
    void auditButtonBeforeSaving();
    void warehouseDropDownOffersNewWarehouse();
    void editedBillCloseQuestionAndViewMode();
    void layoutAndGridMenus();

private:
    std::unique_ptr<TestInboundForm> shownNewForm();
    // Five lines of products P1..P5 with quantity 2 at price 5 (rows 1 to 5).
    void fillFive(TestInboundForm& f);
    int count(const QString& sql, const QVariantMap& p = {}) { return session->count(sql, p); }
};

void TestBillForm::initTestCase() {
    QVERIFY(openSession(QStringLiteral("单据账套")));
    session->signInAs("admin", QStringLiteral("管理员"));
}

void TestBillForm::init() {
    for (const char* t : {"BUSBILL_2", "BUSBILL", "STOCKINFO", "ZLSPINFO", "ZLCKINFO", "ZLEMPLOYEE"})
        session->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    session->exec("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES (:n, TRUE)", {{"n", kWarehouse}});
    session->exec("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES ('停用仓', FALSE)");
    session->exec("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSTATE) VALUES ('E1', '张三', TRUE)");
    for (int i = 1; i <= 6; ++i)
        session->exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSN, SPINPRICE, SPOUTPRICE, SPSTATE) "
                      "VALUES (:c, :n, :sn, 5, 9, TRUE)",
                      {{"c", QStringLiteral("P%1").arg(i)},
                       {"n", QStringLiteral("商品%1").arg(i)},
                       {"sn", QStringLiteral("69000%1").arg(i)}});
    beginTest();
    QFile::remove(BillGridLayoutFile::pathFor(session->dm().programDir().gridDbDir(), "frmTestBill"));
    SysSettings& s = session->dm().settings();
    s.defaultEmp = QStringLiteral("张三");
    s.defaultCK = kWarehouse;
    s.manType = false;
    s.saveAndSh = false;
    s.savedPopPrint = false;
    s.iInPriceInCos = false;
    s.priceSet = s.countSet = s.moneySet = QStringLiteral("0.00");
}

void TestBillForm::cleanup() {
    endTest();
}

std::unique_ptr<TestInboundForm> TestBillForm::shownNewForm() {
    auto f = std::make_unique<TestInboundForm>();
    f->openNew();
    f->show();
    return f;
}

void TestBillForm::fillFive(TestInboundForm& f) {
    QVector<pickers::PickedProduct> five;
    for (int i = 1; i <= 5; ++i)
        five << product(QStringLiteral("P%1").arg(i));
    f.FillSpToGrid(kWarehouse, five);
    for (int r = 0; r < 5; ++r)
        f.strGrid->setCell(r, 9, "2");
    f.strGrid->selectCell(0, 9);
}

void TestBillForm::gridTooSmallForPickedProducts() {
    ScriptedPrompter prompts;
    auto f = shownNewForm();
    QCOMPARE(f->edtEmp->text(), QStringLiteral("张三"));
    QVERIFY(f->edtCode->text().startsWith("RK." + QDate::currentDate().toString("yyyyMMdd") + "-"));
    // Every row but the last two holds a product.
    for (int r = 0; r < 198; ++r)
        f->strGrid->setCell(r, 1, QStringLiteral("X%1").arg(r));
    f->FillSpToGrid(kWarehouse, {product("P1"), product("P2"), product("P3")});
    QCOMPARE(f->strGrid->shownText(198, 1), QString("P1"));
    QCOMPARE(f->strGrid->shownText(199, 1), QString("P2"));
    QCOMPARE(f->strGrid->shownText(199, 8), QString("5.00")); // preset inbound price, price format
    QCOMPARE(f->strGrid->number(199, 14), Decimal::fromInt(5));
    QCOMPARE(f->strGrid->lines().findRow(1, "P3"), -1);
    QCOMPARE(prompts.texts(Kind::Warn), QStringList{TfrmBaseBillForm::GridTooSmallText});
    QCOMPARE(prompts.messages().last().title, QStringLiteral("系统警告"));

    // One product picked while the cursor is on a filled row replaces that row.
    f->strGrid->selectCell(5, 2);
    f->FillSpToGrid(kWarehouse, {product("P4")});
    QCOMPARE(f->strGrid->shownText(5, 1), QString("P4"));
    QCOMPARE(f->strGrid->shownText(5, 0), QString("6"));
    // A blank warehouse picks nothing.
    f->FillSpToGrid(" ", {product("P5")});
    QCOMPARE(f->strGrid->lines().findRow(1, "P5"), -1);
}

void TestBillForm::scanAddsToTheLineOrRefusesAFullGrid() {
    ScriptedPrompter prompts;
    auto f = shownNewForm();
    f->edtSN->setText(" 690002 ");
    f->scanBarcode();
    QCOMPARE(f->strGrid->shownText(0, 1), QString("P2"));
    QCOMPARE(f->strGrid->shownText(0, 9), QString("1.00"));
    f->scanBarcode();
    QCOMPARE(f->strGrid->shownText(0, 9), QString("2.00")); // one more, in the quantity format
    QCOMPARE(f->strGrid->shownText(1, 1), QString());
    QCOMPARE(f->edtSumMoney->text(), QString("10.00")); // totals recomputed after the scan
    QCOMPARE(prompts.messages().size(), 0);

    f->edtSN->setText("000");
    f->scanBarcode();
    QCOMPARE(prompts.texts(Kind::Warn), QStringList{TfrmBaseBillForm::UnknownBarcodeText});
    QCOMPARE(f->edtSN->selectedText(), QString("000"));

    // A full grid: a new product is refused and no line changes; the product already on the bill
    // still counts up.
    for (int r = 1; r < 200; ++r)
        f->strGrid->setCell(r, 1, QStringLiteral("X%1").arg(r));
    const QStringList before = f->strGrid->lines().row(0);
    prompts.clear();
    f->FillSpToGrid_SN("690003", kWarehouse);
    QCOMPARE(prompts.texts(Kind::Warn), QStringList{TfrmBaseBillForm::GridTooSmallText});
    QCOMPARE(f->strGrid->lines().row(0), before);
    QCOMPARE(f->strGrid->lines().findRow(1, "P3"), -1);
    f->FillSpToGrid_SN("690002", kWarehouse);
    QCOMPARE(f->strGrid->shownText(0, 9), QString("3.00"));

    // Without a warehouse the scan asks for one first.
    prompts.clear();
    f->cbbStock->setCurrentIndex(-1);
    f->edtSN->setText("690004");
    f->scanBarcode();
    QCOMPARE(prompts.texts(Kind::Notice), QStringList{QStringLiteral("请选择仓库。")});
    f->cbbStock->hidePopup();
}

void TestBillForm::barcodeSharedByTwoProducts() {
    session->exec("UPDATE ZLSPINFO SET SPSN='SAME' WHERE SPCODE IN ('P4', 'P5')");
    ScriptedPrompter prompts;
    auto f = shownNewForm();
    f->FillSpToGrid_SN("SAME", kWarehouse);
    QCOMPARE(f->scanOffers.size(), 1);
    QCOMPARE(f->scanOffers[0].size(), 2);
    QCOMPARE(f->scanOffers[0][1].code, QString("P5"));
    QCOMPARE(f->strGrid->lines().rowsWith({1}).size(), 0); // closed without a choice: nothing
    f->scanChoice = f->scanOffers[0][1];
    f->FillSpToGrid_SN("SAME", kWarehouse);
    QCOMPARE(f->strGrid->shownText(0, 1), QString("P5"));
    QCOMPARE(prompts.messages().size(), 0);

    // A code typed into a line and Enter: the picker over the matches fills that line.
    f->strGrid->selectCell(3, 1);
    f->strGrid->setCell(3, 1, " 商品 ");
    Q_EMIT f->strGrid->enterPressed(3, 1);
    QTRY_COMPARE(f->typedSeen, QStringList{QStringLiteral("商品")}); // once the key was dealt with
    QCOMPARE(f->strGrid->shownText(3, 1), QString("P6"));
    QCOMPARE(f->strGrid->shownText(3, 9), QString("1.00"));
    QCOMPARE(f->strGrid->currentColumn(), 9);
}

void TestBillForm::deleteRowThreeOfFiveInEditMode() {
    QString code;
    {
        ScriptedPrompter prompts;
        prompts.pushAnswer(false); // not audited now
        auto f = shownNewForm();
        fillFive(*f);
        QCOMPARE(f->btnSaveClick(), TfrmBaseBillForm::SaveResult::Saved);
        code = f->edtCode->text();
        QCOMPARE(count("SELECT COUNT(*) FROM BUSBILL_2 WHERE BILLCODE=:c", {{"c", code}}), 5);
        f->close();
    }
    ScriptedPrompter prompts;
    auto f = std::make_unique<TestInboundForm>();
    QVERIFY(f->openEdit(code));
    f->show();
    QCOMPARE(f->cbbStock->currentText(), kWarehouse);
    QCOMPARE(f->strGrid->shownText(4, 1), QString("P5"));
    QCOMPARE(f->strGrid->shownText(5, 0), QString("6"));
    QVERIFY(!f->mmClean->isEnabled());
    f->strGrid->selectCell(2, 2);
    prompts.pushAnswer(true);
    f->mmDelClick();
    QCOMPARE(f->ifDel(), 1);
    QCOMPARE(prompts.texts(Kind::Question),
             QStringList{QStringLiteral("是否要删除选中的信息行？删除后不能恢复。")});
    QStringList numbers;
    for (int r = 0; r < 5; ++r)
        numbers << f->strGrid->cell(r, 0);
    QCOMPARE(numbers, (QStringList{"1", "2", "4", "5", "6"}));
    QCOMPARE(f->strGrid->lines().rowCount(), 199);
    // The stored line is gone at once.
    QCOMPARE(count("SELECT COUNT(*) FROM BUSBILL_2 WHERE BILLCODE=:c AND SH=3", {{"c", code}}), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM BUSBILL_2 WHERE BILLCODE=:c", {{"c", code}}), 4);
    QCOMPARE(count("SELECT COUNT(*) FROM TABLE_EX2 WHERE FIELD04=:t",
                   {{"t", QStringLiteral("删除了单据编码为【") + code + QStringLiteral("】关联的明细表序号为【3】的数据")}}),
             1);

    // Closing saves without asking (a line was deleted), then asks only whether to audit.
    prompts.clear();
    prompts.pushAnswer(false);
    f->strGrid->setCell(0, 9, "7");
    f->close();
    QVERIFY(f->isHidden());
    QCOMPARE(prompts.texts(Kind::Question),
             QStringList{QStringLiteral("单据信息已成功存入草稿，审核后单据正式生效，是否审核？")});
    QCOMPARE(session->scalar("SELECT SPQTY FROM BUSBILL_2 WHERE BILLCODE=:c AND SH=1", {{"c", code}})
                 .value<Decimal>(),
             *Decimal::parse("7"));
    QCOMPARE(
        session->text("SELECT LIST(SH, ',') FROM (SELECT SH FROM BUSBILL_2 WHERE BILLCODE=:c ORDER BY SH)",
                      {{"c", code}}),
        QString("1,2,4,5"));
}

// Each way of closing the window, with a new bill holding a line: the question and its three
// answers; with nothing typed, no question.
void TestBillForm::closePathsAskAboutUnsavedWork_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<int>("answer"); // Choice; unused when nothing was typed
    for (const char* path : {"关闭", "Esc", "title bar"}) {
        const QByteArray p(path);
        QTest::newRow((p + ", nothing typed").constData()) << QString::fromUtf8(path) << false << int(Choice::Cancel);
        QTest::newRow((p + ", 是").constData()) << QString::fromUtf8(path) << true << int(Choice::Yes);
        QTest::newRow((p + ", 否").constData()) << QString::fromUtf8(path) << true << int(Choice::No);
        QTest::newRow((p + ", 取消").constData()) << QString::fromUtf8(path) << true << int(Choice::Cancel);
    }
}

void TestBillForm::closePathsAskAboutUnsavedWork() {
    QFETCH(QString, path);
    QFETCH(bool, typed);
    QFETCH(int, answer);
    ScriptedPrompter prompts;
    auto f = shownNewForm();
    if (typed) {
        f->FillSpToGrid(kWarehouse, {product("P1")});
        f->strGrid->setCell(0, 9, "3");
        prompts.pushChoice(Choice(answer));
        prompts.pushAnswer(false); // 是: not audited now
    }
    if (path == QStringLiteral("关闭"))
        f->btnClose->click();
    else if (path == QStringLiteral("Esc"))
        QTest::keyClick(f.get(), Qt::Key_Escape);
    else
        f->close();

    const bool stays = typed && Choice(answer) == Choice::Cancel;
    QCOMPARE(f->isVisible(), stays);
    const int stored = typed && Choice(answer) == Choice::Yes ? 1 : 0;
    QCOMPARE(count("SELECT COUNT(*) FROM BUSBILL"), stored);
    QCOMPARE(count("SELECT COUNT(*) FROM BUSBILL_2 WHERE SPCODE='P1' AND SPQTY=3"), stored);
    QCOMPARE(prompts.unscriptedCount(), 0);
    if (!typed) {
        QCOMPARE(prompts.entries().size(), 0);
        return;
    }
    const ScriptedPrompter::Entry& asked = prompts.entries().first();
    QCOMPARE(asked.text, QStringLiteral("单据尚未保存，是否保存？"));
    QVERIFY(asked.cancelable);
    if (stays) {
        // The line is still there, and closing again asks again.
        QCOMPARE(f->strGrid->cell(0, 1), QString("P1"));
        prompts.pushChoice(Choice::No);
        f->close();
        QVERIFY(f->isHidden());
        QCOMPARE(prompts.count(Kind::Question), 2);
    }
    if (Choice(answer) == Choice::Yes) {
        // Saved, so it is no longer unsaved work.
        QVERIFY(!f->hasUnsavedWork());
        QCOMPARE(prompts.texts(Kind::Question).last(),
                 QStringLiteral("单据信息已成功存入草稿，审核后单据正式生效，是否审核？"));
    }
    // The layout file was written on close.
    QVERIFY(QFile::exists(f->layoutFilePath()));
}

// A row holding typed text, then several products from the product button: the first takes
// the typed row, the others the next empty rows, and the cursor goes to the first one's quantity.
void TestBillForm::multiSelectReplacesTypedText() {
    ScriptedPrompter prompts;
    auto f = shownNewForm();
    f->strGrid->selectCell(0, 1);
    f->FillSpToGrid(kWarehouse, {product("P1")});
    f->strGrid->setCell(1, 1, QStringLiteral("luo"));
    f->strGrid->selectCell(1, 1);
    f->picks = {product("P2"), product("P3")};
    f->selectProducts();
    QStringList codes;
    for (int r = 0; r < 4; ++r)
        codes << f->strGrid->cell(r, 1);
    QCOMPARE(codes, (QStringList{"P1", "P2", "P3", ""}));
    QCOMPARE(f->strGrid->currentRow(), 1);
    QCOMPARE(f->strGrid->currentColumn(), 9);
    QCOMPARE(f->strGrid->cell(1, 9), QString("1"));
    QCOMPARE(prompts.messages().size(), 0);
    prompts.pushChoice(Choice::No);
    f->close();
}

void TestBillForm::saveAndAuditWithoutTheAuditRight() {
    // An operator whose inbound window denies "审核".
    session->dm().userCode = "op";
    session->dm().userName = QStringLiteral("操作员");
    session->dm().rights.setRows(
        "op", {RightRow{10, 0, "mmCKJH", true, true}, RightRow{11, 10, "btnSH", false, false}});
    session->dm().settings().saveAndSh = true;
    session->dm().settings().savedPopPrint = true;
    ScriptedPrompter prompts;
    auto f = shownNewForm();
    QVERIFY(!f->btnSH->isEnabled());
    fillFive(*f);
    QCOMPARE(f->btnSaveClick(), TfrmBaseBillForm::SaveResult::Saved);
    QCOMPARE(prompts.texts(Kind::Notice), QStringList{QStringLiteral("单据已成功存入草稿。")});
    QCOMPARE(prompts.progressTexts(), QStringList{QStringLiteral("正在存入数据，请稍后...")});
    QVERIFY(!prompts.progressVisible());
    QCOMPARE(f->prints, 1);
    QVERIFY(!f->FisSh());
    QVERIFY(f->FIfsave());
    const QString code = f->edtCode->text();
    QCOMPARE(count("SELECT COUNT(*) FROM BUSBILL WHERE BILLCODE=:c AND ISSH=FALSE AND BILLTYPE='RK'",
                   {{"c", code}}),
             1);
    QCOMPARE(count("SELECT COUNT(*) FROM STOCKINFO"), 0);
    // After "新建" the audit button stays off and the grid is a blank bill again.
    QVERIFY(f->btnAdd->isEnabled());
    f->btnAdd->click();
    QVERIFY(!f->btnSH->isEnabled());
    QVERIFY(f->btnSave->isEnabled());
    QVERIFY(f->strGrid->isEnabled());
    QCOMPARE(f->strGrid->shownText(0, 1), QString());
    QVERIFY(f->edtCode->text() != code);
    f->close();
}

void TestBillForm::saveThenAuditFlows() {
    // Save, answer yes: audited; stock moves once.
    {
        ScriptedPrompter prompts;
        prompts.pushAnswer(true);
        auto f = shownNewForm();
        fillFive(*f);
        QCOMPARE(f->btnSaveClick(), TfrmBaseBillForm::SaveResult::Saved);
        QCOMPARE(prompts.texts(Kind::Question),
                 QStringList{QStringLiteral("单据信息已成功存入草稿，审核后单据正式生效，是否审核？")});
        QCOMPARE(prompts.texts(Kind::Notice), QStringList{QStringLiteral("单据信息已审核入账成功。")});
        QCOMPARE(prompts.progressTexts(), (QStringList{QStringLiteral("正在存入数据，请稍后..."),
                                                       QStringLiteral("正在审核数据，请稍后...")}));
        QVERIFY(f->isAuditedStampShown());
        QVERIFY(!f->btnSH->isEnabled());
        QVERIFY(!f->btnSave->isEnabled());
        QVERIFY(f->btnAdd->isEnabled());
        QVERIFY(!f->strGrid->isEnabled());
        QCOMPARE(count("SELECT COUNT(*) FROM BUSBILL WHERE ISSH=TRUE"), 1);
        QCOMPARE(
            session
                ->scalar("SELECT SPQTY FROM STOCKINFO WHERE CKNAME=:w AND SPCODE='P3'", {{"w", kWarehouse}})
                .value<Decimal>(),
            *Decimal::parse("2"));
        // The window closes without a question.
        prompts.clear();
        f->close();
        QCOMPARE(prompts.entries().size(), 0);
    }
    // Save, answer no, then "审核".
    {
        ScriptedPrompter prompts;
        prompts.pushAnswer(false);
        auto f = shownNewForm();
        fillFive(*f);
        QCOMPARE(f->btnSaveClick(), TfrmBaseBillForm::SaveResult::Saved);
        QCOMPARE(prompts.count(Kind::Notice), 0);
        QVERIFY(!f->isAuditedStampShown());
        QVERIFY(f->btnSH->isEnabled());
        prompts.clear();
        f->btnSH->click();
        QCOMPARE(prompts.progressTexts(), QStringList{QStringLiteral("正在审核数据,请稍后...")});
        QCOMPARE(prompts.texts(Kind::Notice), QStringList{QStringLiteral("审核成功，本单据已生效！")});
        QCOMPARE(prompts.messages().last().title, QStringLiteral("友情提示"));
        QVERIFY(f->isAuditedStampShown());
        QCOMPARE(
            session
                ->scalar("SELECT SPQTY FROM STOCKINFO WHERE CKNAME=:w AND SPCODE='P3'", {{"w", kWarehouse}})
                .value<Decimal>(),
            *Decimal::parse("4"));
        f->close();
    }
    // Audited meanwhile by another client: the window's audit is refused with the store's
    // message, then "审核失败，请关闭窗口重试。"; the stock moved once.
    {
        ScriptedPrompter prompts;
        prompts.pushAnswer(false);
        auto f = shownNewForm();
        fillFive(*f);
        QCOMPARE(f->btnSaveClick(), TfrmBaseBillForm::SaveResult::Saved);
        bills::BillStore(session->dm()).audit(BillKind::Inbound, f->edtCode->text());
        prompts.clear();
        f->btnSH->click();
        QCOMPARE(prompts.count(Kind::Warn), 1);
        QCOMPARE(prompts.texts(Kind::Error), QStringList{QStringLiteral("审核失败，请关闭窗口重试。")});
        QVERIFY(!f->isAuditedStampShown());
        QCOMPARE(
            session
                ->scalar("SELECT SPQTY FROM STOCKINFO WHERE CKNAME=:w AND SPCODE='P3'", {{"w", kWarehouse}})
                .value<Decimal>(),
            *Decimal::parse("6"));
        f->close();
    }
    // SaveAndSh = 1 with the audit right: saved and audited in one go, print after.
    {
        session->dm().settings().saveAndSh = true;
        session->dm().settings().savedPopPrint = true;
        ScriptedPrompter prompts;
        auto f = shownNewForm();
        fillFive(*f);
        QCOMPARE(f->btnSaveClick(), TfrmBaseBillForm::SaveResult::Saved);
        QCOMPARE(prompts.texts(Kind::Notice), QStringList{QStringLiteral("单据信息已保存并审核入账成功。")});
        QCOMPARE(prompts.count(Kind::Question), 0);
        QCOMPARE(f->prints, 1);
        QVERIFY(f->FisSh());
        f->close();
    }
    // A validation fault stops the save without any message or progress window.
    {
        ScriptedPrompter prompts;
        auto f = shownNewForm();
        f->checkPasses = false;
        QCOMPARE(f->btnSaveClick(), TfrmBaseBillForm::SaveResult::Stopped);
        QCOMPARE(prompts.entries().size(), 0);
        QVERIFY(f->btnSave->isEnabled());
        f->close();
    }
}

void TestBillForm::auditButtonBeforeSaving() {
    ScriptedPrompter prompts;
    auto f = shownNewForm();
    fillFive(*f);
    f->btnSH->click();
    QCOMPARE(prompts.texts(Kind::Warn), QStringList{QStringLiteral("单据未保存，不能执行审核过程。")});
    QCOMPARE(prompts.progressTexts(), QStringList{});
    QCOMPARE(count("SELECT COUNT(*) FROM BUSBILL"), 0);
    // A text that is not a number in a saved cell: the store is not reached, "保存失败" follows
    // the warning.
    prompts.clear();
    f->strGrid->setCell(1, 8, "abc");
    f->strGrid->setCell(1, 12, "1");
    QCOMPARE(f->btnSaveClick(), TfrmBaseBillForm::SaveResult::Failed);
    QCOMPARE(prompts.count(Kind::Warn), 1);
    QVERIFY(prompts.texts(Kind::Warn).first().startsWith(QStringLiteral("提示：")));
    QCOMPARE(prompts.texts(Kind::Error), QStringList{QStringLiteral("保存失败")});
    QVERIFY(f->btnSave->isEnabled());
    QCOMPARE(count("SELECT COUNT(*) FROM BUSBILL"), 0);
    f->close();
}

void TestBillForm::warehouseDropDownOffersNewWarehouse() {
    ScriptedPrompter prompts;
    auto f = shownNewForm();
    f->FillCkInfo(f->cbbStock);
    QCOMPARE(f->cbbStock->count(), 2); // the disabled warehouse is not offered
    QCOMPARE(f->cbbStock->itemText(0), QStringLiteral("==新增仓库=="));
    QCOMPARE(f->cbbStock->itemText(1), kWarehouse);
    QCOMPARE(f->cbbStock->currentText(), kWarehouse); // the choice survives a reload
    // Choosing the first entry empties the combo and opens the warehouse dialog.
    QStringList opened;
    dialogs->on<TfrmEditCkInfo>() = [&](TfrmEditCkInfo& d) {
        opened << d.windowTitle();
        return int(QDialog::Rejected);
    };
    f->cbbStock->setCurrentIndex(0);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(f->cbbStock->count(), 0);
    QCOMPARE(f->cbbStock->currentText(), QString());
    f->edtEmpButtonClick();
    QCOMPARE(f->edtEmp->text(), QStringLiteral("李四"));
    f->close();
}

void TestBillForm::editedBillCloseQuestionAndViewMode() {
    QString code;
    {
        ScriptedPrompter prompts;
        prompts.pushAnswer(false);
        auto f = shownNewForm();
        fillFive(*f);
        QCOMPARE(f->btnSaveClick(), TfrmBaseBillForm::SaveResult::Saved);
        code = f->edtCode->text();
        f->close();
    }
    ScriptedPrompter prompts;
    {
        auto f = std::make_unique<TestInboundForm>();
        QVERIFY(f->openEdit(code));
        f->show();
        QVERIFY(!f->isAuditedStampShown());
        // Opened and closed, or a quantity typed and put back: nothing to ask.
        f->strGrid->setCell(0, 9, "9");
        f->strGrid->setCell(0, 9, "2.00");
        QVERIFY(!f->hasUnsavedWork());
        f->close();
        QVERIFY(f->isHidden());
        QCOMPARE(prompts.entries().size(), 0);
    }
    {
        auto f = std::make_unique<TestInboundForm>();
        QVERIFY(f->openEdit(code));
        f->show();
        f->strGrid->setCell(0, 9, "9");
        // A validation fault during the close-time save keeps the window open.
        f->checkPasses = false;
        prompts.pushChoice(Choice::Yes);
        f->close();
        QVERIFY(f->isVisible());
        // "否" closes without saving.
        prompts.pushChoice(Choice::No);
        f->close();
        QVERIFY(f->isHidden());
        QCOMPARE(prompts.texts(Kind::Question), QStringList(2, TfrmBaseBillForm::UnsavedText));
        QCOMPARE(session->scalar("SELECT SPQTY FROM BUSBILL_2 WHERE BILLCODE=:c AND SH=1", {{"c", code}})
                     .value<Decimal>(),
                 *Decimal::parse("2"));
    }
    // Audited elsewhere, then viewed: the audited stamp, nothing to save, no product button.
    bills::BillStore(session->dm()).audit(BillKind::Inbound, code);
    prompts.clear();
    auto v = std::make_unique<TestInboundForm>();
    QVERIFY(v->openView(code));
    v->show();
    QVERIFY(v->isAuditedStampShown());
    QCOMPARE(v->FOpt(), 2);
    QVERIFY(!v->btnSave->isEnabled() && !v->btnSH->isEnabled() && !v->btnAdd->isEnabled());
    QVERIFY(!v->mmDel->isEnabled() && !v->mmClean->isEnabled() && !v->mmAddRow->isEnabled());
    QVERIFY(v->strGrid->isViewMode());
    QCOMPARE(v->strGrid->shownText(4, 1), QString("P5"));
    v->close();
    QCOMPARE(prompts.entries().size(), 0);
    // A number that is not stored: nothing shown, no message.
    auto missing = std::make_unique<TestInboundForm>();
    QVERIFY(!missing->openView("RK.19990101-00001"));
    QCOMPARE(prompts.entries().size(), 0);
}

void TestBillForm::layoutAndGridMenus() {
    ScriptedPrompter prompts;
    {
        auto f = shownNewForm();
        fillFive(*f);
        // "清除表格数据": asked first; "否" keeps the lines, "是" empties and renumbers them.
        f->strGrid->lineModel()->numberFrom(0, 7);
        prompts.pushAnswer(false);
        f->mmCleanClick();
        QCOMPARE(f->strGrid->shownText(0, 1), QString("P1"));
        prompts.pushAnswer(true);
        f->mmCleanClick();
        QCOMPARE(prompts.texts(Kind::Question), QStringList(2, QStringLiteral("确定要清除表格中的数据吗？")));
        QCOMPARE(f->strGrid->lines().rowsWith({1}).size(), 0);
        QCOMPARE(f->strGrid->shownText(0, 0), QString("1"));
        // "增加表格行" appends a row numbered on from the last.
        f->mmAddRowClick();
        QCOMPARE(f->strGrid->lines().rowCount(), 201);
        QCOMPARE(f->strGrid->shownText(200, 0), QString("201"));
        // A hidden column and a window size are kept in the layout file on close.
        f->strGrid->setLayoutWidth(13, -1);
        f->strGrid->setLayoutWidth(2, 150);
        f->resize(980, 640);
        f->close();
    }
    auto g = shownNewForm();
    QCOMPARE(g->strGrid->layoutWidth(13), -1);
    QCOMPARE(g->strGrid->layoutWidth(2), 150);
    QCOMPARE(g->size(), QSize(980, 640));
    g->close();
}

QTEST_MAIN(TestBillForm)
#include "tst_billform.moc"
