#pragma once
// "往来单位选择", the business-partner picker.
//
//   PickedPartner p;
//   if (TfrmSelectCustom::pick(this, p)) { cusCode = p.code; cusName = p.name; ... }
//
// Active partners by class or search word (code, name, contact, phone, address, pinyin
// initials). "       选择       ", a double click or Enter in the grid takes the current row
// (warning "没有客户信息。" on an empty list). "新增" needs the partner list's right (mmCustom).
// A failed query: notice "错误提示：" + the error text.
#include "app/pickers/Unit_SelectBase.h"

class TfrmSelectCustom : public TfrmSelectBase {
    Q_OBJECT
public:
    explicit TfrmSelectCustom(QWidget* parent = nullptr);

    // Shows the picker; true with the chosen partner.
    static bool pick(QWidget* parent, cl::pickers::PickedPartner& partner);

    // Fills the tree and lists every active partner (done by the constructor).
    void initList();
    void btnSelectClick() override;
    cl::pickers::PickedPartner chosen() const { return m_chosen; }

protected:
    cl::db::Select listQuery(const cl::pickers::PickerFilter& filter) override;

private:
    cl::pickers::PickedPartner m_chosen;
};
