/*
 * Keeps a bill's line grid as two parallel row-major vectors of rows × columns: the text of each
 * cell and an optional exact value beside it. Writes to columns of numbers go through setNumber,
 * so a cell's text is always its value written out in full; any other text clears the value.
 * Column 0 is never a column of numbers, so renumbering only touches text. Reads and writes
 * outside the grid are ignored, and totals sums the key rows with overflow checks.
 */
#include "core/BillLines.h"

#include "core/LenientNumber.h"
#include "core/NumberText.h"

#include <algorithm>

namespace cl {

namespace {

// A static empty string, so cell() can return a reference for cells out of range.
const QString kEmpty;

// a + b, false when the result leaves the 64-bit range of the scaled value.
bool addChecked(Decimal& sum, Decimal value) {
    int64_t raw = 0;
    // Adds the scaled integers directly; on overflow the sum is left unchanged.
    if (__builtin_add_overflow(sum.raw(), value.raw(), &raw)) return false;
    sum = Decimal::fromRaw(raw);
    return true;
}

} // namespace

BillLines::BillLines(int columnCount, int rowCount, const QVector<int>& numberColumns)
    : m_columns(std::max(columnCount, 1)), m_numeric(m_columns, false) {
    // The line-number column and indices past the last column are dropped, so m_numeric[0] stays
    // false.
    for (int c : numberColumns)
        if (c > NumberColumn && c < m_columns) m_numeric[c] = true;
    reset(rowCount);
}

QString BillLines::valueText(Decimal value) {
    return numberText(value, NumberKind::Plain, 0);
}

Decimal BillLines::numberOrZero(int row, int column) const {
    if (const std::optional<Decimal> v = number(row, column)) return *v;
    // A column the lines were not told holds numbers still sums what its text says.
    return isNumberColumn(column) ? Decimal() : lenientDecimal(cell(row, column));
}

std::optional<Decimal> BillLines::number(int row, int column) const {
    return inRange(row, column) ? m_values[index(row, column)] : std::nullopt;
}

bool BillLines::setNumber(int row, int column, const std::optional<Decimal>& value) {
    if (!inRange(row, column) || !m_numeric[column]) return false;
    const int i = index(row, column);
    // Nullopt empties the text as well, so text and value never disagree.
    const QString text = value ? valueText(*value) : QString();
    if (m_values[i] == value && m_cells[i] == text) return false;
    m_values[i] = value;
    m_cells[i] = text;
    return true;
}

const QString& BillLines::cell(int row, int column) const {
    return inRange(row, column) ? m_cells[index(row, column)] : kEmpty;
}

bool BillLines::setCell(int row, int column, const QString& text) {
    if (!inRange(row, column)) return false;
    if (m_numeric[column]) {
        // A text that parses is stored as its value, so " 2.50" becomes "2.5" with the value 2.5;
        // the result is then setNumber's, which is false when that value is already there.
        if (const std::optional<Decimal> value = Decimal::parse(text.trimmed()))
            return setNumber(row, column, value);
    }
    // Text that is not a number, and every text in other columns, is kept as typed with no value.
    const int i = index(row, column);
    if (m_cells[i] == text && !m_values[i]) return false;
    m_cells[i] = text;
    m_values[i].reset();
    return true;
}

void BillLines::setRow(int row, const QStringList& cells) {
    if (row < 0 || row >= m_rows) return;
    // Each cell goes through setCell, so column 0 is overwritten too and columns of numbers are
    // parsed.
    for (int c = 0; c < m_columns; ++c)
        setCell(row, c, c < cells.size() ? cells[c] : QString());
}

QStringList BillLines::row(int row) const {
    QStringList out;
    if (row < 0 || row >= m_rows) return out;
    out.reserve(m_columns);
    for (int c = 0; c < m_columns; ++c)
        out << m_cells[index(row, c)];
    return out;
}

bool BillLines::hasAll(int row, const QVector<int>& columns) const {
    if (row < 0 || row >= m_rows) return false;
    for (int c : columns)
        if (isBlank(row, c)) return false;
    return true;
}

QVector<int> BillLines::rowsWith(const QVector<int>& columns) const {
    QVector<int> rows;
    for (int r = 0; r < m_rows; ++r)
        if (hasAll(r, columns)) rows << r;
    return rows;
}

int BillLines::firstEmptyRow(int column, bool trimmed) const {
    for (int r = 0; r < m_rows; ++r) {
        const QString& c = cell(r, column);
        if (trimmed ? c.trimmed().isEmpty() : c.isEmpty()) return r;
    }
    return -1;
}

int BillLines::findRow(int column, const QString& text) const {
    const QString wanted = text.trimmed();
    // A blank search text returns -1 instead of matching the first blank row.
    if (wanted.isEmpty()) return -1;
    for (int r = 0; r < m_rows; ++r)
        if (cell(r, column).trimmed() == wanted) return r;
    return -1;
}

int BillLines::lineNumber(int row) const {
    bool ok = false;
    const int n = cell(row, NumberColumn).trimmed().toInt(&ok);
    return ok ? n : 0;
}

void BillLines::clear() {
    for (QString& c : m_cells)
        c.clear();
    for (std::optional<Decimal>& v : m_values)
        v.reset();
    // Line numbers follow position again, which closes gaps left by removeRow.
    numberFrom(0, 1);
}

void BillLines::reset(int rows) {
    // A negative count gives an empty grid; both vectors are rebuilt, so the old cells are gone.
    m_rows = std::max(rows, 0);
    m_cells = QVector<QString>(m_rows * m_columns);
    m_values = QVector<std::optional<Decimal>>(m_rows * m_columns);
    numberFrom(0, 1);
}

void BillLines::numberFrom(int row, int first) {
    for (int r = std::max(row, 0), n = first; r < m_rows; ++r, ++n)
        m_cells[index(r, NumberColumn)] = QString::number(n);
}

bool BillLines::removeRow(int row) {
    if (row < 0 || row >= m_rows) return false;
    // Removes the row's m_columns consecutive entries from both vectors; the rows below are not
    // renumbered.
    m_cells.remove(index(row, 0), m_columns);
    m_values.remove(index(row, 0), m_columns);
    --m_rows;
    return true;
}

void BillLines::appendRow() {
    // A last row numbered 7 gives 8; a last number that is not a whole number reads as 0, so the
    // new row gets 1.
    const int next = m_rows > 0 ? lineNumber(m_rows - 1) + 1 : 1;
    m_cells.resize(m_cells.size() + m_columns);
    m_values.resize(m_values.size() + m_columns);
    ++m_rows;
    m_cells[index(m_rows - 1, NumberColumn)] = QString::number(next);
}

QString BillLines::copyText(const QStringList& titles,
                           const std::function<QString(int row, int column)>& shown) const {
    QStringList lines;
    auto addLine = [&](auto cellAt) {
        QString line;
        // Starts at column 1, so the line number is never copied; every cell, the last included,
        // is followed by a tab.
        for (int c = CodeColumn; c < m_columns; ++c) {
            line += cellAt(c).trimmed();
            line += QLatin1Char('\t');
        }
        lines << line;
    };
    // The title line appears only when column 1's title is not blank.
    if (!titles.value(CodeColumn).trimmed().isEmpty()) addLine([&](int c) { return titles.value(c); });
    for (int r = 0; r < m_rows; ++r)
        if (!isBlank(r, CodeColumn)) addLine([&](int c) { return shown ? shown(r, c) : cell(r, c); });
    return lines.join(QStringLiteral("\r\n"));
}

BillTotals BillLines::totals(const QVector<int>& keyColumns, int quantityColumn, int amountColumn) const {
    BillTotals t;
    for (int r = 0; r < m_rows; ++r) {
        if (!hasAll(r, keyColumns)) continue;
        ++t.lines;
        // The row is counted before its sums are added, so after an overflow `lines` includes that
        // row; the loop then stops and returns the partial sums marked unusable.
        if (!addChecked(t.quantity, numberOrZero(r, quantityColumn))) t.overflow = true;
        if (amountColumn >= 0 && !addChecked(t.amount, numberOrZero(r, amountColumn)))
            t.overflow = true;
        if (t.overflow) return t;
    }
    return t;
}

} // namespace cl
