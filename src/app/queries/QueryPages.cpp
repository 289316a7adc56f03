/*
 * Registers every query page with the page registry under its key, each as a factory that builds
 * the page on the given parent. The stock warning list is registered as an action instead.
 */
#include "app/queries/QueryPages.h"

#include "app/forms/base/PageRegistry.h"
#include "app/queries/Unit_BillLineReports.h"
#include "app/queries/Unit_InOutReports.h"
#include "app/queries/Unit_ShowStockWarning.h"
#include "app/queries/Unit_ViewStock.h"

namespace cl {

void registerQueryPages(PageRegistry& registry) {
    registry.registerPage(ViewStockPage, [](QWidget* parent) { return new TfrmViewStock(parent); });
    registry.registerPage(InOutDetailPage, [](QWidget* parent) { return new TfrmInOutDetail(parent); });
    registry.registerPage(InOutDetailByUnitPage,
                          [](QWidget* parent) { return new TfrmInOutDetailByUnit(parent); });
    registry.registerPage(InOutSumPage, [](QWidget* parent) { return new TfrmInOutSum(parent); });
    registry.registerPage(OutboundLinesPage, [](QWidget* parent) { return new TfrmSXCHDetail(parent); });
    registry.registerPage(InboundLinesPage, [](QWidget* parent) { return new TfrmCKJHDetail(parent); });
    registry.registerPage(StockTakeLinesPage, [](QWidget* parent) { return new TfrmKCPDDetail(parent); });
    registry.registerPage(TransferLinesPage, [](QWidget* parent) { return new TfrmCKDBDetail(parent); });
    // The warning window lives on the stack and is destroyed when ShowModal returns, so nothing
    // from it outlives the call.
    registry.registerAction(StockWarningWindow, [](QWidget* w) { TfrmShowStockWarning(w).ShowModal(); });
}

} // namespace cl
