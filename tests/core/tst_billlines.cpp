// The lines of a bill without any window: lenient numbers, numbering, deleting and appending rows,
// the clipboard text, totals, the rows that count, the Enter order of each bill kind and the
// column visibility choices.
#include "core/BillLines.h"
#include "core/BillLinesLayout.h"
#include "core/LenientNumber.h"

#include <QtTest>

using namespace cl;

// Registered so BillKind can be a column type in the data-driven tests below.
Q_DECLARE_METATYPE(cl::BillKind)

namespace {

QStringList numbers(const BillLines& lines, int count) {
    // Reads column 0, the line numbers, of the first count rows.
    QStringList out;
    for (int r = 0; r < count; ++r)
        out << lines.cell(r, 0);
    return out;
}

// An inbound line: code, name, price, quantity, discount, price after discount, amount.
void putLine(BillLines& lines, int row, const QString& code, const QString& price, const QString& qty,
             const QString& amount) {
    // Discount is always "1" and the price after discount copies the price; columns 3 to 7 and 13
    // stay empty.
    lines.setCell(row, 1, code);
    lines.setCell(row, 2, QStringLiteral("商品") + code);
    lines.setCell(row, 8, price);
    lines.setCell(row, 9, qty);
    lines.setCell(row, 10, QStringLiteral("1"));
    lines.setCell(row, 11, price);
    lines.setCell(row, 12, amount);
}

} // namespace

