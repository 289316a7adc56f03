#pragma once
// The base of the bill registers (outbound, inbound, transfer, stock-take).
//
// TfrmBaseDataManager: the tool bar, the pop-up menu of the main grid, the "更多" menu and the eight
// bill operations (all empty here).
//
//   ttBar      btnAdd "      新建      ", btnMod, btnDel, btnView, btnRefresh, btnExcel, btnPrint,
//              btnSh "审核", btnNoSh "去审", btnSet "更多" (drops down MoreMenu), btnClose
//   PopupMenu  N1 新增单据 Ctrl+A, N2 修改单据 Ctrl+M, N3 删除单据 Ctrl+D, N4 查看单据, N5 刷新单据 |
//              N7 导出EXCEL文件, N8 打印报表 | N15 审核当前单据 Ctrl+S, N16 去审当前单据 Ctrl+O |
//              N18 关闭当前窗口; each item (and its short cut) acts only while its button is enabled,
//              so rights set on the buttons govern the menu too
//   MoreMenu   N9 表格列设置, mmDefault 恢复默认表格列宽度
//
// A double click on the main grid views the bill when btnView is usable. Any failure escaping an
// operation is shown in the error box.
//
// TfrmBaseDataLeftManager adds the search panel on the left (year list, month list, date range,
// search field and text, exact match, audit-state options), the line grid under the main grid,
// the criteria (FSearchObj) and the search shell around SearchRecord. Unaudited bills (ISSH false)
// are drawn in red. The derived register supplies the statement, the search fields and the bill
// operations.
#include "app/forms/base/ToolBarHelpers.h"
#include "app/forms/base/UnitBaseBaseInfoLeftManager.h"
#include "app/forms/base/UnitBaseManagerForm.h"
#include "data/bills/RegisterQueries.h"

#include <QDate>
#include <QHash>
#include <QKeySequence>

class QAbstractButton;
class QAction;
class QCheckBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTabWidget;
class QVBoxLayout;

using cl::bills::TBillState;

class TfrmBaseDataManager : public TfrmBaseManager {
    Q_OBJECT
public:
    explicit TfrmBaseDataManager(QWidget* parent = nullptr);
    ~TfrmBaseDataManager() override;

    // The bill operations, in slot order; empty here.
    virtual void AddRecord();
    virtual void EditRecord();
    virtual void DelRecord();
    virtual void ViewRecord();
    virtual void RefreshRecord();
    virtual void PrintRecord();
    virtual void ConfirRecord();
    virtual void CancelRecord();

    void btnExcelClick(); // ToExcel with the main grid and the page's caption
    void N9Click();       // column settings of the main grid, names editable
    void mmDefaultClick();

    // Runs `action` when the button is enabled and visible; the rule of the pop-up menu and the
    // short cuts. Returns whether it ran.
    bool runIfUsable(QAbstractButton* button, const std::function<void()>& action);
    // Runs an operation and shows any failure that escapes it in the error box.
    static void guarded(const std::function<void()>& action);

    QFrame* ttBar = nullptr;
    QToolButton* btnAdd = nullptr;
    QToolButton* btnMod = nullptr;
    QToolButton* btnDel = nullptr;
    QToolButton* btnView = nullptr;
    QToolButton* btnRefresh = nullptr;
    QToolButton* btnExcel = nullptr;
    QToolButton* btnPrint = nullptr;
    QToolButton* btnSh = nullptr;
    QToolButton* btnNoSh = nullptr;
    QToolButton* btnSet = nullptr;
    QToolButton* btnClose = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* N1 = nullptr;
    QAction* N2 = nullptr;
    QAction* N3 = nullptr;
    QAction* N4 = nullptr;
    QAction* N5 = nullptr;
    QAction* N7 = nullptr;
    QAction* N8 = nullptr;
    QAction* N15 = nullptr;
    QAction* N16 = nullptr;
    QAction* N18 = nullptr;
    QMenu* MoreMenu = nullptr;
    QAction* N9 = nullptr;
    QAction* mmDefault = nullptr;
    cl::DataGrid* DBGridMain = nullptr;

protected:
    // The area under the tool bar: the derived base puts the panel and the grids in it.
    QWidget* bodyArea() const { return m_body; }
    QVBoxLayout* bodyLayout() const { return m_bodyLayout; }

private:
    QAction* addMenuItem(const char* name, const QString& caption, const QKeySequence& shortcut,
                         QAbstractButton* button, const std::function<void()>& action);

    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
    cl::ButtonFollowers m_followers{this};
};

