// Products into the lines of every bill kind through the real product picker, driven by mouse and
// keyboard as an operator does: a code typed into the code cell and Enter (also right after a
// double click on the empty cell, which asks for the picker too), the picker confirmed by a double
// click on its row or by Enter; lower-case pinyin initials typed into the cell; a stock-take that
// counts a product on one line; "新建" back at the first cell. The bill windows must stay alive
// through all of it (a picker confirmed by mouse used to delete the cell editor under its own
// mouse event).
#include "app/bills/Unit_CKDBBill.h"
#include "app/bills/Unit_CKJHBill.h"
#include "app/bills/Unit_KCPDBill.h"
#include "app/bills/Unit_SXCHBill.h"
#include "app/forms/base/UnitBaseInputForm.h"
#include "app/pickers/Unit_SelectSp.h"
#include "core/ScriptedPrompter.h"
#include "core/SysSet.h"
#include "data/UnitDm.h"
#include "support/WindowTest.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>
#include <memory>

using namespace cl;
using Fixture = cltest::WindowTest<TfrmSelectSp>;

Q_DECLARE_METATYPE(cl::BillKind)

namespace {

const QString kOne = QStringLiteral("一号仓");
const QString kTwo = QStringLiteral("二号仓");

std::unique_ptr<TfrmBaseBillForm> makeForm(BillKind kind) {
    switch (kind) {
    case BillKind::Outbound:
        return std::make_unique<TfrmSXCHBill>();
    case BillKind::Inbound:
        return std::make_unique<TfrmCKJHBill>();
    case BillKind::Transfer:
        return std::make_unique<TfrmCKDBBill>();
    case BillKind::StockTake:
        return std::make_unique<TfrmKCPDBill>();
    }
    return {};
}

// The open cell editor of the grid.
QLineEdit* cellEditor(BillGrid* grid) {
    for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) return e;
    return nullptr;
}

QPoint cellCenter(BillGrid* grid, int row, int column) {
    return grid->visualRect(grid->model()->index(row, column)).center();
}

} // namespace

class TestProductEntry : public QObject, Fixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void typedCodeThenPicker_data();
    void typedCodeThenPicker();
    void lowerCasePinyinInTheCodeCell();
    void stockTakeCountsAProductOnOneLine();
    void newBillStartsAtTheFirstCell();

private:
    std::unique_ptr<TfrmBaseBillForm> shownForm(BillKind kind);
    // Works the picker: notes the codes it lists, then confirms its first row by a double click
    // (byMouse) or by Enter in its grid.
    void confirmPickerBy(bool byMouse);

    QStringList m_offered; // per picker shown: the codes listed
};

void TestProductEntry::initTestCase() {
    QVERIFY(openSession(QStringLiteral("录入商品账套")));
}

void TestProductEntry::init() {
    for (const char* t : {"BUSBILL_2", "BUSBILL", "DBBILL_2", "DBBILL", "PDBILL_2", "PDBILL", "STOCKINFO",
                          "ZLSPINFO", "ZLCKINFO", "ZLEMPLOYEE"})
        session->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    for (const QString& ck : {kOne, kTwo})
        session->exec("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES (:n, TRUE)", {{"n", ck}});
    session->exec("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSTATE) VALUES ('E1', '张三', TRUE)");
    session->exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSN, SPINPRICE, SPOUTPRICE, IMCODE, SPSTATE) "
                  "VALUES ('S00001', '尺子', '6901', 2.5, 4, 'CZ', TRUE)");
    session->exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSN, SPINPRICE, SPOUTPRICE, IMCODE, SPSTATE) "
                  "VALUES ('S00002', '扳手', '6902', 6, 9, 'BS', TRUE)");
    session->exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY, SPPRICE) VALUES (:w, 'S00001', 10, 2)",
                  {{"w", kOne}});
    beginTest();
    SysSettings& s = session->dm().settings();
    s.defaultEmp = QStringLiteral("张三");
    s.defaultCK = kOne;
    s.saveAndSh = false;
    s.savedPopPrint = false;
    s.iStockTip = false;
    s.priceSet = s.countSet = s.moneySet = QStringLiteral("0.00");
    m_offered.clear();
}

