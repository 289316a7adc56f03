// The outbound and inbound registers on a real account set, worked through their windows: audit and
// cancel from the register move the stock by the kind's rule (the inbound cost example), an audit
// short of the stock taken meanwhile asks the stock question, deletion
// of audited bills is refused and a bill audited meanwhile by someone else is not deleted, the
// settlement options filter by ISOVER, search texts are taken literally, captions follow the
// register's flag, a month with more bills than one fetch lists them all (totals over every row),
// the printed mark lands on the printed bill, and after the bill window closes the register stands
// on the saved bill.
#include "app/bills/Unit_CKJHBill.h"
#include "app/bills/Unit_SXCHBill.h"
#include "app/forms/base/PageRegistry.h"
#include "app/printing/ReportPreview.h"
#include "app/printing/Unit_BillReport.h"
#include "app/registers/RegisterPages.h"
#include "app/registers/Unit_CKJH.h"
#include "app/registers/Unit_SXCH.h"
#include "core/ScriptedPrompter.h"
#include "core/SysSet.h"
#include "data/stores/FieldCaptions.h"
#include "data/UnitDm.h"
#include "data/bills/BillStore.h"
#include "data/bills/RegisterQueries.h"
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

const QString kWarehouse = QStringLiteral("一号仓");
const QDate kToday(2024, 3, 15);

Decimal dec(const char* text) {
    return *Decimal::parse(QString::fromLatin1(text));
}

} // namespace

// The session and the prompter of each test; windows are worked by the scripts of the tests
// that open them, any other fails the test.
using Fixture = cltest::WindowTest<>;

class TestRegisters : public QObject, Fixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void auditAndCancelMoveStock();
    void auditOfAShortDraftAsks();
    void deleteGuardedByStoredState();
    void settlementOptionsFilterByIsOver();
    void searchTextsAreLiteral();
    void captionsFollowTheFlag();
    void monthLongerThanOneFetch();
    void printedMarkByNumber();
    void dateLists_data();
    void dateLists();
    void menuEntriesOpenRegisters();

private:
    QString bill(BillKind kind, const QString& partner, const char* qty, const char* price,
                 const char* ys = "0", const char* got = "0", const QDate& date = kToday);
    QStringList codes(TfrmBillRegister& r);
    Decimal number(const QString& sql, const QVariantMap& p = {}) {
        return session->scalar(sql, p).value<Decimal>();
    }
};

void TestRegisters::initTestCase() {
    QVERIFY(openSession(QStringLiteral("单据管理账套")));
}

void TestRegisters::init() {
    for (const char* t :
         {"BUSBILL_2", "BUSBILL", "STOCKINFO", "ZLSPINFO", "ZLCKINFO", "ZLEMPLOYEE", "ZLCUSTOM"})
        session->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    session->exec("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES (:n, TRUE)", {{"n", kWarehouse}});
    session->exec("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSTATE) VALUES ('E1', '张三', TRUE)");
    session->exec("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSSTATE) VALUES ('K1', '甲公司', TRUE)");
    session->exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPKG, SPDW, SPSTATE) VALUES ('P1', '螺丝刀', "
                  "'10mm', '把', TRUE)");
    session->exec(
        "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY, SPPRICE) VALUES (:w, 'P1', '螺丝刀', 10, 5)",
        {{"w", kWarehouse}});
    beginTest();
    SysSettings& s = session->dm().settings();
    s.iPage = false;
    s.saveAndSh = false;
    s.savedPopPrint = false;
    s.iStockTip = false;
}

QString TestRegisters::bill(BillKind kind, const QString& partner, const char* qty, const char* price,
                            const char* ys, const char* got, const QDate& date) {
    bills::Bill b;
    b.kind = kind;
    b.header = {
        {"DDATE", date},
        {"BILLMAN", QStringLiteral("张三")},
        {"CUSCODE", "K1"},
        {"CUSNAME", partner},
        {"CKNAME", kWarehouse},
        {"SHTYPE", kind == BillKind::Inbound ? QStringLiteral("采购入库") : QStringLiteral("销售出库")},
        {"YSMONEY", QVariant::fromValue(dec(ys))},
        {"GETEDMONEY", QVariant::fromValue(dec(got))}};
    bills::BillLine l;
    l.sh = 1;
    l.spCode = "P1";
    l.spName = QStringLiteral("螺丝刀");
    l.spKg = "10mm";
    l.spDw = QStringLiteral("把");
    l.spQty = dec(qty);
    l.spPrice = dec(price);
    l.jk = dec("1");
    l.jkPrice = dec(price);
    l.spMoney = l.spQty * l.spPrice;
    b.lines = {l};
    return bills::BillStore(session->dm()).saveNew(b);
}