class TestBillLines : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lenientNumbers_data() {
        // raw is the value in ten-thousandths, so "12" is 120000 and "-0.5" is -5000; a fifth
        // decimal of exactly 5 rounds to the even neighbour, 0.00005 to 0 and 0.00015 to 0.0002.
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<bool>("isNumber");
        QTest::newRow("empty") << "" << qint64(0) << false;
        QTest::newRow("blanks") << "   " << qint64(0) << false;
        QTest::newRow("lone minus") << "-" << qint64(0) << false;
        QTest::newRow("lone point") << "." << qint64(0) << false;
        QTest::newRow("letters") << "abc" << qint64(0) << false;
        QTest::newRow("trailing letters") << "12kg" << qint64(0) << false;
        // Exponents and trailing units are refused; a refused text, even one too large for the
        // range, reads as raw 0 while isNumberText is false.
        QTest::newRow("exponent") << "1e3" << qint64(0) << false;
        QTest::newRow("two points") << "1.2.3" << qint64(0) << false;
        QTest::newRow("whole") << "12" << qint64(120000) << true;
        QTest::newRow("padded") << "  12.5 " << qint64(125000) << true;
        QTest::newRow("negative") << "-0.5" << qint64(-5000) << true;
        QTest::newRow("point first") << ".25" << qint64(2500) << true;
        QTest::newRow("thousands") << "1,234.5" << qint64(12345000) << true;
        QTest::newRow("tie to even down") << "0.00005" << qint64(0) << true;
        QTest::newRow("tie to even up") << "0.00015" << qint64(2) << true;
        QTest::newRow("beyond range") << "99999999999999999999" << qint64(0) << false;
    }
    void lenientNumbers() {
        QFETCH(QString, text);
        QFETCH(qint64, raw);
        QFETCH(bool, isNumber);
        // lenientDecimal reports no failure itself; isNumberText is how a caller tells a typed 0
        // from text that is no number.
        QCOMPARE(lenientDecimal(text).raw(), raw);
        QCOMPARE(isNumberText(text), isNumber);
    }

    void newLinesAreNumberedAndEmpty() {
        // 15 columns with the default of 200 rows, numbered 1 to 200 in column 0; setCell returns
        // whether the cell changed, so both an out-of-range write and rewriting the same value
        // give false.
        BillLines lines(15);
        QCOMPARE(lines.rowCount(), 200);
        QCOMPARE(lines.columnCount(), 15);
        QCOMPARE(lines.cell(0, 0), QStringLiteral("1"));
        QCOMPARE(lines.cell(199, 0), QStringLiteral("200"));
        QCOMPARE(lines.lineNumber(199), 200);
        QVERIFY(lines.isBlank(0, 1));
        // Out of range reads as empty and ignores writes.
        QCOMPARE(lines.cell(200, 1), QString());
        QVERIFY(!lines.setCell(200, 1, QStringLiteral("x")));
        QVERIFY(!lines.setCell(0, 15, QStringLiteral("x")));
        QVERIFY(lines.setCell(0, 1, QStringLiteral("A1")));
        QVERIFY(!lines.setCell(0, 1, QStringLiteral("A1"))); // unchanged
    }

    void deletingMovesRowsUpWithTheirNumbers() {
        BillLines lines(15);
        for (int r = 0; r < 5; ++r)
            putLine(lines, r, QStringLiteral("P%1").arg(r + 1), QStringLiteral("1"), QStringLiteral("1"),
                    QStringLiteral("1"));
        QVERIFY(lines.removeRow(2)); // the third row, numbered 3
        QCOMPARE(lines.rowCount(), 199);
        // Numbers move with their rows instead of being renumbered, so 3 disappears and the old
        // 200 now sits at index 198.
        QCOMPARE(numbers(lines, 5), (QStringList{"1", "2", "4", "5", "6"}));
        QCOMPARE(lines.cell(2, 1), QStringLiteral("P4"));
        QCOMPARE(lines.cell(3, 2), QStringLiteral("商品P5"));
        QVERIFY(lines.isBlank(4, 1));
        QCOMPARE(lines.cell(198, 0), QStringLiteral("200"));
        // 199 rows remain, indices 0 to 198, so index 199 is now out of range, like -1.
        QVERIFY(!lines.removeRow(199));
        QVERIFY(!lines.removeRow(-1));

        // A row appended after a deletion continues from the last number.
        lines.appendRow();
        QCOMPARE(lines.rowCount(), 200);
        // The new row takes the last number plus one, 200 + 1 = 201, not its position.
        QCOMPARE(lines.cell(199, 0), QStringLiteral("201"));
        QVERIFY(lines.isBlank(199, 1));

        // Clearing empties every cell and numbers by position again; the row count stays.
        lines.removeRow(0);
        lines.clear();
        // clear keeps the 199 rows left by the deletion; only reset goes back to 200 rows numbered
        // 1 to 200.
        QCOMPARE(lines.rowCount(), 199);
        QCOMPARE(numbers(lines, 3), (QStringList{"1", "2", "3"}));
        QCOMPARE(lines.cell(198, 0), QStringLiteral("199"));
        // rowsWith({1}) lists rows whose column 1 is filled; after clear there are none.
        QVERIFY(lines.rowsWith({1}).isEmpty());
        lines.reset();
        QCOMPARE(lines.rowCount(), 200);
        QCOMPARE(lines.cell(199, 0), QStringLiteral("200"));
    }

    void loadedLinesKeepTheirNumbers() {
        BillLines lines(12);
        // setRow keeps the loaded numbers, 3 and 7, and the cells it is not given stay empty.
        lines.setRow(0, {"3", "A", "甲"});
        lines.setRow(1, {"7", "B", "乙"});
        // numberFrom(2, 8) numbers row 2 and every row after it from 8, so row 199 gets 8 + 197 =
        // 205.
        lines.numberFrom(2, 8);
        QCOMPARE(numbers(lines, 4), (QStringList{"3", "7", "8", "9"}));
        QCOMPARE(lines.cell(199, 0), QStringLiteral("205"));
        QCOMPARE(lines.row(1).mid(0, 4), (QStringList{"7", "B", "乙", ""}));
        lines.setCell(2, 0, QStringLiteral("x"));
        // A number cell that holds no number reads as line number 0.
        QCOMPARE(lines.lineNumber(2), 0);
    }

    void findingRows() {
        // 15 columns but only 3 rows here, so a full column leaves firstEmptyRow with -1.
        BillLines lines(15, 3);
        lines.setCell(0, 1, QStringLiteral(" "));
        lines.setCell(1, 1, QStringLiteral(" P1 "));
        // A blank cell counts as empty when trimmed, as holding something when not.
        QCOMPARE(lines.firstEmptyRow(1, true), 0);
        QCOMPARE(lines.firstEmptyRow(1, false), 2);
        lines.setCell(2, 1, QStringLiteral("P2"));
        QCOMPARE(lines.firstEmptyRow(1, false), -1);
        QCOMPARE(lines.findRow(1, QStringLiteral("P1")), 1);
        // findRow matches trimmed cell text but is case-sensitive, and a blank search text finds
        // nothing even though row 0 holds a blank.
        QCOMPARE(lines.findRow(1, QStringLiteral("p1")), -1);
        QCOMPARE(lines.findRow(1, QStringLiteral("  ")), -1);
    }

    void copyTextHasTitlesAndFilledRows() {
        // copyText starts at column 1, as the titles do, and writes each field trimmed and
        // followed by a tab, rows joined by CRLF with none after the last; " A1 " becomes "A1",
        // and "商品 A1 " loses its trailing blank.
        const BillLinesLayout layout = BillLinesLayout::forKind(BillKind::Outbound);
        BillLines lines(15);
        putLine(lines, 0, QStringLiteral(" A1 "), QStringLiteral("10.00"), QStringLiteral("2"),
                QStringLiteral("20.00"));
        lines.setCell(0, 14, QStringLiteral("6.25"));     // the hidden cost snapshot is copied too
        lines.setCell(1, 13, QStringLiteral("只有备注")); // no code: left out
        lines.setCell(2, 1, QStringLiteral("  "));        // blank code: left out
        putLine(lines, 3, QStringLiteral("B2"), QStringLiteral("1"), QStringLiteral("1"),
                QStringLiteral("1"));
        const QString expected =
            QStringLiteral("商品编码\t商品名称\t规格型号\t单位\t条形码\t品牌\t颜色\t单价\t数量\t折扣\t折后价"
                           "\t金额\t备注\t\t\r\n"
                           "A1\t商品 A1\t\t\t\t\t\t10.00\t2\t1\t10.00\t20.00\t\t6.25\t\r\n"
                           "B2\t商品B2\t\t\t\t\t\t1\t1\t1\t1\t1\t\t\t");
        // Only rows with a non-blank code are copied, so rows 1 and 2 are skipped and B2 follows
        // A1 directly.
        QCOMPARE(lines.copyText(layout.titles()), expected);
        // Nothing filled and no title in column 1: nothing to copy.
        QCOMPARE(BillLines(12).copyText({QStringLiteral("序号")}), QString());
    }

    void totals_data() {
        QTest::addColumn<QStringList>("rows"); // "code|price|qty|amount" per line
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("count");
        QTest::newRow("none") << QStringList{} << "0.0000"
                              << "0.0000" << 0;
        // Sums are exact decimals: 0.1 + 0.2 + 1.0001 = 1.3001 and 0.01 + 0.04 + 3.0003 = 3.0503,
        // printed with four places.
        QTest::newRow("exact sums") << QStringList{"A|0.1|0.1|0.01", "B|0.2|0.2|0.04", "C|3|1.0001|3.0003"}
                                    << "1.3001"
                                    << "3.0503" << 3;
        QTest::newRow("a blank key cell leaves the row out")
            << QStringList{"A|1|2|2", "|1|5|5", "B| |5|5", "C|1|5| "} << "2.0000"
            << "2.0000" << 1;
        QTest::newRow("text that is not a number counts as 0")
            << QStringList{"A|1|abc|3", "B|1|2|-", "C|1|-1|-1"} << "1.0000"
            << "2.0000" << 3;
        // All 200 rows are read: 200 × 0.0001 = 0.0200.
        QTest::newRow("every one of 200 lines") << QStringList(200, "A|1|1|0.0001") << "200.0000"
                                                << "0.0200" << 200;
    }
    void totals() {
        QFETCH(QStringList, rows);
        QFETCH(QString, quantity);
        QFETCH(QString, amount);
        QFETCH(int, count);
        const BillLinesLayout layout = BillLinesLayout::forKind(BillKind::Inbound);
        BillLines lines(15);
        for (int r = 0; r < rows.size(); ++r) {
            const QStringList f = rows[r].split('|');
            putLine(lines, r, f[0], f[1], f[2], f[3]);
        }
        // The layout supplies the key columns that decide whether a row counts, and the quantity
        // and amount columns to add.
        const BillTotals t = lines.totals(layout.totalsKey(), layout.quantityColumn, layout.amountColumn);
        QCOMPARE(t.quantity.toString(), quantity);
        QCOMPARE(t.amount.toString(), amount);
        QCOMPARE(t.lines, count);
        // No sum in this data comes near the range, so overflow must stay false.
        QVERIFY(!t.overflow);
    }

    void totalsReportOverflowInsteadOfWrapping() {
        const BillLinesLayout layout = BillLinesLayout::forKind(BillKind::Transfer);
        BillLines lines(12);
        for (int r = 0; r < 3; ++r) {
            lines.setCell(r, 1, QStringLiteral("A"));
            lines.setCell(r, 8, QStringLiteral("1"));
            lines.setCell(r, 9, QStringLiteral("1"));
            lines.setCell(r, 10, QStringLiteral("900000000000000")); // 9e14, within one cell's range
        }
        const BillTotals t = lines.totals(layout.totalsKey(), layout.quantityColumn, layout.amountColumn);
        // One amount of 9e14 is 9e18 in ten-thousandths and fits a qint64; three add up to 2.7e19,
        // past its limit of about 9.22e18, so overflow is flagged instead of a wrapped sum.
        QVERIFY(t.overflow);
    }

    void rowsThatCountPerKind_data() {
        QTest::addColumn<BillKind>("kind");
        QTest::addColumn<QList<int>>("saved");
        QTest::addColumn<QList<int>>("stock");
        // Row 0 full; row 1 code and quantity only; row 2 code and amount/difference only; row 3
        // no code.
        QTest::newRow("inbound") << BillKind::Inbound << QList<int>{0, 2} << QList<int>{0, 1};
        QTest::newRow("transfer") << BillKind::Transfer << QList<int>{0, 2} << QList<int>{0, 1};
        QTest::newRow("stock-take") << BillKind::StockTake << QList<int>{0, 2} << QList<int>{0, 2};
    }
    void rowsThatCountPerKind() {
        QFETCH(BillKind, kind);
        QFETCH(QList<int>, saved);
        QFETCH(QList<int>, stock);
        const BillLinesLayout layout = BillLinesLayout::forKind(kind);
        // Stock-take rows carry their figure in the difference column, the others in the amount
        // column; differenceColumn is negative where a kind has none.
        const int keyCol = layout.differenceColumn >= 0 ? layout.differenceColumn : layout.amountColumn;
        BillLines lines(layout.columns.size(), 4);
        for (int c = 1; c < layout.columns.size(); ++c)
            lines.setCell(0, c, QStringLiteral("1"));
        lines.setCell(1, 1, QStringLiteral("A"));
        lines.setCell(1, 9, QStringLiteral("2"));
        lines.setCell(2, 1, QStringLiteral("B"));
        lines.setCell(2, keyCol, QStringLiteral("3"));
        // Row 3 has a quantity and a figure but no code, and appears in neither list.
        lines.setCell(3, 9, QStringLiteral("4"));
        lines.setCell(3, keyCol, QStringLiteral("4"));
        // The saved key keeps rows 0 and 2 for each kind, code plus amount or difference; the
        // stock key takes code plus quantity for inbound and transfer, but code plus difference,
        // rows 0 and 2, for stock-take.
        QCOMPARE(lines.rowsWith(layout.savedKey()), saved);
        QCOMPARE(lines.rowsWith(layout.stockKey()), stock);
    }

    void layoutsOfTheFourKinds() {
        const BillLinesLayout out = BillLinesLayout::forKind(BillKind::Outbound);
        QCOMPARE(out.columns.size(), 15);
        // A width of -1 marks a hidden column; in the outbound layout column 14 is hidden and
        // untitled.
        QCOMPARE(out.widths(), (QVector<int>{40, 66, 107, 76, 42, 105, 57, 47, 60, 57, 40, 65, 68, 54, -1}));
        QCOMPARE(out.titles().value(14), QString());
        QVERIFY(out.hasPriceButton);
        const BillLinesLayout in = BillLinesLayout::forKind(BillKind::Inbound);
        QCOMPARE(in.widths(), (QVector<int>{40, 94, 99, 81, 69, 63, 81, 76, 85, 83, 40, 40, 40, 40, -1}));
        for (int c = 0; c < 15; ++c) {
            // Inbound edits the code and columns 8 to 13, but only 8 to 12 are numeric; 13 is the
            // note.
            QCOMPARE(in.isEditable(c), c == 1 || (c >= 8 && c <= 13));
            QCOMPARE(in.isNumeric(c), c >= 8 && c <= 12);
        }
        const BillLinesLayout db = BillLinesLayout::forKind(BillKind::Transfer);
        QCOMPARE(db.titles().mid(8), (QStringList{"单价", "数量", "金额", "备注"}));
        QVERIFY(!db.hasPriceButton);
        const BillLinesLayout pd = BillLinesLayout::forKind(BillKind::StockTake);
        QCOMPARE(pd.titles().mid(8), (QStringList{"系统库存", "实际库存", "损溢数量", "备注"}));
        for (int c = 0; c < 12; ++c) {
            // Stock-take edits only code, counted stock and note, and only counted stock is
            // numeric.
            QCOMPARE(pd.isEditable(c), c == 1 || c == 9 || c == 11);
            QCOMPARE(pd.isNumeric(c), c == 9);
        }
        // Stock-take has no totals key, unlike the inbound and transfer layouts used by the totals
        // tests.
        QVERIFY(pd.totalsKey().isEmpty());
    }

    void enterOrder_data() {
        QTest::addColumn<BillKind>("kind");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<QString>("step"); // "row,col", "save" or "stay"
        // Inbound and outbound share one order: quantity 9, price 8, discount 10, price after
        // discount 11, then note 13 skipping amount 12, then the code of the next row.
        QTest::newRow("in qty→price") << BillKind::Inbound << 0 << 9 << 200 << "0,8";
        QTest::newRow("in price→discount") << BillKind::Inbound << 0 << 8 << 200 << "0,10";
        QTest::newRow("in discount→after") << BillKind::Inbound << 0 << 10 << 200 << "0,11";
        QTest::newRow("in after→note, amount skipped") << BillKind::Outbound << 4 << 11 << 200 << "4,13";
        QTest::newRow("in note→next row") << BillKind::Outbound << 4 << 13 << 200 << "5,1";
        // On the last row, rowCount - 1, the note saves instead; after one deletion that row is
        // 198.
        QTest::newRow("in last note saves") << BillKind::Inbound << 199 << 13 << 200 << "save";
        QTest::newRow("in last note after a deletion") << BillKind::Inbound << 198 << 13 << 199 << "save";
        // Amount and code are not in the Enter order and keep the cursor where it is.
        QTest::newRow("in amount stays") << BillKind::Inbound << 0 << 12 << 200 << "stay";
        QTest::newRow("in code stays") << BillKind::Inbound << 0 << 1 << 200 << "stay";
        // Transfer has no discount: quantity 9, price 8, amount 10, note 11, then the next row.
        QTest::newRow("db qty→price") << BillKind::Transfer << 2 << 9 << 200 << "2,8";
        QTest::newRow("db price→amount") << BillKind::Transfer << 2 << 8 << 200 << "2,10";
        QTest::newRow("db amount→note") << BillKind::Transfer << 2 << 10 << 200 << "2,11";
        QTest::newRow("db note→next row") << BillKind::Transfer << 2 << 11 << 200 << "3,1";
        QTest::newRow("db last note saves") << BillKind::Transfer << 199 << 11 << 200 << "save";
        // Stock-take never moves on Enter, not even from the last note.
        QTest::newRow("pd counted stays") << BillKind::StockTake << 0 << 9 << 200 << "stay";
        QTest::newRow("pd note stays") << BillKind::StockTake << 199 << 11 << 200 << "stay";
    }
    void enterOrder() {
        QFETCH(BillKind, kind);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, rowCount);
        QFETCH(QString, step);
        const EnterStep s = enterStep(BillLinesLayout::forKind(kind), row, column, rowCount);
        // Any step other than Save or Stay prints its target as row,col.
        const QString got = s.kind == EnterStep::Save   ? QStringLiteral("save")
                            : s.kind == EnterStep::Stay ? QStringLiteral("stay")
                                                        : QStringLiteral("%1,%2").arg(s.row).arg(s.column);
        QCOMPARE(got, step);
    }

    void columnVisibilityChoices() {
        // Column 2's title is padded with blanks and the column is hidden; column 4 has no title.
        const QStringList titles = {"序号", "商品编码", " 单价 ", "数量", "", "单价"};
        const QVector<int> widths = {40, 94, -1, 83, -1, 60};
        // Column 0 and untitled columns are not offered; a hidden column is offered unchecked.
        const QVector<ColumnChoice> choices = columnChoices(titles, widths);
        QCOMPARE(choices, (QVector<ColumnChoice>{
                              {"商品编码", true}, {" 单价 ", false}, {"数量", true}, {"单价", true}}));

        // Hiding "数量"; switching "单价" on gives the hidden one 70 and keeps the shown one's width.
        QCOMPARE(applyColumnChoices(titles, widths, {{"商品编码", true}, {"单价", true}, {"数量", false}}),
                 (QVector<int>{40, 94, 70, -1, -1, 60}));
        // Switching "单价" off hides every column of that title; the untitled column stays hidden.
        QCOMPARE(applyColumnChoices(titles, widths, {{"单价", false}}),
                 (QVector<int>{40, 94, -1, 83, -1, -1}));
        // Nothing chosen changes nothing.
        QCOMPARE(applyColumnChoices(titles, widths, {}), widths);
    }
};

QTEST_GUILESS_MAIN(TestBillLines)
#include "tst_billlines.moc"
