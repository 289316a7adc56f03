// The stock view over a large account set: opening its list, narrowing it to a product class and
// to a warehouse, and recomputing the stock quantities from the audited bills, each beside the
// same SQL run alone on the same connection.
//
// The account set is the cached large set of the bench data (openLargeSet, copied into a temporary
// program folder): 50,000 products in 10 top classes of 2 sub-classes each, 5 warehouses with a
// stock row for every warehouse and product that a bill moved, and LINES bill lines of the four
// kinds over three years.
//
// The list is loaded the way the page loads it (cl::loadQuery into a data grid):
//   - on demand (iPage): the first batch of PageCount rows, then the rest read by the grid's
//     fetchAll; the footer sums come from their own COUNT/SUM statement;
//   - all at once (iPage off): every row read before the grid shows any.
// The raw side runs the same statement with the same values on the same connection and reads the
// rows in the same batches. Recompute is StockStore::recomputeQuantities against its statement
// and its UPDATE by array execution in one transaction. Each figure is given as the best and the median of
// ROUNDS, the two sides taking turns to go first; the ratios are the figures to watch (target: at most 1.2),
// and on demand the first batch must arrive well before the whole result is read.
//
//   bench_stockview [LINES] [ROUNDS]   (defaults 1000000, 5)
#include "BenchData.h"

#include "app/forms/base/GridSupport.h"
#include "data/stores/ClassTrees.h"
#include "data/queries/StockQueries.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

using namespace cl;
using namespace clbench;

