#pragma once
// Realistic data for the timed runs: a throw-away program folder with one account set, and
// generators of warehouses, products and bills of all four kinds. Everything is deterministic for
// a given seed, so two runs compare like with like.
//
//   BenchAccountSet set("性能测试");          // program folder in a temp dir, data module connected
//   BenchCatalogue cat = makeCatalogue(set.dm(), 5000, 5);   // products and warehouses
//   bills::Bill b = makeBill(cat, BillKind::Inbound, 200, rng);
//   insertBills(set.dm().conn(), cat, BillKind::Outbound, 1000, 20, true, rng);  // bulk, raw
//
// The large account set (registers, stock view, statistics and reports on a realistic volume) is
// generated once per size into a cache folder and copied into a fresh program folder per run:
//
//   std::unique_ptr<BenchAccountSet> set = openLargeSet();      // 1,000,000 bill lines
//   if (!set->ok()) ... set->error();
//   const BenchCatalogue cat = largeCatalogue();                // its products and warehouses
#include "data/driver/SelectQuery.h"
#include "data/UnitDm.h"
#include "data/bills/BillStore.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QVector>
#include <memory>
#include <random>

namespace clbench {

// A program folder in a temporary directory with the data files and one account set, and a
// data module connected to it locally (installed as the program's data module while it lives).
class BenchAccountSet {
public:
    explicit BenchAccountSet(const QString& name);
    // The same, with the account-set file replaced by a copy of `sourceFile` (a closed account-set
    // database of the same schema) before the data module connects.
    BenchAccountSet(const QString& name, const QString& sourceFile);
    ~BenchAccountSet();
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    cl::Tdm& dm() { return *m_dm; }
    // The account-set file, for a second connection.
    QString file() const;
    // The program folder (data files, SysSet.ini, the account set).
    QString programFolder() const { return m_dir.path(); }
    // Disconnects the data module (and uninstalls it); the account-set file is then closed.
    void close();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<cl::Tdm> m_dm;
    QString m_name, m_error;
    bool m_ok = false;
};

struct BenchProduct {
    QString code, name, kg, dw, sn, pinPai, color;
    cl::Decimal inPrice, outPrice;
};

struct BenchCatalogue {
    QVector<BenchProduct> products;
    QStringList warehouses;
};

// `products` products (codes S00001 ...) with Chinese names, barcodes and prices, and
// `warehouses` warehouses (仓库1 ...), written in one transaction each by array execution.
BenchCatalogue makeCatalogue(cl::Tdm& dm, int products, int warehouses, unsigned seed = 20240315);
// The catalogue makeCatalogue would write, built in memory only.
BenchCatalogue catalogueOf(int products, int warehouses, unsigned seed = 20240315);
// Writes a catalogue's products and warehouses (one transaction).
void storeCatalogue(cl::Tdm& dm, const BenchCatalogue& cat);

// A bill of `kind` with `lines` lines of distinct products picked at random, consistent amounts
// (quantity × price, cost snapshot for outbound and inbound lines), warehouses from the catalogue
// (a transfer's two differ). Not stored; billCode empty.
cl::bills::Bill makeBill(const BenchCatalogue& cat, cl::BillKind kind, int lines, std::mt19937& rng);

// Bulk history without going through the store: `count` bills of `kind` with `lines` lines each,
// headers and lines inserted by array execution in one transaction, numbered from the day given;
// `audited` bills are marked audited (stock is then not moved: use the stock check to rebuild or
// compare). Returns the bill numbers.
QStringList insertBills(cl::db::Connection& conn, const BenchCatalogue& cat, cl::BillKind kind, int count,
                        int lines, bool audited, std::mt19937& rng, const QDate& day = QDate(2024, 3, 15));

// ---------------------------------------------------------------- the large account set
//
// Contents (deterministic; the same for every size except the number of bills):
//   - 50,000 products (catalogueOf(50000, 5)) in 10 product classes 类别1..类别10 with two
//     sub-classes each (类别1-1, 类别1-2, ...); product i belongs to the (i mod 30)-th class in the
//     order top class, its two sub-classes, next top class...; every 20th product has stock limits
//     (SPLOW 10, SPHI 500);
//   - 5 warehouses 仓库1..仓库5; 300 partners K001..K300 named city + trade + suffix
//     (largePartnerNames(): 上海五金贸易有限公司, ...); 8 handlers E001..E008;
//   - lines / 10 bills of 10 lines (distinct products), spread evenly over 2022-01-01..2024-12-31
//     and numbered per kind and day as the program numbers them (CK.20230615-00001): outbound
//     about 55 %, inbound 35 %, transfer 5 %, stock-take 5 %. Bills dated before 2024-12-01 are
//     audited, later ones not (red rows in the registers).
//   - Outbound and inbound bills carry a partner, handler, settlement method and type, BILLMONEY,
//     BILLQTY, YHMONEY (a discount on some), YSMONEY = BILLMONEY - YHMONEY, GETEDMONEY (paid in
//     full on most, partly on some, empty on about 15 %), ISOVER on audited bills paid in full;
//     their lines carry SPPRICE, SPQTY, JK, JKPRICE, SPMONEY and the cost snapshot SPINPRICE /
//     SPINMONEY (outbound: the warehouse's average cost when the bill was made; inbound: the
//     price after discount). Transfer lines carry the issuing warehouse's cost as SPPRICE;
//     stock-take lines the book quantity then, the counted quantity and their difference.
//   - STOCKINFO: one row per warehouse and product that any audited bill moved, quantity and
//     average cost as replaying the audited bills in date order through the stock rule gives them
//     (so the stock check finds nothing to repair; quantities may be negative).
//   - Fresh index statistics.
//
// Cache: $CHENGLAN_BENCH_CACHE, default ~/.cache/chenglan-bench; one closed database file per size
// and schema (large-<lines>-<schema hash>.fdb): a change of the schema scripts or of the
// generator makes a new one. Concurrent runs wait for one generator (a lock file beside it).
// Generation takes about 4 minutes at 1,000,000 lines on a busy two-core machine (25 s at 100,000);
// each run then copies the file (about 900 MB at full size, a few seconds). The generation time
// and the file's size are printed when it is made and kept beside it (<file>.txt), and printed
// again by every run that opens it.
constexpr int kLargeProducts = 50000;
constexpr int kLargeWarehouses = 5;
constexpr int kLargePartners = 300;
constexpr int kLargeLinesPerBill = 10;

// The set for long periods (a whole year of bills on a shop that has grown): the same contents
// at five million bill lines, about 1.67 million of them in one year. Keep its cache elsewhere
// than the default when the disk is small: it is several gigabytes, and every run copies it.
//
//   CHENGLAN_BENCH_CACHE=/work/bench5m build/bin/bench_longperiod 5M
constexpr int kLongPeriodLines = 5000000;

// The number of bill lines given as argument `index` ("1000000", "100k", "5M"); `fallback` when
// it is missing or not a number from 1,000 to 100,000,000.
int linesArgument(int argc, char** argv, int index, int fallback);

// The cache folder (created when missing).
QString benchCacheDir();
// The cached database of that size, generated first when missing (progress on stderr); empty and
// `error` set on failure.
QString largeSetFile(int lines, QString* error = nullptr);
// A fresh program folder in a temporary directory with account set 大数据性能 copied from the
// cache (generated first when missing), the data module connected. Check ok().
std::unique_ptr<BenchAccountSet> openLargeSet(int lines = 1000000);
// The large set's products and warehouses, in memory (for making further bills against it).
BenchCatalogue largeCatalogue();
// Partner names K001..K300 in code order.
QStringList largePartnerNames();
// The product classes of an account set: per top class (by name order) its ID followed by its
// sub-classes' IDs, as the class tree hands a selected class to a list.
QVector<QVector<int>> productClassGroups(cl::Tdm& dm);

// Best of `runs` timings of `work`, in milliseconds.
double bestMs(int runs, const std::function<void()>& work);

// The access plan the server chose for `s` (run once on `conn` and read back from the monitoring
// tables), or "(not reported)".
QString planOf(cl::db::Connection& conn, const cl::db::Select& s);

// Milliseconds since `t` was started.
double msSince(const QElapsedTimer& t);

// The median of `v` (the mean of the two middle values for an even count); 0 for none.
double median(QVector<double> v);

} // namespace clbench
