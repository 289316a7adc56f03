/*
 * Modal dialog that adds an operator or changes one. execute builds it, switches it to edit mode
 * through setEdit when a code is given, and runs it. The operator's code and name come from an
 * employee picker (m_pickEmployee, by default TfrmSelectEmp::pick). Password boxes are limited to
 * one character set by both a validator and a key filter. m_isNew and m_code carry the mode from
 * setNew, setEdit and setEmployee into btnSaveClick, which validates through OperatorStore and
 * then either moves focus to the refused field or adds or updates the operator and accepts.
 */
#include "app/admin/Unit_EditUser.h"
#include "ui/ModalRunner.h"

#include "app/pickers/Unit_SelectEmp.h"
#include "core/Prompter.h"
#include "data/stores/Operators.h"
#include "data/UnitDm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

// Ends in setNew, so a freshly built dialog is in add mode until setEdit is called.
TfrmEditUser::TfrmEditUser(QWidget* parent) : TfrmBase(parent), m_pickEmployee(&TfrmSelectEmp::pick) {
    setObjectName(QStringLiteral("frmEditUser"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    edtEmp = new QLineEdit(this);
    edtEmp->setObjectName(QStringLiteral("edtEmp"));
    // Read-only: the employee is set only through the picker button.
    edtEmp->setReadOnly(true);
    btnSelEmp = new QPushButton(QStringLiteral("..."), this);
    btnSelEmp->setObjectName(QStringLiteral("btnSelEmp"));
    btnSelEmp->setFixedWidth(32);
    btnSelEmp->setAutoDefault(false);
    auto* empRow = new QHBoxLayout;
    empRow->setSpacing(2);
    empRow->addWidget(edtEmp);
    empRow->addWidget(btnSelEmp);

    // Pasted text obeys the same character rule as typed text.
    auto* pwdValidator =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[!.0-9A-Z_a-z~]*")), this);
    edtPwd1 = new QLineEdit(this);
    edtPwd1->setObjectName(QStringLiteral("edtPwd1"));
    edtPwd2 = new QLineEdit(this);
    edtPwd2->setObjectName(QStringLiteral("edtPwd2"));
    // Both boxes share one validator, whose set matches the printable characters isPasswordChar
    // accepts.
    for (QLineEdit* e : {edtPwd1, edtPwd2}) {
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(cl::MaxPasswordLength);
        e->setValidator(pwdValidator);
    }
    cbbState = new QComboBox(this);
    cbbState->setObjectName(QStringLiteral("cbbState"));
    // Index 0 is "in use" and index 1 is disabled; setEdit maps useState onto this order.
    cbbState->addItems({cl::StateInUse, cl::StateDisabled});
    cbbWenTi = new QComboBox(this);
    cbbWenTi->setObjectName(QStringLiteral("cbbWenTi"));
    // Editable, so a question of one's own can be typed besides the listed ones.
    cbbWenTi->setEditable(true);
    cbbWenTi->addItems(cl::recoveryQuestions());
    edtDaan = new QLineEdit(this);
    edtDaan->setObjectName(QStringLiteral("edtDaan"));
    edtNote = new QPlainTextEdit(this);
    edtNote->setObjectName(QStringLiteral("edtNote"));
    edtNote->setTabChangesFocus(true);
    edtNote->setFixedHeight(70);
    lbTip = new QLabel(QStringLiteral("提示：提示问题、问题答案用于找回密码"), this);
    lbTip->setObjectName(QStringLiteral("lbTip"));
    lbTip->setStyleSheet(QStringLiteral("color:#C00000;"));

    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(10);
    int row = 0;
    // Adds a right-aligned label (top-aligned for the note box) with its field as buddy, then puts
    // the field, or the given layout, in column 1 and advances row. The employee row passes empRow
    // so the picker button sits beside the box.
    auto addRow = [&](const QString& caption, QWidget* w, QLayout* l = nullptr) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(w);
        grid->addWidget(label, row, 0, (w == edtNote ? Qt::AlignTop : Qt::AlignVCenter) | Qt::AlignRight);
        if (l)
            grid->addLayout(l, row, 1);
        else
            grid->addWidget(w, row, 1);
        ++row;
    };
    addRow(QStringLiteral("选择操作员"), edtEmp, empRow);
    addRow(QStringLiteral("输入密码 "), edtPwd1);
    addRow(QStringLiteral("再次输入密码"), edtPwd2);
    addRow(QStringLiteral("使用状态 "), cbbState);
    addRow(QStringLiteral("提示问题 "), cbbWenTi);
    addRow(QStringLiteral("问题答案"), edtDaan);
    addRow(QStringLiteral("用户描述 "), edtNote);
    grid->addWidget(lbTip, row, 1);

    btnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnExit = new QPushButton(QStringLiteral("退出(&E)"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    for (QPushButton* b : {btnSave, btnExit}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(85);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnExit);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(20, 18, 20, 14);
    root->addLayout(grid);
    root->addSpacing(6);
    root->addLayout(buttons);
    setFixedSize(430, 400);

    connect(btnSelEmp, &QPushButton::clicked, this, &TfrmEditUser::btnSelEmpClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmEditUser::btnSaveClick);
    // Exit rejects, so execute returns false.
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    setNew();
}

bool TfrmEditUser::execute(QWidget* parent, const QString& code) {
    TfrmEditUser frm(parent);
    // A blank or whitespace-only code opens an add dialog. An edit whose operator is not found or
    // fails to load returns false without showing the dialog.
    if (!code.trimmed().isEmpty() && !frm.setEdit(code)) return false;
    return cl::runModal(frm) == QDialog::Accepted;
}

// Resets every field to add mode; setEdit calls this first so nothing from an earlier state is
// left.
void TfrmEditUser::setNew() {
    m_isNew = true;
    m_code.clear();
    setWindowTitle(QStringLiteral("新增操作员"));
    edtEmp->clear();
    edtPwd1->clear();
    edtPwd2->clear();
    edtPwd1->setPlaceholderText(QString());
    edtPwd2->setPlaceholderText(QString());
    cbbState->setCurrentIndex(cbbState->findText(cl::StateInUse));
    // Index -1 plus empty edit text leaves the question blank instead of showing the first listed
    // one.
    cbbWenTi->setCurrentIndex(-1);
    cbbWenTi->setEditText(QString());
    edtDaan->clear();
    edtNote->clear();
}

bool TfrmEditUser::setEdit(const QString& code) {
    cl::OperatorInfo info;
    try {
        // Not found gives a warning and a database error gives an error; in both cases the dialog
        // is left unchanged and false is returned.
        if (!cl::OperatorStore(cl::dm().conn()).find(code, info)) {
            cl::ShowWarnMsg(QStringLiteral("请选中表格中的操作员。"));
            return false;
        }
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(e.message());
        return false;
    }
    // Clears all boxes before switching the mode; question and answer are not loaded and stay
    // blank.
    setNew();
    m_isNew = false;
    m_code = info.code;
    setWindowTitle(QStringLiteral("修改操作员"));
    edtEmp->setText(info.name);
    edtEmp->setToolTip(info.code);
    // Passwords are kept as hashes and cannot be shown: empty boxes keep the stored one.
    edtPwd1->setPlaceholderText(QStringLiteral("不修改请留空"));
    edtPwd2->setPlaceholderText(QStringLiteral("不修改请留空"));
    // useState 1 selects the in-use item (index 0), 0 selects the disabled item (index 1), and any
    // other value selects no item.
    cbbState->setCurrentIndex(info.useState == 1 ? 0 : (info.useState == 0 ? 1 : -1));
    edtNote->setPlainText(info.note);
    return true;
}

void TfrmEditUser::setEmployee(const QString& empCode, const QString& empName) {
    // In add mode the picked employee's code becomes the operator code; in edit mode the code
    // stays and only the shown name changes.
    if (m_isNew) {
        m_code = empCode.trimmed();
        edtEmp->setToolTip(m_code);
    }
    edtEmp->setText(empName.trimmed());
}

void TfrmEditUser::btnSelEmpClick() {
    QString code, name;
    // Nothing happens when no picker is set or the picker returns false.
    if (m_pickEmployee && m_pickEmployee(this, code, name)) setEmployee(code, name);
}

// Same set as the validator plus backspace, tab, carriage return and line feed, so those keys are
// never refused. Example: '#' gives false and 'k' gives true.
bool TfrmEditUser::isPasswordChar(QChar c) {
    const char16_t u = c.unicode();
    return u == '\b' || u == '\t' || u == '\r' || u == '\n' || u == '!' || u == '.' || u == '_' || u == '~' ||
           (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

bool TfrmEditUser::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == edtPwd1 || watched == edtPwd2) {
            // Typed characters only; editing keys and shortcuts carry no text or a modifier.
            const QString text = key->text();
            const bool shortcut =
                key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
            // Escape and Delete can carry control text, so they are let through explicitly. Any
            // refused character swallows the whole key press after the warning.
            if (!shortcut && !text.isEmpty() && key->key() != Qt::Key_Escape &&
                key->key() != Qt::Key_Delete) {
                for (QChar c : text)
                    if (!isPasswordChar(c)) {
                        cl::ShowWarnMsg(QStringLiteral("非法的密码字符。"));
                        return true;
                    }
            }
        } else if (watched == cbbState) {
            // A pick list: typing does not change the state.
            if (!key->text().isEmpty() && key->text().at(0).isPrint()) return true;
        }
    }
    return TfrmBase::eventFilter(watched, event);
}

void TfrmEditUser::btnSaveClick() {
    cl::OperatorInput in;
    in.code = m_code;
    in.name = edtEmp->text();
    in.password1 = edtPwd1->text();
    in.password2 = edtPwd2->text();
    in.state = cbbState->currentText();
    in.question = cbbWenTi->currentText();
    in.answer = edtDaan->text();
    in.note = edtNote->toPlainText();

    cl::OperatorStore store(cl::dm().conn());
    cl::OperatorRefusal refusal;
    try {
        // validate is told the mode; a database error aborts the save with its message.
        refusal = store.validate(in, m_isNew);
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(e.message());
        return;
    }
    if (refusal.refused()) {
        cl::ShowWarnMsg(refusal.text);
        // Focus goes to the refused field's control. Code and name point to the picker button,
        // since the name box is read-only.
        switch (refusal.field) {
        case cl::OperatorRefusal::Code:
        case cl::OperatorRefusal::Name:
            btnSelEmp->setFocus();
            break;
        case cl::OperatorRefusal::Question:
            cbbWenTi->setFocus();
            // The list opens only while the box is on screen.
            if (cbbWenTi->isVisible()) cbbWenTi->showPopup();
            break;
        case cl::OperatorRefusal::Answer:
            edtDaan->setFocus();
            break;
        case cl::OperatorRefusal::Password:
            // The confirmation box's text is selected so it can be retyped.
            edtPwd2->selectAll();
            edtPwd2->setFocus();
            break;
        case cl::OperatorRefusal::State:
            cbbState->setFocus();
            break;
        case cl::OperatorRefusal::None:
            break;
        }
        return;
    }
    if (m_isNew) {
        try {
            store.add(in);
        } catch (const std::exception& e) {
            // A database error gives its own message and any other exception its what() text;
            // these details are shown before the general failure notice.
            const auto* db = dynamic_cast<const cl::db::DbError*>(&e);
            cl::ShowInfoMsg(QStringLiteral("错误信息:") + (db ? db->message() : QString::fromUtf8(e.what())),
                            QStringLiteral("友情提示"));
            cl::ShowErrorMsg(QStringLiteral("添加用户失败，请关闭该窗口重试。"));
            return;
        }
        cl::ShowNotice(QStringLiteral("添加操作员成功，请返回操作员管理界面分配权限。"));
    } else {
        try {
            store.update(in);
        } catch (const std::exception&) {
            cl::ShowErrorMsg(QStringLiteral("修改用户失败，请关闭该窗口重试"));
            return;
        }
        cl::ShowNotice(QStringLiteral("修改用户成功，请您记住该用户的新信息。"));
    }
    // Reached only after a successful add or update, so execute returns true.
    accept();
}
