/*
 * Registers one action per bill kind. Each action builds that kind's window on the stack, parented
 * to the widget the registry passes, and calls AddRecord on it, so the window lives only for that
 * call.
 */
#include "app/bills/BillPages.h"

#include "app/bills/Unit_CKDBBill.h"
#include "app/bills/Unit_CKJHBill.h"
#include "app/bills/Unit_KCPDBill.h"
#include "app/bills/Unit_SXCHBill.h"
#include "app/forms/base/PageRegistry.h"

namespace cl {

void registerBillPages(PageRegistry& registry) {
    registry.registerAction(InboundBillEntry, [](QWidget* w) { TfrmCKJHBill(w).AddRecord(); });
    registry.registerAction(OutboundBillEntry, [](QWidget* w) { TfrmSXCHBill(w).AddRecord(); });
    registry.registerAction(TransferBillEntry, [](QWidget* w) { TfrmCKDBBill(w).AddRecord(); });
    registry.registerAction(StockTakeBillEntry, [](QWidget* w) { TfrmKCPDBill(w).AddRecord(); });
}

} // namespace cl
