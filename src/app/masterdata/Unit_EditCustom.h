#pragma once
// The partner dialog: adds and edits a business partner (customer or supplier), with automatic
// codes "K" + five digits, the class picker on ZlCustomClass, the pinyin initials of the name and
// the code change that reaches the bills naming the partner.
#include "app/forms/base/UnitBaseBaseInfoInputForm.h"

#include "data/stores/Partners.h"

class QCheckBox;
class QLabel;
class TComboBox;

class TfrmEditCustom : public TfrmBaseBaseInfoInput {
    Q_OBJECT
public:
    explicit TfrmEditCustom(QWidget* parent = nullptr);

    void AddRecord() override;
    void EditRecord(const QString& ACode) override;
    bool CheckInput() override;
    bool InsertRecord() override;
    bool UpdateRecord() override;

    // "自动编码" clicked: the choice is kept in the settings; checked fills in a fresh code and
    // locks the code field, unchecked empties and unlocks it.
    void btnAutoCodeClick();
    // "修改编码": asks for the new code and changes it in the bills and the partner at once.
    void btnEditCodeClick();
    // The class picker of edtClass.
    void edtClassRightButtonClick();

    // The fields as the store takes them.
    cl::PartnerInput input() const;
    // The code of the partner being edited (empty when adding).
    QString editedCode() const override { return m_code; }

    QCheckBox* btnAutoCode = nullptr;
    QPushButton* btnEditCode = nullptr;
    QLineEdit* edtName = nullptr;
    TComboBox* cbbState = nullptr;
    TButtonedEdit* edtClass = nullptr;
    QLineEdit* edtMan = nullptr;
    QLineEdit* edtPhone = nullptr;
    QLineEdit* edtFax = nullptr;
    QLineEdit* edtIMCode = nullptr;
    QLineEdit* edtEmail = nullptr;
    QLineEdit* edtAddr = nullptr;
    QLineEdit* edtUrl = nullptr;
    QLineEdit* edtBank = nullptr;
    QLineEdit* edtAcc = nullptr;
    QLineEdit* edtTax = nullptr;
    QLineEdit* edtRemark = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void focusField(cl::InputField field) override;

    QString m_code;
    QLabel* lbName = nullptr;
    QLabel* lbState = nullptr;
    QLabel* lbClass = nullptr;
    QLabel* lbMan = nullptr;
    QLabel* lbPhone = nullptr;
    QLabel* lbFax = nullptr;
    QLabel* lbIMCode = nullptr;
    QLabel* lbEmail = nullptr;
    QLabel* lbAddr = nullptr;
    QLabel* lbUrl = nullptr;
    QLabel* lbBank = nullptr;
    QLabel* lbAcc = nullptr;
    QLabel* lbTax = nullptr;
    QLabel* lbRemark = nullptr;
};
