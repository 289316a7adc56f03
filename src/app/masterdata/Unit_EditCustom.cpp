/*
 * Builds the partner dialog on the base info-input form and hands each action to a PartnerStore
 * made from the session. input() reads the fields into a PartnerInput, which checking, inserting
 * and updating all use. Results come back as WriteResult values: the message is shown and the done
 * flag decides success. m_code holds the code loaded for editing and is the key UpdateRecord saves
 * under; AddRecord clears it. The automatic-code box is handled by base helpers at add, check and
 * toggle time, each given a callback that asks the store for a fresh code.
 */
#include "app/masterdata/Unit_EditCustom.h"

#include "app/forms/base/Unit_ClassSelect.h"
#include "core/IMCode.h"
#include "core/Prompter.h"
#include "data/UnitDm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Creates a line edit owned by parent and gives it an object name.
QLineEdit* makeEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// A field the program fills itself: read-only on a grey ground.
void makeReadOnlyGrey(QLineEdit* edit) {
    edit->setReadOnly(true);
    QPalette pal = edit->palette();
    // A fixed light grey base marks the field as filled by the program.
    pal.setColor(QPalette::Base, QColor(230, 230, 230));
    edit->setPalette(pal);
}

} // namespace

TfrmEditCustom::TfrmEditCustom(QWidget* parent) : TfrmBaseBaseInfoInput(parent) {
    setObjectName(QStringLiteral("frmEditCustom"));

    btnAutoCode = new QCheckBox(QStringLiteral("自动编码"), this);
    btnAutoCode->setObjectName(QStringLiteral("btnAutoCode"));
    topLayout()->addWidget(btnAutoCode);

    lbCode->setText(QStringLiteral("编码"));
    btnEditCode = new QPushButton(QStringLiteral("修改编码"), this);
    btnEditCode->setObjectName(QStringLiteral("btnEditCode"));
    btnEditCode->setAutoDefault(false);
    // Hidden until EditRecord shows it, so only an existing partner's code can be changed.
    btnEditCode->setVisible(false);
    fieldLayout()->addWidget(btnEditCode, 0, 2);

    edtName = makeEdit(this, "edtName");
    lbName = addFieldRow(QStringLiteral("名称"), edtName);
    cbbState = new TComboBox(this);
    cbbState->setObjectName(QStringLiteral("cbbState"));
    // Index 0 is "in use" and index 1 "disabled"; EditRecord maps any stored state other than in
    // use to index 1.
    cbbState->addItems({cl::custext::StateInUse, cl::custext::StateDisabled});
    cbbState->setCurrentIndex(0);
    cbbState->setTypingSwallowed(true);
    lbState = addFieldRow(QStringLiteral("使用状态"), cbbState);
    edtClass = new TButtonedEdit(this);
    edtClass->setObjectName(QStringLiteral("edtClass"));
    // Read-only, so the class can only be set through the class picker.
    edtClass->setReadOnly(true);
    lbClass = addFieldRow(QStringLiteral("所属类别"), edtClass);
    edtMan = makeEdit(this, "edtMan");
    lbMan = addFieldRow(QStringLiteral("联系人"), edtMan);
    edtPhone = makeEdit(this, "edtPhone");
    lbPhone = addFieldRow(QStringLiteral("电话"), edtPhone);
    edtFax = makeEdit(this, "edtFax");
    lbFax = addFieldRow(QStringLiteral("传真"), edtFax);
    edtIMCode = makeEdit(this, "edtIMCode");
    // Filled from the name by the textChanged connection at the end of the constructor.
    makeReadOnlyGrey(edtIMCode);
    lbIMCode = addFieldRow(QStringLiteral("拼音"), edtIMCode);
    edtEmail = makeEdit(this, "edtEmail");
    lbEmail = addFieldRow(QStringLiteral("电子邮箱"), edtEmail);
    edtAddr = makeEdit(this, "edtAddr");
    lbAddr = addFieldRow(QStringLiteral("联系地址"), edtAddr);
    edtUrl = makeEdit(this, "edtUrl");
    lbUrl = addFieldRow(QStringLiteral("企业网址"), edtUrl);
    edtBank = makeEdit(this, "edtBank");
    lbBank = addFieldRow(QStringLiteral("开户行"), edtBank);
    edtAcc = makeEdit(this, "edtAcc");
    lbAcc = addFieldRow(QStringLiteral("帐号"), edtAcc);
    edtTax = makeEdit(this, "edtTax");
    lbTax = addFieldRow(QStringLiteral("税号"), edtTax);
    edtRemark = makeEdit(this, "edtRemark");
    lbRemark = addFieldRow(QStringLiteral("备注说明"), edtRemark);

    connect(btnAutoCode, &QCheckBox::clicked, this, &TfrmEditCustom::btnAutoCodeClick);
    connect(btnEditCode, &QPushButton::clicked, this, &TfrmEditCustom::btnEditCodeClick);
    connect(edtClass, &TButtonedEdit::rightButtonClick, this, &TfrmEditCustom::edtClassRightButtonClick);
    // Every change to the name recomputes the pinyin initials, including the setText calls made by
    // EditRecord.
    connect(edtName, &QLineEdit::textChanged, this,
            [this](const QString& name) { edtIMCode->setText(cl::imCodeOf(name)); });
}

