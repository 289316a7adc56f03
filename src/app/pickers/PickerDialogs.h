#pragma once
// The master-data dialogs that the pickers' "新增" opens. The dialogs live in the master-data
// windows, which build on the pickers, so a picker reaches them through the page registry: the
// master-data folder registers one action per dialog under these names (the action runs the
// dialog for a new record over the window it is given). Until one is registered, "新增" says
// that the window cannot be opened.
#include <QString>

namespace cl {

inline const QString NewProductDialog = QStringLiteral("TfrmEditSp.new");
inline const QString NewPartnerDialog = QStringLiteral("TfrmEditCustom.new");
inline const QString NewEmployeeDialog = QStringLiteral("TfrmEditEmployee.new");

} // namespace cl
