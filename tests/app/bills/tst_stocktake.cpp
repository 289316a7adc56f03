// The stock-take bill on a real account set: the difference captured when the line was filled is
// what the audit applies, whatever the stock is by then, and a cancel takes it back; a product
// without a stock row; three scans of one barcode; the terminal import through its window (the
// unknown barcode that leaves its bill row empty, the replaced lines, the 1000-row window of which
// 200 rows reach the bill, the checks of "生成盘点"); validation, edit/view, print and menu entry.
#include "app/bills/BillPages.h"
#include "app/bills/Unit_ExportInPD.h"
#include "app/bills/Unit_KCPDBill.h"
#include "app/forms/base/PageRegistry.h"
#include "app/forms/base/UnitBaseInputForm.h"
#include "app/pickers/Unit_SelectEmp.h"
#include "core/ScriptedPrompter.h"
#include "core/SysSet.h"
#include "data/UnitDm.h"
#include "data/bills/BillStore.h"
#include "support/PageHelpers.h"
#include "support/PrintScript.h"
#include "support/WindowTest.h"
#include "ui/BillGridLayoutFile.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace cl;
using Fixture = cltest::WindowTest<TfrmExportInPD, TfrmSelectEmp, TfrmKCPDBill>;

namespace {
// The only warehouse init creates. It is also set as the default warehouse, so a new bill
// preselects it, and every stock query and FillSpToGrid call here uses it.
const QString kWarehouse = QStringLiteral("一号仓");
}

// Each slot is a Qt test function. QTest runs init before and cleanup after every slot, so each
// one starts from the same seeded rows. The session, the scripted dialogs, beginTest and endTest
// come from the fixture base, whose type list names the three windows these tests script.
class TestStockTake : public QObject, Fixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void differenceAppliedWhateverTheStock();
    void productWithoutStockRow();
    void threeScansCountTwo();
    void importLeavesUnknownBarcodeRowEmpty();
    void importWindowChecks();
    void thousandRowWindowTwoHundredOnTheBill();
    void validationEditViewPrintMenu();

private:
    std::unique_ptr<TfrmKCPDBill> shownNewForm();
    QString writeFile(const QByteArray& bytes);
    // Reads the stored quantity of one product in the test warehouse. The tests compare it after
    // save, audit and cancel to see which of these moved stock.
    Decimal qty(const QString& code) {
        return session
            ->scalar("SELECT SPQTY FROM STOCKINFO WHERE CKNAME=:w AND SPCODE=:c",
                     {{"w", kWarehouse}, {"c", code}})
            .value<Decimal>();
    }

    // Holds the files writeFile creates. It lives as long as the test object, so a path handed to
    // a dialog lambda stays readable for the whole run.
    QTemporaryDir m_dir;
};

// Opens the named account set once for all test functions. If it fails, QVERIFY ends the run here
// instead of every slot failing on a missing session.
void TestStockTake::initTestCase() {
    QVERIFY(openSession(QStringLiteral("盘点单账套")));
}

