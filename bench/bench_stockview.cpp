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
// Beside the page, the same statement with the same values through the program's query layer
// alone (db::Query on the same connection, rows read in the grid's batches) and by a bare fetch
// loop over the client library (bench/RawFetch, its own attachment). The first batches with their
// footer sums are timed first, each on its own, then the whole lists. Recompute is
// StockStore::recomputeQuantities against its statement and its UPDATE by array execution in one
// transaction. The sides take turns in every round; each figure is shown as the best and the
// median, each ratio as the ratio of the best times and the median of the per-round ratios, and
// one cold round (the file dropped from the OS cache before each side) beside them. Target:
// page / bare fetch at most 1.2, and on demand the first batch well before the whole result.
//
//   bench_stockview [LINES] [ROUNDS]   (defaults 1000000, 5)
#include "BenchData.h"
#include "BenchHarness.h"
#include "RawFetch.h"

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
LoadTimes pageLoad(DataGrid& grid, const db::Select& query, bool onDemand, const QVector<int>& sumColumns,
                   bool firstOnly = false) {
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
        if (!firstOnly) m->fetchAll();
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
                  int columnCount, bool firstOnly = false) {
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
    if (firstOnly) {
        q.close();
        t.rows = int(rows.size());
        return t;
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

// The same statement by the bare fetch: the first batch and the footer statement (on demand), or
// every row; on demand and not firstOnly the statement is read again to the end, as the grid
// goes on reading its open cursor (the bare fetch keeps none open between calls).
LoadTimes bareLoad(RawFetch& raw, const db::Select& query, bool onDemand, int page, const QString& totalsSql,
                   bool firstOnly = false) {
    LoadTimes t;
    QString why;
    QElapsedTimer timer;
    timer.start();
    if (!onDemand) {
        t.rows = raw.fetchAll(query.sql(), query.params(), &why);
        t.first = t.all = msSince(timer);
    } else {
        double first = 0;
        t.rows = raw.fetchAll(query.sql(), query.params(), &why, page, &first, firstOnly);
        t.first = first;
        t.all = msSince(timer);
        QElapsedTimer s;
        s.start();
        raw.fetchAll(totalsSql, query.params(), &why);
        t.sums = msSince(s);
    }
    if (t.rows < 0) std::fprintf(stderr, "bare fetch: %s\n", qPrintable(why));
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

    RawFetch raw;
    ColdCache cold(set->file());
    if (!openBare(raw, dm.conn(), cold)) return 1;
    const QStringList sides = {"page", "db::Query", "bare fetch"};
    enum { Page, Layer, Bare };

    // One comparison of a list: on demand or all at once; on demand either the first batch with
    // the footer sums alone (firstOnly: those two measures) or every row (one measure).
    auto compare = [&](const db::Select& query, bool onDemand, bool firstOnly, int* rows) {
        const QString totalsSql = query.totalsSql(columnCount, sumColumns);
        auto once = [&](int side) {
            const LoadTimes t = side == Page    ? pageLoad(grid, query, onDemand, sumColumns, firstOnly)
                                : side == Layer ? rawLoad(query, onDemand, page, sumColumns, columnCount, firstOnly)
                                                : bareLoad(raw, query, onDemand, page, totalsSql, firstOnly);
            *rows = t.rows;
            return firstOnly ? QVector<double>{t.first, t.sums} : QVector<double>{t.all};
        };
        Comparison cmp(sides, firstOnly ? QStringList{QStringLiteral("first batch (%1 rows)").arg(page),
                                                      "footer sums (COUNT/SUM)"}
                                        : QStringList{"all rows read"});
        for (int side = 0; side < 3; ++side)
            once(side); // warm-up
        cmp.run(rounds, once);
        cmp.runCold(cold, once);
        return cmp;
    };
    // First batches first, each on its own: one timed right after a whole list was read would
    // carry that list's clean-up.
    std::printf("\n== on demand: first batch and footer sums, each loaded on its own and closed ==\n");
    for (const Case& c : cases) {
        int rows = 0;
        compare(c.query, true, true, &rows).print(QString::fromUtf8(c.name), Bare);
    }
    std::printf("\n== whole lists ==\n");
    for (const Case& c : cases) {
        int rows = 0;
        const Comparison onDemand = compare(c.query, true, false, &rows);
        onDemand.print(QStringLiteral("%1, on demand: %2 rows").arg(QString::fromUtf8(c.name)).arg(rows), Bare);
        const Comparison atOnce = compare(c.query, false, false, &rows);
        atOnce.print(QStringLiteral("%1, all at once: %2 rows").arg(QString::fromUtf8(c.name)).arg(rows), Bare);
    }

    // Recompute: the first run repairs the quantities the history implies; later runs rewrite
    // the same values, as a user pressing the command again would.
    stock::StockStore store(dm);
    int storeRows = 0, rawRows = 0;
    Comparison recompute({"store", "db::Query"}, {"recompute"});
    auto recomputeOnce = [&](int side) {
        QElapsedTimer t;
        t.start();
        if (side == 0)
            storeRows = int(store.recomputeQuantities().size());
        else
            rawRows = rawRecompute();
        return QVector<double>{msSince(t)};
    };
    recompute.run(std::max(1, std::min(rounds, 3)), recomputeOnce);
    recompute.runCold(cold, recomputeOnce);
    // The store writes only the rows whose quantity differs (none after the first run); the raw
    // side writes every row with movements.
    std::printf("\n");
    recompute.print(QStringLiteral("recompute quantities (%1 rows with movements, %2 changed last)")
                        .arg(rawRows)
                        .arg(storeRows),
                    1);
    return 0;
}