// The register's current criteria.
struct TSearchObj {
    QString FBeginDate; // "yyyy-MM-dd"
    QString FEndDate;
    QString FFieldName;
    QString FFieldValue;
    bool FLike = false;
    TBillState FBs = TBillState::bsAll;
};

class TfrmBaseDataLeftManager : public TfrmBaseDataManager {
    Q_OBJECT
public:
    explicit TfrmBaseDataLeftManager(QWidget* parent = nullptr);
    ~TfrmBaseDataLeftManager() override;

    // Appends the register's search fields to cbbField with AddField; empty here.
    virtual void FillComboBoxField();
    // Rebuilds and reopens the register's list for the criteria; empty here.
    virtual void SearchRecord(const QString& ABeginDate, const QString& AEndDate, const QString& AFieldName,
                              const QString& AFieldValue, bool ALike, TBillState ABs);

    // The search shell: SearchRecord with the stored criteria (the progress window is shown by
    // the list's loading; failures propagate).
    void RunSearch();
    // The panel's handlers.
    void btnSearchClick();
    void yearChosen(const QString& item);
    void monthChosen(const QString& item);
    void setBillState(TBillState bs); // the three radio buttons

    // The date range a year or month item gives; false for an unknown item. `today` and
    // `storedBegin` as the lists read them.
    static bool yearRange(const QString& item, const QDate& today, const QDate& storedBegin, QDate& begin,
                          QDate& end);
    static bool monthRange(const QString& item, const QDate& storedBegin, QDate& begin, QDate& end);

    void AddField(const QString& enName, const QString& chName);
    TFieldObj fieldObj(int index) const;
    // Every search field the register offers (FEnName), for checking a field name.
    QStringList searchFieldNames();

    const TSearchObj& searchObj() const { return FSearchObj; }
    // The stored criteria as the data layer takes them.
    cl::bills::RegisterCriteria criteria() const;

    static QString dateText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
    static QDate textDate(const QString& s) { return QDate::fromString(s, QStringLiteral("yyyy-MM-dd")); }

    QTabWidget* pgLeft = nullptr;
    QWidget* stLeft = nullptr;
    QListWidget* lsbYear = nullptr;
    QListWidget* lsbMonth = nullptr;
    QDateEdit* dt1 = nullptr;
    QDateEdit* dt2 = nullptr;
    TComboBox* cbbField = nullptr;
    QLineEdit* edtKey = nullptr;
    QCheckBox* cbxLike = nullptr;
    QPushButton* btnSearch = nullptr;
    QGroupBox* grpOptions = nullptr;
    QRadioButton* btnShed = nullptr;
    QRadioButton* btnNotSh = nullptr;
    QRadioButton* btnAll = nullptr;
    cl::DataGrid* DBGridDetail = nullptr;
    QSplitter* splGrids = nullptr;

protected:
    // Adds a radio button to the option group (derived registers add their own).
    QRadioButton* addOption(const char* name, const QString& caption);
    // The page's opening: criteria for the current month, "今年" and the month selected, then
    // the search. Called by the derived register's constructor once it is complete; `today` is
    // the date the page opens on.
    void startSearch(const QDate& today = QDate::currentDate());

    TSearchObj FSearchObj;

private:
    void selectListItem(QListWidget* list, const QString& text);
    void showDates();
    bool m_settingLists = false;
};
