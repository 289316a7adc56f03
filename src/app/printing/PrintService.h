#pragma once
// What the windows call to print, on the session they pass. Every entry opens the report window "单据格式管理"
// (Unit_BillReport.h) on the templates of a report kind, with the data the caller has:
//   - ShowReport(bill kind, number): registers and bill windows; the bill is read as stored
//     under that number and, once printed, that bill is marked printed;
//   - ShowReport_2(bill kind, header, lines): a caller's own header row and ordered lines;
//   - ShowReport(report kind, rows, period): query pages and labels; the rows are both the
//     master ("主表", current row = the first) and the detail ("从表") dataset, and the period
//     gives dBeginDate and dEndDate.
// The shipped templates of the kind are added first when the account set has none of that kind.
#include "core/StockRule.h"
#include "report/ReportData.h"

#include <QDate>
#include <QString>

class QWidget;

namespace cl {
class DataGrid;
class PageRegistry;
class Tdm;
} // namespace cl

namespace cl::printing {

// Messages (through the prompt seam): the bill missing "单据不存在，原因：没保存或已被删除。",
// anything else "打印出错，错误信息：" + reason. Returns true when the report window was shown.
bool ShowReport(Tdm& dm, BillKind kind, const QString& billCode, QWidget* parent = nullptr);
bool ShowReport_2(Tdm& dm, BillKind kind, const report::RowSet& header, const report::RowSet& lines,
                  QWidget* parent = nullptr);
bool ShowReport(Tdm& dm, int reportKind, const report::RowSet& rows, const QDate& begin, const QDate& end,
                QWidget* parent = nullptr);

// The rows a data grid shows (all of them, fetched), by field name.
report::RowSet gridRows(DataGrid* grid);

// The page actions of printing under the keys of PrintActions.h: the label window and one action
// per list kind, which prints the rows of the page's grid "DBGrid" for the period of its date
// pickers ("dDate1"/"dDate2" or "dt1"/"dt2"; the current month when it has none).
void registerPrintingPages(PageRegistry& registry);

// The report kinds of the list pages by the names of their print actions (as stored, any case);
// -1 for another name.
int listReportKind(const QString& name);

} // namespace cl::printing
