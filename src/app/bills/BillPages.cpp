#include "app/bills/BillPages.h"

#include "app/bills/Unit_CKJHBill.h"
#include "app/forms/base/PageRegistry.h"

namespace cl {

void registerBillPages(PageRegistry& registry) {
    registry.registerAction(QStringLiteral("mmCKJH"), [](QWidget* w) { TfrmCKJHBill(w).AddRecord(); });
    // Outbound bill ("mmSXCH"): registered here by the outbound form.
}

} // namespace cl
