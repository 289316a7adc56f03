#pragma once
// The line grid of the bill forms (strGrid): one title row over 200 data rows of text cells, with
// the columns, editable cells and Enter order of a bill kind (core/BillLinesLayout.h). The lines
// themselves live in a BillGridModel; the grid shows and edits them and reports what the operator
// does, and the bill form decides what follows (pickers, recompute, save).
//
//   - Rows are counted from 0 (row 0 is the first data row); columns are those of the bill kind,
//     column 0 being the line number.
//   - Looks: title row 30 pixels high in RGB(218, 236, 249), title text 6, 8 pixels from the
//     cell's corner; data rows 25 pixels, RGB(245, 245, 245) and white in turn starting with the
//     grey, black text 2, 2 pixels from the corner; a one-pixel RGB(215, 215, 215) line between
//     cells; columns 40 pixels unless the kind says otherwise.
//   - Editing: editable columns open their editor as soon as the cell becomes current; numeric
//     columns take only a number of up to four decimals ('-' and '.' while typing). Tab moves
//     between cells. The number columns show their values in the display formats and edit them
//     in full.
//   - Enter walks the kind's Enter order and opens the editor there; in the last cell of the order
//     on the last row it signals saveRequested(). Every Enter is also reported with enterPressed()
//     after the move (the typed-code search of column 1 hangs on it).
//   - The product button (btnSelectSP) sits at the bottom-right corner of the current cell of
//     columns 1 and 2, the price button (btnSelectPrice, "...") at that of column 8 on outbound
//     and inbound bills; neither is offered in view mode. A double click on columns 1 and 2 is
//     reported too.
//   - A column width of -1 means the column is hidden (layoutWidth / setLayoutWidth).
#include "core/BillLinesLayout.h"
#include "ui/BillGridModel.h"

#include <QTableView>

class QToolButton;

namespace cl {

class BillGrid : public QTableView {
    Q_OBJECT
public:
    static constexpr int TitleHeight = 30;
    static constexpr int RowHeight = 25;
    static constexpr QPoint TitleTextOffset{6, 8};
    static constexpr QPoint CellTextOffset{2, 2};
    static constexpr QSize ButtonSize{18, 18};
    static QColor titleColor() { return QColor(218, 236, 249); }
    static QColor oddRowColor() { return QColor(245, 245, 245); } // first, third, ... data row
    static QColor evenRowColor() { return QColor(255, 255, 255); }
    static QColor frameColor() { return QColor(215, 215, 215); }
    static QColor currentCellColor() { return QColor(204, 228, 247); }

    explicit BillGrid(BillKind kind, QWidget* parent = nullptr);
    ~BillGrid() override;

    BillGridModel* lineModel() const { return m_model; }
    const BillLines& lines() const { return m_model->lines(); }
    const BillLinesLayout& billLayout() const { return m_model->layout(); }
    BillKind kind() const { return m_model->kind(); }

    // A cell's text: for the number columns the value written out in full ("1.125"), which is
    // what the editor shows; shownText is what the grid shows (the display formats).
    QString cell(int row, int column) const { return m_model->cell(row, column); }
    QString shownText(int row, int column) const { return m_model->shownText(row, column); }
    std::optional<Decimal> number(int row, int column) const { return lines().number(row, column); }
    void setCell(int row, int column, const QString& text) { m_model->setCell(row, column, text); }
    void setNumber(int row, int column, const std::optional<Decimal>& value) {
        m_model->setNumber(row, column, value);
    }
    QString title(int column) const { return m_model->title(column); }
    void setTitle(int column, const QString& text) { m_model->setTitle(column, text); }

    int currentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }
    int currentColumn() const { return currentIndex().isValid() ? currentIndex().column() : -1; }
    // Makes a cell current (its editor opens when the column is editable).
    void selectCell(int row, int column);
    // Stores what the open cell editor holds and closes it (nothing when none is open). Windows
    // opened from the grid call it first, outside the editor's own events.
    void commitOpenEditor();
    // Back to the start of a blank bill: no current cell (the first code cell becomes current
    // when the grid takes the focus), scrolled to the top left, buttons at their start.
    void startOver();

    // Column widths as the layout file and the visibility dialog see them: -1 for a hidden column.
    int layoutWidth(int column) const;
    void setLayoutWidth(int column, int width);
    QVector<int> layoutWidths() const;
    void setLayoutWidths(const QVector<int>& widths);
    // The initial widths of a bill kind, each widened where needed to show its whole title and
    // what the column typically holds (a 13-digit barcode, an amount of 9999999.99, a price or
    // quantity of 99999.99). A layout file saved by the operator is applied as it is.
    void setDefaultWidths(const QVector<int>& widths);
    int neededWidth(int column) const;

    // View mode: cells can still be typed into, but neither button nor the double click is offered.
    void setViewMode(bool on);
    bool isViewMode() const { return m_viewMode; }

    // Grid operations of the pop-up menu (the questions are the form's).
    void copyToClipboard() const;
    void clearLines() { m_model->clearLines(); }
    // Deletes a data row; the rows below move up with their numbers. False when `row` is not one.
    bool removeLine(int row);
    void appendLine() { m_model->appendLine(); }
    BillTotals totals() const;

    QToolButton* productButton() const { return m_productButton; }
    QToolButton* priceButton() const { return m_priceButton; }
    // Puts the product button at the corner of the first cell of column 1 and shows it
    // (disabled in view mode). Done when the grid is shown; the first cell of column 1 becomes
    // current when the grid first takes the focus, and the button stays put until another cell
    // is selected.
    void placeButtonsAtStart();

Q_SIGNALS:
    void productButtonClicked(int row);
    void priceButtonClicked(int row);
    void productCellDoubleClicked(int row, int column);
    void enterPressed(int row, int column);
    void saveRequested();
    // The current cell moved (rows and columns of the new cell).
    void cellSelected(int row, int column);
    // A cell's text changed.
    void cellEdited(int row, int column);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    class TitleHeader;
    class CellDelegate;
    friend class CellDelegate;

    void handleEnter(int row, int column);
    void editorDoubleClicked(const QModelIndex& index);
    void placeButtons();
    QPoint cornerPlace(const QModelIndex& index) const;

    BillGridModel* m_model;
    CellDelegate* m_delegate;
    QToolButton* m_productButton;
    QToolButton* m_priceButton;
    bool m_viewMode = false;
    bool m_keepButtonPlace = false; // the first cell becomes current without moving the buttons
};

} // namespace cl
