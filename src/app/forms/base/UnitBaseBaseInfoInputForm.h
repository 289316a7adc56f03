#pragma once
// The master-data edit dialog: the add, edit and view states and the save flow.
//
// A list page creates the dialog for one call of AddRecord, EditRecord or ViewRecord; the
// derived dialog runs its base step, fills its fields and shows itself with ShowModal. Saving
// (btnSave) runs CheckInput, then InsertRecord (add: "保存成功，可继续录入下笔记录。" and the
// next-record reset) or UpdateRecord (edit: "保存成功，即将关闭该窗口。" and the dialog closes).
// Closing a dialog whose fields differ from what it was shown with (or last saved) asks
// "资料尚未保存，是否保存？": 是 saves (a refused save keeps the dialog), 否 lets the change go,
// 取消 stays. A value typed and put back as it was is no change.
// A failure that escapes them is shown as "保存失败，错误信息：" / "修改失败，错误信息：" + text; a
// derived InsertRecord / UpdateRecord that reports its own failure returns false.
//
// The dialog reads the row it edits from the list page's grid (setSourceGrid): sourceValue and
// sourceCaption give the current row's values and the grid's column titles.
#include "app/forms/base/UnitBaseInputForm.h"

#include "data/stores/MasterData.h"
#include "ui/DataGrid.h"

#include <QPointer>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

class QCheckBox;
class QLineEdit;

enum TOpType { otAdd, otEdit, otView };

class TfrmBaseBaseInfoInput : public TfrmBaseInput {
    Q_OBJECT
public:
    explicit TfrmBaseBaseInfoInput(QWidget* parent = nullptr);

    TOpType FOpt = otAdd;

    // Writes the new record; base: true.
    virtual bool InsertRecord();
    // Writes the changed record; base: true.
    virtual bool UpdateRecord();
    // Validates the fields: false stops the save silently (the check has shown its message and
    // put the focus where it belongs). Base: true.
    virtual bool CheckInput();
    // Base steps (derived dialogs call them first, then fill their fields and ShowModal).
    virtual void AddRecord();
    virtual void EditRecord(const QString& ACode);
    virtual void ViewRecord(const QString& ACode);

    // btnSave.
    void btnSaveClick();
    // The fields differ from what the dialog was shown with or last saved (never in view state).
    bool hasUnsavedChanges() const;
    bool askToLeave() override;
    static const QString UnsavedText; // "资料尚未保存，是否保存？"
    // The next-record reset (btnAdd, and after a successful insert): add state, fields emptied,
    // a fresh automatic code in edtCode where the dialog has one and the setting asks for it.
    void NextRecord();

    // The list page's grid whose current row the dialog edits (not owned; may be null).
    void setSourceGrid(cl::DataGrid* grid);
    cl::DataGrid* sourceGrid() const;
    // A column of the source grid's current row (invalid when there is none).
    QVariant sourceValue(const QString& field) const;
    // The source grid's title of a column, or empty.
    QString sourceCaption(const QString& field) const;
    // Gives each label the source grid's current title of its column (renamed captions
    // included); a label whose column has no title keeps its text.
    using FieldLabel = std::pair<const char*, QLabel*>;
    void labelsFromCaptions(std::initializer_list<FieldLabel> labels);

    // True once a record was written through this dialog (the list page then refreshes).
    bool dataChanged() const { return m_changed; }
    // The code of the record the last successful save wrote, as now stored (empty when none, or
    // when the dialog does not say).
    QString savedCode() const { return m_savedCode; }
    // The code of the record edited as it is now (the list page makes it current); base: empty.
    virtual QString editedCode() const { return {}; }

    // The automatic code of a dialog: by its component name (lower case) "frmeditsp",
    // "frmeditcustom", "frmeditemployee" the table, column and prefix of its codes and whether
    // the setting asks for automatic codes. False for any other dialog.
    struct AutoCodeRule {
        QString table, column, prefix;
        bool enabled = false;
    };
    static bool autoCodeRule(const QString& dialogName, AutoCodeRule& rule);

Q_SIGNALS:
    // A save wrote a record (emitted before the success message, so that a list page behind the
    // dialog shows the record while the add dialog stays open for the next one). `code`: the
    // record's code as now stored, empty when the dialog does not say.
    void recordSaved(const QString& code);

protected:
    void markChanged() { m_changed = true; }
    // InsertRecord / UpdateRecord: the code of the record written.
    void setSavedCode(const QString& code) { m_savedCode = code.trimmed(); }
    // Where the focus goes after the store's input check refused a field; base: nowhere.
    virtual void focusField(cl::InputField field);
    // The answer to a store's input check: a refusal is warned and its field gets the focus
    // (false); a question must be answered "是".
    bool acceptInputCheck(const cl::InputCheck& check);
    // Runs a store's input check (a database failure is warned "提示：" + its text, false) and
    // accepts its answer.
    bool runInputCheck(const std::function<cl::InputCheck()>& check);
    // The code field of the add state: open and focused. With automatic codes on, `autoCode` is
    // checked, the name gets the focus and a fresh code fills the locked field; without a fresh
    // code the field opens again and `autoCode` is unchecked.
    static void startCodeForAdd(QLineEdit* code, QWidget* name, QCheckBox* autoCode, bool autoOn,
                                const std::function<QString()>& freshCode);
    // "自动编码" clicked: on locks the code field and fills in a fresh code, off empties and opens it.
    void switchAutoCode(QLineEdit* code, bool on, const std::function<QString()>& freshCode);
    // Before the input check of an add with automatic codes: the locked code field gets a code
    // drawn afresh, so that a code another user saved meanwhile is not refused with no way to
    // change it (the insert draws again anyway). Nothing when no code can be drawn.
    void refreshAutoCode(QLineEdit* code, const QCheckBox* autoCode,
                         const std::function<QString()>& freshCode);
    // Empties every plain edit and memo and sets every date box to now; edits with a picker
    // button and combo boxes keep their text.
    void clearFields();
    void showEvent(QShowEvent* event) override;

private:
    // Writes the record (InsertRecord / UpdateRecord after CheckInput); a failure is shown.
    // True when it was written.
    bool saveRecord();
    // What the fields hold now becomes what closing compares with.
    void keepShownFields();

    QPointer<cl::DataGrid> m_sourceGrid;
    std::optional<QStringList> m_kept; // the fields as shown or last saved
    QString m_savedCode;
    bool m_changed = false;
};
