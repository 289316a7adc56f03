/*
 * Collects a name and a description for a new account set, hands both to the catalogue's create
 * and acts on the Outcome it returns: a warning keeps the window open with focus on the name, any
 * other outcome closes it. Enter moves through the form instead of pressing a default button: the
 * event filter catches Enter in the two edit boxes and moves focus on, and keyPressEvent handles
 * Enter that reaches the dialog itself by clicking the focused button or moving on.
 */
#include "app/shell/Unit_AddDB.h"

#include "core/Prompter.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Only a bare Return or keypad Enter counts; with Shift, Ctrl or Alt held the key is not treated
// as Enter here and reaches the focused widget unchanged.
bool isEnter(const QKeyEvent* e) {
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
           !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

} // namespace

TfrmAddDB::TfrmAddDB(cl::AccountSetCatalogue& catalogue, const cl::ProgramDir& dir, QWidget* parent)
    : QDialog(parent), m_catalogue(catalogue), m_dir(dir) {
    setObjectName(QStringLiteral("frmAddDB"));
    setWindowTitle(QStringLiteral("新建账套"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* lbName = new QLabel(QStringLiteral("账套名称："), this);
    auto* lbNote = new QLabel(QStringLiteral("账套说明："), this);
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    // The box accepts at most 100 characters; the catalogue still applies its own name checks.
    edtName->setMaxLength(100);
    lbName->setBuddy(edtName);
    edtNote = new QPlainTextEdit(this);
    edtNote->setObjectName(QStringLiteral("edtNote"));
    // Tab moves to the next widget instead of typing a tab character, in line with how Enter
    // behaves.
    edtNote->setTabChangesFocus(true);
    edtNote->setFixedHeight(90);
    lbNote->setBuddy(edtNote);

    btnOK = new QPushButton(QStringLiteral("确定(&Y)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Enter walks through the fields (see keyPressEvent), so no button is a default button.
    for (QPushButton* b : {btnOK, btnCancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumWidth(85);
    }

    auto* grid = new QGridLayout;
    grid->addWidget(lbName, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(edtName, 0, 1);
    grid->addWidget(lbNote, 1, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(edtNote, 1, 1);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(12);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(20, 20, 20, 16);
    root->addLayout(grid);
    root->addSpacing(8);
    root->addLayout(buttons);
    setFixedSize(380, 230);

    // The filters see Enter before the edit boxes do, so the line edit never handles Return itself
    // and the description box never starts a new line on it.
    edtName->installEventFilter(this);
    edtNote->installEventFilter(this);
    connect(btnOK, &QPushButton::clicked, this, &TfrmAddDB::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    edtName->setFocus();
}

// An exception from create becomes an error outcome whose text is "建立账套失败。" followed by the
// exception message, so every path is shown through ShowOutcome. Then: Warn stays open, ok()
// accepts, anything else rejects.
void TfrmAddDB::btnOKClick() {
    cl::Outcome outcome;
    try {
        outcome = m_catalogue.create(m_dir, edtName->text(), edtNote->toPlainText());
    } catch (const std::exception& e) {
        outcome = cl::Outcome::error(QStringLiteral("建立账套失败。") + QString::fromUtf8(e.what()));
    }
    cl::ShowOutcome(outcome);
    if (outcome.kind == cl::Outcome::Warn) {
        edtName->setFocus();
        if (outcome.selectName) edtName->selectAll();
        return;
    }
    if (outcome.ok())
        accept();
    else
        reject();
}

bool TfrmAddDB::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == edtName || watched == edtNote) && event->type() == QEvent::KeyPress &&
        isEnter(static_cast<QKeyEvent*>(event))) {
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Enter with a button focused clicks it, so Tab to 取消 then Enter rejects the dialog; otherwise
// focus moves on.
void TfrmAddDB::keyPressEvent(QKeyEvent* event) {
    if (isEnter(event)) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            button->click();
        } else {
            focusNextChild();
        }
        return;
    }
    QDialog::keyPressEvent(event);
}
