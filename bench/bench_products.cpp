// The product page's queries over a large product master: a fresh account set gets a class tree
// and N products with Chinese names and pinyin initials (one transaction, one array execution);
// then the page's opening query, a class filter (a top class with all its sub-classes) and a
// pinyin-initials search are each run as the product store builds and fetches them (statement
// built, class tree read, every row fetched into a row set) beside the same statement with the
// same bound values run alone through a plain query of the program's layer that only walks the
// rows, and beside a bare fetch loop over the client library (bench/RawFetch). The sides take turns
// in every round; each figure is shown as the best and the median, each ratio as the ratio of the
// best times and the median of the per-round ratios, and one cold round (the file dropped from the
// OS cache before each side) beside them.
//
//   bench_products [PRODUCTS]   (default 50000)
#include "BenchData.h"
#include "BenchHarness.h"
#include "RawFetch.h"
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
using namespace clbench;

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
    RawFetch raw;
    ColdCache cold(program.accountSetFile(QStringLiteral("性能测试")));
    if (!openBare(raw, module.conn(), cold)) return 1;
    QString why;
    std::printf("products generated:  %d with %d classes in %lld ms (one transaction)\n", n,
                int(classes.size()), genMs);
    enum { Store, Layer, Bare };
    for (const auto& c : cases) {
        const db::Select sql = store.listQuery(c.cond, c.hideDisabled);
        int rows[3] = {0, 0, 0};
        auto once = [&](int side) {
            QElapsedTimer t;
            t.start();
            if (side == Store) {
                rows[Store] = int(store.list(c.cond, c.hideDisabled).rows.size());
            } else if (side == Layer) {
                // The same statement through a plain query that only walks the rows.
                db::Query q(module.conn());
                q.exec(sql.sql(), sql.params());
                rows[Layer] = 0;
                while (q.next())
                    ++rows[Layer];
                q.close();
            } else {
                rows[Bare] = raw.fetchAll(sql.sql(), sql.params(), &why);
            }
            return QVector<double>{msSince(t)};
        };
        Comparison cmp({"store", "db::Query walk", "bare fetch"}, {"ms"});
        for (int side = 0; side < 3; ++side)
            once(side); // warm the page cache for every side
        cmp.run(5, once);
        cmp.runCold(cold, once);
        std::printf("\n");
        cmp.print(QStringLiteral("%1: %2 rows%3")
                      .arg(QLatin1String(c.what))
                      .arg(rows[Store])
                      .arg(rows[Store] == rows[Layer] && rows[Store] == rows[Bare] ? "" : "  ROW COUNTS DIFFER"),
                  Bare);
    }
    setDm(nullptr);
    return 0;
}
