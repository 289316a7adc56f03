#pragma once
// "修改当前用户密码": the logged-in operator changes his own password. Enter moves to the next
// field, as in every window of the program.
#include "app/forms/base/UnitBaseForm.h"

class QLineEdit;
class QPushButton;

class TfrmModPWD : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmModPWD(QWidget* parent = nullptr);
    // Shows the window modally; true when the password was changed.
    static bool execute(QWidget* parent = nullptr);

    // "保存(&S)".
    void btnSaveClick();

    QLineEdit* edtUserName = nullptr; // read-only: the session operator
    QLineEdit* edtOldPwd = nullptr;
    QLineEdit* edtNewPwd = nullptr;
    QLineEdit* edtNewPwd2 = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;
};
