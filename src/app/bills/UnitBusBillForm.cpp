/*
 * Implements the bill window for the kinds that trade with a partner, set up by a BusBillTexts of
 * captions, labels, column widths, type lists and a source bill type. On top of the base window it
 * adds the partner, warehouse, type, settlement, order and invoice boxes, a "一键打折" factor applied
 * to every line, and a footer of quantity and amount sums, discount, payable and paid amounts. The
 * base drives it through its hooks: NewBill clears and zeroes the header, LoadHeader fills it from
 * a stored header, BillHeader writes it back under upper-case column names, CheckBill validates
 * before a save, and showTotals redraws the footer whenever the line sums change. The discount
 * text last accepted is kept in m_yhAccepted so that a discount whose payable is refused can be
 * put back. Lines can also be copied from a source bill picked through the N4 menu item, keeping
 * their stored values.
 */
#include "app/bills/UnitBusBillForm.h"

#include "app/forms/base/UnitBaseInputForm.h"
#include "app/masterdata/Unit_KgPinPaiColor.h"
#include "app/pickers/Unit_QueryPrice.h"
#include "app/pickers/Unit_SelectCustom.h"
#include "core/NumberText.h"
#include "core/Prompter.h"
#include "core/SysSet.h"
#include "data/stores/TypeLists.h"
#include "data/UnitDm.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

using namespace cl;
using namespace cl::billform;

// Shown by checkLinesComplete when a line with a product lacks one of the columns CheckBill
// requires.
const QString TfrmBusBillForm::IncompleteLinesText =
    QStringLiteral("表格中的商品资料填写不完整。如：数量、单价等商品信息");

