#pragma once
// "员工资料管理": the employee list page, with the department tree (ZlEmployeeClass) on the left
// and the search bar above the grid. Rights module "mmEmp", captions of table ZLEMPLOYEE, layout
// file frmZlEmployee.
#include "app/UnitBaseBaseInfoLeftManager.h"

#include "data/Products.h"

#include <functional>

class QTreeWidget;
class TfrmEditEmployee;

class TfrmZlEmployee : public TfrmBaseBaseInfoLeftManager {
    Q_OBJECT
public:
    static constexpr const char* ModuleName = "mmEmp";
    static constexpr const char* TableName = "ZLEMPLOYEE";
    static constexpr const char* ClassTable = "ZlEmployeeClass";
    // The registry entry of the employee import window that "导入" opens.
    static constexpr const char* ImportWindow = "TfrmExcelToEmp";

    explicit TfrmZlEmployee(QWidget* parent = nullptr);

    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void ViewRecord() override; // not offered: does nothing
    // A blank condition lists every employee; otherwise the condition (with its bound values).
    void RefreshRecord(const QString& AWhere, const QVariantMap& AParams = {}) override;
    void FillFieldList() override;
    void BuildSearch(const QString& AFieldName, const QString& AKey, bool AExact) override;

    // Lists the employees the condition selects (the last condition is kept for the refresh
    // after a dialog wrote). False when the list could not be read (the error was shown).
    bool refreshList(const cl::ListCondition& cond);
    // Fills the class tree again; the root is selected and every employee listed.
    void reloadTree();
    // The tree's current node changed: its department and sub-departments, or all for the root.
    void tvClassChange();
    // "分类操作": the class dialog on the departments, then the tree again.
    void btnClassClick();
    // "导入": the employee import window, then all employees again.
    void btnImportClick();
    // "生成拼音简码" over every employee listed.
    void N9Click();

    // The employee number of the grid's current row (trimmed; empty when there is none).
    QString currentCode() const;

    QTreeWidget* tvClass = nullptr;
    QMenu* TreePopup = nullptr;
    QAction* N16 = nullptr; // "刷新类别"
    QAction* N9 = nullptr;  // "生成拼音简码"

protected:
    void FormShow() override;
    void InitGridColumns(cl::DataGrid* grid) override;

private:
    bool hasRows() const;
    void runDialog(const std::function<void(TfrmEditEmployee&)>& operation);

    cl::ListCondition m_cond;
};

namespace cl {
// The page the main window shows for "mmEmp".
QWidget* createEmployeePage(QWidget* parent);
} // namespace cl
