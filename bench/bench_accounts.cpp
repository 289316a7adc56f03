// The count, summary, receivable, payable and profit pages over the large account set: each page
// (the real window, its "生成报表" run: statement, grid load with every row read, footer sums,
// column fitting) over one month (June 2023) and one year (2023), beside the same statement run
// alone on the same connection (prepare, execute, read every value of every row).
//
// The account set is the cached large set of the bench data (openLargeSet): LINES bill lines of
// the four kinds over 2022-2024 (outbound about 55 %, inbound 35 %), 300 partners, 8 handlers,
// 50,000 products. Each figure is the median of ROUNDS runs after one warm-up, the page and the
// statement alone taking turns to go first; the ratio page / statement is the figure to watch
// (target: at most 1.2), and the year figures should stay under 5 s.
//
//   bench_accounts [LINES] [ROUNDS]   (defaults 1000000 bill lines, 3 rounds)
#include "BenchData.h"

#include "app/statistics/Unit_KhSum.h"
#include "app/statistics/Unit_SpLR.h"
#include "app/statistics/Unit_XSCount.h"
#include "app/statistics/Unit_YsGetCount.h"
#include "core/ScriptedPrompter.h"
#include "data/queries/AccountQueries.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

using namespace cl;
using namespace cl::accounts;
using namespace clbench;

