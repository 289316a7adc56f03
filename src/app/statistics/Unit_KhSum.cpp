/*
 * Two summary pages over outbound bill headers: TfrmKhSum groups by partner and TfrmEmpSum by
 * handler. Each constructor names its page, adds the audit options and one picker filter, declares
 * its columns, and only then calls StartQueryPage. RefreshRecord hands the date range, the audit
 * scope and the one filter to a cl::accounts query, and PrintRecord runs the page's list report.
 */
#include "app/statistics/Unit_KhSum.h"

#include "app/printing/PrintActions.h"

using namespace cl::accounts;

namespace {

// The four money columns both pages share. Each page also passes BILLQTY in the third list it
// gives setColumns.
const QStringList kAmounts = {QStringLiteral("BILLMONEY"), QStringLiteral("YHMONEY"),
                              QStringLiteral("YSMONEY"), QStringLiteral("GETEDMONEY")};

} // namespace

TfrmKhSum::TfrmKhSum(QWidget* parent) : TfrmAccountQueryPage(parent) {
    setObjectName(QStringLiteral("frmKhSum"));
    setWindowTitle(QStringLiteral("按往来单位统计出库"));
    setModuleName(QStringLiteral("mmkhSum"));
    addAuditOptions();
    addPickerFilter(QStringLiteral("Unit"), QStringLiteral("单位名称"), Source::Partner, false);
    setColumns({{"CUSCODE", "单位编码"},
                {"CUSNAME", "单位名称"},
                {"BILLMONEY", "单据总金额"},
                {"BILLQTY", "送货总数量"},
                {"YHMONEY", "优惠总金额"},
                {"YSMONEY", "应收总金额"},
                {"GETEDMONEY", "已收总金额"}},
               kAmounts, kAmounts + QStringList{QStringLiteral("BILLQTY")});
    StartQueryPage();
}

void TfrmKhSum::RefreshRecord() {
    // The partner filter goes through filterPick, so a picked partner can carry its code; the
    // handler filter of TfrmEmpSum is read as plain text.
    openStatement(partnerSummaryQuery(range(), scope(), filterPick(QStringLiteral("Unit"))),
                  QStringLiteral("按往来单位统计报表出错："));
}

void TfrmKhSum::PrintRecord() {
    printReport(cl::PrintPartnerSum);
}

TfrmEmpSum::TfrmEmpSum(QWidget* parent) : TfrmAccountQueryPage(parent) {
    setObjectName(QStringLiteral("frmEmpSum"));
    setWindowTitle(QStringLiteral("按经手人统计报表"));
    setModuleName(QStringLiteral("mmEmpSum"));
    addAuditOptions();
    addPickerFilter(QStringLiteral("Man"), QStringLiteral("经手人"), Source::Employee, false);
    setColumns({{"BILLMAN", "经手人"},
                {"BILLMONEY", "单据总金额"},
                {"YHMONEY", "优惠总金额"},
                {"YSMONEY", "应收总金额"},
                {"GETEDMONEY", "已收总金额"},
                {"BILLQTY", "送货总数量"}},
               kAmounts, kAmounts + QStringList{QStringLiteral("BILLQTY")});
    StartQueryPage();
}

void TfrmEmpSum::RefreshRecord() {
    openStatement(handlerSummaryQuery(range(), scope(), filterText(QStringLiteral("Man"))),
                  QStringLiteral("按经手人统计报表出错："));
}

void TfrmEmpSum::PrintRecord() {
    printReport(cl::PrintEmployeeSum);
}