namespace {

// Grid columns used here; columns 3 to 7 (model, unit, barcode, brand, colour) are written only
// when a source bill's lines are copied, and ColCost holds the cost snapshot that stays hidden.
constexpr int ColCode = 1, ColName = 2, ColPrice = 8, ColQty = 9, ColJK = 10, ColJKPrice = 11, ColMoney = 12,
              ColNote = 13, ColCost = 14;

// Object names matter: they are what the rights table and the window layout file know the controls
// by.
template <class Edit> Edit* edit(const char* name, QWidget* parent) {
    auto* e = new Edit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// A value of a copied line as its cell takes it (written out in full; blank when none).
QString valueText(const std::optional<Decimal>& d) {
    return d ? BillLines::valueText(*d) : QString();
}

} // namespace

// buildBusControls relies on the base constructor having created the shared controls and layouts,
// and on m_texts, which the initializer list has already set.
TfrmBusBillForm::TfrmBusBillForm(BillKind kind, const BusBillTexts& texts, QWidget* parent)
    : TfrmBaseBillForm(kind, texts.formName, parent), m_texts(texts) {
    buildBusControls();
}

TfrmBusBillForm::~TfrmBusBillForm() = default;

void TfrmBusBillForm::buildBusControls() {
    lbTitle->setText(m_texts.title);
    setWindowTitle(m_texts.captionNew);
    resize(m_texts.windowWidth, height());
    lbEmp->setText(m_texts.handlerLabel);
    // Red, as headerLabel shows required labels: CheckBill refuses a bill without a handler.
    lbEmp->setStyleSheet(QStringLiteral("QLabel { color: red; }"));

    // Header rows 1 to 3 (row 0 and row 9 are the base's).
    lbCustom = headerLabel(QStringLiteral("对方单位"), "lbCustom", this, true);
    edtCustom = edit<TButtonedEdit>("edtCustom", this);
    // Read-only so the partner comes only from the picker (button or Enter, see eventFilter) and
    // the box keeps the "code)name" form splitPartner reads back.
    edtCustom->setReadOnly(true);
    edtCustom->installEventFilter(this);
    lbAddr = headerLabel(QStringLiteral("联系地址"), "lbAddr", this);
    edtAddr = edit<QLineEdit>("edtAddr", this);
    lbPhone = headerLabel(QStringLiteral("联系电话"), "lbPhone", this);
    edtPhone = edit<QLineEdit>("edtPhone", this);
    lbMan = headerLabel(QStringLiteral("联  系  人"), "lbMan", this);
    edtMan = edit<QLineEdit>("edtMan", this);
    lbShType = headerLabel(m_texts.typeLabel, "lbShType", this, true);
    edtShType = edit<TButtonedEdit>("edtShType", this);
    edtShType->setReadOnly(true);
    lbMoneyType = headerLabel(QStringLiteral("结算方式"), "lbMoneyType", this);
    edtMoneyType = edit<TButtonedEdit>("edtMoneyType", this);
    lbStock = headerLabel(m_texts.warehouseLabel, "lbStock", this, true);
    cbbStock = edit<TComboBox>("cbbStock", this);
    setupWarehouseCombo(cbbStock);
    lbDBillCode = headerLabel(QStringLiteral("订单号码"), "lbDBillCode", this);
    edtDBillCode = edit<QLineEdit>("edtDBillCode", this);
    lbFPCode = headerLabel(QStringLiteral("发票号码"), "lbFPCode", this);
    edtFPCode = edit<QLineEdit>("edtFPCode", this);

    headerLayout->addWidget(lbCustom, 1, 0);
    headerLayout->addWidget(edtCustom, 1, 1, 1, 3);
    headerLayout->addWidget(lbStock, 1, 4);
    headerLayout->addWidget(cbbStock, 1, 5);
    headerLayout->addWidget(lbAddr, 2, 0);
    headerLayout->addWidget(edtAddr, 2, 1, 1, 3);
    headerLayout->addWidget(lbShType, 2, 4);
    headerLayout->addWidget(edtShType, 2, 5);
    headerLayout->addWidget(lbMan, 3, 0);
    headerLayout->addWidget(edtMan, 3, 1);
    headerLayout->addWidget(lbPhone, 3, 2);
    headerLayout->addWidget(edtPhone, 3, 3);
    headerLayout->addWidget(lbMoneyType, 3, 4);
    headerLayout->addWidget(edtMoneyType, 3, 5);
    headerLayout->addWidget(lbDBillCode, 4, 0);
    headerLayout->addWidget(edtDBillCode, 4, 1);
    headerLayout->addWidget(lbFPCode, 4, 2);
    headerLayout->addWidget(edtFPCode, 4, 3);
    // Handler and note share the last header row with nothing else; keep them under the rest.
    headerLayout->removeWidget(lbNote);
    headerLayout->removeWidget(edtNote);
    headerLayout->addWidget(lbNote, 9, 2);
    headerLayout->addWidget(edtNote, 9, 3, 1, 3);

    // "一键打折" beside the barcode box.
    lbJK = new QLabel(QStringLiteral("一键打折"), this);
    lbJK->setObjectName(QStringLiteral("lbJK"));
    edtJK = edit<QLineEdit>("edtJK", this);
    edtJK->setMaximumWidth(80);
    lbJKHint = new QLabel(QStringLiteral("（如：0.8即整单商品打8折）"), this);
    lbJKHint->setObjectName(QStringLiteral("lbJKHint"));
    // Assumes the bar ends with its stretch: with three items (label, box, stretch) stretchAt is
    // 2, the spacing goes to 2, lbJK to 3, edtJK to 4, the hint to 5, and the stretch moves to 6,
    // staying last.
    const int stretchAt = scanBarLayout->count() - 1; // before the stretch
    scanBarLayout->insertSpacing(stretchAt, 16);
    scanBarLayout->insertWidget(stretchAt + 1, lbJK);
    scanBarLayout->insertWidget(stretchAt + 2, edtJK);
    scanBarLayout->insertWidget(stretchAt + 3, lbJKHint);

    // Footer.
    const auto footerBox = [this](QLabel*& l, QLineEdit*& e, const QString& text, const char* lname,
                                  const char* ename, bool readOnly) {
        // Boxes are appended in call order, so the footer reads sum amount, sum quantity,
        // discount, payable, paid; only discount and paid can be typed into.
        l = headerLabel(text, lname, pnlFooter);
        e = edit<QLineEdit>(ename, pnlFooter);
        e->setReadOnly(readOnly);
        e->setMaximumWidth(110);
        e->setAlignment(Qt::AlignRight);
        footerLayout->addWidget(l);
        footerLayout->addWidget(e);
    };
    footerBox(lbSumMoney, edtSumMoney, QStringLiteral("合计金额"), "lbSumMoney", "edtSumMoney", true);
    footerBox(lbSumQty, edtSumQty, QStringLiteral("合计数量"), "lbSumQty", "edtSumQty", true);
    footerBox(lbYhMoney, edtYhMoney, QStringLiteral("优惠金额"), "lbYhMoney", "edtYhMoney", false);
    footerBox(lbYsMoney, edtYsMoney, m_texts.payableLabel, "lbYsMoney", "edtYsMoney", true);
    footerBox(lbGetedMoney, edtGetedMoney, m_texts.paidLabel, "lbGetedMoney", "edtGetedMoney", false);
    footerLayout->addStretch();
    edtYhMoney->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(255, 255, 204); }"));
    edtGetedMoney->setStyleSheet(QStringLiteral("QLineEdit { background: rgb(255, 255, 225); }"));
    QFont bold = lbGetedMoney->font();
    bold.setBold(true);
    lbGetedMoney->setFont(bold);
    if (m_texts.footerBackground.isValid()) {
        pnlFooter->setAutoFillBackground(true);
        QPalette p = pnlFooter->palette();
        p.setColor(QPalette::Window, m_texts.footerBackground);
        pnlFooter->setPalette(p);
    }
    for (QLineEdit* e : {edtYhMoney, edtGetedMoney, edtJK})
        e->installEventFilter(this);
    // The discount and paid amounts are read through these NumberBox wrappers, not from the box
    // text directly.
    m_yhMoney = NumberBox(edtYhMoney);
    m_getedMoney = NumberBox(edtGetedMoney);

