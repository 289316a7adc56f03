/*
 * Builds the warehouse transfer form on top of the base bill form, with two warehouse drop-downs
 * in the header and two read-only total boxes in the footer. NewBill resets the totals to zero,
 * selects the default warehouse as the issuing one and leaves the receiving one blank. LoadHeader
 * and BillHeader map the drop-downs to OUTCK and INCK, and the line totals to BILLQTY and
 * BILLMONEY. requireWarehouse and CheckBill stop when a warehouse is missing. CheckBill also
 * refuses two identical warehouses and incomplete lines. showTotals redraws the footer from the
 * base's line totals.
 */
#include "app/bills/Unit_CKDBBill.h"

#include "app/forms/base/UnitBaseInputForm.h"
#include "core/NumberText.h"
#include "core/Prompter.h"
#include "core/SysSet.h"
#include "data/UnitDm.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

using namespace cl;
using namespace cl::billform;

const QString TfrmCKDBBill::IncompleteLinesText =
    QStringLiteral("表格中的商品资料填写不完整。如：数量、单价等商品信息");

namespace {

// Grid column indexes that CheckBill passes to the completeness check.
constexpr int ColCode = 1, ColName = 2, ColPrice = 8, ColQty = 9, ColMoney = 10;

} // namespace

TfrmCKDBBill::TfrmCKDBBill(QWidget* parent)
    : TfrmBaseBillForm(BillKind::Transfer, QStringLiteral("frmCKDBBill"), parent) {
    buildControls();
}

TfrmCKDBBill::~TfrmCKDBBill() = default;

void TfrmCKDBBill::buildControls() {
    lbTitle->setText(QStringLiteral("仓库调货单"));
    setWindowTitle(QStringLiteral("新建调货单"));
    lbEmp->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    lbOutStock = headerLabel(QStringLiteral("调出仓库"), "lbOutStock", this, true);
    cbbOutStock = new TComboBox(this);
    cbbOutStock->setObjectName(QStringLiteral("cbbOutStock"));
    setupWarehouseCombo(cbbOutStock);
    lbInStock = headerLabel(QStringLiteral("调入仓库"), "lbInStock", this, true);
    cbbInStock = new TComboBox(this);
    cbbInStock->setObjectName(QStringLiteral("cbbInStock"));
    setupWarehouseCombo(cbbInStock);
    headerLayout->addWidget(lbOutStock, 1, 0);
    headerLayout->addWidget(cbbOutStock, 1, 1);
    headerLayout->addWidget(lbInStock, 1, 2);
    headerLayout->addWidget(cbbInStock, 1, 3);

    // Each footer pair is a label and a right-aligned, read-only box, because the totals are only
    // shown and never typed.
    const auto footerBox = [this](QLabel*& l, QLineEdit*& e, const QString& text, const char* lname,
                                  const char* ename) {
        l = headerLabel(text, lname, pnlFooter);
        e = new QLineEdit(pnlFooter);
        e->setObjectName(QLatin1String(ename));
        e->setReadOnly(true);
        e->setMaximumWidth(110);
        e->setAlignment(Qt::AlignRight);
        footerLayout->addWidget(l);
        footerLayout->addWidget(e);
    };
    footerBox(lbSumMoney, edtSumMoney, QStringLiteral("合计金额"), "lbSumMoney", "edtSumMoney");
    footerBox(lbSumQty, edtSumQty, QStringLiteral("合计数量"), "lbSumQty", "edtSumQty");
    footerLayout->addStretch();
}

// ------------------------------------------------------------------ header

QString TfrmCKDBBill::productWarehouse() const {
    return cbbOutStock->currentText().trimmed();
}

// The issuing warehouse is checked first, so when both are empty only its notice appears and only
// its list opens.
bool TfrmCKDBBill::requireWarehouse() {
    if (cbbOutStock->currentText().trimmed().isEmpty()) {
        ShowNotice(QStringLiteral("请选择调出仓库。"));
        cbbOutStock->showPopup();
        return false;
    }
    if (cbbInStock->currentText().trimmed().isEmpty()) {
        ShowNotice(QStringLiteral("请选择调入仓库。"));
        cbbInStock->showPopup();
        return false;
    }
    return true;
}

