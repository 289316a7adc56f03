/*
 * An employee list page configured like the partner page. employeePage fills a Setup for
 * TfrmBaseClassTreeListPage, and the overrides pass listing, the search fields, removal and
 * pinyin-code generation to EmployeeStore and create TfrmEditEmployee. Unlike the partner and
 * product pages, it does not override checkDelete.
 */
#include "app/masterdata/Unit_ZlEmployee.h"

#include "app/masterdata/MasterDataPages.h"
#include "app/masterdata/Unit_EditEmployee.h"
#include "data/stores/Employees.h"

namespace {

TfrmBaseClassTreeListPage::Setup employeePage() {
    TfrmBaseClassTreeListPage::Setup s;
    s.objectName = QStringLiteral("frmZlEmployee");
    s.title = QStringLiteral("员工资料管理");
    s.captionTable = QLatin1String(TfrmZlEmployee::TableName);
    s.moduleName = QLatin1String(TfrmZlEmployee::ModuleName);
    s.classTable = QLatin1String(TfrmZlEmployee::ClassTable);
    s.importWindow = cl::EmployeeImportWindow;
    s.codeColumn = QStringLiteral("EMPCODE");
    s.nameColumn = QStringLiteral("EMPNAME");
    // The code and name columns identify employee rows to the base page.
    s.stateColumn = QStringLiteral("EMPSTATE"); // rows of employees who left are grey
    // The department ID is not shown.
    s.columns = {
        {"EMPCODE", "工号"},      {"EMPNAME", "姓名"},       {"EMPSEX", "性别"},
        {"EMPPHONE", "联系电话"}, {"EMPADDR", "联系地址"},   {"EMPINDATE", "入职日期"},
        {"EMPNOTE", "备注说明"},  {"EMPSTATE", "在职状态"},  {"OPERMAN", "操作员"},
        {"IMCODE", "拼音简码"},   {"INPUTDATE", "录入时间"}, {"LASTDATE", "最后修改时间"},
    };
    // The same empty-list message serves both edit and delete.
    s.noRecordsToEdit = cl::emptext::NoRecords;
    s.noRecordsToDelete = cl::emptext::NoRecords;
    s.askDelete = cl::emptext::AskDelete;
    return s;
}

} // namespace

// employeePage() builds the Setup before the base constructor runs.
TfrmZlEmployee::TfrmZlEmployee(QWidget* parent) : TfrmBaseClassTreeListPage(employeePage(), parent) {}

cl::db::Select TfrmZlEmployee::listQuery(const cl::ListCondition& cond) {
    return cl::EmployeeStore(cl::dm()).listQuery(cond);
}

const QVector<cl::SearchField>& TfrmZlEmployee::searchFields() const {
    return cl::EmployeeStore::searchFields();
}

cl::WriteResult TfrmZlEmployee::removeRecord(const QString& code) {
    return cl::EmployeeStore(cl::dm()).remove(code);
}

cl::WriteResult TfrmZlEmployee::generateImCodes(const QVector<QPair<QString, QString>>& rows) {
    return cl::EmployeeStore(cl::dm()).generateImCodes(rows);
}

std::unique_ptr<TfrmBaseBaseInfoInput> TfrmZlEmployee::createEditDialog() {
    return std::make_unique<TfrmEditEmployee>(this);
}

namespace cl {
// The page is created with new and parented to the given widget.
QWidget* createEmployeePage(QWidget* parent) {
    return new TfrmZlEmployee(parent);
}
} // namespace cl
