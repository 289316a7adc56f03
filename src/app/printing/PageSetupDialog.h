#pragma once
#include "report/ReportModel.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QRadioButton;

namespace cl::printing {

// Page setup (页面设置): paper, orientation and margins in millimetres. "确定" refuses margins that
// leave nothing printable; then `apply`, when given, is asked, and when it refuses its reason is
// shown and the window stays open.
class TfrmPageSetup : public QDialog {
    Q_OBJECT
public:
    using Apply = std::function<bool(const report::PageSetup&, QString*)>;
    explicit TfrmPageSetup(const report::PageSetup& page, Apply apply = {}, QWidget* parent = nullptr);
    report::PageSetup pageSetup() const;

    QComboBox* cbPaper = nullptr;
    QDoubleSpinBox* spWidth = nullptr;
    QDoubleSpinBox* spHeight = nullptr;
    QRadioButton* rbPortrait = nullptr;
    QRadioButton* rbLandscape = nullptr;
    QDoubleSpinBox* spLeft = nullptr;
    QDoubleSpinBox* spTop = nullptr;
    QDoubleSpinBox* spRight = nullptr;
    QDoubleSpinBox* spBottom = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    void accept() override;

private:
    Apply m_apply;
};

} // namespace cl::printing
