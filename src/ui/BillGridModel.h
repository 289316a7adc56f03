#pragma once
// The table model of the bill line grid: BillLines shown as text cells under the column titles of
// a bill kind. Every change of the lines goes through this model so that the views follow; each
// edit touches one cell and signals one cell.
#include "core/BillLines.h"
#include "core/BillLinesLayout.h"

#include <QAbstractTableModel>

namespace cl {

class BillGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit BillGridModel(BillKind kind, QObject* parent = nullptr);

    const BillLines& lines() const { return m_lines; }
    const BillLinesLayout& layout() const { return m_layout; }
    BillKind kind() const { return m_layout.kind; }

    QString title(int column) const { return m_layout.columns.value(column).title; }
    QStringList titles() const { return m_layout.titles(); }
    void setTitle(int column, const QString& title);
    // The concrete forms may change which columns can be typed into and which take only numbers.
    void setColumnEditable(int column, bool editable);
    void setColumnNumeric(int column, bool numeric);
    bool isEditable(int column) const { return m_layout.isEditable(column); }
    bool isNumeric(int column) const { return m_layout.isNumeric(column); }

    // Changes of the lines (rows counted from 0, see BillLines).
    QString cell(int row, int column) const { return m_lines.cell(row, column); }
    void setCell(int row, int column, const QString& text);
    void setRow(int row, const QStringList& cells);
    void clearLines();                                  // emptied, numbered by position
    void resetLines(int rows = BillLines::DefaultRows); // back to empty rows numbered 1..rows
    void numberFrom(int row, int first);
    bool removeLine(int row);
    void appendLine();

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // A cell's text changed, by typing or by setCell.
    void cellEdited(int row, int column);

private:
    void allChanged();

    BillLinesLayout m_layout;
    BillLines m_lines;
};

} // namespace cl
