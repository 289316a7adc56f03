// The bill registers on a large account set: opening one month of the outbound register, searching
// a partner name over a year, and loading one bill's lines, each the way the register page does it
// (the register's statement loaded into a data grid by the grid services, rows fetched on demand)
// beside the same SQL run alone on the same connection (prepare, execute, read every value of
// every row with the cursor). For the two lists the time to the first screen of rows is shown
// beside the time to read the whole result, and the access plan the server chose is printed.
//
// The account set is generated in a temporary folder: 50,000 products, 5 warehouses, and
// outbound (60 %) and inbound (40 %) bills of 10 lines each, spread evenly over 2022-2024, with
// 300 partners. Each figure is the median of ROUNDS runs, the page and the plain SQL taking
// turns; the ratios page/SQL are the figures to watch (target: at most 1.2).
//
//   bench_registers [LINES] [ROUNDS]   (defaults 1000000 bill lines, 7 rounds)
#include "BenchData.h"

#include "app/forms/base/GridSupport.h"
#include "data/FbDatabase.h"
#include "data/bills/RegisterQueries.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

using namespace cl;
using namespace clbench;

namespace {

constexpr int kLinesPerBill = 10;
constexpr int kProducts = 50000;
constexpr int kWarehouses = 5;

const QStringList kCities = {"上海", "杭州", "苏州", "南京", "宁波", "无锡", "合肥", "武汉", "广州", "深圳"};
const QStringList kTrades = {"五金", "电器", "文具", "建材", "日用品", "灯具"};
const QStringList kSuffixes = {"贸易有限公司", "商行", "经营部", "批发部", "百货店"};

double msSince(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e6;
}

double median(QVector<double> v) {
    std::sort(v.begin(), v.end());
    const int n = int(v.size());
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Outbound and inbound bills spread evenly over three years, then a partner for every bill
// (code K001..K300 from a hash of the bill number, name from the partner list).
int generate(BenchAccountSet& set, int lines) {
    Tdm& dm = set.dm();
    std::mt19937 rng(20240315);
    QElapsedTimer t;
    t.start();
    const BenchCatalogue cat = makeCatalogue(dm, kProducts, kWarehouses);
    const int bills = std::max(2, lines / kLinesPerBill);
    const int outTotal = bills * 6 / 10, inTotal = bills - outTotal;
    const QDate first(2022, 1, 1), last(2024, 12, 31);
    const int days = int(first.daysTo(last)) + 1;
    for (int d = 0; d < days; ++d) {
        const QDate day = first.addDays(d);
        const bool audited = day < QDate(2024, 12, 1);
        const int out = int(qint64(d + 1) * outTotal / days - qint64(d) * outTotal / days);
        const int in = int(qint64(d + 1) * inTotal / days - qint64(d) * inTotal / days);
        if (out > 0) insertBills(dm.conn(), cat, BillKind::Outbound, out, kLinesPerBill, audited, rng, day);
        if (in > 0) insertBills(dm.conn(), cat, BillKind::Inbound, in, kLinesPerBill, audited, rng, day);
    }
    {
        db::Transaction tr(dm.conn());
        db::Query u(dm.conn(), tr);
        u.exec("UPDATE BUSBILL SET CUSCODE = 'K' || LPAD(MOD(ABS(HASH(BILLCODE)), 300) + 1, 3, '0')");
        QVector<QVector<QVariant>> names;
        int k = 0;
        for (const QString& c : kCities)
            for (const QString& trd : kTrades)
                for (const QString& s : kSuffixes)
                    names.append({c + trd + s, QStringLiteral("K%1").arg(++k, 3, 10, QLatin1Char('0'))});
        db::Query n(dm.conn(), tr);
        n.prepare("UPDATE BUSBILL SET CUSNAME = :p1 WHERE CUSCODE = :p2");
        n.execBatch(names);
        tr.commit();
    }
    // Fresh index statistics, as a backup and restore would leave them.
    const db::RowSet ix = db::Query::select(
        dm.conn(), "SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$RELATION_NAME IN ('BUSBILL', "
                   "'BUSBILL_2') AND RDB$INDEX_INACTIVE IS DISTINCT FROM 1");
    for (const auto& r : ix.rows)
        dm.conn().executeImmediate("SET STATISTICS INDEX " + r[0].toString());
    std::printf("generated in %.1f s: %d bills, %d lines, %d products, %d warehouses\n", msSince(t) / 1e3,
                bills, bills * kLinesPerBill, kProducts, kWarehouses);
    return bills;
}

struct Timing {
    double first = 0, all = 0; // ms to the first screen of rows, ms to the last row
    int firstRows = 0, rows = 0;
};

// The page: the register's statement loaded into the grid, then scrolled to the end.
Timing viaPage(DataGrid& grid, const std::function<db::Select()>& statement) {
    Timing r;
    QElapsedTimer t;
    t.start();
    r.firstRows = loadQuery(&grid, statement());
    r.first = msSince(t);
    DataGridModel* m = grid.dataModel();
    while (m->canFetchMore({}))
        m->fetchMore({});
    r.all = msSince(t);
    r.rows = m->rowCount();
    grid.closeDataSet();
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
QString planOf(db::Connection& conn, const QString& sql, const QVariantMap& params) {
    db::Query q(conn);
    q.exec(sql, params);
    q.next();
    const QString positional = db::parseNamedParameters(sql).sql;
    QString plan;
    const db::RowSet st =
        db::Query::select(conn, "SELECT MON$SQL_TEXT, MON$EXPLAINED_PLAN FROM MON$STATEMENTS "
                                "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION");
    for (const auto& row : st.rows)
        if (row[0].toString().trimmed() == positional.trimmed()) plan = row[1].toString().trimmed();
    q.close();
    return plan.isEmpty() ? QStringLiteral("(not reported)") : plan;
}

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
    std::printf("  plan: %s\n", qPrintable(planOf(dm.conn(), s.sql(), s.params())));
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

    BenchAccountSet set(QStringLiteral("单据簿性能"));
    if (!set.ok()) {
        std::fprintf(stderr, "account set: %s\n", qPrintable(set.error()));
        return 1;
    }
    Tdm& dm = set.dm();
    generate(set, lines);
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
