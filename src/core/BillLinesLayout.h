#pragma once
// The line-grid columns of each bill kind, the cell order Enter walks through, and the column
// visibility choices. Pure data and functions; the line grid widget applies them.
//
//   outbound, inbound (15 columns)                     transfer (12)         stock-take (12)
//   0 序号   1 商品编码*  2 商品名称  3 规格型号          ... 1-7 the same ...   ... 1-7 the same ...
//   4 单位   5 条形码     6 品牌      7 颜色
//   8 单价#  9 数量#     10 折扣#    11 折后价#          8 单价# 9 数量#        8 系统库存  9 实际库存#
//   12 金额# 13 备注*    14 (hidden cost snapshot)       10 金额# 11 备注*      10 损溢数量 11 备注*
//
//   * editable text, # editable and numeric (digits, '.', '-' only).
//   Enter: outbound/inbound 9 → 8 → 10 → 11 → 13 → column 1 of the next row (the amount is
//   skipped); transfer 9 → 8 → 10 → 11 → column 1 of the next row; stock-take: none. Enter in the
//   last cell of the order on the last row asks for the bill to be saved.
#include "core/Decimal.h"
#include "core/StockRule.h" // BillKind

#include <QString>
#include <QStringList>
#include <QVector>

namespace cl {

// How a column's numbers are shown: the three display formats of the account set, or a discount
// factor (the quantity format unless that would hide its decimals). None: a text column.
enum class NumberFormat { None, Price, Quantity, Money, Discount };

struct BillColumn {
    QString title;
    int width = 40; // initial width; HiddenWidth for a hidden column
    bool editable = false;
    bool numeric = false; // the editor accepts only digits, '.' and '-'
    NumberFormat format = NumberFormat::None; // a column of numbers: its cells hold values
};

struct BillLinesLayout {
    static constexpr int HiddenWidth = -1;
    static constexpr int DefaultWidth = 40;
    static constexpr int ShownAgainWidth = 70; // a hidden column switched back on

    BillKind kind = BillKind::Inbound;
    QVector<BillColumn> columns;
    QVector<int> enterOrder;   // empty: the grid does not move on Enter
    int priceColumn = 8;       // unit price (stock-take: book quantity)
    int quantityColumn = 9;    // quantity (stock-take: counted quantity)
    int amountColumn = -1;     // -1: none (stock-take)
    int discountColumn = -1;      // outbound/inbound only
    int discountPriceColumn = -1; // outbound/inbound only
    int differenceColumn = -1; // stock-take only
    int noteColumn = -1;
    int costColumn = -1; // hidden cost snapshot of outbound and inbound lines
    bool hasPriceButton = false;

    static BillLinesLayout forKind(BillKind kind);

    QStringList titles() const;
    QVector<int> widths() const;
    // A row counts for the totals when none of these is blank: code, price, quantity, amount.
    QVector<int> totalsKey() const;
    // A row is stored when its code and amount (stock-take: difference) are not blank.
    QVector<int> savedKey() const;
    // A row moves stock when its code and quantity (stock-take: difference) are not blank.
    QVector<int> stockKey() const;
    bool isEditable(int column) const;
    bool isNumeric(int column) const;
    NumberFormat formatOf(int column) const;
    // The columns whose cells hold numbers (those with a format).
    QVector<int> numberColumns() const;
};

// The three display formats of the account set ("0." followed by 0 to 4 zeros). They only
// render a value; nothing is parsed back from what they show.
struct DisplayFormats {
    QString price = QStringLiteral("0.00");
    QString quantity = QStringLiteral("0.00");
    QString money = QStringLiteral("0.00");
    // A value as a column of that format shows it (core/NumberText.h): prices, quantities and
    // discount factors with at least their places and every decimal they have, amounts at the
    // amount places.
    QString render(Decimal value, NumberFormat format) const;
};

// Where Enter in a cell leads.
struct EnterStep {
    enum Kind {
        Stay, // the column is not in the Enter order
        Move, // to (row, column), with the cell editor open
        Save  // the last cell of the last row: run the save
    };
    Kind kind = Stay;
    int row = -1;
    int column = -1;
};
EnterStep enterStep(const BillLinesLayout& layout, int row, int column, int rowCount);

// One entry of the column visibility dialog.
struct ColumnChoice {
    QString title;
    bool shown = true;
    bool operator==(const ColumnChoice& o) const { return title == o.title && shown == o.shown; }
};

// Every column from 1 on whose title is not blank, shown when its width is not HiddenWidth.
QVector<ColumnChoice> columnChoices(const QStringList& titles, const QVector<int>& widths);
// The widths after the dialog's choices: for each choice, every column whose trimmed title equals
// the choice's title is hidden when the choice is off, and given ShownAgainWidth when the choice
// is on and the column is hidden. Other widths stay.
QVector<int> applyColumnChoices(const QStringList& titles, QVector<int> widths,
                                const QVector<ColumnChoice>& choices);

} // namespace cl
