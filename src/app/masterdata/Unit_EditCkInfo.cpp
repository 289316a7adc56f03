/*
 * Builds the warehouse dialog on the base info-input form and runs its add, edit, check and save
 * steps against a WarehouseStore made from the session connection. AddRecord or EditRecord fills
 * the fields and opens the dialog modally. CheckInput validates, then InsertRecord or UpdateRecord
 * writes the row. After a successful write, applyDefaultWarehouse records the default choice. FOpt
 * tells the add branch from the edit branch, and renaming has its own button that writes at once
 * and closes the dialog.
 */
#include "app/masterdata/Unit_EditCkInfo.h"

#include "app/pickers/Unit_SelectEmp.h"
#include "core/Prompter.h"
#include "core/SysSet.h"
#include "data/UnitDm.h"
#include "data/stores/Warehouses.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmEditCkInfo::TfrmEditCkInfo(QWidget* parent)
    : TfrmBaseBaseInfoInput(parent), m_pickEmployee(&TfrmSelectEmp::pick) {
    setObjectName(QStringLiteral("frmEditCkInfo"));

    btnDefault = new QCheckBox(QStringLiteral("设为默认仓库"), this);
    btnDefault->setObjectName(QStringLiteral("btnDefault"));
    topLayout()->addWidget(btnDefault);

    lbCode->setText(QStringLiteral("仓库名称"));
    // The name field is the base form's code field (edtCode/lbCode) and is what the store checks
    // and renames by, so its length follows the store's name limit.
    edtCode->setMaxLength(cl::WarehouseStore::MaxNameLength);
    btnEditCode = new QPushButton(QStringLiteral("修改名称"), this);
    btnEditCode->setObjectName(QStringLiteral("btnEditCode"));
    btnEditCode->setAutoDefault(false);
    // Stays hidden until EditRecord shows it, so a warehouse that is still being added cannot be
    // renamed.
    btnEditCode->setVisible(false);
    fieldLayout()->addWidget(btnEditCode, 0, 2);

    edtAddr = new QLineEdit(this);
    edtAddr->setObjectName(QStringLiteral("edtAddr"));
    lbAddr = addFieldRow(QStringLiteral("所在位置"), edtAddr);
    edtMan = new TButtonedEdit(this);
    edtMan->setObjectName(QStringLiteral("edtMan"));
    lbMan = addFieldRow(QStringLiteral("仓管员"), edtMan);
    edtPhone = new QLineEdit(this);
    edtPhone->setObjectName(QStringLiteral("edtPhone"));
    lbPhone = addFieldRow(QStringLiteral("联系电话"), edtPhone);
    cbbState = new TComboBox(this);
    cbbState->setObjectName(QStringLiteral("cbbState"));
    // Index 0 is "in use" and index 1 "disabled"; EditRecord selects by this order and warehouseOf
    // compares against the in-use text.
    cbbState->addItems({cl::WarehouseInUse, cl::WarehouseDisabled});
    cbbState->setCurrentIndex(0);
    cbbState->setTypingSwallowed(true);
    lbState = addFieldRow(QStringLiteral("使用状态"), cbbState);
    edtNote = new QLineEdit(this);
    edtNote->setObjectName(QStringLiteral("edtNote"));
    lbNote = addFieldRow(QStringLiteral("备注说明"), edtNote);

    connect(btnEditCode, &QPushButton::clicked, this, &TfrmEditCkInfo::btnEditCodeClick);
    connect(edtMan, &TButtonedEdit::rightButtonClick, this, &TfrmEditCkInfo::edtManRightButtonClick);
}

void TfrmEditCkInfo::showEvent(QShowEvent* event) {
    // The labels follow the list's current column titles.
    labelsFromCaptions({{"CkName", lbCode},
                        {"Addr", lbAddr},
                        {"CkMan", lbMan},
                        {"CkPhone", lbPhone},
                        {"CKNote", lbNote},
                        {"CkState", lbState}});
    TfrmBaseBaseInfoInput::showEvent(event);
}

// Resets through the base form, then unlocks and focuses the name, since EditRecord may have
// locked it before.
void TfrmEditCkInfo::AddRecord() {
    TfrmBaseBaseInfoInput::AddRecord();
    edtCode->setEnabled(true);
    edtCode->setFocus();
    ShowModal();
}

// The name stays locked while editing, so it can change only through btnEditCode. Each text field
// is read from the source row and trimmed.
void TfrmEditCkInfo::EditRecord(const QString& ACode) {
    TfrmBaseBaseInfoInput::EditRecord(ACode);
    edtCode->setEnabled(false);
    btnEditCode->setVisible(true);
    const auto text = [this](const char* field) {
        return sourceValue(QLatin1String(field)).toString().trimmed();
    };
    // When the row has no valid CKNAME value, the trimmed ACode is used as the name.
    const QString name = sourceValue(QStringLiteral("CKNAME")).isValid() ? text("CKNAME") : ACode.trimmed();
    // Both sides are trimmed before comparing, so a stored default of " Main " ticks the box for
    // the name "Main".
    btnDefault->setChecked(cl::dm().settings().defaultCK.trimmed() == name);
    edtCode->setText(name);
    edtAddr->setText(text("ADDR"));
    edtMan->setText(text("CKMAN"));
    edtPhone->setText(text("CKPHONE"));
    edtNote->setText(text("CKNOTE"));
    // A true CKSTATE selects index 0 (in use); false or an invalid value selects index 1
    // (disabled).
    cbbState->setCurrentIndex(sourceValue(QStringLiteral("CKSTATE")).toBool() ? 0 : 1);
    ShowModal();
}

