/*
 * Base dialog for adding, editing or viewing one record of base data. The mode in FOpt drives the
 * flow. AddRecord, EditRecord and ViewRecord set the mode and the title. saveRecord calls
 * InsertRecord or UpdateRecord and emits the saved code. btnSaveClick then closes after an edit,
 * or clears the fields for the next record after an add. Unsaved changes are found by comparing
 * the current input values with a snapshot taken when the dialog is shown and after each save or
 * reset. Automatic codes follow a rule chosen by the dialog's object name and a flag in the
 * settings.
 */
#include "app/forms/base/UnitBaseBaseInfoInputForm.h"

#include "core/Prompter.h"
#include "data/driver/FbDatabase.h"
#include "data/UnitDm.h"
#include "ui/DataGrid.h"
#include "ui/WidgetHelpers.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextEdit>

namespace {

// What the dialog's input controls hold, in the order they were made: the text of every edit,
// memo, combo and spin box, the state of every check box but "自动编码" (btnAutoCode, a setting
// saved at once, not part of the record). Compared, not counted: a value typed and put back
// reads as before.
QStringList fieldValues(const QWidget* form) {
    QStringList values;
    // findChildren walks the descendants in the same order while the widget tree is unchanged, so
    // two snapshots line up value by value. Spin boxes and editable combo boxes contain a
    // QLineEdit of their own, whose text is read here too.
    for (const QWidget* w : form->findChildren<QWidget*>()) {
        if (const auto* e = qobject_cast<const QLineEdit*>(w))
            values << e->text();
        else if (const auto* m = qobject_cast<const QPlainTextEdit*>(w))
            values << m->toPlainText();
        else if (const auto* t = qobject_cast<const QTextEdit*>(w))
            values << t->toPlainText();
        else if (const auto* c = qobject_cast<const QComboBox*>(w))
            values << c->currentText();
        else if (const auto* b = qobject_cast<const QCheckBox*>(w);
                 b && b->objectName() != QLatin1String("btnAutoCode"))
            values << QString::number(int(b->checkState()));
    }
    return values;
}

} // namespace

TfrmBaseBaseInfoInput::TfrmBaseBaseInfoInput(QWidget* parent) : TfrmBaseInput(parent) {
    // btnAdd runs NextRecord. It starts disabled, and both EditRecord and NextRecord disable it
    // again.
    btnAdd->setEnabled(false);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmBaseBaseInfoInput::NextRecord);
    connect(btnSave, &QPushButton::clicked, this, &TfrmBaseBaseInfoInput::btnSaveClick);
}

// Without a version of their own, these succeed and write nothing. saveRecord treats false from
// InsertRecord or UpdateRecord, or from CheckInput, as a refusal.
bool TfrmBaseBaseInfoInput::InsertRecord() {
    return true;
}
bool TfrmBaseBaseInfoInput::UpdateRecord() {
    return true;
}
bool TfrmBaseBaseInfoInput::CheckInput() {
    return true;
}

void TfrmBaseBaseInfoInput::clearFields() {
    // Line edits inside a spin box or combo box are not cleared, and neither are edits with the
    // pickerEdit property.
    auto insideComposite = [](const QWidget* w) {
        for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p)) return true;
        return false;
    };
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (!e->property("pickerEdit").toBool() && !insideComposite(e)) e->clear();
    for (QPlainTextEdit* e : findChildren<QPlainTextEdit*>())
        e->clear();
    for (QTextEdit* e : findChildren<QTextEdit*>())
        e->clear();
    // Every date-time edit is set to the same moment, read once.
    const QDateTime now = QDateTime::currentDateTime();
    for (QDateTimeEdit* e : findChildren<QDateTimeEdit*>())
        e->setDateTime(now);
}

void TfrmBaseBaseInfoInput::AddRecord() {
    FOpt = otAdd;
    setWindowTitle(QStringLiteral("新增记录"));
    clearFields();
}

void TfrmBaseBaseInfoInput::EditRecord(const QString&) {
    FOpt = otEdit;
    btnAdd->setEnabled(false);
    setWindowTitle(QStringLiteral("修改记录"));
}

void TfrmBaseBaseInfoInput::ViewRecord(const QString&) {
    cl::SetViewOnly(this);
    FOpt = otView;
    setWindowTitle(QStringLiteral("查看记录"));
}

