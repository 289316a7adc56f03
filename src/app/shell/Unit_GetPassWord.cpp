/*
 * Lets an operator reset a forgotten password by naming himself and giving his recovery question
 * and answer. Leaving the name box, or Enter in it, looks the question up through OperatorStore
 * and fills the question box; Enter in the answer box presses submit. Submitting checks that all
 * three boxes are filled, asks the store to check the triple, which also yields the operator's
 * code, then asks twice for the new password through the prompter and stores the trimmed text
 * under that code. Database errors during the lookup are ignored, during submit they are shown and
 * the window stays open.
 */
#include "app/shell/Unit_GetPassWord.h"

#include "core/Prompter.h"
#include "data/stores/Operators.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// No modifier check here, so Shift+Enter or Ctrl+Enter count as Enter too.
bool isEnter(const QKeyEvent* e) {
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

} // namespace

TfrmGetPassWord::TfrmGetPassWord(cl::db::Connection& conn, QWidget* parent) : TfrmBase(parent), m_conn(conn) {
    setObjectName(QStringLiteral("frmGetPassWord"));
    setWindowTitle(QStringLiteral("找回密码"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* lbName = new QLabel(QStringLiteral("操作员名称"), this);
    auto* lbWen = new QLabel(QStringLiteral("密码提示问题"), this);
    auto* lbTi = new QLabel(QStringLiteral("密码提示答案"), this);
    edtUserCode = new QLineEdit(this);
    edtUserCode->setObjectName(QStringLiteral("edtUserCode"));
    edtWen = new QLineEdit(this);
    edtWen->setObjectName(QStringLiteral("edtWen"));
    edtTi = new QLineEdit(this);
    edtTi->setObjectName(QStringLiteral("edtTi"));
    lbName->setBuddy(edtUserCode);
    lbWen->setBuddy(edtWen);
    lbTi->setBuddy(edtTi);

    btnOK = new QPushButton(QStringLiteral("提交(&Y)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // No button is a default button, so Enter only submits through the answer box handling in
    // eventFilter.
    for (QPushButton* b : {btnOK, btnClose}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumWidth(85);
    }

    auto* grid = new QGridLayout;
    grid->addWidget(lbName, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(edtUserCode, 0, 1);
    grid->addWidget(lbWen, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(edtWen, 1, 1);
    grid->addWidget(lbTi, 2, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(edtTi, 2, 1);
    grid->setVerticalSpacing(12);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnClose);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(20, 20, 20, 16);
    root->addLayout(grid);
    root->addSpacing(8);
    root->addLayout(buttons);
    setFixedSize(400, 200);

    connect(btnOK, &QPushButton::clicked, this, &TfrmGetPassWord::btnOKClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // editingFinished fires on Return and when focus leaves the box, so the lookup also runs when
    // the operator clicks or tabs away from the name.
    connect(edtUserCode, &QLineEdit::editingFinished, this, &TfrmGetPassWord::fillQuestion);
}

// Enter in the name box fills the question and jumps straight to the answer box, passing over the
// question box; Enter in the answer box submits. Other keys and boxes go to TfrmBase.
bool TfrmGetPassWord::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent*>(event))) {
        if (watched == edtUserCode) {
            fillQuestion();
            edtTi->setFocus();
            return true;
        }
        if (watched == edtTi) {
            btnOK->click();
            return true;
        }
    }
    return TfrmBase::eventFilter(watched, event);
}

// The question box is only overwritten when the store returns a non-empty question, so an unknown
// name leaves whatever was typed there.
void TfrmGetPassWord::fillQuestion() {
    const QString name = edtUserCode->text().trimmed();
    if (name.isEmpty()) return;
    try {
        const QString question = cl::OperatorStore(m_conn).questionOf(name);
        if (!question.isEmpty()) edtWen->setText(question);
    } catch (const cl::db::DbError&) {
        // The question is only a help; the submit reports failures.
    }
}

// Fields are checked in screen order and focus goes to the first empty one; all values are trimmed
// before checking.
void TfrmGetPassWord::btnOKClick() {
    const QString name = edtUserCode->text().trimmed();
    const QString question = edtWen->text().trimmed();
    const QString answer = edtTi->text().trimmed();
    if (name.isEmpty()) {
        cl::ShowWarnMsg(QStringLiteral("请输入操作员。"));
        edtUserCode->setFocus();
        return;
    }
    if (question.isEmpty()) {
        cl::ShowWarnMsg(QStringLiteral("请输入密码提示问题。"));
        edtWen->setFocus();
        return;
    }
    if (answer.isEmpty()) {
        cl::ShowWarnMsg(QStringLiteral("请输入密码提示答案。"));
        edtTi->setFocus();
        return;
    }
    try {
        cl::OperatorStore store(m_conn);
        QString code;
        // On success checkRecovery fills code, and the new password is stored by that code, not by
        // the typed name.
        if (!store.checkRecovery(name, question, answer, &code)) {
            cl::ShowWarnMsg(QStringLiteral("密码找回失败，请正确填入您的信息。"));
            return;
        }
        QString first, second;
        // Cancelling either input box returns silently: nothing is changed and the window stays
        // open for another try.
        if (!cl::prompter().input(windowTitle(), QStringLiteral("请输入新密码："), first, true)) return;
        if (!cl::prompter().input(windowTitle(), QStringLiteral("请再次输入新密码："), second, true)) return;
        // The comparison is on trimmed text, so "abc " and "abc" match and "abc" is stored.
        if (first.trimmed() != second.trimmed()) {
            cl::ShowWarnMsg(QStringLiteral("两次输入的新密码不一致，请重新输入。"));
            return;
        }
        // The limit applies after trimming, so surrounding spaces do not count towards
        // cl::MaxPasswordLength.
        if (first.trimmed().size() > cl::MaxPasswordLength) {
            cl::ShowWarnMsg(QStringLiteral("密码不能超过%1个字符，请重新输入。").arg(cl::MaxPasswordLength));
            return;
        }
        store.setPassword(code, first.trimmed());
        cl::ShowInfoMsg(QStringLiteral("恭喜您！密码已找回成功，请记住您的新密码。"),
                        QStringLiteral("友情提示"));
        accept();
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(QStringLiteral("找回失败：") + e.message());
    }
}
