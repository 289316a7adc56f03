#include "app/queries/QueryPages.h"

#include "app/forms/base/PageRegistry.h"
#include "app/queries/Unit_BillLineReports.h"
#include "app/queries/Unit_InOutReports.h"
#include "app/queries/Unit_ShowStockWarning.h"
#include "app/queries/Unit_ViewStock.h"

namespace cl {

void registerQueryPages(PageRegistry& registry) {
    registry.registerPage(QStringLiteral("mmViewStock"),
                          [](QWidget* parent) { return new TfrmViewStock(parent); });
    registry.registerPage(QStringLiteral("mmJXCDetail"),
                          [](QWidget* parent) { return new TfrmInOutDetail(parent); });
    registry.registerPage(QStringLiteral("mmInOutDetailByUnit"),
                          [](QWidget* parent) { return new TfrmInOutDetailByUnit(parent); });
    registry.registerPage(QStringLiteral("mmJXCSUM"),
                          [](QWidget* parent) { return new TfrmInOutSum(parent); });
    registry.registerPage(QStringLiteral("mmSXCHDetail"),
                          [](QWidget* parent) { return new TfrmSXCHDetail(parent); });
    registry.registerPage(QStringLiteral("mmCKJHDetail"),
                          [](QWidget* parent) { return new TfrmCKJHDetail(parent); });
    registry.registerPage(QStringLiteral("mmKCPDDetail"),
                          [](QWidget* parent) { return new TfrmKCPDDetail(parent); });
    registry.registerPage(QStringLiteral("mmCKDBDetail"),
                          [](QWidget* parent) { return new TfrmCKDBDetail(parent); });
    registry.registerAction(StockWarningWindow, [](QWidget* w) { TfrmShowStockWarning(w).ShowModal(); });
}

} // namespace cl