QStringList TestRegisters::codes(TfrmBillRegister& r) {
    QStringList out;
    DataGridModel* m = r.DBGridMain->dataModel();
    m->fetchAll();
    for (int i = 0; i < m->rowCount(); ++i)
        out << m->value(i, "BILLCODE").toString().trimmed();
    return out;
}

void TestRegisters::auditAndCancelMoveStock() {
    // Inbound: stock 10 at 5.0000, a line of 10 at 7 (amount 70) -> 20 at 6.0000; the cancel -> 10 at 5.0000.
    const QString in = bill(BillKind::Inbound, QStringLiteral("甲公司"), "10", "7");
    ScriptedPrompter prompts;
    TfrmCKJH r(nullptr, kToday);
    r.show();
    QVERIFY(r.positionOn(in));
    QCOMPARE(r.DBGridDetail->dataModel()->rowCount(), 1); // the lines of the current bill
    r.btnSh->click();
    QCOMPARE(prompts.last().text, QStringLiteral("审核成功"));
    const QVariantMap w{{"w", kWarehouse}};
    QCOMPARE(number("SELECT SPQTY FROM STOCKINFO WHERE CKNAME = :w AND SPCODE = 'P1'", w), dec("20"));
    QCOMPARE(number("SELECT SPPRICE FROM STOCKINFO WHERE CKNAME = :w AND SPCODE = 'P1'", w), dec("6"));
    QString code;
    bool audited = false;
    QVERIFY(r.currentBill(code, audited));
    QCOMPARE(code, in);
    QVERIFY(audited);
    // A second audit is refused from the list's state; the stock stays.
    r.btnSh->click();
    QCOMPARE(prompts.last().text, QStringLiteral("单据已经处于审核状态，不需执行此操作。"));
    r.btnNoSh->click();
    QCOMPARE(prompts.last().text, QStringLiteral("去审成功。"));
    QCOMPARE(number("SELECT SPQTY FROM STOCKINFO WHERE CKNAME = :w AND SPCODE = 'P1'", w), dec("10"));
    QCOMPARE(number("SELECT SPPRICE FROM STOCKINFO WHERE CKNAME = :w AND SPCODE = 'P1'", w), dec("5"));

    // Outbound: 3 of 10 leaves 7; the cancel restores 10. The cost stays.
    const QString out = bill(BillKind::Outbound, QStringLiteral("甲公司"), "3", "9");
    TfrmSXCH o(nullptr, kToday);
    o.show();
    QVERIFY(o.positionOn(out));
    o.btnSh->click();
    QCOMPARE(number("SELECT SPQTY FROM STOCKINFO WHERE CKNAME = :w AND SPCODE = 'P1'", w), dec("7"));
    o.btnNoSh->click();
    QCOMPARE(number("SELECT SPQTY FROM STOCKINFO WHERE CKNAME = :w AND SPCODE = 'P1'", w), dec("10"));
    QCOMPARE(number("SELECT SPPRICE FROM STOCKINFO WHERE CKNAME = :w AND SPCODE = 'P1'", w), dec("5"));

    // Audited meanwhile by another client while the list still shows it unaudited: the store's
    // message, the stock moved once.
    bills::BillStore(session->dm()).audit(BillKind::Outbound, out);
    prompts.clear();
    o.btnSh->click();
    QCOMPARE(prompts.messages().size(), 1);
    QCOMPARE(prompts.messages().last().kind, Kind::Warn);
    QCOMPARE(number("SELECT SPQTY FROM STOCKINFO WHERE CKNAME = :w AND SPCODE = 'P1'", w), dec("7"));
}