// Empties the bill lines, bill headers, stock and master tables, then reseeds them, so quantities
// asserted in one slot never carry over from another.
void TestStockTake::init() {
    for (const char* t : {"PDBILL_2", "PDBILL", "STOCKINFO", "ZLSPINFO", "ZLCKINFO", "ZLEMPLOYEE"})
        session->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    session->exec("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES (:n, TRUE)", {{"n", kWarehouse}});
    session->exec("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSTATE) VALUES ('E1', '张三', TRUE)");
    // Products P1 to P4 get barcodes 6901 to 6904, entry price 4.5 and notes 备注1 to 备注4. The scan
    // and import tests refer to them by barcode.
    for (int i = 1; i <= 4; ++i)
        session->exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPKG, SPDW, SPSN, SPINPRICE, SPNOTE, SPSTATE) "
                      "VALUES (:c, :n, '10mm', '把', :sn, 4.5, :note, TRUE)",
                      {{"c", QStringLiteral("P%1").arg(i)},
                       {"n", QStringLiteral("商品%1").arg(i)},
                       {"sn", QStringLiteral("690%1").arg(i)},
                       {"note", QStringLiteral("备注%1").arg(i)}});
    // P1..P3 have stock rows (10, 20, 30); P4 has none.
    for (int i = 1; i <= 3; ++i)
        session->exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY, SPPRICE) VALUES (:w, :c, :q, 5)",
                      {{"w", kWarehouse}, {"c", QStringLiteral("P%1").arg(i)}, {"q", i * 10}});
    // The seed data is written before beginTest. The stored grid layout of frmKCPDBill is deleted
    // so no saved column layout from an earlier run is loaded. The tests rely on the column
    // indexes: 8 book quantity, 9 counted quantity, 10 difference, 11 note.
    beginTest();
    QFile::remove(BillGridLayoutFile::pathFor(session->dm().programDir().gridDbDir(), "frmKCPDBill"));
    SysSettings& s = session->dm().settings();
    s.defaultEmp = QStringLiteral("张三");
    s.defaultCK = kWarehouse;
    // Neither automatic audit nor print runs after a save. Each test answers the audit question
    // through the ScriptedPrompter instead.
    s.saveAndSh = false;
    s.savedPopPrint = false;
    // All three formats are "0.00", which is why every shown number has two decimals, e.g. "10.00"
    // and "-2.00".
    s.priceSet = s.countSet = s.moneySet = QStringLiteral("0.00");
}

void TestStockTake::cleanup() {
    endTest();
}

// Opens a new bill, which gets a fresh "PD." code and the default employee and warehouse. The form
// is shown and made the active window, and the caller owns it and closes it.
std::unique_ptr<TfrmKCPDBill> TestStockTake::shownNewForm() {
    auto f = std::make_unique<TfrmKCPDBill>();
    f->openNew();
    f->show();
    QApplication::setActiveWindow(f.get());
    return f;
}

