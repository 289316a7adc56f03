/*
 * Replays bills into an expected stock map, and reads the stored STOCKINFO rows into the same
 * shape so tests can compare them. replayBill sorts a copy of the lines by number and checks every
 * product line's warehouses first. It then applies moveStock row by row to a working map, which
 * replaces the caller's map only when all lines succeed. stockDifferences renders each key of both
 * maps through showStock and reports the keys whose text differs.
 */
#include "support/StockReplay.h"

#include "data/driver/FbDatabase.h"
#include "data/UnitDm.h"

#include <QSet>
#include <algorithm>

namespace cltest {

using namespace cl;

bool replayBill(const bills::Bill& b, StockDirection direction, StockMap& into, QString* why) {
    QVector<bills::BillLine> lines = b.lines;
    // stable_sort keeps lines with equal numbers in their stored order.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const bills::BillLine& x, const bills::BillLine& y) { return x.sh < y.sh; });
    auto name = [&](StockRow row) {
        // Receiving rows read INCK, issuing rows OUTCK, any other row CKNAME; names are trimmed to
        // match stored keys.
        const char* col = row == StockRow::Receiving ? "INCK" : row == StockRow::Issuing ? "OUTCK" : "CKNAME";
        return b.header.value(QLatin1String(col)).toString().trimmed();
    };
    const std::vector<StockRow> rows = stockRows(b.kind);
    // Checked before anything moves, so one product line without a warehouse refuses the whole
    // bill, even if earlier lines had theirs.
    for (const bills::BillLine& l : lines) {
        if (l.spCode.trimmed().isEmpty()) continue;
        for (StockRow row : rows)
            if (name(row).isEmpty()) {
                if (why) *why = QStringLiteral("no warehouse");
                return false;
            }
    }
    // Moves go to a copy; a DecimalError midway discards it and leaves into as it was.
    StockMap work = into;
    try {
        for (const bills::BillLine& l : lines) {
            const QString code = l.spCode.trimmed();
            if (code.isEmpty()) continue; // a line without a product moves nothing
            StockLine sl;
            sl.quantity = l.spQty;
            // Inbound lines carry their cost in jkPrice, other kinds in spPrice.
            sl.unitCost = b.kind == BillKind::Inbound ? l.jkPrice : l.spPrice;
            sl.amount = l.spMoney;
            for (StockRow row : rows) {
                const StockKey k{name(row), code};
                // A key not seen yet starts from a default-constructed StockState.
                work[k] = moveStock(b.kind, row, direction, sl, work.value(k));
            }
        }
    } catch (const DecimalError& e) {
        if (why) *why = QStringLiteral("out of range: ") + e.message();
        return false;
    }
    into = work;
    return true;
}

StockMap storedStock(Tdm& dm) {
    StockMap out;
    const db::RowSet rs =
        db::Query::select(dm.conn(), QStringLiteral("SELECT CKNAME, SPCODE, SPQTY, SPPRICE FROM STOCKINFO"));
    for (const auto& row : rs.rows) {
        StockState s;
        s.exists = true;
        s.quantity = row[2].isNull() ? Decimal() : row[2].value<Decimal>();
        if (!row[3].isNull()) s.price = row[3].value<Decimal>();
        const StockKey k{row[0].toString().trimmed(), row[1].toString().trimmed()};
        // For example, two rows with quantities 3 and 4 for one key become quantity 7 with no
        // price.
        if (out.contains(k)) { // two rows for one key: show both as a difference
            s.quantity = s.quantity + out[k].quantity;
            s.price.reset();
        }
        out.insert(k, s);
    }
    return out;
}

QString showStock(const StockState& s) {
    if (!s.exists) return QStringLiteral("none");
    return s.quantity.toString() + '@' + (s.price ? s.price->toString() : QStringLiteral("NULL"));
}

QStringList stockDifferences(const StockMap& stored, const StockMap& expected) {
    QSet<StockKey> keys;
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
        keys.insert(it.key());
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        keys.insert(it.key());
    QList<StockKey> sorted(keys.begin(), keys.end());
    // QSet order is unpredictable; sorting by warehouse, then product, keeps the report order
    // stable.
    std::sort(sorted.begin(), sorted.end());
    QStringList out;
    for (const StockKey& k : sorted) {
        // Compared as shown text, so both quantity and price count, and a NULL price differs from
        // any value.
        const QString a = showStock(stored.value(k)), b = showStock(expected.value(k));
        if (a != b) out << QStringLiteral("stock %1/%2: stored %3, expected %4").arg(k.first, k.second, a, b);
    }
    return out;
}

} // namespace cltest