    // Grid: initial widths, the cost snapshot hidden whatever the widths say.
    if (m_texts.columnWidths.size() == strGrid->lines().columnCount()) {
        // Reached only when the configured widths count exactly the grid's columns; otherwise the
        // grid keeps its own defaults.
        QVector<int> widths = m_texts.columnWidths;
        widths[ColCost] = BillLinesLayout::HiddenWidth;
        strGrid->setDefaultWidths(widths);
    }

    // The base's hidden N4 item becomes the "copy from a source bill" entry of this kind.
    N4->setText(m_texts.sourceMenuCaption);
    N4->setVisible(true);

    connect(edtCustom, &TButtonedEdit::rightButtonClick, this, [this] { edtCustomButtonClick(); });
    connect(edtShType, &TButtonedEdit::rightButtonClick, this, [this] { edtShTypeButtonClick(); });
    connect(edtMoneyType, &TButtonedEdit::rightButtonClick, this, [this] { edtMoneyTypeButtonClick(); });
    connect(N4, &QAction::triggered, this, [this] { N4Click(); });
    // textEdited fires for the operator's edits only, not for setText, so the texts written in
    // NewBill, LoadHeader, CheckBill and the discount revert start no recomputation.
    connect(edtJK, &QLineEdit::textEdited, this, [this] { edtJKChanged(); });
    connect(edtYhMoney, &QLineEdit::textEdited, this, [this] { edtYhMoneyChanged(); });
    // The grid may pass -1; btnSelectPriceClick then falls back to the current row.
    connect(strGrid, &cl::BillGrid::priceButtonClicked, this, [this](int row) { btnSelectPriceClick(row); });
}

// ------------------------------------------------------------------ keys

