#include "app/registers/RegisterPages.h"

#include "app/forms/base/PageRegistry.h"
#include "app/registers/Unit_CKJH.h"
#include "app/registers/Unit_SXCH.h"

namespace cl {

void registerRegisterPages(PageRegistry& registry) {
    registry.registerPage(QStringLiteral("mmSXCH"), [](QWidget* parent) { return new TfrmSXCH(parent); });
    registry.registerPage(QStringLiteral("mmCKJH"), [](QWidget* parent) { return new TfrmCKJH(parent); });
}

} // namespace cl
