/*
 * A read-only, single-row-selection table over DataGridModel. It adds a fixed-height title header,
 * an optional check-box row indicator, and an optional footer strip painted below the viewport.
 * updateGeometries places the footer in a bottom viewport margin, and the footer repaints on
 * column resizes, moves, scrolling and footer changes. Fields marked not offered stay hidden even
 * when asked to show, and widths of hidden columns are remembered from sectionResized. A header
 * sort click sorts the model; the model's sortChanged sets the indicator back under m_syncingSort.
 * Ctrl+F and F3 search the visible cells.
 */
#include "ui/DataGrid.h"

#include "core/Prompter.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>

namespace cl {

// ---------------------------------------------------------------- parts

// The title row: its height is the grid's, whatever the style would like. The table reads only
// the height of the hint; the base class would lay out the text of every title to work out a
// width nobody uses, after each new result (a large part of loading a small one).
class DataGrid::TitleHeader : public QHeaderView {
public:
    explicit TitleHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}
    // applyMetrics sets fixedHeight; sizeHint returns it, so the header height ignores the style's
    // preference.
    int fixedHeight = TitleHeight;
    QSize sizeHint() const override { return {defaultSectionSize(), fixedHeight}; }
};

// The row indicator: a check box per row, shown only while the grid has row check boxes.
class DataGrid::IndicatorHeader : public QHeaderView {
public:
    explicit IndicatorHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {}
    // The table reads only the width (the base class would measure the rows' labels for the height).
    QSize sizeHint() const override { return {IndicatorWidth, defaultSectionSize()}; }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        painter->save();
        // The base painting is wrapped in save/restore so the check box is drawn with an untouched
        // painter state.
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
        if (!model()) return;
        const QVariant state = model()->headerData(logicalIndex, Qt::Vertical, Qt::CheckStateRole);
        // The model returns no check state for rows that get no box.
        if (!state.isValid()) return;
        QStyleOptionButton box;
        // The box is 13 pixels square, shrunk for short rows: a 12-pixel row gives an 8-pixel box.
        const int side = qMin(13, rect.height() - 4);
        box.rect = QRect(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
        box.state =
            QStyle::State_Enabled | (state.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        painter->save();
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, this);
        painter->restore();
    }
};

// The footer row: one cell under each visible column, following moves, widths and scrolling.
class DataGrid::Footer : public QWidget {
public:
    explicit Footer(DataGrid* grid) : QWidget(grid), m_grid(grid) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QPalette& pal = m_grid->palette();
        p.fillRect(rect(), pal.color(QPalette::Button));
        p.setPen(pal.color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        // This equals the viewport's left margin, including the row indicator when it is shown, so
        // footer cells line up with the columns above.
        const int offset = m_grid->viewport()->geometry().left() - geometry().left();
        const QHeaderView* h = m_grid->horizontalHeader();
        const DataGridModel* m = m_grid->dataModel();
        // The clip stops cells scrolled left of the viewport from painting over the indicator
        // area.
        p.setClipRect(QRect(offset, 0, width() - offset, height()));
        for (int c = 0; c < m->columnCount(); ++c) {
            if (h->isSectionHidden(c)) continue;
            // sectionViewportPosition already accounts for moved columns and horizontal scrolling.
            const QRect cell(offset + h->sectionViewportPosition(c), 1, h->sectionSize(c), height() - 1);
            // Cells lying wholly outside the footer are skipped.
            if (cell.right() < offset || cell.left() > width()) continue;
            p.setPen(pal.color(QPalette::Mid));
            p.drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
            const QString text = m->footerText(c);
            if (text.isEmpty()) continue;
            p.setPen(pal.color(QPalette::ButtonText));
            p.drawText(cell.adjusted(3, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, text);
        }
    }

private:
    DataGrid* m_grid;
};

// ---------------------------------------------------------------- construction

DataGrid::DataGrid(QWidget* parent)
    : QTableView(parent), m_model(new DataGridModel(this)), m_titles(new TitleHeader(this)),
      m_indicator(new IndicatorHeader(this)), m_footer(new Footer(this)), m_emptyText(defaultEmptyText()) {
    setHorizontalHeader(m_titles);
    setVerticalHeader(m_indicator);
    setModel(m_model);

    // Cells are never edited in place, and selection covers one whole row.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    setAlternateColor(defaultAlternateColor());
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);

