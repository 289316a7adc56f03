/*
 * Builds the employee picker on TfrmSelectBase, configuring it entirely through a Setup value:
 * class table, search hint, add dialog and its right, messages and column captions. The
 * constructor fills the class tree and lists every employee. listQuery supplies the base with the
 * employee query for each filter. btnSelectClick stores the current row in m_chosen and sets
 * FIsSelect; pickEmployee runs the window modally, and pick narrows the result to code and name.
 */
#include "app/pickers/Unit_SelectEmp.h"

#include "app/pickers/PickerDialogs.h"
#include "core/Prompter.h"
#include "data/UnitDm.h"
#include "ui/DataGrid.h"

namespace {

// Built as a free function because the Setup must exist before the base constructor runs.
TfrmSelectBase::Setup employeeSetup() {
    TfrmSelectBase::Setup s;
    s.objectName = QStringLiteral("frmSelectEmp");
    s.title = QStringLiteral("员工选择");
    s.classTable = QStringLiteral("ZlEmployeeClass");
    s.placeholder = QStringLiteral("输入编码、名称、联系人、电话等关键字并按回车键搜索");
    s.treeHint = QStringLiteral("右键可进行类别的操作：新增、修改等");
    s.addDialog = cl::NewEmployeeDialog;
    s.addRight = QStringLiteral("mmEmp");
    s.emptyList = QStringLiteral("没有职员信息。");
    s.errorPrefix = QStringLiteral("错误信息：");
    s.columns = {{"EMPCODE", "工号"},          {"EMPNAME", "姓名"},      {"EMPSEX", "性别"},
                 {"EMPPHONE", "电话"},         {"EMPADDR", "地址"},      {"EMPINDATE", "入职日期"},
                 {"EMPNOTE", "备注"},          {"EMPSTATE", "在职状态"}, {"INPUTDATE", "录入时间"},
                 {"LASTDATE", "最后修改时间"}, {"IMCODE", "拼音简码"}};
    return s;
}

} // namespace

TfrmSelectEmp::TfrmSelectEmp(QWidget* parent) : TfrmSelectBase(employeeSetup(), parent) {
    initList();
}

void TfrmSelectEmp::initList() {
    fillTree();
    loadList(cl::pickers::PickerFilter::all());
}

cl::db::Select TfrmSelectEmp::listQuery(const cl::pickers::PickerFilter& filter) {
    return cl::pickers::employeeList(cl::dm().conn(), filter);
}

// A current row is required; the warning text comes from the Setup's emptyList.
void TfrmSelectEmp::btnSelectClick() {
    if (!hasRows() || DBGrid->currentRow() < 0) {
        cl::ShowWarnMsg(m_setup.emptyList);
        return;
    }
    const cl::DataGridModel* m = DBGrid->dataModel();
    const int row = DBGrid->currentRow();
    // The lambda reads any field by name from the fixed current row; PickedEmployee::from decides
    // which fields it takes.
    m_chosen = cl::pickers::PickedEmployee::from([m, row](const QString& f) { return m->value(row, f); });
    FIsSelect = true;
    accept();
}

// Returns false when the window closed without a pick, leaving employee unchanged.
bool TfrmSelectEmp::pickEmployee(QWidget* parent, cl::pickers::PickedEmployee& employee) {
    TfrmSelectEmp frm(parent);
    frm.ShowModal();
    if (!frm.FIsSelect) return false;
    employee = frm.chosen();
    return true;
}

// On false, code and name are left untouched.
bool TfrmSelectEmp::pick(QWidget* parent, QString& code, QString& name) {
    cl::pickers::PickedEmployee e;
    if (!pickEmployee(parent, e)) return false;
    code = e.code;
    name = e.name;
    return true;
}
