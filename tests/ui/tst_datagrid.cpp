// The data grid: its model (display formats, sorting, check marks, colours, footer totals,
// fetching on demand) and the widget (looks, title sorting, footer row, check boxes, finding,
// column layout across a refresh).
#include "core/ScriptedPrompter.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QHeaderView>
#include <QScrollBar>
#include <QtTest>
#include <memory>
#include <stdexcept>

using namespace cl;
using Row = DataGridModel::Row;
using Kind = ScriptedPrompter::Kind;

namespace {

// Builds a Decimal cell from text; the parse result is dereferenced unchecked, so only text that
// parses may be passed.
QVariant dec(const char* text) {
    return QVariant::fromValue(*Decimal::parse(QString::fromLatin1(text)));
}
// Builds a Decimal from its scaled integer form. Going by the case that uses it, the last four
// digits are the fraction, so 9007199254740993 is 900719925474.0993.
QVariant raw(qint64 scaled) {
    return QVariant::fromValue(Decimal::fromRaw(scaled));
}
// A default QVariant, invalid and null, stands for an empty cell in every row below.
const QVariant null;

// Wraps each field name in a GridColumn, in order, to give the column list that setRowSet takes.
QVector<GridColumn> columns(const QStringList& fields) {
    QVector<GridColumn> cols;
    for (const QString& f : fields)
        cols.append(GridColumn(f));
    return cols;
}

// ID, name, price, audited: the rows the sorting and colour cases use.
QVector<Row> sampleRows() {
    return {
        {1, QStringLiteral("张三"), dec("5"), true},    {2, QStringLiteral("李四"), null, false},
        {3, QStringLiteral("王五"), dec("-1.5"), true}, {4, QStringLiteral("阿明"), dec("5"), false},
        {5, QStringLiteral("李四"), dec("10"), true},   {6, QStringLiteral("张三"), dec("0.0001"), true},
    };
}

// Reads the first column of every row in the model's current order, so a sort's outcome can be
// compared as a list of ids.
QList<int> ids(const DataGridModel& m) {
    QList<int> out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.value(r, 0).toInt();
    return out;
}

// A row source over n numbered rows that counts how often it was asked and can be told to fail.
struct CountingSource {
    // `total` is how many rows the source has, `next` is the number of the next row to hand out,
    // and `calls` counts every call to `take`, including failed ones.
    int total = 0;
    int next = 0;
    int calls = 0;
    bool fail = false;
    // Hands out up to n rows, each holding its number and that number as a Decimal, and carries on
    // from where the last call stopped. It returns an empty vector once `next` reaches `total`,
    // and throws before reading anything while `fail` is set.
    QVector<Row> take(int n) {
        ++calls;
        if (fail) throw std::runtime_error("连接已断开");
        QVector<Row> rows;
        for (; next < total && rows.size() < n; ++next)
            rows.append({next, QVariant::fromValue(Decimal::fromInt(next))});
        return rows;
    }
};

// Renders the widget off screen into an image, so pixels can be checked without reading the
// screen.
QImage shot(QWidget* w) {
    return w->grab().toImage();
}

// Dark pixels (text) inside a rectangle of an image.
int darkPixels(const QImage& img, const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(img.pixel(x, y)) < 160) ++n;
    return n;
}

} // namespace

class TstDataGrid : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedPrompter> prompts;

