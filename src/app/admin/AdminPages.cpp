#include "app/admin/AdminPages.h"

#include "app/admin/Unit_UserManager.h"
#include "app/forms/base/PageRegistry.h"

namespace cl {

void registerAdminPages(PageRegistry& registry) {
    registry.registerPage(QStringLiteral("mmOperMan"),
                          [](QWidget* parent) { return new TfrmUserManager(parent); });
}

} // namespace cl
