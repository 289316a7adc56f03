#pragma once
// "导入报表格式": asks for the name of a new template and the file to read it from. "导入" checks,
// with information boxes: the name empty "请输入报表格式名称。"; the file empty "请选择格式文件。";
// the name taken (by a template of any kind) "已存在该格式名称，请重新输入另外一个名称。"; the
// file gone "选择的格式文件已不存在，请重新选择。"; otherwise the window closes as confirmed.
#include "app/forms/base/UnitBaseForm.h"

class QLineEdit;
class QPushButton;
class QToolButton;

namespace cl::printing {

class TfrmImPortReport : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmImPortReport(QWidget* parent = nullptr);

    void btnPickClick();   // the file dialog
    void btnImportClick(); // "导入"

    // After the window closed as confirmed: the trimmed name and the file.
    QString reportName() const;
    QString fileName() const;

    QLineEdit* edtName = nullptr;     // "输入格式名称"
    QLineEdit* edtFileName = nullptr; // "选择格式文件"
    QToolButton* btnPick = nullptr;
    QPushButton* btnImport = nullptr; // "导入"
    QPushButton* btnClose = nullptr;  // "关闭"
};

} // namespace cl::printing
