#pragma once
// "服务器配置程序": the connection mode and the LAN server settings of section Servercfg. Opened
// from the account-set window ("服务器设置") and after the LAN catalogue or account set could not
// be reached; what it saves is used from the next start on. The work behind the buttons (testing
// a server, writing the settings) is in data/LanSetup.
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
    static constexpr int kWidth = 440;
    static constexpr int kCompactHeight = 285;
    static constexpr int kFullHeight = 620;

    explicit TfrmNetConfig(const cl::ProgramDir& dir, QWidget* parent = nullptr);

    // Fills the fields from the settings file (the program's defaults where a key is absent) and
    // selects the stored mode.
    void loadSettings();
    // "更多(&M)...": switches between the compact window (address only) and the full one.
    void btnMoreClick();
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    // "测试连接(&T)": asks the service and opens the server's catalogue with the login typed.
    void btnTestClick();
    // "保存(&Y)": 单机版 and 云版 write the mode (云版 after its key window); 局域网服务器 checks
    // the fields, tests the connection (a failure asks whether to keep the settings anyway),
    // writes mode and keys and closes the window.
    void btnSaveClick();

    QRadioButton* btnLocal = nullptr;
    QRadioButton* btnLan = nullptr;
    QRadioButton* btnYun = nullptr;
    QLineEdit* edtIP = nullptr;
    QLineEdit* edtPort = nullptr;
    QLineEdit* edtName = nullptr;
    QLineEdit* edtPwd = nullptr;
    QLineEdit* edtServicePort = nullptr;
    QLineEdit* edtServiceKey = nullptr;
    QLabel* lbModeHint = nullptr;
    QPushButton* btnMore = nullptr;
    QPushButton* btnTest = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void focusField(QLineEdit* edit);
    void modeChanged();
    // The checks of the LAN fields, in their fixed order; false (warning shown, field focused) on the first gap.
    bool checkLanFields();
    void saveLan();
    void saveLocal();
    void saveCloud();

    cl::ProgramDir m_dir;
    QFrame* m_more = nullptr;
    bool m_expanded = false;
};
