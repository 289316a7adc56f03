#pragma once
// The preview tab of the report designer: the current template laid out with the sample data, one
// page at a time, fitted to the width, with the layout's expression errors above the page.
#include "report/ReportLayout.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;

namespace cl::printing {

class DesignerPreview : public QWidget {
public:
    explicit DesignerPreview(QWidget* parent);

    // Shows `l`, staying on the current page where it still exists.
    void setReport(const report::Layout& l);
    // Shows page `p` (0-based, kept within the pages there are).
    void showPage(int p);

    report::Layout layout;
    int page = 0;
    QPushButton* btnPrior;
    QPushButton* btnNext;
    QLabel* lbPage;
    QLabel* lbErrors;
    QScrollArea* scroll;
    QLabel* view;
};

} // namespace cl::printing
