#pragma once
// The lines of a bill as the line grid holds them: a fixed number of data rows of text cells.
// Column 0 is the line number (stored with the bill as the line's number), the other columns are
// fixed per bill kind (see BillLinesLayout.h). Rows are counted from 0 here: row 0 is the first
// data row, the grid's title row is not part of the lines.
//
// A cell is "blank" when its text is empty after trimming. The columns of numbers (given when the
// lines are made: prices, quantities, amounts) hold values: a cell of such a column keeps the
// exact Decimal it was given or typed as (number()), and its text is that value written out in
// full ("1.125", "0.0005"), never a display format; text that is not a number (a lone "-") is
// kept as typed and has no value. No widgets; the line grid shows and edits an object of this
// class through its model, rendering the values in the display formats.
#include "core/Decimal.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

namespace cl {

// Sums over the lines of a bill. Kept exact: an overflow of either sum is reported, not wrapped.
struct BillTotals {
    Decimal quantity;
    Decimal amount;
    int lines = 0;         // rows that took part
    bool overflow = false; // a sum left the four-decimal range; the sums are then not usable
};

class BillLines {
public:
    static constexpr int DefaultRows = 200;
    static constexpr int NumberColumn = 0;
    static constexpr int CodeColumn = 1;

    // `columnCount` columns including the line number; the rows start empty and numbered 1..n.
    // `numberColumns` hold values (see above).
    explicit BillLines(int columnCount, int rowCount = DefaultRows, const QVector<int>& numberColumns = {});

    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }

    // Out-of-range cells read as empty text and ignore writes.
    const QString& cell(int row, int column) const;
    // False when the cell is out of range or already holds `text`. In a column of numbers a text
    // that is a number becomes that value (more than four decimals rounded, ties to even).
    bool setCell(int row, int column, const QString& text);
    // A value written out in full: no trailing zeros, no point for a whole number ("2.5", "3").
    static QString valueText(Decimal value);
    bool isNumberColumn(int column) const { return column >= 0 && column < m_columns && m_numeric[column]; }
    // The value of a cell of a column of numbers; nullopt when it is blank or not a number (and
    // for every other column).
    std::optional<Decimal> number(int row, int column) const;
    // Puts a value (nullopt: empties the cell). False when out of range, not a column of
    // numbers, or unchanged.
    bool setNumber(int row, int column, const std::optional<Decimal>& value);
    // The value, or 0 when the cell has none.
    Decimal numberOrZero(int row, int column) const;
    // Cells 0.. of one row (missing cells are emptied, extra ones dropped).
    void setRow(int row, const QStringList& cells);
    QStringList row(int row) const;

    bool isBlank(int row, int column) const { return cell(row, column).trimmed().isEmpty(); }
    // True when none of `columns` is blank in `row`.
    bool hasAll(int row, const QVector<int>& columns) const;
    // The rows, in order, in which none of `columns` is blank: the lines that are saved, audited
    // or summed (each bill kind names its columns, see BillLinesLayout.h).
    QVector<int> rowsWith(const QVector<int>& columns) const;
    // The first row whose cell in `column` is blank (trimmed) or, with trimmed = false, holds no
    // text at all; -1 when every row holds something.
    int firstEmptyRow(int column = CodeColumn, bool trimmed = true) const;
    // The first row whose cell in `column`, trimmed, equals `text` trimmed; -1 when none does.
    // A blank text finds nothing.
    int findRow(int column, const QString& text) const;

    // The line number of a row: column 0 as a whole number, 0 when it is not one.
    int lineNumber(int row) const;

    // Every row emptied and numbered 1, 2, 3 ... by position; the row count stays.
    void clear();
    // Back to `rows` empty rows numbered 1..rows.
    void reset(int rows = DefaultRows);
    // Numbers the rows from `row` on with first, first + 1, ... (after loading stored lines the
    // empty rows continue from the last stored number + 1).
    void numberFrom(int row, int first);
    // Removes a row: the rows below move up one place with all their cells, line number
    // included, so the numbers may then have gaps. The row count drops by one.
    bool removeRow(int row);
    // Appends an empty row numbered one more than the last row's number (1 when there is none).
    void appendRow();

    // The text the grid puts on the clipboard: for the title row and every row whose column 1 is
    // not blank, the trimmed cells from column 1 to the last (hidden columns included), each
    // followed by a tab; lines joined with CR LF.
    // `shown` gives a cell's text as the grid shows it (default: the cell's text).
    QString copyText(const QStringList& titles,
                     const std::function<QString(int row, int column)>& shown = {}) const;

    // Sums of the quantity and amount columns over the rows in which none of `keyColumns` is
    // blank; a cell without a value counts as 0. amountColumn < 0: no amount.
    BillTotals totals(const QVector<int>& keyColumns, int quantityColumn, int amountColumn) const;

private:
    int index(int row, int column) const { return row * m_columns + column; }
    bool inRange(int row, int column) const {
        return row >= 0 && row < m_rows && column >= 0 && column < m_columns;
    }

    int m_columns;
    int m_rows = 0;
    QVector<QString> m_cells;                 // row-major
    QVector<std::optional<Decimal>> m_values; // row-major, beside the cells
    QVector<bool> m_numeric;                  // per column
};

} // namespace cl