private Q_SLOTS:
    // Each test starts with a new prompter, so the prompts and answers of one test cannot leak
    // into the next.
    void init() { prompts.reset(new ScriptedPrompter); }
    // After each test, no prompt may have been raised without a scripted answer. The find test
    // depends on this: its cancelled search must not raise a second, unscripted prompt.
    void cleanup() {
        QCOMPARE(prompts->unscriptedCount(), 0);
        prompts.reset();
    }

    // ------------------------------------------------------------ model

    void displayTextFollowsColumnKindAndFormat_data() {
        // Each row gives a field name, a stored value, the text expected for display and whether
        // the cell is right aligned.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("right");
        // Prices and quantities read as stored, the places the fewest shown; amounts at theirs.
        QTest::newRow("price 0.000 with more places") << "SPPRICE" << dec("12.3456") << "12.3456" << true;
        // The field name is in lower case, yet the column is still treated as a price, so its
        // whole value is padded to three places: 2 becomes "2.000".
        QTest::newRow("price lower case name") << "jkprice" << dec("2") << "2.000" << true;
        QTest::newRow("quantity 0. keeps its half") << "SPQTY" << dec("3.5") << "3.5" << true;
        QTest::newRow("negative quantity 0.") << "BILLQTY" << dec("-2.5") << "-2.5" << true;
        QTest::newRow("whole quantity 0.") << "BILLQTY" << dec("2") << "2" << true;
        QTest::newRow("money 0.00") << "YSMONEY" << dec("1234.5") << "1234.50" << true;
        // -0.005 rounds to zero at two places. The expected text is "0.00", without a minus sign.
        QTest::newRow("money rounds to zero") << "SPMONEY" << dec("-0.005") << "0.00" << true;
        // 198.825 lies exactly halfway between 198.82 and 198.83. It goes to the even digit,
        // 198.82, rather than rounding up.
        QTest::newRow("money ties to even") << "SPMONEY" << dec("198.825") << "198.82" << true;
        // A plain integer in a money column is still shown in the money format, so 7 becomes
        // "7.00".
        QTest::newRow("money integer value") << "BILLMONEY" << QVariant(qlonglong(7)) << "7.00" << true;
        QTest::newRow("other decimal plain") << "JK" << dec("0.85") << "0.85" << true;
        QTest::newRow("other decimal whole") << "NOGET" << dec("100") << "100" << true;
        QTest::newRow("other decimal negative") << "NOGET" << dec("-0.0001") << "-0.0001" << true;
        // An empty cell shows no text and is not right aligned, even in a price column.
        QTest::newRow("null price") << "SPPRICE" << null << "" << false;
        QTest::newRow("integer") << "SH" << QVariant(qlonglong(12)) << "12" << true;
        QTest::newRow("double") << "RATE" << QVariant(0.25) << "0.25" << true;
        QTest::newRow("date") << "DDATE" << QVariant(QDate(2024, 3, 5)) << "2024-03-05" << false;
        QTest::newRow("time stamp") << "T" << QVariant(QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10)))
                                    << "2024-03-05 08:09:10" << false;
        // A bool is shown as one of two words, and it is left aligned like text.
        QTest::newRow("bool true") << "ISSH" << QVariant(true) << "是" << false;
        QTest::newRow("bool false") << "ISSH" << QVariant(false) << "否" << false;
        // Text is shown exactly as stored, with its leading and trailing spaces.
        QTest::newRow("text kept") << "SPNAME" << QVariant(QStringLiteral(" 螺丝 M6 ")) << " 螺丝 M6 "
                                   << false;
    }
    void displayTextFollowsColumnKindAndFormat() {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QFETCH(bool, right);
        DataGridModel m;
        // The arguments are taken in the order price, quantity, money. The test rows depend on
        // this: price "0.000", quantity "0.", money "0.00".
        m.setNumberFormats("0.000", "0.", "0.00");
        m.setRowSet(columns({field}), {{value}});
        QCOMPARE(m.data(m.index(0, 0)).toString(), text);
        // Only numeric values carry AlignRight. Dates, bools, text and empty cells do not.
        QCOMPARE(bool(m.data(m.index(0, 0), Qt::TextAlignmentRole).toInt() & Qt::AlignRight), right);
        // UserRole returns the stored value unchanged, not the display text.
        QCOMPARE(m.data(m.index(0, 0), Qt::UserRole), value);
    }

    void columnKindAndFormatCanBeSetForAliases() {
        DataGridModel m;
        m.setNumberFormats("0.000", "0.", "0.00");
        // The two field names do not name a kind, so both columns start out as plain decimals.
        m.setRowSet(columns({QStringLiteral("入库数量"), QStringLiteral("入库金额")}),
                    {{dec("2.6"), dec("9")}});
        // A plain decimal shows its stored places, so 2.6 is shown as "2.6".
        QCOMPARE(m.displayText(0, 0), QString("2.6"));
        m.setColumnKind(0, GridValueKind::Quantity);
        m.setColumnFormat(1, "0.0000");
        // Under the quantity format "0." a value keeps its own places, so the text is still "2.6".
        QCOMPARE(m.displayText(0, 0), QString("2.6"));
        // A format set for one column wins over the kind's default: 9 is shown with four places.
        QCOMPARE(m.displayText(0, 1), QString("9.0000"));
        m.setNumberFormats("0.000", "0.00", "0.00"); // the column follows the quantity format
        // Column 0 has been set to the quantity kind, so it follows a new quantity format. With
        // "0.00", 2.6 is shown as "2.60".
        QCOMPARE(m.displayText(0, 0), QString("2.60"));
    }

    void sortIsStableWithNullsFirstAndChineseOrder_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<QList<int>>("expected");
        // Trace for price ascending: the empty cell (id 2) comes first, then -1.5 (3), 0.0001 (6),
        // 5 (1), 5 (4) and 10 (5). The two 5s stay in fetch order.
        QTest::newRow("price up") << 2 << int(Qt::AscendingOrder) << QList<int>{2, 3, 6, 1, 4, 5};
        // Descending is not the ascending list reversed. The tied 5s keep fetch order (1 before
        // 4), and the empty cell goes last.
        QTest::newRow("price down") << 2 << int(Qt::DescendingOrder) << QList<int>{5, 1, 4, 6, 3, 2};
        // Names are compared in Chinese order: 阿明 (4), then 李四 (2, 5), 王五 (3) and 张三 (1, 6). Equal
        // names stay in fetch order.
        QTest::newRow("name up (pinyin)") << 1 << int(Qt::AscendingOrder) << QList<int>{4, 2, 5, 3, 1, 6};
        QTest::newRow("name down") << 1 << int(Qt::DescendingOrder) << QList<int>{1, 6, 3, 2, 5, 4};
        // In ascending order false comes before true: ids 2 and 4, then 1, 3, 5 and 6, each group
        // in fetch order.
        QTest::newRow("bool up") << 3 << int(Qt::AscendingOrder) << QList<int>{2, 4, 1, 3, 5, 6};
        // Column -1 removes the sort and puts the rows back in the order they were fetched.
        QTest::newRow("back to fetch order") << -1 << int(Qt::AscendingOrder) << QList<int>{1, 2, 3, 4, 5, 6};
    }
    // Without rows to measure, a column with a sample is fitted to the sample, others to their
    // titles; rows wider than the sample win; samples follow the field across datasets and the
    // grid's font.
    void fitColumnsLeavesRoomForSamples() {
        // The size is fixed before the grid is shown, so that the width limit passed to fitColumns
        // is not held back by the window.
        DataGrid grid;
        grid.resize(900, 300);
        // The sample is set with a lower-case field name and before any columns exist. It is found
        // again through INPUTDATE.
        grid.setColumnSample(QStringLiteral("inputdate"), DataGrid::dateTimeSample());
        grid.setRowSet(columns({"NAME", "INPUTDATE"}), {});
        grid.show();
        const int name = grid.columnOf("NAME"), date = grid.columnOf("INPUTDATE");
        // Width of one date-time string in the grid's font. The sample column must be at least
        // this wide plus the cell padding.
        const int sample = grid.fontMetrics().horizontalAdvance(QStringLiteral("2026-12-13 03:04:05"));
        QCOMPARE(grid.columnSample(date), DataGrid::dateTimeSample());
        // A column without a sample reports a sample width of zero.
        QCOMPARE(grid.sampleWidth(name), 0);
        grid.fitColumns(20, 300);
        QVERIFY(grid.columnWidth(date) >= sample + DataGrid::CellPadding);
        QVERIFY(grid.columnWidth(name) < sample);
        // widthWithSample returns the larger of the width asked for and the sample width. NAME has
        // no sample, so 120 is returned unchanged.
        QCOMPARE(grid.widthWithSample(name, 120), 120);
        // For INPUTDATE, 5 is narrower than its sample, so the sample width wins.
        QCOMPARE(grid.widthWithSample(date, 5), grid.sampleWidth(date));

        const QString wide(60, QLatin1Char('W'));
        // A new row set with the same fields keeps the sample. Rows of 60 'W's are wider than the
        // sample, so the measured rows set the width.
        grid.setRowSet(columns({"NAME", "INPUTDATE"}), {{wide, wide}});
        QCOMPARE(grid.columnSample(date), DataGrid::dateTimeSample());
        grid.fitColumns(20, 1000);
        QVERIFY(grid.columnWidth(date) > grid.sampleWidth(date));

        // The sample width is measured in the current font, so a bigger font makes it wider.
        grid.setFontSize(20);
        QVERIFY(grid.sampleWidth(date) > sample + DataGrid::CellPadding);
        // An empty sample clears it, and the width falls back to zero.
        grid.setColumnSample("INPUTDATE", QString());
        QCOMPARE(grid.sampleWidth(date), 0);
    }
    void sortIsStableWithNullsFirstAndChineseOrder() {
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(QList<int>, expected);
        DataGridModel m;
        m.setRowSet(columns({"ID", "NAME", "PRICE", "ISSH"}), sampleRows());
        // The tie cases show that each sort starts from fetch order. A descending price sort first
        // must not change how equal keys end up.
        m.sort(2, Qt::DescendingOrder); // a sort before must not decide ties
        m.sort(column, Qt::SortOrder(order));
        QCOMPARE(ids(m), expected);
        QCOMPARE(m.sortColumn(), column);
    }

    void sortComparesDecimalsExactlyAndMixedValues() {
        DataGridModel m;
        // 900719925474.0993 and .0992 are one apart as decimals but equal as doubles.
        m.setRowSet(columns({"ID", "V"}), {{1, raw(9007199254740993)},
                                           {2, raw(9007199254740992)},
                                           {3, QVariant(qlonglong(-3))},
                                           {4, dec("-2.5")},
                                           {5, null}});
        m.sort(1, Qt::AscendingOrder);
        // The empty cell (5) comes first, then -3, then -2.5. The two large values are ordered by
        // their last digit (2 before 1), which doubles could not tell apart.
        QCOMPARE(ids(m), (QList<int>{5, 3, 4, 2, 1}));
        // Dates and text columns with blanks sort as well.
        m.setRowSet(columns({"ID", "D"}), {{1, QDate(2024, 1, 2)}, {2, null}, {3, QDate(2023, 12, 31)}});
        m.sort(1, Qt::DescendingOrder);
        // Dates sort descending with the empty cell still placed last.
        QCOMPARE(ids(m), (QList<int>{1, 3, 2}));
    }

    void sortKeepsTheCurrentRowAndCheckMarks() {
        DataGrid grid;
        grid.setRowSet(columns({"ID", "NAME", "PRICE", "ISSH"}), sampleRows());
        DataGridModel& m = *grid.dataModel();
        // Check boxes must be on before setChecked has any effect.
        grid.setRowCheckBoxes(true);
        // The current index is row 4, column 1, which is id 5 in fetch order.
        grid.setCurrentIndex(m.index(4, 1)); // id 5
        m.setChecked(0, true);               // id 1
        m.setChecked(2, true);               // id 3
        m.sort(2, Qt::AscendingOrder);
        // The current row moves with its data. After the ascending price sort, id 5 is the last
        // row.
        QCOMPARE(m.value(grid.currentRow(), 0).toInt(), 5);
        QList<int> checked;
        for (int r : m.checkedRows())
            checked << m.value(r, 0).toInt();
        // Marks stay with their rows. The new order is 2, 3, 6, 1, 4, 5, so id 3 (row 1) comes
        // before id 1 (row 3).
        QCOMPARE(checked, (QList<int>{3, 1}));
        QCOMPARE(m.checkedCount(), 2);
    }

    void checkMarks() {
        DataGridModel m;
        QSignalSpy changed(&m, &DataGridModel::checkedChanged);
        m.setRowSet(columns({"ID"}), {{1}, {2}, {3}});
        // The model is not yet checkable, so setChecked is ignored, and the header reports no
        // check state at all.
        m.setChecked(0, true); // not checkable yet
        QCOMPARE(m.checkedCount(), 0);
        QVERIFY(!m.headerData(0, Qt::Vertical, Qt::CheckStateRole).isValid());
        m.setCheckable(true);
        m.toggleChecked(1);
        QCOMPARE(m.checkedRows(), (QVector<int>{1}));
        QCOMPARE(m.headerData(1, Qt::Vertical, Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(m.headerData(0, Qt::Vertical, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // setAllChecked marks every row. checkedRows returns the rows in ascending order.
        m.setAllChecked(true);
        QCOMPARE(m.checkedRows(), (QVector<int>{0, 1, 2}));
        m.toggleChecked(0);
        QCOMPARE(m.checkedCount(), 2);
        // A new row set clears every mark but leaves the model checkable.
        m.setRowSet(columns({"ID"}), {{7}, {8}}); // a refresh starts without marks
        QCOMPARE(m.checkedCount(), 0);
        QVERIFY(m.isCheckable());
        m.setChecked(0, true);
        // Turning check boxes off throws away the marks that were held.
        m.setCheckable(false);
        QCOMPARE(m.checkedCount(), 0);
        // checkedChanged is only required to fire at least five times over these steps, not an
        // exact number of times.
        QVERIFY(changed.count() >= 5);
    }

    void footerSumsAreExact() {
        DataGridModel m;
        QVector<Row> rows;
        // The values are 0.1 in column 0, i in column 1, and a large decimal in column 2 with
        // every tenth row empty. The last column is text.
        for (int i = 0; i < 1000; ++i) // 1000 x 0.1 is not 100 in binary floating point
            rows.append({dec("0.1"), qlonglong(i), i % 10 == 0 ? null : dec("12345678901.2345"),
                         QStringLiteral("x")});
        m.setRowSet(columns({"SPMONEY", "N", "BIG", "NAME"}), rows);
        // The money format here has four places, which is why the SPMONEY footer reads "100.0000".
        m.setNumberFormats("0.00", "0.00", "0.0000");
        QSignalSpy footer(&m, &DataGridModel::footerChanged);
        for (int c = 0; c < 4; ++c)
            m.setFooter(c, FooterKind::Sum);
        QVERIFY(footer.count() >= 1);
        // 1000 × 0.1 adds up to exactly 100 as a Decimal.
        QCOMPARE(m.footerValue(0).value<Decimal>(), *Decimal::parse("100"));
        QCOMPARE(m.footerText(0), QString("100.0000"));
        // 0 + 1 + … + 999 = 999 × 1000 / 2 = 499500.
        QCOMPARE(m.footerValue(1).toLongLong(), 499500LL);
        // 900 rows hold a value (100 are empty): 900 × 12345678901.2345 = 11111111011111.05, which
        // is more digits than a double holds exactly.
        QCOMPARE(m.footerText(2), QString("11111111011111.05")); // beyond double precision
        QVERIFY(m.footerValue(3).isNull());                      // text has no sum
        QCOMPARE(m.footerText(3), QString());
        m.setFooter(3, FooterKind::Count);
        // A count footer on the text column counts rows, giving 1000.
        QCOMPARE(m.footerText(3), QString("1000"));
        m.setRowSet(columns({"SPMONEY", "N", "BIG", "NAME"}), {{dec("-0.0001"), null, null, null}});
        // The footer kinds stay across a refresh with the same fields, and the sums are computed
        // again from the new row. -0.0001 is shown with the money format's four places.
        QCOMPARE(m.footerText(0), QString("-0.0001")); // kept across the refresh, recomputed
        // A column whose only cell is empty has no sum.
        QVERIFY(m.footerValue(1).isNull());
        // The count is 1 even though that row's NAME is empty, so Count counts rows, not filled
        // cells.
        QCOMPARE(m.footerText(3), QString("1"));
    }

    void coloursComeFromTheCallbackAndFollowSorting() {
        DataGridModel m;
        m.setRowSet(columns({"ID", "NAME", "PRICE", "ISSH"}), sampleRows());
        // Without a colour rule the cell has no ForegroundRole value at all.
        QVERIFY(!m.data(m.index(1, 1), Qt::ForegroundRole).isValid());
        // The rule finds ISSH even though it is named in lower case. It colours the text of every
        // row whose ISSH is false.
        m.setTextColorWhereFalse("issh", QColor(255, 0, 0));
        auto textColor = [&](int row) {
            return m.data(m.index(row, 1), Qt::ForegroundRole).value<QBrush>().color();
        };
        QCOMPARE(textColor(1), QColor(255, 0, 0)); // id 2, not audited
        QVERIFY(!m.data(m.index(0, 1), Qt::ForegroundRole).isValid());
        // After a descending sort by id the order is 6, 5, 4, 3, 2, 1. The red text follows id 4
        // to row 2, and row 0 (id 6, audited) stays uncoloured.
        m.sort(0, Qt::DescendingOrder); // id 4 (not audited) is now the third row
        QCOMPARE(textColor(2), QColor(255, 0, 0));
        QVERIFY(!m.data(m.index(0, 1), Qt::ForegroundRole).isValid());

        // The callback gets the row in its current order and returns a CellColors. Here only an
        // empty PRICE cell gets a yellow background.
        m.setColorFunction([&m](int row, int column) {
            DataGridModel::CellColors c;
            if (column == 2 && m.value(row, 2).isNull()) c.background = Qt::yellow;
            return c;
        });
        // Finds where id 2 sits after the sort, because its PRICE is the empty one.
        const int nullRow = ids(m).indexOf(2);
        QCOMPARE(m.data(m.index(nullRow, 2), Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::yellow));
        QVERIFY(!m.data(m.index(nullRow, 1), Qt::BackgroundRole).isValid());
        // Without the column the rule draws nothing.
        m.setTextColorWhereFalse("NOSUCH", Qt::red);
        QVERIFY(!m.data(m.index(nullRow, 1), Qt::ForegroundRole).isValid());
    }

    void fetchOnDemand() {
        auto src = std::make_shared<CountingSource>();
        src->total = 250;
        DataGridModel m;
        // The batch size is how many rows each fetchMore asks the source for.
        m.setBatchSize(100);
        const QVector<Row> first = src->take(100);
        // The third argument is the row source for later batches. The lambda holds a share of
        // `src`, which the test reads later through use_count.
        m.setRowSet(columns({"N", "SPQTY"}), first, [src](int n) { return src->take(n); });
        m.setFooter(1, FooterKind::Sum);
        QCOMPARE(m.rowCount(), 100);
        QVERIFY(m.canFetchMore({}));
        // Without totals of the whole result the footer stays empty rather than partial.
        QVERIFY(m.footerValue(1).isNull());
        m.fetchMore({});
        QCOMPARE(m.rowCount(), 200);
        m.fetchMore({});
        // The third batch gets only the 50 rows that are left.
        QCOMPARE(m.rowCount(), 250);
        QVERIFY(!m.canFetchMore({}));
        QVERIFY(m.allFetched());
        // use_count of 1 means only the test's own pointer is left, so the model dropped the
        // source once everything was read.
        QCOMPARE(src.use_count(), 1L); // the source (and its cursor) was let go
        // The sum of 0 to 249 is 249 × 250 / 2 = 31125, computed from the rows now that all are
        // held.
        QCOMPARE(m.footerValue(1).value<Decimal>(), Decimal::fromInt(250 * 249 / 2));
        QCOMPARE(m.value(249, 0).toInt(), 249);

        // Sorting reads the rest first.
        src = std::make_shared<CountingSource>();
        src->total = 1234;
        m.setRowSet(columns({"N", "SPQTY"}), src->take(100), [src](int n) { return src->take(n); });
        // Sorting first reads all 1234 rows, so the descending order starts with 1233 rather than
        // the largest of the 100 held rows.
        m.sort(0, Qt::DescendingOrder);
        QCOMPARE(m.rowCount(), 1234);
        QCOMPARE(m.value(0, 0).toInt(), 1233);

        // A failing source stops fetching and says why.
        src = std::make_shared<CountingSource>();
        src->total = 500;
        m.setRowSet(columns({"N", "SPQTY"}), src->take(100), [src](int n) { return src->take(n); });
        src->fail = true;
        // The take call throws. The model keeps its 100 rows, stops offering more, and shows an
        // Error prompt whose text is a fixed prefix followed by the exception's message.
        m.fetchMore({});
        QCOMPARE(m.rowCount(), 100);
        QVERIFY(!m.canFetchMore({}));
        QCOMPARE(prompts->last().kind, Kind::Error);
        QCOMPARE(prompts->last().text, QString("读取数据失败：连接已断开"));
        // The rows held after a failed read are not the result: the footer does not sum them.
        m.setFooter(1, FooterKind::Sum);
        // The read failed, so the rows held are not the whole result, and the footer gives no sum
        // for them.
        QVERIFY(m.footerValue(1).isNull());
    }

    // While rows remain unread, the footers come from the totals of the whole result, asked once
    // per result and set of sum columns; once every row is held, from the rows themselves.
    void footersOfRowsNotYetRead() {
        auto src = std::make_shared<CountingSource>();
        src->total = 250;
        int asked = 0;
        QVector<int> askedFor;
        bool fail = false;
        // The totals source gets the columns that need sums. It answers with the row count first,
        // then one value for each column asked, in the same order.
        const DataGridModel::TotalsSource totals = [&](const QVector<int>& sums) {
            ++asked;
            askedFor = sums;
            if (fail) throw std::runtime_error("合计失败");
            QVector<QVariant> answer{qlonglong(250)};
            for (int c : sums)
                answer << (c == 1 ? QVariant::fromValue(Decimal::fromInt(31125)) : QVariant());
            return answer;
        };
        DataGridModel m;
        m.setBatchSize(100);
        m.setRowSet(
            columns({"N", "SPQTY"}), src->take(100), [src](int n) { return src->take(n); }, totals);
        // With a totals source the count footer shows 250 straight away, though only 100 rows are
        // held.
        m.setFooter(0, FooterKind::Count);
        m.setFooter(1, FooterKind::Sum);
        QCOMPARE(m.footerValue(0).toLongLong(), 250LL);
        QCOMPARE(m.footerValue(1).value<Decimal>(), Decimal::fromInt(31125));
        QCOMPARE(asked, 1);
        // Only column 1 is asked for, because column 0 has a count footer and needs no sum.
        QCOMPARE(askedFor, QVector<int>{1});
        // After the second batch 200 of 250 rows are held. The footers still show the answer
        // already received, and the source is not asked again.
        m.fetchMore({}); // 200 rows held: the totals stand, nothing is asked again
        QCOMPARE(m.footerText(1), QString("31125.00"));
        QCOMPARE(asked, 1);
        // After the third batch every row is held. The footers now come from the rows, 0 + … + 249
        // = 31125, and the totals source is still not called.
        m.fetchMore({}); // all held: the rows' own sums, which agree
        QVERIFY(m.allFetched());
        QCOMPARE(m.footerValue(0).toLongLong(), 250LL);
        QCOMPARE(m.footerValue(1).value<Decimal>(), Decimal::fromInt(31125));
        QCOMPARE(asked, 1);

        // A new result asks again; a failing totals source leaves the footers empty.
        src = std::make_shared<CountingSource>();
        src->total = 250;
        fail = true;
        m.setRowSet(
            columns({"N", "SPQTY"}), src->take(100), [src](int n) { return src->take(n); }, totals);
        // The totals source throws for the new result, so the sum footer and the count footer are
        // both left empty.
        QVERIFY(m.footerValue(1).isNull());
        QVERIFY(m.footerValue(0).isNull());
        QCOMPARE(asked, 2);
    }

    void scrollingFetchesFurtherRows() {
        auto src = std::make_shared<CountingSource>();
        src->total = 1000;
        DataGrid grid;
        grid.resize(400, 300);
        // The batch size is set on the model before the rows are loaded.
        grid.dataModel()->setBatchSize(50);
        grid.setRowSet(columns({"N", "SPQTY"}), src->take(50), [src](int n) { return src->take(n); });
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCOMPARE(grid.dataModel()->rowCount(), 50);
        // Scrolling to the bottom makes the view ask the model for more rows.
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
        // The fetch may come after the scroll event, so the check polls until at least one more
        // batch has arrived.
        QTRY_VERIFY(grid.dataModel()->rowCount() >= 100);
        // Fewer than 1000 rows after the scroll shows that each request reads one batch, not the
        // whole source.
        QVERIFY(grid.dataModel()->rowCount() < 1000); // one batch at a time
    }

    void refreshWithTheSameColumnsKeepsColumnSettings() {
        DataGridModel m;
        // Counts full model resets across the refreshes below.
        QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
        m.setRowSet(columns({"SPCODE", "SPQTY"}), {{"a", dec("1")}});
        m.setCaption(0, QStringLiteral("商品编码"));
        m.setFooter(1, FooterKind::Sum);
        m.sort(0, Qt::DescendingOrder);
        // The fields are the same apart from letter case, so the caption and footer are kept. The
        // sort is dropped and the rows come in fetch order.
        m.setRowSet(columns({"spcode", "spqty"}), {{"b", dec("2")}, {"c", dec("3")}});
        // One reset is counted over the first two loads; the next one comes only when the field
        // set changes.
        QCOMPARE(reset.count(), 1);
        QCOMPARE(m.caption(0), QStringLiteral("商品编码"));
        QCOMPARE(m.footer(1), FooterKind::Sum);
        QCOMPARE(m.sortColumn(), -1);
        // value also takes a field name. Row 1 in fetch order is "c".
        QCOMPARE(m.value(1, "SPCODE").toString(), QString("c"));
        // A different field set resets the model, and the caption falls back to the field name.
        m.setRowSet(columns({"SPCODE", "SPNAME"}), {});
        QCOMPARE(reset.count(), 2);
        QCOMPARE(m.caption(0), QString("SPCODE"));
        // A row set with no rows still counts as open. Only clear closes the model and removes its
        // columns.
        QVERIFY(m.isOpen());
        m.clear();
        QVERIFY(!m.isOpen());
        QCOMPARE(m.columnCount(), 0);
    }

    // ------------------------------------------------------------ widget

    void looks() {
        DataGrid grid;
        grid.resize(500, 300);
        grid.setFontSize(8);
        // These checks cover the grid's defaults before any data: alternate row colour, empty
        // text, read-only cells, whole-row selection, movable titles and a hidden row header.
        QCOMPARE(grid.alternateColor(), QColor(246, 246, 246));
        QCOMPARE(grid.emptyText(), QStringLiteral("暂无数据显示"));
        QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(grid.selectionBehavior(), QAbstractItemView::SelectRows);
        QVERIFY(grid.horizontalHeader()->sectionsMovable());
        QVERIFY(grid.verticalHeader()->isHidden());

        // Blank second column so that the alternate colour shows without text over it.
        QVector<Row> rows;
        // Column 1 is left blank so that sampling its centre reads the row background, not text.
        for (int i = 0; i < 5; ++i)
            rows.append({QStringLiteral("第%1行").arg(i), QString()});
        grid.setRowSet(columns({"NAME", "BLANK"}), rows);
        QCOMPARE(grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // At font size 8 rows are 22 pixels high and the title row is 20.
        QCOMPARE(grid.rowHeight(0), 22);
        QCOMPARE(grid.horizontalHeader()->height(), 20);
        const QImage img = shot(&grid);
        // visualRect is in viewport coordinates, so the cells are shifted by the viewport's offset
        // inside the widget image.
        const QPoint origin = grid.viewport()->mapTo(&grid, QPoint(0, 0));
        const QRect cell0 = grid.visualRect(grid.dataModel()->index(0, 1)).translated(origin);
        const QRect cell1 = grid.visualRect(grid.dataModel()->index(1, 1)).translated(origin);
        // Odd rows use the alternate colour and even rows the palette's base colour.
        QCOMPARE(img.pixelColor(cell1.center()), QColor(246, 246, 246));
        QCOMPARE(img.pixelColor(cell0.center()), grid.palette().color(QPalette::Base));

        // A large font makes the rows as high as the text needs.
        grid.setFontSize(24);
        QVERIFY(grid.rowHeight(0) > 22);
        // With a large font the row and title heights are those the grid computes for the font,
        // not the fixed 22 and 20.
        QCOMPARE(grid.rowHeight(0), grid.rowPixelHeight());
        QCOMPARE(grid.horizontalHeader()->height(), grid.titlePixelHeight());
    }

    void emptyTextIsPaintedOnlyWithoutRows() {
        DataGrid grid;
        grid.resize(400, 240);
        grid.setRowSet(columns({"A", "B"}), {});
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // The middle of the viewport, shrunk by 100 pixels on each side and 60 on top and bottom,
        // where the empty text is drawn.
        const QRect middle = QRect(grid.viewport()->mapTo(&grid, QPoint(0, 0)), grid.viewport()->size())
                                 .adjusted(100, 60, -100, -60);
        // More than 20 dark pixels means the text was drawn.
        QVERIFY(darkPixels(shot(&grid), middle) > 20);
        grid.setEmptyText(QString());
        QCOMPARE(darkPixels(shot(&grid), middle), 0);
        grid.setEmptyText(DataGrid::defaultEmptyText());
        // closeDataSet leaves no rows, so the empty text is drawn again.
        grid.closeDataSet(); // a closed grid is empty as well
        QVERIFY(darkPixels(shot(&grid), middle) > 20);
        // One row with blank cells is enough to stop the empty text, and the blank cells draw
        // nothing dark.
        grid.setRowSet(columns({"A", "B"}), {{QString(), QString()}});
        QCOMPARE(darkPixels(shot(&grid), middle), 0);
    }

    void titleClickSortsAndShowsTheMark() {
        DataGrid grid;
        grid.resize(500, 300);
        grid.setRowSet(columns({"ID", "NAME", "PRICE", "ISSH"}), sampleRows());
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QHeaderView* h = grid.horizontalHeader();
        QCOMPARE(h->sortIndicatorSection(), -1);
        auto clickTitle = [&](int column) {
            // Clicks 10 pixels inside the title section, halfway down the title row.
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                              QPoint(h->sectionViewportPosition(column) + 10, h->height() / 2));
        };
        // The first click on a title sorts ascending and shows the sort mark on that column.
        clickTitle(2);
        QCOMPARE(grid.dataModel()->sortColumn(), 2);
        QCOMPARE(h->sortIndicatorSection(), 2);
        QCOMPARE(h->sortIndicatorOrder(), Qt::AscendingOrder);
        QCOMPARE(ids(*grid.dataModel()), (QList<int>{2, 3, 6, 1, 4, 5}));
        // Clicking the same title again reverses the order. The tied 5s (ids 1 and 4) still keep
        // fetch order.
        clickTitle(2);
        QCOMPARE(h->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(ids(*grid.dataModel()), (QList<int>{5, 1, 4, 6, 3, 2}));
        // A refresh shows the rows in statement order, without a mark.
        grid.setRowSet(columns({"ID", "NAME", "PRICE", "ISSH"}), sampleRows());
        QCOMPARE(h->sortIndicatorSection(), -1);
        QCOMPARE(ids(*grid.dataModel()), (QList<int>{1, 2, 3, 4, 5, 6}));
    }

    void columnLayoutSurvivesARefresh() {
        DataGrid grid;
        grid.setRowSet(columns({"SPCODE", "SPNAME", "SPQTY"}), {{"a", "甲", dec("1")}});
        grid.setCaption("spname", QStringLiteral("商品名称"));
        // Moves logical column 2 (SPQTY) to the first visual place.
        grid.moveColumnTo(2, 0);
        // Hides column 0 but records 180 as its width for when it is shown.
        grid.setColumnLayout(0, 180, false);
        grid.setColumnWidth(1, 77);
        grid.setRowSet(columns({"SPCODE", "SPNAME", "SPQTY"}),
                       {{"b", "乙", dec("2")}, {"c", "丙", dec("3")}});
        // After the refresh with the same fields, the move, the hidden state, the recorded width,
        // the plain width and the caption all remain.
        QCOMPARE(grid.visualPosition(2), 0);
        QVERIFY(!grid.isColumnVisible(0));
        QCOMPARE(grid.layoutWidth(0), 180);
        QCOMPARE(grid.columnWidth(1), 77);
        QCOMPARE(grid.caption(1), QStringLiteral("商品名称"));
        grid.setColumnVisible(0, true);
        // Showing the column again gives it the recorded width of 180.
        QCOMPARE(grid.columnWidth(0), 180);
        // Field lookup ignores letter case, and fieldName returns the name as it was given.
        QCOMPARE(grid.columnOf("SpQty"), 2);
        QCOMPARE(grid.fieldName(2), QString("SPQTY"));
        // setCaption returns false when no column has the field.
        QVERIFY(!grid.setCaption("NOSUCH", "x"));
    }

    void footerRowSitsUnderTheRows() {
        DataGrid grid;
        grid.resize(420, 300);
        QVector<Row> rows;
        for (int i = 0; i < 40; ++i)
            rows.append({QStringLiteral("S%1").arg(i), dec("1.25"), dec("2")});
        grid.setRowSet(columns({"SPCODE", "SPQTY", "SPMONEY"}), rows);
        grid.setCaption("SPQTY", QStringLiteral("数量"));
        grid.setCaption("SPMONEY", QStringLiteral("Amount"));
        QVERIFY(!grid.isFooterVisible());
        // The list is matched against captions, ignoring case and the spaces around each name, and
        // "amount" finds "Amount". A name that matches no caption is skipped. Each match gets a
        // Sum footer, and the footer row is shown.
        grid.DBGridEhSum(QStringLiteral("数量, amount ,无此列"));
        QVERIFY(grid.isFooterVisible());
        QCOMPARE(grid.dataModel()->footer(0), FooterKind::None);
        // 40 rows × 1.25 = 50.00 and 40 × 2 = 80.00.
        QCOMPARE(grid.footerText(1), QString("50.00"));
        QCOMPARE(grid.footerText(2), QString("80.00"));
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const QRect vp = grid.viewport()->geometry();
        const QRect footer = grid.footerGeometry();
        // The footer row starts on the pixel just below the viewport, is one row high and ends at
        // the viewport's right edge.
        QCOMPARE(footer.top(), vp.bottom() + 1);
        QCOMPARE(footer.height(), 22);
        QCOMPARE(footer.right(), vp.right());
        // The last row can be scrolled fully into view above the footer.
        grid.scrollToBottom();
        const QRect last = grid.visualRect(grid.dataModel()->index(39, 0));
        // The viewport is shortened rather than covered, so the last row can be shown in full
        // above the footer.
        QVERIFY(last.bottom() < grid.viewport()->height());
        grid.setFooterVisible(false);
        // Hiding the footer gives its height back to the viewport.
        QCOMPARE(grid.viewport()->geometry().bottom(), footer.bottom());
    }

    void rowCheckBoxesToggleByClickAndSpace() {
        DataGrid grid;
        grid.resize(400, 300);
        grid.setRowSet(columns({"ID", "NAME", "PRICE", "ISSH"}), sampleRows());
        grid.setRowCheckBoxes(true);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // Turning check boxes on shows the row header, which is at least wide enough for the
        // indicator.
        QVERIFY(grid.verticalHeader()->isVisible());
        QVERIFY(grid.verticalHeader()->width() >= DataGrid::IndicatorWidth);
        QHeaderView* v = grid.verticalHeader();
        // Clicking the middle of row 2's header toggles its mark.
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                          QPoint(v->width() / 2, v->sectionViewportPosition(2) + 5));
        QCOMPARE(grid.dataModel()->checkedRows(), (QVector<int>{2}));
        grid.setCurrentIndex(grid.dataModel()->index(4, 0));
        // Space toggles the mark on the current row, here row 4.
        QTest::keyClick(&grid, Qt::Key_Space);
        QCOMPARE(grid.dataModel()->checkedRows(), (QVector<int>{2, 4}));
        grid.setRowCheckBoxes(false);
        QVERIFY(grid.verticalHeader()->isHidden());
        // Turning check boxes off hides the header again and clears every mark.
        QCOMPARE(grid.dataModel()->checkedCount(), 0);
    }

    // Ctrl+click toggles the row clicked, Shift+click checks every row from the last one clicked;
    // a plain click only moves the current row. Without check boxes the modifiers do nothing.
    void rowCheckBoxesByCtrlAndShiftClick() {
        DataGrid grid;
        grid.resize(400, 300);
        grid.setRowSet(columns({"ID", "NAME", "PRICE", "ISSH"}), sampleRows());
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        auto click = [&](int row, Qt::KeyboardModifiers mods) {
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, mods,
                              grid.visualRect(grid.dataModel()->index(row, 1)).center());
        };
        // Check boxes are still off, so Ctrl+click marks nothing.
        click(3, Qt::ControlModifier);
        QCOMPARE(grid.dataModel()->checkedCount(), 0);
        grid.setRowCheckBoxes(true);
        // A plain click moves the current row and sets where the next Shift+click starts from, but
        // marks nothing.
        click(1, {});
        QCOMPARE(grid.dataModel()->checkedCount(), 0);
        QCOMPARE(grid.currentRow(), 1);
        // Shift+click marks every row from the last row clicked (1) down to 3.
        click(3, Qt::ShiftModifier);
        QCOMPARE(grid.dataModel()->checkedRows(), (QVector<int>{1, 2, 3}));
        QCOMPARE(grid.currentRow(), 3);
        // Ctrl+click unmarks row 2, which was marked, and makes it the current row.
        click(2, Qt::ControlModifier);
        QCOMPARE(grid.dataModel()->checkedRows(), (QVector<int>{1, 3}));
        QCOMPARE(grid.currentRow(), 2);
        click(5, Qt::ControlModifier);
        QCOMPARE(grid.dataModel()->checkedRows(), (QVector<int>{1, 3, 5}));
        // From the last row clicked upwards.
        click(4, Qt::ShiftModifier);
        QCOMPARE(grid.dataModel()->checkedRows(), (QVector<int>{1, 3, 4, 5}));
        // Two Ctrl+clicks on the same row cancel out.
        click(0, Qt::ControlModifier);
        click(0, Qt::ControlModifier);
        QCOMPARE(grid.dataModel()->checkedRows(), (QVector<int>{1, 3, 4, 5}));
        // None of these clicks grow the selection, which stays at one row.
        QCOMPARE(grid.selectionModel()->selectedRows().size(), 1);
    }

    // A column the page does not offer stays hidden whatever asks to show it, also after new rows
    // with the same fields; offering it again lets it be shown.
    void columnsNotOfferedStayHidden() {
        DataGrid grid;
        grid.setRowSet(columns({"ID", "NAME", "CLASSID"}), sampleRows());
        // Column 2 is no longer offered, so it is hidden at once.
        grid.setColumnOffered(2, false);
        QVERIFY(!grid.isColumnOffered(2) && grid.isColumnOffered(1));
        QVERIFY(!grid.isColumnVisible(2));
        grid.setColumnVisible(2, true);
        // Neither setColumnVisible nor setColumnLayout with true can show a column that is not
        // offered.
        grid.setColumnLayout(2, 150, true);
        QVERIFY(!grid.isColumnVisible(2));
        // The refresh has the same fields in lower case, so the column is still not offered.
        grid.setRowSet(columns({"id", "name", "classid"}), sampleRows());
        QVERIFY(!grid.isColumnVisible(2));
        grid.setColumnOffered(2, true);
        grid.setColumnVisible(2, true);
        QVERIFY(grid.isColumnVisible(2));
    }

    void findSelectsTheNextMatch() {
        DataGrid grid;
        grid.resize(500, 300);
        grid.setRowSet(columns({"ID", "NAME", "PRICE", "ISSH"}), sampleRows());
        // Column 3 (ISSH) is hidden. The "否" search below relies on this.
        grid.setColumnHidden(3, true);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.setFocus();

        // The scripted answer has spaces around the name, yet it finds row 1's "李四", so the spaces
        // take no part in the match.
        prompts->pushInput(QStringLiteral(" 李四 "));
        grid.findAction()->trigger();
        QCOMPARE(prompts->last().kind, Kind::Input);
        QCOMPARE(prompts->last().title, QStringLiteral("查找"));
        QCOMPARE(grid.currentRow(), 1);
        QCOMPARE(grid.currentIndex().column(), 1);
        // A match makes that row the only one selected, and the current cell is the matching cell.
        QCOMPARE(grid.selectionModel()->selectedRows(), (QModelIndexList{grid.dataModel()->index(1, 0)}));
        // Find next uses the text already entered and moves to the next match, id 5 at row 4.
        grid.findNextAction()->trigger(); // the same text, next row
        QCOMPARE(grid.currentRow(), 4);
        // From the last match the search wraps back to row 1.
        grid.findNextAction()->trigger(); // wraps round
        QCOMPARE(grid.currentRow(), 1);

        // The shown text is searched ("-1.5000" is shown as "-1.5"); hidden columns are not.
        QVERIFY(grid.findText("-1.5"));
        QCOMPARE(grid.currentRow(), 2);
        // "否" is in ISSH, which is hidden, so nothing is found and the current row stays put.
        QVERIFY(!grid.findText("否"));
        QCOMPARE(grid.currentRow(), 2);

        prompts->pushInput(QStringLiteral("赵六"));
        grid.findAction()->trigger();
        // A search with no match shows an Info prompt with the text quoted and leaves the current
        // row as it was.
        QCOMPARE(prompts->last().kind, Kind::Info);
        QCOMPARE(prompts->last().text, QStringLiteral("没有找到“赵六”。"));
        QCOMPARE(grid.currentRow(), 2);
        // Cancelling the input runs no search. The last prompt stays the Input prompt, and cleanup
        // confirms no further prompt went unanswered.
        prompts->pushInputCancel();
        grid.findAction()->trigger();
        QCOMPARE(prompts->last().kind, Kind::Input);
        QCOMPARE(grid.findAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    }
};

QTEST_MAIN(TstDataGrid)
#include "tst_datagrid.moc"
