#pragma once
// What the bill windows and registers call to print a stored bill: the bill is read by its
// number, laid out with the first visible template of its kind and shown in the preview window.
// When the preview prints it, that bill (by its number) is marked printed.
#include "core/StockRule.h"

#include <QString>

class QWidget;

namespace cl::printing {

// Messages (through the prompt seam): the bill missing "单据不存在，原因：没保存或已被删除。", a
// damaged template "错误信息：...", anything else "打印出错，错误信息：" + reason. Returns true
// when the preview was shown.
bool ShowReport(BillKind kind, const QString& billCode, QWidget* parent = nullptr);

} // namespace cl::printing
