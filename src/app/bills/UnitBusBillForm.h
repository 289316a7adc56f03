#pragma once
// What the outbound bill (商品出库单) and the inbound bill (商品入库单) share: both are BUSBILL bills
// with a business partner, a warehouse, a type, settlement fields and 15-column lines with
// discounts and a hidden cost snapshot. A concrete form hands over its texts and differences as a
// BusBillTexts and adds its own rules through the virtual hooks below; everything else is here:
//
//   header      partner box (code ")" name; typing discarded; Enter or its button opens the
//               partner picker, which also fills address, phone and contact), address, phone,
//               contact, type box (typing discarded; its button opens the type list of the kind),
//               settlement kind (its button opens the settlement list; typing allowed), warehouse
//               drop-down (typing discarded), order number, invoice number
//   above grid  barcode box (the base's) and "一键打折": its text goes into the discount of every
//               line with a product, then the lines are recomputed
//   footer      合计金额, 合计数量 (read-only), 优惠金额 (typed), 应付/应收金额 (read-only,
//               total − discount), 付款/收款金额 (typed); the three typed boxes and "一键打折" take
//               only digits, '.', '-' and the control keys
//   grid        the price button "..." opens the recent-price window (partner and product
//               needed); "更多" → the source-bill menu entry (N4) copies the ticked lines of a
//               bill of the other kind, cost snapshot (column 14) included, over emptied rows
//   lines       computed by the line calculator (core/LineCalculator.h) when a number of a line
//               changes: forward from price, quantity and discount; backwards from a typed amount
//               (a quantity of 0 becomes 1) or a typed price after discount. Then the totals and
//               the amount payable, kept as values; the boxes only show them.
//   validation  number, handler, partner, warehouse, type, blank discount/paid → "0", complete
//               lines (the stock question is asked by the save itself, from the bill store)
//   store       BillHeader() builds the BUSBILL header (partner split at the first ")"; totals
//               and payable as computed; discount and amount paid as typed, or as loaded when
//               untouched: typed text that is not a number fails the save with its reason);
//               the store sets BILLTYPE, ISSH, ISOVER, ISPRINT, SHMAN, OPERMAN and the dates.
//
// Usage (a concrete form):
//
//   class TfrmCKJHBill : public TfrmBusBillForm {
//   public:
//       explicit TfrmCKJHBill(QWidget* parent = nullptr)
//           : TfrmBusBillForm(cl::BillKind::Inbound, inboundTexts(), parent) {}
//   };
#include "app/bills/NumberBox.h"
#include "app/bills/UnitBaseBillForm.h"
#include "app/pickers/Unit_SelectDBill.h"

#include <QColor>
#include <QVector>

namespace cl {

// The texts and differences of one BUSBILL kind.
struct BusBillTexts {
    QString formName;                             // object name and layout file ("frmCKJHBill")
    QString title;                                // "商品入库单"
    QString captionNew, captionEdit, captionView; // window captions by mode
    QString handlerLabel;                         // "经手人"
    QString typeLabel;                            // "入库类型"
    int typeList = 10;                            // type list the type box's button opens
    QString typeMissing;                          // "请选择入库类型"
    QString warehouseLabel;                       // "收货仓库"
    QString payableLabel;                         // "应付金额"
    QString paidLabel;                            // "付款金额"
    QString sourceMenuCaption;                    // "从出库单中选择"
    QString sourceBillType;                       // bill type listed by the source-bill picker ("CK")
    QString moduleName;                           // rights module ("mmCKJH")
    int windowWidth = 900;
    QVector<int> columnWidths; // initial widths of the 15 columns (column 14 stays hidden)
    QColor footerBackground;   // invalid: the window's own
};
} // namespace cl

class TfrmBusBillForm : public TfrmBaseBillForm {
    Q_OBJECT
public:
    TfrmBusBillForm(cl::BillKind kind, const cl::BusBillTexts& texts, QWidget* parent = nullptr);
    ~TfrmBusBillForm() override;

    static const QString IncompleteLinesText; // "表格中的商品资料填写不完整。…"

