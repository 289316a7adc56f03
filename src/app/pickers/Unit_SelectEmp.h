#pragma once
// "员工选择", the employee picker (bill handlers, the warehouse keeper, an operator's employee).
//
//   QString code, name;
//   if (TfrmSelectEmp::pick(this, code, name)) edtMan->setText(name);
//
// Employees in service by class or search word (code, name, phone, address, pinyin initials).
// "       选择       ", a double click or Enter in the grid takes the current row (warning
// "没有职员信息。" on an empty list). "新增" needs the employee list's right (mmEmp). A failed
// query: notice "错误信息：" + the error text.
#include "app/pickers/Unit_SelectBase.h"

class TfrmSelectEmp : public TfrmSelectBase {
    Q_OBJECT
public:
    explicit TfrmSelectEmp(QWidget* parent = nullptr);

    // Shows the picker; true with the chosen employee's code and name (trimmed).
    static bool pick(QWidget* parent, QString& code, QString& name);
    // The same as a record.
    static bool pickEmployee(QWidget* parent, cl::pickers::PickedEmployee& employee);

    void initList();
    void btnSelectClick() override;
    cl::pickers::PickedEmployee chosen() const { return m_chosen; }

protected:
    cl::db::Select listQuery(const cl::pickers::PickerFilter& filter) override;

private:
    cl::pickers::PickedEmployee m_chosen;
};