void TfrmEditCustom::showEvent(QShowEvent* event) {
    // The labels follow the list's current column titles.
    labelsFromCaptions({
        {"cuscode", lbCode},
        {"cusname", lbName},
        {"cusstate", lbState},
        {"cusman", lbMan},
        {"cusphone", lbPhone},
        {"cusfax", lbFax},
        {"imcode", lbIMCode},
        {"cusemail", lbEmail},
        {"cusaddr", lbAddr},
        {"cusurl", lbUrl},
        {"cusbank", lbBank},
        {"cusaccno", lbAcc},
        {"custaxno", lbTax},
        {"cusnote", lbRemark},
    });
    TfrmBaseBaseInfoInput::showEvent(event);
}

// Every field is trimmed, and the state goes to the store as the combo's text rather than its
// index.
cl::PartnerInput TfrmEditCustom::input() const {
    cl::PartnerInput in;
    in.code = edtCode->text().trimmed();
    in.name = edtName->text().trimmed();
    in.state = cbbState->currentText().trimmed();
    in.classText = edtClass->text().trimmed();
    in.man = edtMan->text().trimmed();
    in.phone = edtPhone->text().trimmed();
    in.fax = edtFax->text().trimmed();
    in.email = edtEmail->text().trimmed();
    in.addr = edtAddr->text().trimmed();
    in.url = edtUrl->text().trimmed();
    in.bank = edtBank->text().trimmed();
    in.accNo = edtAcc->text().trimmed();
    in.taxNo = edtTax->text().trimmed();
    in.remark = edtRemark->text().trimmed();
    in.imCode = edtIMCode->text().trimmed();
    return in;
}

void TfrmEditCustom::AddRecord() {
    TfrmBaseBaseInfoInput::AddRecord();
    // Emptying m_code makes editedCode report no record during an add.
    m_code.clear();
    cl::PartnerStore store(cl::dm());
    // The callback captures the local store by reference, so it is valid only until AddRecord
    // returns.
    startCodeForAdd(edtCode, edtName, btnAutoCode, store.autoCode(), [&] { return store.freshCode(); });
    ShowModal();
}

