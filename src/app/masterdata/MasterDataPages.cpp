/*
 * Maps the master-data menu keys to page factories and actions in a PageRegistry. Four keys open
 * pages, the seven type-list keys open the same picker dialog with different TypeKinds, and the
 * remaining keys show an edit dialog in add mode or an import window modally. Every action builds
 * its dialog on the stack with the widget it is given as parent.
 */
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
    registry.registerPage(ProductsPage, &createProductPage);
    registry.registerPage(PartnersPage, &createPartnerPage);
    registry.registerPage(EmployeesPage, &createEmployeePage);
    registry.registerPage(WarehousesPage, [](QWidget* parent) { return new TfrmZlCkInfo(parent); });
    // typeList turns a TypeKind into an action; kind is captured by value, so each entry passes
    // its own kind as an int to TfrmGroup::Pick.
    const auto typeList = [](TypeKind kind) {
        return PageRegistry::Action([kind](QWidget* w) { TfrmGroup::Pick(w, int(kind)); });
    };
    registry.registerAction(ColorListEntry, typeList(TypeKind::Color));
    registry.registerAction(BrandListEntry, typeList(TypeKind::Brand));
    registry.registerAction(ModelListEntry, typeList(TypeKind::Model));
    registry.registerAction(UnitListEntry, typeList(TypeKind::Unit));
    registry.registerAction(SettlementListEntry, typeList(TypeKind::Settlement));
    registry.registerAction(OutboundTypeListEntry, typeList(TypeKind::OutboundType));
    registry.registerAction(InboundTypeListEntry, typeList(TypeKind::InboundType));
    // The dialogs behind the pickers' "新增".
    registry.registerAction(NewProductDialog, [](QWidget* w) { TfrmEditSp(w).AddRecord(); });
    registry.registerAction(NewPartnerDialog, [](QWidget* w) { TfrmEditCustom(w).AddRecord(); });
    registry.registerAction(NewEmployeeDialog, [](QWidget* w) { TfrmEditEmployee(w).AddRecord(); });
    // ShowModal blocks, so the temporary lives until the import window closes.
    registry.registerAction(ProductImportWindow, [](QWidget* w) { TfrmExcelToSp(w).ShowModal(); });
    registry.registerAction(PartnerImportWindow, [](QWidget* w) { TfrmExcelToCustom(w).ShowModal(); });
    registry.registerAction(EmployeeImportWindow, [](QWidget* w) { TfrmExcelToEmp(w).ShowModal(); });
}

} // namespace cl
