#pragma once
// The logged-in operator's rights applied to widgets: main-menu entries by name, and a window's
// controls and actions by name. The rules themselves are data (data/UserRights); this is only
// the widget side. The administrator is never restricted. Failures are ignored: a window still
// opens when its rights cannot be read.
#include "data/stores/UserRights.h"

#include <QString>

class QMenuBar;
class QWidget;

namespace cl {

class Tdm;

// Loads the session operator's rights into the session's rights and enables or disables every
// entry of every drop-down of the menu bar (the second level) that a menu right names
// (case-insensitive). Entries without a right keep their state. Called once when the main window
// is created.
void MenuPop(Tdm& session, QMenuBar* bar);
// The same rule with given rights (does not load anything).
void MenuPop(QMenuBar* bar, const UserRights& rights);

// Disables the window's child widgets and actions whose object name (case-insensitive) is a
// control of the window's module that the session operator has not been granted. Called by a
// window when it is created or shown, with its menu name (for example "mmSXCH").
void ModuleIfTrue(Tdm& session, const QString& moduleName, QWidget* window);
// The same rule with given rights.
void ModuleIfTrue(const QString& moduleName, QWidget* window, const UserRights& rights);

} // namespace cl

using cl::MenuPop;
using cl::ModuleIfTrue;
