#pragma once
// "系统登陆": the operator picks his name, types his password and logs in. A successful login
// sets the session values of the data module and remembers the name for the next start.
//
//     if (!runLogin(tdm)) end the program;
#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cl {
class Tdm;
}

class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogin(cl::Tdm& dm, QWidget* parent = nullptr);

    // Whether the window closed with a successful login.
    bool CanLogin() const { return m_canLogin; }

    // "登 陆(&L)" (also Enter in the password box).
    void btnLoginClick();
    // The link "找回密码": the password recovery window.
    void getPassWordClick();
    // Loads the operators in use into the name list, keeping the name shown when it is listed.
    void loadNames();

    QComboBox* cbbName = nullptr;
    QLineEdit* edtPassWord = nullptr;
    QPushButton* btnLogin = nullptr;
    QPushButton* btnExit = nullptr;
    QLabel* lbGetPassWord = nullptr;
    QLabel* lbTip = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openNameList();

    cl::Tdm& m_dm;
    bool m_canLogin = false;
};

// Shows the login window modally; true when an operator logged in.
bool runLogin(cl::Tdm& dm, QWidget* parent = nullptr);
