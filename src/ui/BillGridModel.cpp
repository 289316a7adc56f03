/*
 * Adapts BillLines to a Qt table model; the layout for the bill kind supplies column titles,
 * editability and number formats. Every change to the lines passes through here, so views receive
 * dataChanged or row insert, remove and reset notifications. Single-cell edits go through
 * changed(), which also emits cellChanged with the cell's prior text and then cellEdited. Number
 * columns answer DisplayRole with formatted values and EditRole with the stored text.
 */
#include "ui/BillGridModel.h"

namespace cl {

// m_lines is built from m_layout, so m_layout must stay declared before it; the store starts with
// BillLines::DefaultRows rows.
BillGridModel::BillGridModel(BillKind kind, QObject* parent)
    : QAbstractTableModel(parent), m_layout(BillLinesLayout::forKind(kind)),
      m_lines(m_layout.columns.size(), BillLines::DefaultRows, m_layout.numberColumns()) {}

void BillGridModel::setFormats(const DisplayFormats& formats) {
    m_formats = formats;
    allChanged();
}

QString BillGridModel::shownText(int row, int column) const {
    // Falls back to the raw cell text when the column has no number format or the cell holds no
    // number.
    const NumberFormat format = m_layout.formatOf(column);
    if (format != NumberFormat::None)
        if (const std::optional<Decimal> v = m_lines.number(row, column)) return m_formats.render(*v, format);
    return m_lines.cell(row, column);
}

void BillGridModel::setTitle(int column, const QString& title) {
    if (column < 0 || column >= m_layout.columns.size()) return;
    m_layout.columns[column].title = title;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

void BillGridModel::setColumnEditable(int column, bool editable) {
    if (column >= 0 && column < m_layout.columns.size()) m_layout.columns[column].editable = editable;
}

void BillGridModel::setColumnNumeric(int column, bool numeric) {
    if (column >= 0 && column < m_layout.columns.size()) m_layout.columns[column].numeric = numeric;
}

void BillGridModel::setCell(int row, int column, const QString& text) {
    // The old text is captured before writing so listeners get it; nothing is signalled when
    // setCell reports no change.
    const QString previous = m_lines.cell(row, column);
    if (m_lines.setCell(row, column, text)) changed(row, column, previous);
}

void BillGridModel::setNumber(int row, int column, const std::optional<Decimal>& value) {
    const QString previous = m_lines.cell(row, column);
    if (m_lines.setNumber(row, column, value)) changed(row, column, previous);
}

void BillGridModel::setAmounts(const LineCalculator& calc, int row, const LineAmounts& values) {
    // The whole row is snapshotted because calc.write reports the changed column indexes only
    // after the row has been overwritten.
    QVector<QString> previous;
    for (int c = 0; c < m_lines.columnCount(); ++c)
        previous << m_lines.cell(row, c);
    for (int column : calc.write(m_lines, row, values))
        changed(row, column, previous[column]);
}

void BillGridModel::changed(int row, int column, const QString& previous) {
    const QModelIndex i = index(row, column);
    // Order of emission: views update first, then cellChanged with the old text, then cellEdited.
    Q_EMIT dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
    Q_EMIT cellChanged(row, column, previous);
    Q_EMIT cellEdited(row, column);
}

void BillGridModel::setRow(int row, const QStringList& cells) {
    if (row < 0 || row >= m_lines.rowCount()) return;
    m_lines.setRow(row, cells);
    // A whole-row update that emits neither cellChanged nor cellEdited.
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::DisplayRole, Qt::EditRole});
}

void BillGridModel::clearLines() {
    m_lines.clear();
    allChanged();
}

void BillGridModel::resetLines(int rows) {
    // A reset rather than dataChanged, because the row count may change.
    beginResetModel();
    m_lines.reset(rows);
    endResetModel();
}

void BillGridModel::numberFrom(int row, int first) {
    m_lines.numberFrom(row, first);
    // Covers column 0 from the given row (negative clamped to 0) to the last line; nothing is
    // emitted when row is past the end.
    if (row < m_lines.rowCount())
        Q_EMIT dataChanged(index(std::max(row, 0), 0), index(m_lines.rowCount() - 1, 0), {Qt::DisplayRole});
}

bool BillGridModel::removeLine(int row) {
    if (row < 0 || row >= m_lines.rowCount()) return false;
    beginRemoveRows({}, row, row);
    m_lines.removeRow(row);
    endRemoveRows();
    return true;
}

void BillGridModel::appendLine() {
    const int row = m_lines.rowCount();
    beginInsertRows({}, row, row);
    m_lines.appendRow();
    endInsertRows();
}

void BillGridModel::allChanged() {
    // Guard needed because index(-1, ...) on an empty store would be invalid.
    if (m_lines.rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(m_lines.rowCount() - 1, columnCount() - 1),
                           {Qt::DisplayRole, Qt::EditRole});
}

int BillGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_lines.rowCount();
}

int BillGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_lines.columnCount();
}

QVariant BillGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return shownText(index.row(), index.column());
    if (role == Qt::EditRole) return m_lines.cell(index.row(), index.column());
    return {};
}

bool BillGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    // Typed text goes through setCell, so edits in the view raise the same signals as edits from
    // code; true is returned even when the text did not change.
    setCell(index.row(), index.column(), value.toString());
    return true;
}

Qt::ItemFlags BillGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_layout.isEditable(index.column())) f |= Qt::ItemIsEditable;
    return f;
}

QVariant BillGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return title(section);
    // Row headers show numbers counted from 1.
    return section + 1;
}

} // namespace cl