bool TfrmBaseBaseInfoInput::autoCodeRule(const QString& dialogName, AutoCodeRule& rule) {
    // The name is trimmed and lower-cased, so "frmEditSp" selects table ZlSpInfo, column SpCode
    // and prefix "S".
    const QString name = dialogName.trimmed().toLower();
    // Without a data module the rule is still found, but it stays disabled.
    const cl::SysSettings* s = cl::hasDm() ? &cl::dm().settings() : nullptr;
    if (name == QLatin1String("frmeditsp"))
        rule = {QStringLiteral("ZlSpInfo"), QStringLiteral("SpCode"), QStringLiteral("S"),
                s && s->autoSpCode};
    else if (name == QLatin1String("frmeditcustom"))
        rule = {QStringLiteral("ZlCustom"), QStringLiteral("CusCode"), QStringLiteral("K"),
                s && s->autoCusCode};
    else if (name == QLatin1String("frmeditemployee"))
        rule = {QStringLiteral("ZlEmployee"), QStringLiteral("EmpCode"), QStringLiteral("E"),
                s && s->autoEmpCode};
    else
        return false;
    // Returns true for a known dialog even when its automatic code is off; the caller checks
    // rule.enabled.
    return true;
}

void TfrmBaseBaseInfoInput::NextRecord() {
    FOpt = otAdd;
    setWindowTitle(QStringLiteral("新增记录"));
    clearFields();
    // The cursor goes to the code, or, with automatic codes, to the first box that takes typing
    // (the name): the next record is entered from the keyboard without a click.
    if (edtCode->isVisibleTo(this) && edtCode->isEnabled()) {
        edtCode->setFocus();
    } else {
        // Goes once around the focus chain from the code box. It stops at the first line edit that
        // is editable, enabled and visible, or when it comes back to edtCode.
        for (QWidget* w = edtCode->nextInFocusChain(); w && w != edtCode; w = w->nextInFocusChain()) {
            auto* edit = qobject_cast<QLineEdit*>(w);
            if (edit && !edit->isReadOnly() && edit->isEnabled() && edit->isVisibleTo(this)) {
                edit->setFocus();
                break;
            }
        }
    }
    btnSave->setEnabled(true);
    btnAdd->setEnabled(false);
    AutoCodeRule rule;
    // The code is fetched after clearFields, so the new code is not wiped. A db::DbError raised
    // here leaves NextRecord; btnSaveClick catches it.
    if (autoCodeRule(objectName(), rule) && rule.enabled)
        edtCode->setText(cl::dm().GetAutoCode(rule.table, rule.column, rule.prefix));
    // The snapshot includes the generated code, so a new record left untouched counts as
    // unchanged.
    keepShownFields();
}

bool TfrmBaseBaseInfoInput::saveRecord() {
    if (!CheckInput()) return false;
    if (FOpt == otView) {
        cl::ShowErrorMsg(QStringLiteral("保存失败，不是新增或修改状态。"));
        return false;
    }
    // The message prefix follows the mode at the time of the call: "保存失败" for an add, "修改失败" for
    // an edit.
    const QString failed = FOpt == otAdd ? QStringLiteral("保存失败，错误信息：") : QStringLiteral("修改失败，错误信息：");
    try {
        // Cleared before the write, so a code from an earlier save never reaches recordSaved.
        m_savedCode.clear();
        if (!(FOpt == otAdd ? InsertRecord() : UpdateRecord())) return false;
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(failed + e.message());
        return false;
    } catch (const std::exception& e) {
        cl::ShowErrorMsg(failed + QString::fromUtf8(e.what()));
        return false;
    }
    // markChanged and the new snapshot come only after a successful write, so a failed save still
    // counts as unsaved.
    markChanged();
    keepShownFields();
    Q_EMIT recordSaved(m_savedCode);
    return true;
}

void TfrmBaseBaseInfoInput::btnSaveClick() {
    const bool add = FOpt == otAdd;
    if (!saveRecord()) return;
    if (!add) {
        cl::ShowInfoMsg(QStringLiteral("保存成功，即将关闭该窗口。"));
        accept();
        return;
    }
    cl::ShowInfoMsg(QStringLiteral("保存成功，可继续录入下笔记录。"));
    try {
        // The record is already saved at this point. Only a db::DbError from NextRecord, for
        // example while fetching the next automatic code, is reported here.
        NextRecord();
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(QStringLiteral("保存失败，错误信息：") + e.message());
    }
}

const QString TfrmBaseBaseInfoInput::UnsavedText = QStringLiteral("资料尚未保存，是否保存？");

void TfrmBaseBaseInfoInput::keepShownFields() {
    m_kept = fieldValues(this);
}

bool TfrmBaseBaseInfoInput::hasUnsavedChanges() const {
    // Before the first snapshot nothing counts as changed, and in view mode nothing ever does.
    return FOpt != otView && m_kept && *m_kept != fieldValues(this);
}

