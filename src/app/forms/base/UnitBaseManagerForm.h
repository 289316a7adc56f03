#pragma once
// The base of every list page (master-data lists, bill registers, query and statistics pages):
// a page of the main window that shows rows in a data grid.
//
//   - export of a grid to a spreadsheet file (ToExcel);
//   - the main grid (setMainGrid): its layout is saved under the page's component name when the
//     page closes, its dataset is closed when the page goes;
//   - the refresh pattern (OpenGridQuery): the page's query (its statement with the condition,
//     the bound values and the order) opened with the progress window "下载数据"; the page start
//     pattern (StartPage): saved layout, stored captions, rights;
//   - small helpers the derived pages share: tool bar buttons, the grid's font size, restoring
//     default column widths.
//
// Closing a page: the main window watches its pages and removes the tab of a page that closes
// (close() is all a page has to call).
#include "app/forms/base/UnitBaseForm.h"

#include "data/driver/SelectQuery.h"
#include "ui/DataGrid.h"

#include <QPointer>
#include <QStyle>
#include <QVariantMap>
#include <functional>

class QToolButton;

class TfrmBaseManager : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmBaseManager(QWidget* parent = nullptr);
    ~TfrmBaseManager() override;

    // Exports the visible columns of the grid (the grid's model is the dataset) to a file the
    // user names; refuses an empty or closed dataset and a name that exists; offers to open the
    // file afterwards.
    virtual void ToExcel(cl::DataGrid* DBGrid, const QString& ASheetName);

    // Title and filter of the export's save dialog.
    static QString exportDialogTitle() { return QStringLiteral("导出EXCEL"); }
    static QString exportDialogFilter();

    // The name the page's grid layout is kept under: its component name.
    QString layoutName() const { return objectName(); }
    cl::DataGrid* mainGrid() const { return m_mainGrid; }

    // The table whose stored captions the main grid shows (and whose captions the column
    // settings dialog writes); empty: none.
    QString captionTable() const { return m_captionTable; }
    // The kind of bill whose captions of that table the page shows ("SXCH", "CKJH", ...) where
    // one table serves several; empty: the captions of the table alone.
    QString captionFlag() const { return m_captionFlag; }
    // The rights module of the page ("mmCkInfo", ...).
    QString moduleName() const { return m_moduleName; }

    // The refresh pattern: runs the query with its bound values in the grid, showing the progress
    // window "下载数据" meanwhile. When the grid gets new columns (first load, other columns, or after a
    // failure closed it) InitGridColumns runs, then the stored captions and, once the page has
    // started, its saved layout. The first row becomes current unless a row is. On failure the grid's dataset
    // is closed and the DbError propagates. Returns the number of rows read.
    int OpenGridQuery(cl::DataGrid* grid, const cl::db::Select& query);
    // The same pattern for rows the page reads and completes itself (all rows at once).
    int OpenGridRows(cl::DataGrid* grid, const std::function<cl::db::RowSet()>& read);

    // The page start pattern: restores the main grid's layout, applies the stored captions of
    // captionTable() (and captionFlag() where the page names one) and the operator's rights under
    // moduleName(). A page without a saved layout yet gets columns fitted to their contents.
    void StartPage();
    bool pageStarted() const { return m_started; }

    // "恢复默认表格列宽度": with the grid's dataset open, every visible column gets 120 pixels (a
    // column of dates, times or amounts at least the width of a whole value) and the layout is
    // saved at once. False when the dataset is closed.
    bool RestoreDefaultWidths(cl::DataGrid* grid);

    // Makes the first row whose column `field` holds `value` (texts compared trimmed) the
    // current row, or the first row when none does. False when the grid has no rows.
    static bool SelectRow(cl::DataGrid* grid, const QString& field, const QVariant& value);

    // Gives every grid that follows the settings' font size (see applyFontSize) the size now in
    // the settings: pages already open take a changed size at once.
    static void applyFontSizeToOpenGrids();

protected:
    // The grid whose layout the page keeps; set once by the page that creates it.
    void setMainGrid(cl::DataGrid* grid);
    void setCaptionTable(const QString& table, const QString& flag = {}) {
        m_captionTable = table;
        m_captionFlag = flag;
    }
    void setModuleName(const QString& module) { m_moduleName = module; }

    // Gives a grid the font size of the settings, now and whenever it changes.
    static void applyFontSize(cl::DataGrid* grid);
    // Hook: the grid has new columns; set titles, hidden columns, kinds and footers here.
    virtual void InitGridColumns(cl::DataGrid* grid);

    // A tool bar button: 73 by 44 pixels, the caption under the image, the hand cursor.
    static QToolButton* makeToolButton(QWidget* bar, const char* name, const QString& caption,
                                       QStyle::StandardPixmap icon);

    // Closing saves the main grid's layout (failures ignored). Esc does not close a page.
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int openGrid(cl::DataGrid* grid, const std::function<int()>& load);
    QPointer<cl::DataGrid> m_mainGrid;
    QString m_captionTable;
    QString m_captionFlag;
    QString m_moduleName;
    bool m_started = false;
};