void TestRegisters::auditOfAShortDraftAsks() {
    // Saved while the stock (10) was enough; another bill then took 6 of it.
    SysSettings& s = session->dm().settings();
    s.iStockTip = true;
    s.countSet = QStringLiteral("0.00");
    const QString out = bill(BillKind::Outbound, QStringLiteral("甲公司"), "7", "9");
    const QString other = bill(BillKind::Outbound, QStringLiteral("甲公司"), "6", "9");
    bills::BillStore(session->dm()).audit(BillKind::Outbound, other);
    const QVariantMap w{{"w", kWarehouse}};
    const QString stockSql = QStringLiteral("SELECT SPQTY FROM STOCKINFO WHERE CKNAME = :w AND SPCODE = 'P1'");
    const QString auditedSql = QStringLiteral("SELECT COUNT(*) FROM BUSBILL WHERE BILLCODE = :c AND ISSH = TRUE");
    ScriptedPrompter prompts;
    TfrmSXCH r(nullptr, kToday);
    r.show();
    QVERIFY(r.positionOn(out));
    const QString question = QStringLiteral("商品【P1】的当前出库数量大于该商品的库存数量，是否继续审核该单据？\n"
                                            "商品名称：螺丝刀，当前库存：4.00，本单出库数量：7.00");
    // 否 (the default) audits nothing and says nothing more.
    prompts.pushAnswer(false);
    r.btnSh->click();
    QCOMPARE(prompts.messages().size(), 1);
    QCOMPARE(prompts.last().text, question);
    QVERIFY(prompts.last().defaultNo);
    QCOMPARE(session->count(auditedSql, {{"c", out}}), 0);
    QCOMPARE(number(stockSql, w), dec("4"));
    // 是 audits it, the stock goes below zero.
    prompts.clear();
    prompts.pushAnswer(true);
    r.btnSh->click();
    QCOMPARE(prompts.texts(Kind::Question), QStringList{question});
    QCOMPARE(prompts.last().text, QStringLiteral("审核成功"));
    QCOMPARE(session->count(auditedSql, {{"c", out}}), 1);
    QCOMPARE(number(stockSql, w), dec("-3"));
}

void TestRegisters::deleteGuardedByStoredState() {
    const QString a = bill(BillKind::Outbound, QStringLiteral("甲公司"), "1", "9");
    const QString b = bill(BillKind::Outbound, QStringLiteral("甲公司"), "2", "9");
    bills::BillStore(session->dm()).audit(BillKind::Outbound, a);
    ScriptedPrompter prompts;
    TfrmSXCH r(nullptr, kToday);
    r.show();
    QVERIFY(r.positionOn(a));
    r.btnDel->click();
    QCOMPARE(prompts.last().text, QStringLiteral("单据已审核不能删除，请点击去审后再删除。"));
    QCOMPARE(session->count("SELECT COUNT(*) FROM BUSBILL WHERE BILLCODE = :c", {{"c", a}}), 1);
    r.btnMod->click();
    QCOMPARE(prompts.last().text, QStringLiteral("已审核的单据不能修改，请点击去审后再修改。"));

    // b looks unaudited in the list but was audited meanwhile: the store refuses, nothing is deleted.
    QVERIFY(r.positionOn(b));
    bills::BillStore(session->dm()).audit(BillKind::Outbound, b);
    prompts.pushAnswer(true);
    r.btnDel->click();
    QCOMPARE(prompts.messages().last().kind, Kind::Warn);
    QCOMPARE(session->count("SELECT COUNT(*) FROM BUSBILL_2 WHERE BILLCODE = :c", {{"c", b}}), 1);

    // An unaudited bill goes with its lines after "是"; "否" keeps it.
    const QString c = bill(BillKind::Outbound, QStringLiteral("甲公司"), "2", "9");
    r.RunSearch();
    QVERIFY(r.positionOn(c));
    prompts.pushAnswer(false);
    r.btnDel->click();
    QCOMPARE(session->count("SELECT COUNT(*) FROM BUSBILL WHERE BILLCODE = :c", {{"c", c}}), 1);
    prompts.pushAnswer(true);
    r.btnDel->click();
    QCOMPARE(session->count("SELECT COUNT(*) FROM BUSBILL WHERE BILLCODE = :c", {{"c", c}}), 0);
    QCOMPARE(session->count("SELECT COUNT(*) FROM BUSBILL_2 WHERE BILLCODE = :c", {{"c", c}}), 0);
    QVERIFY(!codes(r).contains(c));
    QCOMPARE(number("SELECT SPQTY FROM STOCKINFO WHERE CKNAME = :w AND SPCODE = 'P1'", {{"w", kWarehouse}}),
             dec("7"));
}

