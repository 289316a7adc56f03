#pragma once
// "云端服务器配置": the access key of cloud mode (key UKEY of section Servercfg). Shown after the
// cloud catalogue or account set could not be reached; the key is used from the next start on.
#include "data/ProgramDir.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TfrmYunConfig : public QDialog {
    Q_OBJECT
public:
    explicit TfrmYunConfig(const cl::ProgramDir& dir, QWidget* parent = nullptr);

    // "保存配置": writes the key without line breaks, trimmed, and closes the window.
    void btnSaveClick();

    QPlainTextEdit* edtKey = nullptr;
    QPushButton* btnSave = nullptr;

private:
    cl::ProgramDir m_dir;
};
