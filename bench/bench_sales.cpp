// The six period sales pages on a large account set: each page's "生成报表" over one month
// (March 2024) and over one year (2024), beside the same SQL run alone on the same connection
// (prepare, execute, read every value of every row). The page's figure is the whole refresh: the
// statement loaded into the grid with every row read (fetching on demand off), the footers summed
// and, on the daily and monthly pages, the chart's bars prepared and handed to the chart (the
// repaint itself is not timed). Each figure is the median of ROUNDS runs, the page and the SQL taking turns;
// the ratio page/SQL is the figure to watch (target: at most 1.2), and the year figures should stay under 5
// s.
//
// With "asWritten" the monthly per-product statement is also timed once in the form that groups by
// the seven text columns of the bill lines (the wide sort keys the pages avoid), for comparison.
//
// The account set is the cached large set of the bench data (openLargeSet: 50,000 products,
// 300 partners, bills of all four kinds with 10 lines each over 2022-2024, about 55 % outbound).
//
// A page's class name among the arguments (TfrmDaySale, ...) times that page alone.
//
//   bench_sales [LINES] [ROUNDS] [asWritten] [TfrmDaySale ...]   (defaults 1000000 bill lines, 5 rounds)
#include "BenchData.h"

#include "app/statistics/Unit_DaySaleReport.h"
#include "app/statistics/Unit_DaySaleReport_Bill.h"
#include "app/statistics/Unit_MoneySaleReport.h"
#include "app/statistics/Unit_MoneySaleReport_Bill.h"
#include "app/statistics/Unit_YearSaleReport.h"
#include "app/statistics/Unit_YearSaleReport_Bill.h"
#include "core/ScriptedPrompter.h"
#include "data/driver/FbDatabase.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using namespace cl;
using namespace clbench;

namespace {

// The page's refresh over the range; returns ms and the rows shown.
double viaPage(TfrmBaseSaleReport& page, const QDate& from, const QDate& to, int* rows) {
    page.dDate1->setDate(from);
    page.dDate2->setDate(to);
    QElapsedTimer t;
    t.start();
    page.RefreshRecord();
    // The footers as the grid shows them under the rows.
    DataGridModel* m = page.DBGrid->dataModel();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->footer(c) != FooterKind::None) (void)m->footerValue(c);
    const double ms = msSince(t);
    QCoreApplication::processEvents(); // the grid and the chart repaint (not timed: the SQL side draws
                                       // nothing)
    *rows = m->rowCount();
    return ms;
}

// The same SQL alone: prepare, execute, read every value of every row, keeping the rows.
double viaSql(db::Connection& conn, const db::Select& s, int* rows) {
    QElapsedTimer t;
    t.start();
    db::Query q(conn);
    q.exec(s.sql(), s.params());
    const int cols = int(q.columns().size());
    QVector<QVector<QVariant>> kept;
    while (q.next()) {
        QVector<QVariant> row(cols);
        for (int c = 0; c < cols; ++c)
            row[c] = q.value(c);
        kept.append(std::move(row));
    }
    q.close();
    *rows = int(kept.size());
    return msSince(t);
}

struct Result {
    QString name;
    double page = 0, sql = 0;
};

Result runCase(Tdm& dm, TfrmBaseSaleReport& page, const char* range, const QDate& from, const QDate& to,
               int rounds, bool showPlan) {
    sales::SalesFilter f = page.currentFilter();
    f.from = from;
    f.to = to;
    const db::Select s = page.setup().byBill ? sales::billSalesQuery(page.setup().period, f)
                                             : sales::productSalesQuery(page.setup().period, f);
    int pageRows = 0, sqlRows = 0;
    viaPage(page, from, to, &pageRows); // warm-up: pages in the cache, statement known
    viaSql(dm.conn(), s, &sqlRows);
    QVector<double> p, q, ratio;
    for (int i = 0; i < rounds; ++i) {
        double a = 0, b = 0;
        if (i % 2 == 0) a = viaPage(page, from, to, &pageRows);
        b = viaSql(dm.conn(), s, &sqlRows);
        if (i % 2 != 0) a = viaPage(page, from, to, &pageRows);
        p << a;
        q << b;
        ratio << a / b;
    }
    const Result r{page.windowTitle() + QStringLiteral(", ") + QLatin1String(range), median(p), median(q)};
    std::printf("%-34s %7d rows  page %9.1f ms  SQL alone %9.1f ms  ratio %.2f (pair median %.2f)%s\n",
                qPrintable(r.name), pageRows, r.page, r.sql, r.page / r.sql, median(ratio),
                pageRows == sqlRows ? "" : "  ROW COUNTS DIFFER");
    if (page.chartView) std::printf("%-34s %7d bars\n", "", int(page.chartBars().values.size()));
    if (showPlan) std::printf("  plan: %s\n", qPrintable(planOf(dm.conn(), s)));
    return r;
}

