/*
 * Turns a bill number, a caller's header and lines, or a grid's rows into a ReportJob and opens
 * the modal report window on it through showJob, which first seeds the kind's shipped templates.
 * kListKinds ties each list page print key to a report kind. registerPrintingPages installs one
 * action per entry plus the barcode label window, and listReportKind looks names up in the same
 * table. Failures show a prompt and return false; exceptions do not leave these functions.
 */
#include "app/printing/PrintService.h"

#include "app/forms/base/PageRegistry.h"
#include "app/printing/PrintActions.h"
#include "app/printing/Unit_BillReport.h"
#include "app/printing/Unit_PrintBarCode.h"
#include "core/Prompter.h"
#include "data/sets/DefaultReports.h"
#include "data/UnitDm.h"
#include "data/bills/BillReports.h"
#include "ui/DataGrid.h"
#include "ui/ModalRunner.h"

#include <QDateEdit>

namespace cl::printing {

namespace {

// Prefers the message of the database and decimal errors over what(), which is read as UTF-8.
QString errorText(const std::exception& e) {
    if (const auto* db = dynamic_cast<const db::DbError*>(&e)) return db->message();
    if (const auto* d = dynamic_cast<const DecimalError*>(&e)) return d->message();
    return QString::fromUtf8(e.what());
}

// Seeds the kind's shipped templates when it has none, then shows the report window.
bool showJob(Tdm& dm, ReportJob job, QWidget* parent) {
    try {
        seedDefaultReports(dm.conn(), job.kind);
    } catch (const std::exception& e) {
        ShowErrorMsg(QStringLiteral("打印出错，错误信息：") + errorText(e));
        return false;
    }
    // Filled here rather than by each caller, so every entry gets the depot names and number
    // places of the session it passed.
    job.data.depotName = [&dm](qint64 id) { return dm.GetDepotName(int(id)); };
    job.data.places = numberPlaces(dm);
    TfrmBillReport window(std::move(job), parent);
    // Returns true once the window has been shown, whatever the user did in it.
    runModal(window);
    return true;
}

// Read by both listReportKind and registerPrintingPages, so a key added here is both printable and
// known by name.
const struct {
    PageKey key;
    int kind;
} kListKinds[] = {{PrintReceivables, 2}, {PrintDaySale, 3},      {PrintMonthSale, 4},
                  {PrintYearSale, 5},    {PrintEmployeeSum, 6},  {PrintPartnerSum, 7},
                  {PrintViewStock, 21},  {PrintInOutDetail, 22}, {PrintInOutDetailByUnit, 23},
                  {PrintPayables, 25}};

// The first name found as a QDateEdit child wins. None found gives an invalid date, which the
// caller replaces.
QDate pageDate(QWidget* page, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (auto* e = page->findChild<QDateEdit*>(QLatin1String(n))) return e->date();
    return {};
}

} // namespace

bool ShowReport(Tdm& dm, BillKind kind, const QString& billCode, QWidget* parent) {
    const QString code = billCode.trimmed();
    ReportJob job;
    job.kind = reportKindOf(kind);
    job.billCode = code;
    job.title = code;
    try {
        // A thrown error leaves the progress scope before the catch shows its prompt. A missing
        // bill is reported while the scope is still open.
        ProgressScope progress(QStringLiteral("正在载入模版文件..."));
        if (!billReportData(dm, dm.company(), kind, code, &job.data)) {
            ShowErrorMsg(BillMissingText);
            return false;
        }
    } catch (const std::exception& e) {
        ShowErrorMsg(QStringLiteral("打印出错，错误信息：") + errorText(e));
        return false;
    }
    return showJob(dm, std::move(job), parent);
}

bool ShowReport_2(Tdm& dm, BillKind kind, const report::RowSet& header, const report::RowSet& lines,
                  QWidget* parent) {
    ReportJob job;
    job.kind = reportKindOf(kind);
    job.data.master = header;
    job.data.detail = lines;
    // The number and the date come from the first header row. The bill date is both the start and
    // the end of the period.
    job.billCode = header.value(0, QStringLiteral("BILLCODE")).toString().trimmed();
    job.title = job.billCode;
    const QDate date = header.value(0, QStringLiteral("DDATE")).toDate();
    job.data.setStandardVariables(date, date, companyFields(dm.company()));
    return showJob(dm, std::move(job), parent);
}

bool ShowReport(Tdm& dm, int reportKind, const report::RowSet& rows, const QDate& begin, const QDate& end,
                QWidget* parent) {
    ReportJob job;
    job.kind = reportKind;
    // The same rows serve as both master and detail.
    job.data.master = rows;
    job.data.detail = rows;
    job.data.setStandardVariables(begin, end, companyFields(dm.company()));
    return showJob(dm, std::move(job), parent);
}

report::RowSet gridRows(DataGrid* grid) {
    report::RowSet rows;
    // A null or closed grid gives an empty set, which the print actions report as nothing to
    // print. fetchAll loads rows the model has not fetched yet, so they are included.
    if (!grid || !grid->isOpen()) return rows;
    DataGridModel* m = grid->dataModel();
    m->fetchAll();
    for (int c = 0; c < m->columnCount(); ++c)
        rows.columns << grid->fieldName(c);
    for (int r = 0; r < m->rowCount(); ++r) {
        QVector<QVariant> row;
        row.reserve(rows.columns.size());
        for (int c = 0; c < m->columnCount(); ++c)
            row << m->value(r, c);
        rows.rows << row;
    }
    return rows;
}

// Compares without case, so a name stored in another case still finds its kind.
int listReportKind(const QString& name) {
    for (const auto& k : kListKinds)
        if (name.compare(QLatin1String(k.key.latin1()), Qt::CaseInsensitive) == 0) return k.kind;
    return -1;
}

void registerPrintingPages(PageRegistry& registry) {
    registry.registerAction(BarcodeLabelsWindow, [](QWidget* w) { TfrmPrintBarCode(w).ShowModal(); });
    for (const auto& k : kListKinds) {
        // Each action carries its own kind by value.
        const int kind = k.kind;
        registry.registerAction(k.key, [kind](QWidget* page) {
            // A null page yields no grid and so no rows. The action then stops at the warning,
            // before any dates are read.
            DataGrid* grid = page ? page->findChild<DataGrid*>(QStringLiteral("DBGrid")) : nullptr;
            const report::RowSet rows = gridRows(grid);
            if (rows.rows.isEmpty()) {
                ShowWarnMsg(QStringLiteral("没有数据可打印。"), QStringLiteral("系统警告"));
                return;
            }
            QDate begin = page ? pageDate(page, {"dDate1", "dt1"}) : QDate();
            QDate end = page ? pageDate(page, {"dDate2", "dt2"}) : QDate();
            const QDate today = QDate::currentDate();
            // Missing dates default to the current month, from its first day to the last day
            // daysInMonth gives. Each end is defaulted on its own.
            if (!begin.isValid()) begin = QDate(today.year(), today.month(), 1);
            if (!end.isValid()) end = QDate(today.year(), today.month(), today.daysInMonth());
            ShowReport(dm(), kind, rows, begin, end, page);
        });
    }
}

} // namespace cl::printing