// The static counter gives every call a new name (pd1.txt, pd2.txt, …) across all slots. A file
// that an earlier lambda still points to is therefore never overwritten. The result of open is not
// checked.
QString TestStockTake::writeFile(const QByteArray& bytes) {
    static int n = 0;
    const QString path = m_dir.filePath(QStringLiteral("pd%1.txt").arg(++n));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// ------------------------------------------------------------------ audit

void TestStockTake::differenceAppliedWhateverTheStock() {
    // Trace: book 10, count 8, difference -2. The save leaves the stock at 10, which is then set
    // to 15. The audit adds -2, giving 13, and the cancel adds 2 back, giving 15. The stored line
    // keeps its book 10 and count 8, so the audit uses the captured difference, not the count or
    // the current stock.
    ScriptedPrompter prompts;
    prompts.pushAnswer(false); // audit later
    auto f = shownNewForm();
    QCOMPARE(f->windowTitle(), QStringLiteral("新建盘点单"));
    QVERIFY(f->edtCode->text().startsWith("PD."));
    QCOMPARE(f->cbbStock->currentText(), kWarehouse);
    // productByCode returns an optional that is dereferenced without a check, which relies on P1
    // existing. The book quantity comes from P1's stock row in the warehouse.
    f->FillSpToGrid(kWarehouse, {*billform::productByCode(session->dm().conn(), "P1")});
    QCOMPARE(f->strGrid->shownText(0, 8), QString("10.00")); // book quantity
    QCOMPARE(f->strGrid->shownText(0, 9), QString());
    QCOMPARE(f->strGrid->shownText(0, 11), QStringLiteral("备注1"));
    // Typing the count recomputes the difference in the same row: 8 − 10 = −2.
    f->strGrid->setCell(0, 9, "8");
    QCOMPARE(f->strGrid->shownText(0, 10), QString("-2.00"));
    QCOMPARE(f->btnSaveClick(), TfrmBaseBillForm::SaveResult::Saved);
    const QString code = f->edtCode->text();
    f->close();
    QCOMPARE(qty("P1"), Decimal::fromInt(10)); // the save moves nothing

    // Meanwhile 5 more arrive; the audit applies the loss found by the count, not the count.
    session->exec("UPDATE STOCKINFO SET SPQTY=15 WHERE SPCODE='P1'");
    bills::BillStore store(session->dm());
    store.audit(BillKind::StockTake, code);
    QCOMPARE(qty("P1"), Decimal::fromInt(13));
    // The audit changes only the quantity; the cost of 5 seeded in init stays.
    QCOMPARE(session->scalar("SELECT SPPRICE FROM STOCKINFO WHERE SPCODE='P1'").value<Decimal>(),
             Decimal::fromInt(5));
    store.cancelAudit(BillKind::StockTake, code);
    QCOMPARE(qty("P1"), Decimal::fromInt(15));
    const QVariantMap p{{"c", code}};
    QCOMPARE(session->scalar("SELECT SPSYSQTY FROM PDBILL_2 WHERE BILLCODE=:c", p).value<Decimal>(),
             Decimal::fromInt(10));
    QCOMPARE(session->scalar("SELECT SPPDQTY FROM PDBILL_2 WHERE BILLCODE=:c", p).value<Decimal>(),
             Decimal::fromInt(8));
    QCOMPARE(session->text("SELECT CKNAME FROM PDBILL WHERE BILLCODE=:c", p).trimmed(), kWarehouse);
}

// P4 has no stock row, so its book quantity shows as 0 and a count of 6 gives a difference of +6.
// After the immediate audit, the stock query finds 6 for P4 in the warehouse.
void TestStockTake::productWithoutStockRow() {
    ScriptedPrompter prompts;
    prompts.pushAnswer(true); // audit now
    auto f = shownNewForm();
    f->FillSpToGrid(kWarehouse, {*billform::productByCode(session->dm().conn(), "P4")});
    QCOMPARE(f->strGrid->shownText(0, 8), QString("0.00"));
    f->strGrid->setCell(0, 9, "6");
    QCOMPARE(f->btnSaveClick(), TfrmBaseBillForm::SaveResult::Saved);
    QVERIFY(f->isAuditedStampShown());
    QCOMPARE(qty("P4"), Decimal::fromInt(6));
    f->close();
}

// Three scans of P2's barcode yield one line. The count goes empty, then 1, then 2, so the
// difference is 2 − 20 = −18. No second row appears and no message is shown.
void TestStockTake::threeScansCountTwo() {
    ScriptedPrompter prompts;
    auto f = shownNewForm();
    for (int i = 0; i < 3; ++i) {
        f->edtSN->setText("6902");
        f->scanBarcode();
    }
    // The first scan puts the line with an empty count; each further scan adds one.
    QCOMPARE(f->strGrid->shownText(0, 1), QString("P2"));
    QCOMPARE(f->strGrid->shownText(0, 9), QString("2.00"));
    QCOMPARE(f->strGrid->shownText(0, 10), QString("-18.00"));
    QCOMPARE(f->strGrid->shownText(1, 1), QString());
    QVERIFY(prompts.messages().isEmpty());
    f->close();
}

// ------------------------------------------------------------------ terminal import

void TestStockTake::importLeavesUnknownBarcodeRowEmpty() {
    // The file starts with a UTF-8 byte order mark and uses CRLF endings and comma separators,
    // hence separator index 0. The lambda queues the file for the open-file prompt, imports,
    // generates, and returns the window's result, so the bill sees an accepted dialog.
    ScriptedPrompter prompts;
    const QString path = writeFile("\xEF\xBB\xBF"
                                   "6901,7\r\n6902,20\r\nUNKNOWN,5\r\n6904,1\r\n6903,31.5\r\n");
    // Expected rows: 6901,7 gives P1 with 7 − 10 = −3; 6902,20 gives 20 − 20 = 0; UNKNOWN gives an
    // empty row that is still numbered 3; 6904 gives an empty row because P4 has no stock row;
    // 6903,31.5 gives 31.5 − 30 = 1.50.
    dialogs->on<TfrmExportInPD>() = [&](TfrmExportInPD& w) {
        w.ComboBox1->setCurrentIndex(0);
        prompts.pushFile(path);
        w.btnImportClick();
        w.btnMakeClick();
        return w.result();
    };
    auto f = shownNewForm();
    // Row 7 lies beyond the five imported rows. It shows that the import clears the whole grid,
    // not only the rows it writes.
    f->strGrid->setCell(7, 1, "OLD"); // replaced by the import
    f->N5Click();
    // The overwrite notice is the only message of the whole import.
    QCOMPARE(cltest::messageTexts(prompts),
             QStringList{QStringLiteral("提示：导入盘点机数据将会覆盖当前表格数据。")});
    QCOMPARE(f->strGrid->shownText(0, 1), QString("P1"));
    QCOMPARE(f->strGrid->shownText(0, 8), QString("10.00"));
    QCOMPARE(f->strGrid->shownText(0, 9), QString("7.00"));
    QCOMPARE(f->strGrid->shownText(0, 10), QString("-3.00"));
    QCOMPARE(f->strGrid->shownText(0, 11), QStringLiteral("备注1"));
    QCOMPARE(f->strGrid->shownText(1, 1), QString("P2"));
    QCOMPARE(f->strGrid->shownText(1, 10), QString("0.00"));
    QCOMPARE(f->strGrid->shownText(2, 1), QString()); // unknown barcode
    QCOMPARE(f->strGrid->shownText(2, 0), QString("3"));
    QCOMPARE(f->strGrid->shownText(3, 1), QString()); // P4 has no stock row in the warehouse
    QCOMPARE(f->strGrid->shownText(4, 1), QString("P3"));
    QCOMPARE(f->strGrid->shownText(4, 10), QString("1.50"));
    QCOMPARE(f->strGrid->shownText(7, 1), QString());

    // Without a warehouse the window does not open.
    prompts.clear();
    dialogs->opened.clear();
    // With no warehouse selected, N5Click refuses before any import window is recorded as opened.
    f->cbbStock->setCurrentIndex(-1);
    f->N5Click();
    f->cbbStock->hidePopup();
    QCOMPARE(cltest::messageTexts(prompts), QStringList{QStringLiteral("请选择盘点仓库。")});
    QVERIFY(dialogs->opened.isEmpty());

    // Closing the window without "生成盘点" leaves the bill as it was.
    f->cbbStock->setCurrentIndex(f->cbbStock->findText(kWarehouse));
    // This lambda loads a file but returns 0 without "生成盘点". The bill must keep P1 from the
    // earlier import in row 0.
    dialogs->on<TfrmExportInPD>() = [&](TfrmExportInPD& w) {
        w.ComboBox1->setCurrentIndex(0);
        w.loadFile(writeFile("6903,1\n"));
        return 0;
    };
    f->N5Click();
    QCOMPARE(f->strGrid->shownText(0, 1), QString("P1"));
    f->close();
}

// In a fresh window the row count is 0. Importing before choosing a separator, or generating
// before importing, is refused, and iFlag stays false.
void TestStockTake::importWindowChecks() {
    ScriptedPrompter prompts;
    TfrmExportInPD w;
    QCOMPARE(w.windowTitle(), QStringLiteral("盘点机数据导入"));
    QCOMPARE(w.edtCount->text(), QString("0"));
    w.btnImportClick();
    w.ComboBox1->hidePopup();
    QCOMPARE(cltest::messageTexts(prompts), QStringList{QStringLiteral("请选择条码与数量之间的分隔符")});
    prompts.clear();
    w.btnMakeClick();
    QCOMPARE(cltest::messageTexts(prompts), QStringList{QStringLiteral("请导入盘点机的TXT文件数据。")});
    QVERIFY(!w.iFlag);

    // A malformed line takes its row and is listed once; "生成盘点" names the row.
    w.ComboBox1->setCurrentIndex(1);
    prompts.clear();
    w.loadFile(writeFile("6901\t2\r\n6902\r\n6903\tx1\r\n"));
    QCOMPARE(w.edtCount->text(), QString("3"));
    QCOMPARE(prompts.messages().size(), 1);
    QVERIFY2(prompts.last().text.contains(QStringLiteral("第2行：条码“6902”后没有数量")),
             qPrintable(prompts.last().text));
    QVERIFY(prompts.last().text.contains(QStringLiteral("第3行：数量“x1”不是合法的数字")));
    prompts.clear();
    // "生成盘点" names only the first bad row. Once row 2 is fixed, the next attempt names row 3.
    w.btnMakeClick();
    QCOMPARE(cltest::messageTexts(prompts), QStringList{QStringLiteral("第2行的数量不是合法的数字")});
    QVERIFY(!w.iFlag);
    w.grid->item(1, 1)->setText("4");
    prompts.clear();
    w.btnMakeClick();
    QCOMPARE(cltest::messageTexts(prompts), QStringList{QStringLiteral("第3行的数量不是合法的数字")});
    w.grid->item(2, 1)->setText("1");

    // A binary file loads nothing and says why.
    prompts.clear();
    // The explicit length 10 keeps the embedded NUL bytes: 7 bytes of "6905,1\n" plus 3 binary
    // bytes. The refusal leaves the earlier three rows in place, so the count stays 3.
    w.loadFile(writeFile(QByteArray("6905,1\n\x00\x01\x02", 10)));
    QCOMPARE(cltest::messageTexts(prompts),
             QStringList{QStringLiteral("第2行含有二进制数据，该文件不是盘点机导出的文本文件。")});
    QCOMPARE(w.edtCount->text(), QString("3"));

    // "清空表格" asks; "否" keeps the rows.
    prompts.clear();
    prompts.pushAnswer(false);
    w.btnClearClick();
    QCOMPARE(w.grid->item(0, 0)->text(), QString("6901"));
    prompts.pushAnswer(true);
    w.btnClearClick();
    QCOMPARE(w.edtCount->text(), QString("0"));
    QCOMPARE(w.grid->item(0, 0)->text(), QString());
    QVERIFY(!w.sheet().anyBarcode());
}

// The file has 1200 lines of barcode 6901, each with quantity i. The window stops at 1000 rows and
// reports the rest as skipped. The bill takes 200 rows, which merge into one P1 line counting 199
// × 200 / 2 = 19900.
void TestStockTake::thousandRowWindowTwoHundredOnTheBill() {
    ScriptedPrompter prompts;
    QByteArray bytes;
    for (int i = 0; i < 1200; ++i)
        bytes += "6901," + QByteArray::number(i) + "\n";
    const QString path = writeFile(bytes);
    QString count;
    dialogs->on<TfrmExportInPD>() = [&](TfrmExportInPD& w) {
        w.ComboBox1->setCurrentIndex(0);
        w.loadFile(path);
        count = w.edtCount->text();
        w.btnMakeClick();
        return w.result();
    };
    auto f = shownNewForm();
    f->N5Click();
    QCOMPARE(count, QString("1000"));
    QVERIFY(cltest::messageTexts(prompts).contains(QStringLiteral("表格已满，文件中其余的行没有导入。")));
    const BillLines& l = f->strGrid->lines();
    QCOMPARE(l.rowCount(), 200);
    // One barcode on every row: one line counting 0 + 1 + ... + 199 (the rows the bill can take).
    QCOMPARE(l.rowsWith({1}), QVector<int>{0});
    QCOMPARE(f->strGrid->number(0, 9), Decimal::fromInt(19900));
    f->close();
}

// ------------------------------------------------------------------ the rest

void TestStockTake::validationEditViewPrintMenu() {
    // The employee picker is scripted to close with 0, because clearing the employee makes the
    // save open it. stopsWith is true only when the save stops with exactly one message of the
    // given text; otherwise it logs what was shown.
    ScriptedPrompter prompts;
    dialogs->on<TfrmSelectEmp>() = [](TfrmSelectEmp&) { return 0; };
    auto f = shownNewForm();
    const auto stopsWith = [&](const QString& text) {
        prompts.clear();
        const bool stopped = f->btnSaveClick() == TfrmBaseBillForm::SaveResult::Stopped;
        f->cbbStock->hidePopup();
        const bool said = prompts.messages().size() == 1 && prompts.last().text == text;
        if (!stopped || !said) qWarning() << "expected" << text << "got" << cltest::messageTexts(prompts);
        return stopped && said;
    };
    f->edtEmp->clear();
    QVERIFY(stopsWith(QStringLiteral("请选择经手人。")));
    f->edtEmp->setText(QStringLiteral("张三"));
    f->cbbStock->setCurrentIndex(-1);
    QVERIFY(stopsWith(QStringLiteral("请选择仓库")));
    f->cbbStock->setCurrentIndex(f->cbbStock->findText(kWarehouse));
    // With employee and warehouse set, an empty grid gives the incomplete-lines text alone. A line
    // without a count adds the row detail after a newline.
    QVERIFY(stopsWith(TfrmKCPDBill::IncompleteLinesText));
    f->FillSpToGrid(kWarehouse, {*billform::productByCode(session->dm().conn(), "P3")});
    QVERIFY(stopsWith(TfrmKCPDBill::IncompleteLinesText +
                      QStringLiteral("\n第1行的“实际库存”没有填写。"))); // no count yet
    f->strGrid->setCell(0, 9, "33");
    f->edtNote->setText(QStringLiteral("月末盘点"));
    prompts.clear();
    // Answers the audit question with no, so the bill is stored unaudited and the stock is still
    // untouched when it is printed and reopened.
    prompts.pushAnswer(false);
    QCOMPARE(f->btnSaveClick(), TfrmBaseBillForm::SaveResult::Saved);
    const QString code = f->edtCode->text();
    {
        // "打印" prints the stored bill through the report window of its kind, marked printed.
        cltest::PrintScript print;
        f->btnPrint->click();
        // PrintScript records one job per printed bill, named by its code. The same click sets
        // ISPRINT on the stored header.
        QCOMPARE(print.jobs, QStringList{code});
        QCOMPARE(session->count("SELECT COUNT(*) FROM PDBILL WHERE ISPRINT = TRUE AND BILLCODE = :c",
                                {{"c", code}}),
                 1);
        QCOMPARE(prompts.texts(ScriptedPrompter::Kind::Error), QStringList());
    }
    f->close();

    {
        TfrmKCPDBill e;
        QVERIFY(e.openEdit(code));
        QCOMPARE(e.windowTitle(), QStringLiteral("编辑盘点单"));
        QCOMPARE(e.cbbStock->currentText(), kWarehouse);
        QCOMPARE(e.edtNote->text(), QStringLiteral("月末盘点"));
        // The edit form reloads the stored book quantity 30 and count 33, and recomputes the
        // difference 33 − 30 = 3.
        QCOMPARE(e.strGrid->shownText(0, 8), QString("30.00"));
        QCOMPARE(e.strGrid->shownText(0, 9), QString("33.00"));
        QCOMPARE(e.strGrid->shownText(0, 10), QString("3.00"));
    }
    // Auditing from the store, not the form, applies +3 to P3's 30, giving the asserted 33.
    bills::BillStore(session->dm()).audit(BillKind::StockTake, code);
    QCOMPARE(qty("P3"), Decimal::fromInt(33));
    TfrmKCPDBill v;
    QVERIFY(v.openView(code));
    QCOMPARE(v.windowTitle(), QStringLiteral("查看盘点单"));
    QVERIFY(v.isAuditedStampShown());

    // The registry holds the bill pages by menu name. mmCKPD is triggered with a null parent, and
    // the scripted dialog records the title and code of the form it opens, which must be a new
    // bill with a "PD." code.
    PageRegistry registry;
    registerBillPages(registry);
    QString opened;
    dialogs->on<TfrmKCPDBill>() = [&](TfrmKCPDBill& bill) {
        opened = bill.windowTitle() + "|" + bill.edtCode->text();
        return 0;
    };
    registry.named("mmCKPD").action(nullptr);
    QVERIFY2(opened.startsWith(QStringLiteral("新建盘点单|PD.")), qPrintable(opened));
}

QTEST_MAIN(TestStockTake)
#include "tst_stocktake.moc"
