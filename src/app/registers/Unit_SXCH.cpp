/*
 * Holds the column and search-field lists that the outbound and inbound registers share, and
 * builds the outbound register's texts from them. A single flag switches the captions that differ
 * between the two directions, such as receivable against payable, the invoice, the stock type and
 * the warehouse. The outbound page opens TfrmSXCHBill, sums quantity and amount on its lines, and
 * hides the line sequence column.
 */
#include "app/registers/Unit_SXCH.h"

#include "app/bills/Unit_SXCHBill.h"

using namespace cl;

namespace {

// The list columns the outbound and inbound registers share; `in` gives the inbound captions.
QVector<RegisterColumn> partnerBillColumns(bool in) {
    // The sum footers are on the amount, quantity, discount, receivable or payable, received or
    // paid, and outstanding columns. The ISOVER column shows the settlement state that the
    // settlement options filter on.
    return {{"BILLCODE", "单据编号"},
            {"DDATE", "业务日期"},
            {"BILLMAN", "经手人"},
            {"CUSCODE", "单位编码"},
            {"CUSNAME", "单位名称"},
            {"CUSADDR", "联系地址"},
            {"CUSPHONE", "联系电话"},
            {"CUSMAN", "联系人"},
            {"DBILLCODE", "订单号"},
            {"BILLMONEY", "单据金额", true},
            {"BILLQTY", "单据数量", true},
            {"YHMONEY", "优惠金额", true},
            {"YSMONEY", in ? "应付金额" : "应收金额", true},
            {"GETEDMONEY", in ? "已付金额" : "已收金额", true},
            {"BILLNOTE", "摘要说明"},
            {"ISSH", "审核状态"},
            {"ISPRINT", "打印状态"},
            {"OPERMAN", "操作员"},
            {"INPUTDATE", "录入时间"},
            {"LASTDATE", "最后修改时间"},
            {"FPCODE", in ? "发票号码" : "发票编码"},
            {"SHMAN", "审核人"},
            {"MONEYTYPE", "结算方式"},
            {"SHTYPE", in ? "入库类型" : "出库类型"},
            {"ISOVER", "结算状态"},
            {"MYBILLCODE", "自定义单号"},
            {"CKNAME", in ? "收货仓库" : "发货仓库"},
            {"NOGET", in ? "未付金额" : "未收金额", true}};
}

} // namespace

namespace cl {
// Of these search fields, only the SHTYPE caption depends on the direction.
QVector<TFieldObj> partnerBillSearchFields(bool in) {
    return {{"CKNAME", "仓库名称"},
            {"BillCode", "单据编号"},
            {"BILLMan", "经手人"},
            {"CusName", "单位名称"},
            {"CusCode", "单位编码"},
            {"CusMan", "联系人"},
            {"CusPhone", "联系电话"},
            {"CusAddr", "联系地址"},
            {"DBillCode", "订单号"},
            {"MyBillCode", "自定义单号"},
            {"SHTYPE", in ? "入库类型" : "出库类型"},
            {"BillNote", "摘要说明"},
            {"MoneyType", "结算方式"}};
}
// Public entry point for the inbound page; it returns the same list as the local helper.
QVector<RegisterColumn> partnerBillMainColumns(bool in) {
    return partnerBillColumns(in);
}
} // namespace cl

RegisterTexts TfrmSXCH::outboundTexts() {
    RegisterTexts t;
    t.kind = BillKind::Outbound;
    t.caption = QStringLiteral("出库单据管理");
    t.pageName = QStringLiteral("frmSXCH");
    t.captionFlag = QStringLiteral("SXCH");
    t.moduleName = QStringLiteral("mmSXCH");
    t.noRowOnAudit = QStringLiteral("当前没有出库单据。");
    t.emptyCodeOnView = QStringLiteral("请选择一张出库单后点查看。");
    // The local helper is called directly here, which gives the same list as
    // partnerBillMainColumns(false).
    t.mainColumns = partnerBillColumns(false);
    t.lineColumns = {{"SH", "序号"},
                     {"SPCODE", "商品编码"},
                     {"SPNAME", "商品名称"},
                     {"SPKG", "规格型号"},
                     {"SPDW", "计量单位"},
                     {"SPPINPAI", "品牌名称"},
                     {"SPCOLOR", "颜色"},
                     {"SPSN", "条形码"},
                     {"SPQTY", "数量", true},
                     {"SPPRICE", "单价"},
                     {"JK", "折扣"},
                     {"JKPRICE", "折后价"},
                     {"SPMONEY", "金额", true},
                     {"SPNOTE", "备注说明"}};
    // SH is still selected by the lines query but kept hidden in the grid.
    t.hiddenLineColumns = {QStringLiteral("SH")};
    t.searchFields = partnerBillSearchFields(false);
    t.makeForm = [](QWidget* parent) { return std::unique_ptr<TfrmBaseBillForm>(new TfrmSXCHBill(parent)); };
    return t;
}

TfrmSXCH::TfrmSXCH(QWidget* parent, const QDate& today) : TfrmBillRegister(outboundTexts(), parent, today) {}