    m_titles->setSectionsMovable(true);
    m_titles->setSectionsClickable(true);
    m_titles->setSectionResizeMode(QHeaderView::Interactive);
    m_titles->setHighlightSections(false);
    m_titles->setStretchLastSection(false);
    m_titles->setDefaultSectionSize(DefaultColumnWidth);
    m_titles->setSortIndicatorShown(true);
    // Column -1 shows no arrow at first, and onSortIndicatorChanged ignores negative columns, so
    // no sort runs here.
    m_titles->setSortIndicator(-1, Qt::AscendingOrder);

    m_indicator->setSectionResizeMode(QHeaderView::Fixed);
    m_indicator->setMinimumSectionSize(1);
    m_indicator->setSectionsClickable(true);
    m_indicator->setHighlightSections(false);
    // The indicator stays hidden until setRowCheckBoxes(true).
    m_indicator->hide();

    m_footer->hide();
    applyMetrics();

    connect(m_titles, &QHeaderView::sortIndicatorChanged, this, &DataGrid::onSortIndicatorChanged);
    connect(m_model, &DataGridModel::sortChanged, this, &DataGrid::onModelSortChanged);
    // After a model reset, remembered hidden widths and the check anchor are dropped, since they
    // refer to the old rows and columns. Not-offered fields are hidden again in the new column
    // set, and the indicator is cleared through onModelSortChanged so no sort is triggered.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_hiddenWidths.clear();
        m_checkAnchor = -1;
        if (!m_notOffered.isEmpty())
            for (int c = 0; c < m_model->columnCount(); ++c)
                if (!isColumnOffered(c)) setColumnHidden(c, true);
        onModelSortChanged(-1, Qt::AscendingOrder);
    });
    connect(m_indicator, &QHeaderView::sectionClicked, this, [this](int row) {
        m_model->toggleChecked(row);
        m_checkAnchor = row;
    });
    connect(m_titles, &QHeaderView::sectionResized, this, [this](int column, int oldSize, int newSize) {
        // Hiding a column resizes it to 0 (before it counts as hidden): keep the width it had.
        if (newSize == 0 && oldSize > 0) m_hiddenWidths[column] = oldSize;
        m_footer->update();
    });
    connect(m_titles, &QHeaderView::sectionMoved, m_footer, qOverload<>(&QWidget::update));
    connect(m_titles, &QHeaderView::geometriesChanged, m_footer, qOverload<>(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_model, &DataGridModel::footerChanged, m_footer, qOverload<>(&QWidget::update));

    m_findAction = new QAction(QStringLiteral("查找"), this);
    m_findAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // The shortcuts fire only while focus is in the grid or one of its children.
    m_findAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_findAction, &QAction::triggered, this, &DataGrid::find);
    addAction(m_findAction);
    m_findNextAction = new QAction(QStringLiteral("查找下一个"), this);
    m_findNextAction->setShortcut(QKeySequence(Qt::Key_F3));
    m_findNextAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_findNextAction, &QAction::triggered, this, &DataGrid::findNext);
    addAction(m_findNextAction);
}

DataGrid::~DataGrid() = default;

void DataGrid::setRowSet(const QVector<GridColumn>& columns, QVector<DataGridModel::Row> rows,
                         DataGridModel::RowSource more) {
    m_model->setRowSet(columns, std::move(rows), std::move(more));
}

void DataGrid::closeDataSet() {
    m_model->clear();
}

// ---------------------------------------------------------------- looks

void DataGrid::setAlternateColor(const QColor& color) {
    QPalette pal = palette();
    pal.setColor(QPalette::AlternateBase, color);
    setPalette(pal);
}

