#include "app/masterdata/MasterDataPages.h"

#include "app/forms/base/PageRegistry.h"
#include "app/masterdata/Unit_EditCustom.h"
#include "app/masterdata/Unit_EditEmployee.h"
#include "app/masterdata/Unit_EditSp.h"
#include "app/masterdata/Unit_ExcelTo.h"
#include "app/masterdata/Unit_KgPinPaiColor.h"
#include "app/masterdata/Unit_ZlCkInfo.h"
#include "app/masterdata/Unit_ZlCustom.h"
#include "app/masterdata/Unit_ZlEmployee.h"
#include "app/masterdata/Unit_ZlSp.h"
#include "app/pickers/PickerDialogs.h"
#include "data/stores/TypeLists.h"

#include <QWidget>

namespace cl {

void registerMasterDataPages(PageRegistry& registry) {
    registry.registerPage(QStringLiteral("mmSpInfo"), &createProductPage);
    registry.registerPage(QStringLiteral("mmCustom"), &createPartnerPage);
    registry.registerPage(QStringLiteral("mmEmp"), &createEmployeePage);
    registry.registerPage(QStringLiteral("mmCkInfo"),
                          [](QWidget* parent) { return new TfrmZlCkInfo(parent); });
    const auto typeList = [](TypeKind kind) {
        return PageRegistry::Action([kind](QWidget* w) { TfrmGroup::Pick(w, int(kind)); });
    };
    registry.registerAction(QStringLiteral("mmColor"), typeList(TypeKind::Color));
    registry.registerAction(QStringLiteral("mmPinPai"), typeList(TypeKind::Brand));
    registry.registerAction(QStringLiteral("mmSpKG"), typeList(TypeKind::Model));
    registry.registerAction(QStringLiteral("mmDW"), typeList(TypeKind::Unit));
    registry.registerAction(QStringLiteral("mmMoneyType"), typeList(TypeKind::Settlement));
    registry.registerAction(QStringLiteral("mmOutType"), typeList(TypeKind::OutboundType));
    registry.registerAction(QStringLiteral("mmInType"), typeList(TypeKind::InboundType));
    // The dialogs behind the pickers' "新增".
    registry.registerAction(NewProductDialog, [](QWidget* w) { TfrmEditSp(w).AddRecord(); });
    registry.registerAction(NewPartnerDialog, [](QWidget* w) { TfrmEditCustom(w).AddRecord(); });
    registry.registerAction(NewEmployeeDialog, [](QWidget* w) { TfrmEditEmployee(w).AddRecord(); });
    registry.registerAction(TfrmZlSp::ImportWindow, [](QWidget* w) { TfrmExcelToSp(w).ShowModal(); });
    registry.registerAction(TfrmZlCustom::ImportWindow, [](QWidget* w) { TfrmExcelToCustom(w).ShowModal(); });
    registry.registerAction(TfrmZlEmployee::ImportWindow, [](QWidget* w) { TfrmExcelToEmp(w).ShowModal(); });
}

} // namespace cl
