#include "app/printing/PrintService.h"

#include "app/printing/BillReports.h"
#include "app/printing/ReportPreview.h"
#include "core/Prompter.h"
#include "data/UnitDm.h"
#include "ui/ModalRunner.h"

namespace cl::printing {

namespace {
QString errorText(const std::exception& e) {
    if (const auto* db = dynamic_cast<const db::DbError*>(&e)) return db->message();
    if (const auto* d = dynamic_cast<const DecimalError*>(&e)) return d->message();
    return QString::fromUtf8(e.what());
}
} // namespace

bool ShowReport(BillKind kind, const QString& billCode, QWidget* parent) {
    const QString code = billCode.trimmed();
    report::Layout layout;
    QString error;
    bool ok = false;
    try {
        ProgressScope progress(QStringLiteral("正在载入模版文件..."));
        ok = layoutBill(dm(), dm().company(), kind, code, {}, &layout, &error);
    } catch (const std::exception& e) {
        error = errorText(e);
    }
    if (!ok) {
        if (error == BillMissingText || error.startsWith(QStringLiteral("错误信息：")))
            ShowErrorMsg(error);
        else if (error == NoTemplateText)
            ShowInfoMsg(error);
        else
            ShowErrorMsg(QStringLiteral("打印出错，错误信息：") + error);
        return false;
    }
    TfrmReportPreview preview(layout, code, parent);
    QObject::connect(&preview, &TfrmReportPreview::printed, &preview,
                     [kind, code] { markPrinted(dm(), kind, code); });
    runModal(preview);
    return true;
}

} // namespace cl::printing