bool TfrmBaseBaseInfoInput::askToLeave() {
    if (!hasUnsavedChanges()) return true;
    // Yes leaves only when saving succeeds, and No leaves without saving. Cancel, or a failed
    // save, keeps the dialog open.
    switch (cl::AskYesNoCancel(UnsavedText)) {
    case cl::Choice::Yes:
        if (!saveRecord()) return false;
        cl::ShowInfoMsg(QStringLiteral("保存成功，即将关闭该窗口。"));
        return true;
    case cl::Choice::No:
        return true;
    case cl::Choice::Cancel:
        break;
    }
    return false;
}

void TfrmBaseBaseInfoInput::setSourceGrid(cl::DataGrid* grid) {
    m_sourceGrid = grid;
}

cl::DataGrid* TfrmBaseBaseInfoInput::sourceGrid() const {
    return m_sourceGrid;
}

QVariant TfrmBaseBaseInfoInput::sourceValue(const QString& field) const {
    if (!m_sourceGrid || !m_sourceGrid->isOpen()) return {};
    const int row = m_sourceGrid->currentRow();
    // A current row outside the model, such as -1 when no row is current, gives an empty QVariant.
    if (row < 0 || row >= m_sourceGrid->dataModel()->rowCount()) return {};
    return m_sourceGrid->dataModel()->value(row, field);
}

QString TfrmBaseBaseInfoInput::sourceCaption(const QString& field) const {
    if (!m_sourceGrid) return {};
    const int c = m_sourceGrid->columnOf(field);
    // A field the grid does not show gives an empty caption.
    return c < 0 ? QString() : m_sourceGrid->caption(c);
}

void TfrmBaseBaseInfoInput::labelsFromCaptions(std::initializer_list<FieldLabel> labels) {
    for (const auto& [field, label] : labels) {
        const QString title = sourceCaption(QLatin1String(field)).trimmed();
        // A blank caption leaves the label's designed text.
        if (!title.isEmpty()) label->setText(title);
    }
}

void TfrmBaseBaseInfoInput::showEvent(QShowEvent* event) {
    TfrmBaseInput::showEvent(event);
    // The fields as the dialog opens with them: what closing compares with.
    if (!event->spontaneous()) keepShownFields();
    if (edtCode->isVisibleTo(this) && edtCode->isEnabled()) edtCode->setFocus();
}

// Does nothing here, so a check that names a field moves no focus by default.
void TfrmBaseBaseInfoInput::focusField(cl::InputField) {}

bool TfrmBaseBaseInfoInput::acceptInputCheck(const cl::InputCheck& check) {
    // A refusal warns, focuses the field and fails. Otherwise, a question, if there is one, must
    // be answered Yes.
    if (check.refused()) {
        cl::ShowWarnMsg(check.warning);
        focusField(check.field);
        return false;
    }
    return check.question.isEmpty() || cl::AskYesNo(check.question);
}

bool TfrmBaseBaseInfoInput::runInputCheck(const std::function<cl::InputCheck()>& check) {
    cl::InputCheck answer;
    try {
        // Only db::DbError becomes a warning; any other exception leaves the method.
        answer = check();
    } catch (const cl::db::DbError& e) {
        cl::ShowWarnMsg(QStringLiteral("提示：") + e.message());
        return false;
    }
    return acceptInputCheck(answer);
}

void TfrmBaseBaseInfoInput::startCodeForAdd(QLineEdit* code, QWidget* name, QCheckBox* autoCode, bool autoOn,
                                            const std::function<QString()>& freshCode) {
    code->setEnabled(true);
    // The focus goes to the code first, and moves to the name only when automatic codes are on.
    code->setFocus();
    if (!autoOn) return;
    autoCode->setChecked(true);
    name->setFocus();
    code->setEnabled(false);
    code->setText(freshCode());
    // If no fresh code comes back, the box is enabled again and the switch turned off, so the code
    // can be typed.
    if (code->text().isEmpty()) {
        code->setEnabled(true);
        autoCode->setChecked(false);
    }
}

void TfrmBaseBaseInfoInput::refreshAutoCode(QLineEdit* code, const QCheckBox* autoCode,
                                            const std::function<QString()>& freshCode) {
    // Acts only in add mode with the switch checked. An empty fresh code keeps the current one.
    if (FOpt != otAdd || !code || !autoCode || !autoCode->isChecked()) return;
    const QString fresh = freshCode();
    if (!fresh.isEmpty()) code->setText(fresh);
}

void TfrmBaseBaseInfoInput::switchAutoCode(QLineEdit* code, bool on,
                                           const std::function<QString()>& freshCode) {
    // The code the switch puts in or takes out was not typed: it alone is no unsaved change.
    const bool wasUnchanged = !hasUnsavedChanges();
    code->setEnabled(!on);
    if (on)
        code->setText(freshCode());
    else
        code->clear();
    if (wasUnchanged && m_kept) keepShownFields();
}
