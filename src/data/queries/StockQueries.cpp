/*
 * Builds the stock list statement from a StockFilter, fills each listed row's stock value in C++,
 * and runs the maintenance commands on STOCKINFO. Driver values are read through small helpers
 * that give trimmed text and optional Decimals, and prices are bound either as Decimals or as
 * NULL. The cost commands write prices with one UPDATE statement, run once per key or as a batch.
 * Commands that read bills and then write stock rows run inside withStockReserved, which reserves
 * STOCKINFO for the unit of work and repeats the whole work after a database conflict.
 * recomputeQuantities calls the after-read hook between its reads and its writes.
 */
#include "data/queries/StockQueries.h"

#include "data/UnitDm.h"

#include <QPair>

#include <algorithm>

namespace cl::stock {

namespace {

// A null value gives empty text; any other value is trimmed, so keys compare the way the stock
// rows are written.
QString textOf(const QVariant& v) {
    return v.isNull() ? QString() : v.toString().trimmed();
}

// Null and invalid values give no Decimal, so callers can tell an empty column from a stored 0.
std::optional<Decimal> decimalOf(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return std::nullopt;
    return Decimal::fromVariant(v);
}

// An empty price binds as a null QVariant, which sets the column to NULL.
QVariant bound(const std::optional<Decimal>& d) {
    return d ? QVariant::fromValue(*d) : QVariant();
}

// Attempts of a stock command before a reported conflict is passed on.
constexpr int kAttempts = 3;

// Shared by setCost, setCostsToPreset and setCostsToLastInbound; each binds the warehouse and
// product code trimmed.
const char kUpdatePrice[] =
    "UPDATE STOCKINFO SET SPPRICE = :spPrice WHERE CKNAME = :sName AND SPCODE = :sCode";

} // namespace

const QStringList& searchFields() {
    // The position of each caption is the index into the columns table of searchColumn, so both
    // lists must keep the same order.
    static const QStringList fields = {QStringLiteral("商品编码"), QStringLiteral("商品名称"),
                                       QStringLiteral("规格型号"), QStringLiteral("计量单位"),
                                       QStringLiteral("商品品牌"), QStringLiteral("商品颜色"),
                                       QStringLiteral("条形码"),   QStringLiteral("拼音简码")};
    return fields;
}

QString searchColumn(const QString& caption) {
    static const char* const columns[] = {"b.SPCODE",   "b.SPNAME",  "b.SPKG", "b.SPDW",
                                          "b.SPPINPAI", "b.SPCOLOR", "b.SPSN", "a.IMCODE"};
    // A caption is matched by its position: "规格型号" is at index 2 and gives "b.SPKG"; an unknown
    // caption gives -1 and empty text.
    const int i = searchFields().indexOf(caption.trimmed());
    return i < 0 ? QString() : QString::fromLatin1(columns[i]);
}

db::Select stockListQuery(const StockFilter& filter) {
    // SPMONEY is a typed NULL, so the column exists in the result at its listed position and
    // stockList can overwrite it row by row.
    db::Select q(
        QStringLiteral("b.SPCODE, b.SPNAME, b.SPKG, b.SPDW, b.CKNAME, b.SPQTY, b.SPPRICE, "
                       "CAST(NULL AS NUMERIC(18, 4)) AS SPMONEY, b.SPSN, b.SPPINPAI, b.SPCOLOR, a.IMCODE, "
                       "a.SPLOW, a.SPHI, a.SPSTATE, a.SPNOTE"),
        QStringLiteral("STOCKINFO b JOIN ZLSPINFO a ON a.SPCODE = b.SPCODE"));
    // COALESCE makes an empty quantity count as 0, so those rows are hidden too.
    if (filter.hideZero) q.where(QStringLiteral("COALESCE(b.SPQTY, 0) <> 0"));
    if (!filter.warehouse.trimmed().isEmpty())
        q.where(QStringLiteral("b.CKNAME = :sWarehouse"),
                {{QStringLiteral("sWarehouse"), filter.warehouse.trimmed()}});
    if (!filter.classIds.isEmpty()) {
        QStringList names;
        QVariantMap params;
        // One named parameter per class ID: IDs {3, 7} give "a.CLASSID IN (:iClass0, :iClass1)"
        // with iClass0 = 3 and iClass1 = 7.
        for (int i = 0; i < filter.classIds.size(); ++i) {
            const QString name = QStringLiteral("iClass%1").arg(i);
            names << QLatin1Char(':') + name;
            params.insert(name, filter.classIds[i]);
        }
        q.where(QStringLiteral("a.CLASSID IN (%1)").arg(names.join(QStringLiteral(", "))), params);
    }
    const QString column = searchColumn(filter.searchField);
    const QString text = filter.searchText.trimmed();
    // A search needs both a known caption and non-empty text; otherwise it adds no condition.
    if (!column.isEmpty() && !text.isEmpty()) {
        // The text is literal: '%', '_' and '\\' match themselves; letters match in either case.
        if (!db::searchable(text))
            q.where(QStringLiteral("1=0"));
        else if (filter.exact)
            q.where(db::caselessEquals(column, QStringLiteral("sKey")), {{QStringLiteral("sKey"), text}});
        else
            q.where(db::caselessLike(column, QStringLiteral("sKey")),
                    {{QStringLiteral("sKey"), db::containsPattern(text)}});
    }
    // With the SpState setting off, products of any state are listed.
    if (filter.inUseOnly) q.where(QStringLiteral("a.SPSTATE = TRUE"));
    return q;
}

const QString& valueOutOfRangeMark() {
    static const QString mark = QStringLiteral("超出范围");
    return mark;
}

// Both values must be present; an empty quantity or cost leaves the cell null instead of 0.
QVariant stockValue(const QVariant& quantity, const QVariant& cost) {
    const std::optional<Decimal> q = decimalOf(quantity), p = decimalOf(cost);
    if (!q || !p) return {};
    try {
        // The product can throw DecimalError when it is beyond the range of a value; the cell then
        // holds the mark text instead of a number.
        return QVariant::fromValue(*q * *p);
    } catch (const DecimalError&) {
        return valueOutOfRangeMark();
    }
}

db::RowSet stockList(db::Connection& conn, const StockFilter& filter) {
    const db::Select q = stockListQuery(filter);
    db::RowSet rows = db::Query::select(conn, q.sql(), q.params());
    // The three column positions are looked up once by name, and then each row's SPMONEY is
    // replaced with quantity × cost.
    const int qty = rows.indexOf(QStringLiteral("SPQTY")), price = rows.indexOf(QStringLiteral("SPPRICE")),
              money = rows.indexOf(QStringLiteral("SPMONEY"));
    for (auto& row : rows.rows)
        row[money] = stockValue(row[qty], row[price]);
    return rows;
}

QStringList warehouseNames(Tdm& dm) {
    QStringList names;
    // No ORDER BY, so the chooser shows the warehouses in whatever order the table returns them.
    const db::RowSet rows = db::Query::select(dm.conn(), QStringLiteral("SELECT CKNAME FROM ZLCKINFO"));
    for (const auto& row : rows.rows)
        names << textOf(row.value(0));
    return names;
}

// Each branch sums the audited lines per warehouse and product, and the outer query adds the
// branches up: 10 received and 4 issued in one warehouse give 6. Empty line quantities count as 0;
// stock-take lines are added with their own sign.
QString recomputeQuantitiesSql() {
    return QStringLiteral(
        "SELECT K.CKNAME, K.SPCODE, SUM(K.SPQTY) AS SPQTY FROM ("
        "SELECT h.CKNAME, l.SPCODE, SUM(COALESCE(l.SPQTY, 0)) AS SPQTY FROM BUSBILL h JOIN BUSBILL_2 l "
        "ON h.BILLCODE = l.BILLCODE WHERE h.BILLTYPE = 'RK' AND h.ISSH = TRUE GROUP BY h.CKNAME, l.SPCODE "
        "UNION ALL "
        "SELECT h.CKNAME, l.SPCODE, 0 - SUM(COALESCE(l.SPQTY, 0)) FROM BUSBILL h JOIN BUSBILL_2 l "
        "ON h.BILLCODE = l.BILLCODE WHERE h.BILLTYPE = 'CK' AND h.ISSH = TRUE GROUP BY h.CKNAME, l.SPCODE "
        "UNION ALL "
        "SELECT h.INCK, l.SPCODE, SUM(COALESCE(l.SPQTY, 0)) FROM DBBILL h JOIN DBBILL_2 l "
        "ON h.BILLCODE = l.BILLCODE WHERE h.ISSH = TRUE GROUP BY h.INCK, l.SPCODE "
        "UNION ALL "
        "SELECT h.OUTCK, l.SPCODE, 0 - SUM(COALESCE(l.SPQTY, 0)) FROM DBBILL h JOIN DBBILL_2 l "
        "ON h.BILLCODE = l.BILLCODE WHERE h.ISSH = TRUE GROUP BY h.OUTCK, l.SPCODE "
        "UNION ALL "
        "SELECT h.CKNAME, l.SPCODE, SUM(COALESCE(l.SPQTY, 0)) FROM PDBILL h JOIN PDBILL_2 l "
        "ON h.BILLCODE = l.BILLCODE WHERE h.ISSH = TRUE GROUP BY h.CKNAME, l.SPCODE"
        ") K GROUP BY K.CKNAME, K.SPCODE");
}

// A limit of 0 or an empty one means no limit. A quantity of -2 with lower limit 5 counts as both
// negative and below the lower limit; with an upper limit of 0 it is never above it.
void countAlert(AlertCounts& counts, const QVariant& qty, const QVariant& low, const QVariant& high) {
    const Decimal q = decimalOf(qty).value_or(Decimal());
    const Decimal l = decimalOf(low).value_or(Decimal());
    const Decimal h = decimalOf(high).value_or(Decimal());
    if (q.isNegative()) ++counts.negative;
    if (!h.isZero() && q > h) ++counts.aboveUpper;
    if (!l.isZero() && q < l) ++counts.belowLower;
}

// ------------------------------------------------------------------------------ StockStore

StockStore::StockStore(Tdm& dm) : m_dm(dm) {}

// Runs `work` (reading bills, then writing stock rows from what it read) in a unit of work that
// holds STOCKINFO reserved, again as a whole after a conflict.
template <class Work> auto StockStore::withStockReserved(Work work) {
    db::Connection& conn = m_dm.conn();
    // Each attempt opens a fresh unit of work. Errors other than conflicts leave at once; a
    // conflict on the last attempt is passed on as a new DbError that keeps the original message
    // and codes.
    for (int attempt = 1;; ++attempt) {
        try {
            db::UnitOfWork unit(conn, {QStringLiteral("STOCKINFO")});
            auto result = work(conn);
            // The commit comes after the work returns, so a failure inside the work never commits.
            unit.commit();
            return result;
        } catch (const db::DbError& e) {
            if (!e.isConflict()) throw;
            if (attempt >= kAttempts)
                throw db::DbError(QStringLiteral("其他用户正在审核单据或修改库存，已重试%1次仍未完成，"
                                                 "库存未作任何更改，请稍后再试。（%2）")
                                      .arg(kAttempts)
                                      .arg(e.message()),
                                  e.sqlCode(), e.gdsCode());
        }
    }
}

// Runs in its own unit of work; the affected-row count tells whether a row with the key existed.
bool StockStore::setCost(const StockKey& key, Decimal price) {
    db::Connection& conn = m_dm.conn();
    db::UnitOfWork work(conn);
    db::Query q(conn);
    const int n =
        q.exec(QString::fromLatin1(kUpdatePrice), {{QStringLiteral("spPrice"), QVariant::fromValue(price)},
                                                   {QStringLiteral("sName"), key.ckName.trimmed()},
                                                   {QStringLiteral("sCode"), key.spCode.trimmed()}});
    work.commit();
    return n > 0;
}

// SPINPRICE is read with a single scalar query; a null or missing row gives no price.
std::optional<Decimal> StockStore::presetPrice(const QString& spCode) {
    return decimalOf(db::Query::scalar(m_dm.conn(),
                                       QStringLiteral("SELECT SPINPRICE FROM ZLSPINFO WHERE SPCODE = :sCode"),
                                       {{QStringLiteral("sCode"), spCode.trimmed()}}));
}

std::optional<Decimal> StockStore::lastInboundPrice(db::Connection& conn, const StockKey& key) {
    db::Query q(conn);
    // FIRST 1 with INPUTDATE descending picks the most recently entered audited inbound bill; the
    // connection is passed in so the read runs inside the caller's unit of work.
    q.exec(
        QStringLiteral(
            "SELECT FIRST 1 l.JKPRICE FROM BUSBILL h JOIN BUSBILL_2 l ON h.BILLCODE = l.BILLCODE "
            "WHERE h.BILLTYPE = 'RK' AND h.ISSH = TRUE AND h.CKNAME = :sName AND l.SPCODE = :sCode "
            "ORDER BY h.INPUTDATE DESC"),
        {{QStringLiteral("sName"), key.ckName.trimmed()}, {QStringLiteral("sCode"), key.spCode.trimmed()}});
    std::optional<Decimal> price;
    if (q.next()) price = decimalOf(q.value(0));
    q.close();
    return price;
}

std::optional<Decimal> StockStore::lastInboundPrice(const StockKey& key) {
    return lastInboundPrice(m_dm.conn(), key);
}

int StockStore::setCostsToPreset(const QVector<StockKey>& keys) {
    if (keys.isEmpty()) return 0;
    db::Connection& conn = m_dm.conn();
    db::UnitOfWork work(conn);
    // Keyed by the trimmed product code, so the same product in three warehouses reads its preset
    // price once.
    QHash<QString, QVariant> preset; // product code -> its preset price, read once per product
    QVector<QVariantMap> rows;
    rows.reserve(keys.size());
    for (const StockKey& k : keys) {
        const QString code = k.spCode.trimmed();
        auto it = preset.find(code);
        // A product without a preset price binds NULL, which empties the cost of its rows.
        if (it == preset.end()) it = preset.insert(code, bound(presetPrice(code)));
        rows.append({{QStringLiteral("spPrice"), *it},
                     {QStringLiteral("sName"), k.ckName.trimmed()},
                     {QStringLiteral("sCode"), code}});
    }
    db::Query q(conn);
    q.prepare(QString::fromLatin1(kUpdatePrice));
    // The whole batch runs in one unit of work and is committed after it; the returned count is
    // the sum that execBatch reports.
    const qint64 n = q.execBatch(rows);
    work.commit();
    return int(n);
}

int StockStore::setCostsToLastInbound(const QVector<StockKey>& keys) {
    if (keys.isEmpty()) return 0;
    return withStockReserved([&](db::Connection& conn) {
        QVector<QVariantMap> rows;
        for (const StockKey& k : keys) {
            const std::optional<Decimal> price = lastInboundPrice(conn, k);
            // Rows without an audited inbound price are left out of the batch and keep their cost.
            if (!price) continue;
            rows.append({{QStringLiteral("spPrice"), QVariant::fromValue(*price)},
                         {QStringLiteral("sName"), k.ckName.trimmed()},
                         {QStringLiteral("sCode"), k.spCode.trimmed()}});
        }
        qint64 n = 0;
        // With no prices found the statement is not prepared, and the result is 0.
        if (!rows.isEmpty()) {
            db::Query q(conn);
            q.prepare(QString::fromLatin1(kUpdatePrice));
            n = q.execBatch(rows);
        }
        return int(n);
    });
}

QVector<QuantityChange> StockStore::recomputeQuantities() {
    return withStockReserved([&](db::Connection& conn) {
        // Rows of the same trimmed key are added up, as the stock rows are written trimmed.
        using Key = QPair<QString, QString>;
        QMap<Key, Decimal> computed;
        {
            db::Query q(conn);
            q.exec(recomputeQuantitiesSql());
            while (q.next()) {
                const QString code = textOf(q.value(1));
                if (code.isEmpty()) continue; // a line without a product moves no stock
                // Keys are trimmed before they are added, so warehouse and product codes that
                // differ only in trailing blanks sum into one quantity.
                computed[{textOf(q.value(0)), code}] += decimalOf(q.value(2)).value_or(Decimal());
            }
            q.close();
        }
        QVector<QuantityChange> changes;
        {
            db::Query q(conn);
            q.exec(QStringLiteral("SELECT CKNAME, SPCODE, SPQTY FROM STOCKINFO"));
            while (q.next()) {
                const Key key{textOf(q.value(0)), textOf(q.value(1))};
                const auto it = computed.constFind(key);
                if (it == computed.constEnd()) continue; // no movements: the row keeps its quantity
                const Decimal stored = decimalOf(q.value(2)).value_or(Decimal());
                // A NULL stored quantity always counts as changed, even when the computed quantity
                // is 0: it is reported as 0 → 0 and written as 0.
                if (q.value(2).isNull() || stored != *it) changes.append({{key.first, key.second}, stored, *it});
            }
            q.close();
        }
        // Sorted by warehouse, then product code, which is the key order that the header promises
        // for the returned changes.
        std::sort(changes.begin(), changes.end(), [](const QuantityChange& a, const QuantityChange& b) {
            return qMakePair(a.key.ckName, a.key.spCode) < qMakePair(b.key.ckName, b.key.spCode);
        });
        // Runs after both reads have finished and before any update, while STOCKINFO is still
        // reserved.
        if (m_afterRead) m_afterRead();
        // Bound by position (quantity, warehouse, product, as in the statement): a name map per row
        // costs as much as the update itself on a large stock table.
        QVector<QVector<QVariant>> rows;
        rows.reserve(changes.size());
        for (const QuantityChange& c : changes)
            rows.append({QVariant::fromValue(c.after), c.key.ckName, c.key.spCode});
        if (!rows.isEmpty()) {
            db::Query q(conn);
            q.prepare(
                QStringLiteral("UPDATE STOCKINFO SET SPQTY = :sQty WHERE CKNAME = :sName AND SPCODE = :sCode"));
            q.execBatch(rows);
        }
        return changes;
    });
}

bool StockStore::isReferenced(const StockKey& key) {
    // The four checks cover sales and purchase bills, stock-take bills, and transfers into and out
    // of the warehouse, audited or not.
    static const char* const checks[] = {
        "SELECT FIRST 1 1 FROM BUSBILL h JOIN BUSBILL_2 l ON h.BILLCODE = l.BILLCODE "
        "WHERE h.CKNAME = :sName AND l.SPCODE = :sCode",
        "SELECT FIRST 1 1 FROM PDBILL h JOIN PDBILL_2 l ON h.BILLCODE = l.BILLCODE "
        "WHERE h.CKNAME = :sName AND l.SPCODE = :sCode",
        "SELECT FIRST 1 1 FROM DBBILL h JOIN DBBILL_2 l ON h.BILLCODE = l.BILLCODE "
        "WHERE h.INCK = :sName AND l.SPCODE = :sCode",
        "SELECT FIRST 1 1 FROM DBBILL h JOIN DBBILL_2 l ON h.BILLCODE = l.BILLCODE "
        "WHERE h.OUTCK = :sName AND l.SPCODE = :sCode",
    };
    const QVariantMap params = {{QStringLiteral("sName"), key.ckName.trimmed()},
                                {QStringLiteral("sCode"), key.spCode.trimmed()}};
    // Stops at the first check that finds a line, so the later checks run only while nothing has
    // been found.
    for (const char* sql : checks)
        if (!db::Query::select(m_dm.conn(), QString::fromLatin1(sql), params).rows.isEmpty()) return true;
    return false;
}

bool StockStore::deleteUnreferenced(const StockKey& key) {
    // Under the stock guard: an audit of a bill naming the row either committed before (and its
    // bill is seen here) or waits until the row is gone.
    return withStockReserved([&](db::Connection& conn) {
        // A referenced row is refused before anything is written; the DELETE itself returns true
        // even when it removes no row.
        if (isReferenced(key)) return false;
        db::Query q(conn);
        q.exec(QStringLiteral("DELETE FROM STOCKINFO WHERE CKNAME = :sName AND SPCODE = :sCode"),
               {{QStringLiteral("sName"), key.ckName.trimmed()}, {QStringLiteral("sCode"), key.spCode.trimmed()}});
        return true;
    });
}

} // namespace cl::stock
