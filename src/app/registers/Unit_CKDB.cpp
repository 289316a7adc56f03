/*
 * Builds the texts for the warehouse transfer register and hands them to the shared register page.
 * The list shows both warehouses and sums the amount and quantity columns. Transfer bills have no
 * partner or settlement, so the page has no settlement options. The page opens TfrmCKDBBill for
 * add, edit and view.
 */
#include "app/registers/Unit_CKDB.h"

#include "app/bills/Unit_CKDBBill.h"

using namespace cl;

RegisterTexts TfrmCKDB::transferTexts() {
    RegisterTexts t;
    t.kind = BillKind::Transfer;
    t.caption = QStringLiteral("仓库调货管理");
    t.pageName = QStringLiteral("frmCKDB");
    t.moduleName = QStringLiteral("mmCKDB");
    t.noRowOnAudit = QStringLiteral("当前没有单据。");
    t.emptyCodeOnView = QStringLiteral("请选择一张单后点查看。");
    // Only BILLMONEY and BILLQTY carry a sum footer; the line columns carry none.
    t.mainColumns = {{"BILLCODE", "单据编码"},     {"DDATE", "业务日期"},
                     {"BILLMAN", "经手人"},        {"BILLNOTE", "摘要说明"},
                     {"ISSH", "审核状态"},         {"ISPRINT", "打印状态"},
                     {"OPERMAN", "操作员"},        {"INPUTDATE", "录入时间"},
                     {"LASTDATE", "最后修改时间"}, {"SHMAN", "审核人"},
                     {"MYBILLCODE", "自定义单号"}, {"OUTCK", "调出仓库"},
                     {"INCK", "调入仓库"},         {"BILLMONEY", "单据金额", true},
                     {"BILLQTY", "单据数量", true}};
    t.lineColumns = {{"SH", "序号"},       {"SPCODE", "商品编码"}, {"SPNAME", "商品名称"},
                     {"SPKG", "规格型号"}, {"SPDW", "计量单位"},   {"SPSN", "条形码"},
                     {"SPCOLOR", "颜色"},  {"SPPINPAI", "品牌"},   {"SPQTY", "数量"},
                     {"SPPRICE", "单价"},  {"SPMONEY", "金额"},    {"SPNOTE", "备注说明"}};
    // The search field names are passed to the query builder in the spelling given here.
    t.searchFields = {{"INCK", "调入仓库"},  {"OUTCK", "调出仓库"},        {"BillCode", "单据编号"},
                      {"BILLMan", "经手人"}, {"MyBillCode", "自定义单号"}, {"BillNote", "摘要说明"}};
    t.makeForm = [](QWidget* parent) { return std::unique_ptr<TfrmBaseBillForm>(new TfrmCKDBBill(parent)); };
    return t;
}

TfrmCKDB::TfrmCKDB(QWidget* parent, const QDate& today) : TfrmBillRegister(transferTexts(), parent, today) {}
