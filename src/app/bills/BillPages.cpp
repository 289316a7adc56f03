#include "app/bills/BillPages.h"

#include "app/bills/Unit_CKDBBill.h"
#include "app/bills/Unit_CKJHBill.h"
#include "app/bills/Unit_KCPDBill.h"
#include "app/bills/Unit_SXCHBill.h"
#include "app/forms/base/PageRegistry.h"

namespace cl {

void registerBillPages(PageRegistry& registry) {
    registry.registerAction(QStringLiteral("mmCKJH"), [](QWidget* w) { TfrmCKJHBill(w).AddRecord(); });
    registry.registerAction(QStringLiteral("mmSXCH"), [](QWidget* w) { TfrmSXCHBill(w).AddRecord(); });
    registry.registerAction(QStringLiteral("mmCKDB"), [](QWidget* w) { TfrmCKDBBill(w).AddRecord(); });
    registry.registerAction(QStringLiteral("mmCKPD"), [](QWidget* w) { TfrmKCPDBill(w).AddRecord(); });
}

} // namespace cl
