// The movement reports and a bill line report on a large account set: the in/out detail for a
// month, the in/out summary for a month and for a year, and the outbound line report for a month,
// each the way its page loads it (the report's statement into a data grid by the grid services:
// the detail and line report fetched on demand with their footer totals from the COUNT/SUM
// statement beside them, the summary read whole and summed in memory) beside the same SQL through
// the program's query layer alone (db::Query) and beside a bare fetch loop over the client
// library (bench/RawFetch), each with the totals statement where the page runs one. The first
// screens of the lists fetched on demand are timed first, each on its own; then the whole
// results, with the plan the server chose.
//
// The sides take turns in every round; each figure is shown as the best and the median, each
// ratio as the ratio of the best times and the median of the per-round ratios, and one cold round
// (the file dropped from the OS cache before each side) beside them. Targets: page / bare fetch
// at most 1.2, the year summary within 10 s.
//
// The account set is the cached large set of the bench data (openLargeSet: 50,000 products,
// 5 warehouses, 300 partners, bills of all four kinds with 10 lines each over 2022-2024), copied
// into a temporary program folder.
//
//   bench_inout [LINES] [ROUNDS]   (defaults 1000000 bill lines, 5 rounds)
#include "BenchData.h"
#include "BenchHarness.h"
#include "RawFetch.h"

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

enum Side { Page, Layer, Bare };
const QStringList kSides = {"page", "db::Query", "bare fetch"};

struct Case {
    const char* name;
    db::Select statement;
    QStringList sums; // the footer columns of the page
    bool onDemand;    // the page fetches on demand (else it reads every row at once)
};

// The page: the statement loaded into the grid with its footers (the first screen), then, with
// `all`, scrolled to the end. Returns ms; *rows the rows shown.
double viaPage(DataGrid& grid, const Case& c, bool all, int* rows) {
    QElapsedTimer t;
    t.start();
    loadQuery(dm(), &grid, c.statement);
    DataGridModel* m = grid.dataModel();
    for (const QString& f : c.sums)
        m->setFooter(m->columnOf(f), FooterKind::Sum);
    if (!c.onDemand) m->fetchAll();
    for (const QString& f : c.sums)
        (void)m->footerValue(m->columnOf(f));
    if (all) m->fetchAll();
    const double ms = msSince(t);
    *rows = m->rowCount();
    grid.closeDataSet();
    QCoreApplication::processEvents();
    return ms;
}

// The same statement without the page: the first screen (or every row) and, where the page sums
// on the server, the same totals statement, through the layer or the bare fetch.
double viaSql(db::Connection& conn, RawFetch* raw, const Case& c, const QString& totalsSql, bool all,
              int screen, int* rows) {
    QElapsedTimer t;
    t.start();
    const bool stop = !all && c.onDemand;
    double first = 0;
    QString why;
    *rows = raw ? raw->fetchAll(c.statement.sql(), c.statement.params(), &why, screen, &first, stop)
                : queryFetch(conn, c.statement, screen, &first, stop);
    if (*rows < 0) std::fprintf(stderr, "bare fetch: %s\n", qPrintable(why));
    if (!totalsSql.isEmpty()) {
        if (raw)
            raw->fetchAll(totalsSql, c.statement.params(), &why);
        else
            queryFetch(conn, totalsSql, c.statement.params());
    }
    return msSince(t);
}

// One comparison of the three sides: the first screen with its footers alone, or every row.
Comparison compare(Tdm& dm, DataGrid& grid, RawFetch& raw, ColdCache& cold, const Case& c, bool all,
                   int rounds, int* rows) {
    const int screen = dm.settings().pageCount;
    QString totalsSql;
    if (c.onDemand) {
        db::Query q(dm.conn());
        q.exec(c.statement.sql(), c.statement.params());
        QVector<int> sumColumns;
        for (const QString& f : c.sums)
            sumColumns << q.columnIndex(f);
        totalsSql = c.statement.totalsSql(int(q.columns().size()), sumColumns);
        q.close();
    }
    auto once = [&](int side) {
        if (side == Page) return QVector<double>{viaPage(grid, c, all, rows)};
        return QVector<double>{viaSql(dm.conn(), side == Bare ? &raw : nullptr, c, totalsSql, all, screen, rows)};
    };
    Comparison cmp(kSides, {all ? "all rows" : "first screen + footers alone"});
    for (int side = 0; side < 3; ++side)
        once(side); // warm-up
    cmp.run(rounds, once);
    cmp.runCold(cold, once);
    return cmp;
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
    std::printf("%d bill lines; fetch on demand, %d rows a screen; %d rounds\n", lines,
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
    RawFetch raw;
    ColdCache cold(set->file());
    if (!openBare(raw, dm.conn(), cold)) return 1;

    const QVector<Case> cases = {
        {"in/out detail, one month (June 2023)", inout::detailQuery(month), {"SPQTY"}, true},
        {"in/out summary, one month (June 2023)", inout::summaryQuery(month), summarySums, false},
        {"in/out summary, one year (2023)", inout::summaryQuery(year), summarySums, false},
        {"outbound line report, one month (June 2023)",
         linereport::lineReportQuery(BillKind::Outbound, lineMonth),
         {"SPPRICE", "SPQTY", "SPMONEY"},
         true},
    };
    DataGrid grid;
    // The first screens of the lists fetched on demand first, each on its own: one timed right
    // after a whole list was read would carry that list's clean-up.
    std::printf("\n== first screens with their footers, each loaded on its own and closed ==\n");
    for (const Case& c : cases) {
        if (!c.onDemand) continue;
        int rows = 0;
        compare(dm, grid, raw, cold, c, false, rounds, &rows).print(QString::fromUtf8(c.name), Bare);
    }
    std::printf("\n== whole results ==\n");
    double yearMs = 0;
    for (int i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const bool yearCase = i == 2; // the year summary: fewer rounds
        int rows = 0;
        const Comparison cmp =
            compare(dm, grid, raw, cold, c, true, yearCase ? std::max(1, rounds / 2) : rounds, &rows);
        std::printf("\n");
        cmp.print(QStringLiteral("%1: %2 rows").arg(QString::fromUtf8(c.name)).arg(rows), Bare);
        std::printf("  plan: %s\n", qPrintable(planOf(dm.conn(), c.statement)));
        if (yearCase) yearMs = cmp.median(Page);
    }
    std::printf("\nyear summary through the page: %.1f s (goal: within 10 s)\n", yearMs / 1000);
    return 0;
}
