// The data grid's model over a large result: loading, sorting by a decimal and by a Chinese text
// column, footer totals and the text of one screenful at random scroll positions, each beside
// the plain work on a std::vector of the same rows (copy, std::stable_sort with the same
// comparison). The rows are generated in memory: product codes, Chinese names, models,
// units, quantities, prices, amounts, dates and an audit flag, as a bill line list has them.
// The sides of each comparison take turns in every round; each figure is shown as the best and
// the median, each ratio as the ratio of the best times and the median of the per-round ratios.
// No database is read here, so there is neither a bare fetch nor a cold round.
//
//   bench_grid [ROWS]   (default 100000)
#include "BenchData.h"
#include "BenchHarness.h"
#include "ui/DataGridModel.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <random>
#include <vector>

using namespace cl;
using Row = DataGridModel::Row;

namespace {

const QStringList kBrands = {"得力", "晨光", "齐心",   "公牛",   "美的",
                             "格力", "欧普", "飞利浦", "史丹利", "世达"};
const QStringList kGoods = {"螺丝刀", "签字笔", "文件夹", "插线板", "电风扇", "空调遥控器", "吸顶灯",
                            "扳手",   "卷尺",   "订书机", "胶带",   "美工刀", "计算器",     "笔记本"};
const QStringList kSpecs = {"M6x30", "0.5mm", "A4", "3米", "5米", "大号", "小号", "16寸", "220V", "10只装"};
const QStringList kUnits = {"个", "支", "盒", "台", "把", "卷", "包", "件"};
const QStringList kFields = {"SPCODE",  "SPNAME",  "SPKG",  "SPDW", "SPQTY",
                             "SPPRICE", "SPMONEY", "DDATE", "ISSH", "SPNOTE"};

QVector<Row> makeRows(int n) {
    std::mt19937 rng(20240315);
    std::uniform_int_distribution<int> pick(0, 1 << 30);
    std::vector<int> codes(n);
    for (int i = 0; i < n; ++i)
        codes[i] = i + 1;
    std::shuffle(codes.begin(), codes.end(), rng);
    QVector<Row> rows;
    rows.reserve(n);
    const QDate first(2023, 1, 1);
    for (int i = 0; i < n; ++i) {
        const Decimal qty = Decimal::fromRaw(qint64(pick(rng) % 5000 + 1) * 100);  // 0.01 .. 50
        const Decimal price = Decimal::fromRaw(qint64(pick(rng) % 2000000 + 100)); // 0.01 .. 200
        const bool noNote = pick(rng) % 3 != 0;
        rows.append({QStringLiteral("SP%1").arg(codes[i], 6, 10, QLatin1Char('0')),
                     kBrands[pick(rng) % kBrands.size()] + kGoods[pick(rng) % kGoods.size()],
                     kSpecs[pick(rng) % kSpecs.size()], kUnits[pick(rng) % kUnits.size()],
                     QVariant::fromValue(qty), QVariant::fromValue(price), QVariant::fromValue(qty * price),
                     first.addDays(pick(rng) % 700), pick(rng) % 4 != 0,
                     noNote ? QVariant() : QVariant(QStringLiteral("备注%1").arg(i))});
    }
    return rows;
}

// The sides of one comparison in turn, `rounds` rounds, each side's work timed (`reset`, when
// given, runs untimed before each).
clbench::Comparison compare(const QStringList& sides, int rounds, const QVector<std::function<void()>>& work,
                            const std::function<void()>& reset = {}) {
    clbench::Comparison cmp(sides, {"ms"});
    cmp.run(rounds, [&](int side) {
        if (reset) reset();
        QElapsedTimer t;
        t.start();
        work[side]();
        return QVector<double>{clbench::msSince(t)};
    });
    cmp.noCold("rows generated in memory: no database file to drop");
    return cmp;
}

// Best of `runs` timings of `work`, in seconds.
double best(int runs, const std::function<void()>& work) {
    return clbench::bestMs(runs, work) / 1e3;
}

double ms(double seconds) {
    return seconds * 1e3;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int n = qMax(1000, argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000);
    QTextStream out(stdout);
    volatile qint64 sink = 0;

    const QVector<Row> source = makeRows(n);
    QVector<GridColumn> columns;
    for (const QString& f : kFields)
        columns.append(GridColumn(f));
    const int name = kFields.indexOf("SPNAME"), money = kFields.indexOf("SPMONEY");

    // Loading: rows arrive one by one (as from a cursor) and are kept. Each side gets its own
    // deep copy of every row, so that both pay for building the rows.
    auto fresh = [&](int i) {
        const Row& s = source[i];
        Row r;
        r.reserve(s.size());
        for (const QVariant& v : s)
            r.append(v);
        return r;
    };
    DataGridModel model;
    model.setNumberFormats("0.00", "0.00", "0.00");
    // Both sides let go of the previous run's rows at the start of a run.
    std::vector<Row> v;
    const clbench::Comparison load = compare(
        {"std::vector", "model", "model in batches of 100"}, 5,
        {[&] {
             v = std::vector<Row>();
             for (int i = 0; i < n; ++i)
                 v.push_back(fresh(i));
             sink = sink + qint64(v.size());
         },
         [&] {
             model.clear();
             QVector<Row> rows;
             for (int i = 0; i < n; ++i)
                 rows.append(fresh(i));
             model.setRowSet(columns, std::move(rows));
             sink = sink + model.rowCount();
         },
         // The same rows fetched on demand, in batches of 100 until the end.
         [&] {
             model.clear();
             int next = 0;
             auto take = [&](int max) {
                 QVector<Row> rows;
                 for (; next < n && rows.size() < max; ++next)
                     rows.append(fresh(next));
                 return rows;
             };
             model.setBatchSize(100);
             model.setRowSet(columns, take(100), take);
             while (model.canFetchMore({}))
                 model.fetchMore({});
             sink = sink + model.rowCount();
         }});

    // Sorting by the decimal column: exact comparison either way.
    std::vector<Row> plain(source.begin(), source.end());
    auto decimalLess = [&](const Row& a, const Row& b) {
        const QVariant &x = a[money], &y = b[money];
        if (x.isNull() || y.isNull()) return x.isNull() && !y.isNull();
        return x.value<Decimal>() < y.value<Decimal>();
    };
    const double tCopyOnly = best(3, [&] { plain.assign(source.begin(), source.end()); });
    // Each sort starts from the shuffled order of the codes, not from the last sort's result.
    const int code = kFields.indexOf("SPCODE");
    const auto unsort = [&] { model.sort(code, Qt::AscendingOrder); };
    const clbench::Comparison sortDec = compare({"vector copy+stable_sort", "model"}, 3,
                                                {[&] {
                                                     plain.assign(source.begin(), source.end());
                                                     std::stable_sort(plain.begin(), plain.end(), decimalLess);
                                                 },
                                                 [&] { model.sort(money, Qt::AscendingOrder); }},
                                                unsort);

    // Sorting by the Chinese name: the model sorts in pinyin order (collation keys); the plain
    // case compares with the same collator, and with QString's code-point order for reference.
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    const clbench::Comparison sortText =
        compare({"vector with QCollator", "model"}, 3,
                {[&] {
                     plain.assign(source.begin(), source.end());
                     std::stable_sort(plain.begin(), plain.end(), [&](const Row& a, const Row& b) {
                         return collator.compare(a[name].toString(), b[name].toString()) < 0;
                     });
                 },
                 [&] { model.sort(name, Qt::DescendingOrder); }},
                unsort);
    const double tPlainCodePoint = best(3, [&] {
        plain.assign(source.begin(), source.end());
        std::stable_sort(plain.begin(), plain.end(),
                         [&](const Row& a, const Row& b) { return a[name].toString() < b[name].toString(); });
    });

    // Footer totals over all rows, and one screenful (40 rows x 10 columns of display text) at
    // random scroll positions, which is what painting asks of the model.
    model.setFooter(money, FooterKind::Sum);
    model.setFooter(kFields.indexOf("SPQTY"), FooterKind::Sum);
    const double tFooter = best(5, [&] {
        model.setFooter(money, FooterKind::None);
        model.setFooter(money, FooterKind::Sum);
        sink = sink + model.footerText(money).size();
    });
    std::mt19937 rng(7);
    const int screens = 2000;
    const double tScreens = best(3, [&] {
        for (int s = 0; s < screens; ++s) {
            const int top = int(rng() % unsigned(n - 40));
            for (int r = top; r < top + 40; ++r)
                for (int c = 0; c < model.columnCount(); ++c)
                    sink = sink + model.data(model.index(r, c)).toString().size();
        }
    });

    out << "rows: " << n << ", columns: " << kFields.size() << "\n";
    out.flush();
    load.print("load (rows arriving one by one)", 0);
    sortDec.print(QStringLiteral("sort by SPMONEY (decimal; the vector's copy alone %1 ms)").arg(ms(tCopyOnly), 0, 'f', 1),
                  0);
    sortText.print(QStringLiteral("sort by SPNAME (pinyin; a vector in code-point order, not pinyin: %1 ms)")
                       .arg(ms(tPlainCodePoint), 0, 'f', 1),
                   0);
    out << QString::asprintf("footer sum of one decimal column: %.2f ms\n", ms(tFooter));
    out << QString::asprintf("one screenful of display text (40 x %d cells): %.1f us\n", int(kFields.size()),
                             tScreens / screens * 1e6);
    return sink == -1;
}