void TestProductEntry::cleanup() {
    endTest();
}

std::unique_ptr<TfrmBaseBillForm> TestProductEntry::shownForm(BillKind kind) {
    auto f = makeForm(kind);
    f->openNew();
    if (auto* transfer = qobject_cast<TfrmCKDBBill*>(f.get())) {
        transfer->FillCkInfo(transfer->cbbOutStock);
        transfer->cbbOutStock->setCurrentIndex(transfer->cbbOutStock->findText(kOne));
        transfer->FillCkInfo(transfer->cbbInStock);
        transfer->cbbInStock->setCurrentIndex(transfer->cbbInStock->findText(kTwo));
    }
    f->resize(1024, 700);
    f->show();
    QApplication::setActiveWindow(f.get());
    return f;
}

void TestProductEntry::confirmPickerBy(bool byMouse) {
    dialogs->on<TfrmSelectSp>() = [this, byMouse](TfrmSelectSp& w) {
        QStringList codes;
        for (int r = 0; r < w.DBGrid->dataModel()->rowCount(); ++r)
            codes << w.DBGrid->dataModel()->value(r, "SPCODE").toString().trimmed();
        m_offered << codes.join(',');
        w.show();
        if (byMouse) {
            const QPoint at = w.DBGrid->visualRect(w.DBGrid->model()->index(0, 0)).center();
            QTest::mouseClick(w.DBGrid->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(w.DBGrid->viewport(), Qt::LeftButton, {}, at);
        } else {
            w.DBGrid->setFocus();
            w.DBGrid->setCurrentIndex(w.DBGrid->model()->index(0, 0));
            QTest::keyClick(w.DBGrid, Qt::Key_Return);
        }
        return w.result();
    };
}

void TestProductEntry::typedCodeThenPicker_data() {
    QTest::addColumn<BillKind>("kind");
    QTest::addColumn<int>("path");
    QTest::addColumn<bool>("byMouse");
    const QList<QPair<const char*, BillKind>> kinds = {{"outbound", BillKind::Outbound},
                                                       {"inbound", BillKind::Inbound},
                                                       {"transfer", BillKind::Transfer},
                                                       {"stock-take", BillKind::StockTake}};
    const char* const paths[] = {"code and Enter", "double click on the empty cell",
                                 "code and a double click"};
    for (const auto& k : kinds)
        for (int path = 0; path < 3; ++path)
            for (bool mouse : {true, false})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2, confirmed by %3")
                                             .arg(QLatin1String(k.first), QLatin1String(paths[path]),
                                                  mouse ? "mouse" : "keyboard")))
                    << k.second << path << mouse;
}

void TestProductEntry::typedCodeThenPicker() {
    QFETCH(BillKind, kind);
    QFETCH(int, path);
    QFETCH(bool, byMouse);
    ScriptedPrompter prompts;
    confirmPickerBy(byMouse);
    auto f = shownForm(kind);
    BillGrid* grid = f->strGrid;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCenter(grid, 0, 1));
    QLineEdit* editor = cellEditor(grid);
    QVERIFY(editor);
    // The double click lands on the cell's open editor, as it does under a real mouse.
    if (path == 1) {
        QTest::mouseDClick(editor, Qt::LeftButton, {}, editor->rect().center());
    } else {
        QTest::keyClicks(editor, QStringLiteral("S00001"));
        if (path == 0)
            QTest::keyClick(editor, Qt::Key_Return);
        else
            QTest::mouseDClick(editor, Qt::LeftButton, {}, editor->rect().center());
    }
    // One picker (over every product for the empty cell, else over those matching the typed
    // code), confirmed: the line is filled and the cursor is on the quantity (stock-take: the
    // counted quantity).
    QTRY_COMPARE(m_offered, QStringList{path == 1 ? QStringLiteral("S00001,S00002") : QStringLiteral("S00001")});
    QTRY_COMPARE(grid->currentColumn(), grid->billLayout().quantityColumn);
    QCOMPARE(grid->currentRow(), 0);
    QCOMPARE(grid->cell(0, 1), QStringLiteral("S00001"));
    QCOMPARE(grid->cell(0, 2), QStringLiteral("尺子"));
    QTest::qWait(20); // the rest of the picker's mouse events reach the bill window
    QCOMPARE(m_offered.size(), 1);
    QVERIFY(f->isVisible());
    QCOMPARE(dialogs->unexpected, QStringList());
    QCOMPARE(prompts.messages().size(), 0);
    f->close();
}

