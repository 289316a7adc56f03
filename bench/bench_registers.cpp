// The bill registers on a large account set: opening one month of the outbound register, searching
// a partner name over a year, and loading one bill's lines, each the way the register page does it
// (the register's statement loaded into a data grid by the grid services, rows fetched on demand)
// beside the same SQL run alone on the same connection (prepare, execute, read every value of
// every row with the cursor). For the two lists the time to the first screen of rows is shown
// beside the time to read the whole result, and the access plan the server chose is printed.
//
// The account set is the cached large set of the bench data (openLargeSet: 50,000 products,
// 5 warehouses, 300 partners, bills of all four kinds with 10 lines each over 2022-2024), copied
// into a temporary program folder. Each figure is the median of ROUNDS runs, the page and the plain SQL
// taking turns; the ratios page/SQL are the figures to watch (target: at most 1.2).
//
//   bench_registers [LINES] [ROUNDS]   (defaults 1000000 bill lines, 7 rounds)
#include "BenchData.h"

#include "app/forms/base/GridSupport.h"
#include "data/driver/FbDatabase.h"
#include "data/bills/RegisterQueries.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

using namespace cl;
using namespace clbench;

namespace {

struct Timing {
    double first = 0, all = 0; // ms to the first screen of rows, ms to the last row
    int firstRows = 0, rows = 0;
};

// The page: the register's statement loaded into the grid, then scrolled to the end.
Timing viaPage(DataGrid& grid, const std::function<db::Select()>& statement) {
    Timing r;
    QElapsedTimer t;
    t.start();
    r.firstRows = loadQuery(dm(), &grid, statement());
    r.first = msSince(t);
    DataGridModel* m = grid.dataModel();
    while (m->canFetchMore({}))
        m->fetchMore({});
    r.all = msSince(t);
    r.rows = m->rowCount();
    grid.closeDataSet();
    // What the event loop does between two user actions (the view's posted layout and update
    // requests); left to pile up, they would make each later load slower than the first.
    QCoreApplication::processEvents();
    return r;
}

// The same SQL alone: prepare, execute, read every value of every row, keeping the rows.
Timing viaSql(db::Connection& conn, const QString& sql, const QVariantMap& params, int screen) {
    Timing r;
    QElapsedTimer t;
    t.start();
    db::Query q(conn);
    q.exec(sql, params);
    const int cols = int(q.columns().size());
    QVector<QVector<QVariant>> rows;
    while (q.next()) {
        QVector<QVariant> row(cols);
        for (int c = 0; c < cols; ++c)
            row[c] = q.value(c);
        rows.append(std::move(row));
        if (rows.size() == screen) {
            r.first = msSince(t);
            r.firstRows = screen;
        }
    }
    q.close();
    r.all = msSince(t);
    r.rows = int(rows.size());
    if (r.firstRows == 0) {
        r.first = r.all;
        r.firstRows = r.rows;
    }
    return r;
}

// The plan the server chose for the statement, from the monitoring tables while it is open.
struct Case {
    const char* name;
    std::function<db::Select()> statement;
};

void runCase(Tdm& dm, DataGrid& grid, const Case& c, int rounds, bool firstScreen) {
    const db::Select s = c.statement();
    const int screen = dm.settings().pageCount;
    QVector<double> pFirst, pAll, sFirst, sAll, rFirst, rAll;
    Timing p, q;
    viaPage(grid, c.statement); // warm-up: pages in the cache, statement text known
    viaSql(dm.conn(), s.sql(), s.params(), screen);
    for (int i = 0; i < rounds; ++i) {
        const bool pageFirst = i % 2 == 0;
        if (pageFirst) p = viaPage(grid, c.statement);
        q = viaSql(dm.conn(), s.sql(), s.params(), screen);
        if (!pageFirst) p = viaPage(grid, c.statement);
        pFirst << p.first;
        pAll << p.all;
        sFirst << q.first;
        sAll << q.all;
        rFirst << p.first / q.first;
        rAll << p.all / q.all;
    }
    std::printf("\n%s: %d rows (page: %d rows, first screen %d)\n", c.name, q.rows, p.rows, p.firstRows);
    std::printf("  plan: %s\n", qPrintable(planOf(dm.conn(), s)));
    if (firstScreen)
        std::printf("  first screen: page %8.2f ms   SQL alone %8.2f ms   ratio %.2f (pair median %.2f)\n",
                    median(pFirst), median(sFirst), median(pFirst) / median(sFirst), median(rFirst));
    std::printf("  all rows:     page %8.2f ms   SQL alone %8.2f ms   ratio %.2f (pair median %.2f)\n",
                median(pAll), median(sAll), median(pAll) / median(sAll), median(rAll));
    if (firstScreen)
        std::printf("  first screen after %.1f %% of the time to read all (page), %.1f %% (SQL alone)\n",
                    100 * median(pFirst) / median(pAll), 100 * median(sFirst) / median(sAll));
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(1000, QString(argv[1]).toInt()) : 1000000;
    const int rounds = argc > 2 ? std::max(1, QString(argv[2]).toInt()) : 7;

    const std::unique_ptr<BenchAccountSet> set = openLargeSet(lines);
    if (!set->ok()) {
        std::fprintf(stderr, "account set: %s\n", qPrintable(set->error()));
        return 1;
    }
    Tdm& dm = set->dm();
    // The register page with fetching on demand, a screen of the settings' page size.
    dm.settings().iPage = true;
    std::printf("fetch on demand, %d rows a screen; median of %d rounds\n", dm.settings().pageCount, rounds);

    const QStringList fields = {"BILLCODE", "CUSNAME", "CUSCODE", "BILLMAN", "CKNAME", "BILLNOTE"};
    bills::RegisterCriteria month;
    month.begin = QDate(2023, 6, 1);
    month.end = QDate(2023, 6, 30);
    bills::RegisterCriteria partner;
    partner.begin = QDate(2023, 1, 1);
    partner.end = QDate(2023, 12, 31);
    partner.fieldName = "CUSNAME";
    partner.fieldValue = QStringLiteral("五金");
    partner.like = true;
    bills::RegisterCriteria year = partner;
    year.fieldName.clear();
    year.fieldValue.clear();

    // A bill from the middle of the month, its ten lines as the register's line grid reads them.
    const QString bill =
        db::Query::scalar(dm.conn(), "SELECT MIN(BILLCODE) FROM BUSBILL WHERE BILLTYPE = 'CK' AND DDATE = :d",
                          {{"d", QDate(2023, 6, 15)}})
            .toString();
    const QString lineColumns = "SH, SPCODE, SPNAME, SPKG, SPDW, SPQTY, SPPRICE, SPMONEY, SPNOTE";

    DataGrid grid;
    runCase(dm, grid,
            {"outbound register, one month (June 2023)",
             [&] { return bills::registerQuery(BillKind::Outbound, month, fields); }},
            rounds, true);
    runCase(dm, grid,
            {"outbound register, partner name containing 五金 over 2023",
             [&] { return bills::registerQuery(BillKind::Outbound, partner, fields); }},
            rounds, true);
    runCase(dm, grid,
            {"outbound register, all of 2023 (no search)",
             [&] { return bills::registerQuery(BillKind::Outbound, year, fields); }},
            rounds, true);
    runCase(dm, grid,
            {qPrintable("one bill's lines (" + bill + ")"),
             [&] { return bills::billLinesQuery(BillKind::Outbound, bill, lineColumns); }},
            std::max(rounds, 21), false);
    return 0;
}