void TfrmEditCustom::EditRecord(const QString& ACode) {
    TfrmBaseBaseInfoInput::EditRecord(ACode);
    // While editing, the code can be neither typed nor generated; changing it goes through
    // btnEditCode.
    btnAutoCode->setEnabled(false);
    btnEditCode->setVisible(true);
    edtCode->setEnabled(false);
    std::optional<cl::PartnerInput> row;
    try {
        // A database error or a missing row shows an error and returns before ShowModal, so the
        // dialog does not open.
        row = cl::PartnerStore(cl::dm()).loadForEdit(ACode.trimmed());
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(e.message());
        return;
    }
    if (!row) {
        cl::ShowErrorMsg(QStringLiteral("往来单位“%1”已不存在，请刷新后再修改。").arg(ACode.trimmed()));
        return;
    }
    // Keeps the code as loaded; UpdateRecord uses it as the key even if the field text changes.
    m_code = row->code;
    edtCode->setText(row->code);
    edtName->setText(row->name);
    cbbState->setCurrentIndex(row->state == cl::custext::StateInUse ? 0 : 1);
    edtClass->setText(row->classText);
    edtMan->setText(row->man);
    edtPhone->setText(row->phone);
    edtFax->setText(row->fax);
    edtEmail->setText(row->email);
    edtAddr->setText(row->addr);
    edtUrl->setText(row->url);
    edtBank->setText(row->bank);
    edtAcc->setText(row->accNo);
    edtTax->setText(row->taxNo);
    edtRemark->setText(row->remark);
    // Set after edtName, so the stored initials replace the ones recomputed by the textChanged
    // connection.
    edtIMCode->setText(row->imCode);
    edtName->setFocus();
    ShowModal();
}

// Moves focus to the named field. The code field is selected only when enabled, since it is locked
// while editing, and fields without a case are ignored.
void TfrmEditCustom::focusField(cl::InputField field) {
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
    case cl::InputField::State:
        cbbState->showPopup();
        break;
    case cl::InputField::Class:
        edtClass->setFocus();
        break;
    default:
        break;
    }
}

bool TfrmEditCustom::CheckInput() {
    cl::PartnerStore store(cl::dm());
    // The automatic code is refreshed before input() is read, so the check sees the refreshed code
    // field.
    refreshAutoCode(edtCode, btnAutoCode, [&] { return store.freshCode(); });
    // The second argument is true only when adding, which tells the store whether the record is
    // new.
    return runInputCheck([&] { return store.checkInput(input(), FOpt == otAdd); });
}

bool TfrmEditCustom::InsertRecord() {
    const cl::WriteResult r = cl::PartnerStore(cl::dm()).insert(input(), btnAutoCode->isChecked());
    // The outcome message is shown on success and on failure alike.
    cl::ShowOutcome(r.message);
    // On success, the code the store returns is saved, not the field's text.
    if (r.done) setSavedCode(r.code);
    return r.done;
}

bool TfrmEditCustom::UpdateRecord() {
    // Keyed on m_code, the code as loaded in EditRecord.
    const cl::WriteResult r = cl::PartnerStore(cl::dm()).update(m_code, input());
    cl::ShowOutcome(r.message);
    if (r.done) setSavedCode(m_code);
    return r.done;
}

void TfrmEditCustom::btnAutoCodeClick() {
    const bool on = btnAutoCode->isChecked();
    cl::PartnerStore store(cl::dm());
    // The choice is stored before switchAutoCode changes the field.
    store.setAutoCode(on);
    switchAutoCode(edtCode, on, [&] { return store.freshCode(); });
}

void TfrmEditCustom::btnEditCodeClick() {
    if (FOpt != otEdit) return;
    const QString answer =
        cl::InputBox(cl::custext::CodeChangeTitle, cl::custext::CodeChangePrompt, QString());
    // The answer is passed as typed; changeCode judges it and returns the message shown next.
    const cl::WriteResult r = cl::PartnerStore(cl::dm()).changeCode(edtCode->text(), answer);
    cl::ShowOutcome(r.message);
    if (!r.done) return;
    // On success, m_code and the field both take the new code before accept closes the dialog.
    m_code = r.code;
    edtCode->setText(r.code);
    markChanged();
    accept();
}

void TfrmEditCustom::edtClassRightButtonClick() {
    const QString chosen = TfrmClassSelect::Pick(this, QStringLiteral("ZlCustomClass"));
    // A blank pick leaves the current class; a chosen class is stored trimmed.
    if (!chosen.trimmed().isEmpty()) edtClass->setText(chosen.trimmed());
}