    const cl::BusBillTexts& texts() const { return m_texts; }

    // ---- the operator's actions
    void edtCustomButtonClick();       // partner picker
    void edtShTypeButtonClick();       // type list of the kind
    void edtMoneyTypeButtonClick();    // settlement kinds
    void btnSelectPriceClick(int row); // recent prices of the row's product for the partner
    void N4Click();                    // copy lines from a bill of the other kind
    void edtJKChanged();               // "一键打折" after a key
    void edtYhMoneyChanged();          // "优惠金额" after a key: payable again

    // Lines of a source bill over the emptied grid (rows 1, 2, ...), then recompute.
    void copySourceLines(const QVector<cl::pickers::PickedBillLine>& lines);
    // The partner into the header (box, address, phone, contact).
    void setPartner(const cl::pickers::PickedPartner& partner);
    // Partner code and name of the partner box: split at the first ")".
    static void splitPartner(const QString& box, QString& code, QString& name);
    // Whether a key is one the money boxes and "一键打折" take.
    static bool isNumericBoxKey(int key, const QString& text);

    // ---- controls
    QLabel* lbCustom = nullptr;
    TButtonedEdit* edtCustom = nullptr;
    QLabel* lbAddr = nullptr;
    QLineEdit* edtAddr = nullptr;
    QLabel* lbPhone = nullptr;
    QLineEdit* edtPhone = nullptr;
    QLabel* lbMan = nullptr;
    QLineEdit* edtMan = nullptr;
    QLabel* lbShType = nullptr;
    TButtonedEdit* edtShType = nullptr;
    QLabel* lbMoneyType = nullptr;
    TButtonedEdit* edtMoneyType = nullptr;
    QLabel* lbStock = nullptr;
    TComboBox* cbbStock = nullptr;
    QLabel* lbDBillCode = nullptr;
    QLineEdit* edtDBillCode = nullptr;
    QLabel* lbFPCode = nullptr;
    QLineEdit* edtFPCode = nullptr;
    QLabel* lbJK = nullptr;
    QLineEdit* edtJK = nullptr; // "一键打折"
    QLabel* lbJKHint = nullptr;
    QLabel* lbSumMoney = nullptr;
    QLineEdit* edtSumMoney = nullptr;
    QLabel* lbSumQty = nullptr;
    QLineEdit* edtSumQty = nullptr;
    QLabel* lbYhMoney = nullptr;
    QLineEdit* edtYhMoney = nullptr;
    QLabel* lbYsMoney = nullptr;
    QLineEdit* edtYsMoney = nullptr;
    QLabel* lbGetedMoney = nullptr;
    QLineEdit* edtGetedMoney = nullptr;

protected:
    // ---- hooks of the concrete forms
    // Pickers, replaceable in tests: the partner picker (true with a choice), the type lists (the
    // chosen name, empty for none), the recent-price window (the chosen price as plain text, empty
    // for none), the source-bill picker.
    virtual bool pickPartner(cl::pickers::PickedPartner& partner);
    virtual QString pickTypeName(int typeList);
    virtual QString pickRecentPrice(const QString& spCode, const QString& cusCode);
    virtual cl::SourceBillPick pickSourceBill(const QString& billType);

    // ---- TfrmBaseBillForm
    bool CheckBill() override;
    bool NewBill() override;
    void showTotals() override;
    QString moduleName() const override { return m_texts.moduleName; }
    void BillHeader(QVariantMap& header) const override;
    void LoadHeader(const QVariantMap& header) override;
    QString productWarehouse() const override;
    TComboBox* productWarehouseCombo() const override { return cbbStock; }

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Display formats of the account set.
    QString priceFormat() const;
    QString countFormat() const;
    QString moneyFormat() const;
    // Payable := total amount − bill discount (a discount that is not a number counts as 0).
    // Throws DecimalError when out of range.
    void recomputePayable();

private:
    void buildBusControls();

    cl::BusBillTexts m_texts;
    cl::billform::NumberBox m_yhMoney, m_getedMoney;
    cl::Decimal m_payable;
    QString m_yhAccepted; // the bill discount's text the payable was last computed from
};