bool TfrmBusBillForm::isNumericBoxKey(int key, const QString& text) {
    // Editing and navigation keys always pass. For a typed key, any printable character other than
    // a digit, '.' or '-' is refused: "a" is refused, "5" passes.
    if (key == Qt::Key_Backspace || key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return ||
        key == Qt::Key_Enter)
        return true;
    if (text.isEmpty()) return true; // arrows, Home, Delete, modifiers: no character typed
    for (const QChar c : text) {
        if (c.isPrint() && !c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char('-')) return false;
        // Digits outside ASCII are refused too: a full-width "５" counts as a digit but lies above
        // '9'.
        if (c.isDigit() && (c < QLatin1Char('0') || c > QLatin1Char('9'))) return false;
    }
    return true;
}

bool TfrmBusBillForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter in the read-only partner box opens the partner picker and is consumed.
        if (watched == edtCustom && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            edtCustomButtonClick();
            return true;
        }
        // A refused key is swallowed before the box sees it; only key presses are filtered, other
        // events pass on.
        if ((watched == edtYhMoney || watched == edtGetedMoney || watched == edtJK) &&
            !isNumericBoxKey(key->key(), key->text()))
            return true;
    }
    return TfrmBaseBillForm::eventFilter(watched, event);
}

// ------------------------------------------------------------------ formats

QString TfrmBusBillForm::priceFormat() const {
    // Display formats come from the account set's settings; without a session each falls back to
    // "0.00".
    return hasDm() ? dm().settings().priceSet : QStringLiteral("0.00");
}
QString TfrmBusBillForm::countFormat() const {
    return hasDm() ? dm().settings().countSet : QStringLiteral("0.00");
}
QString TfrmBusBillForm::moneyFormat() const {
    return hasDm() ? dm().settings().moneySet : QStringLiteral("0.00");
}

// ------------------------------------------------------------------ header

void TfrmBusBillForm::splitPartner(const QString& box, QString& code, QString& name) {
    // Splits at the first ')': "C01)Acme" gives code "C01" and name "Acme"; text without ')' gives
    // an empty code and the whole text as name.
    const int at = box.indexOf(QLatin1Char(')'));
    code = at < 0 ? QString() : box.left(at);
    name = at < 0 ? box : box.mid(at + 1);
}

void TfrmBusBillForm::setPartner(const pickers::PickedPartner& p) {
    // Both parts are trimmed so splitPartner gets them back unchanged, given that the code holds
    // no ')'.
    edtCustom->setText(p.code.trimmed() + QLatin1Char(')') + p.name.trimmed());
    edtAddr->setText(p.addr);
    edtPhone->setText(p.phone);
    edtMan->setText(p.man);
}

QString TfrmBusBillForm::productWarehouse() const {
    return cbbStock->currentText().trimmed();
}

bool TfrmBusBillForm::NewBill() {
    // The caption is set before the base's part, so it is shown even if that part fails.
    setWindowTitle(m_texts.captionNew);
    const bool ok = TfrmBaseBillForm::NewBill();
    // The header and footer are cleared and zeroed whether or not the base's part succeeded.
    for (QLineEdit* e :
         {static_cast<QLineEdit*>(edtCustom), edtAddr, edtPhone, edtMan, edtDBillCode, edtFPCode,
          static_cast<QLineEdit*>(edtMoneyType), static_cast<QLineEdit*>(edtShType), edtJK})
        e->clear();
    const Decimal zero;
    m_payable = zero;
    edtSumMoney->setText(zero.format(moneyFormat()));
    m_yhMoney.show(zero, moneyFormat());
    // The zero just shown becomes the discount a refused edit falls back to.
    m_yhAccepted = edtYhMoney->text();
    edtYsMoney->setText(zero.format(moneyFormat()));
    m_getedMoney.show(zero, moneyFormat());
    edtSumQty->setText(quantityText(zero, countFormat()));
    // The default warehouse is chosen only after the base's part succeeded; a database failure
    // there is shown and makes NewBill fail.
    if (!ok) return false;
    try {
        chooseDefaultWarehouse(cbbStock);
        return true;
    } catch (const std::exception& e) {
        ShowErrorMsg(QString::fromUtf8(e.what()));
        return false;
    }
}