QColor DataGrid::alternateColor() const {
    return palette().color(QPalette::AlternateBase);
}

void DataGrid::setEmptyText(const QString& text) {
    m_emptyText = text;
    viewport()->update();
}

void DataGrid::setFontSize(int points) {
    if (points < 1) return;
    QFont f = font();
    f.setPointSize(points);
    setFont(f); // the change event recomputes the heights
}

int DataGrid::rowPixelHeight() const {
    // Rows are never shorter than RowHeight; with a larger font they grow to the font height plus
    // 4.
    return qMax(RowHeight, fontMetrics().height() + 4);
}
int DataGrid::titlePixelHeight() const {
    return qMax(m_titleHeight, fontMetrics().height() + 4);
}

void DataGrid::setTitleHeight(int pixels) {
    // Kept at least 1 pixel.
    m_titleHeight = qMax(1, pixels);
    applyMetrics();
}

void DataGrid::applyMetrics() {
    const int row = rowPixelHeight();
    m_indicator->setDefaultSectionSize(row);
    m_titles->fixedHeight = titlePixelHeight();
    // A fixed height, together with the header's own hint, keeps the title row from being
    // stretched by layout.
    m_titles->setFixedHeight(m_titles->fixedHeight);
    // Re-places the headers and the footer for the new heights.
    updateGeometries();
}

void DataGrid::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    // Runs after the base handler so fontMetrics already reflect the new font.
    if (event->type() == QEvent::FontChange) applyMetrics();
}

// ---------------------------------------------------------------- columns

QString DataGrid::fieldName(int column) const {
    return column >= 0 && column < m_model->columnCount() ? m_model->gridColumn(column).field : QString();
}

bool DataGrid::setCaption(const QString& field, const QString& caption) {
    const int c = m_model->columnOf(field);
    if (c < 0) return false;
    m_model->setCaption(c, caption);
    return true;
}

