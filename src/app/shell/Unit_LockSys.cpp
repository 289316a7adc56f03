/*
 * Holds the program behind a modal window until the session password is typed again or the
 * operator chooses to leave. The two ways out each set a flag (m_unlocked, m_exit) before calling
 * done(); reject and closeEvent refuse every other close with a warning while neither flag is set.
 * execute runs the window modally and reads the flags afterwards, ending the application's event
 * loop with code 0 when exit was chosen.
 */
#include "app/shell/Unit_LockSys.h"
#include "ui/ModalRunner.h"

#include "core/Prompter.h"
#include "data/stores/Operators.h"
#include "data/UnitDm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// CustomizeWindowHint with only WindowTitleHint keeps the title bar but leaves off its minimise,
// maximise and close buttons.
TfrmLockSys::TfrmLockSys(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmLockSys"));
    setWindowTitle(QStringLiteral("系统锁定"));
    setModal(true);

    lbPrompt = new QLabel(QStringLiteral("系统已锁定，请输入密码："), this);
    lbPrompt->setObjectName(QStringLiteral("lbPrompt"));
    edtPassWord = new QLineEdit(this);
    edtPassWord->setObjectName(QStringLiteral("edtPassWord"));
    edtPassWord->setEchoMode(QLineEdit::Password);
    edtPassWord->setMaxLength(cl::MaxPasswordLength);
    lbPrompt->setBuddy(edtPassWord);

    btnUnlock = new QPushButton(QStringLiteral("解锁"), this);
    btnUnlock->setObjectName(QStringLiteral("btnUnlock"));
    btnExit = new QPushButton(QStringLiteral("退出系统"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    for (QPushButton* b : {btnUnlock, btnExit}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(85);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnUnlock);
    buttons->addWidget(btnExit);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(24, 22, 24, 16);
    root->addWidget(lbPrompt);
    root->addWidget(edtPassWord);
    root->addSpacing(10);
    root->addLayout(buttons);
    setFixedSize(340, 160);

    connect(btnUnlock, &QPushButton::clicked, this, &TfrmLockSys::btnUnlockClick);
    connect(btnExit, &QPushButton::clicked, this, &TfrmLockSys::btnExitClick);
    connect(edtPassWord, &QLineEdit::returnPressed, btnUnlock, &QPushButton::click);
    edtPassWord->setFocus();
}

bool TfrmLockSys::execute(QWidget* parent) {
    TfrmLockSys frm(parent);
    cl::runModal(frm);
    if (frm.exitRequested()) {
        // QCoreApplication::exit only tells the event loop to end, so callers still get false back
        // and must not carry on as if unlocked.
        QCoreApplication::exit(0);
        return false;
    }
    return frm.unlocked();
}

void TfrmLockSys::btnUnlockClick() {
    const QString session = cl::hasDm() ? cl::dm().userPwd : QString();
    // Both sides are lower-cased, so "Abc" unlocks a session whose password is "aBC".
    if (edtPassWord->text().toLower() != session.toLower()) {
        cl::ShowWarnMsg(QStringLiteral("当前用户密码错误，不能解锁，请输入正确的密码！"));
        edtPassWord->selectAll();
        edtPassWord->setFocus();
        return;
    }
    m_unlocked = true;
    done(QDialog::Accepted);
}

void TfrmLockSys::btnExitClick() {
    if (!cl::AskYesNo(QStringLiteral("退出系统吗？"))) return;
    // The connection is closed before leaving, while the data module still exists.
    if (cl::hasDm()) cl::dm().conn().close();
    m_exit = true;
    done(QDialog::Rejected);
}

void TfrmLockSys::refuse() {
    cl::ShowWarnMsg(QStringLiteral("请输入正确的密码解锁。"));
}

// Esc, and any other call to reject, only shows the refusal and never closes the window.
void TfrmLockSys::reject() {
    refuse();
}

// A close request is let through only after one of the two buttons set its flag; Alt+F4 or a
// system close is otherwise ignored.
void TfrmLockSys::closeEvent(QCloseEvent* event) {
    if (m_unlocked || m_exit) {
        event->accept();
        return;
    }
    event->ignore();
    refuse();
}
