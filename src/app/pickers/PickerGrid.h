#pragma once
// The grid layout of a picker: the saved one when the operator has shaped the grid before,
// otherwise the columns fitted to what they show (between 100 and 260 pixels), so that codes and
// names can be read the first time.
#include <QString>

namespace cl {
class DataGrid;
class Tdm;

void restorePickerLayout(Tdm& dm, const QString& layoutName, DataGrid* grid);
// Fits every visible column to its title and the rows read so far, between 100 and 260 pixels.
void fitPickerColumns(DataGrid* grid);
} // namespace cl
