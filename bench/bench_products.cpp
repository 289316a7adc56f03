// The product page's queries over a large product master: a fresh account set gets a class tree
// and N products with Chinese names and pinyin initials (one transaction, one array execution);
// then the page's opening query, a class filter (a top class with all its sub-classes) and a
// pinyin-initials search are each run as the product store builds and fetches them (statement
// built, class tree read, every row fetched into a row set) beside the same statement with the
// same bound values run alone through a plain query that only walks the rows. Each figure is the
// best of several alternating runs; the ratios are the figures to watch.
//
//   bench_products [PRODUCTS]   (default 50000)
#include "core/IMCode.h"
#include "data/sets/AccountSets.h"
#include "data/stores/Products.h"
#include "data/sets/SchemaBuilder.h"
#include "data/UnitDm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <random>

using namespace cl;

namespace {

const QStringList kBrands = {"得力", "晨光", "齐心",   "公牛",   "美的",
                             "格力", "欧普", "飞利浦", "史丹利", "世达"};
const QStringList kGoods = {"螺丝刀", "签字笔", "文件夹", "插线板", "电风扇", "空调遥控器", "吸顶灯",
                            "扳手",   "卷尺",   "订书机", "胶带",   "美工刀", "计算器",     "笔记本"};
const QStringList kSpecs = {"M6x30", "0.5mm", "A4", "3米", "5米", "大号", "小号", "16寸", "220V", "10只装"};
const QStringList kUnits = {"个", "支", "盒", "台", "把", "卷", "包", "件"};
const QStringList kColors = {"红", "黄", "蓝", "黑", "白", "银"};

// 10 top classes, each with 8 sub-classes, each with 6 below: 570 classes. Returns their IDs.
QVector<int> makeClasses(db::Connection& conn) {
    QVector<QVector<QVariant>> rows;
    int id = 0;
    for (int a = 0; a < 10; ++a) {
        const int top = ++id;
        rows.append({top, 0, QStringLiteral("大类%1").arg(a + 1)});
        for (int b = 0; b < 8; ++b) {
            const int mid = ++id;
            rows.append({mid, top, QStringLiteral("中类%1-%2").arg(a + 1).arg(b + 1)});
            for (int c = 0; c < 6; ++c) {
                const int leaf = ++id;
                rows.append({leaf, mid, QStringLiteral("小类%1-%2-%3").arg(a + 1).arg(b + 1).arg(c + 1)});
            }
        }
    }
    db::Query q(conn);
    q.prepare("INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (:iID, :iParent, :sName)");
    q.execBatch(rows);
    QVector<int> ids;
    for (int i = 1; i <= id; ++i)
        ids << i;
    return ids;
}

void makeProducts(db::Connection& conn, int n, const QVector<int>& classes) {
    std::mt19937 rng(20240315);
    std::uniform_int_distribution<int> pick(0, 1 << 30);
    QVector<QVector<QVariant>> rows;
    rows.reserve(n);
    const QString stamp = QStringLiteral("2024-03-15 09:00:00");
    for (int i = 0; i < n; ++i) {
        const QString name = kBrands[pick(rng) % kBrands.size()] + kGoods[pick(rng) % kGoods.size()] +
                             QString::number(pick(rng) % 100);
        rows.append({QStringLiteral("S%1").arg(i + 1, 5, 10, QLatin1Char('0')), name,
                     kSpecs[pick(rng) % kSpecs.size()], kUnits[pick(rng) % kUnits.size()],
                     kColors[pick(rng) % kColors.size()], QStringLiteral("69%1").arg(pick(rng) % 100000000),
                     classes[pick(rng) % classes.size()],
                     QVariant::fromValue(Decimal::fromRaw(qint64(pick(rng) % 2000000 + 100))),
                     QVariant::fromValue(Decimal::fromRaw(qint64(pick(rng) % 3000000 + 100))),
                     QVariant::fromValue(Decimal::fromInt(pick(rng) % 20)),
                     QVariant::fromValue(Decimal::fromInt(pick(rng) % 500 + 100)), pick(rng) % 10 != 0,
                     imCodeOf(name), stamp, stamp, QStringLiteral("管理员")});
    }
    db::Transaction tr(conn);
    db::Query q(conn, tr);
    q.prepare(
        "INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPKG, SPDW, SPCOLOR, SPSN, CLASSID, SPINPRICE, SPOUTPRICE, "
        "SPLOW, SPHI, SPSTATE, IMCODE, INPUTDATE, LASTDATE, OPERMAN) VALUES (:sCode, :sName, :sKg, :sDw, "
        ":sColor, :sSn, :iClass, :nIn, :nOut, :nLow, :nHi, :bState, :sIM, :sTime, :sTime2, :sOper)");
    q.execBatch(rows);
    tr.commit();
}

// Best of `runs` timings of `work`, in milliseconds.
double best(int runs, const std::function<void()>& work) {
    double bestMs = 1e18;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        bestMs = std::min(bestMs, t.nsecsElapsed() / 1e6);
    }
    return bestMs;
}

