/*
 * Registers one factory for each of the eight account statistics page keys. Each factory builds a
 * new page of the matching class under the parent it is given.
 */
#include "app/forms/base/PageRegistry.h"
#include "app/statistics/StatisticsPages.h"
#include "app/statistics/Unit_KhSum.h"
#include "app/statistics/Unit_SpLR.h"
#include "app/statistics/Unit_XSCount.h"
#include "app/statistics/Unit_YsGetCount.h"

namespace cl {

// The keys are the constants of StatisticsPages.h. Each lambda is captureless, so every call
// builds a fresh page.
void registerAccountPages(PageRegistry& registry) {
    registry.registerPage(OutboundCountPage, [](QWidget* parent) { return new TfrmXSCount(parent); });
    registry.registerPage(InboundCountPage, [](QWidget* parent) { return new TfrmCKCount(parent); });
    registry.registerPage(PartnerSumPage, [](QWidget* parent) { return new TfrmKhSum(parent); });
    registry.registerPage(EmployeeSumPage, [](QWidget* parent) { return new TfrmEmpSum(parent); });
    registry.registerPage(ReceivablesPage, [](QWidget* parent) { return new TfrmYsGetCount(parent); });
    registry.registerPage(PayablesPage, [](QWidget* parent) { return new TfrmYfGetCount(parent); });
    registry.registerPage(LineProfitPage, [](QWidget* parent) { return new TfrmSpLR(parent); });
    registry.registerPage(BillProfitPage, [](QWidget* parent) { return new TfrmBillLRSum(parent); });
}

} // namespace cl