int DataGrid::columnByCaption(const QString& caption) const {
    const QString wanted = caption.trimmed();
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (m_model->caption(c).trimmed().compare(wanted, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

int DataGrid::layoutWidth(int column) const {
    if (!isColumnHidden(column)) return columnWidth(column);
    // A hidden column reports the width it had before hiding, or DefaultColumnWidth if none was
    // recorded.
    return m_hiddenWidths.value(column, DefaultColumnWidth);
}

void DataGrid::setColumnVisible(int column, bool visible) {
    // A not-offered column cannot be shown this way.
    setColumnHidden(column, !(visible && isColumnOffered(column)));
}

void DataGrid::setColumnOffered(int column, bool offered) {
    if (column < 0 || column >= m_model->columnCount()) return;
    // Keys are upper-cased field names, so the setting follows the field across result sets
    // regardless of letter case.
    const QString field = fieldName(column).toUpper();
    if (offered) {
        m_notOffered.remove(field);
    } else {
        m_notOffered.insert(field);
        setColumnHidden(column, true);
    }
}

bool DataGrid::isColumnOffered(int column) const {
    if (column < 0 || column >= m_model->columnCount()) return false;
    // An empty set means every column in range is offered.
    return m_notOffered.isEmpty() || !m_notOffered.contains(fieldName(column).toUpper());
}

void DataGrid::setColumnSample(const QString& field, const QString& sample) {
    const QString key = field.trimmed().toUpper();
    if (key.isEmpty()) return;
    if (sample.isEmpty())
        m_samples.remove(key);
    else
        m_samples.insert(key, sample);
}

QString DataGrid::columnSample(int column) const {
    if (column < 0 || column >= m_model->columnCount() || m_samples.isEmpty()) return {};
    return m_samples.value(fieldName(column).toUpper());
}

int DataGrid::sampleWidth(int column) const {
    const QString sample = columnSample(column);
    // Sample text width plus padding, or 0 when the column has no sample.
    return sample.isEmpty() ? 0 : fontMetrics().horizontalAdvance(sample) + CellPadding;
}

void DataGrid::fitColumns(int minimum, int maximum) {
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (isColumnHidden(c)) continue;
        resizeColumnToContents(c); // the title and the rows held
        // The content width plus padding is clamped to minimum..maximum, then passed through
        // widthWithSample.
        setColumnWidth(c, widthWithSample(c, qBound(minimum, columnWidth(c) + CellPadding, maximum)));
    }
}

void DataGrid::setColumnLayout(int column, int width, bool visible) {
    if (column < 0 || column >= m_model->columnCount()) return;
    visible = visible && isColumnOffered(column);
    // Unhiding first makes setColumnWidth act on the real section, and hiding afterwards records
    // the width: setColumnLayout(3, 120, false) leaves column 3 hidden with layoutWidth 120.
    if (isColumnHidden(column)) setColumnHidden(column, false);
    setColumnWidth(column, width);
    if (!visible) setColumnHidden(column, true); // remembers the width (sectionResized)
}

void DataGrid::moveColumnTo(int column, int visualPosition) {
    if (column < 0 || column >= m_model->columnCount()) return;
    // Out-of-range positions are clamped to the first or last place.
    const int to = qBound(0, visualPosition, m_titles->count() - 1);
    const int from = m_titles->visualIndex(column);
    if (from != to) m_titles->moveSection(from, to);
}

int DataGrid::visualPosition(int column) const {
    return m_titles->visualIndex(column);
}

// ---------------------------------------------------------------- footer

void DataGrid::setFooterVisible(bool visible) {
    // Does nothing when the state is unchanged.
    if (m_footerVisible == visible) return;
    m_footerVisible = visible;
    m_footer->setVisible(visible);
    updateGeometries();
}

void DataGrid::DBGridEhSum(const QString& captions, FooterKind kind) {
    QStringList names;
    // Captions are comma-separated and blanks are dropped: "Qty, ,Amount" gives two names.
    for (const QString& n : captions.split(QLatin1Char(',')))
        if (!n.trimmed().isEmpty()) names << n.trimmed();
    // The footer is shown even when no caption matches.
    setFooterVisible(true);
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (names.contains(m_model->caption(c).trimmed(), Qt::CaseInsensitive)) m_model->setFooter(c, kind);
}

QRect DataGrid::footerGeometry() const {
    return m_footerVisible ? m_footer->geometry() : QRect();
}

void DataGrid::updateGeometries() {
    QTableView::updateGeometries(); // sets the margins for the headers, bottom 0
    if (!m_footer) return;
    const QMargins m = viewportMargins();
    // A visible footer takes one row height of bottom margin.
    const int bottom = m_footerVisible ? rowPixelHeight() : 0;
    // Margins are set only when the bottom differs from what is needed.
    if (m.bottom() != bottom) setViewportMargins(m.left(), m.top(), m.right(), bottom);
    if (m_footerVisible) {
        const QRect vp = viewport()->geometry();
        // The footer spans from under the row indicator to the viewport's right edge, just below
        // the viewport.
        m_footer->setGeometry(vp.left() - m.left(), vp.bottom() + 1, vp.width() + m.left(), bottom);
        m_footer->update();
    }
}

// ---------------------------------------------------------------- check boxes

void DataGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    // Normal handling applies without check boxes, for buttons other than left, or for clicks
    // outside a cell.
    if (!hasRowCheckBoxes() || event->button() != Qt::LeftButton || !at.isValid()) {
        QTableView::mousePressEvent(event);
        return;
    }
    const int row = at.row();
    if (mods == Qt::ControlModifier) {
        m_model->toggleChecked(row);
        m_checkAnchor = row;
    } else if (mods == Qt::ShiftModifier) {
        // The anchor is used only while it is a valid row; otherwise the range is just the clicked
        // row. Shift only checks and never unchecks: anchor 2 and a click on row 5 check rows 2 to
        // 5.
        const int from = m_checkAnchor >= 0 && m_checkAnchor < m_model->rowCount() ? m_checkAnchor : row;
        for (int r = qMin(from, row); r <= qMax(from, row); ++r)
            m_model->setChecked(r, true);
    } else {
        // A plain click moves the anchor without toggling and keeps the normal selection
        // behaviour.
        m_checkAnchor = row;
        QTableView::mousePressEvent(event);
        return;
    }
    // The clicked row becomes current as with a plain click; the selection stays a single row.
    setCurrentIndex(at);
    event->accept();
}

void DataGrid::setRowCheckBoxes(bool on) {
    // The anchor is reset because rows checked before no longer count as a starting point.
    m_checkAnchor = -1;
    m_model->setCheckable(on);
    m_indicator->setVisible(on);
    updateGeometries();
}

void DataGrid::keyPressEvent(QKeyEvent* event) {
    // Space toggles the current row only when pressed without modifiers.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && hasRowCheckBoxes() &&
        currentRow() >= 0) {
        m_model->toggleChecked(currentRow());
        m_checkAnchor = currentRow();
        return;
    }
    QTableView::keyPressEvent(event);
}

