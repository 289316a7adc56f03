/*
 * Builds and runs the window in which the logged-in operator changes his own password. The
 * constructor creates four labelled line edits in a loop; the first shows the session name
 * read-only. btnSaveClick checks four things in order: a session exists, the old password equals
 * the one kept in the data module, the two new entries agree, and the store accepts the write.
 * Only then does it update the in-memory password and accept. execute returns whether that
 * happened.
 */
#include "app/shell/Unit_ModUserPwd.h"
#include "ui/ModalRunner.h"

#include "core/Prompter.h"
#include "data/stores/Operators.h"
#include "data/UnitDm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmModPWD::TfrmModPWD(QWidget* parent) : TfrmBase(parent) {
    setObjectName(QStringLiteral("frmModPWD"));
    setWindowTitle(QStringLiteral("修改当前用户密码"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    const QStringList captions{QStringLiteral("当前操作员"), QStringLiteral("旧密码"),
                               QStringLiteral("输入新密码"), QStringLiteral("再次输入新密码")};
    const QStringList names{QStringLiteral("edtUserName"), QStringLiteral("edtOldPwd"),
                            QStringLiteral("edtNewPwd"), QStringLiteral("edtNewPwd2")};
    // The loop fills each field through this array. Index i also picks the caption and object
    // name, so the three lists must stay in the same order.
    QLineEdit** edits[] = {&edtUserName, &edtOldPwd, &edtNewPwd, &edtNewPwd2};
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(12);
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(captions[i], this);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(names[i]);
        // Row 0 is the operator name; only the three password rows are masked and length-limited.
        if (i > 0) {
            edit->setEchoMode(QLineEdit::Password);
            edit->setMaxLength(cl::MaxPasswordLength);
        }
        label->setBuddy(edit);
        grid->addWidget(label, i, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(edit, i, 1);
        *edits[i] = edit;
    }
    edtUserName->setReadOnly(true);
    edtUserName->setFocusPolicy(Qt::NoFocus);
    // Without a data module the name stays empty, and btnSaveClick then refuses to save.
    if (cl::hasDm()) edtUserName->setText(cl::dm().userName);

    btnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton* b : {btnSave, btnClose}) {
        // Neither button presses itself on Enter.
        b->setAutoDefault(false);
        b->setMinimumWidth(85);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(20, 20, 20, 16);
    root->addLayout(grid);
    root->addSpacing(8);
    root->addLayout(buttons);
    setFixedSize(380, 240);

    connect(btnSave, &QPushButton::clicked, this, &TfrmModPWD::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    edtOldPwd->setFocus();
}

bool TfrmModPWD::execute(QWidget* parent) {
    TfrmModPWD frm(parent);
    return cl::runModal(frm) == QDialog::Accepted;
}

void TfrmModPWD::btnSaveClick() {
    if (edtUserName->text().trimmed().isEmpty() || !cl::hasDm()) {
        cl::ShowWarnMsg(QStringLiteral("当前操作员不能为空。"));
        return;
    }
    cl::Tdm& m = cl::dm();
    // Both sides are trimmed values: userPwd comes trimmed from the login or from a previous save
    // here. For example, " abc " typed here matches a stored "abc".
    if (edtOldPwd->text().trimmed() != m.userPwd) {
        cl::ShowWarnMsg(QStringLiteral("旧密码不正确。"));
        edtOldPwd->setFocus();
        return;
    }
    const QString newPwd = edtNewPwd->text().trimmed();
    // Only equality is checked. Two empty entries match and save an empty password.
    if (newPwd != edtNewPwd2->text().trimmed()) {
        cl::ShowWarnMsg(QStringLiteral("两次输入的新密码不一致，请重新输入。"));
        edtNewPwd2->selectAll();
        edtNewPwd2->setFocus();
        return;
    }
    try {
        // By code: two operators may share a name.
        cl::OperatorStore(m.conn()).setPassword(m.userCode, newPwd);
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(QStringLiteral("修改失败，错误信息：") + e.message());
        return;
    }
    // The in-memory password changes only after the store succeeded. After a failed write, the old
    // password still passes the check on the next attempt.
    m.userPwd = newPwd;
    cl::ShowInfoMsg(QStringLiteral("已成功修改当前用户密码，请您记住新密码。"), QStringLiteral("友情提示"));
    accept();
}
