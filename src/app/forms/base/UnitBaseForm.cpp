/*
 * Gives every program window shared behaviour, and adds a combo box that can refuse keys. The
 * constructor installs an application-wide event filter, and the destructor removes it.
 * eventFilter turns a plain Enter in the window's own controls into a button click or a focus
 * move. Each close passes through done, which asks askToLeave once; closeAgreed sets the agreement
 * flag first, so its close is not asked about again. TComboBox can replace its drop-down with a
 * pick callback and can drop keys.
 */
#include "app/forms/base/UnitBaseForm.h"
#include "app/forms/base/ListChoice.h"
#include "ui/ModalRunner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

TfrmBase::TfrmBase(QWidget* parent) : QDialog(parent) {
    // The window previews the keys of its controls: the filter sees a key before the control.
    qApp->installEventFilter(this);
}

TfrmBase::~TfrmBase() {
    qApp->removeEventFilter(this);
}

int TfrmBase::ShowModal() {
    return cl::runModal(*this);
}

void TfrmBase::closeAgreed() {
    m_leaveAgreed = true;
    // A top-level window is rejected, which goes through done; an embedded one is closed. The flag
    // is cleared afterwards, so the next close asks again.
    if (isWindow())
        reject();
    else
        close();
    m_leaveAgreed = false;
}

bool TfrmBase::confirmLeave() {
    if (!m_leaveAgreed) m_leaveAgreed = askToLeave();
    return m_leaveAgreed;
}

void TfrmBase::done(int result) {
    // A refusal keeps the window open; after closing, the flag is reset for the next time it is
    // shown.
    if (!confirmLeave()) return;
    QDialog::done(result);
    m_leaveAgreed = false;
}

void TfrmBase::applyHandCursors() {
    for (QAbstractButton* b : findChildren<QAbstractButton*>())
        if (qobject_cast<QPushButton*>(b) || qobject_cast<QToolButton*>(b))
            b->setCursor(Qt::PointingHandCursor);
}

void TfrmBase::showEvent(QShowEvent* event) {
    applyHandCursors();
    QDialog::showEvent(event);
}

bool TfrmBase::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !m_enterMovesFocus || !watched->isWidgetType())
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return QDialog::eventFilter(watched, event);
    // The keypad Enter counts as plain, while Shift+Enter, Ctrl+Enter and the like pass through
    // untouched.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QDialog::eventFilter(watched, event);
    auto* w = static_cast<QWidget*>(watched);
    // Only keys of this window's own controls (a dialog over it is a window of its own).
    if (w != this && !isAncestorOf(w)) return QDialog::eventFilter(watched, event);
    // A list to choose from takes Enter itself (cl::chooseFromList).
    if (w->property(cl::ChoiceListProperty).toBool()) return QDialog::eventFilter(watched, event);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        if (qobject_cast<QPushButton*>(b) || qobject_cast<QToolButton*>(b)) {
            // A disabled button still consumes the key without being clicked.
            if (b->isEnabled()) b->click();
            return true;
        }
    }
    focusNextChild();
    return true;
}

// ------------------------------------------------------------------------------------ TComboBox

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) {}

void TComboBox::showPopup() {
    if (m_onPick) {
        m_onPick();
        return;
    }
    if (m_onDropDown) m_onDropDown();
    QComboBox::showPopup();
}

void TComboBox::keyPressEvent(QKeyEvent* event) {
    // Swallowed keys are accepted so they do not travel on to the parent.
    if (m_swallowKeys && event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        event->accept();
        return;
    }
    // Only printable text without Ctrl or Alt is dropped, so shortcuts such as Ctrl+C still work.
    if (m_swallowTyping && !event->text().isEmpty() && event->text().at(0).isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}
