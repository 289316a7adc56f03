/*
 * Builds and runs the window in which the logged-in operator replaces his password recovery
 * question and answer. The constructor lays out six labelled rows and fills the new-question list
 * with the predefined questions, leaving it empty but editable. It then loads the operator's
 * stored question into the old-question list. btnOKClick passes the password, the old question and
 * answer, and the new ones to OperatorStore::changeRecovery, keyed by the session operator's code.
 * A false result or a database error shows a message and keeps the window open; success accepts
 * it.
 */
#include "app/shell/Unit_ModWenTi.h"
#include "ui/ModalRunner.h"

#include "core/Prompter.h"
#include "data/stores/Operators.h"
#include "data/UnitDm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmModWenTi::TfrmModWenTi(QWidget* parent) : TfrmBase(parent) {
    setObjectName(QStringLiteral("frmModWenTi"));
    setWindowTitle(QStringLiteral("修改当前操作员的密码提示问题"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    edtUserName = new QLineEdit(this);
    edtUserName->setObjectName(QStringLiteral("edtUserName"));
    edtUserName->setReadOnly(true);
    edtUserName->setFocusPolicy(Qt::NoFocus);
    edtPassWord = new QLineEdit(this);
    edtPassWord->setObjectName(QStringLiteral("edtPassWord"));
    edtPassWord->setEchoMode(QLineEdit::Password);
    edtPassWord->setMaxLength(cl::MaxPasswordLength);
    // Not editable: it holds only the stored question put there by loadOldQuestion, so currentText
    // is that question or empty.
    cbbOldWenTi = new QComboBox(this);
    cbbOldWenTi->setObjectName(QStringLiteral("cbbOldWenTi"));
    edtOldDaan = new QLineEdit(this);
    edtOldDaan->setObjectName(QStringLiteral("edtOldDaan"));
    cbbNewWenTi = new QComboBox(this);
    cbbNewWenTi->setObjectName(QStringLiteral("cbbNewWenTi"));
    // Editable with no current index, so the field starts empty. The user may pick a listed
    // question or type his own.
    cbbNewWenTi->setEditable(true);
    cbbNewWenTi->addItems(cl::recoveryQuestions());
    cbbNewWenTi->setCurrentIndex(-1);
    edtNewDaan = new QLineEdit(this);
    edtNewDaan->setObjectName(QStringLiteral("edtNewDaan"));

    // Each pair gives a label and its widget; list order is grid row order.
    const QList<QPair<QString, QWidget*>> rows{
        {QStringLiteral("当前操作员"), edtUserName},    {QStringLiteral("操作员密码"), edtPassWord},
        {QStringLiteral("旧的密码问题"), cbbOldWenTi},  {QStringLiteral("旧的问题答案"), edtOldDaan},
        {QStringLiteral("新的密码问题 "), cbbNewWenTi}, {QStringLiteral("新的问题答案"), edtNewDaan}};
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(10);
    for (int i = 0; i < rows.size(); ++i) {
        auto* label = new QLabel(rows[i].first, this);
        label->setBuddy(rows[i].second);
        grid->addWidget(label, i, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(rows[i].second, i, 1);
    }

    btnOK = new QPushButton(QStringLiteral("确定(&Y)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* b : {btnOK, btnCancel}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(85);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(20, 20, 20, 16);
    root->addLayout(grid);
    root->addSpacing(8);
    root->addLayout(buttons);
    setFixedSize(420, 300);

    connect(btnOK, &QPushButton::clicked, this, &TfrmModWenTi::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    if (cl::hasDm()) edtUserName->setText(cl::dm().userName);
    // A load error is shown here, but the window still opens with an empty old-question list.
    loadOldQuestion();
    edtPassWord->setFocus();
}

bool TfrmModWenTi::execute(QWidget* parent) {
    TfrmModWenTi frm(parent);
    return cl::runModal(frm) == QDialog::Accepted;
}

void TfrmModWenTi::loadOldQuestion() {
    // Clearing first means a repeated call never stacks entries. Without a data module the list
    // stays empty.
    cbbOldWenTi->clear();
    if (!cl::hasDm()) return;
    try {
        cl::Tdm& session = cl::dm();
        // Exactly one item: the question stored for the session operator's code.
        cbbOldWenTi->addItem(cl::OperatorStore(session.conn()).questionOfCode(session.userCode));
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(e.message());
    }
}

void TfrmModWenTi::btnOKClick() {
    // The same guard as the password window: no session name or no data module stops here.
    if (edtUserName->text().trimmed().isEmpty() || !cl::hasDm()) {
        cl::ShowWarnMsg(QStringLiteral("当前的操作员为空，不能操作，请关闭该窗口或退出软件重新登陆再重试。"));
        return;
    }
    cl::Tdm& m = cl::dm();
    try {
        // Password, question and answer texts go to the store untrimmed, unlike the trimmed values
        // in the login and password windows. The store decides whether they match.
        const bool changed = cl::OperatorStore(m.conn()).changeRecovery(
            m.userCode, edtPassWord->text(), cbbOldWenTi->currentText(), edtOldDaan->text(),
            cbbNewWenTi->currentText(), edtNewDaan->text());
        // False means the verification failed. The message does not say which of the entries was
        // wrong.
        if (!changed) {
            cl::ShowWarnMsg(QStringLiteral("密码或密码提示问题错误，请重新输入。"));
            return;
        }
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(e.message());
        return;
    }
    // Accepting after the notice makes execute return true.
    cl::ShowNotice(QStringLiteral("新的密码提示问题修改成功，请您记住新的内容。"));
    accept();
}