void TfrmBusBillForm::LoadHeader(const QVariantMap& h) {
    // Caption chosen by the mode in m_state: view gets the view caption, everything else the edit
    // caption.
    setWindowTitle(m_state.mode == BillMode::View ? m_texts.captionView : m_texts.captionEdit);
    loadCommonHeader(h);
    edtCustom->setText(textValue(h, "CUSCODE") + QLatin1Char(')') + textValue(h, "CUSNAME"));
    edtAddr->setText(textValue(h, "CUSADDR"));
    edtPhone->setText(textValue(h, "CUSPHONE"));
    FillCkInfo(cbbStock);
    {
        // Signals blocked so that filling the combo here starts none of its handlers, such as the
        // new-warehouse dialog.
        const QSignalBlocker block(cbbStock);
        const int at = cbbStock->findText(textValue(h, "CKNAME"));
        // Index 0 is NewWarehouseItem, so only a real match above it is selected; not found (-1)
        // or a name equal to that entry adds the stored name as a last item.
        if (at > 0) {
            cbbStock->setCurrentIndex(at);
        } else {
            // A warehouse no longer in use still shows as stored.
            cbbStock->addItem(textValue(h, "CKNAME"));
            cbbStock->setCurrentIndex(cbbStock->count() - 1);
        }
    }
    edtMan->setText(textValue(h, "CUSMAN"));
    edtFPCode->setText(textValue(h, "FPCODE"));
    edtDBillCode->setText(textValue(h, "DBILLCODE"));
    edtMoneyType->setText(textValue(h, "MONEYTYPE"));
    edtShType->setText(textValue(h, "SHTYPE"));
    // The note is filled here; loadCommonHeader sets only date, own number and handler.
    edtNote->setText(textValue(h, "BILLNOTE"));
    // The totals and the payable follow from the lines once they are loaded.
    m_yhMoney.show(decimalValue(h.value("YHMONEY")), moneyFormat());
    // The loaded discount becomes the text a refused edit falls back to.
    m_yhAccepted = edtYhMoney->text();
    m_getedMoney.show(decimalValue(h.value("GETEDMONEY")), moneyFormat());
}

void TfrmBusBillForm::BillHeader(QVariantMap& h) const {
    QString code, name;
    // The partner box's "code)name" text is split back into code and name columns.
    splitPartner(edtCustom->text(), code, name);
    h.insert("CUSCODE", code.trimmed());
    h.insert("CUSNAME", name.trimmed());
    h.insert("CUSADDR", edtAddr->text().trimmed());
    h.insert("CUSPHONE", edtPhone->text().trimmed());
    h.insert("CUSMAN", edtMan->text().trimmed());
    h.insert("CKNAME", productWarehouse());
    h.insert("DBILLCODE", edtDBillCode->text().trimmed());
    h.insert("FPCODE", edtFPCode->text().trimmed());
    h.insert("MONEYTYPE", edtMoneyType->text().trimmed());
    h.insert("SHTYPE", edtShType->text().trimmed());
    // The label text is passed along with the discount box's text when the NumberBox reads the
    // value.
    const Decimal discount = m_yhMoney.value(lbYhMoney->text());
    // Sums as last computed, the same the footer shows; the base adds DDATE, BILLMAN, BILLNOTE and
    // MYBILLCODE.
    h.insert("BILLQTY", QVariant::fromValue(lineTotals().quantity));
    h.insert("BILLMONEY", QVariant::fromValue(lineTotals().amount));
    h.insert("YHMONEY", QVariant::fromValue(discount));
    // The payable is computed again from the same sums and discount rather than read from
    // edtYsMoney's formatted text.
    h.insert("YSMONEY", QVariant::fromValue(LineCalculator::payable(lineTotals().amount, discount)));
    h.insert("GETEDMONEY", QVariant::fromValue(m_getedMoney.value(lbGetedMoney->text())));
}

