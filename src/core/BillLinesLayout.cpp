/*
 * Builds each bill kind's column table from eight shared product titles plus kind-specific
 * columns, and derives from it the key column sets, number formats and Enter navigation. forKind
 * fills a BillLinesLayout once per kind; the key functions read its column indices, and
 * numberColumns lists the columns whose cells hold values. DisplayFormats renders a stored value
 * by column format. The column-choice functions translate between the width list and the
 * visibility dialog, with HiddenWidth marking a hidden column.
 */
#include "core/BillLinesLayout.h"

#include "core/BillLines.h"
#include "core/NumberText.h"

#include <QMap>

namespace cl {

namespace {

// Titles of columns 0 to 7, shared by every kind.
const QStringList kProductTitles = {
    QStringLiteral("序号"),     QStringLiteral("商品编码"), QStringLiteral("商品名称"),
    QStringLiteral("规格型号"), QStringLiteral("单位"),     QStringLiteral("条形码"),
    QStringLiteral("品牌"),     QStringLiteral("颜色"),
};

// One column per title; a missing width falls back to DefaultWidth, and a column absent from
// `formats` gets NumberFormat::None.
QVector<BillColumn> build(const QStringList& titles, const QVector<int>& widths, const QVector<int>& editable,
                          const QVector<int>& numeric, const QMap<int, NumberFormat>& formats) {
    QVector<BillColumn> cols;
    for (int c = 0; c < titles.size(); ++c)
        cols.append({titles[c], widths.value(c, BillLinesLayout::DefaultWidth), editable.contains(c),
                     numeric.contains(c), formats.value(c, NumberFormat::None)});
    return cols;
}

} // namespace

BillLinesLayout BillLinesLayout::forKind(BillKind kind) {
    BillLinesLayout l;
    l.kind = kind;
    switch (kind) {
    case BillKind::Outbound:
    case BillKind::Inbound: {
        // The trailing empty title makes column 14, the cost snapshot: hidden by its width and not
        // editable, yet formatted as a price and so a column of numbers.
        const QStringList titles = kProductTitles + QStringList{QStringLiteral("单价"),
                                                                QStringLiteral("数量"),
                                                                QStringLiteral("折扣"),
                                                                QStringLiteral("折后价"),
                                                                QStringLiteral("金额"),
                                                                QStringLiteral("备注"),
                                                                QString()};
        // Both lists hold 15 widths, one per title; only the sizes differ between outbound and
        // inbound.
        const QVector<int> widths =
            kind == BillKind::Outbound
                ? QVector<int>{40, 66, 107, 76, 42, 105, 57, 47, 60, 57, 40, 65, 68, 54, HiddenWidth}
                : QVector<int>{40, 94, 99, 81, 69, 63, 81, 76, 85, 83, 40, 40, 40, 40, HiddenWidth};
        l.columns = build(titles, widths, {1, 8, 9, 10, 11, 12, 13}, {8, 9, 10, 11, 12},
                          {{8, NumberFormat::Price},
                           {9, NumberFormat::Quantity},
                           {10, NumberFormat::Discount},
                           {11, NumberFormat::Price},
                           {12, NumberFormat::Money},
                           {14, NumberFormat::Price}});
        l.discountColumn = 10;
        l.discountPriceColumn = 11;
        // The amount (12) is left out, so Enter passes from the discounted price (11) straight to
        // the note (13).
        l.enterOrder = {9, 8, 10, 11, 13};
        l.amountColumn = 12;
        l.noteColumn = 13;
        l.costColumn = 14;
        l.hasPriceButton = true;
        break;
    }
    case BillKind::Transfer: {
        const QStringList titles =
            kProductTitles + QStringList{QStringLiteral("单价"), QStringLiteral("数量"),
                                         QStringLiteral("金额"), QStringLiteral("备注")};
        l.columns =
            build(titles, {40, 94, 99, 81, 69, 63, 81, 76, 85, 83, 40, 40}, {1, 8, 9, 10, 11}, {8, 9, 10},
                  {{8, NumberFormat::Price}, {9, NumberFormat::Quantity}, {10, NumberFormat::Money}});
        l.enterOrder = {9, 8, 10, 11};
        l.amountColumn = 10;
        l.noteColumn = 11;
        break;
    }
    case BillKind::StockTake: {
        const QStringList titles =
            kProductTitles + QStringList{QStringLiteral("系统库存"), QStringLiteral("实际库存"),
                                         QStringLiteral("损溢数量"), QStringLiteral("备注")};
        // Only column 9 is editable and numeric, but 8 and 10 also have a format, so all three
        // hold values.
        l.columns = build(titles, {40, 94, 99, 81, 69, 63, 81, 76, 85, 83, 40, 40}, {1, 9, 11}, {9},
                          {{8, NumberFormat::Quantity}, {9, NumberFormat::Quantity}, {10, NumberFormat::Quantity}});
        // With amountColumn left at -1 and enterOrder empty, stock-take lines have no totals key
        // and Enter never moves.
        l.differenceColumn = 10;
        l.noteColumn = 11;
        break;
    }
    }
    return l;
}

QStringList BillLinesLayout::titles() const {
    QStringList out;
    for (const BillColumn& c : columns)
        out << c.title;
    return out;
}

QVector<int> BillLinesLayout::widths() const {
    QVector<int> out;
    for (const BillColumn& c : columns)
        out << c.width;
    return out;
}

QVector<int> BillLinesLayout::totalsKey() const {
    if (amountColumn < 0) return {};
    // Uses the default price and quantity columns 8 and 9, so outbound gives {1, 8, 9, 12}.
    return {1, priceColumn, quantityColumn, amountColumn};
}

QVector<int> BillLinesLayout::savedKey() const {
    // Stock-take gives {1, 10}; the other kinds give code and amount, e.g. {1, 12} for outbound.
    return {1, differenceColumn >= 0 ? differenceColumn : amountColumn};
}

QVector<int> BillLinesLayout::stockKey() const {
    return {1, differenceColumn >= 0 ? differenceColumn : quantityColumn};
}

bool BillLinesLayout::isEditable(int column) const {
    return column >= 0 && column < columns.size() && columns[column].editable;
}

bool BillLinesLayout::isNumeric(int column) const {
    return column >= 0 && column < columns.size() && columns[column].numeric;
}

NumberFormat BillLinesLayout::formatOf(int column) const {
    return column >= 0 && column < columns.size() ? columns[column].format : NumberFormat::None;
}

QVector<int> BillLinesLayout::numberColumns() const {
    QVector<int> out;
    // Chosen by format, not by the numeric flag, so columns that cannot be edited, such as the
    // hidden cost column, are included.
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].format != NumberFormat::None) out << c;
    return out;
}