void TestRegisters::settlementOptionsFilterByIsOver() {
    const QString settled = bill(BillKind::Outbound, QStringLiteral("甲公司"), "1", "9", "9", "9");
    const QString open = bill(BillKind::Outbound, QStringLiteral("甲公司"), "1", "9", "9", "8.99");
    const QString draft = bill(BillKind::Outbound, QStringLiteral("甲公司"), "1", "9", "9", "9");
    ScriptedPrompter prompts;
    TfrmSXCH r(nullptr, kToday);
    r.show();
    for (const QString& c : {settled, open}) {
        QVERIFY(r.positionOn(c));
        r.btnSh->click();
    }
    QCOMPARE(codes(r), (QStringList{settled, open, draft}));
    r.btnOvered->click();
    QCOMPARE(codes(r), QStringList{settled});
    r.btnNoOver->click();
    QCOMPARE(codes(r), QStringList{open});
    r.btnNotSh->click();
    QCOMPARE(codes(r), QStringList{draft});
    r.btnAll->click();
    QCOMPARE(codes(r).size(), 3);
    // The cancel clears the settled flag.
    QVERIFY(r.positionOn(settled));
    r.btnNoSh->click();
    r.btnOvered->click();
    QCOMPARE(codes(r), QStringList{});
}

void TestRegisters::searchTextsAreLiteral() {
    const QString quote = bill(BillKind::Inbound, QStringLiteral("O'Brien 商行"), "1", "1");
    const QString percent = bill(BillKind::Inbound, QStringLiteral("100%纯"), "1", "1");
    const QString plain = bill(BillKind::Inbound, QStringLiteral("1000纯_x"), "1", "1");
    ScriptedPrompter prompts;
    TfrmCKJH r(nullptr, kToday);
    r.show();
    r.cbbField->showPopup(); // the drop-down fills the list
    r.cbbField->hidePopup();
    r.cbbField->setCurrentIndex(r.cbbField->findText(QStringLiteral("单位名称")));
    struct Case {
        QString text;
        bool exact;
        QStringList expected;
    };
    const QList<Case> cases = {
        {"'", false, {quote}},
        {"O'Brien 商行", true, {quote}},
        {"o'brien", false, {quote}}, // letters in either case
        {"0%", false, {percent}},
        {"%", false, {percent}},
        {"_", false, {plain}},
        {"' OR '1'='1", false, {}},
        {"", false, {quote, percent, plain}}, // no condition at all
    };
    for (const Case& c : cases) {
        r.edtKey->setText(c.text);
        r.cbxLike->setChecked(c.exact);
        r.btnSearch->click();
        QCOMPARE(codes(r), c.expected);
    }
    QCOMPARE(prompts.messages().size(), 0);
    // The searched column comes only from the register's list.
    bills::RegisterCriteria bad;
    bad.begin = bad.end = kToday;
    bad.fieldName = "BILLCODE = BILLCODE OR 1";
    bad.fieldValue = "x";
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             bills::registerQuery(BillKind::Inbound, bad, {"CUSNAME"}));
}

void TestRegisters::captionsFollowTheFlag() {
    bill(BillKind::Outbound, QStringLiteral("甲公司"), "1", "1");
    bill(BillKind::Inbound, QStringLiteral("甲公司"), "1", "1");
    SaveFieldCaption(session->dm(), "BUSBILL", "YSMONEY", QStringLiteral("应付款"), "CKJH");
    TfrmSXCH out(nullptr, kToday);
    out.show();
    TfrmCKJH in(nullptr, kToday);
    in.show();
    const auto captionOf = [](TfrmBillRegister& r, const char* field) {
        return r.DBGridMain->caption(r.DBGridMain->columnOf(field));
    };
    QCOMPARE(captionOf(out, "YSMONEY"), QStringLiteral("应收金额"));
    QCOMPARE(captionOf(in, "YSMONEY"), QStringLiteral("应付款"));
    QCOMPARE(captionOf(out, "CKNAME"), QStringLiteral("发货仓库"));
    QCOMPARE(captionOf(in, "CKNAME"), QStringLiteral("收货仓库"));
    QCOMPARE(out.windowTitle(), QStringLiteral("出库单据管理"));
    QCOMPARE(in.objectName(), QStringLiteral("frmCKJH"));
    // Columns the register does not list are hidden; the outbound line grid hides SH.
    QVERIFY(!out.DBGridMain->isColumnVisible(out.DBGridMain->columnOf("BILLTYPE")));
    QVERIFY(!out.DBGridDetail->isColumnVisible(out.DBGridDetail->columnOf("SH")));
    QVERIFY(in.DBGridDetail->isColumnVisible(in.DBGridDetail->columnOf("SH")));
}

