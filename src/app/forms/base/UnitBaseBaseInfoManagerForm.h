#pragma once
// The master-data list page: tool bar, grid, pop-up menu and the six record operations that the
// derived pages override (all empty here).
//
//   ttBar      btnClass " 分类操作 ", btnAdd, btnMod, btnDel, btnView (hidden), btnRefresh,
//              btnExcel, btnPrint (hidden, disabled), btnSet "更多" (drops down MoreMenu), btnClose
//   PopupMenu  N1..N7, N12 on the grid; each item (and its short cut) acts only while its tool bar
//              button is enabled and visible, so rights set on the buttons govern the menu too
//   MoreMenu   N8 "表格列设置", mmDefault "恢复默认表格列宽度"; pages append their own items
//   Panel1     the grid DBGrid (inside the splitter splMain: pages with a tree put it on the left
//              with addLeftPane)
//
// A double click on the grid edits when btnMod is enabled and visible. The first show runs
// FormShow (pages refresh and start there). A derived page sets its component name, caption,
// captionTable() and moduleName() in its constructor and overrides the record operations.
#include "app/forms/base/ToolBarHelpers.h"
#include "app/forms/base/UnitBaseManagerForm.h"

#include <QKeySequence>

class QAbstractButton;
class QAction;
class QFrame;
class QHBoxLayout;
class QMenu;
class QSplitter;
class QVBoxLayout;

class TfrmBaseBaseInfoManager : public TfrmBaseManager {
    Q_OBJECT
public:
    explicit TfrmBaseBaseInfoManager(QWidget* parent = nullptr);
    ~TfrmBaseBaseInfoManager() override;

    // The record operations; AWhere is empty (all records) or a condition beginning with
    // " WHERE ", whose values are bound from AParams (":p1", ...).
    virtual void AddRecord();
    virtual void EditRecord();
    virtual void DelRecord();
    virtual void ViewRecord();
    virtual void RefreshRecord(const QString& AWhere, const QVariantMap& AParams = {});
    virtual void PrintRecord();

    // What the buttons and menu items do (the guard included for the menu items).
    void btnExcelClick(); // ToExcel with the grid and the trimmed page caption
    void N8Click();       // column settings for the grid, names editable
    void mmDefaultClick();
    // Runs `action` when the button is enabled and visible (in the page); the rule of the pop-up
    // menu. Returns whether it ran.
    bool runIfUsable(QAbstractButton* button, const std::function<void()>& action);

    // The pop-up item of a tool bar button (N1 for btnAdd, ...), or nullptr.
    QAction* menuItemFor(QAbstractButton* button) const;
    // A menu item that acts only while `button` is usable (a batch change follows btnMod): while
    // its menu is open it shows disabled when the button is disabled or hidden, and triggering
    // it otherwise does nothing. The pop-up items follow their buttons this way.
    void followButton(QAction* item, QAbstractButton* button, const std::function<void()>& action);
    // Shows every item that follows a button enabled exactly when the button is usable.
    void updateMenuItemStates();

    QMenu* PopupMenu = nullptr;
    QAction* N1 = nullptr;  // "新增记录" Ctrl+A
    QAction* N2 = nullptr;  // "修改记录" Ctrl+M
    QAction* N3 = nullptr;  // "删除记当" Ctrl+D
    QAction* N4 = nullptr;  // "查看记录"
    QAction* N5 = nullptr;  // "刷新记录"
    QAction* N6 = nullptr;  // "导出EXCEL文件" Ctrl+E
    QAction* N7 = nullptr;  // "打印报表" (hidden)
    QAction* N12 = nullptr; // "关闭当前窗口"
    QFrame* Panel1 = nullptr;
    cl::DataGrid* DBGrid = nullptr;
    QFrame* ttBar = nullptr;
    QToolButton* btnClass = nullptr;
    QToolButton* btnAdd = nullptr;
    QToolButton* btnMod = nullptr;
    QToolButton* btnDel = nullptr;
    QToolButton* btnView = nullptr;
    QToolButton* btnRefresh = nullptr;
    QToolButton* btnExcel = nullptr;
    QToolButton* btnPrint = nullptr;
    QToolButton* btnSet = nullptr;
    QToolButton* btnClose = nullptr;
    QMenu* MoreMenu = nullptr;
    QAction* N8 = nullptr;        // "表格列设置"
    QAction* mmDefault = nullptr; // "恢复默认表格列宽度"

protected:
    // Runs once, on the first show; the page refreshes and starts here. Failures are the
    // page's to report.
    virtual void FormShow();
    void showEvent(QShowEvent* event) override;

    // Puts a pane (a class tree) left of the grid area, behind a splitter.
    void addLeftPane(QWidget* pane, int width = 200);
    // The grid area (above the grid the search bar of the pages that have one).
    QWidget* gridArea() const { return m_gridArea; }
    QVBoxLayout* gridAreaLayout() const { return m_gridAreaLayout; }
    // The tool bar's layout (pages insert buttons of their own).
    QHBoxLayout* toolBarLayout() const { return m_toolLayout; }

    // Runs a record operation and reports any failure that escapes it in the error box, so
    // that no failure leaves a window's event handler.
    static void guarded(const std::function<void()>& action);

private:
    QAction* addMenuItem(const char* name, const QString& caption, const QKeySequence& shortcut,
                         QAbstractButton* button, const std::function<void()>& action);

    QSplitter* m_splMain = nullptr;
    QWidget* m_gridArea = nullptr;
    QVBoxLayout* m_gridAreaLayout = nullptr;
    QHBoxLayout* m_toolLayout = nullptr;
    cl::ButtonFollowers m_followers{this};
    bool m_shown = false;
};

// A master-data list page without a search bar.
class TfrmBaseBaseInfoNotLeftManager : public TfrmBaseBaseInfoManager {
    Q_OBJECT
public:
    using TfrmBaseBaseInfoManager::TfrmBaseBaseInfoManager;
};
