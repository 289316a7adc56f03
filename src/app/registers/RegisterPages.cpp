/*
 * Maps each of the four bill-entry page keys to a factory that builds the matching register window
 * under the parent the registry passes in. No window is constructed here; each lambda runs only
 * when the registry calls it.
 */
#include "app/registers/RegisterPages.h"

#include "app/bills/BillPages.h"
#include "app/forms/base/PageRegistry.h"
#include "app/registers/Unit_CKDB.h"
#include "app/registers/Unit_CKJH.h"
#include "app/registers/Unit_KCPD.h"
#include "app/registers/Unit_SXCH.h"

namespace cl {

void registerRegisterPages(PageRegistry& registry) {
    registry.registerPage(OutboundBillEntry, [](QWidget* parent) { return new TfrmSXCH(parent); });
    registry.registerPage(InboundBillEntry, [](QWidget* parent) { return new TfrmCKJH(parent); });
    registry.registerPage(TransferBillEntry, [](QWidget* parent) { return new TfrmCKDB(parent); });
    registry.registerPage(StockTakeBillEntry, [](QWidget* parent) { return new TfrmKCPD(parent); });
}

} // namespace cl
