/*
 * Builds the employee dialog on the base info-input form; each action makes an EmployeeStore from
 * the session and passes it the EmployeeInput from input(). Unlike the partner dialog, the number
 * field stays typable while editing. The default-handler box is sent with each insert and update
 * and cleared after a successful save. m_code holds the number as loaded. UpdateRecord uses it as
 * the key and then replaces it with the number the store reports.
 */
#include "app/masterdata/Unit_EditEmployee.h"

#include "app/forms/base/Unit_ClassSelect.h"
#include "app/masterdata/Unit_EditCustom.h"
#include "core/IMCode.h"
#include "core/Prompter.h"
#include "data/UnitDm.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmEditEmployee::TfrmEditEmployee(QWidget* parent) : TfrmBaseBaseInfoInput(parent) {
    setObjectName(QStringLiteral("frmEditEmployee"));

    auto* checks = new QHBoxLayout;
    btnDefault = new QCheckBox(QStringLiteral("设为单据的默认经手人"), this);
    btnDefault->setObjectName(QStringLiteral("btnDefault"));
    btnAutoCode = new QCheckBox(QStringLiteral("工号自动编码"), this);
    btnAutoCode->setObjectName(QStringLiteral("btnAutoCode"));
    checks->addWidget(btnDefault);
    checks->addSpacing(16);
    checks->addWidget(btnAutoCode);
    checks->addStretch();
    // The two checkboxes sit side by side above the field rows, with a stretch pushing them left.
    topLayout()->addLayout(checks);

    lbCode->setText(QStringLiteral("职员工号"));
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    lbName = addFieldRow(QStringLiteral("职员姓名"), edtName);
    cbbSex = new TComboBox(this);
    cbbSex->setObjectName(QStringLiteral("cbbSex"));
    // EditRecord selects the sex by matching this text, not by index.
    cbbSex->addItems({cl::emptext::SexMale, cl::emptext::SexFemale});
    cbbSex->setCurrentIndex(0);
    cbbSex->setTypingSwallowed(true);
    lbSex = addFieldRow(QStringLiteral("职员性别"), cbbSex);
    cbbState = new TComboBox(this);
    cbbState->setObjectName(QStringLiteral("cbbState"));
    // Index 0 is "employed" and index 1 "left"; EditRecord maps any other stored state to index 1.
    cbbState->addItems({cl::emptext::StateEmployed, cl::emptext::StateLeft});
    cbbState->setCurrentIndex(0);
    cbbState->setTypingSwallowed(true);
    lbState = addFieldRow(QStringLiteral("在职状态"), cbbState);
    edtClass = new TButtonedEdit(this);
    edtClass->setObjectName(QStringLiteral("edtClass"));
    // Read-only, so the department can only be set through the picker.
    edtClass->setReadOnly(true);
    lbClass = addFieldRow(QStringLiteral("所属部门"), edtClass);
    dDate = new QDateEdit(QDate::currentDate(), this);
    dDate->setObjectName(QStringLiteral("dDate"));
    dDate->setCalendarPopup(true);
    dDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    lbDate = addFieldRow(QStringLiteral("入职日期"), dDate);
    edtIMCode = new QLineEdit(this);
    edtIMCode->setObjectName(QStringLiteral("edtIMCode"));
    edtIMCode->setReadOnly(true);
    QPalette pal = edtIMCode->palette();
    pal.setColor(QPalette::Base, QColor(230, 230, 230));
    // A fixed light grey base marks the field as filled from the name.
    edtIMCode->setPalette(pal);
    lbIMCode = addFieldRow(QStringLiteral("拼音简码"), edtIMCode);
    edtPhone = new QLineEdit(this);
    edtPhone->setObjectName(QStringLiteral("edtPhone"));
    lbPhone = addFieldRow(QStringLiteral("联系电话"), edtPhone);
    edtAddr = new QLineEdit(this);
    edtAddr->setObjectName(QStringLiteral("edtAddr"));
    lbAddr = addFieldRow(QStringLiteral("联系地址"), edtAddr);
    mmNote = new QPlainTextEdit(this);
    mmNote->setObjectName(QStringLiteral("mmNote"));
    // With this set, Tab moves to the next field instead of typing a tab into the note.
    mmNote->setTabChangesFocus(true);
    mmNote->setFixedHeight(70);
    lbNote = addFieldRow(QStringLiteral("备注说明"), mmNote);
    // The label aligns to the top because the note is a 70-pixel multi-line box.
    lbNote->setAlignment(Qt::AlignRight | Qt::AlignTop);

    connect(btnAutoCode, &QCheckBox::clicked, this, &TfrmEditEmployee::btnAutoCodeClick);
    connect(edtClass, &TButtonedEdit::rightButtonClick, this, &TfrmEditEmployee::edtClassRightButtonClick);
    connect(edtName, &QLineEdit::textChanged, this,
            [this](const QString& name) { edtIMCode->setText(cl::imCodeOf(name)); });
}

void TfrmEditEmployee::showEvent(QShowEvent* event) {
    // The labels follow the list's current column titles.
    labelsFromCaptions({
        {"EmpCode", lbCode},
        {"EmpName", lbName},
        {"EmpSex", lbSex},
        {"EmpState", lbState},
        {"EmpInDate", lbDate},
        {"imcode", lbIMCode},
        {"EmpPhone", lbPhone},
        {"EmpAddr", lbAddr},
        {"EmpNote", lbNote},
    });
    TfrmBaseBaseInfoInput::showEvent(event);
}

