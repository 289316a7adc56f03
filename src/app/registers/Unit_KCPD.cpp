/*
 * Builds the texts for the stock-take register: one warehouse per bill, no partner or settlement,
 * and TfrmKCPDBill as the bill window. No caption flag is set, and the rights module is "mmCKPD",
 * spelled differently from the page name frmKCPD.
 */
#include "app/registers/Unit_KCPD.h"

#include "app/bills/Unit_KCPDBill.h"

using namespace cl;

RegisterTexts TfrmKCPD::stockTakeTexts() {
    RegisterTexts t;
    t.kind = BillKind::StockTake;
    t.caption = QStringLiteral("仓库盘点管理");
    t.pageName = QStringLiteral("frmKCPD");
    t.moduleName = QStringLiteral("mmCKPD");
    t.noRowOnAudit = QStringLiteral("当前没有单据。");
    t.emptyCodeOnView = QStringLiteral("请选择一张单后点查看。");
    // None of the list columns carries a sum footer.
    t.mainColumns = {{"BILLCODE", "单据编码"}, {"DDATE", "业务日期"},        {"BILLMAN", "经手人"},
                     {"BILLNOTE", "摘要说明"}, {"ISSH", "审核状态"},         {"ISPRINT", "打印状态"},
                     {"OPERMAN", "操作员"},    {"INPUTDATE", "录入时间"},    {"LASTDATE", "最后修改时间"},
                     {"SHMAN", "审核人"},      {"MYBILLCODE", "自定义单号"}, {"CKNAME", "盘点仓库"}};
    // Each line shows the system stock, the counted stock and the gain or loss quantity in SPQTY.
    // None of them is summed, and no line column is hidden.
    t.lineColumns = {{"SH", "序号"},           {"SPCODE", "商品编码"},
                     {"SPNAME", "商品名称"},   {"SPKG", "规格型号"},
                     {"SPDW", "计量单位"},     {"SPSN", "条形码"},
                     {"SPCOLOR", "颜色"},      {"SPPINPAI", "品牌名称"},
                     {"SPSYSQTY", "系统库存"}, {"SPPDQTY", "本次实际库存"},
                     {"SPQTY", "损溢数量"},    {"SPNOTE", "备注说明"}};
    t.searchFields = {{"CKNAME", "仓库名称"},
                      {"BillCode", "单据编号"},
                      {"BILLMan", "经手人"},
                      {"MyBillCode", "自定义单号"},
                      {"BillNote", "摘要说明"}};
    t.makeForm = [](QWidget* parent) { return std::unique_ptr<TfrmBaseBillForm>(new TfrmKCPDBill(parent)); };
    return t;
}

TfrmKCPD::TfrmKCPD(QWidget* parent, const QDate& today) : TfrmBillRegister(stockTakeTexts(), parent, today) {}
