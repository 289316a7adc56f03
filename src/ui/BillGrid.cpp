/*
 * Draws and edits the bill line grid as a QTableView over a BillGridModel. A private header paints
 * the coloured title row. A private delegate paints the striped cells and makes line-edit editors,
 * whose Enter key and double clicks it routes back to handleEnter and editorDoubleClicked. The
 * product and price buttons are children of the viewport and are re-placed by placeButtons after
 * current-cell changes, scrolls, resizes and geometry updates. Widths are converted between the
 * layout's convention (negative means hidden) and Qt's hidden columns, and operator actions leave
 * as signals for the form.
 */
#include "ui/BillGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace cl {

namespace {

// Dynamic property holding each editor's QPersistentModelIndex, read back in eventFilter where
// only the editor object is at hand.
const char* const kIndexProperty = "billGridIndex";

// Return and keypad Enter are treated alike, both inside an editor and by the view itself.
bool isEnterKey(const QKeyEvent* e) {
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// A small magnifying glass for the product button.
QIcon productIcon() {
    // Painted at runtime on a transparent 12x12 pixmap: a 7-pixel circle with a handle running out
    // to the corner.
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 90, 150), 1.6));
    p.drawEllipse(QRectF(1, 1, 7, 7));
    p.drawLine(QPointF(7.5, 7.5), QPointF(11, 11));
    return QIcon(pm);
}

} // namespace

// The title row: one coloured row of titles, text at a fixed offset from each cell's corner.
class BillGrid::TitleHeader : public QHeaderView {
public:
    // Titles are not clickable, so there is no sorting. Sections may shrink to 4 pixels, and
    // columns start at BillLinesLayout::DefaultWidth.
    explicit TitleHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
        setSectionsClickable(false);
        setHighlightSections(false);
        setMinimumSectionSize(4);
        setDefaultSectionSize(BillLinesLayout::DefaultWidth);
    }
    // Keeps Qt's width but fixes the height at TitleHeight, whatever the font.
    QSize sizeHint() const override { return {QHeaderView::sizeHint().width(), TitleHeight}; }

protected:
    // Replaces the style's drawing. Only the right and bottom frame lines are drawn, so
    // neighbouring sections share one line, and save/restore keeps the pen changes from leaking
    // into later sections.
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        if (!rect.isValid()) return;
        painter->save();
        painter->fillRect(rect, titleColor());
        painter->setPen(frameColor());
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->setPen(Qt::black);
        const QString text =
            model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
        painter->drawText(rect.adjusted(TitleTextOffset.x(), TitleTextOffset.y(), -1, -1),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        painter->restore();
    }
};