QString DisplayFormats::render(Decimal value, NumberFormat format) const {
    // The decimal places are derived from the three format strings on every call.
    const NumberPlaces places = NumberPlaces::fromFormats(price, quantity, money);
    switch (format) {
    case NumberFormat::Price:
        return numberText(value, NumberKind::Price, places);
    case NumberFormat::Quantity:
    case NumberFormat::Discount:
        return numberText(value, NumberKind::Quantity, places);
    case NumberFormat::Money:
        return numberText(value, NumberKind::Amount, places);
    case NumberFormat::None:
        break;
    }
    return numberText(value, NumberKind::Plain, 0);
}

EnterStep enterStep(const BillLinesLayout& layout, int row, int column, int rowCount) {
    EnterStep step;
    const int at = layout.enterOrder.indexOf(column);
    // A column outside the order, or a row outside 0..rowCount-1, gives Stay with row and column
    // -1.
    if (at < 0 || row < 0 || row >= rowCount) return step;
    // Outbound with 200 rows: Enter in (5, 11) moves to (5, 13); in (5, 13), the last cell of the
    // order, it moves to (6, 1); in (199, 13) it returns Save.
    if (at + 1 < layout.enterOrder.size()) {
        step.kind = EnterStep::Move;
        step.row = row;
        step.column = layout.enterOrder[at + 1];
    } else if (row + 1 < rowCount) {
        step.kind = EnterStep::Move;
        step.row = row + 1;
        step.column = 1;
    } else {
        step.kind = EnterStep::Save;
    }
    return step;
}

QVector<ColumnChoice> columnChoices(const QStringList& titles, const QVector<int>& widths) {
    QVector<ColumnChoice> out;
    // Column 0 and blank titles, such as the hidden cost column, are never offered; a width
    // missing from the list counts as DefaultWidth and so as shown.
    for (int c = 1; c < titles.size(); ++c)
        if (!titles[c].trimmed().isEmpty())
            out.append(
                {titles[c], widths.value(c, BillLinesLayout::DefaultWidth) != BillLinesLayout::HiddenWidth});
    return out;
}

QVector<int> applyColumnChoices(const QStringList& titles, QVector<int> widths,
                                const QVector<ColumnChoice>& choices) {
    for (const ColumnChoice& choice : choices) {
        // Titles are compared trimmed, and every column that matches is changed; a shown column
        // keeps its width, and when two choices share a title the later one wins.
        for (int c = 0; c < titles.size() && c < widths.size(); ++c) {
            if (titles[c].trimmed() != choice.title) continue;
            if (!choice.shown)
                widths[c] = BillLinesLayout::HiddenWidth;
            else if (widths[c] == BillLinesLayout::HiddenWidth)
                widths[c] = BillLinesLayout::ShownAgainWidth;
        }
    }
    return widths;
}

} // namespace cl
