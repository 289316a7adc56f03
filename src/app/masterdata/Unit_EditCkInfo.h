#pragma once
// The warehouse dialog: add and edit a warehouse, rename one everywhere it is used, and make it
// the default warehouse of new bills.
#include "app/forms/base/UnitBaseBaseInfoInputForm.h"

#include <functional>

class QCheckBox;
class TComboBox;

class TfrmEditCkInfo : public TfrmBaseBaseInfoInput {
    Q_OBJECT
public:
    explicit TfrmEditCkInfo(QWidget* parent = nullptr);

    void AddRecord() override;
    void EditRecord(const QString& ACode) override;
    bool CheckInput() override;
    bool InsertRecord() override;
    bool UpdateRecord() override;

    // "修改名称": renames the warehouse in bills, stock rows and the list, then closes.
    void btnEditCodeClick();
    // The storekeeper's picker button.
    void edtManRightButtonClick();

    // How an employee is picked (the employee selection window unless a test replaces it):
    // true with the chosen employee's name.
    using EmployeePicker = std::function<bool(QWidget* parent, QString& code, QString& name)>;
    void setEmployeePicker(EmployeePicker picker) { m_pickEmployee = std::move(picker); }

    QCheckBox* btnDefault = nullptr; // "设为默认仓库"
    QPushButton* btnEditCode = nullptr;
    QLineEdit* edtAddr = nullptr;
    TButtonedEdit* edtMan = nullptr;
    QLineEdit* edtPhone = nullptr;
    TComboBox* cbbState = nullptr;
    QLineEdit* edtNote = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // When btnDefault is checked the warehouse becomes the default of new bills (settings file
    // and memory); then the box is cleared. Unchecking never clears the setting.
    void applyDefaultWarehouse();

    EmployeePicker m_pickEmployee;
    QLabel* lbAddr = nullptr;
    QLabel* lbMan = nullptr;
    QLabel* lbPhone = nullptr;
    QLabel* lbState = nullptr;
    QLabel* lbNote = nullptr;
};
