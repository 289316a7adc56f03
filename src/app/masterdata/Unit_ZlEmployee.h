#pragma once
// "员工资料管理": the employee list page, with the department tree (ZlEmployeeClass) on the left
// and the search bar above the grid. Rights module "mmEmp", captions of table ZLEMPLOYEE, layout
// file frmZlEmployee.
#include "app/forms/base/UnitBaseClassTreeListPage.h"

class TfrmZlEmployee : public TfrmBaseClassTreeListPage {
    Q_OBJECT
public:
    static constexpr const char* ModuleName = "mmEmp";
    static constexpr const char* TableName = "ZLEMPLOYEE";
    static constexpr const char* ClassTable = "ZlEmployeeClass";

    explicit TfrmZlEmployee(QWidget* parent = nullptr);

protected:
    // No delete check: bills keep the handler's name, so an employee named on bills may go.
    cl::db::Select listQuery(const cl::ListCondition& cond) override;
    const QVector<cl::SearchField>& searchFields() const override;
    cl::WriteResult removeRecord(const QString& code) override;
    cl::WriteResult generateImCodes(const QVector<QPair<QString, QString>>& rows) override;
    std::unique_ptr<TfrmBaseBaseInfoInput> createEditDialog() override;
};

namespace cl {
// The page the main window shows for "mmEmp".
QWidget* createEmployeePage(QWidget* parent);
} // namespace cl
