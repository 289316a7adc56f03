#pragma once
// "新增操作员" / "修改操作员": the operator dialog of the operator manager. An operator is made
// from an employee (code and name); the checks and the writes belong to cl::OperatorStore. Enter
// moves to the next field.
#include "app/forms/base/UnitBaseForm.h"
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfrmEditUser : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmEditUser(QWidget* parent = nullptr);
    // Shows the dialog modally for a new operator (empty code) or for the operator with this
    // code; true when it was saved.
    static bool execute(QWidget* parent = nullptr, const QString& code = QString());

    // Modes: a new operator (the default), or the operator with this code (false when there is
    // none; the reason has been shown).
    void setNew();
    bool setEdit(const QString& code);
    bool isNew() const { return m_isNew; }
    QString userCode() const { return m_code; }

    // The employee chosen in the picker: a new operator takes code and name, an existing one
    // only the name.
    void setEmployee(const QString& empCode, const QString& empName);
    // The pick button: runs the employee picker.
    void btnSelEmpClick();
    // "保存(&S)".
    void btnSaveClick();

    // The employee picker; the stand-in list unless a test replaces it.
    using EmployeePicker = std::function<bool(QWidget* parent, QString& code, QString& name)>;
    void setEmployeePicker(EmployeePicker picker) { m_pickEmployee = std::move(picker); }

    // Whether a typed character may go into a password box.
    static bool isPasswordChar(QChar c);

    QLineEdit* edtEmp = nullptr;
    QPushButton* btnSelEmp = nullptr;
    QLineEdit* edtPwd1 = nullptr;
    QLineEdit* edtPwd2 = nullptr;
    QComboBox* cbbState = nullptr;
    QComboBox* cbbWenTi = nullptr;
    QLineEdit* edtDaan = nullptr;
    QPlainTextEdit* edtNote = nullptr;
    QLabel* lbTip = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnExit = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_isNew = true;
    QString m_code;
    EmployeePicker m_pickEmployee;
};
