/*
 * A partner list page whose layout and behaviour come from TfrmBaseClassTreeListPage, configured
 * by the Setup that partnerPage builds. The overrides pass listing, the search fields, the delete
 * check, removal and pinyin-code generation to PartnerStore, and create TfrmEditCustom for
 * editing. Each override builds a new PartnerStore on cl::dm() for its one call.
 */
#include "app/masterdata/Unit_ZlCustom.h"

#include "app/masterdata/MasterDataPages.h"
#include "app/masterdata/Unit_EditCustom.h"
#include "data/stores/Partners.h"

namespace {

TfrmBaseClassTreeListPage::Setup partnerPage() {
    TfrmBaseClassTreeListPage::Setup s;
    s.objectName = QStringLiteral("frmZlCustom");
    s.title = QStringLiteral("往来单位资料管理");
    s.captionTable = QLatin1String(TfrmZlCustom::TableName);
    s.moduleName = QLatin1String(TfrmZlCustom::ModuleName);
    s.classTable = QLatin1String(TfrmZlCustom::ClassTable);
    // The import window id is handed to the base page along with the rest of the Setup.
    s.importWindow = cl::PartnerImportWindow;
    s.codeColumn = QStringLiteral("CUSCODE");
    s.nameColumn = QStringLiteral("CUSNAME");
    // The code and name columns are given by name, and the state column drives the greying of
    // rows.
    s.stateColumn = QStringLiteral("CUSSTATE"); // rows of disabled partners are grey
    s.treeHint = cl::custext::TreeHint;
    // The class, the amounts and the spare columns are not shown.
    s.columns = {
        {"CUSCODE", "编码"},       {"CUSNAME", "名称"},          {"CUSADDR", "联系地址"},
        {"CUSPHONE", "联系电话"},  {"CUSEMAIL", "电子邮箱"},     {"CUSURL", "公司网址"},
        {"CUSFAX", "传真号码"},    {"CUSNOTE", "备注说明"},      {"CUSBANK", "开户行名称"},
        {"CUSACCNO", "开户账号"},  {"CUSTAXNO", "税号"},         {"CUSSTATE", "状态"},
        {"INPUTDATE", "录入时间"}, {"LASTDATE", "最后修改时间"}, {"OPERMAN", "操作员"},
        {"CUSMAN", "联系人"},      {"IMCODE", "拼音简码"},
    };
    // Separate texts are used for "nothing to edit", "nothing to delete" and the delete question.
    s.noRecordsToEdit = cl::custext::NoRecordsToEdit;
    s.noRecordsToDelete = cl::custext::NoRecordsToDelete;
    s.askDelete = cl::custext::AskDelete;
    return s;
}

} // namespace

// partnerPage() runs in the initializer list, so the complete Setup is ready when the base
// constructor uses it.
TfrmZlCustom::TfrmZlCustom(QWidget* parent) : TfrmBaseClassTreeListPage(partnerPage(), parent) {}

cl::db::Select TfrmZlCustom::listQuery(const cl::ListCondition& cond) {
    return cl::PartnerStore(cl::dm()).listQuery(cond);
}

const QVector<cl::SearchField>& TfrmZlCustom::searchFields() const {
    return cl::PartnerStore::searchFields();
}

cl::Outcome TfrmZlCustom::checkDelete(const QString& code) {
    return cl::PartnerStore(cl::dm()).checkDelete(code);
}

cl::WriteResult TfrmZlCustom::removeRecord(const QString& code) {
    return cl::PartnerStore(cl::dm()).remove(code);
}

cl::WriteResult TfrmZlCustom::generateImCodes(const QVector<QPair<QString, QString>>& rows) {
    return cl::PartnerStore(cl::dm()).generateImCodes(rows);
}

std::unique_ptr<TfrmBaseBaseInfoInput> TfrmZlCustom::createEditDialog() {
    return std::make_unique<TfrmEditCustom>(this);
}

namespace cl {
// The page is created with new and parented to the given widget.
QWidget* createPartnerPage(QWidget* parent) {
    return new TfrmZlCustom(parent);
}
} // namespace cl
