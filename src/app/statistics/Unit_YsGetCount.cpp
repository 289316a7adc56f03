/*
 * One page serves receivables or payables, chosen by m_kind. The constructor sets the names, a
 * notice and a partner filter, then columns whose keys are the same for both kinds and whose
 * captions switch between receivable and payable wording. RefreshRecord passes the kind, the range
 * and the partner to openAmountsQuery, and PrintRecord runs the receivables or the payables
 * report.
 */
#include "app/statistics/Unit_YsGetCount.h"

#include "app/printing/PrintActions.h"

using namespace cl::accounts;

TfrmYsGetCount::TfrmYsGetCount(cl::BillKind kind, QWidget* parent)
    : TfrmAccountQueryPage(parent), m_kind(kind) {
    const bool out = kind == cl::BillKind::Outbound;
    setObjectName(out ? QStringLiteral("frmYsGetCount") : QStringLiteral("frmYfGetCount"));
    setWindowTitle(out ? QStringLiteral("应收款统计") : QStringLiteral("应付款统计"));
    setModuleName(out ? QStringLiteral("mmYs") : QStringLiteral("mmYf"));
    addNotice(QStringLiteral("提醒：未审核单据不在统计范围内"), "lbNotice");
    // The last argument is true here, unlike the partner filters of the count and summary pages.
    addPickerFilter(QStringLiteral("Unit"), QStringLiteral("对方单位"), Source::Partner, true);
    const QStringList amounts = {QStringLiteral("BILLMONEY"), QStringLiteral("YHMONEY"),
                                 QStringLiteral("YSMONEY"), QStringLiteral("GETEDMONEY"),
                                 QStringLiteral("NOGETMONEY")};
    if (out)
        setColumns({{"CUSCODE", "单位编码"},
                    {"CUSNAME", "单位名称"},
                    {"BILLMONEY", "单据总金额"},
                    {"YHMONEY", "优惠总金额"},
                    {"YSMONEY", "应收总金额"},
                    {"GETEDMONEY", "已收总金额"},
                    {"NOGETMONEY", "未收总金额"}},
                   amounts, amounts);
    else
        setColumns({{"CUSCODE", "单位编码"},
                    {"CUSNAME", "单位名称"},
                    {"BILLMONEY", "单据总金额"},
                    {"YHMONEY", "优惠总金额"},
                    {"YSMONEY", "应付总金额"},
                    {"GETEDMONEY", "已付总金额"},
                    {"NOGETMONEY", "未付总金额"}},
                   amounts, amounts);
    StartQueryPage();
}

void TfrmYsGetCount::RefreshRecord() {
    // No audit options are added and no scope is passed; the notice above states that unaudited
    // bills are left out.
    openStatement(openAmountsQuery(m_kind, range(), filterPick(QStringLiteral("Unit"))),
                  m_kind == cl::BillKind::Outbound ? QStringLiteral("统计应收款时发生错误：")
                                                   : QStringLiteral("统计应付款时发生错误："));
}

void TfrmYsGetCount::PrintRecord() {
    printReport(m_kind == cl::BillKind::Outbound ? cl::PrintReceivables : cl::PrintPayables);
}
