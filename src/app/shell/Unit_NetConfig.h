#pragma once
// "服务器配置程序": the LAN server settings of section Servercfg. Shown after the LAN catalogue
// or account set could not be reached; what it saves is used from the next start on.
#include "data/ProgramDir.h"

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TfrmNetConfig : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 400;
    static constexpr int kCompactHeight = 285;
    static constexpr int kFullHeight = 446;

    explicit TfrmNetConfig(const cl::ProgramDir& dir, QWidget* parent = nullptr);

    // Fills the fields from the settings file (proposals where a key is absent).
    void loadSettings();
    // "更多(&M)...": switches between the compact window (address only) and the full one.
    void btnMoreClick();
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    // "保存(&Y)": checks the fields, writes them and closes the window.
    void btnSaveClick();

    QRadioButton* btnLan = nullptr;
    QLineEdit* edtIP = nullptr;
    QLineEdit* edtPort = nullptr;
    QLineEdit* edtName = nullptr;
    QLineEdit* edtPwd = nullptr;
    QPushButton* btnMore = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void focusField(QLineEdit* edit);

    cl::ProgramDir m_dir;
    QFrame* m_more = nullptr;
    bool m_expanded = false;
};