namespace {

// The statement alone: prepare, execute, read every value of every row, keeping the rows.
int readAll(db::Connection& conn, const db::Select& s) {
    db::Query q(conn);
    q.exec(s.sql(), s.params());
    const int cols = int(q.columns().size());
    QVector<QVector<QVariant>> rows;
    while (q.next()) {
        QVector<QVariant> row(cols);
        for (int c = 0; c < cols; ++c)
            row[c] = q.value(c);
        rows.append(std::move(row));
    }
    q.close();
    return int(rows.size());
}

struct Case {
    QString name;
    std::function<TfrmAccountQueryPage*()> make;           // the page, opened
    std::function<void(TfrmAccountQueryPage*)> prepare;    // its choices
    std::function<db::Select(const DateRange&)> statement; // the page's statement
};

struct Figures {
    double page = 0, sql = 0, pageCpu = 0, sqlCpu = 0;
    int pageRows = 0, sqlRows = 0;
};

struct Timing {
    double wall = 0, cpu = 0;
    int rows = 0;
};

// Processor time of the whole process (the embedded engine runs in it) since `start`.
double cpuMs(std::clock_t start) {
    return double(std::clock() - start) * 1000.0 / CLOCKS_PER_SEC;
}

Figures run(Tdm& dm, TfrmAccountQueryPage* page, const Case& c, const DateRange& range, int rounds,
            bool warmUp) {
    page->dDate1->setDate(range.from);
    page->dDate2->setDate(range.to);
    if (c.prepare) c.prepare(page);
    const db::Select s = c.statement(range);
    auto viaPage = [&] {
        QElapsedTimer t;
        t.start();
        const std::clock_t c0 = std::clock();
        page->RefreshRecord();
        DataGridModel* m = page->DBGrid->dataModel();
        m->fetchAll();
        for (int col = 0; col < m->columnCount(); ++col)
            (void)m->footerValue(col);
        const double ms = msSince(t);
        return Timing{ms, cpuMs(c0), m->rowCount()};
    };
    auto viaSql = [&] {
        QElapsedTimer t;
        t.start();
        const std::clock_t c0 = std::clock();
        const int n = readAll(dm.conn(), s);
        return Timing{msSince(t), cpuMs(c0), n};
    };
    if (warmUp) {
        viaPage(); // pages in the cache
        viaSql();
    }
    QVector<double> p, q, pc, qc;
    Figures f;
    for (int i = 0; i < rounds; ++i) {
        Timing a, b;
        if (i % 2 == 0) {
            a = viaPage();
            b = viaSql();
        } else {
            b = viaSql();
            a = viaPage();
        }
        p << a.wall;
        q << b.wall;
        pc << a.cpu;
        qc << b.cpu;
        f.pageRows = a.rows;
        f.sqlRows = b.rows;
    }
    f.page = median(p);
    f.sql = median(q);
    f.pageCpu = median(pc);
    f.sqlCpu = median(qc);
    return f;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = std::max(1000, argc > 1 ? QString(argv[1]).toInt() : 1000000);
    const int rounds = std::max(1, argc > 2 ? QString(argv[2]).toInt() : 3);

    const std::unique_ptr<BenchAccountSet> set = openLargeSet(lines);
    if (!set->ok()) {
        std::fprintf(stderr, "account set: %s\n", qPrintable(set->error()));
        return 1;
    }
    Tdm& dm = set->dm();
    dm.settings().iPage = false; // every row read, as the pages show them by default
    // Messages and the progress window go to the scripted prompter: no window waits.
    ScriptedPrompter prompts;
    std::printf("%d bill lines; median of %d rounds (a month after a warm-up)\n", lines, rounds);

    auto grouping = [](int index) {
        return [index](TfrmAccountQueryPage* p) {
            static_cast<TfrmXSCount*>(p)->cbbType->setCurrentIndex(index);
        };
    };
    const QVector<Case> cases = {
        {"出库单统计报表 按往来单位", [] { return new TfrmXSCount; }, grouping(0),
         [](const DateRange& r) {
             return lineCountQuery(BillKind::Outbound, CountGrouping::ByPartner, r, AuditScope::Audited, {});
         }},
        {"出库单统计报表 按经手人", [] { return new TfrmXSCount; }, grouping(1),
         [](const DateRange& r) {
             return lineCountQuery(BillKind::Outbound, CountGrouping::ByHandler, r, AuditScope::Audited, {});
         }},
        {"出库单统计报表 按商品", [] { return new TfrmXSCount; }, grouping(2),
         [](const DateRange& r) {
             return lineCountQuery(BillKind::Outbound, CountGrouping::ByProduct, r, AuditScope::Audited, {});
         }},
        {"入库单统计表 按往来单位", [] { return new TfrmCKCount; }, grouping(0),
         [](const DateRange& r) {
             return lineCountQuery(BillKind::Inbound, CountGrouping::ByPartner, r, AuditScope::Audited, {});
         }},
        {"按往来单位统计出库",
         [] { return new TfrmKhSum; },
         {},
         [](const DateRange& r) { return partnerSummaryQuery(r, AuditScope::Audited, {}); }},
        {"按经手人统计报表",
         [] { return new TfrmEmpSum; },
         {},
         [](const DateRange& r) { return handlerSummaryQuery(r, AuditScope::Audited, {}); }},
        {"应收款统计",
         [] { return new TfrmYsGetCount; },
         {},
         [](const DateRange& r) { return openAmountsQuery(BillKind::Outbound, r, {}); }},
        {"应付款统计",
         [] { return new TfrmYfGetCount; },
         {},
         [](const DateRange& r) { return openAmountsQuery(BillKind::Inbound, r, {}); }},
        {"商品利润明细",
         [] { return new TfrmSpLR; },
         {},
         [](const DateRange& r) { return lineProfitQuery(r, {}); }},
        {"整张出库单利润统计",
         [] { return new TfrmBillLRSum; },
         {},
         [](const DateRange& r) { return billProfitQuery(r, {}, {}); }},
    };
    const DateRange month{QDate(2023, 6, 1), QDate(2023, 6, 30)};
    const DateRange year{QDate(2023, 1, 1), QDate(2023, 12, 31)};

    std::printf("\n%-28s %-6s %8s %10s %10s %6s %10s %10s %6s\n", "page", "range", "rows", "page ms",
                "SQL ms", "ratio", "page cpu", "SQL cpu", "ratio");
    double worstYear = 0, worstYearCpu = 0, worstRatio = 0;
    for (const Case& c : cases) {
        std::unique_ptr<TfrmAccountQueryPage> page(c.make());
        page->resize(1024, 768);
        for (const auto& [label, range] : {std::make_pair("month", month), std::make_pair("year", year)}) {
            // The month is read twice first so that it comes from the cache; a year does not fit.
            const Figures f = run(dm, page.get(), c, range, rounds, range.from == month.from);
            if (f.pageRows != f.sqlRows)
                std::printf("  (row counts differ: page %d, SQL %d)\n", f.pageRows, f.sqlRows);
            std::printf("%-28s %-6s %8d %10.1f %10.1f %6.2f %10.1f %10.1f %6.2f\n", qPrintable(c.name), label,
                        f.sqlRows, f.page, f.sql, f.page / f.sql, f.pageCpu, f.sqlCpu, f.pageCpu / f.sqlCpu);
            std::fflush(stdout);
            if (QLatin1String(label) == QLatin1String("year")) {
                worstYear = std::max(worstYear, f.page);
                worstYearCpu = std::max(worstYearCpu, f.pageCpu);
            }
            worstRatio = std::max(worstRatio, f.page / f.sql);
        }
    }
    std::printf("\nslowest year page %.1f ms (%.1f ms processor time; goal under 5000), highest ratio %.2f "
                "(goal at most 1.2)\n",
                worstYear, worstYearCpu, worstRatio);
    if (!prompts.messages().isEmpty())
        std::printf("messages shown: %s\n", qPrintable(prompts.messages().first().text));
    return 0;
}
