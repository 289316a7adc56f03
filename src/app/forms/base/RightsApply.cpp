#include "app/forms/base/RightsApply.h"

#include "data/UnitDm.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QWidget>

namespace cl {

namespace {

// The name a menu entry is known by: the action's own name, or that of the drop-down it opens.
QString entryName(const QAction* action) {
    if (!action->objectName().isEmpty()) return action->objectName();
    if (const QMenu* sub = action->menu()) return sub->objectName();
    return {};
}

} // namespace

void MenuPop(QMenuBar* bar, const UserRights& rights) {
    if (!bar || rights.isAdmin()) return;
    for (QAction* top : bar->actions()) {
        QMenu* menu = top->menu();
        if (!menu) continue;
        for (QAction* entry : menu->actions()) {
            if (entry->isSeparator()) continue;
            const QString name = entryName(entry);
            if (name.isEmpty()) continue;
            if (const std::optional<bool> enabled = rights.menuEntryEnabled(name))
                entry->setEnabled(*enabled);
        }
    }
}

void MenuPop(Tdm& m, QMenuBar* bar) {
    try {
        if (m.isAdmin()) {
            m.rights.setRows(m.userCode, {});
            return;
        }
        m.rights.load(m.conn(), m.userCode);
        MenuPop(bar, m.rights);
    } catch (...) {
        // A menu that cannot be restricted keeps its designed state; the program goes on.
    }
}

void ModuleIfTrue(const QString& moduleName, QWidget* window, const UserRights& rights) {
    if (!window || rights.isAdmin()) return;
    QSet<QString> denied;
    for (const QString& name : rights.deniedControls(moduleName))
        denied.insert(name.toLower());
    if (denied.isEmpty()) return;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (!w->objectName().isEmpty() && denied.contains(w->objectName().toLower())) w->setEnabled(false);
    QList<QAction*> actions = window->findChildren<QAction*>();
    for (QAction* a : window->actions())
        if (!actions.contains(a)) actions.append(a);
    for (QAction* a : actions)
        if (!a->objectName().isEmpty() && denied.contains(a->objectName().toLower())) a->setEnabled(false);
}

void ModuleIfTrue(Tdm& m, const QString& moduleName, QWidget* window) {
    try {
        if (m.isAdmin()) return;
        // Rights still in their initial (unrestricted) state belong to no one yet: read them for
        // the session operator rather than let the window open unrestricted.
        if (m.rights.isAdmin()) m.rights.load(m.conn(), m.userCode);
        ModuleIfTrue(moduleName, window, m.rights);
    } catch (...) {
        // Errors are ignored: the window opens as designed.
    }
}

} // namespace cl