// ------------------------------------------------------------------ validation

bool TfrmBusBillForm::CheckBill() {
    // Checks run in order and the first failure stops the save; most also move the operator to the
    // box concerned.
    if (!checkCodeAndHandler()) return false;
    if (edtCustom->text().trimmed().isEmpty()) {
        ShowWarnMsg(QStringLiteral("请选择对方单位。"));
        edtCustomButtonClick();
        return false;
    }
    if (productWarehouse().isEmpty()) {
        ShowWarnMsg(QStringLiteral("请选择仓库"));
        cbbStock->showPopup();
        return false;
    }
    // A missing type only shows the kind's message; no picker opens.
    if (edtShType->text().trimmed().isEmpty()) {
        ShowWarnMsg(m_texts.typeMissing);
        return false;
    }
    // Blank discount or paid boxes become "0" so the header gets a value for them; setText starts
    // no recompute.
    if (edtYhMoney->text().trimmed().isEmpty()) edtYhMoney->setText(QStringLiteral("0"));
    if (edtGetedMoney->text().trimmed().isEmpty()) edtGetedMoney->setText(QStringLiteral("0"));
    // Every line with a product needs name, price, quantity, discount, discounted price and
    // amount.
    return checkLinesComplete({ColName, ColPrice, ColQty, ColJK, ColJKPrice, ColMoney}, IncompleteLinesText);
}

// ------------------------------------------------------------------ totals

void TfrmBusBillForm::showTotals() {
    // The payable first, since it depends on the sums just computed and may throw before the sum
    // boxes change.
    recomputePayable();
    edtSumQty->setText(quantityText(lineTotals().quantity, countFormat()));
    edtSumMoney->setText(lineTotals().amount.format(moneyFormat()));
}

void TfrmBusBillForm::recomputePayable() {
    // May throw DecimalError; m_yhAccepted is updated only after the payable was computed, so it
    // always names a discount that gave a valid payable.
    m_payable = LineCalculator::payable(lineTotals().amount, m_yhMoney.lenientValue());
    m_yhAccepted = edtYhMoney->text();
    edtYsMoney->setText(m_payable.format(moneyFormat()));
}

void TfrmBusBillForm::edtYhMoneyChanged() {
    // Runs on each operator edit of the discount box, keystroke by keystroke.
    try {
        recomputePayable();
    } catch (const DecimalError& e) {
        // Refused where it was typed: the discount the payable was computed from comes back.
        edtYhMoney->setText(m_yhAccepted);
        ShowWarnMsg(e.message());
    }
}

void TfrmBusBillForm::edtJKChanged() {
    // Trimmed text goes to every line as is; a blank box blanks every line's discount.
    const QString jk = edtJK->text().trimmed();
    const BillLines& l = strGrid->lines();
    for (int r = 0; r < l.rowCount(); ++r) {
        // Rows without a product code are skipped.
        if (l.isBlank(r, ColCode)) continue;
        const QString previous = l.cell(r, ColJK);
        {
            // The cell is set under Filling so it is not computed on its own; calculateRow then
            // computes it with the previous value to restore if refused.
            const Filling filling(this);
            strGrid->setCell(r, ColJK, jk);
        }
        // Stops at the first line refused: that line is put back, earlier lines keep the new
        // discount, later ones keep theirs.
        if (!calculateRow(r, ColJK, previous)) break;
    }
}

// ------------------------------------------------------------------ pickers

bool TfrmBusBillForm::pickPartner(pickers::PickedPartner& partner) {
    return TfrmSelectCustom::pick(this, partner);
}

QString TfrmBusBillForm::pickTypeName(int typeList) {
    return TfrmGroup::Pick(this, typeList);
}

QString TfrmBusBillForm::pickRecentPrice(const QString& spCode, const QString& cusCode) {
    // Recent prices are looked up by the bill type of this kind, the product code and the partner
    // code.
    return TfrmQueryPrice::pick(this, billTypeOf(kind()), spCode, cusCode);
}

