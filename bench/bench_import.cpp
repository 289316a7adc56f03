// Importing N products from a spreadsheet (.xlsx and .xls files written for the run) beside
// inserting the same rows through the data layer alone and by a bare insert loop over the client
// library (bench/RawFetch: prepared once, one execution per row, one transaction). The import's
// figure covers everything after the user presses "开始导入" on an open workbook: reading the
// sheet from the file, the check of the whole sheet (existing codes read from the table) and the
// write in one transaction by array execution. The layer's figure is the same INSERT executed as
// an array over rows already built in memory, in one transaction. Each run starts from an empty
// product table; the four sides take turns in every round (each goes first in turn), each figure
// is shown as the best and the median, each ratio as the ratio of the best times and the median
// of the per-round ratios, and one cold round (the file dropped from the OS cache before each
// side) beside them.
//
//   bench_import [PRODUCTS]   (default 10000)
#include "BenchData.h"
#include "BenchHarness.h"
#include "RawFetch.h"
#include "data/import/ImportStore.h"
#include "data/import/SheetReader.h"

#include "../tests/data/SheetFixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace cl;

namespace {

// CPU time of the calling thread in milliseconds: reading and checking the sheet run on this
// thread alone, so the figure holds when other processes crowd the machine.
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Best figures of the parts of one import: wall time of reading the file, checking the sheet and
// writing, and the thread's CPU time of reading and checking.
struct Parts {
    double read = 1e18, check = 1e18, write = 1e18, readCpu = 1e18, checkCpu = 1e18;
    void print(const char* what) const {
        std::printf("  %-6s read %7.1f ms (cpu %7.1f)   check %7.1f ms (cpu %7.1f)   write %7.1f ms\n", what,
                    read, readCpu, check, checkCpu, write);
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    clbench::BenchAccountSet set(QStringLiteral("导入性能"));
    if (!set.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(set.error()));
        return 1;
    }
    Tdm& dm = set.dm();
    dm.userName = QStringLiteral("张三");
    db::Query::select(dm.conn(), "SELECT 1 FROM RDB$DATABASE");
    db::Connection& conn = dm.conn();
    {
        db::Query q(conn);
        q.exec("INSERT INTO ZLSPCLASS (PARENTID, CLASSNAME) VALUES (0, '五金')");
    }
    QVector<QVector<QVariant>> grid{{"商品编码", "商品名称", "条形码", "规格型号", "计量单位", "品牌名称",
                                     "商品颜色", "预设入库价", "预设出库价", "库存上限", "库存下限",
                                     "备注说明"}};
    for (int i = 0; i < n; ++i)
        grid.push_back({QStringLiteral("S%1").arg(i + 1, 6, 10, QChar('0')),
                        QStringLiteral("得力签字笔%1号").arg(i), 6901234500000.0 + i, QStringLiteral("0.5mm"),
                        QStringLiteral("支"), QStringLiteral("得力"), QStringLiteral("黑"), 1.25 + (i % 100),
                        2.5 + (i % 100), 100.0, 5.0, QStringLiteral("备注%1").arg(i % 7)});
    QTemporaryDir tmp;
    const QString xlsx = tmp.path() + "/products.xlsx";
    const QString xls = tmp.path() + "/products.xls";
    if (!fixture::writeXlsx(xlsx, {{QStringLiteral("商品"), fixture::gridXml(grid)}}) ||
        !fixture::writeXls(xls, {{QStringLiteral("商品"), grid}})) {
        std::fprintf(stderr, "cannot write the test files\n");
        return 1;
    }
    // Empties the table and reads it once, so that the deleted rows are swept now and not by
    // whichever timed statement reads the table next (the import's look-up of existing codes),
    // then lets the collector finish.
    const auto clear = [&] {
        db::Query(conn).exec("DELETE FROM ZLSPINFO");
        db::Query q(conn);
        q.exec("SELECT COUNT(*) FROM ZLSPINFO");
        q.next();
        q.close();
        // The server's background collector still removes the deleted rows' index entries after
        // that read; a run started at once would share the machine with it (the inserts that
        // came first measured up to twice their time, and the imports, which read the sheet
        // first, looked faster than the same inserts alone).
        QThread::msleep(500);
    };
    const import::Choices choices{1, import::text::StateInUse, {}};
    import::Plan built;
    Parts xlsxParts, xlsParts, unused;
    const auto importFile = [&](const QString& file, Parts& parts) {
        QElapsedTimer t;
        t.start();
        double cpu = threadCpuMs();
        const sheet::Sheet s = sheet::Workbook::open(file)->read(0);
        parts.read = qMin(parts.read, t.nsecsElapsed() / 1e6);
        parts.readCpu = qMin(parts.readCpu, threadCpuMs() - cpu);
        t.restart();
        cpu = threadCpuMs();
        const import::Plan plan =
            import::check(dm, import::Target::Products, s,
                          import::mapByHeaders(import::Target::Products, s.columns), choices);
        parts.check = qMin(parts.check, t.nsecsElapsed() / 1e6);
        parts.checkCpu = qMin(parts.checkCpu, threadCpuMs() - cpu);
        t.restart();
        const import::Result r = import::run(dm, plan, [](int, int) { return true; });
        parts.write = qMin(parts.write, t.nsecsElapsed() / 1e6);
        if (!r.done || r.imported != n) throw std::runtime_error(r.message.toStdString());
        built = plan;
    };
    clear();
    importFile(xlsx, unused); // also builds the rows for the raw run
    const auto raw = [&] {
        db::UnitOfWork tr(conn);
        db::Query q(conn);
        q.prepare(import::insertSql(import::Target::Products));
        q.execBatch(built.rows);
        tr.commit();
    };
    clbench::RawFetch bare;
    QString why;
    if (!bare.attachLike(conn, &why)) {
        std::fprintf(stderr, "bare insert: %s\n", qPrintable(why));
        return 1;
    }
    // The same rows by a bare insert loop over the client library: prepared once, one execution
    // per row, one transaction.
    const auto bareInsert = [&] {
        if (bare.execMany(import::insertSql(import::Target::Products), built.rows, &why) != n)
            throw std::runtime_error(why.toStdString());
    };
    // Each run starts from an empty table (not timed); the four sides take turns in every round.
    enum { Bare, Layer, Xlsx, Xls };
    const auto once = [&](int side) {
        clear();
        QElapsedTimer t;
        t.start();
        switch (side) {
        case Bare: bareInsert(); break;
        case Layer: raw(); break;
        case Xlsx: importFile(xlsx, xlsxParts); break;
        default: importFile(xls, xlsParts);
        }
        return QVector<double>{clbench::msSince(t)};
    };
    constexpr int Rounds = 5;
    clbench::Comparison cmp({"bare insert loop", "db::Query array insert", "import from .xlsx", "import from .xls"},
                            {"ms"});
    cmp.run(Rounds, once);
    clbench::ColdCache cold(set.file());
    cold.addConnection(conn);
    cold.addRaw(bare);
    cmp.runCold(cold, once);
    cmp.print(QStringLiteral("%1 products").arg(n), Bare);
    std::printf("  import / array insert, pair medians: .xlsx %.2f, .xls %.2f\n", cmp.pairMedian(Xlsx, Layer),
                cmp.pairMedian(Xls, Layer));
    std::printf("parts of the import (best of the runs):\n");
    xlsxParts.print(".xlsx");
    xlsParts.print(".xls");
    return 0;
}
