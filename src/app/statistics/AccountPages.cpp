#include "app/forms/base/PageRegistry.h"
#include "app/statistics/StatisticsPages.h"
#include "app/statistics/Unit_KhSum.h"
#include "app/statistics/Unit_SpLR.h"
#include "app/statistics/Unit_XSCount.h"
#include "app/statistics/Unit_YsGetCount.h"

namespace cl {

void registerAccountPages(PageRegistry& registry) {
    registry.registerPage(QStringLiteral("mmXSCount"),
                          [](QWidget* parent) { return new TfrmXSCount(parent); });
    registry.registerPage(QStringLiteral("mmCKCount"),
                          [](QWidget* parent) { return new TfrmCKCount(parent); });
    registry.registerPage(QStringLiteral("mmkhsum"), [](QWidget* parent) { return new TfrmKhSum(parent); });
    registry.registerPage(QStringLiteral("mmEmpSum"), [](QWidget* parent) { return new TfrmEmpSum(parent); });
    registry.registerPage(QStringLiteral("mmYs"), [](QWidget* parent) { return new TfrmYsGetCount(parent); });
    registry.registerPage(QStringLiteral("mmYf"), [](QWidget* parent) { return new TfrmYfGetCount(parent); });
    registry.registerPage(QStringLiteral("mmSpLR"), [](QWidget* parent) { return new TfrmSpLR(parent); });
    registry.registerPage(QStringLiteral("mmBillLR"),
                          [](QWidget* parent) { return new TfrmBillLRSum(parent); });
}

} // namespace cl
