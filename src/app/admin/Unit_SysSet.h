#pragma once
// "系统设置": the company details of the account set and the options of the settings file, on
// three tabs. Each tab is loaded when it is shown and "保存(&S)" saves only the visible tab; a
// save that succeeds closes the window, one that fails says why and keeps what was entered.
#include "app/forms/base/UnitBaseForm.h"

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
    void saveCompany();
    void saveDecimals();
    void saveOptions();
    QWidget* buildCompanyTab();
    QWidget* buildDecimalsTab();
    QWidget* buildOptionsTab();
    QList<QWidget*> m_pageLabels; // the labels of the hidden rows-per-batch list
};
