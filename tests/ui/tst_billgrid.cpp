// The bill line grid as the operator meets it: the Enter order of the bill kinds, numeric cells,
// the product and price buttons, double clicks, deleting a row, hidden columns, copying, the
// column visibility dialog (worked through the modal seam) and the window layout file.
#include "core/ScriptedPrompter.h"
#include "support/ModalScript.h"
#include "ui/BillGrid.h"
#include "ui/BillGridLayoutFile.h"
#include "ui/ModalRunner.h"
#include "ui/Unit_strGridColSet.h"

#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using namespace cl;
using Kind = ScriptedPrompter::Kind;

// Registers BillKind with the meta-type system, so the data-driven test can carry it in a QTest
// column.
Q_DECLARE_METATYPE(cl::BillKind)

namespace {

// A bill window stand-in holding one grid, shown so that editors and buttons behave as on screen.
struct Window {
    QWidget window;
    BillGrid* grid;
    // The layout reparents the grid to window, so the grid is destroyed with it.
    explicit Window(BillKind kind, QSize size = {1024, 600}) : grid(new BillGrid(kind)) {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(grid);
        window.resize(size);
        window.show();
        window.activateWindow();
        // Editors, button positions and grab() need a shown, laid-out window; qFatal stops the
        // whole run otherwise.
        if (!QTest::qWaitForWindowExposed(&window)) qFatal("grid window not exposed");
        // Focus on the grid so that key clicks sent to it are handled.
        grid->setFocus();
    }
};

// The open cell editor (editors being closed are hidden before they go).
QLineEdit* editor(BillGrid* grid) {
    // Returns null when no editor is open, which tests use to tell that a cell cannot be edited.
    for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) return e;
    return nullptr;
}

// A cell as (row, column) in a QPoint, for the path tables.
QPoint cell(int row, int column) {
    // x carries the row and y the column, read back later as at.x() and at.y().
    return {row, column};
}

// Reads column 0, the line number, of the first count rows as text.
QStringList numbers(const BillGrid* grid, int count) {
    QStringList out;
    for (int r = 0; r < count; ++r)
        out << grid->lineModel()->index(r, 0).data().toString();
    return out;
}

// Fills the code (column 1), the name (column 2), the price 2.50 (column 8) and the quantity 4
// (column 9).
void fillLine(BillGrid* grid, int row, const QString& code) {
    grid->setCell(row, 1, code);
    grid->setCell(row, 2, QStringLiteral("名称") + code);
    grid->setCell(row, 8, QStringLiteral("2.50"));
    grid->setCell(row, 9, QStringLiteral("4"));
}

// Maps the viewport point into grid coordinates, because the grab covers the header above the
// viewport as well.
QColor pixel(BillGrid* grid, QPoint viewportPoint) {
    const QImage img = grid->grab().toImage();
    return img.pixelColor(grid->viewport()->mapTo(grid, viewportPoint));
}

} // namespace

class TestBillGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each path lists the cells expected in turn; the last entry is where the cursor lands after
    // the final Enter, and nothing is typed there.
    void enterWalksTheOrderOfTheBillKind_data() {
        QTest::addColumn<BillKind>("kind");
        QTest::addColumn<QList<QPoint>>("path"); // cells visited from (0, 9) on, Enter after each
        // Inbound walks 9, 8, 10, 11, 13, then column 1 of the next row; transfer leaves after 11.
        QTest::newRow("inbound") << BillKind::Inbound << QList<QPoint>{cell(0, 9),  cell(0, 8),  cell(0, 10),
                                                                       cell(0, 11), cell(0, 13), cell(1, 1)};
        QTest::newRow("transfer") << BillKind::Transfer
                                  << QList<QPoint>{cell(0, 9), cell(0, 8), cell(0, 10), cell(0, 11),
                                                   cell(1, 1)};
        // A stock-take grid keeps the cursor on (0, 9): one value is typed, Enter is pressed, and
        // the cursor stays where it started.
        QTest::newRow("stock-take stays") << BillKind::StockTake << QList<QPoint>{cell(0, 9), cell(0, 9)};
    }
    void enterWalksTheOrderOfTheBillKind() {
        QFETCH(BillKind, kind);
        QFETCH(QList<QPoint>, path);
        Window w(kind);
        BillGrid* grid = w.grid;
        QSignalSpy entered(grid, &BillGrid::enterPressed);
        grid->selectCell(0, 9);
        // The value i + 1 is typed into every cell but the last, so the third cell gets 3 and each
        // stored value shows its step.
        for (int i = 0; i + 1 < path.size(); ++i) {
            const QPoint at = path[i];
            QCOMPARE(QPoint(grid->currentRow(), grid->currentColumn()), at);
            QLineEdit* e = editor(grid);
            QVERIFY2(e, "the editor opens in every cell of the Enter order");
            QTest::keyClicks(e, QString::number(i + 1));
            QTest::keyClick(e, Qt::Key_Return);
            // What was typed is stored when Enter leaves the cell.
            QCOMPARE(grid->cell(at.x(), at.y()), QString::number(i + 1));
            // enterPressed fires once per Enter, with the cell that was left rather than the one
            // reached.
            QCOMPARE(entered.size(), i + 1);
            QCOMPARE(entered.last(), (QList<QVariant>{at.x(), at.y()}));
        }
        QCOMPARE(QPoint(grid->currentRow(), grid->currentColumn()), path.last());
        // An editor is expected only when the path wraps to column 1.
        if (path.last().y() == 1) QVERIFY(editor(grid)); // column 1 of the next row is editable
    }

    void enterInTheLastNoteAsksForTheSave() {
        Window w(BillKind::Outbound);
        BillGrid* grid = w.grid;
        QSignalSpy save(grid, &BillGrid::saveRequested);
        // Row 198 is the second to last of 200 rows: Enter in its note moves on to the next row
        // without asking for a save.
        grid->selectCell(198, 13);
        QTest::keyClick(editor(grid), Qt::Key_Return);
        QCOMPARE(save.size(), 0);
        QCOMPARE(QPoint(grid->currentRow(), grid->currentColumn()), cell(199, 1));
        // Row 199 has no next row, so Enter raises saveRequested and the cursor stays on it.
        grid->selectCell(199, 13);
        QTest::keyClick(editor(grid), Qt::Key_Return);
        QCOMPARE(save.size(), 1);
        QCOMPARE(grid->currentRow(), 199);
        // Enter on a cell that cannot be edited (the product name) leaves the cursor where it is.
        grid->selectCell(5, 2);
        QVERIFY(!editor(grid));
        // No editor is open, so the key goes to the grid itself.
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(QPoint(grid->currentRow(), grid->currentColumn()), cell(5, 2));
        QCOMPARE(save.size(), 1);
    }

    void numericCellsTakeOnlyNumberCharacters() {
        Window w(BillKind::Inbound);
        BillGrid* grid = w.grid;
        grid->selectCell(0, 9);
        // Letters, the space and the minus that is not first are dropped, so "1a2.5 -x" keeps
        // 12.5.
        QTest::keyClicks(editor(grid), QStringLiteral("1a2.5 -x"));
        QTest::keyClick(editor(grid), Qt::Key_Return);
        QCOMPARE(grid->cell(0, 9), QStringLiteral("12.5"));
        QCOMPARE(grid->number(0, 9), Decimal::parse("12.5"));
        // A number of up to four decimals, the minus sign first: the value typed is the value kept.
        grid->selectCell(0, 8);
        // The fifth decimal is not taken, so -2.33335 becomes -2.3333 rather than a rounded
        // -2.3334.
        QTest::keyClicks(editor(grid), QStringLiteral("-2.33335"));
        QTest::keyClick(editor(grid), Qt::Key_Return);
        QCOMPARE(grid->cell(0, 8), QStringLiteral("-2.3333"));
        QCOMPARE(grid->shownText(0, 8), QStringLiteral("-2.3333")); // every stored place, at least the price format's
        grid->selectCell(0, 13);
        // Column 13 is not numeric, so mixed Chinese and Latin text is stored as given.
        editor(grid)->setText(QStringLiteral("赠品 x2"));
        QTest::keyClick(editor(grid), Qt::Key_Return);
        QCOMPARE(grid->cell(0, 13), QStringLiteral("赠品 x2"));
        // Non-editable columns open no editor, and the line number cannot be typed over.
        grid->selectCell(0, 0);
        QVERIFY(!editor(grid));
        // With column 0 current, typing on the grid starts no edit, and the number stays 1.
        QTest::keyClicks(grid, QStringLiteral("9"));
        QCOMPARE(grid->cell(0, 0), QStringLiteral("1"));
    }

    void buttonsSitAtTheCornerOfTheirCells() {
        Window w(BillKind::Outbound);
        BillGrid* grid = w.grid;
        // The buttons are found by object name, so renaming them breaks this test.
        QToolButton* sp = grid->findChild<QToolButton*>(QStringLiteral("btnSelectSP"));
        QToolButton* price = grid->findChild<QToolButton*>(QStringLiteral("btnSelectPrice"));
        QVERIFY(sp && price);
        QCOMPARE(price->text(), QStringLiteral("..."));
        // On show the product button is in the corner of the first cell of column 1, inside the
        // first row (not across the first two).
        const QRect first = grid->visualRect(grid->lineModel()->index(0, 1));
        QVERIFY(sp->isVisible());
        // The button's bottom-right corner sits one pixel in from the cell's: a cell ending at
        // (200, 24) puts it at (199, 23).
        QCOMPARE(sp->geometry().bottomRight(), first.bottomRight() - QPoint(1, 1));
        QVERIFY(first.contains(sp->geometry()));

        QSignalSpy product(grid, &BillGrid::productButtonClicked);
        QSignalSpy prices(grid, &BillGrid::priceButtonClicked);
        // Columns 1 and 2 both show the product button and hide the price button.
        for (int column : {1, 2}) {
            grid->selectCell(3, column);
            const QRect r = grid->visualRect(grid->lineModel()->index(3, column));
            QVERIFY(sp->isVisible());
            QVERIFY(!price->isVisible());
            QCOMPARE(sp->geometry().bottomRight(), r.bottomRight() - QPoint(1, 1));
            QVERIFY(r.contains(sp->geometry()));
        }
        QTest::mouseClick(sp, Qt::LeftButton);
        QCOMPARE(product.size(), 1);
        // productButtonClicked carries the row of the current cell, here 3.
        QCOMPARE(product.last().at(0).toInt(), 3);

        // Column 8 swaps the buttons: the price button shows and the product button hides.
        grid->selectCell(4, 8);
        QVERIFY(!sp->isVisible());
        QVERIFY(price->isVisible());
        QCOMPARE(price->geometry().bottomRight(),
                 grid->visualRect(grid->lineModel()->index(4, 8)).bottomRight() - QPoint(1, 1));
        QTest::mouseClick(price, Qt::LeftButton);
        QCOMPARE(prices.size(), 1);
        QCOMPARE(prices.last().at(0).toInt(), 4);

        // The button follows its cell when the grid scrolls.
        grid->selectCell(150, 1);
        // Row 150 is far below the first screen of a 600-pixel window, so the comparison uses the
        // cell's rect after scrolling.
        QCOMPARE(sp->geometry().bottomRight(),
                 grid->visualRect(grid->lineModel()->index(150, 1)).bottomRight() - QPoint(1, 1));

        grid->selectCell(4, 9);
        // A plain numeric column such as 9 shows neither button.
        QVERIFY(!sp->isVisible() && !price->isVisible());

        // A transfer bill has no price button; in view mode neither button is offered.
        Window transfer(BillKind::Transfer);
        transfer.grid->selectCell(0, 8);
        QVERIFY(!transfer.grid->priceButton()->isVisible());
        transfer.grid->setViewMode(true);
        transfer.grid->selectCell(0, 1);
        // In view mode the product button is both hidden and disabled.
        QVERIFY(!transfer.grid->productButton()->isVisible());
        QVERIFY(!transfer.grid->productButton()->isEnabled());
    }

    void doubleClickOnProductColumnsAsksForAProduct() {
        Window w(BillKind::Inbound);
        BillGrid* grid = w.grid;
        QSignalSpy dbl(grid, &BillGrid::productCellDoubleClicked);
        // Cell centres in viewport coordinates, which is what mouseDClick on the viewport expects.
        auto centre = [&](int row, int column) {
            return grid->visualRect(grid->lineModel()->index(row, column)).center();
        };
        // Column 2 is a product column: the double click emits productCellDoubleClicked with (row,
        // column).
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre(2, 2));
        QCOMPARE(dbl.size(), 1);
        QCOMPARE(dbl.last(), (QList<QVariant>{2, 2}));
        // Column 1 shows its editor; a double click in the editor counts as well.
        grid->selectCell(3, 1);
        // The editor covers column 1, so the click is sent to the editor widget at a point inside
        // it.
        QTest::mouseDClick(editor(grid), Qt::LeftButton, {}, QPoint(10, 5));
        QCOMPARE(dbl.size(), 2);
        QCOMPARE(dbl.last(), (QList<QVariant>{3, 1}));
        // Column 3 is not a product column: no signal, so the count stays 2.
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre(2, 3));
        QCOMPARE(dbl.size(), 2);
        // View mode turns the double click off, even on column 2.
        grid->setViewMode(true);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre(4, 2));
        QCOMPARE(dbl.size(), 2);
    }

    void deletingRowThreeOfFiveKeepsTheNumbers() {
        Window w(BillKind::Inbound);
        BillGrid* grid = w.grid;
        for (int r = 0; r < 5; ++r)
            fillLine(grid, r, QStringLiteral("P%1").arg(r + 1));
        grid->selectCell(2, 1);
        // Row 2 holds P3. Removing it shifts P4 and P5 up and adds no row at the end, leaving 199
        // rows. The rows after it keep their numbers, so the first five read 1, 2, 4, 5, 6.
        QVERIFY(grid->removeLine(2));
        QCOMPARE(grid->lineModel()->rowCount(), 199);
        QCOMPARE(numbers(grid, 5), (QStringList{"1", "2", "4", "5", "6"}));
        QCOMPARE(grid->lineModel()->index(2, 1).data().toString(), QStringLiteral("P4"));
        QCOMPARE(grid->lineModel()->index(3, 2).data().toString(), QStringLiteral("名称P5"));
        // Index 199 no longer exists after the deletion, so removeLine refuses it.
        QVERIFY(!grid->removeLine(199));
        const BillTotals t = grid->totals();
        QCOMPARE(t.quantity.toString(), QStringLiteral("0.0000")); // no amounts typed yet
        // After rows 0 to 3 get an amount of 10 in column 12, the totals read 4 × 4 = 16 for
        // quantity and 4 × 10 = 40 for amount.
        for (int r = 0; r < 4; ++r)
            grid->setCell(r, 12, QStringLiteral("10"));
        QCOMPARE(grid->totals().quantity.toString(), QStringLiteral("16.0000"));
        QCOMPARE(grid->totals().amount.toString(), QStringLiteral("40.0000"));
        // Clearing empties every row and numbers by position.
        grid->clearLines();
        QCOMPARE(numbers(grid, 3), (QStringList{"1", "2", "3"}));
        QCOMPARE(grid->cell(0, 1), QString());
    }

    // At 1024×768 the default widths show every title, a 13-digit barcode and amounts up to
    // 9999999.99 in full; columns wide enough already keep the width of their kind.
    void defaultWidthsShowTitlesAndValues() {
        for (BillKind kind : {BillKind::Outbound, BillKind::Inbound, BillKind::Transfer, BillKind::StockTake}) {
            Window w(kind, {1024, 768});
            BillGrid* grid = w.grid;
            const QFontMetrics title = grid->horizontalHeader()->fontMetrics();
            const QFontMetrics cell = grid->fontMetrics();
            for (int c = 0; c < grid->lineModel()->columnCount(); ++c) {
                if (grid->isColumnHidden(c)) continue;
                // A title fits when its advance, plus the title text offset on both sides, is
                // within the column width.
                QVERIFY2(title.horizontalAdvance(grid->title(c)) + 2 * BillGrid::TitleTextOffset.x() <=
                             grid->columnWidth(c),
                         qPrintable(grid->title(c)));
            }
            // Column 5 must hold a 13-digit barcode with the cell text offset on both sides.
            QVERIFY(cell.horizontalAdvance("6901234567890") + 2 * BillGrid::CellTextOffset.x() <=
                    grid->columnWidth(5));
            // A kind without an amount column gives a negative index and skips this check.
            const int amount = grid->billLayout().amountColumn;
            if (amount >= 0)
                QVERIFY(cell.horizontalAdvance("9999999.99") + 2 * BillGrid::CellTextOffset.x() <=
                        grid->columnWidth(amount));
            // The name column defaults to 107 pixels on outbound bills and 99 on the others.
            QCOMPARE(grid->columnWidth(2), kind == BillKind::Outbound ? 107 : 99);
        }
    }

    void hiddenColumns() {
        Window w(BillKind::Outbound);
        BillGrid* grid = w.grid;
        // A copy taken before the change, so the final comparison shows that only column 2 moved.
        QVector<int> widths = grid->layoutWidths();
        QVERIFY(grid->isColumnHidden(14));
        // A layout width of -1 means the column is hidden.
        QCOMPARE(grid->layoutWidth(14), -1);
        QCOMPARE(grid->layoutWidth(2), 107);
        grid->setLayoutWidth(2, -1);
        QVERIFY(grid->isColumnHidden(2));
        // Giving a hidden column a positive width shows it again at that width.
        grid->setLayoutWidth(2, 70);
        QVERIFY(!grid->isColumnHidden(2));
        QCOMPARE(grid->columnWidth(2), 70);
        widths[2] = 70;
        QCOMPARE(grid->layoutWidths(), widths);
    }

    void copyPutsTheFilledRowsOnTheClipboard() {
        Window w(BillKind::Transfer);
        BillGrid* grid = w.grid;
        // The leading space of " A1" is trimmed in the copied code but kept in the name, which
        // reads "名称 A1".
        fillLine(grid, 0, QStringLiteral(" A1"));
        grid->setCell(0, 10, QStringLiteral("10.00"));
        // Row 1 has a note but no code, and it is left out of the copy.
        grid->setCell(1, 11, QStringLiteral("无编码的行"));
        fillLine(grid, 2, QStringLiteral("B2"));
        grid->setLayoutWidth(3, -1); // hidden columns are copied as well
        grid->copyToClipboard();
        // The expected text is a title row, then one row per coded line. Cells are tab-separated
        // with a trailing tab, rows are joined by CR LF with none after the last, and quantity 4
        // shows as 4.00.
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral(
                     "商品编码\t商品名称\t规格型号\t单位\t条形码\t品牌\t颜色\t单价\t数量\t金额\t备注\t\r\n"
                     "A1\t名称 A1\t\t\t\t\t\t2.50\t4.00\t10.00\t\t\r\n"
                     "B2\t名称B2\t\t\t\t\t\t2.50\t4.00\t\t\t"));
    }

    void columnSettingsDialogThroughTheModalSeam() {
        Window w(BillKind::Inbound);
        BillGrid* grid = w.grid;
        ScriptedPrompter prompts;
        QStringList listed;
        int runs = 0;
        // act is swapped between the three runs; the handler calls whatever it holds at that
        // moment.
        std::function<void(TfrmstrGridColSet&)> act;
        cltest::ModalScript<TfrmstrGridColSet> script;
        // The handler records each offered title with + for shown and - for hidden, then returns
        // the dialog's result as the run's outcome.
        script.on<TfrmstrGridColSet>() = [&](TfrmstrGridColSet& frm) {
            ++runs;
            listed.clear();
            for (const ColumnChoice& c : frm.choices())
                listed << (c.shown ? QStringLiteral("+") : QStringLiteral("-")) + c.title;
            act(frm);
            return frm.result();
        };
        // Installs the script as the modal runner for the rest of this test function.
        ScopedDialogRunner runner(script.runner());

        // Hide "数量" and "颜色" and confirm.
        act = [&](TfrmstrGridColSet& frm) {
            QCOMPARE(frm.windowTitle(), QStringLiteral("表格列设置"));
            QVERIFY(frm.setShown(QStringLiteral("数量"), false));
            QVERIFY(frm.setShown(QStringLiteral("颜色"), false));
            // Queues the yes for the confirmation question that btnSave raises.
            prompts.pushAnswer(true);
            QTest::mouseClick(frm.btnSave, Qt::LeftButton);
        };
        // ShowME returns true when the settings were saved.
        QVERIFY(TfrmstrGridColSet::ShowME(grid));
        // Column 0 and the untitled cost column are not offered.
        QCOMPARE(listed, (QStringList{"+商品编码", "+商品名称", "+规格型号", "+单位", "+条形码", "+品牌",
                                      "+颜色", "+单价", "+数量", "+折扣", "+折后价", "+金额", "+备注"}));
        QCOMPARE(prompts.texts(Kind::Question), QStringList{QStringLiteral("确定要设置当前表格列参数吗？")});
        QCOMPARE(prompts.texts(Kind::Notice), QStringList{QStringLiteral("设置成功。")});
        // 数量 is column 9 and 颜色 column 7; column 14, never offered, stays hidden.
        QCOMPARE(grid->layoutWidth(9), -1);
        QCOMPARE(grid->layoutWidth(7), -1);
        QCOMPARE(grid->layoutWidth(14), -1);

        // Answering no leaves the grid and the dialog open; "关闭" then closes it.
        prompts.clear();
        // A no leaves the dialog open and not accepted, so btnClose ends the run and ShowME
        // returns false.
        act = [&](TfrmstrGridColSet& frm) {
            frm.setShown(QStringLiteral("数量"), true);
            prompts.pushAnswer(false);
            QTest::mouseClick(frm.btnSave, Qt::LeftButton);
            QCOMPARE(frm.result(), int(QDialog::Rejected));
            QTest::mouseClick(frm.btnClose, Qt::LeftButton);
        };
        QVERIFY(!TfrmstrGridColSet::ShowME(grid));
        // The second listing shows 数量 as hidden, which proves the first save took effect.
        QVERIFY(listed.contains(QStringLiteral("-数量")));
        // No success notice follows a declined save.
        QCOMPARE(prompts.count(Kind::Notice), 0);
        QCOMPARE(grid->layoutWidth(9), -1);

        // Showing "数量" again gives it 70 pixels; "颜色" stays hidden.
        act = [&](TfrmstrGridColSet& frm) {
            frm.setShown(QStringLiteral("数量"), true);
            prompts.pushAnswer(true);
            QTest::mouseClick(frm.btnSave, Qt::LeftButton);
        };
        QVERIFY(TfrmstrGridColSet::ShowME(grid));
        QCOMPARE(grid->layoutWidth(9), 70);
        QCOMPARE(grid->layoutWidth(7), -1);
        // The handler ran once per ShowME, three times in all.
        QCOMPARE(runs, 3);
        // Every question was answered from the queue.
        QCOMPARE(prompts.unscriptedCount(), 0);
    }

    void layoutFileRoundTrip() {
        QTemporaryDir dir;
        const QString path = BillGridLayoutFile::pathFor(dir.path() + QStringLiteral("/GridDB"),
                                                         QStringLiteral("frmCKJHBill"));
        QCOMPARE(path, dir.path() + QStringLiteral("/GridDB/frmCKJHBill.ini"));
        const BillGridLayoutFile file(path);

        // No file: nothing changes.
        QVector<int> saved;
        {
            Window w(BillKind::Inbound, {700, 500});
            // Without a file, applyTo leaves the window at 700×500 and column 1 at its inbound
            // default of 94.
            file.applyTo(&w.window, w.grid);
            QCOMPARE(w.window.size(), QSize(700, 500));
            QCOMPARE(w.grid->layoutWidth(1), 94);
            // Saved on close: window size and every column from 1 on.
            w.grid->setLayoutWidth(2, 123);
            w.grid->setLayoutWidth(5, -1);
            w.window.resize(1000, 650);
            // The expected widths are taken from the grid after both changes, just before saving.
            saved = w.grid->layoutWidths();
            // saveFrom writes the window size and the widths from column 1 on, and returns false
            // when the file cannot be written.
            QVERIFY(file.saveFrom(&w.window, w.grid));
        }
        QVERIFY(file.exists());
        {
            Window w(BillKind::Inbound, {700, 500});
            file.applyTo(&w.window, w.grid);
            QCOMPARE(w.window.size(), QSize(1000, 650));
            QCOMPARE(w.grid->layoutWidths(), saved);
            // Columns 1 to 5 read 94, 123, 81, 69, -1: the two changes and untouched defaults.
            QCOMPARE(saved.mid(1, 5), (QVector<int>{94, 123, 81, 69, -1}));
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // The keys are written as x and Y, and no key 0 appears because column 0 is not saved.
        QVERIFY2(text.contains(QStringLiteral("[FormXY]")) && text.contains(QStringLiteral("x=1000")) &&
                     text.contains(QStringLiteral("Y=650")) && text.contains(QStringLiteral("[FormGrid]")) &&
                     text.contains(QStringLiteral("5=-1")) && text.contains(QStringLiteral("14=-1")) &&
                     !text.contains(QStringLiteral("\n0=")),
                 qPrintable(text));
        f.close();

        // A file written by hand: names in any case, defaults for what is missing or not a number,
        // keys that name no column ignored.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The hand-written file has X=800 but no Y, column 3 hidden, 4 not a number, 6 negative,
        // and the keys 99, foo and -2 that name no column.
        f.write("[formxy]\r\nX=800\r\n[FORMGRID]\r\n3=-1\r\n4=abc\r\n6=-7\r\n99=10\r\nfoo=5\r\n-2=5\r\n");
        f.close();
        {
            Window w(BillKind::Transfer, {700, 500});
            QVector<int> expected = w.grid->layoutWidths(); // the kind's defaults
            file.applyTo(&w.window, w.grid);
            // A missing Y gives a height of 599, not the window's current 500.
            QCOMPARE(w.window.size(), QSize(800, 599));
            expected[3] = -1;
            // The unreadable 4=abc yields a width of 80.
            expected[4] = 80;
            // Any negative width, here -7, hides the column just as -1 does.
            expected[6] = -1;
            QCOMPARE(w.grid->layoutWidths(), expected);
        }

        // A layout file that cannot be written is reported, not thrown.
        QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/blocked.ini")));
        Window w(BillKind::Inbound);
        // The failure comes back as false from saveFrom.
        QVERIFY(!BillGridLayoutFile(dir.path() + QStringLiteral("/blocked.ini")).saveFrom(&w.window, w.grid));
    }

    void colours() {
        Window w(BillKind::Inbound);
        BillGrid* grid = w.grid;
        // The header is 30 pixels high and each row 25.
        QCOMPARE(grid->horizontalHeader()->height(), 30);
        QCOMPARE(grid->rowHeight(0), 25);
        const QRect r0 = grid->visualRect(grid->lineModel()->index(0, 3));
        const QRect r1 = grid->visualRect(grid->lineModel()->index(1, 3));
        // Row 0 is shaded 245 grey and row 1 is white.
        QCOMPARE(pixel(grid, r0.center()), QColor(245, 245, 245));
        QCOMPARE(pixel(grid, r1.center()), QColor(255, 255, 255));
        // Grid lines are 215 grey on the right and bottom edges of a cell.
        QCOMPARE(pixel(grid, QPoint(r0.right(), r0.center().y())), QColor(215, 215, 215));
        QCOMPARE(pixel(grid, QPoint(r0.center().x(), r0.bottom())), QColor(215, 215, 215));
        const QImage img = grid->grab().toImage();
        // A point 2 pixels down in the header, over column 3, where the title background shows.
        const QPoint title = grid->horizontalHeader()->mapTo(grid, QPoint(r0.center().x(), 2));
        QCOMPARE(img.pixelColor(title), QColor(218, 236, 249));
        // Text starts 2 pixels into a data cell: nothing dark left of that, something right of it.
        grid->setCell(0, 3, QStringLiteral("规格"));
        const QImage withText = grid->grab().toImage();
        // Counts dark pixels (grey below 128) in pixel columns x0 to x1 of row 0's cell.
        auto darkInColumns = [&](int x0, int x1) {
            int n = 0;
            for (int x = x0; x <= x1; ++x)
                for (int y = r0.top(); y < r0.bottom(); ++y)
                    if (qGray(withText.pixel(grid->viewport()->mapTo(grid, QPoint(x, y)))) < 128) ++n;
            return n;
        };
        // Nothing dark in the first two pixel columns, so the text begins at offset 2.
        QCOMPARE(darkInColumns(r0.left(), r0.left() + 1), 0);
        QVERIFY(darkInColumns(r0.left() + 2, r0.left() + 20) > 0);
    }
};

// QTEST_MAIN creates the application object that the clipboard, the windows and grab() need.
QTEST_MAIN(TestBillGrid)
#include "tst_billgrid.moc"
