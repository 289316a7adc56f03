#pragma once
// Helpers that act on all the controls of a window or on a grid's columns.
class QTableView;
class QWidget;

namespace cl {

// Empties every line edit and text box (plain or rich) of the window and sets every date and
// date-time box to now. The editors inside date boxes, spin boxes and combo boxes are left to
// their owners.
void ClearInputs(QWidget* window);

// Makes the window view-only: every control is disabled except the ones named "btnClose" and
// "btnPrint". A container that holds one of these two stays enabled and has its other
// controls disabled one by one, so the two buttons always stay usable.
void SetViewOnly(QWidget* window);

// Fits every column of the grid to its content (title included) and adds 20 pixels.
void WidenGridColumns(QTableView* grid);

} // namespace cl
