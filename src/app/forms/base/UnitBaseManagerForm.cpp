/*
 * Implements the list-page base: grids are loaded through openGrid, which wraps a loader in a
 * progress scope and compares the grid's field list before and after. Only on a change does it
 * rerun InitGridColumns, the stored captions and, once StartPage has set m_started, the saved
 * layout of the main grid. StartPage applies captions before restoring the layout and fits columns
 * when no layout file exists yet, and closeEvent saves that layout again. Font size follows the
 * data module's settings through a dynamic property that applyFontSizeToOpenGrids looks for across
 * all application widgets.
 */
#include "app/forms/base/UnitBaseManagerForm.h"

#include "app/forms/base/GridExport.h"
#include "app/forms/base/GridSupport.h"
#include "app/forms/base/RightsApply.h"
#include "app/forms/base/ToolBarHelpers.h"
#include "core/Common.h"
#include "core/Prompter.h"
#include "data/UnitDm.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QToolButton>

namespace {

// Upper-cased field names in column order, empty for a closed grid; openGrid compares two such
// lists, so a closed grid that opens with any columns counts as a change while a change of letter
// case alone does not.
QStringList fieldsOf(const cl::DataGrid* grid) {
    QStringList fields;
    if (!grid->isOpen()) return fields;
    for (int c = 0; c < grid->dataModel()->columnCount(); ++c)
        fields << grid->fieldName(c).toUpper();
    return fields;
}

} // namespace

TfrmBaseManager::TfrmBaseManager(QWidget* parent) : TfrmBase(parent) {
    setWindowState(windowState() | Qt::WindowMaximized);
}

// m_mainGrid is a QPointer, so it is null here when the grid was already destroyed; exceptions
// from closing are swallowed because they must not leave a destructor.
TfrmBaseManager::~TfrmBaseManager() {
    if (m_mainGrid) {
        try {
            m_mainGrid->closeDataSet();
        } catch (...) {
            // a dataset that cannot be closed is of no concern any more
        }
    }
}

void TfrmBaseManager::setMainGrid(cl::DataGrid* grid) {
    m_mainGrid = grid;
}

QString TfrmBaseManager::exportDialogFilter() {
    return QStringLiteral("Excel文件类型 (*.xlsx)");
}

// An empty, closed or missing grid only gets a warning; otherwise the export helper gets its
// dialog title and filter from the static helpers, so every page asks with the same dialog.
void TfrmBaseManager::ToExcel(cl::DataGrid* DBGrid, const QString& ASheetName) {
    if (!DBGrid || !DBGrid->isOpen() || DBGrid->dataModel()->rowCount() == 0) {
        cl::ShowWarnMsg(QStringLiteral("没有数据可导出。"));
        return;
    }
    cl::ExportGridAsking(DBGrid, ASheetName, exportDialogTitle(), exportDialogFilter());
}

namespace {
// Dynamic property name that marks a grid as following the settings' font size; applyFontSize sets
// it and applyFontSizeToOpenGrids reads it.
constexpr const char* FollowsFontSize = "clFollowsFontSize";
}

void TfrmBaseManager::applyFontSize(cl::DataGrid* grid) {
    if (!grid) return;
    // The mark is set even without a data module, so the grid still takes the size on a later
    // applyFontSizeToOpenGrids.
    grid->setProperty(FollowsFontSize, true);
    if (cl::hasDm()) grid->setFontSize(cl::dm().settings().fontSize);
}

void TfrmBaseManager::applyFontSizeToOpenGrids() {
    if (!cl::hasDm()) return;
    const int size = cl::dm().settings().fontSize;
    // Walks every widget of the application, so grids on any open page are reached; grids never
    // passed to applyFontSize keep their size.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* grid = qobject_cast<cl::DataGrid*>(w); grid && grid->property(FollowsFontSize).toBool())
            grid->setFontSize(size);
}

// The default hook does nothing; pages override it to set up columns each time openGrid sees a new
// field list.
void TfrmBaseManager::InitGridColumns(cl::DataGrid*) {}

int TfrmBaseManager::OpenGridQuery(cl::DataGrid* grid, const cl::db::Select& query) {
    // query is captured by reference, which holds because openGrid runs the loader before this
    // call returns.
    return openGrid(grid, [grid, &query] { return cl::loadQuery(cl::dm(), grid, query); });
}

int TfrmBaseManager::OpenGridRows(cl::DataGrid* grid, const std::function<cl::db::RowSet()>& read) {
    return openGrid(grid, [grid, &read] {
        cl::db::RowSet rows = read();
        // The count is taken before rows is moved into showRowSet.
        const int n = int(rows.rows.size());
        cl::showRowSet(cl::dm(), grid, std::move(rows));
        return n;
    });
}

