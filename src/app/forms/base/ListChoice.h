#pragma once
// The keyboard of a window that offers a list to choose from (pickers, type lists, class
// choosers): the window opens with the focus in the list (or where `initialFocus` says, for a
// window that starts in a search box when the list is empty), and Enter in the list chooses the
// current row instead of moving the focus on as Enter does elsewhere in the program's windows.
//
//   cl::chooseFromList(DBGrid, [this] { btnSelectClick(); });
#include <QString>
#include <functional>

class QAbstractItemView;
class QWidget;

namespace cl {

// The dynamic property that marks such a list: the windows' Enter-moves-focus rule leaves its
// Enter key alone.
inline constexpr const char* ChoiceListProperty = "clChoiceList";

// Works while the list lives. `initialFocus` (optional) names the control that gets the focus
// when the list's window is shown; by default the list itself.
void chooseFromList(QAbstractItemView* list, std::function<void()> choose,
                    std::function<QWidget*()> initialFocus = {});

} // namespace cl
