#pragma once
// The base of every read-only query and statistics page (stock view, movement reports, bill line
// reports, sales statistics, accounts): a tool bar, one result grid with footer sums, three
// operations the pages fill in (view, refresh, print), export and column settings.
//
//   tool bar ttBar: btnView "查看", btnRefresh "刷新", btnExcel "导出", btnPrint "打印",
//                   btnSet "更多" (drops down MoreMenu), btnClose "退出"
//   MoreMenu:       N1 "表格列设置", mmDefault "恢复默认表格列宽度"; pages append their own items
//
// View, export and print act only on a grid with rows ("没有数据可查看。" / "没有数据可导出。" /
// "没有数据可打印。" otherwise); a double click on the grid acts as "查看" while that button is
// enabled. Pages lay their own panels out in bodyLayout() (left of the grid) and topLayout()
// (above it).
//
// The first screen: a page names the columns a shop opens it for (setFirstScreen), which stand
// leftmost in that order with widths that keep them all in view at 1024×768 when the page opens
// without a saved layout; the other columns follow in the statement's order, none wider than
// OtherColumnsWidth. A layout the user saved (GridDB) wins over both.
//
// TfrmBaseQueryNotLeftManager is the base of pages without a date range; it adds nothing.
#include "app/forms/base/UnitBaseManagerForm.h"

#include <QVector>

#include <functional>

class QFrame;
class QHBoxLayout;
class QMenu;
class QAction;
class QToolButton;
class QVBoxLayout;

class TfrmBaseQueryManager : public TfrmBaseManager {
    Q_OBJECT
public:
    explicit TfrmBaseQueryManager(QWidget* parent = nullptr);

    // The page's operations; empty in the base.
    virtual void ViewRecord();
    virtual void RefreshRecord();
    virtual void PrintRecord();

    // The tool bar and menu handlers (guards included).
    void btnViewClick();
    void btnRefreshClick();
    void btnExcelClick();
    void btnPrintClick();
    void N1Click();
    void mmDefaultClick();

    // The grid's dataset is open and has rows.
    bool hasRows() const;

    QFrame* ttBar = nullptr;
    QToolButton* btnView = nullptr;
    QToolButton* btnRefresh = nullptr;
    QToolButton* btnExcel = nullptr;
    QToolButton* btnPrint = nullptr;
    QToolButton* btnSet = nullptr;
    QToolButton* btnClose = nullptr;
    QMenu* MoreMenu = nullptr;
    QAction* N1 = nullptr;
    QAction* mmDefault = nullptr;
    cl::DataGrid* DBGrid = nullptr;

    // A column of the first screen and its width on a first opening (a column whose values have a
    // known width gets at least that, see DataGrid::setColumnSample).
    struct FirstScreenColumn {
        const char* field;
        int width;
    };
    static constexpr int OtherColumnsWidth = 150;

protected:
    void setFirstScreen(QVector<FirstScreenColumn> columns) { m_firstScreen = std::move(columns); }
    // Moves the first screen's columns to the left in their order; call from InitGridColumns, so
    // that a saved layout, applied afterwards, still wins.
    void placeFirstScreen(cl::DataGrid* grid) const;
    // StartPage, and the first screen's widths when the page had no saved layout.
    void startPageWithFirstScreen();
    // Adds a tool button at the end of the bar (after "退出").
    void addToolButton(QToolButton* button);
    // Panels left of the grid, and rows above it.
    QHBoxLayout* bodyLayout() const { return m_body; }
    QVBoxLayout* topLayout() const { return m_top; }
    // The sheet name of the export: the page's caption.
    virtual QString exportSheetName() const { return windowTitle(); }
    // Runs a handler; a database or decimal failure reaches the error box instead of the event
    // loop.
    void guarded(const std::function<void()>& work);

private:
    QHBoxLayout* m_toolLayout = nullptr;
    QHBoxLayout* m_body = nullptr;
    QVBoxLayout* m_top = nullptr;
    QVector<FirstScreenColumn> m_firstScreen;
};

class TfrmBaseQueryNotLeftManager : public TfrmBaseQueryManager {
    Q_OBJECT
public:
    using TfrmBaseQueryManager::TfrmBaseQueryManager;
};