void TestRegisters::monthLongerThanOneFetch() {
    SysSettings& s = session->dm().settings();
    s.iPage = true;
    s.pageCount = 20;
    QStringList made;
    for (int i = 0; i < 25; ++i)
        made << bill(BillKind::Outbound, QStringLiteral("甲公司"), "1", "2", "2", "0",
                     kToday.addDays(i % 10 - 5));
    bill(BillKind::Outbound, QStringLiteral("甲公司"), "1", "2", "2", "0", QDate(2024, 4, 1)); // next month
    ScriptedPrompter prompts;
    TfrmSXCH r(nullptr, kToday);
    r.show();
    DataGridModel* m = r.DBGridMain->dataModel();
    QCOMPARE(m->rowCount(), 20); // the first fetch
    // The totals cover all 25 bills of the month.
    QCOMPARE(m->footerValue(m->columnOf("YSMONEY")).value<Decimal>(), dec("50"));
    QCOMPARE(m->footerValue(m->columnOf("NOGET")).value<Decimal>(), dec("50"));

    // The last bill through the bill window: the register then stands on it (read on demand).
    std::sort(made.begin(), made.end());
    const QString last = made.last();
    QVERIFY(r.positionOn(last));
    prompts.pushAnswer(false); // no audit after the save
    QString mode;
    cltest::ModalScript<TfrmSXCHBill> script;
    script.on<TfrmSXCHBill>() = [&](TfrmSXCHBill& f) {
        mode = QString::number(f.FOpt()) + "|" + f.edtCode->text();
        f.edtNote->setText(QStringLiteral("改过"));
        f.btnSaveClick();
        return 0;
    };
    ScopedDialogRunner windows(script.runner());
    TfrmBaseManager::SelectRow(r.DBGridMain, QString(), QVariant()); // back to the first row
    QVERIFY(r.positionOn(last));
    r.btnMod->click();
    QCOMPARE(mode, "1|" + last);
    QCOMPARE(session->text("SELECT BILLNOTE FROM BUSBILL WHERE BILLCODE = :c", {{"c", last}}),
             QStringLiteral("改过"));
    QString code;
    bool audited = true;
    QVERIFY(r.currentBill(code, audited));
    QCOMPARE(code, last);
    QVERIFY(!audited);
    QCOMPARE(codes(r), made);
}

void TestRegisters::printedMarkByNumber() {
    const QString a = bill(BillKind::Outbound, QStringLiteral("甲公司"), "1", "1");
    const QString b = bill(BillKind::Outbound, QStringLiteral("甲公司"), "1", "1");
    ScriptedPrompter prompts;
    TfrmSXCH r(nullptr, kToday);
    r.show();
    QVERIFY(r.positionOn(b));
    // The list moves to a while the preview of b is open; printing marks b, not the row shown.
    QStringList previews;
    cltest::ModalScript<printing::TfrmBillReport, printing::TfrmReportPreview> script;
    // The report window: preview its first template.
    script.on<printing::TfrmBillReport>() = [&](printing::TfrmBillReport& w) {
        w.btnYes->click();
        return w.result();
    };
    script.on<printing::TfrmReportPreview>() = [&](printing::TfrmReportPreview& preview) {
        previews << preview.windowTitle();
        r.positionOn(a);
        Q_EMIT preview.printed();
        return 0;
    };
    ScopedDialogRunner runner(script.runner());
    r.btnPrint->click();
    QCOMPARE(previews.size(), 1);
    QCOMPARE(cltest::messageTexts(prompts), QStringList());
    QCOMPARE(session->count("SELECT COUNT(*) FROM BUSBILL WHERE ISPRINT = TRUE"), 1);
    QCOMPARE(
        session->count("SELECT COUNT(*) FROM BUSBILL WHERE ISPRINT = TRUE AND BILLCODE = :c", {{"c", b}}), 1);
    QString code;
    bool audited = false;
    QVERIFY(r.currentBill(code, audited));
    QCOMPARE(code, a);
}

