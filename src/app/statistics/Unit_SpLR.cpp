/*
 * Two profit pages over audited outbound bills. TfrmSpLR lists bill lines with cost and profit,
 * filtered on product columns, class, partner and handler, which lineFilter gathers. TfrmBillLRSum
 * lists whole bills, filtered on partner and handler. Both pages hide the print button, show a
 * notice about unaudited bills and set their columns before calling StartQueryPage. Each
 * RefreshRecord passes the date range and the filters to a cl::accounts query; neither page adds
 * audit options, so no scope is passed.
 */
#include "app/statistics/Unit_SpLR.h"

#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QToolButton>

using namespace cl::accounts;

TfrmSpLR::TfrmSpLR(QWidget* parent) : TfrmAccountQueryPage(parent) {
    setObjectName(QStringLiteral("frmSpLR"));
    setWindowTitle(QStringLiteral("商品利润明细"));
    setModuleName(QStringLiteral("mmSpLR"));
    setCaptionTable(QStringLiteral("ZLSPINFO"));
    // Hidden because TfrmSpLR has no PrintRecord override.
    btnPrint->setVisible(false);
    addNotice(QStringLiteral("未审核单据不在统计范围内"), "lbNotice");
    addPickerFilter(QStringLiteral("SpCode"), QStringLiteral("货品编码"), Source::SpCode, false);
    addPickerFilter(QStringLiteral("SpName"), QStringLiteral("货品名称"), Source::SpName, false);
    addPickerFilter(QStringLiteral("kg"), QStringLiteral("货品规格"), Source::SpKg, false);
    // The filter is keyed "kg", but its check box is named btnSpKg, as on TfrmXSCount.
    filter(QStringLiteral("kg")).box->setObjectName(QStringLiteral("btnSpKg"));
    addPickerFilter(QStringLiteral("PinPai"), QStringLiteral("品牌名称"), Source::SpPinPai, false);
    addPickerFilter(QStringLiteral("Color"), QStringLiteral("颜色名称"), Source::SpColor, false);
    addPickerFilter(QStringLiteral("Sn"), QStringLiteral("条形码"), Source::SpSn, false);
    // Only the class filter passes true as the last argument here; lineFilter reads it back
    // through filterClass into classId.
    addPickerFilter(QStringLiteral("Class"), QStringLiteral("商品类别"), Source::SpClass, true);
    addPickerFilter(QStringLiteral("Unit"), QStringLiteral("单位名称"), Source::Partner, false);
    addPickerFilter(QStringLiteral("Man"), QStringLiteral("经手人"), Source::Employee, false);
    setColumns({{"DDATE", "业务日期"},     {"BILLCODE", "单据编号"}, {"SPCODE", "商品编码"},
                {"SPNAME", "商品名称"},    {"SPKG", "规格型号"},     {"SPDW", "计量单位"},
                {"SPPINPAI", "品牌名称"},  {"SPCOLOR", "颜色名称"},  {"SPSN", "条形码"},
                {"SPQTY", "送货数量"},     {"SPPRICE", "商品单价"},  {"JK", "折扣"},
                {"JKPRICE", "折后单价"},   {"SPMONEY", "送货金额"},  {"MYPRICE", "成本单价"},
                {"SPINMONEY", "成本金额"}, {"MYMONEY", "商品利润"},  {"CUSCODE", "客户编码"},
                {"CUSNAME", "客户名称"},   {"BILLMAN", "经手人"}},
               {QStringLiteral("SPQTY"), QStringLiteral("SPMONEY"), QStringLiteral("SPINMONEY"),
                QStringLiteral("MYMONEY")},
               {QStringLiteral("SPQTY"), QStringLiteral("JK"), QStringLiteral("SPMONEY"),
                QStringLiteral("SPINMONEY"), QStringLiteral("MYMONEY")});
    StartQueryPage();
}

LineFilter TfrmSpLR::lineFilter() const {
    LineFilter f;
    f.spCode = filterText(QStringLiteral("SpCode"));
    // SpName and the partner go through filterPick, which yields a code or a text; the other
    // product columns and the handler are read as plain text.
    f.spName = filterPick(QStringLiteral("SpName"));
    f.spKg = filterText(QStringLiteral("kg"));
    f.spPinPai = filterText(QStringLiteral("PinPai"));
    f.spColor = filterText(QStringLiteral("Color"));
    f.spSn = filterText(QStringLiteral("Sn"));
    f.classId = filterClass(QStringLiteral("Class"));
    f.cusName = filterPick(QStringLiteral("Unit"));
    f.billMan = filterText(QStringLiteral("Man"));
    return f;
}

void TfrmSpLR::RefreshRecord() {
    // When the query fails, the method returns at once and the column kind below is left
    // untouched.
    if (!openStatement(lineProfitQuery(range(), lineFilter()), QStringLiteral("生成商品利润明细出错：")))
        return;
    // The cost price is a price.
    cl::DataGridModel* m = DBGrid->dataModel();
    // columnOf gives a negative index when the loaded result has no MYPRICE column, so the kind is
    // set only when that column exists; this runs after the query has filled the model.
    const int cost = m->columnOf(QStringLiteral("MYPRICE"));
    if (cost >= 0) m->setColumnKind(cost, cl::GridValueKind::Price);
}

TfrmBillLRSum::TfrmBillLRSum(QWidget* parent) : TfrmAccountQueryPage(parent) {
    setObjectName(QStringLiteral("frmBillLRSum"));
    setWindowTitle(QStringLiteral("整张出库单利润统计"));
    setModuleName(QStringLiteral("mmBillLR"));
    // The captions of the outbound bills ("应收金额"), not those of the inbound ones kept in the same table.
    setCaptionTable(QStringLiteral("BUSBILL"), QStringLiteral("SXCH"));
    // TfrmBillLRSum has no PrintRecord override either, so its print button is hidden too.
    btnPrint->setVisible(false);
    addNotice(QStringLiteral("提醒：未审核单据不在统计范围内\n\n            利润=应收金额-成本金额"),
              "lbNotice");
    addPickerFilter(QStringLiteral("Unit"), QStringLiteral("单位名称"), Source::Partner, false);
    addPickerFilter(QStringLiteral("Man"), QStringLiteral("经手人"), Source::Employee, false);
    // The same five money columns go to both lists given to setColumns.
    const QStringList amounts = {QStringLiteral("BILLMONEY"), QStringLiteral("YHMONEY"),
                                 QStringLiteral("YSMONEY"), QStringLiteral("SPINMONEY"),
                                 QStringLiteral("MYMONEY")};
    setColumns({{"BILLCODE", "单据编号"},
                {"DDATE", "业务日期"},
                {"CUSCODE", "单位编码"},
                {"CUSNAME", "单位名称"},
                {"BILLMAN", "经手人"},
                {"BILLMONEY", "单据金额"},
                {"YHMONEY", "优惠金额"},
                {"YSMONEY", "应收金额"},
                {"SPINMONEY", "成本金额"},
                {"MYMONEY", "整单利润"}},
               amounts, amounts);
    StartQueryPage();
}

void TfrmBillLRSum::RefreshRecord() {
    // Only the range, the picked partner and the typed handler reach billProfitQuery. No audit
    // scope is passed, which matches the notice that unaudited bills are left out.
    openStatement(
        billProfitQuery(range(), filterPick(QStringLiteral("Unit")), filterText(QStringLiteral("Man"))),
        QStringLiteral("生成出库单利润报表错误："));
}