cl::EmployeeInput TfrmEditEmployee::input() const {
    cl::EmployeeInput in;
    in.code = edtCode->text().trimmed();
    in.name = edtName->text().trimmed();
    in.sex = cbbSex->currentText().trimmed();
    in.state = cbbState->currentText().trimmed();
    in.classText = edtClass->text().trimmed();
    in.inDate = dDate->date();
    in.phone = edtPhone->text().trimmed();
    in.addr = edtAddr->text().trimmed();
    in.remark = mmNote->toPlainText().trimmed();
    in.imCode = edtIMCode->text().trimmed();
    // The default-handler box travels with the input as well as being passed separately to insert
    // and update.
    in.isDefault = btnDefault->isChecked();
    return in;
}

void TfrmEditEmployee::AddRecord() {
    TfrmBaseBaseInfoInput::AddRecord(); // the joining date becomes today
    // Emptying m_code makes editedCode report no record during an add.
    m_code.clear();
    cl::EmployeeStore store(cl::dm());
    startCodeForAdd(edtCode, edtName, btnAutoCode, store.autoCode(), [&] { return store.freshCode(); });
    ShowModal();
}

void TfrmEditEmployee::EditRecord(const QString& ACode) {
    TfrmBaseBaseInfoInput::EditRecord(ACode);
    std::optional<cl::EmployeeInput> row;
    try {
        // A database error or a missing row shows an error and returns before ShowModal, so the
        // dialog does not open.
        row = cl::EmployeeStore(cl::dm()).loadForEdit(ACode.trimmed());
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(e.message());
        return;
    }
    if (!row) {
        cl::ShowErrorMsg(QStringLiteral("员工“%1”已不存在，请刷新后再修改。").arg(ACode.trimmed()));
        return;
    }
    // The number may be changed by typing; the automatic number is for new employees only.
    edtCode->setEnabled(true);
    btnAutoCode->setEnabled(false);
    // The box shows whether this employee is currently marked as the default.
    btnDefault->setChecked(row->isDefault);
    m_code = row->code;
    edtCode->setText(row->code);
    edtName->setText(row->name);
    cbbSex->setCurrentIndex(cbbSex->findText(row->sex)); // an unknown value shows blank
    cbbState->setCurrentIndex(row->state == cl::emptext::StateEmployed ? 0 : 1);
    edtClass->setText(row->classText);
    // An invalid stored date keeps the date already in the editor.
    if (row->inDate.isValid()) dDate->setDate(row->inDate);
    edtPhone->setText(row->phone);
    edtAddr->setText(row->addr);
    mmNote->setPlainText(row->remark);
    // Set after edtName, so the stored initials replace the ones recomputed by the textChanged
    // connection.
    edtIMCode->setText(row->imCode);
    ShowModal();
}

// Moves focus to the named field, opening the list for the sex and state combos. The code field is
// selected only when enabled, and fields without a case are ignored.
void TfrmEditEmployee::focusField(cl::InputField field) {
    switch (field) {
    case cl::InputField::Code:
        if (edtCode->isEnabled()) {
            edtCode->selectAll();
            edtCode->setFocus();
        }
        break;
    case cl::InputField::Name:
        edtName->setFocus();
        break;
    case cl::InputField::Sex:
        cbbSex->showPopup();
        break;
    case cl::InputField::Class:
        edtClass->setFocus();
        break;
    case cl::InputField::State:
        cbbState->showPopup();
        break;
    default:
        break;
    }
}

bool TfrmEditEmployee::CheckInput() {
    cl::EmployeeStore store(cl::dm());
    // The automatic code is refreshed before input() is read, so the check sees the refreshed
    // number.
    refreshAutoCode(edtCode, btnAutoCode, [&] { return store.freshCode(); });
    // The second argument is true only when adding, which tells the store whether the record is
    // new.
    return runInputCheck([&] { return store.checkInput(input(), FOpt == otAdd); });
}

bool TfrmEditEmployee::InsertRecord() {
    const cl::WriteResult r =
        cl::EmployeeStore(cl::dm()).insert(input(), btnAutoCode->isChecked(), btnDefault->isChecked());
    cl::ShowOutcome(r.message);
    if (!r.done) return false;
    // On success, the number the store returns is saved, not the field's text.
    setSavedCode(r.code);
    // Cleared after a successful save so the next record starts unticked; a failed save keeps the
    // tick.
    btnDefault->setChecked(false);
    return true;
}

bool TfrmEditEmployee::UpdateRecord() {
    // Keyed on m_code, the number as loaded, while input() carries the number now typed in the
    // field.
    const cl::WriteResult r = cl::EmployeeStore(cl::dm()).update(m_code, input(), btnDefault->isChecked());
    cl::ShowOutcome(r.message);
    if (!r.done) return false;
    // m_code takes the number the store reports, which can differ from the loaded one when the
    // number was typed over.
    m_code = r.code;
    setSavedCode(m_code);
    btnDefault->setChecked(false);
    return true;
}

void TfrmEditEmployee::btnAutoCodeClick() {
    const bool on = btnAutoCode->isChecked();
    cl::EmployeeStore store(cl::dm());
    // The choice is stored before switchAutoCode changes the field.
    store.setAutoCode(on);
    switchAutoCode(edtCode, on, [&] { return store.freshCode(); });
}

void TfrmEditEmployee::edtClassRightButtonClick() {
    const QString chosen = TfrmClassSelect::Pick(this, QStringLiteral("ZlEmployeeClass"));
    // A blank pick leaves the current department; a chosen department is stored trimmed.
    if (!chosen.trimmed().isEmpty()) edtClass->setText(chosen.trimmed());
}
