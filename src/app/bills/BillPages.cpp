#include "app/bills/BillPages.h"

#include "app/bills/Unit_CKJHBill.h"
#include "app/bills/Unit_SXCHBill.h"
#include "app/forms/base/PageRegistry.h"

namespace cl {

void registerBillPages(PageRegistry& registry) {
    registry.registerAction(QStringLiteral("mmCKJH"), [](QWidget* w) { TfrmCKJHBill(w).AddRecord(); });
    registry.registerAction(QStringLiteral("mmSXCH"), [](QWidget* w) { TfrmSXCHBill(w).AddRecord(); });
}

} // namespace cl
