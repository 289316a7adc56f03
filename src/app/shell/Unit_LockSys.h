#pragma once
// "系统锁定": covers the program until the logged-in operator types his password again. The
// window has no window buttons and refuses every other way of closing; the only ways out are
// unlocking and leaving the program.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmLockSys : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLockSys(QWidget* parent = nullptr);
    // Shows the lock modally. True when unlocked; false when the operator chose to leave: the
    // database is then disconnected and the application's event loop told to end.
    static bool execute(QWidget* parent = nullptr);

    // "解锁": compares the typed text with the session password, both lower-cased.
    void btnUnlockClick();
    // "退出系统": asks, then disconnects and closes the window with exitRequested() set.
    void btnExitClick();
    bool unlocked() const { return m_unlocked; }
    bool exitRequested() const { return m_exit; }

    void reject() override; // Esc: refused

    QLabel* lbPrompt = nullptr;
    QLineEdit* edtPassWord = nullptr;
    QPushButton* btnUnlock = nullptr;
    QPushButton* btnExit = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void refuse();
    bool m_unlocked = false;
    bool m_exit = false;
};