void TestRegisters::dateLists_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QDate>("stored");
    QTest::addColumn<QDate>("begin");
    QTest::addColumn<QDate>("end");
    const QDate today(2024, 3, 15);
    QTest::newRow("今年") << "y"
                          << "今年" << QDate(2020, 5, 1) << QDate(2024, 1, 1) << QDate(2024, 12, 31);
    QTest::newRow("去年") << "y"
                          << "去年" << QDate(2020, 5, 1) << QDate(2023, 1, 1) << QDate(2023, 12, 31);
    QTest::newRow("前年") << "y"
                          << "前年" << QDate(2020, 5, 1) << QDate(2022, 1, 1) << QDate(2022, 12, 31);
    QTest::newRow("上一年") << "y"
                            << "上一年" << QDate(2020, 5, 1) << QDate(2019, 1, 1) << QDate(2019, 12, 31);
    QTest::newRow("下一年") << "y"
                            << "下一年" << QDate(2023, 5, 1) << QDate(2024, 1, 1) << QDate(2024, 12, 31);
    QTest::newRow("2月份 leap") << "m"
                                << "2月份" << QDate(2024, 1, 1) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
    QTest::newRow("2月份") << "m"
                           << "2月份" << QDate(2025, 1, 1) << QDate(2025, 2, 1) << QDate(2025, 2, 28);
    QTest::newRow("4月份") << "m"
                           << "4月份" << QDate(2025, 1, 1) << QDate(2025, 4, 1) << QDate(2025, 4, 30);
    QTest::newRow("12月份") << "m"
                            << "12月份" << QDate(2025, 1, 1) << QDate(2025, 12, 1) << QDate(2025, 12, 31);
    QTest::newRow("上半年") << "m"
                            << "上半年" << QDate(2025, 8, 1) << QDate(2025, 1, 1) << QDate(2025, 6, 30);
    QTest::newRow("下半年") << "m"
                            << "下半年" << QDate(2025, 8, 1) << QDate(2025, 7, 1) << QDate(2025, 12, 31);
    Q_UNUSED(today);
}

void TestRegisters::dateLists() {
    QFETCH(QString, list);
    QFETCH(QString, item);
    QFETCH(QDate, stored);
    QFETCH(QDate, begin);
    QFETCH(QDate, end);
    QDate b, e;
    const bool ok = list == "y" ? TfrmBaseDataLeftManager::yearRange(item, QDate(2024, 3, 15), stored, b, e)
                                : TfrmBaseDataLeftManager::monthRange(item, stored, b, e);
    QVERIFY(ok);
    QCOMPARE(b, begin);
    QCOMPARE(e, end);
}

void TestRegisters::menuEntriesOpenRegisters() {
    // The page opens on the current month with "今年" and the month chosen, all bills.
    TfrmSXCH r(nullptr, QDate(2024, 12, 10));
    QCOMPARE(r.searchObj().FBeginDate, QStringLiteral("2024-12-01"));
    QCOMPARE(r.searchObj().FEndDate, QStringLiteral("2024-12-31"));
    QCOMPARE(r.searchObj().FBs, TBillState::bsAll);
    // "上一年" twice moves two years back from the stored year.
    ScriptedPrompter prompts;
    r.yearChosen(QStringLiteral("上一年"));
    r.yearChosen(QStringLiteral("上一年"));
    QCOMPARE(r.searchObj().FBeginDate, QStringLiteral("2022-01-01"));
    r.monthChosen(QStringLiteral("2月份"));
    QCOMPARE(r.searchObj().FEndDate, QStringLiteral("2022-02-28"));

    PageRegistry registry;
    registerRegisterPages(registry);
    for (const char* name : {"mmSXCH", "mmCKJH"}) {
        QVERIFY(bool(registry.named(name).page));
        std::unique_ptr<QWidget> page(registry.named(name).page(nullptr));
        QVERIFY(qobject_cast<TfrmBillRegister*>(page.get()));
    }
}

QTEST_MAIN(TestRegisters)
#include "tst_registers.moc"
