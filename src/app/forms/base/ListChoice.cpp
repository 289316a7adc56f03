/*
 * Gives a list view a filter object that watches both the list and its top-level window. The
 * filter is parented to the list, so it is destroyed with the list. When the window is shown, the
 * filter moves the focus to the control the caller names, or else to the list. Enter in the list,
 * or keypad Enter, with no other modifier runs the caller's choose function and is consumed, so no
 * other handler sees it.
 */
#include "app/forms/base/ListChoice.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>

namespace cl {

namespace {

class ListChoiceFilter : public QObject {
public:
    ListChoiceFilter(QAbstractItemView* list, std::function<void()> choose, std::function<QWidget*()> focus)
        : QObject(list), m_list(list), m_window(list->window()), m_choose(std::move(choose)),
          m_focus(std::move(focus)) {
        list->setProperty(ChoiceListProperty, true);
        list->installEventFilter(this);
        // A list that is itself the window is watched only once. m_window is a QPointer, so the
        // destructor skips removing the filter from a window that is already gone.
        if (m_window != list) m_window->installEventFilter(this);
    }
    ~ListChoiceFilter() override {
        if (m_window) m_window->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::Show) {
            // Before the dialog gives the focus to its first control.
            QWidget* target = m_focus ? m_focus() : nullptr;
            (target ? target : static_cast<QWidget*>(m_list))->setFocus(Qt::OtherFocusReason);
        } else if (watched == m_list && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                m_choose();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractItemView* m_list;
    QPointer<QWidget> m_window;
    std::function<void()> m_choose;
    std::function<QWidget*()> m_focus;
};

} // namespace

void chooseFromList(QAbstractItemView* list, std::function<void()> choose, std::function<QWidget*()> initialFocus) {
    // A null list or an empty choose function installs nothing.
    if (!list || !choose) return;
    new ListChoiceFilter(list, std::move(choose), std::move(initialFocus));
}

} // namespace cl
