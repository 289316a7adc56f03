/*
 * The business-partner picker. partnerSetup fills the base's Setup with the partner table's class
 * tree, search hint, "新增" dialog key and right, messages and column titles. The constructor fills
 * the tree and lists every active partner. listQuery hands each filter to partnerList.
 * btnSelectClick copies the current row into m_chosen, and pick returns it.
 */
#include "app/pickers/Unit_SelectCustom.h"

#include "app/pickers/PickerDialogs.h"
#include "core/Prompter.h"
#include "data/UnitDm.h"
#include "ui/DataGrid.h"

namespace {

// Columns are given in grid order as field name and title; "新增" opens the partner dialog and needs
// the mmCustom right.
TfrmSelectBase::Setup partnerSetup() {
    TfrmSelectBase::Setup s;
    s.objectName = QStringLiteral("frmSelectCustom");
    s.title = QStringLiteral("往来单位选择");
    s.classTable = QStringLiteral("ZlCustomClass");
    s.placeholder = QStringLiteral("输入编码、名称、联系人、电话等关键字并按回车键搜索");
    s.treeHint = QStringLiteral("右键可进行类别的操作：新增、修改等");
    s.addDialog = cl::NewPartnerDialog;
    s.addRight = QStringLiteral("mmCustom");
    s.emptyList = QStringLiteral("没有客户信息。");
    s.errorPrefix = QStringLiteral("错误提示：");
    s.columns = {{"CUSCODE", "编码"},       {"CUSNAME", "名称"},          {"CUSADDR", "联系地址"},
                 {"CUSPHONE", "电话"},      {"CUSEMAIL", "邮箱"},         {"CUSURL", "网站"},
                 {"CUSFAX", "传真"},        {"CUSNOTE", "备注说明"},      {"CUSBANK", "开户行"},
                 {"CUSACCNO", "开户帐号"},  {"CUSTAXNO", "税号"},         {"CUSSTATE", "使用状态"},
                 {"INPUTDATE", "录入时间"}, {"LASTDATE", "最后修改时间"}, {"CUSMAN", "联系人"},
                 {"IMCODE", "拼音简码"}};
    return s;
}

} // namespace

TfrmSelectCustom::TfrmSelectCustom(QWidget* parent) : TfrmSelectBase(partnerSetup(), parent) {
    initList();
}

void TfrmSelectCustom::initList() {
    fillTree();
    loadList(cl::pickers::PickerFilter::all());
}

cl::db::Select TfrmSelectCustom::listQuery(const cl::pickers::PickerFilter& filter) {
    return cl::pickers::partnerList(cl::dm().conn(), filter);
}

void TfrmSelectCustom::btnSelectClick() {
    // An empty list, or no current row, only warns; the window stays open and FIsSelect stays
    // false.
    if (!hasRows() || DBGrid->currentRow() < 0) {
        cl::ShowWarnMsg(m_setup.emptyList);
        return;
    }
    const cl::DataGridModel* m = DBGrid->dataModel();
    const int row = DBGrid->currentRow();
    // The lambda reads any field of the chosen row by name; it captures the model pointer and the
    // row number by value.
    m_chosen = cl::pickers::PickedPartner::from([m, row](const QString& f) { return m->value(row, f); });
    FIsSelect = true;
    accept();
}

// The window is modal and on the stack. partner is written only when the operator chose, so a
// false return leaves it as it was.
bool TfrmSelectCustom::pick(QWidget* parent, cl::pickers::PickedPartner& partner) {
    TfrmSelectCustom frm(parent);
    frm.ShowModal();
    if (!frm.FIsSelect) return false;
    partner = frm.chosen();
    return true;
}
