#pragma once
// The employee dialog: adds and edits an employee (a handler named on bills), with automatic
// numbers "E" + five digits, the department picker on ZlEmployeeClass, the pinyin initials of the
// name and the choice of the default handler of new bills. The number can be changed by typing
// while editing; a number that exists already is refused by the database and said so.
#include "app/forms/base/UnitBaseBaseInfoInputForm.h"

#include "data/stores/Employees.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class TComboBox;

class TfrmEditEmployee : public TfrmBaseBaseInfoInput {
    Q_OBJECT
public:
    explicit TfrmEditEmployee(QWidget* parent = nullptr);

    void AddRecord() override;
    void EditRecord(const QString& ACode) override;
    bool CheckInput() override;
    bool InsertRecord() override;
    bool UpdateRecord() override;

    // "工号自动编码" clicked: as the partner dialog's "自动编码".
    void btnAutoCodeClick();
    // The department picker of edtClass.
    void edtClassRightButtonClick();

    cl::EmployeeInput input() const;
    // The number of the employee being edited, as it was read (empty when adding).
    QString editedCode() const override { return m_code; }

    QCheckBox* btnDefault = nullptr; // "设为单据的默认经手人"
    QCheckBox* btnAutoCode = nullptr;
    QLineEdit* edtName = nullptr;
    TComboBox* cbbSex = nullptr;
    TComboBox* cbbState = nullptr;
    TButtonedEdit* edtClass = nullptr;
    QDateEdit* dDate = nullptr;
    QLineEdit* edtIMCode = nullptr;
    QLineEdit* edtPhone = nullptr;
    QLineEdit* edtAddr = nullptr;
    QPlainTextEdit* mmNote = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void focusField(cl::InputField field) override;

    QString m_code;
    QLabel* lbName = nullptr;
    QLabel* lbSex = nullptr;
    QLabel* lbState = nullptr;
    QLabel* lbClass = nullptr;
    QLabel* lbDate = nullptr;
    QLabel* lbIMCode = nullptr;
    QLabel* lbPhone = nullptr;
    QLabel* lbAddr = nullptr;
    QLabel* lbNote = nullptr;
};
