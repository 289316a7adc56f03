/*
 * Edits one name of a type list. The base dialog drives adding and editing. EditRecord fills the
 * name from the current row of the source grid, CheckInput refuses an empty name, and the insert
 * or update goes through TypeListStore. An insert uses FType as the kind; an update uses the row
 * ID that EditRecord kept in m_id. A store error shows as a warning and returns false, so the
 * dialog stays open.
 */
#include "app/masterdata/Unit_EditType.h"

#include "core/Prompter.h"
#include "data/stores/TypeLists.h"
#include "data/UnitDm.h"

#include <QLabel>

TfrmEditType::TfrmEditType(QWidget* parent) : TfrmBaseBaseInfoInput(parent) {
    setObjectName(QStringLiteral("frmEditType"));
    setEnterMovesFocus(false);
    lbCode->setVisible(false);
    edtCode->setVisible(false);
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    lbName = addFieldRow(QStringLiteral("输入名称"), edtName);
    connect(edtName, &QLineEdit::returnPressed, this, &TfrmEditType::btnSaveClick);
}

void TfrmEditType::showEvent(QShowEvent* event) {
    TfrmBaseBaseInfoInput::showEvent(event);
    if (edtName->isEnabled()) edtName->setFocus();
}

void TfrmEditType::AddRecord() {
    TfrmBaseBaseInfoInput::AddRecord();
    ShowModal();
}

void TfrmEditType::EditRecord(const QString& ACode) {
    TfrmBaseBaseInfoInput::EditRecord(ACode);
    const QVariant id = sourceValue(QStringLiteral("ID"));
    // When the grid row has no ID, ACode itself is taken as the ID, and the name is then not
    // filled from the grid. For example, ACode "7" gives m_id 7.
    m_id = id.isValid() ? id.toInt() : ACode.toInt();
    if (id.isValid()) edtName->setText(sourceValue(QStringLiteral("TYPENAME")).toString().trimmed());
    ShowModal();
}

bool TfrmEditType::CheckInput() {
    if (edtName->text().trimmed().isEmpty()) {
        cl::ShowWarnMsg(QStringLiteral("名称不能为空。"));
        edtName->setFocus();
        return false;
    }
    return true;
}

bool TfrmEditType::InsertRecord() {
    try {
        cl::TypeListStore(cl::dm().conn()).insert(FType, edtName->text());
    } catch (const cl::db::DbError& e) {
        cl::ShowWarnMsg(QStringLiteral("提示：") + e.message());
        return false;
    }
    // After an insert the focus goes back to the name, so the next entry can be typed at once.
    edtName->setFocus();
    return true;
}

bool TfrmEditType::UpdateRecord() {
    try {
        // Zero rows updated means the row no longer exists. This case is raised as a DbError so
        // the same catch reports it.
        if (cl::TypeListStore(cl::dm().conn()).update(m_id, edtName->text()) == 0)
            throw cl::db::DbError(QStringLiteral("该项目已不存在。"));
    } catch (const cl::db::DbError& e) {
        cl::ShowWarnMsg(QStringLiteral("提示：") + e.message());
        return false;
    }
    return true;
}
