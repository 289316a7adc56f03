#pragma once
// "系统设置": the company details of the account set and the options of the settings file, on
// three tabs. Each tab is loaded when it is first shown and keeps what was entered while the
// window is open; "保存(&S)" saves only the visible tab. A save that succeeds closes the window,
// one that fails says why and keeps what was entered. Closing (also after a save) while another
// tab holds changes that were not saved asks first; answered "否", the window stays on that tab.
// A backup folder that does not exist is offered to be created when the options are saved.
#include "app/forms/base/UnitBaseForm.h"

#include <QHash>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

class TfrmSysSet : public TfrmBase {
    Q_OBJECT
public:
    enum Tab { TabCompany, TabDecimals, TabOptions };

    explicit TfrmSysSet(QWidget* parent = nullptr);
    // Shows the window modally.
    static void execute(QWidget* parent = nullptr);

    // Loads the tab from the database or the settings file.
    void loadTab(int tab);
    // The tabs whose controls differ from what was loaded or last saved.
    QList<int> unsavedTabs() const;
    // Closing ("关闭(&C)", Esc, the window's close button, the program's exit): asks before
    // unsaved changes are lost.
    bool askToLeave() override;
    // "保存(&S)".
    void btnSaveClick();
    // "...": the folder picker of the backup folder.
    void btnAutoDirClick();
    // Fills the input-method list, keeping the choice it shows.
    void fillImeList();

    QTabWidget* MainPage = nullptr;
    // 公司信息
    QLineEdit *edtName = nullptr, *edtAddr = nullptr, *edtMan = nullptr, *edtPhone = nullptr,
              *edtFax = nullptr, *edtEmail = nullptr, *edtYB = nullptr, *edtURL = nullptr, *edtNote = nullptr;
    // 小数点设置
    TComboBox *cbbPrice = nullptr, *cbbCnt = nullptr, *cbbMoney = nullptr;
    // 系统参数
    QCheckBox *btnUpUser = nullptr, *btnOpMan = nullptr, *btnOutPriceInCos = nullptr,
              *btnInPriceInCos = nullptr, *btnStockTip = nullptr, *btnShowZero = nullptr,
              *btnShowWarning = nullptr, *btnState = nullptr, *btnSameName = nullptr, *btnSameKg = nullptr,
              *btnSavedPopPrint = nullptr, *btnSaveAndSh = nullptr, *btnSpAutoCode = nullptr,
              *btnEmpAutoCode = nullptr, *btnCusAutoCode = nullptr, *btnPage = nullptr;
    TComboBox *cbbFontSize = nullptr, *cbbPage = nullptr, *cbbDefaultUI = nullptr, *cbbIme = nullptr;
    QLineEdit* edtAutoDir = nullptr;
    QPushButton* btnAutoDir = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;

private:
    // The loaded tab once (later visits keep what was entered).
    void showTab(int tab);
    // What the tab's controls hold, to compare with what was loaded.
    QStringList tabValues(int tab) const;
    // After a save of `tab`: closes unless another tab's changes would be lost and the operator
    // keeps them.
    void savedAndClose(int tab);
    // The backup folder exists, or the operator had it created.
    bool backupFolderReady(const QString& folder);
    void saveCompany();
    void saveDecimals();
    void saveOptions();
    QWidget* buildCompanyTab();
    QWidget* buildDecimalsTab();
    QWidget* buildOptionsTab();
    QList<QWidget*> m_pageLabels; // the labels of the hidden rows-per-batch list
    QHash<int, QStringList> m_loaded; // per loaded tab: its values as loaded or last saved
};
