// The movement reports and a bill line report on a large account set: the in/out detail for a
// month, the in/out summary for a month and for a year, and the outbound line report for a month,
// each the way its page loads it (the report's statement into a data grid by the grid services:
// the detail and line report fetched on demand with their footer totals from the COUNT/SUM
// statement beside them, the summary read whole and summed in memory) beside the same SQL run
// alone on the same connection (prepare, execute, read every value of every row; the totals
// statement too where the page runs one). For the lists fetched on demand the time to the first
// screen of rows is shown beside the time to read the whole result; the plan the server chose is
// printed.
//
// The account set is the cached large set of the bench data (openLargeSet: 50,000 products,
// 5 warehouses, 300 partners, bills of all four kinds with 10 lines each over 2022-2024), copied
// into a temporary program folder. Each figure is the median of ROUNDS runs, the page and the
// plain SQL taking turns; the ratios page/SQL are the figures to watch (target: at most 1.2), and
// the year summary should come within 10 s.
//
//   bench_inout [LINES] [ROUNDS]   (defaults 1000000 bill lines, 5 rounds)
#include "BenchData.h"

#include "app/forms/base/GridSupport.h"
#include "data/driver/FbDatabase.h"
#include "data/queries/InOutQueries.h"
#include "data/queries/LineReportQueries.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

using namespace cl;
using namespace clbench;

namespace {

struct Timing {
    double first = 0, all = 0; // ms to the first screen of rows (footers shown), ms to the last row
    int rows = 0;
};

struct Case {
    const char* name;
    db::Select statement;
    QStringList sums; // the footer columns of the page
    bool onDemand;    // the page fetches on demand (else it reads every row at once)
};

// The page: the statement loaded into the grid with its footers, then scrolled to the end.
Timing viaPage(Tdm& dm, DataGrid& grid, const Case& c) {
    Timing r;
    QElapsedTimer t;
    t.start();
    loadQuery(dm, &grid, c.statement);
    DataGridModel* m = grid.dataModel();
    for (const QString& f : c.sums)
        m->setFooter(m->columnOf(f), FooterKind::Sum);
    if (!c.onDemand) m->fetchAll();
    for (const QString& f : c.sums)
        (void)m->footerValue(m->columnOf(f));
    r.first = msSince(t);
    m->fetchAll();
    r.all = msSince(t);
    r.rows = m->rowCount();
    grid.closeDataSet();
    (void)dm;
    return r;
}

// The same SQL alone: the statement read to the end (the first screen noted), and where the page
// sums on the server, the same totals statement after the first screen.
Timing viaSql(db::Connection& conn, const Case& c, int screen) {
    Timing r;
    QElapsedTimer t;
    t.start();
    db::Query q(conn);
    q.exec(c.statement.sql(), c.statement.params());
    const int cols = int(q.columns().size());
    QVector<int> sumColumns;
    for (const QString& f : c.sums)
        sumColumns << q.columnIndex(f);
    QVector<QVector<QVariant>> rows;
    bool totalsDone = !c.onDemand;
    while (q.next()) {
        QVector<QVariant> row(cols);
        for (int col = 0; col < cols; ++col)
            row[col] = q.value(col);
        rows.append(std::move(row));
        if (!totalsDone && rows.size() == screen) {
            db::Query totals(conn);
            totals.exec(c.statement.totalsSql(cols, sumColumns), c.statement.params());
            if (totals.next()) (void)totals.value(0);
            totals.close();
            totalsDone = true;
            r.first = msSince(t);
        }
    }
    q.close();
    r.all = msSince(t);
    if (r.first == 0) r.first = r.all;
    r.rows = int(rows.size());
    return r;
}

double runCase(Tdm& dm, DataGrid& grid, const Case& c, int rounds) {
    const int screen = dm.settings().pageCount;
    QVector<double> pFirst, pAll, sFirst, sAll, rFirst, rAll;
    Timing p, q;
    viaPage(dm, grid, c); // warm-up: pages in the cache, statement text known
    viaSql(dm.conn(), c, screen);
    for (int i = 0; i < rounds; ++i) {
        const bool pageFirst = i % 2 == 0;
        if (pageFirst) p = viaPage(dm, grid, c);
        q = viaSql(dm.conn(), c, screen);
        if (!pageFirst) p = viaPage(dm, grid, c);
        pFirst << p.first;
        pAll << p.all;
        sFirst << q.first;
        sAll << q.all;
        rFirst << p.first / q.first;
        rAll << p.all / q.all;
    }
    std::printf("\n%s: %d rows (page: %d rows)\n", c.name, q.rows, p.rows);
    std::printf("  plan: %s\n", qPrintable(planOf(dm.conn(), c.statement)));
    if (c.onDemand)
        std::printf(
            "  first screen + footers: page %9.2f ms   SQL alone %9.2f ms   ratio %.2f (pair median %.2f)\n",
            median(pFirst), median(sFirst), median(pFirst) / median(sFirst), median(rFirst));
    std::printf(
        "  all rows:               page %9.2f ms   SQL alone %9.2f ms   ratio %.2f (pair median %.2f)\n",
        median(pAll), median(sAll), median(pAll) / median(sAll), median(rAll));
    if (c.onDemand)
        std::printf("  first screen after %.1f %% of the time to read all (page)\n",
                    100 * median(pFirst) / median(pAll));
    std::fflush(stdout);
    return median(pAll);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(1000, QString(argv[1]).toInt()) : 1000000;
    const int rounds = argc > 2 ? std::max(1, QString(argv[2]).toInt()) : 5;

    const std::unique_ptr<BenchAccountSet> set = openLargeSet(lines);
    if (!set->ok()) {
        std::fprintf(stderr, "account set: %s\n", qPrintable(set->error()));
        return 1;
    }
    Tdm& dm = set->dm();
    dm.settings().iPage = true;
    std::printf("%d bill lines; fetch on demand, %d rows a screen; median of %d rounds\n", lines,
                dm.settings().pageCount, rounds);

    inout::MovementFilter month;
    month.begin = QDate(2023, 6, 1);
    month.end = QDate(2023, 6, 30);
    inout::MovementFilter year = month;
    year.begin = QDate(2023, 1, 1);
    year.end = QDate(2023, 12, 31);
    linereport::LineFilter lineMonth;
    lineMonth.begin = month.begin;
    lineMonth.end = month.end;

    const QStringList summarySums = {"CKJHQTY",   "CKJHMONEY",   "SXCHQTY",    "SXCHMONEY",    "KCPDQTY",
                                     "CKDBINQTY", "CKDBINMONEY", "CKDBOUTQTY", "CKDBOUTMONEY", "RKQTY",
                                     "RKMONEY",   "CKQTY",       "CKMONEY",    "THISQTY",      "NOWQTY"};
    DataGrid grid;
    runCase(dm, grid, {"in/out detail, one month (June 2023)", inout::detailQuery(month), {"SPQTY"}, true},
            rounds);
    runCase(dm, grid,
            {"in/out summary, one month (June 2023)", inout::summaryQuery(month), summarySums, false},
            rounds);
    const double yearMs =
        runCase(dm, grid, {"in/out summary, one year (2023)", inout::summaryQuery(year), summarySums, false},
                std::max(1, rounds / 2));
    runCase(dm, grid,
            {"outbound line report, one month (June 2023)",
             linereport::lineReportQuery(BillKind::Outbound, lineMonth),
             {"SPPRICE", "SPQTY", "SPMONEY"},
             true},
            rounds);
    std::printf("\nyear summary through the page: %.1f s (goal: within 10 s)\n", yearMs / 1000);
    return 0;
}
