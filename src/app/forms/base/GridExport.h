#pragma once
// Export of a grid to a spreadsheet file (.xlsx, written with libxlsxwriter).
//
// The grid is any QTableView: its model is the dataset, its horizontal header gives the visible
// columns in the order the user sees them (moved columns included, hidden ones left out) and
// their captions; each cell is written as the text the grid shows (the view's delegate), except
// the number cells of a data grid (those with a ShownPlacesRole): they keep their exact value as
// a number, shown with the decimals the grid shows (core/NumberText.h), unless the value has more
// digits than a spreadsheet keeps, when it is written as the text. Every record of the model is written, fetching the rest first when the model
// fetches on demand.
#include <QString>

class QTableView;

namespace cl {

// Writes the caption row and every record to the file, the worksheet named with the pinyin
// initials of `sheetName`. ".xlsx" is appended unless the name already ends in it (lower case).
// Shows the progress window and the wait cursor, keeps the grid from repainting while it runs
// and puts its current cell back afterwards. Nothing happens (false) when the grid has no model
// or no rows, or the file name is blank; a failure returns false without a message (the caller
// says so).
bool ExportGridToExcel(QTableView* grid, const QString& sheetName, const QString& fileName);

// The same file with a default worksheet name, with the wait cursor; on success the information
// box "数据导出成功" and true, on failure the error box "错误：" + message and false. A grid
// without rows writes nothing and returns false.
bool ExportGridToXls(QTableView* grid, const QString& fileName);

// The file an export writes: the trimmed name, with ".xlsx" appended unless it already ends in
// ".xlsx" (compared in lower case).
QString ExportFileName(const QString& fileName);

// The export a list page offers: asks for a file name through the prompt seam's save dialog
// (title, filter), which opens in ExportStartFolder() and does not itself ask about an existing
// file; refuses a name that exists, as entered or as the file the export would write, with
// "该文件名已经存在了，请输入其它的文件名。"; writes the grid (failure: "导出文件失败，请您重新试一下次。");
// asks "文件已经成功导出，是否现在打开该文件？" and, on yes, opens the file through the prompt seam,
// saying so when nothing can open it. Returns the file written, empty when nothing was.
QString ExportGridAsking(QTableView* grid, const QString& sheetName, const QString& title,
                         const QString& filter);

// The folder the export's save dialog opens in: the folder of the last file exported in this
// session while it exists, else the user's documents folder, else the home folder.
QString ExportStartFolder();

// The worksheet name for a sheet name: its pinyin initials (unknown characters as "?"), with the
// characters a worksheet name may not hold ([]:*?/\) replaced by "_", cut to 31 characters, the
// format's limit. Empty when nothing is left (the worksheet then keeps its default name).
QString WorksheetName(const QString& sheetName);

} // namespace cl
