#pragma once
// The master-data windows (products, partners, employees, warehouses, type lists) by menu entry,
// and the import windows the list pages' "导入" opens.
#include "app/forms/base/PageKey.h"

namespace cl {
class PageRegistry;
void registerMasterDataPages(PageRegistry& registry);

inline constexpr PageKey ProductsPage{"mmSpInfo"};
inline constexpr PageKey PartnersPage{"mmCustom"};
inline constexpr PageKey EmployeesPage{"mmEmp"};
inline constexpr PageKey WarehousesPage{"mmCkInfo"};
// The type-list window, one entry per list.
inline constexpr PageKey ColorListEntry{"mmColor"};
inline constexpr PageKey BrandListEntry{"mmPinPai"};
inline constexpr PageKey ModelListEntry{"mmSpKG"};
inline constexpr PageKey UnitListEntry{"mmDW"};
inline constexpr PageKey SettlementListEntry{"mmMoneyType"};
inline constexpr PageKey OutboundTypeListEntry{"mmOutType"};
inline constexpr PageKey InboundTypeListEntry{"mmInType"};
// The spreadsheet imports.
inline constexpr PageKey ProductImportWindow{"TfrmExcelToSp"};
inline constexpr PageKey PartnerImportWindow{"TfrmExcelToCustom"};
inline constexpr PageKey EmployeeImportWindow{"TfrmExcelToEmp"};
} // namespace cl
