#pragma once
// Works the report window of a bill print while it lives (through the modal-window seam): the
// window previews its first template and the preview says it was printed, as the operator's
// "打印" in the preview would. Notes the bill number of every print job; any other dialog goes to
// the runner installed before. Header only, for the window tests that link the printing folder.
#include "app/printing/ReportPreview.h"
#include "app/printing/Unit_BillReport.h"
#include "ui/ModalRunner.h"

#include <QPushButton>
#include <QStringList>

namespace cltest {

class PrintScript {
public:
    PrintScript() : m_scope([this](QDialog& d) { return run(d); }) {}

    QStringList jobs; // bill number of each report window opened

private:
    int run(QDialog& d) {
        if (auto* w = qobject_cast<cl::printing::TfrmBillReport*>(&d)) {
            jobs << w->job().billCode;
            w->btnYes->click();
            return w->result();
        }
        if (auto* preview = qobject_cast<cl::printing::TfrmReportPreview*>(&d)) {
            Q_EMIT preview->printed();
            return 0;
        }
        return m_scope.runPrevious(d);
    }

    cl::ScopedDialogRunner m_scope;
};

} // namespace cltest
