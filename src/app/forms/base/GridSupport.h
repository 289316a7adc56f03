#pragma once
// The data module's grid services, on the session passed in: layouts kept per window in
// GridDB/<name>.db, column captions from the caption table, the number formats of the settings,
// and loading a statement into a grid (all rows, or on demand in batches of PageCount rows when
// iPage is set).
#include "core/Decimal.h"
#include "data/driver/SelectQuery.h"
#include "data/UnitDm.h"
#include "ui/DataGrid.h"

#include <QVariantMap>

namespace cl {

// The layout file of a layout name: program directory + "GridDB/" + name + ".db". Empty for a
// name that is blank or would leave the folder (holds '/', '\\' or is "." / "..").
QString GridLayoutFile(Tdm& dm, const QString& layoutName);

// Writes position, width and visibility of every column to the layout file (INI format, section
// "DBGridParams"; keys <FIELD>.Index, <FIELD>.Width, <FIELD>.Visible, a repeated field name
// gets "#2", "#3", ...). Only while the grid's dataset is open; false when nothing was written.
bool SaveDBGridCol(Tdm& dm, const QString& layoutName, DataGrid* grid);
// Restores the layout: with the dataset open and the file present, positions, widths and
// visibility from the file (as far as its columns match), then every column wider than 800
// pixels gets 100; otherwise every column gets width 100 (a column with a sample at least the
// width of its sample).
void GetDBGridCol(Tdm& dm, const QString& layoutName, DataGrid* grid);

// Sets the titles of the grid from the caption table rows that match the filter; failures are
// swallowed.
void applyFieldCaptions(Tdm& dm, DataGrid* grid, const CaptionFilter& filter);
// The caption rows of a grid that reads `table`: those of the table and the flag where the grid
// names one (one table can serve several kinds of bill, each with its own captions), otherwise
// those of the table alone.
CaptionFilter captionFilterFor(const QString& table, const QString& flag = {});
// Gives the grid the price, quantity and amount formats of the settings.
void applyDisplayFormats(Tdm& dm, DataGrid* grid);

// The sample text of a statement's column whose values have a known width (DataGrid's column
// samples): dates, times and time stamps, the date-and-time text columns INPUTDATE and LASTDATE,
// decimals and the price, quantity and amount columns; empty for any other column. Loading a
// statement gives the grid these samples.
QString columnSampleOf(const db::Column& column);
// The grid's columns for the columns of a statement: field names as the database reports them.
QVector<GridColumn> gridColumnsOf(const QVector<db::Column>& columns);
// Shows a fetched result in the grid, with the settings' number formats.
void showRowSet(Tdm& dm, DataGrid* grid, db::RowSet rows);
// Runs a SELECT on the account-set connection and shows its rows in the grid. With iPage set
// only the first PageCount rows are read now and the rest as the grid scrolls (sorting, finding
// and exporting read the rest first); otherwise all rows are read. Returns the number of rows
// read now. Database failures propagate as db::DbError; the grid is then left as it was.
// On demand, the grid holds the open cursor on the account-set connection until the last row
// is read: close the grid's dataset (or free the grid) before the data module disconnects.
// While rows remain unread, the footers show the totals of every row the query selects, from
// one COUNT/SUM statement beside it (run when a footer is first needed, once per load).
int loadQuery(Tdm& dm, DataGrid* grid, const db::Select& query);
// The same for a statement taken as written (the totals nest it whole).
int loadQuery(Tdm& dm, DataGrid* grid, const QString& sql, const QVariantMap& params = {});

} // namespace cl
