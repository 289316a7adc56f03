#pragma once
// The table model of the bill line grid: BillLines under the column titles of a bill kind. Every
// change of the lines goes through this model so that the views follow; each edit touches one
// cell and signals one cell. The cells of the number columns hold values: the view shows them in
// the display formats (DisplayRole), the editor gets the value in full (EditRole), and what is
// typed there becomes the cell's value.
#include "core/BillLines.h"
#include "core/BillLinesLayout.h"
#include "core/LineCalculator.h"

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

    // How the number columns are shown.
    void setFormats(const DisplayFormats& formats);
    const DisplayFormats& formats() const { return m_formats; }
    // A cell as the grid shows it.
    QString shownText(int row, int column) const;

    // Changes of the lines (rows counted from 0, see BillLines).
    QString cell(int row, int column) const { return m_lines.cell(row, column); }
    void setCell(int row, int column, const QString& text);
    void setNumber(int row, int column, const std::optional<Decimal>& value);
    // The numbers of a line as the calculator computed them (only changed cells are signalled).
    void setAmounts(const LineCalculator& calc, int row, const LineAmounts& values);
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
    // A cell changed, by typing or by setCell / setNumber; `previous` is its text before.
    void cellChanged(int row, int column, const QString& previous);
    // The same without the previous text.
    void cellEdited(int row, int column);

private:
    void allChanged();
    void changed(int row, int column, const QString& previous);

    BillLinesLayout m_layout;
    BillLines m_lines;
    DisplayFormats m_formats;
};

} // namespace cl