// ---------------------------------------------------------------- sorting

void DataGrid::onSortIndicatorChanged(int column, Qt::SortOrder order) {
    if (m_syncingSort || column < 0) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_model->sort(column, order);
    QApplication::restoreOverrideCursor();
    // Keeps the current row in view after reordering.
    if (currentIndex().isValid()) scrollTo(currentIndex());
}

void DataGrid::onModelSortChanged(int column, Qt::SortOrder order) {
    // The flag stops the indicator's own sortIndicatorChanged from sorting a second time.
    m_syncingSort = true;
    m_titles->setSortIndicator(column, order);
    m_syncingSort = false;
}

// ---------------------------------------------------------------- finding

bool DataGrid::findText(const QString& text) {
    const QString needle = text.trimmed();
    if (needle.isEmpty()) return false;
    // All rows are fetched first so the search also covers rows not yet loaded.
    m_model->fetchAll();
    const int rows = m_model->rowCount();
    if (rows == 0) return false;
    QVector<int> columns; // visible, left to right
    // Columns are collected in visual order, with hidden ones skipped.
    for (int v = 0; v < m_titles->count(); ++v) {
        const int c = m_titles->logicalIndex(v);
        if (!m_titles->isSectionHidden(c)) columns << c;
    }
    // The search starts after the current row and wraps: with 10 rows and current row 8 the order
    // is 9, 0, 1 … 8; with no current row it begins at row 0.
    const int start = currentRow() < 0 ? rows - 1 : currentRow();
    for (int k = 1; k <= rows; ++k) {
        const int r = (start + k) % rows;
        for (int c : columns) {
            // A match is a case-insensitive substring of the shown text; within a row the leftmost
            // visible column wins.
            if (!m_model->displayText(r, c).contains(needle, Qt::CaseInsensitive)) continue;
            const QModelIndex at = m_model->index(r, c);
            setCurrentIndex(at);
            scrollTo(at);
            return true;
        }
    }
    return false;
}

void DataGrid::find() {
    const QString text =
        InputBox(QStringLiteral("查找"), QStringLiteral("请输入要查找的内容："), m_lastFind).trimmed();
    if (text.isEmpty()) return;
    m_lastFind = text;
    if (!findText(text)) ShowInfoMsg(QStringLiteral("没有找到“%1”。").arg(text));
}

void DataGrid::findNext() {
    // F3 with no earlier search falls back to the prompt.
    if (m_lastFind.isEmpty()) return find();
    if (!findText(m_lastFind)) ShowInfoMsg(QStringLiteral("没有找到“%1”。").arg(m_lastFind));
}

// ---------------------------------------------------------------- painting

void DataGrid::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    // The placeholder is drawn only when there are no rows and the text is non-empty.
    if (m_model->rowCount() > 0 || m_emptyText.isEmpty()) return;
    QPainter p(viewport());
    p.setPen(QColor(128, 128, 128));
    p.drawText(viewport()->rect(), Qt::AlignCenter, m_emptyText);
}

} // namespace cl
