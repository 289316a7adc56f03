#include "app/printing/ReportDesigner.h"

#include "app/printing/ReportPreview.h"
#include "report/ReportLayout.h"
#include "ui/ModalRunner.h"

namespace cl {

// Until the designer window is in, the template is shown as it prints and left unchanged.
bool DesignReport(QWidget* parent, report::ReportTemplate& tpl, const report::ReportData& sample) {
    printing::TfrmReportPreview preview(report::LayoutReport(tpl, sample), tpl.name, parent);
    runModal(preview);
    return false;
}

} // namespace cl
