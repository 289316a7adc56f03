/*
 * Lays out picker grids: the column layout saved under the picker's name when one exists,
 * otherwise every visible column widened to its contents with a little padding and held between
 * the grid's default width and 260 pixels.
 */
#include "app/pickers/PickerGrid.h"

#include "app/forms/base/GridSupport.h"
#include "ui/DataGrid.h"

#include <QFile>
#include <algorithm>

namespace cl {

// A missing or unopened grid is left alone. Each visible column is sized to its contents, then
// given 12 pixels of padding and clamped; for example, contents of 300 pixels give 312, which is
// cut to 260.
void fitPickerColumns(DataGrid* grid) {
    if (!grid || !grid->isOpen()) return;
    for (int c = 0; c < grid->dataModel()->columnCount(); ++c) {
        if (!grid->isColumnVisible(c)) continue;
        grid->resizeColumnToContents(c);
        grid->setColumnWidth(c,
                             std::clamp(grid->columnWidth(c) + 12, int(DataGrid::DefaultColumnWidth), 260));
    }
}

// Whether a layout was saved is checked before it is applied, so the grid is fitted only when
// there is no layout to restore. An empty file name counts as no saved layout.
void restorePickerLayout(Tdm& dm, const QString& layoutName, DataGrid* grid) {
    const QString file = GridLayoutFile(dm, layoutName);
    const bool saved = !file.isEmpty() && QFile::exists(file);
    GetDBGridCol(dm, layoutName, grid);
    if (!saved) fitPickerColumns(grid);
}

} // namespace cl
