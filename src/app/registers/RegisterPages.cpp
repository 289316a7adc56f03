#include "app/registers/RegisterPages.h"

#include "app/forms/base/PageRegistry.h"
#include "app/registers/Unit_CKDB.h"
#include "app/registers/Unit_CKJH.h"
#include "app/registers/Unit_KCPD.h"
#include "app/registers/Unit_SXCH.h"

namespace cl {

void registerRegisterPages(PageRegistry& registry) {
    registry.registerPage(QStringLiteral("mmSXCH"), [](QWidget* parent) { return new TfrmSXCH(parent); });
    registry.registerPage(QStringLiteral("mmCKJH"), [](QWidget* parent) { return new TfrmCKJH(parent); });
    registry.registerPage(QStringLiteral("mmCKDB"), [](QWidget* parent) { return new TfrmCKDB(parent); });
    registry.registerPage(QStringLiteral("mmCKPD"), [](QWidget* parent) { return new TfrmKCPD(parent); });
}

} // namespace cl
