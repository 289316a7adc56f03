/*
 * Builds the product dialog on the base info-input form. Model, brand, colour and unit come from
 * type-list pickers, the class comes from a class picker, and the price and stock-limit fields
 * take digits and points only. Each action makes a ProductStore from the session and works on the
 * ProductInput that input() reads, untrimmed, from the fields. Unlike the other dialogs,
 * editedCode reads the code field live rather than a stored member. CheckInput also writes the
 * store's rewritten price and limit texts back into the fields before judging the check's result.
 */
#include "app/masterdata/Unit_EditSp.h"

#include "app/forms/base/Unit_ClassSelect.h"
#include "app/masterdata/Unit_KgPinPaiColor.h"
#include "core/IMCode.h"
#include "core/Prompter.h"
#include "data/stores/TypeLists.h"
#include "data/UnitDm.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Creates a named, length-limited line edit owned by parent.
QLineEdit* newEdit(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    return e;
}

// Creates a named, length-limited picker edit owned by parent.
TButtonedEdit* newPicker(QWidget* parent, const char* name, int maxLength) {
    auto* e = new TButtonedEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    return e;
}

} // namespace

TfrmEditSp::TfrmEditSp(QWidget* parent) : TfrmBaseBaseInfoInput(parent) {
    setObjectName(QStringLiteral("frmEditSp"));

    btnAutoCode = new QCheckBox(QStringLiteral("自动编码"), this);
    btnAutoCode->setObjectName(QStringLiteral("btnAutoCode"));
    topLayout()->addWidget(btnAutoCode);

    lbCode->setText(QStringLiteral("商品编码"));
    // The code length follows the store's product-code limit.
    edtCode->setMaxLength(cl::ProductCodeMaxLength);
    btnEditCode = new QPushButton(QStringLiteral("修改编码"), this);
    btnEditCode->setObjectName(QStringLiteral("btnEditCode"));
    btnEditCode->setAutoDefault(false);
    btnEditCode->setVisible(false);
    fieldLayout()->addWidget(btnEditCode, 0, 2);

    const int text = cl::ProductTextMaxLength;
    edtName = newEdit(this, "edtName", text);
    lbName = addFieldRow(QStringLiteral("商品名称"), edtName);
    edtSn = newEdit(this, "edtSn", text);
    lbSn = addFieldRow(QStringLiteral("条形码"), edtSn);
    // The class takes up to 1000 characters and is read-only, so only the class picker fills it.
    // Its label is not kept, so showEvent never renames it.
    cbbCls = newPicker(this, "cbbCls", 1000);
    cbbCls->setReadOnly(true);
    addFieldRow(QStringLiteral("所属类别"), cbbCls);
    cbbState = new TComboBox(this);
    cbbState->setObjectName(QStringLiteral("cbbState"));
    // The items run disabled then in use, the reverse of the other dialogs, so index 1 is the
    // in-use default; EditRecord selects by text, not index.
    cbbState->addItems({cl::sptext::StateDisabled, cl::sptext::StateInUse});
    cbbState->setCurrentIndex(1);
    cbbState->setTypingSwallowed(true);
    lbState = addFieldRow(QStringLiteral("使用状态"), cbbState);
    edtKG = newPicker(this, "edtKG", text);
    lbKG = addFieldRow(QStringLiteral("商品规格"), edtKG);
    edtPinPai = newPicker(this, "edtPinPai", text);
    lbPinPai = addFieldRow(QStringLiteral("品牌名称"), edtPinPai);
    edtColor = newPicker(this, "edtColor", text);
    lbColor = addFieldRow(QStringLiteral("商品颜色"), edtColor);
    edtDW = newPicker(this, "edtDW", text);
    lbDW = addFieldRow(QStringLiteral("计量单位"), edtDW);

    // Prices and limits take digits and the point only.
    auto* numbers = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), this);
    // Each object name is paired with the member it fills, so one loop creates and validates all
    // four fields.
    const std::pair<const char*, QLineEdit**> amounts[] = {
        {"edtInPrice", &edtInPrice}, {"edtOutPrice", &edtOutPrice}, {"edtHi", &edtHi}, {"edtLow", &edtLow}};
    // All four share one validator whose pattern accepts any run of digits and points, the empty
    // text included, such as "12.50".
    for (const auto& [name, edit] : amounts) {
        *edit = newEdit(this, name, 30);
        (*edit)->setValidator(numbers);
    }
    lbInPrice = addFieldRow(QStringLiteral("成本单价"), edtInPrice);
    lbOutPrice = addFieldRow(QStringLiteral("送货单价"), edtOutPrice);
    lbHi = addFieldRow(QStringLiteral("库存上限"), edtHi);
    lbLow = addFieldRow(QStringLiteral("库存下限"), edtLow);

    edtIMCode = newEdit(this, "edtIMCode", 1000);
    edtIMCode->setReadOnly(true);
    // Read-only and out of the tab order; only edtNameChange and EditRecord write it.
    edtIMCode->setFocusPolicy(Qt::NoFocus);
    QPalette grey = edtIMCode->palette();
    // Here the grey comes from the palette's window colour rather than a fixed value.
    grey.setColor(QPalette::Base, grey.color(QPalette::Window));
    edtIMCode->setPalette(grey);
    lbIMCode = addFieldRow(QStringLiteral("拼音简码"), edtIMCode);
    edtRemark = newEdit(this, "edtRemark", 1000);
    lbRemark = addFieldRow(QStringLiteral("备注"), edtRemark);

    connect(btnAutoCode, &QCheckBox::clicked, this, &TfrmEditSp::btnAutoCodeClick);
    connect(btnEditCode, &QPushButton::clicked, this, &TfrmEditSp::btnEditCodeClick);
    connect(edtName, &QLineEdit::textChanged, this, &TfrmEditSp::edtNameChange);
    connect(edtKG, &TButtonedEdit::rightButtonClick, this, &TfrmEditSp::edtKGRightButtonClick);
    connect(edtPinPai, &TButtonedEdit::rightButtonClick, this, &TfrmEditSp::edtPinPaiRightButtonClick);
    connect(edtColor, &TButtonedEdit::rightButtonClick, this, &TfrmEditSp::edtColorRightButtonClick);
    connect(edtDW, &TButtonedEdit::rightButtonClick, this, &TfrmEditSp::edtDWRightButtonClick);
    connect(cbbCls, &TButtonedEdit::rightButtonClick, this, &TfrmEditSp::cbbClsRightButtonClick);
}

