#pragma once
// The report designer: edits a template with the mouse and the keyboard beside a live preview.
#include "report/ReportData.h"
#include "report/ReportModel.h"

class QWidget;

namespace cl {

// Opens the designer on `tpl` with `sample` as the data of its preview. Returns true when the
// user saved changes into `tpl`.
bool DesignReport(QWidget* parent, report::ReportTemplate& tpl, const report::ReportData& sample);

} // namespace cl
