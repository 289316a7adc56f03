/*
 * Builds the data the benchmarks run against: throwaway account sets, seeded product catalogues,
 * random bills written in batches, and one large account set that is generated once and cached on
 * disk. largeSetFile checks the cache and, under a lock, calls generateLargeSet. That function
 * stores the catalogue and master data into a fresh BenchAccountSet and switches off bulk indexes
 * and the totals triggers. LargeGenerator then writes bills in date order while replaying stock in
 * memory, flushing them in batches, before writing STOCKINFO. Afterwards the indexes and
 * statistics are restored, the totals are rebuilt, and the file is copied into the cache.
 * openLargeSet copies that cached file into a new BenchAccountSet, and the timing helpers at the
 * end measure the benchmark work.
 */
#include "BenchData.h"

#include "core/IMCode.h"
#include "core/StockRule.h"
#include "data/driver/AccessPlan.h"
#include "data/sets/AccountSets.h"
#include "data/sets/SchemaBuilder.h"
#include "data/stores/ClassTrees.h"
#include "data/totals/MovementTotals.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>

using namespace cl;

namespace clbench {

namespace {

// Word pools for the generated products. pick draws from them by index, so changing a pool's order
// or size changes every product that a given seed produces.
const QStringList kBrands = {"得力", "晨光", "齐心",   "公牛",   "美的",
                             "格力", "欧普", "飞利浦", "史丹利", "世达"};
const QStringList kGoods = {"螺丝刀", "签字笔", "文件夹", "插线板", "电风扇", "空调遥控器", "吸顶灯",
                            "扳手",   "卷尺",   "订书机", "胶带",   "美工刀", "计算器",     "笔记本"};
const QStringList kSpecs = {"M6x30", "0.5mm", "A4", "3米", "5米", "大号", "小号", "16寸", "220V", "10只装"};
const QStringList kUnits = {"个", "支", "盒", "台", "把", "卷", "包", "件"};
const QStringList kColors = {"红", "黄", "蓝", "黑", "白", "银"};

// Wraps a Decimal in a QVariant so that it can be bound as a batch parameter.
QVariant dec(Decimal d) {
    return QVariant::fromValue(d);
}

// Returns a value in 0..n-1 taken from the next rng draw, so n must be at least 1. For example, n
// = 10 gives 0..9. Every call advances the shared engine, so the order of calls fixes all later
// values.
int pick(std::mt19937& rng, int n) {
    return int(rng() % unsigned(n));
}

} // namespace

// Delegates with an empty source file, so the set keeps the contents it was created with.
BenchAccountSet::BenchAccountSet(const QString& name) : BenchAccountSet(name, QString()) {}

// Creates the program files and a new account set under m_dir's path, then connects to it. Any
// failure stores a message in m_error and returns early, leaving m_ok false, so callers must check
// ok() before using dm().
BenchAccountSet::BenchAccountSet(const QString& name, const QString& sourceFile) : m_name(name) {
    const ProgramDir program(m_dir.path());
    try {
        ensureDataFiles(program);
        AccountSetCatalogue cat;
        cat.openLocal(program);
        const Outcome o = cat.create(program, name, {});
        if (!o.ok()) {
            m_error = o.text;
            return;
        }
        // The catalogue entry is created first, and only then is its database file swapped for a
        // copy of sourceFile. This way the catalogue knows the set while its contents come from
        // the cache.
        if (!sourceFile.isEmpty()) {
            const QString file = program.accountSetFile(name);
            if (!QFile::remove(file) || !QFile::copy(sourceFile, file)) {
                m_error = QStringLiteral("cannot copy %1 to %2").arg(sourceFile, file);
                return;
            }
            // QFile::copy keeps the source file's permissions, so owner write access is added back
            // so the copied database can be written.
            QFile::setPermissions(file, QFile::permissions(file) | QFile::WriteOwner);
        }
    } catch (const db::DbError& e) {
        m_error = e.message();
        return;
    }
    // The connection is made only once the file is in its final place; connecting earlier would
    // open the empty created set.
    m_dm = std::make_unique<Tdm>(program);
    const ConnectOutcome co = m_dm->connect(sysset::DbTypeLocal, name, {});
    if (!co.ok()) {
        m_error = co.message;
        return;
    }
    m_dm->userName = QStringLiteral("性能");
    // Registers this set globally through setDm; close() undoes this only while the registration
    // still points here.
    setDm(m_dm.get());
    m_ok = true;
}

BenchAccountSet::~BenchAccountSet() {
    close();
}

void BenchAccountSet::close() {
    // The global is cleared only if it still refers to this set's Tdm, so closing one set never
    // unregisters another. Running close twice is harmless, because m_dm is already empty the
    // second time.
    if (m_dm && hasDm() && &cl::dm() == m_dm.get()) setDm(nullptr);
    m_dm.reset();
    m_ok = false;
}

// Derives the path from the directory and name rather than from the connection, so it works at any
// time.
QString BenchAccountSet::file() const {
    return ProgramDir(m_dir.path()).accountSetFile(m_name);
}

// Builds a catalogue in memory only, and the same products and seed always give the same result.
// Each product takes its random draws in a fixed order, so reordering the assignments below
// changes the data.
BenchCatalogue catalogueOf(int products, int warehouses, unsigned seed) {
    std::mt19937 rng(seed);
    BenchCatalogue cat;
    cat.products.reserve(products);
    for (int i = 0; i < products; ++i) {
        BenchProduct p;
        // Codes are 'S' plus a 5-digit, zero-padded number: i = 0 gives S00001 and i = 41 gives
        // S00042. A number above 99999 just gets wider.
        p.code = QStringLiteral("S%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        p.name = kBrands[pick(rng, kBrands.size())] + kGoods[pick(rng, kGoods.size())] +
                 QString::number(pick(rng, 100));
        p.kg = kSpecs[pick(rng, kSpecs.size())];
        p.dw = kUnits[pick(rng, kUnits.size())];
        // The value is '69' followed by 10000000 + i, so i = 0 gives 6910000000 and each product's
        // value is distinct.
        p.sn = QStringLiteral("69%1").arg(10000000 + i);
        p.pinPai = kBrands[pick(rng, kBrands.size())];
        p.color = kColors[pick(rng, kColors.size())];
        // inPrice is 100 to 2000099 in raw Decimal units. outPrice adds 0 to 499999 raw units on
        // top of it, so outPrice is never below inPrice.
        p.inPrice = Decimal::fromRaw(qint64(pick(rng, 2000000) + 100));
        p.outPrice = p.inPrice + Decimal::fromRaw(qint64(pick(rng, 500000)));
        cat.products.append(p);
    }
    // Warehouse names are numbered from 1 in creation order.
    for (int i = 0; i < warehouses; ++i)
        cat.warehouses << QStringLiteral("仓库%1").arg(i + 1);
    return cat;
}

// Inserts products and warehouses in one transaction, so both batches commit together at commit().
// Every product is stored as active with its input code, and all rows share one fixed stamp and
// operator.
void storeCatalogue(Tdm& dm, const BenchCatalogue& cat) {
    const QString stamp = QStringLiteral("2024-03-15 09:00:00");
    QVector<QVector<QVariant>> rows;
    rows.reserve(cat.products.size());
    for (const BenchProduct& p : cat.products)
        rows.append({p.code, p.name, p.kg, p.dw, p.color, p.sn, p.pinPai, dec(p.inPrice), dec(p.outPrice),
                     true, imCodeOf(p.name), stamp, stamp, QStringLiteral("管理员")});
    db::Transaction tr(dm.conn());
    db::Query q(dm.conn(), tr);
    q.prepare(
        "INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPKG, SPDW, SPCOLOR, SPSN, SPPINPAI, SPINPRICE, SPOUTPRICE, "
        "SPSTATE, IMCODE, INPUTDATE, LASTDATE, OPERMAN) VALUES (:p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, "
        ":p9, :p10, :p11, :p12, :p13, :p14)");
    q.execBatch(rows);
    QVector<QVector<QVariant>> ck;
    for (const QString& w : cat.warehouses)
        ck.append({w, true, stamp, stamp, QStringLiteral("管理员")});
    db::Query c(dm.conn(), tr);
    c.prepare(
        "INSERT INTO ZLCKINFO (CKNAME, CKSTATE, INPUTDATE, LASTDATE, OPERMAN) VALUES (:p1, :p2, :p3, :p4, "
        ":p5)");
    c.execBatch(ck);
    tr.commit();
}

// Generates the catalogue with catalogueOf and stores it with storeCatalogue. The returned copy
// lets callers build bills that refer to the stored codes.
BenchCatalogue makeCatalogue(Tdm& dm, int products, int warehouses, unsigned seed) {
    BenchCatalogue cat = catalogueOf(products, warehouses, seed);
    storeCatalogue(dm, cat);
    return cat;
}

// Builds a bill in memory and stores nothing. The catalogue needs at least one warehouse and one
// product. Every header and line value comes from rng, so the same engine state yields the same
// bill.
bills::Bill makeBill(const BenchCatalogue& cat, BillKind kind, int lines, std::mt19937& rng) {
    bills::Bill b;
    b.kind = kind;
    const QString ck = cat.warehouses[pick(rng, cat.warehouses.size())];
    b.header.insert("DDATE", QDate(2024, 3, 15));
    b.header.insert("BILLMAN", QStringLiteral("王五"));
    b.header.insert("BILLNOTE", QStringLiteral("性能测试单据"));
    if (kind == BillKind::Transfer) {
        QString in = cat.warehouses[pick(rng, cat.warehouses.size())];
        // Moves the receiving warehouse to the next one when it equals the sending one. For
        // example, with 3 warehouses and out at index 2, in becomes (2+1)%3 = 0. With a single
        // warehouse the two stay equal.
        if (in == ck) in = cat.warehouses[(cat.warehouses.indexOf(ck) + 1) % cat.warehouses.size()];
        b.header.insert("OUTCK", ck);
        b.header.insert("INCK", in);
    } else {
        b.header.insert("CKNAME", ck);
    }
    // Distinct products: a partial shuffle of the catalogue's indices.
    QVector<int> idx(cat.products.size());
    // Partial Fisher-Yates shuffle: each step swaps position i with a random position at or after
    // i. The first `lines` entries are therefore distinct product indices, and lines is capped at
    // the catalogue size.
    std::iota(idx.begin(), idx.end(), 0);
    lines = std::min(lines, int(idx.size()));
    for (int i = 0; i < lines; ++i)
        std::swap(idx[i], idx[i + pick(rng, idx.size() - i)]);
    Decimal total, qtyTotal;
    for (int i = 0; i < lines; ++i) {
        const BenchProduct& p = cat.products[idx[i]];
        bills::BillLine l;
        // sh holds the 1-based position of the line in the bill.
        l.sh = i + 1;
        l.spCode = p.code;
        l.spName = p.name;
        l.spKg = p.kg;
        l.spDw = p.dw;
        l.spSn = p.sn;
        l.spPinPai = p.pinPai;
        l.spColor = p.color;
        // Quantity is 1 to 20 for ordinary lines. Stock-take lines overwrite it below.
        l.spQty = Decimal::fromInt(pick(rng, 20) + 1);
        if (kind == BillKind::StockTake) {
            // For stock takes, the book quantity is 0..49 and spQty becomes the difference -3..3.
            // SPPDQTY is book plus difference, so book 10 with difference -2 gives 8. No price or
            // money is set, so total stays zero.
            const Decimal book = Decimal::fromInt(pick(rng, 50));
            l.spQty = Decimal::fromInt(pick(rng, 7) - 3);
            l.extra.insert("SPSYSQTY", dec(book));
            l.extra.insert("SPPDQTY", dec(book + l.spQty));
        } else {
            // Outbound lines are priced at the sale price and other kinds at the purchase price.
            // Money is quantity times price.
            l.spPrice = kind == BillKind::Outbound ? p.outPrice : p.inPrice;
            l.jk = Decimal::fromInt(1);
            l.jkPrice = l.spPrice;
            l.spMoney = l.spQty * l.jkPrice;
            l.spInPrice = p.inPrice;
            l.spInMoney = l.spQty * p.inPrice;
            total += l.spMoney;
        }
        qtyTotal += l.spQty;
        b.lines.append(l);
    }
    // Only outbound and inbound bills get a partner, a type and money fields, and the paid amount
    // always equals the full total. Transfers carry only the totals, and stock takes add nothing
    // to the header.
    if (kind == BillKind::Outbound || kind == BillKind::Inbound) {
        b.header.insert("CUSCODE", QStringLiteral("K001"));
        b.header.insert("CUSNAME", QStringLiteral("往来单位一"));
        b.header.insert("SHTYPE",
                        kind == BillKind::Inbound ? QStringLiteral("采购入库") : QStringLiteral("销售出库"));
        b.header.insert("BILLMONEY", dec(total));
        b.header.insert("BILLQTY", dec(qtyTotal));
        b.header.insert("YHMONEY", dec(Decimal()));
        b.header.insert("YSMONEY", dec(total));
        b.header.insert("GETEDMONEY", dec(total));
    } else if (kind == BillKind::Transfer) {
        b.header.insert("BILLMONEY", dec(total));
        b.header.insert("BILLQTY", dec(qtyTotal));
    }
    return b;
}

QStringList insertBills(db::Connection& conn, const BenchCatalogue& cat, BillKind kind, int count, int lines,
                        bool audited, std::mt19937& rng, const QDate& day) {
    // Inserts count generated bills for one day and kind, with their lines, in one transaction. It
    // returns the new codes in insertion order.
    const bills::BillTables t = bills::tablesOf(kind);
    const QString prefix = t.prefix + day.toString(QStringLiteral("yyyyMMdd")) + '-';
    // Continue after the day's highest number already stored.
    const QString max =
        db::Query::scalar(conn, "SELECT MAX(BILLCODE) FROM " + t.header + " WHERE BILLCODE LIKE :p",
                          {{"p", prefix + '%'}})
            .toString();
    // If the stored maximum is the prefix followed by 00007, serial starts at 7 and the first new
    // code ends in 00008. An empty maximum starts at 0, giving 00001.
    int serial = max.isEmpty() ? 0 : max.mid(prefix.size()).toInt();

    QVector<QVector<QVariant>> headers, lineRows;
    QStringList codes;
    const QString stamp = QStringLiteral("2024-03-15 09:00:00");
    for (int n = 0; n < count; ++n) {
        const bills::Bill b = makeBill(cat, kind, lines, rng);
        const QString code = prefix + QStringLiteral("%1").arg(++serial, 5, 10, QLatin1Char('0'));
        codes << code;
        // Header values must stay in the same order as hcols below: the base columns, then the
        // warehouse column(s), then the business-bill columns. SHMAN is an empty string, not null,
        // when the bill is not audited.
        QVector<QVariant> h{code,
                            day,
                            QStringLiteral("王五"),
                            audited,
                            stamp,
                            QStringLiteral("性能"),
                            audited ? QStringLiteral("性能") : QString("")};
        if (kind == BillKind::Transfer)
            h << b.header.value("OUTCK") << b.header.value("INCK");
        else
            h << b.header.value("CKNAME");
        if (kind == BillKind::Outbound || kind == BillKind::Inbound)
            h << t.billType << b.header.value("CUSCODE") << b.header.value("CUSNAME")
              << b.header.value("BILLMONEY") << b.header.value("YSMONEY") << b.header.value("GETEDMONEY");
        headers.append(h);
        for (const bills::BillLine& l : b.lines) {
            // Line values must follow the lsql column order: the ten common columns, then two
            // kind-specific columns, then four more for outbound and inbound.
            QVector<QVariant> r{code,   l.sh,   l.spCode,   l.spName,  l.spKg,
                                l.spDw, l.spSn, l.spPinPai, l.spColor, dec(l.spQty)};
            if (kind == BillKind::StockTake)
                r << l.extra.value("SPSYSQTY") << l.extra.value("SPPDQTY");
            else
                r << dec(l.spPrice) << dec(l.spMoney);
            if (kind == BillKind::Outbound || kind == BillKind::Inbound)
                r << dec(l.jk) << dec(l.jkPrice) << dec(l.spInPrice) << dec(l.spInMoney);
            lineRows.append(r);
        }
    }

    // Builds the column list with the same kind tests, in the same order, as the header rows
    // above.
    QStringList hcols{"BILLCODE", "DDATE", "BILLMAN", "ISSH", "INPUTDATE", "OPERMAN", "SHMAN"};
    if (kind == BillKind::Transfer)
        hcols << "OUTCK"
              << "INCK";
    else
        hcols << "CKNAME";
    if (kind == BillKind::Outbound || kind == BillKind::Inbound)
        hcols << "BILLTYPE"
              << "CUSCODE"
              << "CUSNAME"
              << "BILLMONEY"
              << "YSMONEY"
              << "GETEDMONEY";
    QStringList hmarks;
    // One :pN placeholder per column, numbered from 1, so the count always matches hcols.
    for (int i = 0; i < hcols.size(); ++i)
        hmarks << QStringLiteral(":p%1").arg(i + 1);
    const QString hsql =
        "INSERT INTO " + t.header + " (" + hcols.join(", ") + ") VALUES (" + hmarks.join(", ") + ")";
    QString lsql = "INSERT INTO " + t.lines +
                   " (BILLCODE, SH, SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, "
                   "SPQTY";
    // Both kinds of branch append exactly two columns, which is why both add :p11 and :p12.
    QString marks = ":p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9, :p10";
    if (kind == BillKind::StockTake) {
        lsql += ", SPSYSQTY, SPPDQTY";
        marks += ", :p11, :p12";
    } else {
        lsql += ", SPPRICE, SPMONEY";
        marks += ", :p11, :p12";
    }
    if (kind == BillKind::Outbound || kind == BillKind::Inbound) {
        lsql += ", JK, JKPRICE, SPINPRICE, SPINMONEY";
        marks += ", :p13, :p14, :p15, :p16";
    }
    lsql += ") VALUES (" + marks + ")";

    // All headers are inserted before any lines, in one transaction, so the bills and their lines
    // commit together.
    db::Transaction tr(conn);
    db::Query h(conn, tr);
    h.prepare(hsql);
    h.execBatch(headers);
    db::Query l(conn, tr);
    l.prepare(lsql);
    l.execBatch(lineRows);
    tr.commit();
    return codes;
}

// ---------------------------------------------------------------- the large account set

namespace {

// Bump when the generated contents change, so cached files of the old contents are not reused.
constexpr int kGeneratorVersion = 2;
// The account set's name is used both when generating the large set and when opening a cached
// copy.
const char kLargeSetName[] = "大数据性能";

// Pools for the large set. Partner names combine 10 cities, 6 trades and 5 suffixes into 300
// names. kNotes has 7 empty entries out of 10, so most bills get no note.
const QStringList kCities = {"上海", "杭州", "苏州", "南京", "宁波", "无锡", "合肥", "武汉", "广州", "深圳"};
const QStringList kTrades = {"五金", "电器", "文具", "建材", "日用品", "灯具"};
const QStringList kSuffixes = {"贸易有限公司", "商行", "经营部", "批发部", "百货店"};
const QStringList kHandlers = {"王五", "李明", "张丽", "赵刚", "陈静", "刘洋", "周敏", "孙强"};
const QStringList kMethods = {"现金", "转账", "支票", "月结"};
const QStringList kNotes = {"", "", "", "", "", "", "", "月度补货", "加急", "客户自提"};

// A fingerprint of the schema scripts compiled into the program and of the generator version.
QString schemaFingerprint() {
    // Hashes the name and contents of each file under the :/db resource directory in name order,
    // then the generator version. It returns the first 10 hex digits, so a change to any of these
    // gives a new cache file name. Files that cannot be opened are left out of the hash.
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (const QString& n : QDir(QStringLiteral(":/db")).entryList(QDir::Files, QDir::Name)) {
        QFile f(QStringLiteral(":/db/") + n);
        if (!f.open(QIODevice::ReadOnly)) continue;
        h.addData(n.toUtf8());
        h.addData(f.readAll());
    }
    h.addData(QByteArray::number(kGeneratorVersion));
    return QString::fromLatin1(h.result().toHex().left(10));
}

void note(const QString& text) {
    // Flushes right away so that progress lines show up while a long generation is still running.
    std::fprintf(stderr, "[bench data] %s\n", qPrintable(text));
    std::fflush(stderr);
}

// Non-constraint indexes of the bulk-loaded tables, switched off for the load and rebuilt after.
QStringList bulkIndexes(db::Connection& conn) {
    // Reads the Firebird system tables for active, user-defined indexes on the seven bulk-loaded
    // tables, leaving out any index that backs a constraint. Only these are switched off, so key
    // and unique checks stay in force during the load.
    const db::RowSet rs = db::Query::select(
        conn, "SELECT TRIM(i.RDB$INDEX_NAME) FROM RDB$INDICES i WHERE i.RDB$RELATION_NAME IN ('BUSBILL', "
              "'BUSBILL_2', 'DBBILL', 'DBBILL_2', 'PDBILL', 'PDBILL_2', 'STOCKINFO') AND "
              "COALESCE(i.RDB$SYSTEM_FLAG, 0) = 0 AND COALESCE(i.RDB$INDEX_INACTIVE, 0) = 0 AND NOT EXISTS "
              "(SELECT 1 FROM RDB$RELATION_CONSTRAINTS c WHERE c.RDB$INDEX_NAME = i.RDB$INDEX_NAME)");
    QStringList names;
    for (const auto& r : rs.rows)
        names << r[0].toString();
    return names;
}

QString quotedName(const QString& name) {
    // Double-quotes an index name and doubles any embedded quote, so a"b becomes "a""b".
    return '"' + QString(name).replace('"', QStringLiteral("\"\"")) + '"';
}

// The bills, lines and stock of the large set, generated in date order with the stock replayed
// as it goes.
class LargeGenerator {
public:
    // m_stock is a flat grid with one default StockState per warehouse and product pair; stockAt
    // describes how it is indexed.
    LargeGenerator(Tdm& dm, const BenchCatalogue& cat) : m_dm(dm), m_cat(cat) {
        m_stock.resize(size_t(cat.products.size()) * size_t(cat.warehouses.size()));
        m_partners = largePartnerNames();
    }

    // Spreads the bills over every day of a fixed range with integer arithmetic, so the day counts
    // add up to exactly `bills`. For example, with 5 bills over 3 days the days get 5/3-0 = 1,
    // 10/3-5/3 = 2 and 15/3-10/3 = 2.
    void run(int bills) {
        const QDate first(2022, 1, 1), last(2024, 12, 31), auditedBefore(2024, 12, 1);
        const int days = int(first.daysTo(last)) + 1;
        for (int d = 0; d < days; ++d) {
            const QDate day = first.addDays(d);
            const int n = int(qint64(d + 1) * bills / days - qint64(d) * bills / days);
            // One serial per kind, indexed by the kind's integer value and reset each day, so each
            // day's codes for a kind restart at 00001.
            int serial[4] = {0, 0, 0, 0};
            const QString dayText = day.toString(QStringLiteral("yyyyMMdd"));
            for (int b = 0; b < n; ++b) {
                const int r = pick(m_rng, 100);
                // Draws from 0..99 to give roughly 55% outbound, 35% inbound, 5% transfer and 5%
                // stock-take bills.
                const BillKind kind = r < 55   ? BillKind::Outbound
                                      : r < 90 ? BillKind::Inbound
                                      : r < 95 ? BillKind::Transfer
                                               : BillKind::StockTake;
                const QString code = bills::tablesOf(kind).prefix + dayText + '-' +
                                     QStringLiteral("%1").arg(++serial[int(kind)], 5, 10, QLatin1Char('0'));
                // The hour runs from 8 upward with the bill's place in the day: with n = 4, bills
                // 0..3 get hours 8, 10, 13 and 15. The minute is random.
                const QString stamp = day.toString(QStringLiteral("yyyy-MM-dd ")) +
                                      QStringLiteral("%1:%2:00")
                                          .arg(8 + b * 10 / std::max(n, 1), 2, 10, QLatin1Char('0'))
                                          .arg(pick(m_rng, 60), 2, 10, QLatin1Char('0'));
                // Only bills dated before auditedBefore are audited, and only audited bills move
                // the replayed stock.
                addBill(kind, code, day, stamp, day < auditedBefore);
                ++m_bills;
            }
            // Flushes are checked at the end of each day, so a batch can go past 10000 bills by up
            // to one day's worth.
            if (m_pendingBills >= 10000) flush();
        }
        flush();
    }

    // STOCKINFO from the replayed stock: every row an audited bill moved.
    int writeStock() {
        QVector<QVector<QVariant>> rows;
        const int products = int(m_cat.products.size());
        for (size_t i = 0; i < m_stock.size(); ++i) {
            const StockState& s = m_stock[i];
            if (!s.exists) continue;
            const BenchProduct& p = m_cat.products[int(i % products)];
            rows.append({m_cat.warehouses[int(i / products)], p.code, p.name, p.kg, p.dw, p.sn, p.pinPai,
                         p.color, dec(s.quantity), s.price ? dec(*s.price) : QVariant()});
        }
        db::Transaction tr(m_dm.conn());
        db::Query q(m_dm.conn(), tr);
        q.prepare(
            "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, SPQTY, "
            "SPPRICE) VALUES (:p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9, :p10)");
        q.execBatch(rows);
        tr.commit();
        return int(rows.size());
    }

    int bills() const { return m_bills; }
    qint64 lines() const { return m_lines; }

private:
    StockState& stockAt(int warehouse, int product) {
        // Warehouse-major layout: the entry for warehouse w and product p sits at w * products +
        // p.
        return m_stock[size_t(warehouse) * size_t(m_cat.products.size()) + size_t(product)];
    }
    Decimal costAt(int warehouse, int product) {
        const StockState& s = stockAt(warehouse, product);
        // Uses the replayed stock price when one is set and non-zero, otherwise the product's
        // catalogue purchase price.
        return s.price && !s.price->isZero() ? *s.price : m_cat.products[product].inPrice;
    }
    void apply(BillKind kind, int warehouse, int receiving, int product, const StockLine& line) {
        // Updates every stock row that stockRows lists for the kind. The receiving row uses the
        // receiving warehouse and the others use the bill's warehouse, and moveStock returns the
        // new state, which replaces the stored one.
        for (StockRow row : stockRows(kind)) {
            StockState& s = stockAt(row == StockRow::Receiving ? receiving : warehouse, product);
            s = moveStock(kind, row, StockDirection::Audit, line, s);
        }
    }

    // Generates one bill with kLargeLinesPerBill lines and appends its rows to the pending
    // buffers. Audited bills also update m_stock line by line, so later lines and bills see the
    // new quantities and costs.
    void addBill(BillKind kind, const QString& code, const QDate& day, const QString& stamp, bool audited) {
        const int products = int(m_cat.products.size());
        const int warehouses = int(m_cat.warehouses.size());
        const int ck = pick(m_rng, warehouses);
        int inCk = ck;
        // The receiving warehouse is shifted 1 to warehouses-1 places from the sending one, so it
        // never equals it. For example, with 3 warehouses and ck = 2, inCk is 0 or 1. This needs
        // at least two warehouses.
        if (kind == BillKind::Transfer) inCk = (ck + 1 + pick(m_rng, warehouses - 1)) % warehouses;
        const QString handler = kHandlers[pick(m_rng, kHandlers.size())];
        const QString billNote = kNotes[pick(m_rng, kNotes.size())];
        const QVariant shMan = audited ? QVariant(QStringLiteral("管理员")) : QVariant();
        // Roughly half of the audited bills are marked printed; unaudited bills never are.
        const bool printed = audited && pick(m_rng, 2) == 0;
        int chosen[kLargeLinesPerBill];
        Decimal total, qtyTotal;
        const bool bus = kind == BillKind::Outbound || kind == BillKind::Inbound;
        for (int i = 0; i < kLargeLinesPerBill; ++i) {
            const bool out = kind == BillKind::Outbound;
            // Quantities are 1..20 outbound, 2..40 inbound and 1..10 for transfers. Stock takes
            // use 0 here and draw their difference later.
            const int lineQty = out                          ? pick(m_rng, 20) + 1
                                : kind == BillKind::Inbound  ? pick(m_rng, 39) + 2
                                : kind == BillKind::Transfer ? pick(m_rng, 10) + 1
                                                             : 0;
            // Goods leave mostly from what the warehouse holds: a few tries for a product with
            // enough stock, as a shop sells what it has; otherwise the stock goes negative.
            int p = -1;
            // Each draw skips products already chosen for this bill, so the catalogue must hold at
            // least kLargeLinesPerBill products. The first draw is taken when the quantity is 0 or
            // the bill is inbound. Otherwise the first product with enough stock wins, or else the
            // sixth draw is kept.
            for (int attempt = 0; attempt < 6; ++attempt) {
                int c;
                do {
                    c = pick(m_rng, products);
                } while (std::find(chosen, chosen + i, c) != chosen + i);
                p = c;
                if (lineQty == 0 || kind == BillKind::Inbound ||
                    stockAt(ck, c).quantity >= Decimal::fromInt(lineQty))
                    break;
            }
            chosen[i] = p;
            const BenchProduct& bp = m_cat.products[p];
            QVector<QVariant> r{code, i + 1, bp.code, bp.name, bp.kg, bp.dw, bp.sn, bp.pinPai, bp.color};
            if (bus) {
                const Decimal qty = Decimal::fromInt(lineQty);
                const Decimal price =
                    out ? bp.outPrice : bp.inPrice * Decimal::fromRaw(9000 + pick(m_rng, 2001));
                // One line in ten gets a raw 9500 value for jk instead of 1, and jkPrice and money
                // follow from it.
                const Decimal jk = pick(m_rng, 10) == 0 ? Decimal::fromRaw(9500) : Decimal::fromInt(1);
                const Decimal jkPrice = price * jk;
                const Decimal money = qty * jkPrice;
                // Outbound lines record the warehouse's current cost, and inbound lines record the
                // price actually paid.
                const Decimal inPrice = out ? costAt(ck, p) : jkPrice;
                // Value order matches the BUSBILL_2 insert: SPPRICE, SPQTY, JK, JKPRICE, SPMONEY,
                // SPINPRICE, SPINMONEY.
                r << dec(price) << dec(qty) << dec(jk) << dec(jkPrice) << dec(money) << dec(inPrice)
                  << dec(qty * inPrice);
                total += money;
                qtyTotal += qty;
                if (audited) apply(kind, ck, ck, p, {qty, jkPrice, money});
                m_busLines.append(std::move(r));
            } else if (kind == BillKind::Transfer) {
                const Decimal qty = Decimal::fromInt(lineQty);
                // Transfers move goods at the sending warehouse's current cost.
                const Decimal price = costAt(ck, p);
                const Decimal money = qty * price;
                r << dec(price) << dec(qty) << dec(money);
                total += money;
                qtyTotal += qty;
                if (audited) apply(kind, ck, inCk, p, {qty, price, money});
                m_dbLines.append(std::move(r));
            } else {
                // The book quantity is the replayed stock. A difference of 0 is turned into 1, so
                // every stock-take line changes stock and 1 comes up twice as often as other
                // values.
                const Decimal book = stockAt(ck, p).quantity;
                int diff = pick(m_rng, 7) - 3;
                if (diff == 0) diff = 1;
                const Decimal d = Decimal::fromInt(diff);
                r << dec(book) << dec(book + d) << dec(d);
                if (audited) apply(kind, ck, ck, p, {d, Decimal(), Decimal()});
                m_pdLines.append(std::move(r));
            }
        }
        // The line count grows by a fixed amount, because every bill has exactly
        // kLargeLinesPerBill lines.
        m_lines += kLargeLinesPerBill;
        ++m_pendingBills;
        if (bus) {
            const bool out = kind == BillKind::Outbound;
            const int partner = pick(m_rng, m_partners.size());
            // One bill in five gets a whole-number discount of total.raw()/10000/100, capped at 9.
            // For example, a raw total of 5,000,000 gives 5, and larger totals stay at 9.
            const Decimal discount = pick(m_rng, 5) == 0
                                         ? Decimal::fromInt(std::min<qint64>(9, total.raw() / 10000 / 100))
                                         : Decimal();
            const Decimal ys = total - discount;
            QVariant paid;
            const int pay = pick(m_rng, 100);
            // 15% of the bills have no paid value, 10% have half of ys rounded to 0 places, and
            // 75% have all of ys.
            if (pay < 15)
                paid = QVariant(); // nothing entered
            else if (pay < 25)
                paid = dec((ys * Decimal::fromRaw(5000)).rounded(0));
            else
                paid = dec(ys);
            // ISOVER is set only for audited bills whose paid value equals ys, or that have no
            // paid value and a zero ys.
            const bool over = audited && (paid.isNull() ? ys.isZero() : Decimal::fromVariant(paid) == ys);
            QString type;
            if (out)
                type = pick(m_rng, 10) < 8 ? QStringLiteral("销售出库") : QStringLiteral("领用出库");
            else
                type = pick(m_rng, 10) < 9 ? QStringLiteral("采购入库") : QStringLiteral("销售退货");
            // Value order matches the 22 columns of the BUSBILL insert in flush().
            m_busHeaders.append({code,
                                 day,
                                 handler,
                                 QStringLiteral("K%1").arg(partner + 1, 3, 10, QLatin1Char('0')),
                                 m_partners[partner],
                                 dec(total),
                                 dec(qtyTotal),
                                 dec(discount),
                                 dec(ys),
                                 paid,
                                 billNote,
                                 audited,
                                 printed,
                                 QStringLiteral("管理员"),
                                 stamp,
                                 stamp,
                                 shMan,
                                 kMethods[pick(m_rng, kMethods.size())],
                                 type,
                                 out ? QStringLiteral("CK") : QStringLiteral("RK"),
                                 over,
                                 m_cat.warehouses[ck]});
        } else if (kind == BillKind::Transfer) {
            // Value order matches the DBBILL insert, with the sending and then the receiving
            // warehouse.
            m_dbHeaders.append({code, day, handler, billNote, audited, printed, QStringLiteral("管理员"),
                                stamp, stamp, shMan, m_cat.warehouses[ck], m_cat.warehouses[inCk], dec(total),
                                dec(qtyTotal)});
        } else {
            // Value order matches the PDBILL insert.
            m_pdHeaders.append({code, day, handler, billNote, audited, printed, QStringLiteral("管理员"),
                                stamp, stamp, shMan, m_cat.warehouses[ck]});
        }
    }

    void flush() {
        // Writes all six buffers in one transaction. Empty buffers are skipped, and each buffer is
        // cleared once written. Headers go in before their lines.
        if (m_pendingBills == 0) return;
        db::Connection& conn = m_dm.conn();
        db::Transaction tr(conn);
        auto insert = [&](const char* sql, QVector<QVector<QVariant>>& rows) {
            if (rows.isEmpty()) return;
            db::Query q(conn, tr);
            q.prepare(QString::fromLatin1(sql));
            q.execBatch(rows);
            rows.clear();
        };
        insert(
            "INSERT INTO BUSBILL (BILLCODE, DDATE, BILLMAN, CUSCODE, CUSNAME, BILLMONEY, BILLQTY, YHMONEY, "
            "YSMONEY, GETEDMONEY, BILLNOTE, ISSH, ISPRINT, OPERMAN, INPUTDATE, LASTDATE, SHMAN, MONEYTYPE, "
            "SHTYPE, BILLTYPE, ISOVER, CKNAME) VALUES (:p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9, :p10, "
            ":p11, :p12, :p13, :p14, :p15, :p16, :p17, :p18, :p19, :p20, :p21, :p22)",
            m_busHeaders);
        insert("INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, "
               "SPPRICE, SPQTY, JK, JKPRICE, SPMONEY, SPINPRICE, SPINMONEY) VALUES (:p1, :p2, :p3, :p4, :p5, "
               ":p6, :p7, :p8, :p9, :p10, :p11, :p12, :p13, :p14, :p15, :p16)",
               m_busLines);
        insert("INSERT INTO DBBILL (BILLCODE, DDATE, BILLMAN, BILLNOTE, ISSH, ISPRINT, OPERMAN, INPUTDATE, "
               "LASTDATE, SHMAN, OUTCK, INCK, BILLMONEY, BILLQTY) VALUES (:p1, :p2, :p3, :p4, :p5, :p6, :p7, "
               ":p8, :p9, :p10, :p11, :p12, :p13, :p14)",
               m_dbHeaders);
        insert("INSERT INTO DBBILL_2 (BILLCODE, SH, SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, "
               "SPPRICE, SPQTY, SPMONEY) VALUES (:p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9, :p10, :p11, "
               ":p12)",
               m_dbLines);
        insert("INSERT INTO PDBILL (BILLCODE, DDATE, BILLMAN, BILLNOTE, ISSH, ISPRINT, OPERMAN, INPUTDATE, "
               "LASTDATE, SHMAN, CKNAME) VALUES (:p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9, :p10, :p11)",
               m_pdHeaders);
        insert("INSERT INTO PDBILL_2 (BILLCODE, SH, SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, "
               "SPSYSQTY, SPPDQTY, SPQTY) VALUES (:p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9, :p10, :p11, "
               ":p12)",
               m_pdLines);
        tr.commit();
        m_pendingBills = 0;
    }

    Tdm& m_dm;
    const BenchCatalogue& m_cat;
    // A fixed seed, so the same line count always regenerates the same set.
    std::mt19937 m_rng{20221231};
    std::vector<StockState> m_stock;
    QStringList m_partners;
    QVector<QVector<QVariant>> m_busHeaders, m_busLines, m_dbHeaders, m_dbLines, m_pdHeaders, m_pdLines;
    // m_pendingBills counts bills since the last flush; m_bills counts all bills generated.
    int m_pendingBills = 0, m_bills = 0;
    qint64 m_lines = 0;
};

// Master data besides the catalogue: product classes, stock limits, partners, handlers.
void storeMasterData(Tdm& dm, const BenchCatalogue& cat) {
    // Creates 10 top-level product classes, reads their ids back from the store, and gives each
    // two child classes.
    ClassTreeStore classes(dm.conn(), QStringLiteral("ZlSpClass"));
    for (int i = 0; i < 10; ++i)
        classes.insert(0, QStringLiteral("类别%1").arg(i + 1));
    QVector<int> tops;
    for (const ClassRow& r : classes.rows())
        tops << r.id;
    for (int i = 0; i < tops.size(); ++i)
        for (int s = 0; s < 2; ++s)
            classes.insert(tops[i], QStringLiteral("类别%1-%2").arg(i + 1).arg(s + 1));
    // Flattens the groups into top, child, child, top, ... order. Products are then assigned
    // round-robin: with 30 ids, product 31 gets order[1].
    QVector<int> order;
    for (const QVector<int>& g : productClassGroups(dm))
        order += g;
    QVector<QVector<QVariant>> assign;
    assign.reserve(cat.products.size());
    for (int i = 0; i < cat.products.size(); ++i) {
        // Every 20th product gets stock limits of 10 and 500; the others get null limits.
        const bool limits = i % 20 == 0;
        assign.append({order[i % order.size()], limits ? dec(Decimal::fromInt(10)) : QVariant(),
                       limits ? dec(Decimal::fromInt(500)) : QVariant(), cat.products[i].code});
    }
    const QString stamp = QStringLiteral("2021-12-20 10:00:00");
    QVector<QVector<QVariant>> partners;
    // Partner codes K001 upward follow largePartnerNames' order, the same order LargeGenerator
    // uses when it picks a partner and its code.
    const QStringList names = largePartnerNames();
    for (int i = 0; i < names.size(); ++i)
        partners.append({QStringLiteral("K%1").arg(i + 1, 3, 10, QLatin1Char('0')), names[i], true,
                         imCodeOf(names[i]), stamp, stamp, QStringLiteral("管理员")});
    QVector<QVector<QVariant>> handlers;
    for (int i = 0; i < kHandlers.size(); ++i)
        handlers.append({QStringLiteral("E%1").arg(i + 1, 3, 10, QLatin1Char('0')), kHandlers[i], true,
                         imCodeOf(kHandlers[i]), stamp, stamp, QStringLiteral("管理员")});
    // Class assignments, partners and handlers commit together in one transaction.
    db::Transaction tr(dm.conn());
    db::Query q(dm.conn(), tr);
    q.prepare(
        QStringLiteral("UPDATE ZLSPINFO SET CLASSID = :p1, SPLOW = :p2, SPHI = :p3 WHERE SPCODE = :p4"));
    q.execBatch(assign);
    db::Query c(dm.conn(), tr);
    c.prepare(QStringLiteral("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSSTATE, IMCODE, INPUTDATE, LASTDATE, "
                             "OPERMAN) VALUES (:p1, :p2, :p3, :p4, :p5, :p6, :p7)"));
    c.execBatch(partners);
    db::Query e(dm.conn(), tr);
    e.prepare(
        QStringLiteral("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSTATE, IMCODE, INPUTDATE, LASTDATE, "
                       "OPERMAN) VALUES (:p1, :p2, :p3, :p4, :p5, :p6, :p7)"));
    e.execBatch(handlers);
    tr.commit();
}

// Generates the large set into `target` (a closed database file when done).
bool generateLargeSet(int lines, const QString& target, QString* error) {
    // Runs the whole generation inside a temporary BenchAccountSet and copies the finished file to
    // target. On any failure it returns false with *error set when error is non-null, and target
    // is never left half written.
    QElapsedTimer total;
    total.start();
    note(QStringLiteral("generating the large account set (%1 bill lines) into %2").arg(lines).arg(target));
    BenchAccountSet set(QString::fromUtf8(kLargeSetName));
    if (!set.ok()) {
        if (error) *error = set.error();
        return false;
    }
    Tdm& dm = set.dm();
    try {
        QElapsedTimer t;
        t.start();
        const BenchCatalogue cat = largeCatalogue();
        storeCatalogue(dm, cat);
        storeMasterData(dm, cat);
        note(QStringLiteral("  products, classes, partners, handlers: %1 s")
                 .arg(t.elapsed() / 1e3, 0, 'f', 1));
        t.restart();
        const QStringList indexes = bulkIndexes(dm.conn());
        // Bulk indexes are deactivated before any bill is inserted and reactivated only after the
        // stock rows are written.
        for (const QString& ix : indexes)
            dm.conn().executeImmediate("ALTER INDEX " + quotedName(ix) + " INACTIVE");
        // The day totals are filled once from all the bills afterwards, not line by line.
        totals::setTriggersActive(dm.conn(), false);
        LargeGenerator gen(dm, cat);
        // Bill count is lines / kLargeLinesPerBill, with at least 1.
        gen.run(std::max(1, lines / kLargeLinesPerBill));
        note(QStringLiteral("  %1 bills, %2 lines: %3 s")
                 .arg(gen.bills())
                 .arg(gen.lines())
                 .arg(t.elapsed() / 1e3, 0, 'f', 1));
        t.restart();
        const int stockRows = gen.writeStock();
        note(QStringLiteral("  %1 stock rows: %2 s").arg(stockRows).arg(t.elapsed() / 1e3, 0, 'f', 1));
        t.restart();
        for (const QString& ix : indexes)
            dm.conn().executeImmediate("ALTER INDEX " + quotedName(ix) + " ACTIVE");
        // Statistics are refreshed for every active user index, not only the ones that were
        // rebuilt.
        const db::RowSet all = db::Query::select(
            dm.conn(), "SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                       "AND COALESCE(RDB$INDEX_INACTIVE, 0) = 0");
        for (const auto& r : all.rows)
            dm.conn().executeImmediate("SET STATISTICS INDEX " + quotedName(r[0].toString()));
        note(QStringLiteral("  indexes rebuilt, statistics: %1 s").arg(t.elapsed() / 1e3, 0, 'f', 1));
        t.restart();
        // Triggers are switched back on before the rebuild, so totals stay current for later
        // changes.
        totals::setTriggersActive(dm.conn(), true);
        totals::rebuild(dm.conn());
        note(QStringLiteral("  day totals: %1 rows in %2 s")
                 .arg(db::Query::scalar(dm.conn(), QStringLiteral("SELECT COUNT(*) FROM MOVETOTAL"))
                          .toLongLong())
                 .arg(t.elapsed() / 1e3, 0, 'f', 1));
    } catch (const db::DbError& e) {
        if (error) *error = e.message();
        return false;
    }
    // The path is read before close() so the file can be copied once the connection has released
    // it.
    const QString file = set.file();
    set.close();
    // Copies to a .part file and then renames it, so target only appears complete; largeSetFile
    // treats an existing target as finished.
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(file, part) || !QFile::rename(part, target)) {
        QFile::remove(part);
        if (error) *error = QStringLiteral("cannot write %1").arg(target);
        return false;
    }
    const QString summary = QStringLiteral("%1 bill lines generated in %2 s, %3 MB")
                                .arg(lines)
                                .arg(total.elapsed() / 1e3, 0, 'f', 1)
                                .arg(QFileInfo(target).size() / 1048576);
    note(QStringLiteral("  done: ") + summary);
    // Kept beside the file, so that every later run that reuses it can say what it cost.
    QFile info(target + QStringLiteral(".txt"));
    if (info.open(QIODevice::WriteOnly | QIODevice::Truncate)) info.write(summary.toUtf8() + '\n');
    return true;
}

} // namespace

QString benchCacheDir() {
    // CHENGLAN_BENCH_CACHE overrides the location. The directory is created if it is missing.
    QString dir = qEnvironmentVariable("CHENGLAN_BENCH_CACHE");
    if (dir.isEmpty()) dir = QDir::homePath() + QStringLiteral("/.cache/chenglan-bench");
    QDir().mkpath(dir);
    return dir;
}

QString largeSetFile(int lines, QString* error) {
    // Line counts below one bill's worth are raised to kLargeLinesPerBill. The file name holds the
    // count and the schema fingerprint, so a schema or generator change leads to a new file.
    lines = std::max(lines, kLargeLinesPerBill);
    const QString dir = benchCacheDir();
    const QString file = QStringLiteral("%1/large-%2-%3.fdb").arg(dir).arg(lines).arg(schemaFingerprint());
    if (QFileInfo::exists(file)) return file;
    // One generator at a time; the others wait for its file.
    QLockFile lock(QStringLiteral("%1/large-%2.lock").arg(dir).arg(lines));
    // A stale time of 0 means the lock is never treated as stale, so a waiting run blocks for as
    // long as generation takes.
    lock.setStaleLockTime(0);
    if (!lock.lock()) {
        if (error) *error = QStringLiteral("cannot lock %1").arg(dir);
        return {};
    }
    // Checked again under the lock, because another process may have finished the file while this
    // one waited.
    if (QFileInfo::exists(file)) return file;
    if (!generateLargeSet(lines, file, error)) return {};
    return file;
}

// Returns a set in every case, so callers check ok(). On a cache failure the source path is made
// nonexistent and carries the error text, so the copy in the constructor fails and error() reports
// the message.
std::unique_ptr<BenchAccountSet> openLargeSet(int lines) {
    QString error;
    const QString source = largeSetFile(lines, &error);
    if (source.isEmpty()) {
        // An account set that reports the failure through ok()/error().
        auto set = std::make_unique<BenchAccountSet>(QString::fromUtf8(kLargeSetName),
                                                     QStringLiteral("/nonexistent/") + error);
        return set;
    }
    QElapsedTimer t;
    t.start();
    // The timing covers copying the cached file and connecting to it.
    auto set = std::make_unique<BenchAccountSet>(QString::fromUtf8(kLargeSetName), source);
    if (set->ok()) {
        note(QStringLiteral("large set %1: %2 MB, copied from the cache in %3 s")
                 .arg(source)
                 .arg(QFileInfo(source).size() / 1048576)
                 .arg(t.elapsed() / 1e3, 0, 'f', 1));
        QFile info(source + QStringLiteral(".txt"));
        if (info.open(QIODevice::ReadOnly))
            note(QStringLiteral("  ") + QString::fromUtf8(info.readAll()).trimmed());
    }
    return set;
}

// Parses an optional count with a case-insensitive M or k suffix. For example, 500k gives 500000.
// Decimals such as 2.5M fail to parse, and counts outside 1000..100000000 or a missing argument
// return fallback.
int linesArgument(int argc, char** argv, int index, int fallback) {
    if (index >= argc) return fallback;
    QString text = QString::fromLocal8Bit(argv[index]).trimmed();
    qint64 unit = 1;
    if (text.endsWith(QLatin1Char('M'), Qt::CaseInsensitive))
        unit = 1000000;
    else if (text.endsWith(QLatin1Char('k'), Qt::CaseInsensitive))
        unit = 1000;
    if (unit != 1) text.chop(1);
    bool ok = false;
    const qint64 n = text.toLongLong(&ok) * unit;
    if (!ok || n < 1000 || n > 100000000) return fallback;
    return int(n);
}

// Uses catalogueOf's default seed, so generation and any code reading the large set agree on the
// same products.
BenchCatalogue largeCatalogue() {
    return catalogueOf(kLargeProducts, kLargeWarehouses);
}

// 300 names in city, trade, suffix order. A name's index plus 1 gives its partner code.
QStringList largePartnerNames() {
    QStringList names;
    for (const QString& c : kCities)
        for (const QString& t : kTrades)
            for (const QString& s : kSuffixes)
                names << c + t + s;
    return names;
}

// Returns one group per top-level class, sorted by id. Each group starts with the top id followed
// by its direct children in store order; deeper levels are not included.
QVector<QVector<int>> productClassGroups(Tdm& dm) {
    ClassTreeStore store(dm.conn(), QStringLiteral("ZlSpClass"));
    const QVector<ClassRow> rows = store.rows();
    QVector<ClassRow> tops;
    for (const ClassRow& r : rows)
        if (r.parentId == 0) tops << r;
    std::sort(tops.begin(), tops.end(), [](const ClassRow& a, const ClassRow& b) { return a.id < b.id; });
    QVector<QVector<int>> groups;
    for (const ClassRow& top : tops) {
        QVector<int> g{top.id};
        for (const ClassRow& r : rows)
            if (r.parentId == top.id) g << r.id;
        groups << g;
    }
    return groups;
}

// Returns the fastest of `runs` timings in milliseconds. With runs of 0 or less it returns 1e18.
double bestMs(int runs, const std::function<void()>& work) {
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

// Asks the database for the access plan of the select's SQL and parameters.
QString planOf(cl::db::Connection& conn, const cl::db::Select& s) {
    return cl::db::accessPlan(conn, s.sql(), s.params());
}

// Milliseconds with a fractional part, derived from the nanosecond count.
double msSince(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e6;
}

// Sorts a copy. An even size averages the two middle values, so {3,1,2,4} gives (2+3)/2 = 2.5. An
// empty vector gives 0.
double median(QVector<double> v) {
    if (v.isEmpty()) return 0;
    std::sort(v.begin(), v.end());
    const int n = int(v.size());
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace clbench