// Checks name, storekeeper and state in that order and stops at the first failure, with a warning
// and focus on that field.
bool TfrmEditCkInfo::CheckInput() {
    if (edtCode->text().trimmed().isEmpty()) {
        cl::ShowWarnMsg(QStringLiteral("仓库名称不能为空。"));
        edtCode->setFocus();
        return false;
    }
    if (edtMan->text().trimmed().isEmpty()) {
        cl::ShowWarnMsg(QStringLiteral("仓管员不能为空。"));
        edtMan->setFocus();
        return false;
    }
    if (cbbState->currentText().trimmed().isEmpty()) {
        cl::ShowWarnMsg(QStringLiteral("请选择使用状态。"));
        cbbState->showPopup();
        return false;
    }
    // Only adds look for a taken name; while editing, the name field is locked.
    if (FOpt == otAdd) {
        bool taken = false;
        try {
            taken = cl::WarehouseStore(cl::dm().conn()).exists(edtCode->text());
        } catch (const cl::db::DbError& e) {
            // A database error during the lookup fails the check, so nothing is written.
            cl::ShowWarnMsg(QStringLiteral("提示：") + e.message());
            return false;
        }
        if (taken) {
            cl::ShowWarnMsg(QStringLiteral("已存在该仓库名称，请重新输入一个。"));
            edtCode->selectAll();
            edtCode->setFocus();
            return false;
        }
    }
    return true;
}

namespace {
// Collects the trimmed field values into a Warehouse. The state is true only when the combo shows
// exactly the in-use text; any other text saves as disabled.
cl::Warehouse warehouseOf(const TfrmEditCkInfo& f) {
    cl::Warehouse w;
    w.name = f.edtCode->text().trimmed();
    w.addr = f.edtAddr->text().trimmed();
    w.man = f.edtMan->text().trimmed();
    w.phone = f.edtPhone->text().trimmed();
    w.note = f.edtNote->text().trimmed();
    w.state = f.cbbState->currentText() == cl::WarehouseInUse;
    return w;
}
} // namespace

void TfrmEditCkInfo::applyDefaultWarehouse() {
    if (btnDefault->isChecked()) {
        const QString name = edtCode->text().trimmed();
        cl::Tdm& session = cl::dm();
        // Written to the settings file under the system section so it lasts, and copied into the
        // in-memory settings so the running session uses it at once.
        session.ini().writeString(cl::sysset::SectionSys, QStringLiteral("DefaultCk"), name);
        session.settings().defaultCK = name;
    }
    // Runs after every successful save, ticked or not, so the next record starts unticked.
    btnDefault->setChecked(false);
}

bool TfrmEditCkInfo::InsertRecord() {
    try {
        cl::Tdm& session = cl::dm();
        // The new row is stamped with the session's user name and the current time.
        cl::WarehouseStore(session.conn()).insert(warehouseOf(*this), session.userName, cl::nowStamp());
    } catch (const cl::db::DbError& e) {
        cl::ShowWarnMsg(QStringLiteral("提示：") + e.message());
        return false;
    }
    // Reached only after a successful insert; a failed write leaves the default setting unchanged.
    applyDefaultWarehouse();
    return true;
}

bool TfrmEditCkInfo::UpdateRecord() {
    try {
        cl::Tdm& session = cl::dm();
        // Zero updated rows means no warehouse matched. Throwing here sends that case through the
        // same warning path as a database error.
        if (cl::WarehouseStore(session.conn()).update(warehouseOf(*this), session.userName, cl::nowStamp()) ==
            0)
            throw cl::db::DbError(QStringLiteral("该仓库已不存在。"));
    } catch (const cl::db::DbError& e) {
        // The message is lowered before matching, so a key-violation text in any case gets the
        // duplicate-warehouse warning. Any other error shows its own text.
        if (e.message().toLower().contains(QLatin1String("violation of primary or unique key")))
            cl::ShowWarnMsg(QStringLiteral("系统已存在相同仓库，请重新输入。"));
        else
            cl::ShowWarnMsg(QStringLiteral("错误信息：") + e.message());
        return false;
    }
    applyDefaultWarehouse();
    return true;
}

void TfrmEditCkInfo::btnEditCodeClick() {
    // Renaming only applies to an existing warehouse.
    if (FOpt != otEdit) return;
    const QString newName =
        cl::InputBox(QStringLiteral("名称修改"), QStringLiteral("请输入一个新的名称"), QString()).trimmed();
    // An answer that trims to empty ends with no change.
    if (newName.isEmpty()) return;
    try {
        cl::WarehouseStore store(cl::dm().conn());
        // A name already in use is refused before rename is called.
        if (store.exists(newName)) {
            cl::ShowWarnMsg(QStringLiteral("系统已存在该名称，请输入另一个。"));
            return;
        }
        // The field still holds the old name here; it is replaced only after the rename succeeds.
        store.rename(edtCode->text(), newName);
    } catch (const cl::db::DbError& e) {
        cl::ShowInfoMsg(QStringLiteral("错误：") + e.message());
        return;
    }
    // After a rename, the field shows the new name, markChanged is called and accept closes the
    // dialog without running UpdateRecord.
    edtCode->setText(newName);
    markChanged();
    cl::ShowInfoMsg(QStringLiteral("名称修改成功，刷新仓库资料窗口将会看到已修改的名称。"));
    accept();
}

void TfrmEditCkInfo::edtManRightButtonClick() {
    QString code, name;
    // Only an existing picker that returns true sets the storekeeper. The chosen code is ignored
    // and the name is trimmed.
    if (m_pickEmployee && m_pickEmployee(this, code, name)) edtMan->setText(name.trimmed());
}
