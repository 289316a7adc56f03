#pragma once
// "修改当前操作员的密码提示问题": the logged-in operator replaces his recovery question and
// answer after proving his password and the old question and answer.
#include "app/forms/base/UnitBaseForm.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class TfrmModWenTi : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmModWenTi(QWidget* parent = nullptr);
    // Shows the window modally; true when the question was changed.
    static bool execute(QWidget* parent = nullptr);

    // Fills the old-question list with the stored question (done on creation).
    void loadOldQuestion();
    // "确定(&Y)".
    void btnOKClick();

    QLineEdit* edtUserName = nullptr;
    QLineEdit* edtPassWord = nullptr;
    QComboBox* cbbOldWenTi = nullptr;
    QLineEdit* edtOldDaan = nullptr;
    QComboBox* cbbNewWenTi = nullptr;
    QLineEdit* edtNewDaan = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};
