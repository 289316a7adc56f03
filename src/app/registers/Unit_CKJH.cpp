/*
 * Builds the texts for the inbound register from the shared partner-bill columns and search fields
 * with their inbound captions. The page opens TfrmCKJHBill.
 */
#include "app/registers/Unit_CKJH.h"

#include "app/bills/Unit_CKJHBill.h"

using namespace cl;

RegisterTexts TfrmCKJH::inboundTexts() {
    RegisterTexts t;
    t.kind = BillKind::Inbound;
    t.caption = QStringLiteral("入库单据管理");
    t.pageName = QStringLiteral("frmCKJH");
    // The flag CKJH chooses which stored captions apply.
    t.captionFlag = QStringLiteral("CKJH");
    t.moduleName = QStringLiteral("mmCKJH");
    t.noRowOnAudit = QStringLiteral("当前没有单据。");
    t.emptyCodeOnView = QStringLiteral("请选择一单后点查看。");
    t.mainColumns = partnerBillMainColumns(true);
    // The inbound line columns include the discount and discounted price, and no line column is
    // summed.
    t.lineColumns = {{"SH", "序号"},           {"SPCODE", "商品编码"}, {"SPNAME", "商品名称"},
                     {"SPKG", "规格型号"},     {"SPDW", "计量单位"},   {"SPSN", "条形码"},
                     {"SPPINPAI", "品牌名称"}, {"SPCOLOR", "颜色"},    {"SPQTY", "数量"},
                     {"SPPRICE", "单价"},      {"JK", "折扣"},         {"JKPRICE", "折后价"},
                     {"SPMONEY", "金额"},      {"SPNOTE", "备注说明"}};
    t.searchFields = partnerBillSearchFields(true);
    t.makeForm = [](QWidget* parent) { return std::unique_ptr<TfrmBaseBillForm>(new TfrmCKJHBill(parent)); };
    return t;
}

TfrmCKJH::TfrmCKJH(QWidget* parent, const QDate& today) : TfrmBillRegister(inboundTexts(), parent, today) {}
