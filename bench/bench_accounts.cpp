// The count, summary, receivable, payable and profit pages over the large account set: each page
// (the real window, its "生成报表" run: statement, grid load with every row read, footer sums,
// column fitting) over one month (June 2023) and one year (2023), beside the same statement
// through the program's query layer alone (db::Query: prepare, execute, read every value of
// every row) and beside a bare fetch loop over the client library (bench/RawFetch).
//
// The account set is the cached large set of the bench data (openLargeSet): LINES bill lines of
// the four kinds over 2022-2024 (outbound about 55 %, inbound 35 %), 300 partners, 8 handlers,
// 50,000 products. The sides take turns in every round (a month after one warm-up run of each);
// wall and processor time are shown as the best and the median, each ratio as the ratio of the
// best times and the median of the per-round ratios, and one cold round (the file dropped from
// the OS cache before each side) beside them. Targets: page / bare fetch at most 1.2, the year
// figures under 5 s.
//
//   bench_accounts [LINES] [ROUNDS]   (defaults 1000000 bill lines, 3 rounds)
#include "BenchData.h"
#include "BenchHarness.h"
#include "RawFetch.h"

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

struct Case {
    QString name;
    std::function<TfrmAccountQueryPage*()> make;           // the page, opened
    std::function<void(TfrmAccountQueryPage*)> prepare;    // its choices
    std::function<db::Select(const DateRange&)> statement; // the page's statement
};

enum Side { Page, Layer, Bare };

// Processor time of the whole process (the embedded engine runs in it) since `start`.
double cpuMs(std::clock_t start) {
    return double(std::clock() - start) * 1000.0 / CLOCKS_PER_SEC;
}

// The page, the statement through db::Query and the bare fetch in turn; measures: wall time and
// processor time. *rows: the rows each side read.
Comparison run(Tdm& dm, RawFetch& raw, ColdCache& cold, TfrmAccountQueryPage* page, const Case& c,
               const DateRange& range, int rounds, bool warmUp, int rows[3]) {
    page->dDate1->setDate(range.from);
    page->dDate2->setDate(range.to);
    if (c.prepare) c.prepare(page);
    const db::Select s = c.statement(range);
    auto once = [&](int side) {
        QElapsedTimer t;
        t.start();
        const std::clock_t c0 = std::clock();
        QString why;
        if (side == Page) {
            page->RefreshRecord();
            DataGridModel* m = page->DBGrid->dataModel();
            m->fetchAll();
            for (int col = 0; col < m->columnCount(); ++col)
                (void)m->footerValue(col);
            rows[Page] = m->rowCount();
        } else if (side == Layer) {
            rows[Layer] = queryFetch(dm.conn(), s);
        } else {
            rows[Bare] = raw.fetchAll(s.sql(), s.params(), &why);
            if (rows[Bare] < 0) std::fprintf(stderr, "bare fetch: %s\n", qPrintable(why));
        }
        return QVector<double>{msSince(t), cpuMs(c0)};
    };
    Comparison cmp({"page", "db::Query", "bare fetch"}, {"wall ms", "processor ms"});
    if (warmUp)
        for (int side = 0; side < 3; ++side)
            once(side); // pages in the cache
    cmp.run(rounds, once);
    cmp.runCold(cold, once);
    return cmp;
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
    std::printf("%d bill lines; %d rounds (a month after a warm-up)\n", lines, rounds);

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

    RawFetch raw;
    ColdCache cold(set->file());
    if (!openBare(raw, dm.conn(), cold)) return 1;
    double worstYear = 0, worstYearCpu = 0, worstRatio = 0;
    for (const Case& c : cases) {
        std::unique_ptr<TfrmAccountQueryPage> page(c.make());
        page->resize(1024, 768);
        for (const auto& [label, range] : {std::make_pair("month", month), std::make_pair("year", year)}) {
            // The month is read once per side first so that it comes from the cache; a year does not fit.
            int rows[3] = {0, 0, 0};
            const Comparison cmp = run(dm, raw, cold, page.get(), c, range, rounds, range.from == month.from, rows);
            std::printf("\n");
            cmp.print(QStringLiteral("%1, %2: %3 rows%4")
                          .arg(c.name, QLatin1String(label))
                          .arg(rows[Page])
                          .arg(rows[Page] == rows[Layer] && rows[Page] == rows[Bare] ? "" : "  ROW COUNTS DIFFER"),
                      Bare);
            if (QLatin1String(label) == QLatin1String("year")) {
                worstYear = std::max(worstYear, cmp.median(Page));
                worstYearCpu = std::max(worstYearCpu, cmp.median(Page, 1));
            }
            worstRatio = std::max(worstRatio, cmp.pairMedian(Page, Bare));
        }
    }
    std::printf("\nslowest year page %.1f ms (%.1f ms processor time; goal under 5000), highest pair median "
                "page / bare fetch %.2f (goal at most 1.2)\n",
                worstYear, worstYearCpu, worstRatio);
    if (!prompts.messages().isEmpty())
        std::printf("messages shown: %s\n", qPrintable(prompts.messages().first().text));
    return 0;
}
