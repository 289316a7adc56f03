#pragma once
// "找回密码": an operator who forgot his password answers his recovery question and then sets
// a new password. The old password is never shown (it is not even stored readably).
#include "app/forms/base/UnitBaseForm.h"

class QLineEdit;
class QPushButton;

namespace cl::db {
class Connection;
}

class TfrmGetPassWord : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmGetPassWord(cl::db::Connection& conn, QWidget* parent = nullptr);

    // "提交(&Y)" (also Enter in the answer box): checks name, question and answer; when they
    // match, asks twice for the new password (input boxes) and stores it.
    void btnOKClick();
    // Leaving the name box: puts the operator's recovery question into the question box.
    void fillQuestion();

    QLineEdit* edtUserCode = nullptr;
    QLineEdit* edtWen = nullptr;
    QLineEdit* edtTi = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    cl::db::Connection& m_conn;
};