int TfrmBaseManager::openGrid(cl::DataGrid* grid, const std::function<int()>& load) {
    if (!grid) return 0;
    const QStringList before = fieldsOf(grid);
    int rows = 0;
    {
        // The progress scope lives only in this block, so the progress window is gone before
        // column setup and row selection.
        cl::ProgressScope progress(QStringLiteral("下载数据"));
        try {
            rows = load();
        } catch (...) {
            // The dataset is closed before the exception is rethrown; the next successful load
            // then starts from an empty field list and so reruns the column setup.
            grid->closeDataSet();
            throw;
        }
    }
    // Column setup runs only when the field list changed: refreshing the same query with fields A
    // and B keeps the widths and captions already set, while a first load from a closed grid
    // always triggers it.
    if (fieldsOf(grid) != before) {
        InitGridColumns(grid);
        if (!m_captionTable.isEmpty())
            cl::applyFieldCaptions(cl::dm(), grid, cl::captionFilterFor(m_captionTable, m_captionFlag));
        // Before StartPage the layout is left alone; StartPage restores it itself.
        if (m_started && grid == m_mainGrid) cl::GetDBGridCol(cl::dm(), layoutName(), grid);
    }
    // An empty field makes SelectRow pick the first row; a refresh that kept a current row leaves
    // it current.
    if (grid->currentRow() < 0) SelectRow(grid, QString(), QVariant());
    return rows;
}

// Falls back to row 0 when the field is empty, unknown (columnOf below 0) or no row matches;
// values compare as trimmed text, so 5 matches " 5 ".
bool TfrmBaseManager::SelectRow(cl::DataGrid* grid, const QString& field, const QVariant& value) {
    if (!grid || !grid->isOpen()) return false;
    cl::DataGridModel* m = grid->dataModel();
    if (m->rowCount() == 0) return false;
    int row = 0;
    const int column = field.isEmpty() ? -1 : m->columnOf(field);
    if (column >= 0) {
        const QString wanted = value.toString().trimmed();
        for (int r = 0; r < m->rowCount(); ++r) {
            if (m->value(r, column).toString().trimmed() == wanted) {
                row = r;
                break;
            }
        }
    }
    int shown = 0; // the first visible column, so the current cell can be seen
    for (int c = 0; c < m->columnCount(); ++c) {
        if (grid->isColumnVisible(c)) {
            shown = c;
            break;
        }
    }
    grid->setCurrentIndex(m->index(row, shown));
    return true;
}

// m_started is set first so later openGrid calls on the main grid restore the layout themselves.
void TfrmBaseManager::StartPage() {
    m_started = true;
    if (m_mainGrid) {
        cl::Tdm& session = cl::dm();
        const QString file = cl::GridLayoutFile(session, layoutName());
        // Decided before the layout is restored: an open grid and either no layout file name or no
        // file on disk; a closed grid is never fitted.
        const bool firstTime = m_mainGrid->isOpen() && (file.isEmpty() || !QFileInfo::exists(file));
        // The captions first: the columns are fitted to the titles they show.
        if (!m_captionTable.isEmpty())
            cl::applyFieldCaptions(session, m_mainGrid, cl::captionFilterFor(m_captionTable, m_captionFlag));
        cl::GetDBGridCol(session, layoutName(), m_mainGrid);
        if (firstTime) {
            // No layout yet: the columns fit their titles and contents (100 to 300 pixels), so the
            // page opens readable; from then on the saved layout rules. Dates, times, amounts and
            // bill numbers get room for a whole value even when the first list is empty (that
            // layout is saved).
            m_mainGrid->fitColumns(100, 300);
        }
    }
    // Rights come last and only when the page named a module and a data module exists.
    if (!m_moduleName.isEmpty() && cl::hasDm()) ModuleIfTrue(cl::dm(), m_moduleName, this);
}

// Each visible column gets widthWithSample with 120 as base, and saving at once keeps these widths
// for the next opening.
bool TfrmBaseManager::RestoreDefaultWidths(cl::DataGrid* grid) {
    if (!grid || !grid->isOpen()) return false;
    for (int c = 0; c < grid->dataModel()->columnCount(); ++c)
        if (grid->isColumnVisible(c)) grid->setColumnWidth(c, grid->widthWithSample(c, 120));
    cl::SaveDBGridCol(cl::dm(), layoutName(), grid);
    return true;
}

QToolButton* TfrmBaseManager::makeToolButton(QWidget* bar, const char* name, const QString& caption,
                                             QStyle::StandardPixmap icon) {
    return cl::makeToolButton(bar, name, caption, icon);
}

// The base class decides first; a close it refuses leaves the layout unsaved.
void TfrmBaseManager::closeEvent(QCloseEvent* event) {
    TfrmBase::closeEvent(event);
    if (!event->isAccepted()) return;
    try {
        if (m_mainGrid) cl::SaveDBGridCol(cl::dm(), layoutName(), m_mainGrid);
    } catch (...) {
        // a layout that cannot be saved is not worth a message
    }
}

void TfrmBaseManager::keyPressEvent(QKeyEvent* event) {
    // Esc is marked ignored and never passed to TfrmBase, so the page does not act on it; Qt then
    // offers the key to the parent widget.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    TfrmBase::keyPressEvent(event);
}