namespace {

// Timings of one way of loading: first rows shown, everything read, footer sums.
struct LoadTimes {
    double first = 0, all = 0, sums = 0;
    int rows = 0;
};

// The page's load: cl::loadQuery into the grid, then the grid reads the rest.
LoadTimes pageLoad(DataGrid& grid, const db::Select& query, bool onDemand, const QVector<int>& sumColumns) {
    dm().settings().iPage = onDemand;
    LoadTimes t;
    QElapsedTimer timer;
    timer.start();
    cl::loadQuery(dm(), &grid, query);
    t.first = msSince(timer);
    DataGridModel* m = grid.dataModel();
    // The page gives the quantity and value columns their footers once the columns are known.
    for (int c : sumColumns)
        m->setFooter(c, FooterKind::Sum);
    if (onDemand) {
        // The footer under the first screen: while rows remain, its own statement.
        QElapsedTimer s;
        s.start();
        for (int c : sumColumns)
            (void)m->footerValue(c);
        t.sums = msSince(s);
        timer.restart();
        m->fetchAll();
        t.all = t.first + msSince(timer);
    } else {
        t.all = t.first;
    }
    t.rows = m->rowCount();
    grid.closeDataSet();
    // What the event loop does between two user actions (the view's posted layout and update
    // requests); left to pile up, they would make each later load slower than the first.
    QCoreApplication::processEvents();
    return t;
}

// The same statement alone: the first batch, the footer statement, the rest in the grid's batches.
LoadTimes rawLoad(const db::Select& query, bool onDemand, int page, const QVector<int>& sumColumns,
                  int columnCount) {
    db::Connection& conn = dm().conn();
    LoadTimes t;
    QElapsedTimer timer;
    timer.start();
    db::Query q(conn);
    q.exec(query.sql(), query.params());
    if (!onDemand) {
        const db::RowSet rs = q.fetchAll();
        q.close();
        t.first = t.all = msSince(timer);
        t.rows = int(rs.rows.size());
        return t;
    }
    QVector<QVector<QVariant>> rows = q.fetchMore(page);
    t.first = msSince(timer);
    {
        QElapsedTimer s;
        s.start();
        db::Query totals(conn);
        totals.exec(query.totalsSql(columnCount, sumColumns), query.params());
        if (totals.next()) (void)totals.value(0);
        totals.close();
        t.sums = msSince(s);
    }
    timer.restart();
    const int batch = std::max(page, 1000);
    for (;;) {
        QVector<QVector<QVariant>> more = q.fetchMore(batch);
        const bool last = more.size() < batch;
        rows += std::move(more);
        if (last) break;
    }
    q.close();
    t.all = t.first + msSince(timer);
    t.rows = int(rows.size());
    return t;
}

// StockStore::recomputeQuantities as plain statements: the sums read, one UPDATE per row by
// array execution, one transaction.
int rawRecompute() {
    db::Connection& conn = dm().conn();
    db::UnitOfWork work(conn);
    QVector<QVector<QVariant>> rows;
    {
        db::Query q(conn);
        q.exec(stock::recomputeQuantitiesSql());
        while (q.next()) {
            const QString code = q.value(1).toString().trimmed();
            if (code.isEmpty()) continue;
            rows.append({q.value(2), q.value(0).toString().trimmed(), code});
        }
        q.close();
    }
    db::Query u(conn);
    u.prepare(QStringLiteral("UPDATE STOCKINFO SET SPQTY = :sQty WHERE CKNAME = :sName AND SPCODE = :sCode"));
    const qint64 n = u.execBatch(rows);
    work.commit();
    return int(n);
}

// Every round's times of one side of a comparison.
struct Samples {
    QVector<double> first, all, sums;
    int rows = 0;
    void take(const LoadTimes& t) {
        first << t.first;
        all << t.all;
        sums << t.sums;
        rows = t.rows;
    }
};

void printRow(const char* what, const QVector<double>& page, const QVector<double>& raw) {
    const double pb = *std::min_element(page.begin(), page.end());
    const double rb = *std::min_element(raw.begin(), raw.end());
    const double pm = median(page), rm = median(raw);
    std::printf("  %-40s %9.1f %9.1f %6.2f | %9.1f %9.1f %6.2f\n", what, pb, rb, rb > 0 ? pb / rb : 0, pm, rm,
                rm > 0 ? pm / rm : 0);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = std::max(1000, argc > 1 ? QString(argv[1]).toInt() : 1000000);
    const int rounds = std::max(1, argc > 2 ? QString(argv[2]).toInt() : 5);

    const std::unique_ptr<BenchAccountSet> set = openLargeSet(lines);
    if (!set->ok()) {
        std::fprintf(stderr, "account set: %s\n", qPrintable(set->error()));
        return 1;
    }
    Tdm& dm = set->dm();
    const BenchCatalogue cat = largeCatalogue();
    const QVector<QVector<int>> classes = productClassGroups(dm);
    std::printf("account set: %d products, %d warehouses, %d stock rows, %d bill lines\n",
                int(cat.products.size()), int(cat.warehouses.size()),
                db::Query::scalar(dm.conn(), "SELECT COUNT(*) FROM STOCKINFO").toInt(), lines);

    // The list as the page asks for it (the settings' zero and in-use filters as a new account
    // set has them).
    auto filterOf = [&](const QString& warehouse, const QVector<int>& classIds) {
        stock::StockFilter f;
        f.warehouse = warehouse;
        f.classIds = classIds;
        f.hideZero = dm.settings().iShowZero;
        f.inUseOnly = dm.settings().spState;
        return f;
    };
    struct Case {
        const char* name;
        db::Select query;
    };
    const QVector<Case> cases = {
        {"open (all rows)", stock::stockListQuery(filterOf({}, {}))},
        {"filter by class (1 of 10)", stock::stockListQuery(filterOf({}, classes.value(3)))},
        {"filter by warehouse (1 of 5)", stock::stockListQuery(filterOf(cat.warehouses.value(2), {}))},
    };

    DataGrid grid;
    grid.resize(1024, 600);
    const int page = dm.settings().pageCount > 0 ? dm.settings().pageCount : DataGridModel::DefaultBatchSize;
    // The footers the stock view shows: quantity and value.
    dm.settings().iPage = false;
    cl::loadQuery(dm, &grid, cases[0].query);
    const int columnCount = grid.dataModel()->columnCount();
    QVector<int> sumColumns;
    for (const char* f : {"SPQTY", "SPMONEY"})
        sumColumns << grid.dataModel()->columnOf(QLatin1String(f));
    grid.closeDataSet();

    std::printf(
        "\nlist loads, ms over %d rounds (page = cl::loadQuery into the grid, raw = same SQL alone)\n",
        rounds);
    std::printf("  %-40s %9s %9s %6s | %9s %9s %6s\n", "", "page best", "raw best", "ratio", "page med",
                "raw med", "ratio");
    for (const Case& c : cases) {
        Samples pOn, rOn, pAll, rAll;
        for (int r = 0; r < rounds; ++r) {
            auto page1 = [&] { pOn.take(pageLoad(grid, c.query, true, sumColumns)); };
            auto raw1 = [&] { rOn.take(rawLoad(c.query, true, page, sumColumns, columnCount)); };
            auto page2 = [&] { pAll.take(pageLoad(grid, c.query, false, sumColumns)); };
            auto raw2 = [&] { rAll.take(rawLoad(c.query, false, page, sumColumns, columnCount)); };
            if (r % 2) {
                page1(), raw1(), page2(), raw2();
            } else {
                raw1(), page1(), raw2(), page2();
            }
        }
        if (pOn.rows != rOn.rows || pAll.rows != rAll.rows || pOn.rows != pAll.rows)
            std::printf("  ROW COUNTS DIFFER: page %d/%d, raw %d/%d\n", pOn.rows, pAll.rows, rOn.rows,
                        rAll.rows);
        std::printf("%s: %d rows\n", c.name, pOn.rows);
        const QByteArray firstLabel = "on demand: first batch (" + QByteArray::number(page) + " rows)";
        printRow(firstLabel.constData(), pOn.first, rOn.first);
        printRow("on demand: footer sums (COUNT/SUM)", pOn.sums, rOn.sums);
        printRow("on demand: all rows read", pOn.all, rOn.all);
        printRow("all at once: all rows read", pAll.all, rAll.all);
        std::printf("  %-40s %10.1f%% %9.1f%%\n", "first batch / all rows (on demand, medians)",
                    100 * median(pOn.first) / median(pOn.all), 100 * median(rOn.first) / median(rOn.all));
        std::fflush(stdout);
    }

    // Recompute: the first run repairs the quantities the history implies; later runs rewrite
    // the same values, as a user pressing the command again would.
    stock::StockStore store(dm);
    QVector<double> storeMs, rawMs;
    int storeRows = 0, rawRows = 0;
    const int recomputeRounds = std::max(1, std::min(rounds, 3));
    for (int r = 0; r < recomputeRounds; ++r) {
        auto byStore = [&] { storeMs << bestMs(1, [&] { storeRows = int(store.recomputeQuantities().size()); }); };
        auto byRaw = [&] { rawMs << bestMs(1, [&] { rawRows = rawRecompute(); }); };
        if (r % 2) {
            byStore(), byRaw();
        } else {
            byRaw(), byStore();
        }
    }
    std::printf("\nrecompute quantities, ms over %d rounds\n", recomputeRounds);
    std::printf("  %-40s %9s %9s %6s | %9s %9s %6s\n", "", "store best", "raw best", "ratio", "store med",
                "raw med", "ratio");
    // The store writes only the rows whose quantity differs (none after the first run); the raw
    // side writes every row with movements.
    const QByteArray label = "recompute (" + QByteArray::number(rawRows) + " rows with movements, " +
                             QByteArray::number(storeRows) + " changed last)";
    printRow(label.constData(), storeMs, rawMs);
    return 0;
}
