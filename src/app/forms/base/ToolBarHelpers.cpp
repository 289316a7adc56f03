/*
 * Builds the tool-bar pieces the window bases share and guards their handlers. Buttons take their
 * icons from standardIcon, so windows share one QIcon per kind. runGuarded is the one place where
 * database and standard exceptions become an error box; onClickGuarded and runIfUsable both go
 * through it. ButtonFollowers maps each menu item to a tool-bar button. It enables or disables the
 * items while a watched menu is open, and it checks the button again whenever an item fires. A
 * shortcut therefore never runs the work of a disabled or hidden button.
 */
#include "app/forms/base/ToolBarHelpers.h"
#include "app/forms/base/StandardIcons.h"

#include "core/Prompter.h"
#include "data/driver/FbDatabase.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace cl {

QToolButton* makeToolButton(QWidget* bar, const char* name, const QString& caption,
                            QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setIcon(standardIcon(icon));
    b->setIconSize(QSize(24, 24));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setMinimumSize(73, 44);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

PageToolBar makePageToolBar(QWidget* page) {
    PageToolBar t;
    t.root = new QVBoxLayout(page);
    t.root->setContentsMargins(0, 0, 0, 0);
    t.root->setSpacing(0);
    t.bar = new QFrame(page);
    t.bar->setObjectName(QStringLiteral("ttBar"));
    t.bar->setFrameShape(QFrame::StyledPanel);
    t.buttons = new QHBoxLayout(t.bar);
    t.buttons->setContentsMargins(2, 2, 2, 2);
    t.buttons->setSpacing(0);
    // The bar is added first, so anything added to root later sits under it.
    t.root->addWidget(t.bar);
    return t;
}

MoreMenuItems makeMoreMenu(QWidget* page, const char* columnsName, QToolButton* btnSet) {
    MoreMenuItems m;
    m.menu = new QMenu(page);
    m.menu->setObjectName(QStringLiteral("MoreMenu"));
    m.columns = m.menu->addAction(QStringLiteral("表格列设置"));
    m.columns->setObjectName(QLatin1String(columnsName));
    m.defaults = m.menu->addAction(QStringLiteral("恢复默认表格列宽度"));
    m.defaults->setObjectName(QStringLiteral("mmDefault"));
    // With InstantPopup, pressing btnSet opens the menu at once and the button's own action is not
    // triggered.
    btnSet->setMenu(m.menu);
    btnSet->setPopupMode(QToolButton::InstantPopup);
    return m;
}

void runGuarded(const std::function<void()>& action) {
    try {
        // db::DbError is shown through its message() and any other std::exception through its
        // UTF-8 what(). Exceptions of other types are not caught here.
        action();
    } catch (const db::DbError& e) {
        ShowErrorMsg(e.message());
    } catch (const std::exception& e) {
        ShowErrorMsg(QString::fromUtf8(e.what()));
    }
}

void onClickGuarded(QAbstractButton* button, QObject* context, const std::function<void()>& action) {
    // The lambda holds its own copy of action. The connection ends when context is destroyed.
    QObject::connect(button, &QAbstractButton::clicked, context, [action] { runGuarded(action); });
}

bool runIfUsable(QWidget* page, QAbstractButton* button, const std::function<void()>& action) {
    // isVisibleTo(page) asks whether the button would show when the page does. A hidden page
    // therefore does not block the action, but a button hidden on the page does.
    if (!button || !button->isEnabled() || !button->isVisibleTo(page)) return false;
    runGuarded(action);
    return true;
}

QAction* ButtonFollowers::addItem(QMenu* menu, const char* name, const QString& caption,
                                  const QKeySequence& shortcut, QAbstractButton* button,
                                  const std::function<void()>& action) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcut);
        // WidgetWithChildrenShortcut limits the shortcut to the page and its children. The action
        // is also added to the page so the shortcut is active while the menu is closed.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_page->addAction(a); // the short cut works anywhere in the page
    }
    follow(a, button, action);
    // m_items keeps only the last item made for a button, and itemFor returns that one.
    m_items.insert(button, a);
    return a;
}

void ButtonFollowers::follow(QAction* item, QAbstractButton* button, const std::function<void()>& action) {
    QWidget* page = m_page;
    // The button is checked again at the moment the item fires, so an item left enabled after its
    // menu closes still does nothing for an unusable button.
    QObject::connect(item, &QAction::triggered, page,
                     [page, button, action] { runIfUsable(page, button, action); });
    m_followers.insert(item, button);
}

void ButtonFollowers::watch(QMenu* menu) {
    // The lambdas capture this, with the page as their context, so this object must live as long
    // as the page.
    QObject::connect(menu, &QMenu::aboutToShow, m_page, [this] { updateStates(); });
    QObject::connect(menu, &QMenu::aboutToHide, m_page, [this] {
        // On close, every item is enabled again so that a state computed while the menu was open
        // does not block shortcuts; the check at trigger time decides instead.
        for (QAction* a : m_followers.keys())
            a->setEnabled(true);
    });
}

void ButtonFollowers::updateStates() const {
    for (auto it = m_followers.cbegin(); it != m_followers.cend(); ++it)
        it.key()->setEnabled(it.value() && it.value()->isEnabled() && it.value()->isVisibleTo(m_page));
}

} // namespace cl