void TestProductEntry::lowerCasePinyinInTheCodeCell() {
    ScriptedPrompter prompts;
    confirmPickerBy(false);
    auto f = shownForm(BillKind::Inbound);
    BillGrid* grid = f->strGrid;
    grid->setFocus();
    grid->selectCell(0, 1);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("cz"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(m_offered, QStringList{QStringLiteral("S00001")});
    QTRY_COMPARE(grid->cell(0, 1), QStringLiteral("S00001"));
    QCOMPARE(prompts.messages().size(), 0);
}

void TestProductEntry::stockTakeCountsAProductOnOneLine() {
    ScriptedPrompter prompts;
    confirmPickerBy(false);
    auto f = shownForm(BillKind::StockTake);
    BillGrid* grid = f->strGrid;
    // Scanned: the first scan makes the line (count empty), each further scan adds one.
    for (int i = 0; i < 3; ++i) {
        f->edtSN->setText(QStringLiteral("6901"));
        f->scanBarcode();
    }
    QCOMPARE(grid->lines().rowsWith({1}), QVector<int>{0});
    QCOMPARE(grid->number(0, 9), Decimal::fromInt(2));
    QCOMPARE(grid->number(0, 10), Decimal::fromInt(-8)); // counted 2 against a book of 10
    // Typed into another row: the picker's choice goes to the product's own line.
    grid->setFocus();
    grid->selectCell(3, 1);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("S00001"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(m_offered.size(), 1);
    QCOMPARE(grid->lines().rowsWith({1}), QVector<int>{0});
    QCOMPARE(grid->cell(3, 1), QString());
    QCOMPARE(QPoint(grid->currentRow(), grid->currentColumn()), QPoint(0, 9));
    QCOMPARE(grid->number(0, 9), Decimal::fromInt(2));
    QCOMPARE(prompts.messages().size(), 0);
}

void TestProductEntry::newBillStartsAtTheFirstCell() {
    ScriptedPrompter prompts;
    prompts.pushAnswer(false); // no audit
    auto f = shownForm(BillKind::Inbound);
    auto* in = qobject_cast<TfrmCKJHBill*>(f.get());
    QVERIFY(in);
    in->edtCustom->setText(QStringLiteral("K1)甲公司"));
    in->edtShType->setText(QStringLiteral("采购入库"));
    in->FillSpToGrid(kOne, {*billform::productByCode(session->dm().conn(), "S00001")});
    BillGrid* grid = f->strGrid;
    grid->selectCell(150, 13);
    QVERIFY(grid->horizontalScrollBar()->value() > 0 || grid->verticalScrollBar()->value() > 0);
    QCOMPARE(f->btnSaveClick(), TfrmBaseBillForm::SaveResult::Saved);
    f->btnAdd->click();
    QCOMPARE(grid->horizontalScrollBar()->value(), 0);
    QCOMPARE(grid->verticalScrollBar()->value(), 0);
    grid->setFocus();
    QCOMPARE(QPoint(grid->currentRow(), grid->currentColumn()), QPoint(0, 1));
}

QTEST_MAIN(TestProductEntry)
#include "tst_productentry.moc"
