#pragma once
// Printing the rows of a query page: every row of the page's grid goes to the report as both
// datasets ("主表" and "从表"), with the standard variables (the page's period as dBeginDate and
// dEndDate, the company fields). The first visible template of the page's report kind stored in
// the account set is used; when the account set has none, a plain list built here (title,
// period, one line per row with the given columns, the sums of the number columns) takes its
// place. The laid-out report is shown in the preview window.
#include "report/ReportData.h"
#include "report/ReportModel.h"

#include <QDate>
#include <QString>
#include <QVector>

class QWidget;

namespace cl {
class DataGrid;
}

namespace cl::queries {

// Report kinds of the query pages (Reports.TYPE).
constexpr int ReportInOutDetail = 22;
constexpr int ReportInOutDetailByUnit = 23;

struct ListColumn {
    QString field, caption;
    double width = 20; // millimetres
    bool sum = false;  // a total under the column
};

// The plain list: landscape A4, "[CompanyName]" and the title, the period, the column captions on
// every page, one line per detail row, the totals and the page number.
report::ReportTemplate listTemplate(const QString& title, const QVector<ListColumn>& columns);

// Every row of the grid (read to the end first) as a report row set.
report::RowSet gridRows(DataGrid* grid);

// Prints the grid's rows as described above. Returns false after showing the failure
// ("打印出错，错误信息：" + reason, or "错误信息：" + reason for a damaged stored template).
bool printGrid(QWidget* parent, int kind, const QString& title, DataGrid* grid,
               const QVector<ListColumn>& columns, const QDate& begin, const QDate& end);

} // namespace cl::queries