struct Figure {
    const char* what;
    int rows = 0;
    double layerMs = 0, rawMs = 0;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? QString(argv[1]).toInt() : 50000;
    QTemporaryDir dir;
    const ProgramDir program(dir.path());
    ensureDataFiles(program);
    {
        AccountSetCatalogue cat;
        cat.openLocal(program);
        const Outcome o = cat.create(program, QStringLiteral("性能测试"), {});
        if (!o.ok()) {
            std::fprintf(stderr, "account set: %s\n", qPrintable(o.text));
            return 1;
        }
    }
    Tdm module(program);
    const ConnectOutcome co = module.connect(326, QStringLiteral("性能测试"), {});
    if (!co.ok()) {
        std::fprintf(stderr, "connect: %s\n", qPrintable(co.message));
        return 1;
    }
    setDm(&module);

    QElapsedTimer gen;
    gen.start();
    const QVector<int> classes = makeClasses(module.conn());
    makeProducts(module.conn(), n, classes);
    const qint64 genMs = gen.elapsed();

    ProductStore store(module);
    // The most common pinyin initials of a generated name's first two characters.
    const QString pinyinKey = imCodeOf(kBrands[0] + kGoods[0]).left(3).toLower();
    const struct {
        const char* what;
        ListCondition cond;
        bool hideDisabled;
    } cases[] = {
        {"open page (all rows)", ListCondition::all(), false},
        {"open page, hide disabled", ListCondition::all(), true},
        {"class filter (top class + 56 below)", ListCondition::ofClass(1), false},
        {"pinyin initials LIKE", ListCondition::search("IMCode", pinyinKey, false), false},
    };
    QVector<Figure> figures;
    for (const auto& c : cases) {
        Figure f;
        f.what = c.what;
        const db::Select sql = store.listQuery(c.cond, c.hideDisabled);
        auto raw = [&] {
            db::Query q(module.conn());
            q.exec(sql.sql(), sql.params());
            int rows = 0;
            while (q.next())
                ++rows;
            q.close();
            f.rows = rows;
        };
        auto layer = [&] {
            const db::RowSet rs = store.list(c.cond, c.hideDisabled);
            if (rs.rows.size() != f.rows) std::fprintf(stderr, "%s: row counts differ\n", c.what);
        };
        raw(); // warm the page cache for both paths
        f.rawMs = f.layerMs = 1e18;
        for (int round = 0; round < 5; ++round) {
            f.rawMs = std::min(f.rawMs, best(1, raw));
            f.layerMs = std::min(f.layerMs, best(1, layer));
        }
        figures.append(f);
    }

    std::printf("products generated:  %d with %d classes in %lld ms (one transaction)\n", n,
                int(classes.size()), genMs);
    std::printf("%-38s %8s %10s %10s %7s\n", "query", "rows", "store ms", "raw ms", "ratio");
    for (const Figure& f : figures)
        std::printf("%-38s %8d %10.1f %10.1f %7.2f\n", f.what, f.rows, f.layerMs, f.rawMs,
                    f.rawMs > 0 ? f.layerMs / f.rawMs : 0.0);
    setDm(nullptr);
    return 0;
}
