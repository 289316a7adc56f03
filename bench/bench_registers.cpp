// The bill registers on a large account set: opening one month of the outbound register, searching
// a partner name over a year, all of a year, and loading one bill's lines, each the way the
// register page does it (the register's statement loaded into a data grid by the grid services,
// rows fetched on demand) beside the same SQL through the program's query layer alone (db::Query:
// prepare, execute, read every value of every row) and beside a bare fetch loop over the client
// library (bench/RawFetch), which shows a cost the page and the layer share.
//
// The first screens are timed first, each on its own (loaded and closed), then the whole lists;
// the access plan the server chose is printed. The sides take turns in every round; each figure
// is shown as the best and the median, each ratio as the ratio of the best times and the median
// of the per-round ratios, and one cold round (the file dropped from the OS cache before each
// side) beside them. Target: page / bare fetch at most 1.2.
//
// The account set is the cached large set of the bench data (openLargeSet: 50,000 products,
// 5 warehouses, 300 partners, bills of all four kinds with 10 lines each over 2022-2024), copied
// into a temporary program folder.
//
//   bench_registers [LINES] [ROUNDS]   (defaults 1000000 bill lines, 7 rounds)
#include "BenchData.h"
#include "BenchHarness.h"
#include "RawFetch.h"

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

enum Side { Page, Layer, Bare };
const QStringList kSides = {"page", "db::Query", "bare fetch"};

// The page: the register's statement loaded into the grid (its first screen), then, unless only
// the first screen is timed, scrolled to the end. Returns ms and the rows shown.
double viaPage(DataGrid& grid, const std::function<db::Select()>& statement, bool all, int* rows) {
    QElapsedTimer t;
    t.start();
    *rows = loadQuery(dm(), &grid, statement());
    DataGridModel* m = grid.dataModel();
    if (all) {
        while (m->canFetchMore({}))
            m->fetchMore({});
        *rows = m->rowCount();
    }
    const double ms = msSince(t);
    grid.closeDataSet();
    // What the event loop does between two user actions (the view's posted layout and update
    // requests); left to pile up, they would make each later load slower than the first.
    QCoreApplication::processEvents();
    return ms;
}

struct Case {
    const char* name;
    std::function<db::Select()> statement;
};

// One comparison of the three sides over one case: the first screen alone (`all` false) or
// every row. The warm-up runs the same work once per side.
Comparison compare(Tdm& dm, DataGrid& grid, RawFetch& raw, ColdCache& cold, const Case& c, bool all,
                   int rounds, int* rows) {
    const db::Select s = c.statement();
    const int screen = dm.settings().pageCount;
    auto once = [&](int side) {
        QElapsedTimer t;
        t.start();
        int n = 0;
        double first = 0;
        QString why;
        switch (side) {
        case Page:
            return QVector<double>{viaPage(grid, c.statement, all, &n)};
        case Layer:
            n = queryFetch(dm.conn(), s, screen, &first, !all);
            break;
        default:
            n = raw.fetchAll(s.sql(), s.params(), &why, screen, &first, !all);
            if (n < 0) std::fprintf(stderr, "bare fetch: %s\n", qPrintable(why));
        }
        *rows = n;
        return QVector<double>{all ? msSince(t) : first};
    };
    Comparison cmp(kSides, {all ? "all rows" : "first screen alone"});
    for (int side = 0; side < 3; ++side)
        once(side); // warm-up: pages in the cache, statement text known
    cmp.run(rounds, once);
    cmp.runCold(cold, once);
    return cmp;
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
    std::printf("fetch on demand, %d rows a screen; %d rounds\n", dm.settings().pageCount, rounds);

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

    RawFetch raw;
    ColdCache cold(set->file());
    if (!openBare(raw, dm.conn(), cold)) return 1;

    const QVector<Case> lists = {
        {"outbound register, one month (June 2023)",
         [&] { return bills::registerQuery(BillKind::Outbound, month, fields); }},
        {"outbound register, partner name containing 五金 over 2023",
         [&] { return bills::registerQuery(BillKind::Outbound, partner, fields); }},
        {"outbound register, all of 2023 (no search)",
         [&] { return bills::registerQuery(BillKind::Outbound, year, fields); }},
    };
    const QByteArray linesName = "one bill's lines (" + bill.toUtf8() + ")";
    const Case billLines{linesName.constData(),
                         [&] { return bills::billLinesQuery(BillKind::Outbound, bill, lineColumns); }};

    DataGrid grid;
    // The first screens first, each on its own: a first screen timed right after a whole list
    // was read would carry that list's clean-up.
    std::printf("\n== first screens (%d rows), each loaded on its own and closed ==\n", dm.settings().pageCount);
    for (const Case& c : lists) {
        int rows = 0;
        const Comparison cmp = compare(dm, grid, raw, cold, c, false, rounds, &rows);
        cmp.print(QString::fromUtf8(c.name), Bare);
    }
    std::printf("\n== whole lists ==\n");
    QVector<Case> whole = lists;
    whole << billLines;
    for (int i = 0; i < whole.size(); ++i) {
        const Case& c = whole[i];
        // A bill's lines take a few milliseconds: more rounds for a steady median.
        const int n = i == whole.size() - 1 ? std::max(rounds, 21) : rounds;
        int rows = 0;
        const Comparison cmp = compare(dm, grid, raw, cold, c, true, n, &rows);
        std::printf("\n");
        cmp.print(QStringLiteral("%1: %2 rows").arg(QString::fromUtf8(c.name)).arg(rows), Bare);
        std::printf("  plan: %s\n", qPrintable(planOf(dm.conn(), c.statement())));
    }
    return 0;
}
