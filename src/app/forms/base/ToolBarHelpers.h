#pragma once
// Pieces the window bases build alike: the tool bar at the top of a page, its buttons, the "更多"
// menu, the guard around an operation and pop-up items that act only while their button does.
#include <QHash>
#include <QKeySequence>
#include <QStyle>
#include <functional>

class QAbstractButton;
class QAction;
class QFrame;
class QHBoxLayout;
class QMenu;
class QObject;
class QString;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace cl {

// A tool bar button: 73 by 44 pixels, the caption under the image, the hand cursor.
QToolButton* makeToolButton(QWidget* bar, const char* name, const QString& caption,
                            QStyle::StandardPixmap icon);

// The page's outer layout (no margins, no spacing) with the tool bar frame "ttBar" at its top;
// the buttons go into `buttons` (margins 2, no spacing).
struct PageToolBar {
    QVBoxLayout* root = nullptr;
    QFrame* bar = nullptr;
    QHBoxLayout* buttons = nullptr;
};
PageToolBar makePageToolBar(QWidget* page);

// The "更多" menu "MoreMenu" of a list page: the column settings item (named `columnsName`) and
// mmDefault "恢复默认表格列宽度"; `btnSet` drops it down.
struct MoreMenuItems {
    QMenu* menu = nullptr;
    QAction* columns = nullptr;
    QAction* defaults = nullptr;
};
MoreMenuItems makeMoreMenu(QWidget* page, const char* columnsName, QToolButton* btnSet);

// Runs an operation and shows a database or other failure that escapes it in the error box, so
// that no failure leaves a window's event handler.
void runGuarded(const std::function<void()>& action);

// A click on the button runs `action` guarded, as long as `context` lives.
void onClickGuarded(QAbstractButton* button, QObject* context, const std::function<void()>& action);

// Runs `action` (guarded) when the button is enabled and visible in `page`. Returns whether it ran.
bool runIfUsable(QWidget* page, QAbstractButton* button, const std::function<void()>& action);

// Menu items that act only while a tool bar button is usable: while a watched menu is open an
// item shows disabled when its button is disabled or hidden, and triggering it otherwise does
// nothing. Closed, the items are enabled again so that their short cuts reach the check, which
// decides at the moment they are used. Lives as long as its page.
class ButtonFollowers {
public:
    explicit ButtonFollowers(QWidget* page) : m_page(page) {}

    // Appends an item to `menu` that follows `button`; a short cut works anywhere in the page.
    QAction* addItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut,
                     QAbstractButton* button, const std::function<void()>& action);
    // Makes an existing item follow `button`.
    void follow(QAction* item, QAbstractButton* button, const std::function<void()>& action);
    // Updates the items' states while `menu` is open and enables them all when it closes.
    void watch(QMenu* menu);
    // Shows every item enabled exactly when its button is usable.
    void updateStates() const;
    // The item addItem made for a button, or nullptr.
    QAction* itemFor(QAbstractButton* button) const { return m_items.value(button); }

private:
    QWidget* m_page;
    QHash<QAbstractButton*, QAction*> m_items;
    QHash<QAction*, QAbstractButton*> m_followers;
};

} // namespace cl
