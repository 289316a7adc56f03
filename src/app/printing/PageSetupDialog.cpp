/*
 * Builds the page setup dialog from a PageSetup, keeps the paper list and the width and height
 * boxes in step, and reads the boxes back into a PageSetup. Choosing a paper writes its size into
 * the boxes. Any change of width or height then selects the paper whose size matches, or the last
 * combo entry when none does. On 确定, accept checks the margins, then asks the optional apply
 * callback, and closes only when both pass.
 */
#include "app/printing/PageSetupDialog.h"

#include "core/Prompter.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>
#include <iterator>

namespace cl::printing {

using report::PageSetup;

namespace {

// A named paper size in millimetres, width by height. The list order is the combo order, so an
// index into papers is also a combo index.
struct Paper {
    const char* name;
    double width, height;
};
const Paper papers[] = {
    {"A4 (210×297)", 210, 297},   {"A5 (148×210)", 148, 210},         {"A3 (297×420)", 297, 420},
    {"B5 (176×250)", 176, 250},   {"16开 (184×260)", 184, 260},       {"Letter (216×279)", 215.9, 279.4},
    {"连续纸 241×280", 241, 280}, {"连续纸二等分 241×140", 241, 140}, {"连续纸三等分 241×93", 241, 93},
};

// A millimetre box with one decimal. Keyboard tracking is off, so valueChanged fires only when
// editing ends, not on each digit: typing 210 does not first try to match a paper of width 2, then
// 21.
QDoubleSpinBox* mmSpin(const char* name, double lo, double hi, QWidget* parent) {
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(lo, hi);
    s->setDecimals(1);
    s->setKeyboardTracking(false);
    return s;
}

// Buttons are not auto-default, so Enter in a spin box does not press whichever button last had
// focus. Only btnOk, made default below, answers Enter.
QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TfrmPageSetup::TfrmPageSetup(const PageSetup& page, Apply apply, QWidget* parent)
    : QDialog(parent), m_apply(std::move(apply)) {
    setObjectName(QStringLiteral("TfrmPageSetup"));
    setWindowTitle(QStringLiteral("页面设置"));
    cbPaper = new QComboBox(this);
    cbPaper->setObjectName(QStringLiteral("cbPaper"));
    for (const Paper& p : papers)
        cbPaper->addItem(QString::fromUtf8(p.name));
    // The entry after the papers, shown when the size matches none of them. matchPaper falls back
    // to the last index for it.
    cbPaper->addItem(QStringLiteral("自定义"));
    spWidth = mmSpin("spWidth", 10, 2000, this);
    spHeight = mmSpin("spHeight", 10, 2000, this);
    rbPortrait = new QRadioButton(QStringLiteral("纵向"), this);
    rbPortrait->setObjectName(QStringLiteral("rbPortrait"));
    rbLandscape = new QRadioButton(QStringLiteral("横向"), this);
    rbLandscape->setObjectName(QStringLiteral("rbLandscape"));
    spLeft = mmSpin("spLeft", 0, 500, this);
    spTop = mmSpin("spTop", 0, 500, this);
    spRight = mmSpin("spRight", 0, 500, this);
    spBottom = mmSpin("spBottom", 0, 500, this);
    btnOk = button(QStringLiteral("确定"), "btnOk", this);
    btnOk->setDefault(true);
    btnCancel = button(QStringLiteral("取消"), "btnCancel", this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("纸张(&P)："), cbPaper);
    auto* size = new QHBoxLayout;
    size->addWidget(new QLabel(QStringLiteral("宽"), this));
    size->addWidget(spWidth);
    size->addWidget(new QLabel(QStringLiteral("高"), this));
    size->addWidget(spHeight);
    size->addWidget(new QLabel(QStringLiteral("毫米"), this));
    form->addRow(QStringLiteral("纸张大小："), size);
    auto* orient = new QHBoxLayout;
    orient->addWidget(rbPortrait);
    orient->addWidget(rbLandscape);
    orient->addStretch();
    form->addRow(QStringLiteral("方向："), orient);
    auto* margins = new QGridLayout;
    margins->addWidget(new QLabel(QStringLiteral("左"), this), 0, 0);
    margins->addWidget(spLeft, 0, 1);
    margins->addWidget(new QLabel(QStringLiteral("右"), this), 0, 2);
    margins->addWidget(spRight, 0, 3);
    margins->addWidget(new QLabel(QStringLiteral("上"), this), 1, 0);
    margins->addWidget(spTop, 1, 1);
    margins->addWidget(new QLabel(QStringLiteral("下"), this), 1, 2);
    margins->addWidget(spBottom, 1, 3);
    form->addRow(QStringLiteral("页边距（毫米）："), margins);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttons);

