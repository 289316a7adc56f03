#pragma once
// The type dialog: one name of a type list. Enter in the name saves (the dialog does not turn
// Enter into Tab). Adding stays open for the next name; duplicates are accepted.
#include "app/forms/base/UnitBaseBaseInfoInputForm.h"

class TfrmEditType : public TfrmBaseBaseInfoInput {
    Q_OBJECT
public:
    explicit TfrmEditType(QWidget* parent = nullptr);

    void AddRecord() override;
    // Edits the current row of the type list's grid (setSourceGrid); ACode is the row's ID.
    void EditRecord(const QString& ACode) override;
    bool CheckInput() override;
    bool InsertRecord() override;
    bool UpdateRecord() override;

    int FType = 0; // the kind a new row gets
    QLineEdit* edtName = nullptr;
    QLabel* lbName = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    int m_id = -1; // the row being edited
};