void TfrmEditSp::showEvent(QShowEvent* event) {
    // The labels follow the list's current column titles (renamed captions included).
    labelsFromCaptions({{"SpCode", lbCode},
                        {"SpName", lbName},
                        {"SpSn", lbSn},
                        {"SpHI", lbHi},
                        {"SpLow", lbLow},
                        {"SpState", lbState},
                        {"SpKg", lbKG},
                        {"SpPinPai", lbPinPai},
                        {"SpColor", lbColor},
                        {"IMCode", lbIMCode},
                        {"SpDW", lbDW},
                        {"SpInPrice", lbInPrice},
                        {"SpOutPrice", lbOutPrice},
                        {"SpNote", lbRemark}});
    TfrmBaseBaseInfoInput::showEvent(event);
    // While editing, the code is locked, so focus goes to the name after the base showEvent has
    // run.
    if (!edtCode->isEnabled()) edtName->setFocus();
}

void TfrmEditSp::AddRecord() {
    TfrmBaseBaseInfoInput::AddRecord();
    cl::ProductStore store(cl::dm());
    // No loaded code is kept when adding, because editedCode reads the code field directly.
    startCodeForAdd(edtCode, edtName, btnAutoCode, store.autoCode(), [&] { return store.freshCode(); });
    ShowModal();
}

void TfrmEditSp::EditRecord(const QString& ACode) {
    TfrmBaseBaseInfoInput::EditRecord(ACode);
    // While editing, the code can be neither typed nor generated; changing it goes through
    // btnEditCode.
    btnAutoCode->setEnabled(false);
    btnEditCode->setVisible(true);
    edtCode->setEnabled(false);
    std::optional<cl::ProductInput> in;
    try {
        in = cl::ProductStore(cl::dm()).loadForEdit(ACode);
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(e.message());
        return;
    }
    // A missing row, like a database error, returns before ShowModal, so the dialog does not open.
    if (!in) {
        cl::ShowErrorMsg(QStringLiteral("商品资料“%1”已不存在，请刷新后再修改。").arg(ACode.trimmed()));
        return;
    }
    edtCode->setText(in->code);
    edtSn->setText(in->barcode);
    edtName->setText(in->name);
    edtKG->setText(in->model);
    edtPinPai->setText(in->brand);
    edtColor->setText(in->color);
    cbbCls->setText(in->classText);
    edtDW->setText(in->unit);
    edtInPrice->setText(in->inPrice);
    edtOutPrice->setText(in->outPrice);
    edtHi->setText(in->upper);
    edtLow->setText(in->lower);
    edtRemark->setText(in->remark);
    // Set after edtName, so the stored initials replace the ones recomputed by edtNameChange.
    edtIMCode->setText(in->imCode);
    // The state is chosen by matching the stored text against the two items.
    cbbState->setCurrentText(in->state);
    edtName->setFocus();
    ShowModal();
}

// Texts are taken exactly as typed, without trimming.
cl::ProductInput TfrmEditSp::input() const {
    cl::ProductInput in;
    in.code = edtCode->text();
    in.name = edtName->text();
    in.barcode = edtSn->text();
    in.classText = cbbCls->text();
    in.state = cbbState->currentText();
    in.model = edtKG->text();
    in.brand = edtPinPai->text();
    in.color = edtColor->text();
    in.unit = edtDW->text();
    in.inPrice = edtInPrice->text();
    in.outPrice = edtOutPrice->text();
    in.upper = edtHi->text();
    in.lower = edtLow->text();
    in.remark = edtRemark->text();
    in.imCode = edtIMCode->text();
    return in;
}