    // The values are filled in before any signal is connected, so loading them neither moves the
    // combo nor runs matchPaper. The spin boxes clamp values outside their ranges.
    spWidth->setValue(page.width);
    spHeight->setValue(page.height);
    (page.landscape ? rbLandscape : rbPortrait)->setChecked(true);
    spLeft->setValue(page.marginLeft);
    spTop->setValue(page.marginTop);
    spRight->setValue(page.marginRight);
    spBottom->setValue(page.marginBottom);
    // Picks the paper within 0.05 of both boxes, otherwise the last entry. The blocker stops this
    // index change from writing a paper size back into the boxes. Example: choosing A5 while A4 is
    // shown sets width 148 first. With height still 297 that matches nothing, so the last entry is
    // shown silently; setting height 210 then matches A5.
    auto matchPaper = [this] {
        int index = cbPaper->count() - 1;
        for (int i = 0; i < int(std::size(papers)); ++i)
            if (std::abs(papers[i].width - spWidth->value()) < 0.05 &&
                std::abs(papers[i].height - spHeight->value()) < 0.05)
                index = i;
        QSignalBlocker block(cbPaper);
        cbPaper->setCurrentIndex(index);
    };
    matchPaper();
    // Only real papers carry a size. The trailing entry, and -1 for an empty combo, leave the
    // boxes as they are.
    connect(cbPaper, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i < 0 || i >= int(std::size(papers))) return;
        spWidth->setValue(papers[i].width);
        spHeight->setValue(papers[i].height);
    });
    connect(spWidth, &QDoubleSpinBox::valueChanged, this, matchPaper);
    connect(spHeight, &QDoubleSpinBox::valueChanged, this, matchPaper);
    connect(btnOk, &QPushButton::clicked, this, &TfrmPageSetup::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Reads the boxes as they stand. accept checks the same values, so a caller reading this after the
// dialog is accepted gets what was accepted.
PageSetup TfrmPageSetup::pageSetup() const {
    PageSetup p;
    p.width = spWidth->value();
    p.height = spHeight->value();
    p.landscape = rbLandscape->isChecked();
    p.marginLeft = spLeft->value();
    p.marginTop = spTop->value();
    p.marginRight = spRight->value();
    p.marginBottom = spBottom->value();
    return p;
}

void TfrmPageSetup::accept() {
    // Example: a page 210 wide by pageWidth() with left 100 and right 101 needs 201 > 200, so it
    // is refused. At least 10 mm of width and of height must stay printable.
    const PageSetup p = pageSetup();
    // The same rule the template loader applies: a page it would refuse is never set.
    if (p.marginLeft + p.marginRight > p.pageWidth() - 10 ||
        p.marginTop + p.marginBottom > p.pageHeight() - 10) {
        ShowWarnMsg(QStringLiteral("页边距过大，纸张上没有可打印的区域"));
        return;
    }
    QString error;
    // An empty callback means no further check. A refusing callback fills error, which is shown
    // while the dialog stays open with the values kept.
    if (m_apply && !m_apply(p, &error)) {
        ShowWarnMsg(error);
        return;
    }
    QDialog::accept();
}

} // namespace cl::printing