// The monthly per-product statement grouped by the seven texts of the lines, once.
void asWritten(Tdm& dm) {
    const QString sql = QStringLiteral(
        "SELECT LEFT(A.DDATE,7) AS DDATE, B.SPCODE, B.SPNAME, B.SPKG, B.SPDW, B.SPPINPAI, B.SPCOLOR, B.SPSN, "
        "SUM(B.SPQTY) AS SPQTY, SUM(B.SPMONEY) AS SPMONEY FROM BUSBILL A, BUSBILL_2 B, ZLSPINFO C "
        "WHERE A.BILLTYPE = 'CK' AND A.BILLCODE = B.BILLCODE AND B.SPCODE = C.SPCODE AND A.DDATE BETWEEN "
        ":dDate1 AND :dDate2 GROUP BY LEFT(A.DDATE,7), B.SPCODE, B.SPNAME, B.SPKG, B.SPDW, B.SPPINPAI, "
        "B.SPCOLOR, B.SPSN");
    QElapsedTimer t;
    t.start();
    const db::RowSet rows =
        db::Query::select(dm.conn(), sql, {{"dDate1", QDate(2024, 1, 1)}, {"dDate2", QDate(2024, 12, 31)}});
    std::printf("\nmonthly per product over 2024, grouped by the seven line texts: %d rows, %.1f ms\n",
                int(rows.rows.size()), msSince(t));
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as soon as it is measured
    const int lines = argc > 1 ? std::max(1000, QString(argv[1]).toInt()) : 1000000;
    const int rounds = argc > 2 ? std::max(1, QString(argv[2]).toInt()) : 5;
    bool compareAsWritten = false;
    QStringList only;
    for (int i = 3; i < argc; ++i) {
        if (QLatin1String(argv[i]) == QLatin1String("asWritten"))
            compareAsWritten = true;
        else
            only << QString::fromLatin1(argv[i]);
    }

    const std::unique_ptr<BenchAccountSet> set = openLargeSet(lines);
    if (!set->ok()) {
        std::fprintf(stderr, "account set: %s\n", qPrintable(set->error()));
        return 1;
    }
    Tdm& dm = set->dm();
    dm.settings().iPage = false; // every row read before the grid shows any: the strict comparison
    ScriptedPrompter prompts;    // a failure would be noted here instead of waiting for a click
    std::printf("%d bill lines; every row read; median of %d rounds\n\n", lines, rounds);

    using Factory = std::function<TfrmBaseSaleReport*()>;
    const Factory pages[] = {
        [] { return new TfrmDaySale; },       [] { return new TfrmMonthSale; },
        [] { return new TfrmYearSale; },      [] { return new TfrmDaySaleBill; },
        [] { return new TfrmMonthSaleBill; }, [] { return new TfrmYearSaleBill; },
    };
    QVector<Result> years;
    for (const Factory& make : pages) {
        std::unique_ptr<TfrmBaseSaleReport> page(make());
        if (!only.isEmpty() && !only.contains(QLatin1String(page->metaObject()->className()))) continue;
        page->resize(1024, 768);
        page->show();
        runCase(dm, *page, "March 2024", QDate(2024, 3, 1), QDate(2024, 3, 31), rounds, false);
        years << runCase(dm, *page, "2024", QDate(2024, 1, 1), QDate(2024, 12, 31), rounds, true);
    }
    std::printf("\nyear figures (goal: under 5 s each):\n");
    for (const Result& r : years)
        std::printf("  %-34s page %8.2f s   SQL alone %8.2f s\n", qPrintable(r.name), r.page / 1000,
                    r.sql / 1000);
    if (compareAsWritten) asWritten(dm);
    if (!prompts.messages().isEmpty()) {
        std::fprintf(stderr, "messages shown: %s\n", qPrintable(prompts.messages().first().text));
        return 1;
    }
    return 0;
}
