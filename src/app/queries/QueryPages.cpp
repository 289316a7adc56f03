#include "app/queries/QueryPages.h"

#include "app/forms/base/PageRegistry.h"
#include "app/queries/Unit_ShowStockWarning.h"
#include "app/queries/Unit_ViewStock.h"

namespace cl {

void registerQueryPages(PageRegistry& registry) {
    registry.registerPage(QStringLiteral("mmViewStock"),
                          [](QWidget* parent) { return new TfrmViewStock(parent); });
    registry.registerAction(StockWarningWindow, [](QWidget* w) { TfrmShowStockWarning(w).ShowModal(); });
}

} // namespace cl
