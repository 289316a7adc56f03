/*
 * Supplies the shell of the edit dialogs and a line edit with a picker button. TButtonedEdit adds
 * a trailing action whose trigger, like F4 or Alt+Down, emits rightButtonClick. TfrmBaseInput lays
 * out a top box, a field grid whose row 0 is the code row, a bevel line and a button row. Derived
 * dialogs append field rows with addFieldRow. On the first show, fixTabOrder derives the tab order
 * from the layout.
 */
#include "app/forms/base/UnitBaseInputForm.h"
#include "app/forms/base/StandardIcons.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TButtonedEdit::TButtonedEdit(QWidget* parent) : QLineEdit(parent) {
    m_button =
        addAction(cl::standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    m_button->setToolTip(QStringLiteral("选择"));
    connect(m_button, &QAction::triggered, this, &TButtonedEdit::rightButtonClick);
    setProperty("pickerEdit", true);
}

void TButtonedEdit::keyPressEvent(QKeyEvent* event) {
    // F4, or Down with Alt, opens the picker just as the button does; every other key edits
    // normally.
    if (event->key() == Qt::Key_F4 ||
        (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        Q_EMIT rightButtonClick();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

TfrmBaseInput::TfrmBaseInput(QWidget* parent) : TfrmBase(parent) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* root = new QVBoxLayout(this);
    // The dialog takes the layout's size and cannot be resized.
    root->setSizeConstraint(QLayout::SetFixedSize); // a fixed-size dialog
    root->setContentsMargins(16, 14, 16, 10);
    m_top = new QVBoxLayout;
    root->addLayout(m_top);
    m_fields = new QGridLayout;
    m_fields->setHorizontalSpacing(8);
    m_fields->setVerticalSpacing(8);
    // Keeps the editor column at least 260 pixels wide.
    m_fields->setColumnMinimumWidth(1, 260);
    root->addLayout(m_fields);

    edtCode = new QLineEdit(this);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    lbCode = addFieldRow(QStringLiteral("编码"), edtCode);
    lbCode->setObjectName(QStringLiteral("lbCode"));

    root->addSpacing(8);
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    root->addWidget(Bevel1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnAdd = new QPushButton(QStringLiteral("新增(&A)"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton* b : {btnAdd, btnSave, btnClose}) {
        // No button becomes the default one, so Enter is left to TfrmBase's focus handling.
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

QLabel* TfrmBaseInput::addFieldRow(const QString& caption, QWidget* editor, QWidget* extra) {
    // Rows are numbered in call order: the code row gets row 0 and the derived dialogs' rows
    // follow from 1.
    const int row = m_nextRow++;
    auto* label = new QLabel(caption, this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The buddy lets a mnemonic in the caption move the focus to the editor.
    label->setBuddy(editor);
    m_fields->addWidget(label, row, 0);
    m_fields->addWidget(editor, row, 1);
    if (extra) m_fields->addWidget(extra, row, 2);
    return label;
}

void TfrmBaseInput::fixTabOrder() {
    QList<QWidget*> order;
    auto take = [&order](QLayoutItem* item) {
        if (item && item->widget()) order << item->widget();
    };
    for (int i = 0; i < m_top->count(); ++i)
        take(m_top->itemAt(i));
    // Scans the grid row by row, left to right, so the order follows the visible rows.
    for (int r = 0; r < m_fields->rowCount(); ++r)
        for (int c = 0; c < m_fields->columnCount(); ++c)
            take(m_fields->itemAtPosition(r, c));
    order << btnAdd << btnSave << btnClose;
    QWidget* previous = nullptr;
    for (QWidget* w : order) {
        // Widgets that take no focus, such as the labels, are skipped and do not break the chain.
        if (w->focusPolicy() == Qt::NoFocus) continue;
        if (previous) setTabOrder(previous, w);
        previous = w;
    }
}

void TfrmBaseInput::showEvent(QShowEvent* event) {
    // Runs once, on the first show, after the derived dialog has added its fields; widgets added
    // later are not placed into the order.
    if (!m_tabOrderFixed) {
        m_tabOrderFixed = true;
        fixTabOrder();
    }
    TfrmBase::showEvent(event);
}
