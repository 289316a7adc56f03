#pragma once
// The data grid of the list pages, pickers and query pages: a read-only table view over a
// DataGridModel with the house looks and behaviour.
//
//   - whole-row selection, no editing, no row numbers;
//   - rows 22 pixels, titles 20 pixels (more only when the font would not fit), alternate rows in
//     light grey, "暂无数据显示" painted over an empty grid;
//   - columns resizable and movable; a title click sorts in memory (again: the other way round)
//     and shows the sort mark;
//   - an optional footer row under the rows with totals per column (DBGridEhSum);
//   - optional check boxes in a row indicator for multi-selection: a click on the box, Space or
//     Ctrl+click toggles a row, Shift+click checks every row from the last one clicked;
//   - a find action (Ctrl+F asks for a text through the input box, F3 finds the next match)
//     that searches the text shown in the visible columns and selects the next matching row.
//
// Columns are addressed by their logical index (the model's column); field names are looked up
// without regard to case. The grid owns its model; do not replace it with setModel().
#include "ui/DataGridModel.h"

#include <QHash>
#include <QSet>
#include <QTableView>

class QAction;

namespace cl {

class DataGrid : public QTableView {
    Q_OBJECT
public:
    static constexpr int RowHeight = 22;
    static constexpr int TitleHeight = 20;
    static constexpr int DefaultColumnWidth = 100;
    static constexpr int IndicatorWidth = 24;
    // Room beside a cell's text (margins and the grid line), in pixels.
    static constexpr int CellPadding = 12;
    static QColor defaultAlternateColor() { return QColor(246, 246, 246); }
    static QString defaultEmptyText() { return QStringLiteral("暂无数据显示"); }

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    DataGridModel* dataModel() const { return m_model; }
    // Shows a result (see DataGridModel::setRowSet) / closes it.
    void setRowSet(const QVector<GridColumn>& columns, QVector<DataGridModel::Row> rows,
                   DataGridModel::RowSource more = {});
    void closeDataSet();
    // The dataset is open (a result is shown, possibly without rows).
    bool isOpen() const { return m_model->isOpen(); }

    // Looks.
    void setAlternateColor(const QColor& color);
    QColor alternateColor() const;
    void setEmptyText(const QString& text);
    QString emptyText() const { return m_emptyText; }
    // Font size in points for rows, titles and footer; values below 1 are ignored.
    void setFontSize(int points);
    int rowPixelHeight() const;
    int titlePixelHeight() const;
    // The title row's height (TitleHeight unless a window asks for another); more only when the
    // font would not fit.
    void setTitleHeight(int pixels);

    // Columns by field name.
    int columnOf(const QString& field) const { return m_model->columnOf(field); }
    QString fieldName(int column) const;
    QString caption(int column) const { return m_model->caption(column); }
    // Sets the title of the first column whose field name equals `field` (case-insensitive);
    // false when there is none.
    bool setCaption(const QString& field, const QString& caption);
    // First column whose title equals `caption` after trimming, case-insensitive; -1 if none.
    int columnByCaption(const QString& caption) const;
    bool isColumnVisible(int column) const { return !isColumnHidden(column); }
    // Showing a column that is not offered does nothing.
    void setColumnVisible(int column, bool visible);
    // Columns the page does not offer (keys, spare fields) stay hidden whatever a saved layout or
    // the column settings say, and the column settings do not list them. Kept by field name
    // across datasets; every column is offered until a page says otherwise.
    void setColumnOffered(int column, bool offered);
    bool isColumnOffered(int column) const;
    // The column's width, for hidden columns the width it will have when shown again.
    int layoutWidth(int column) const;
    // Width and visibility in one step (the width is kept for a hidden column).
    void setColumnLayout(int column, int width, bool visible);
    // Known content widths: a column whose values have a known width (dates, times, amounts) gets
    // a sample text as wide as its values, so that widths chosen without rows to measure (an empty
    // first list, the default widths) leave room for them. Kept by field name across datasets;
    // an empty sample removes it.
    void setColumnSample(const QString& field, const QString& sample);
    QString columnSample(int column) const;
    // The width the column's sample needs in the grid's font, padding included; 0 without one.
    int sampleWidth(int column) const;
    // Samples of the usual kinds, as the model shows their values.
    static QString dateTimeSample() { return QStringLiteral("2026-12-28 23:58:58"); }
    static QString dateSample() { return QStringLiteral("2026-12-28"); }
    static QString timeSample() { return QStringLiteral("23:58:58"); }
    static QString amountSample() { return QStringLiteral("-99999999.99"); }
    // Every visible column fitted to its title, its rows and its sample (with the padding), within
    // [minimum, maximum] (the sample may exceed the maximum).
    void fitColumns(int minimum, int maximum);
    // `width`, or more where the column's sample needs more.
    int widthWithSample(int column, int width) const { return qMax(width, sampleWidth(column)); }
    // Moves a column to a place among the columns as shown (0 = leftmost).
    void moveColumnTo(int column, int visualPosition);
    int visualPosition(int column) const;

    // Footer.
    void setFooterVisible(bool visible);
    bool isFooterVisible() const { return m_footerVisible; }
    // Switches the footer on and gives every column whose title matches one of the
    // comma-separated captions (trimmed, case-insensitive) the footer `kind`.
    void DBGridEhSum(const QString& captions, FooterKind kind = FooterKind::Sum);
    QString footerText(int column) const { return m_model->footerText(column); }
    // The footer row in the grid's coordinates (empty when hidden).
    QRect footerGeometry() const;

    // Check boxes per row.
    void setRowCheckBoxes(bool on);
    bool hasRowCheckBoxes() const { return m_model->isCheckable(); }

    // Finding.
    QAction* findAction() const { return m_findAction; }
    QAction* findNextAction() const { return m_findNextAction; }
    // Searches the shown text of the visible columns (case-insensitive, part of the text) from
    // the row after the current one, wrapping round, and makes the first match current. Fetches
    // the remaining rows first. False when nothing matches (the selection stays).
    bool findText(const QString& text);
    // Ctrl+F: asks for the text through the input box ("查找"); says so when nothing matches.
    void find();
    // F3: the next match of the last text (asks when there is none yet).
    void findNext();
    QString lastFindText() const { return m_lastFind; }

    int currentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class TitleHeader;
    class IndicatorHeader;
    class Footer;

    void applyMetrics();
    void onSortIndicatorChanged(int column, Qt::SortOrder order);
    void onModelSortChanged(int column, Qt::SortOrder order);

    DataGridModel* m_model;
    TitleHeader* m_titles;
    IndicatorHeader* m_indicator;
    Footer* m_footer;
    QAction* m_findAction;
    QAction* m_findNextAction;
    QString m_emptyText;
    QString m_lastFind;
    QHash<int, int> m_hiddenWidths;
    QSet<QString> m_notOffered;        // field names, upper case
    QHash<QString, QString> m_samples; // field name (upper case) -> sample text
    int m_checkAnchor = -1;            // the row Shift+click checks from
    int m_titleHeight = TitleHeight;
    bool m_footerVisible = false;
    bool m_syncingSort = false;
};

} // namespace cl
