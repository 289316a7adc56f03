#pragma once
// The product dialog: add products (with automatic codes when "自动编码" is on), edit one, and
// change a product's code everywhere it is used ("修改编码"). The checks, the writes and their
// messages are the product store's (data/stores/Products.h); the dialog fills and reads the fields.
#include "app/forms/base/UnitBaseBaseInfoInputForm.h"

#include "data/stores/Products.h"

class QCheckBox;
class TComboBox;

class TfrmEditSp : public TfrmBaseBaseInfoInput {
    Q_OBJECT
public:
    explicit TfrmEditSp(QWidget* parent = nullptr);

    void AddRecord() override;
    void EditRecord(const QString& ACode) override;
    bool CheckInput() override;
    bool InsertRecord() override;
    bool UpdateRecord() override;

    // The fields as the store reads them.
    cl::ProductInput input() const;
    // The code the last successful insert wrote (empty when none).
    QString lastInsertedCode() const { return m_lastInserted; }
    // The code of the product edited as it is now (after "修改编码" its new code).
    QString editedCode() const override;

    void btnAutoCodeClick();
    void btnEditCodeClick(); // "修改编码"
    void edtNameChange();
    // The picker buttons: type lists (colour 1, brand 2, model 3, unit 6) and the class.
    void edtKGRightButtonClick();
    void edtPinPaiRightButtonClick();
    void edtColorRightButtonClick();
    void edtDWRightButtonClick();
    void cbbClsRightButtonClick();

    QCheckBox* btnAutoCode = nullptr; // "自动编码"
    QPushButton* btnEditCode = nullptr;
    QLineEdit* edtName = nullptr;
    QLineEdit* edtSn = nullptr;
    TButtonedEdit* cbbCls = nullptr; // "ID)类别名称", read-only
    TComboBox* cbbState = nullptr;
    TButtonedEdit* edtKG = nullptr;
    TButtonedEdit* edtPinPai = nullptr;
    TButtonedEdit* edtColor = nullptr;
    TButtonedEdit* edtDW = nullptr;
    QLineEdit* edtInPrice = nullptr;
    QLineEdit* edtOutPrice = nullptr;
    QLineEdit* edtHi = nullptr;
    QLineEdit* edtLow = nullptr;
    QLineEdit* edtIMCode = nullptr;
    QLineEdit* edtRemark = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Puts the focus on the field a refused check names (its text selected).
    void focusField(cl::InputField field) override;
    void pickType(QLineEdit* edit, int kind);

    QString m_lastInserted;
    QLabel* lbName = nullptr;
    QLabel* lbSn = nullptr;
    QLabel* lbState = nullptr;
    QLabel* lbKG = nullptr;
    QLabel* lbPinPai = nullptr;
    QLabel* lbColor = nullptr;
    QLabel* lbDW = nullptr;
    QLabel* lbInPrice = nullptr;
    QLabel* lbOutPrice = nullptr;
    QLabel* lbHi = nullptr;
    QLabel* lbLow = nullptr;
    QLabel* lbIMCode = nullptr;
    QLabel* lbRemark = nullptr;
};
