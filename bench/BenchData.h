#pragma once
// Realistic data for the timed runs: a throw-away program folder with one account set, and
// generators of warehouses, products and bills of all four kinds. Everything is deterministic for
// a given seed, so two runs compare like with like.
//
//   BenchAccountSet set("性能测试");          // program folder in a temp dir, data module connected
//   BenchCatalogue cat = makeCatalogue(set.dm(), 5000, 5);   // products and warehouses
//   bills::Bill b = makeBill(cat, BillKind::Inbound, 200, rng);
//   insertBills(set.dm().conn(), cat, BillKind::Outbound, 1000, 20, true, rng);  // bulk, raw
#include "data/UnitDm.h"
#include "data/bills/BillStore.h"

#include <QTemporaryDir>
#include <memory>
#include <random>

namespace clbench {

// A program folder in a temporary directory with the data files and one account set, and a
// data module connected to it locally (installed as the program's data module while it lives).
class BenchAccountSet {
public:
    explicit BenchAccountSet(const QString& name);
    ~BenchAccountSet();
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    cl::Tdm& dm() { return *m_dm; }
    // The account-set file, for a second connection.
    QString file() const;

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

// Best of `runs` timings of `work`, in milliseconds.
double bestMs(int runs, const std::function<void()>& work);

} // namespace clbench