// Line-edit fields go through one pointer, so they share the enabled check, focus and select-all.
// The state combo opens its list instead, and unlisted fields are ignored.
void TfrmEditSp::focusField(cl::InputField field) {
    using F = cl::InputField;
    QLineEdit* edit = nullptr;
    switch (field) {
    case F::Code:
        edit = edtCode;
        break;
    case F::Name:
        edit = edtName;
        break;
    case F::Class:
        edit = cbbCls;
        break;
    case F::Model:
        edit = edtKG;
        break;
    case F::Barcode:
        edit = edtSn;
        break;
    case F::Brand:
        edit = edtPinPai;
        break;
    case F::Color:
        edit = edtColor;
        break;
    case F::Unit:
        edit = edtDW;
        break;
    case F::State:
        cbbState->setFocus();
        cbbState->showPopup();
        return;
    default:
        return;
    }
    // A disabled field, such as the code locked while editing, is left alone.
    if (!edit->isEnabled()) return;
    edit->setFocus();
    edit->selectAll();
}

bool TfrmEditSp::CheckInput() {
    cl::ProductStore store(cl::dm());
    refreshAutoCode(edtCode, btnAutoCode, [&] { return store.freshCode(); });
    // Kept in a local copy because checkInput may rewrite its price and limit texts, which are
    // then put back into the fields.
    cl::ProductInput in = input();
    cl::InputCheck check;
    try {
        check = store.checkInput(in, FOpt == otAdd);
    } catch (const cl::db::DbError& e) {
        cl::ShowWarnMsg(QStringLiteral("提示：") + e.message());
        // A database error fails the check before any field is rewritten.
        return false;
    }
    // Blank prices and limits read 0 in their formats.
    edtInPrice->setText(in.inPrice);
    edtOutPrice->setText(in.outPrice);
    edtHi->setText(in.upper);
    edtLow->setText(in.lower);
    // The fields are rewritten even when the check then fails.
    return acceptInputCheck(check);
}

QString TfrmEditSp::editedCode() const {
    // Read live from the field, so after a code change it gives the new code.
    return edtCode->text().trimmed();
}

bool TfrmEditSp::InsertRecord() {
    const cl::WriteResult r = cl::ProductStore(cl::dm()).insert(input(), btnAutoCode->isChecked());
    // Success shows no message here, unlike the partner and employee dialogs.
    if (!r.done) {
        cl::ShowOutcome(r.message);
        return false;
    }
    // Both the kept last-inserted code and the saved code are the code returned by the store.
    m_lastInserted = r.code;
    setSavedCode(r.code);
    return true;
}

bool TfrmEditSp::UpdateRecord() {
    // Keyed on the current code field, which EditRecord locked, so it still holds the loaded code.
    const cl::WriteResult r = cl::ProductStore(cl::dm()).update(edtCode->text().trimmed(), input());
    if (!r.done) {
        cl::ShowOutcome(r.message);
        return false;
    }
    setSavedCode(edtCode->text());
    return true;
}

void TfrmEditSp::btnAutoCodeClick() {
    const bool on = btnAutoCode->isChecked();
    cl::ProductStore store(cl::dm());
    store.setAutoCode(on);
    switchAutoCode(edtCode, on, [&] { return store.freshCode(); });
}

void TfrmEditSp::btnEditCodeClick() {
    if (FOpt != otEdit) return;
    const QString answer = cl::InputBox(cl::sptext::CodeChangeTitle, cl::sptext::CodeChangePrompt, QString());
    const cl::WriteResult r = cl::ProductStore(cl::dm()).changeCode(edtCode->text(), answer);
    // On failure, the store's message is shown and the dialog stays open.
    if (!r.done) {
        cl::ShowOutcome(r.message);
        return;
    }
    // On success, the field takes the trimmed new code, the message is shown and accept closes the
    // dialog.
    edtCode->setText(r.code.trimmed());
    markChanged();
    cl::ShowOutcome(r.message);
    accept();
}

void TfrmEditSp::edtNameChange() {
    edtIMCode->setText(cl::imCodeOf(edtName->text()));
}

void TfrmEditSp::pickType(QLineEdit* edit, int kind) {
    // Runs the group picker for the given type-list kind; a non-empty choice replaces the field
    // text as returned, without trimming.
    const QString name = TfrmGroup::Pick(this, kind);
    if (!name.isEmpty()) edit->setText(name);
}

void TfrmEditSp::edtKGRightButtonClick() {
    // The type kind is passed to the picker as a plain int.
    pickType(edtKG, int(cl::TypeKind::Model));
}
void TfrmEditSp::edtPinPaiRightButtonClick() {
    pickType(edtPinPai, int(cl::TypeKind::Brand));
}
void TfrmEditSp::edtColorRightButtonClick() {
    pickType(edtColor, int(cl::TypeKind::Color));
}
void TfrmEditSp::edtDWRightButtonClick() {
    pickType(edtDW, int(cl::TypeKind::Unit));
}

void TfrmEditSp::cbbClsRightButtonClick() {
    const QString cls = TfrmClassSelect::Pick(this, QStringLiteral("ZlSpClass"));
    // An empty pick leaves the current class unchanged.
    if (!cls.isEmpty()) cbbCls->setText(cls);
}