SourceBillPick TfrmBusBillForm::pickSourceBill(const QString& billType) {
    return TfrmSelectDBill::pick(this, billType);
}

void TfrmBusBillForm::edtCustomButtonClick() {
    pickers::PickedPartner p;
    if (pickPartner(p)) setPartner(p);
}

void TfrmBusBillForm::edtShTypeButtonClick() {
    const QString name = pickTypeName(m_texts.typeList);
    // A blank or whitespace-only name means no choice and leaves the box unchanged.
    if (!name.trimmed().isEmpty()) edtShType->setText(name.trimmed());
}

void TfrmBusBillForm::edtMoneyTypeButtonClick() {
    // Settlement always uses the settlement list, whatever m_texts.typeList is for the type box.
    const QString name = pickTypeName(int(TypeKind::Settlement));
    if (!name.trimmed().isEmpty()) edtMoneyType->setText(name.trimmed());
}

void TfrmBusBillForm::btnSelectPriceClick(int row) {
    // A negative row (from the grid or a caller) means the current row.
    if (row < 0) row = strGrid->currentRow();
    QString cusCode, cusName;
    splitPartner(edtCustom->text(), cusCode, cusName);
    // The partner is required first, because the price picker looks up prices for that partner's
    // code.
    if (edtCustom->text().trimmed().isEmpty()) {
        ShowNotice(QStringLiteral("请选择对方单位。"));
        return;
    }
    const QString spCode = strGrid->cell(row, ColCode).trimmed();
    if (row < 0 || spCode.isEmpty()) {
        ShowNotice(QStringLiteral("请选择该行的商品信息。"));
        return;
    }
    const QString price = pickRecentPrice(spCode, cusCode.trimmed());
    // A blank result means the picker was closed without a price.
    if (price.trimmed().isEmpty()) return;
    strGrid->setCell(row, ColPrice, price.trimmed()); // the line is computed again
}

void TfrmBusBillForm::N4Click() {
    // Ignored in view mode, so a viewed bill's lines never change.
    if (m_state.mode == BillMode::View) return;
    const SourceBillPick pick = pickSourceBill(m_texts.sourceBillType);
    if (!pick.chosen) return;
    copySourceLines(pick.lines);
}

void TfrmBusBillForm::copySourceLines(const QVector<pickers::PickedBillLine>& lines) {
    // The source bill's values as stored, its cost snapshot included.
    const Filling filling(this);
    // Existing lines are dropped before copying; copying happens under Filling, so no line is
    // computed.
    strGrid->clearLines();
    const int rows = strGrid->lines().rowCount();
    int row = 0;
    for (const pickers::PickedBillLine& s : lines) {
        // More source lines than grid rows: a warning, and the lines copied so far stay.
        if (row >= rows) {
            ShowWarnMsg(GridTooSmallText);
            break;
        }
        // Values are written as stored, the cost snapshot included; text columns are trimmed.
        const QMap<int, QString> cells = {
            {1, s.code.trimmed()},
            {2, s.name.trimmed()},
            {3, s.model.trimmed()},
            {4, s.unit.trimmed()},
            {5, s.barcode.trimmed()},
            {6, s.brand.trimmed()},
            {7, s.color.trimmed()},
            {ColPrice, valueText(s.price)},
            {ColQty, valueText(s.qty)},
            {ColJK, valueText(s.discount)},
            {ColJKPrice, valueText(s.discountPrice)},
            {ColMoney, valueText(s.money)},
            {ColNote, s.note.trimmed()},
            {ColCost, valueText(s.inPrice)},
        };
        for (auto it = cells.begin(); it != cells.end(); ++it)
            strGrid->setCell(row, it.key(), it.value());
        ++row;
    }
    // Only the totals are computed again, from the copied values; a sum out of range is shown as a
    // warning.
    Recompute();
}
