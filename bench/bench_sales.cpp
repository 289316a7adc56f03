// The six period sales pages on a large account set: each page's "生成报表" over one month
// (March 2024) and over one year (2024), beside the same SQL through the program's query layer
// alone (db::Query: prepare, execute, read every value of every row) and beside a bare fetch loop
// over the client library (bench/RawFetch). The page's figure is the whole refresh: the
// statement loaded into the grid with every row read (fetching on demand off), the footers summed
// and, on the daily and monthly pages, the chart's bars prepared and handed to the chart (the
// repaint itself is not timed). The sides take turns in every round; each figure is shown as the
// best and the median, each ratio as the ratio of the best times and the median of the per-round
// ratios, and one cold round (the file dropped from the OS cache before each side) beside them.
// Targets: page / bare fetch at most 1.2, the year figures under 5 s.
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
#include "BenchHarness.h"
#include "RawFetch.h"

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

struct Result {
    QString name;
    double page = 0, bare = 0;
};

enum Side { Page, Layer, Bare };

Result runCase(Tdm& dm, RawFetch& raw, ColdCache& cold, TfrmBaseSaleReport& page, const char* range,
               const QDate& from, const QDate& to, int rounds, bool showPlan) {
    sales::SalesFilter f = page.currentFilter();
    f.from = from;
    f.to = to;
    const db::Select s = page.setup().byBill ? sales::billSalesQuery(page.setup().period, f)
                                             : sales::productSalesQuery(page.setup().period, f);
    int rows[3] = {0, 0, 0};
    auto once = [&](int side) {
        if (side == Page) return QVector<double>{viaPage(page, from, to, &rows[Page])};
        QElapsedTimer t;
        t.start();
        QString why;
        if (side == Layer) {
            rows[Layer] = queryFetch(dm.conn(), s);
        } else {
            rows[Bare] = raw.fetchAll(s.sql(), s.params(), &why);
            if (rows[Bare] < 0) std::fprintf(stderr, "bare fetch: %s\n", qPrintable(why));
        }
        return QVector<double>{msSince(t)};
    };
    Comparison cmp({"page", "db::Query", "bare fetch"}, {"whole refresh"});
    for (int side = 0; side < 3; ++side)
        once(side); // warm-up: pages in the cache, statement known
    cmp.run(rounds, once);
    cmp.runCold(cold, once);
    const Result r{page.windowTitle() + QStringLiteral(", ") + QLatin1String(range), cmp.median(Page),
                   cmp.median(Bare)};
    cmp.print(QStringLiteral("%1: %2 rows%3")
                  .arg(r.name)
                  .arg(rows[Page])
                  .arg(rows[Page] == rows[Layer] && rows[Page] == rows[Bare] ? "" : "  ROW COUNTS DIFFER"),
              Bare);
    if (page.chartView) std::printf("  %d bars\n", int(page.chartBars().values.size()));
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
    std::printf("%d bill lines; every row read; %d rounds\n\n", lines, rounds);
    RawFetch raw;
    ColdCache cold(set->file());
    if (!openBare(raw, dm.conn(), cold)) return 1;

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
        runCase(dm, raw, cold, *page, "March 2024", QDate(2024, 3, 1), QDate(2024, 3, 31), rounds, false);
        years << runCase(dm, raw, cold, *page, "2024", QDate(2024, 1, 1), QDate(2024, 12, 31), rounds, true);
    }
    std::printf("\nyear figures (goal: under 5 s each):\n");
    for (const Result& r : years)
        std::printf("  %-34s page %8.2f s   bare fetch %8.2f s (medians)\n", qPrintable(r.name), r.page / 1000,
                    r.bare / 1000);
    if (compareAsWritten) asWritten(dm);
    if (!prompts.messages().isEmpty()) {
        std::fprintf(stderr, "messages shown: %s\n", qPrintable(prompts.messages().first().text));
        return 1;
    }
    return 0;
}