// Draws the cells and makes their editors: a plain line edit, for numeric columns one that takes
// only digits, '.' and '-'. Enter in an editor stores the text and walks the Enter order.
class BillGrid::CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(BillGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QRect r = option.rect;
        // Row 0 takes oddRowColor, counted as the first row, and row 1 is white. A selected cell
        // overrides the stripe.
        QColor background = index.row() % 2 == 0 ? oddRowColor() : evenRowColor();
        if (option.state & QStyle::State_Selected) background = currentCellColor();
        painter->save();
        painter->fillRect(r, background);
        painter->setPen(frameColor());
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->setPen(Qt::black);
        // The -1 on the right and bottom keeps the text off the frame line.
        painter->drawText(r.adjusted(CellTextOffset.x(), CellTextOffset.y(), -1, -1),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        // Lets eventFilter map this editor back to its cell, even after rows have moved.
        editor->setProperty(kIndexProperty, QVariant::fromValue(QPersistentModelIndex(index)));
        if (m_grid->m_model->isNumeric(index.column())) {
            // Built once and shared by all editors. It accepts an optional '-', digits, and an
            // optional '.' with up to four decimals, so "-", "12." and "-3.1416" pass while
            // "1.23456" is refused at the fifth decimal.
            static const QRegularExpression numeric(QStringLiteral("-?[0-9]*(\\.[0-9]{0,4})?"));
            editor->setValidator(new QRegularExpressionValidator(numeric, editor));
        }
        return editor;
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override {
        // One pixel short on the right and bottom, so the open editor leaves the cell's frame
        // lines visible.
        editor->setGeometry(option.rect.adjusted(0, 0, -1, -1));
    }

protected:
    // The view installs the delegate as the event filter of each editor it opens. That lets Enter
    // be intercepted here before the default handling.
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* editor = qobject_cast<QLineEdit*>(object);
        if (editor && event->type() == QEvent::KeyPress && isEnterKey(static_cast<QKeyEvent*>(event))) {
            // Read before committing and closing, since the editor is discarded once closed.
            const auto index = editor->property(kIndexProperty).value<QPersistentModelIndex>();
            // Commits, then closes with NoHint, so the view moves nowhere by itself and
            // handleEnter picks the next cell. Returning true keeps the key from reaching the
            // default filter.
            Q_EMIT commitData(editor);
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
            if (index.isValid()) m_grid->handleEnter(index.row(), index.column());
            return true;
        }
        // Double clicks inside an open editor never reach the view's mouseDoubleClickEvent, so
        // they are reported from here and still passed on.
        if (editor && event->type() == QEvent::MouseButtonDblClick) {
            const auto index = editor->property(kIndexProperty).value<QPersistentModelIndex>();
            if (index.isValid()) m_grid->editorDoubleClicked(index);
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    BillGrid* m_grid;
};

// Both buttons are children of the viewport, so their move() coordinates are the same as
// visualRect's.
BillGrid::BillGrid(BillKind kind, QWidget* parent)
    : QTableView(parent), m_model(new BillGridModel(kind, this)), m_delegate(new CellDelegate(this)),
      m_productButton(new QToolButton(viewport())), m_priceButton(new QToolButton(viewport())) {
    setObjectName(QStringLiteral("strGrid"));
    setHorizontalHeader(new TitleHeader(this));
    setModel(m_model);
    setItemDelegate(m_delegate);
    setShowGrid(false);
    setWordWrap(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // CurrentChanged opens an editor as soon as a cell becomes current, and AnyKeyPressed lets
    // typing start an edit. Only cells that the model flags as editable actually open one.
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(4);
    verticalHeader()->setDefaultSectionSize(RowHeight);
    horizontalHeader()->setStretchLastSection(false);
    // Runs after setModel, so the column count, titles and fonts are available to neededWidth.
    setDefaultWidths(billLayout().widths());

    m_productButton->setObjectName(QStringLiteral("btnSelectSP"));
    m_productButton->setIcon(productIcon());
    m_productButton->setToolTip(QStringLiteral("选择商品"));
    m_priceButton->setObjectName(QStringLiteral("btnSelectPrice"));
    m_priceButton->setText(QStringLiteral("..."));
    // NoFocus keeps a button click from pulling focus away from the grid or its open editor.
    for (QToolButton* b : {m_productButton, m_priceButton}) {
        b->setFixedSize(ButtonSize);
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::ArrowCursor);
        b->hide();
    }
    connect(m_productButton, &QToolButton::clicked, this,
            [this] { Q_EMIT productButtonClicked(currentRow() >= 0 ? currentRow() : 0); });
    connect(m_priceButton, &QToolButton::clicked, this, [this] { Q_EMIT priceButtonClicked(currentRow()); });
    connect(m_model, &BillGridModel::cellEdited, this, &BillGrid::cellEdited);
    // Resizing a column moves cell corners, so the buttons follow.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { placeButtons(); });
}

BillGrid::~BillGrid() = default;

// setCurrentIndex on the index that is already current changes nothing, so the CurrentChanged
// trigger would not fire. In that case the editor is opened explicitly, and only when none is open
// and the column is editable.
void BillGrid::selectCell(int row, int column) {
    const QModelIndex index = m_model->index(row, column);
    if (!index.isValid()) return;
    if (index == currentIndex()) {
        if (state() != EditingState && m_model->isEditable(column)) edit(index);
    } else {
        setCurrentIndex(index);
    }
    scrollTo(index);
}

void BillGrid::commitOpenEditor() {
    if (state() != EditingState) return;
    // indexWidget returns the editor that is open on the current cell.
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// Commits first so typed text is not lost. Clearing the selection model also clears the current
// index, which lets focusInEvent pick the first code cell later. While hidden, showEvent does the
// placing.
void BillGrid::startOver() {
    commitOpenEditor();
    selectionModel()->clear();
    scrollToTop();
    horizontalScrollBar()->setValue(0);
    if (isVisible()) placeButtonsAtStart();
}

// Columns outside the model and hidden columns both read as HiddenWidth.
int BillGrid::layoutWidth(int column) const {
    if (column < 0 || column >= m_model->columnCount()) return BillLinesLayout::HiddenWidth;
    return isColumnHidden(column) ? BillLinesLayout::HiddenWidth : columnWidth(column);
}

// Any negative width hides the column, and 0 or more shows it at that width. Columns beyond the
// model are ignored, so a longer vector does no harm.
void BillGrid::setLayoutWidth(int column, int width) {
    if (column < 0 || column >= m_model->columnCount()) return;
    if (width < 0) {
        setColumnHidden(column, true);
    } else {
        setColumnHidden(column, false);
        setColumnWidth(column, width);
    }
}

// The title's advance plus the title inset on both sides plus 2, widened to fit a sample value in
// the cell font. For example, a money column takes the larger of that figure and the advance of
// "9999999.99" plus 2*2+2. A None-format column gets a sample only when its title equals
// barcodeTitle.
int BillGrid::neededWidth(int column) const {
    static const QString barcodeTitle = QStringLiteral("条形码");
    const QString title = m_model->title(column);
    int needed = horizontalHeader()->fontMetrics().horizontalAdvance(title) + 2 * TitleTextOffset.x() + 2;
    QString sample;
    switch (billLayout().formatOf(column)) {
    case NumberFormat::Money:
        sample = QStringLiteral("9999999.99");
        break;
    case NumberFormat::Price:
    case NumberFormat::Quantity:
        sample = QStringLiteral("99999.99");
        break;
    case NumberFormat::Discount:
        sample = QStringLiteral("0.85");
        break;
    case NumberFormat::None:
        if (title == barcodeTitle) sample = QStringLiteral("6901234567890");
        break;
    }
    if (!sample.isEmpty())
        needed = std::max(needed, fontMetrics().horizontalAdvance(sample) + 2 * CellTextOffset.x() + 2);
    return needed;
}

void BillGrid::setDefaultWidths(const QVector<int>& widths) {
    for (int c = 0; c < widths.size(); ++c)
        setLayoutWidth(c, widths[c] < 0 ? widths[c] : std::max(widths[c], neededWidth(c)));
}

// One entry per model column, hidden ones included, so the vector lines up with setLayoutWidths.
QVector<int> BillGrid::layoutWidths() const {
    QVector<int> out;
    for (int c = 0; c < m_model->columnCount(); ++c)
        out << layoutWidth(c);
    return out;
}

// Applied as given, without the neededWidth widening.
void BillGrid::setLayoutWidths(const QVector<int>& widths) {
    for (int c = 0; c < widths.size(); ++c)
        setLayoutWidth(c, widths[c]);
}

// Only disables and hides the buttons. After view mode is left they show again at the next
// placeButtons, and the price button is never disabled, only hidden.
void BillGrid::setViewMode(bool on) {
    m_viewMode = on;
    m_productButton->setEnabled(!on);
    if (on) {
        m_productButton->hide();
        m_priceButton->hide();
    }
}

void BillGrid::copyToClipboard() const {
    // Copies the shown text in its display formats, not the full values.
    QApplication::clipboard()->setText(
        lines().copyText(m_model->titles(), [this](int row, int column) { return shownText(row, column); }));
}

bool BillGrid::removeLine(int row) {
    const bool removed = m_model->removeLine(row);
    // The current cell may now sit on another line, so the buttons are re-placed.
    if (removed) placeButtons();
    return removed;
}

BillTotals BillGrid::totals() const {
    const BillLinesLayout& l = billLayout();
    return lines().totals(l.totalsKey(), l.quantityColumn, l.amountColumn);
}

void BillGrid::placeButtonsAtStart() {
    m_priceButton->hide();
    // Inside the first code cell, as for any selected cell (a few pixels lower would put it
    // across the first two rows).
    m_productButton->move(cornerPlace(m_model->index(0, 1)));
    // Set each time, since view mode may have changed since the last placement.
    m_productButton->setEnabled(!m_viewMode);
    m_productButton->show();
    m_productButton->raise();
}

// right() and bottom() are the frame line's pixels, so the 18x18 button ends one pixel inside it.
// For example, a cell at x 40..119, y 0..24 gives (101, 6).
QPoint BillGrid::cornerPlace(const QModelIndex& index) const {
    const QRect r = visualRect(index);
    // Bottom-right corner inside the line that frames the cell.
    return {r.right() - ButtonSize.width(), r.bottom() - ButtonSize.height()};
}

// Returns before hiding anything when there is no current cell, so the start placement survives.
// Otherwise both buttons are hidden first, so that at most one of them is shown.
void BillGrid::placeButtons() {
    const QModelIndex index = currentIndex();
    if (!index.isValid()) return;
    m_productButton->hide();
    m_priceButton->hide();
    if (m_viewMode) return;
    const int column = index.column();
    if (column == 1 || column == 2) {
        m_productButton->move(cornerPlace(index));
        m_productButton->show();
        m_productButton->raise();
    } else if (column == billLayout().priceColumn && billLayout().hasPriceButton) {
        m_priceButton->move(cornerPlace(index));
        m_priceButton->show();
        m_priceButton->raise();
    }
}

void BillGrid::handleEnter(int row, int column) {
    // A Move selects its cell before enterPressed is emitted, so slots see the new current cell.
    // Save is signalled only after enterPressed, and any other step just reports the key.
    const EnterStep step = enterStep(billLayout(), row, column, m_model->rowCount());
    if (step.kind == EnterStep::Move) selectCell(step.row, step.column);
    Q_EMIT enterPressed(row, column);
    if (step.kind == EnterStep::Save) Q_EMIT saveRequested();
}

void BillGrid::editorDoubleClicked(const QModelIndex& index) {
    // Reached from both the view's double clicks and an editor's double clicks.
    if (!m_viewMode && (index.column() == 1 || index.column() == 2))
        Q_EMIT productCellDoubleClicked(index.row(), index.column());
}

void BillGrid::keyPressEvent(QKeyEvent* event) {
    // Enter with no editor open follows the same Enter order as Enter inside an editor. It is
    // accepted so that it goes no further.
    if (isEnterKey(event) && state() != EditingState) {
        if (currentIndex().isValid()) handleEnter(currentRow(), currentColumn());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void BillGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    // Reported before the base class handles the click, which may open an editor.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) editorDoubleClicked(index);
    QTableView::mouseDoubleClickEvent(event);
}

void BillGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Skipped while focusInEvent picks the first cell, so the buttons stay where
    // placeButtonsAtStart put them.
    if (!m_keepButtonPlace) placeButtons();
    if (current.isValid()) Q_EMIT cellSelected(current.row(), current.column());
}

void BillGrid::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    // Scrolling moves the cells under the fixed viewport children, so the buttons must be moved
    // with them.
    placeButtons();
}

void BillGrid::updateGeometries() {
    QTableView::updateGeometries();
    placeButtons();
}

void BillGrid::focusInEvent(QFocusEvent* event) {
    // With no current cell, row 0, column 1 becomes current and selected when focus arrives. It
    // does so only if the model has rows.
    if (!currentIndex().isValid() && m_model->rowCount() > 0) {
        m_keepButtonPlace = true;
        selectionModel()->setCurrentIndex(m_model->index(0, 1), QItemSelectionModel::ClearAndSelect);
        m_keepButtonPlace = false;
    }
    QTableView::focusInEvent(event);
}

void BillGrid::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    // Spontaneous shows coming from the window system leave the buttons where they are.
    if (!event->spontaneous()) placeButtonsAtStart();
}

} // namespace cl