bool TfrmCKDBBill::NewBill() {
    setWindowTitle(QStringLiteral("新建调货单"));
    const bool ok = TfrmBaseBillForm::NewBill();
    // The zero totals are written before ok is tested, so the footer shows zeros even when the
    // base NewBill fails. Without a data module both formats fall back to "0.00".
    const QString money = hasDm() ? dm().settings().moneySet : QStringLiteral("0.00");
    const QString count = hasDm() ? dm().settings().countSet : QStringLiteral("0.00");
    edtSumMoney->setText(Decimal().format(money));
    edtSumQty->setText(quantityText(Decimal(), count));
    if (!ok) return false;
    // Goods leave the default warehouse, as on the other bills; where they go is chosen.
    try {
        chooseDefaultWarehouse(cbbOutStock);
        FillCkInfo(cbbInStock);
        // The blocker keeps the combo's signals quiet while its selection is cleared. Index -1
        // leaves the receiving warehouse blank, so the operator has to choose one.
        const QSignalBlocker block(cbbInStock);
        cbbInStock->setCurrentIndex(-1);
        return true;
    } catch (const std::exception& e) {
        ShowErrorMsg(QString::fromUtf8(e.what()));
        return false;
    }
}

void TfrmCKDBBill::LoadHeader(const QVariantMap& h) {
    setWindowTitle(m_state.mode == BillMode::View ? QStringLiteral("查看调货单")
                                                  : QStringLiteral("编辑调货单"));
    loadCommonHeader(h);
    // Both lists are filled before the stored warehouse names are shown in them.
    FillCkInfo(cbbInStock);
    FillCkInfo(cbbOutStock);
    showStoredWarehouse(cbbInStock, textValue(h, "INCK"));
    showStoredWarehouse(cbbOutStock, textValue(h, "OUTCK"));
    edtNote->setText(textValue(h, "BILLNOTE"));
    // The totals follow from the lines once they are loaded.
}

void TfrmCKDBBill::BillHeader(QVariantMap& h) const {
    h.insert("OUTCK", cbbOutStock->currentText().trimmed());
    h.insert("INCK", cbbInStock->currentText().trimmed());
    // The stored quantity and amount come from lineTotals(), the sums of the grid lines, and not
    // from the footer text.
    h.insert("BILLQTY", QVariant::fromValue(lineTotals().quantity));
    h.insert("BILLMONEY", QVariant::fromValue(lineTotals().amount));
}

// ------------------------------------------------------------------ validation

bool TfrmCKDBBill::CheckBill() {
    if (!checkCodeAndHandler()) return false;
    // Both names are trimmed, so they count as the same warehouse when they differ only in
    // surrounding blanks.
    const QString in = cbbInStock->currentText().trimmed(), out = cbbOutStock->currentText().trimmed();
    if (in.isEmpty()) {
        ShowWarnMsg(QStringLiteral("请选择调入仓库"));
        cbbInStock->showPopup();
        return false;
    }
    if (out.isEmpty()) {
        ShowWarnMsg(QStringLiteral("请选择调出仓库"));
        cbbOutStock->showPopup();
        return false;
    }
    if (in == out) {
        ShowWarnMsg(QStringLiteral("调出与调入仓库不能相同"));
        cbbOutStock->showPopup();
        return false;
    }
    // The stock of the issuing warehouse is the bill store's check, asked when saving and auditing.
    return checkLinesComplete({ColName, ColPrice, ColQty, ColMoney}, IncompleteLinesText);
}

// ------------------------------------------------------------------ totals

void TfrmCKDBBill::showTotals() {
    // The totals are formatted with the account set's current quantity and money formats, the same
    // ones NewBill used for the zeros.
    const DisplayFormats f = displayFormats();
    edtSumQty->setText(quantityText(lineTotals().quantity, f.quantity));
    edtSumMoney->setText(lineTotals().amount.format(f.money));
}
