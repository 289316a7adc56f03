#include "data/bills/StockBatch.h"

#include "data/driver/FbDatabase.h"
#include "data/bills/BillStore.h"
#include "data/bills/StockShortfall.h"

#include <QHash>
#include <QStringList>
#include <QVector>
#include <optional>

namespace cl::bills {

namespace {

Decimal decOf(const QVariant& v) {
    return v.isNull() ? Decimal() : Decimal::fromVariant(v);
}

// Answer rows of the read: their kind in column T.
enum AnswerRow { HeaderRow = 0, LineRow = 1, FirstStockRow = 2 /* + warehouse: 0 first, 1 second */ };
// Flags of the header row (column SH).
constexpr int kFirstMissing = 1, kSecondMissing = 2, kSameWarehouse = 4;
// Flags of a row to write.
constexpr int kExisted = 1, kSecondRow = 2;

// The header's warehouses: CKNAME, or a transfer's receiving (first) and issuing one.
QString warehouseColumns(BillKind kind) {
    return kind == BillKind::Transfer ? QStringLiteral("TRIM(INCK), TRIM(OUTCK)")
                                      : QStringLiteral("TRIM(CKNAME), CAST(NULL AS VARCHAR(1))");
}

// Which of the two warehouses a stock row of the rule is.
int warehouseOf(StockRow row) {
    return row == StockRow::Issuing ? 1 : 0;
}

// The guard, the header, the moving lines in line order and the stock rows they touch, locked.
QString readSql(const StockMove& m) {
    const BillTables t = tablesOf(m.kind);
    const bool bus = m.kind == BillKind::Outbound || m.kind == BillKind::Inbound;
    QString cost = QStringLiteral("CAST(NULL AS NUMERIC(18,4)), CAST(NULL AS NUMERIC(18,4))");
    if (m.kind == BillKind::Inbound) cost = QStringLiteral("L.JKPRICE, L.SPMONEY");
    if (m.kind == BillKind::Transfer) cost = QStringLiteral("L.SPPRICE, L.SPMONEY");
    const QString moving = QStringLiteral("TRIM(L.SPCODE) <> '' AND L.SPQTY IS NOT NULL");
    const QString held = QStringLiteral(" INTO :T, :P, :E, :Q, :C DO SUSPEND;\n");
    QString stock;
    if (m.kind == BillKind::Transfer)
        stock = "  IF (W2 < W1) THEN FOR SELECT T, P, E, Q, C FROM HELD(:BC, :W2, 1)" + held +
                "  IF (W1 <> '') THEN FOR SELECT T, P, E, Q, C FROM HELD(:BC, :W1, 0)" + held +
                "  IF (W2 > W1) THEN FOR SELECT T, P, E, Q, C FROM HELD(:BC, :W2, 1)" + held;
    else
        stock = "  IF (W1 <> '') THEN FOR SELECT T, P, E, Q, C FROM HELD(:BC, :W1, 0)" + held;
    return QStringLiteral(
               "EXECUTE BLOCK (BC VARCHAR(1000) = :sCode, BT VARCHAR(1000) = :sType, MAN VARCHAR(1000) = :sMan)\n"
               "RETURNS (T SMALLINT, SH INTEGER, P INTEGER, E SMALLINT, Q NUMERIC(18,4), C NUMERIC(18,4), "
               "M NUMERIC(18,4))\n"
               "AS\n"
               // One warehouse's rows of the bill's products, in code order, each read with a lock.
               "DECLARE PROCEDURE HELD (BC VARCHAR(1000), W VARCHAR(1000), R SMALLINT)\n"
               "  RETURNS (T SMALLINT, P INTEGER, E SMALLINT, Q NUMERIC(18,4), C NUMERIC(18,4))\n"
               "AS\n"
               "  DECLARE K VARCHAR(1000);\n"
               "BEGIN\n"
               "  T = %1 + R;\n"
               "  FOR SELECT TRIM(L.SPCODE), MIN(L.SH) FROM %2 L WHERE L.BILLCODE = :BC AND %3\n"
               "      GROUP BY 1 ORDER BY 1 INTO :K, :P DO\n"
               "  BEGIN\n"
               "    E = 0; Q = NULL; C = NULL;\n"
               "    FOR SELECT SPQTY, SPPRICE FROM STOCKINFO WHERE CKNAME = :W AND SPCODE = :K WITH LOCK\n"
               "        INTO :Q, :C DO E = 1;\n"
               "    SUSPEND;\n"
               "  END\n"
               "END\n"
               "DECLARE W1 VARCHAR(1000);\n"
               "DECLARE W2 VARCHAR(1000);\n"
               "BEGIN\n"
               "  UPDATE %4 SET %5 WHERE BILLCODE = :BC%6%7;\n"
               "  IF (ROW_COUNT <> 1) THEN EXIT;\n"
               "  SELECT %8, %9 FROM %4 WHERE BILLCODE = :BC INTO :Q, :C, :W1, :W2;\n"
               "  T = %10; SH = 0;\n"
               "  IF (COALESCE(W1, '') = '') THEN SH = SH + %11;\n"
               "  IF (COALESCE(W2, '') = '') THEN SH = SH + %12;\n"
               "  IF (W1 = W2) THEN SH = SH + %13;\n"
               "  SUSPEND;\n"
               "  T = %14;\n"
               // A line's product is named by its first line (one pass and a hash join, not a
               // search per line: stock-take bills from a terminal run to thousands of lines).
               "  FOR SELECT L.SH, G.F, L.SPQTY, %15\n"
               "      FROM %2 L JOIN (SELECT TRIM(L.SPCODE) AS K, MIN(L.SH) AS F FROM %2 L\n"
               "                      WHERE L.BILLCODE = :BC AND %3 GROUP BY 1) G ON G.K = TRIM(L.SPCODE)\n"
               "      WHERE L.BILLCODE = :BC AND %3 ORDER BY L.SH\n"
               "      INTO :SH, :P, :Q, :C, :M DO SUSPEND;\n"
               "  SH = NULL; M = NULL;\n"
               "%16"
               "END")
        .arg(FirstStockRow)
        .arg(t.lines, moving, t.header, m.guardSet,
             t.billType.isEmpty() ? QString() : QStringLiteral(" AND BILLTYPE = :BT"), m.guardState,
             bus ? QStringLiteral("YSMONEY, GETEDMONEY")
                 : QStringLiteral("CAST(NULL AS NUMERIC(18,4)), CAST(NULL AS NUMERIC(18,4))"),
             warehouseColumns(m.kind))
        .arg(HeaderRow)
        .arg(kFirstMissing)
        .arg(kSecondMissing)
        .arg(kSameWarehouse)
        .arg(LineRow)
        .arg(cost, stock);
}

// One row to write, as fixed-width text: flags (1), the line whose product code and descriptive
// text the row takes (10), the new quantity (21) and cost (21, blank for none), the numbers in
// Decimal's exact four-place form. The rows of a block travel as one bound text parameter.
constexpr int kFlagsWidth = 1, kLineWidth = 10, kNumberWidth = 21;
constexpr int kRowWidth = kFlagsWidth + kLineWidth + 2 * kNumberWidth;

QString encodeRow(int flags, int line, Decimal quantity, const std::optional<Decimal>& price) {
    return QString::number(flags) + QString::number(line).rightJustified(kLineWidth) +
           quantity.toString().rightJustified(kNumberWidth) +
           (price ? price->toString() : QString()).rightJustified(kNumberWidth);
}

// Writes the rows of one block (flags: whether the row existed, whether it is the second
// warehouse's) and returns how many it wrote; on the first block also ISOVER when O is given.
QString writeSql(const StockMove& m) {
    const BillTables t = tablesOf(m.kind);
    const bool bus = m.kind == BillKind::Outbound || m.kind == BillKind::Inbound;
    return QStringLiteral(
               "EXECUTE BLOCK (BC VARCHAR(1000) = :sCode, O BOOLEAN = :bOver, "
               "D VARCHAR(%7) CHARACTER SET ASCII = :sRows)\n"
               "RETURNS (N INTEGER)\n"
               "AS\n"
               "DECLARE FUNCTION PUT (BC VARCHAR(1000), W VARCHAR(1000), S INTEGER, E SMALLINT, "
               "Q NUMERIC(18,4), P NUMERIC(18,4)) RETURNS INTEGER\n"
               "AS\n"
               "  DECLARE K VARCHAR(1000); DECLARE A VARCHAR(1000); DECLARE B VARCHAR(1000);\n"
               "  DECLARE D VARCHAR(1000); DECLARE F VARCHAR(1000); DECLARE G VARCHAR(1000);\n"
               "  DECLARE H VARCHAR(1000);\n"
               "BEGIN\n"
               "  SELECT TRIM(SPCODE), COALESCE(TRIM(SPNAME), ''), COALESCE(TRIM(SPKG), ''), "
               "COALESCE(TRIM(SPDW), ''),\n"
               "         COALESCE(TRIM(SPSN), ''), COALESCE(TRIM(SPPINPAI), ''), COALESCE(TRIM(SPCOLOR), '')\n"
               "    FROM %2 WHERE BILLCODE = :BC AND SH = :S INTO :K, :A, :B, :D, :F, :G, :H;\n"
               "  IF (E = 1) THEN\n"
               "    UPDATE STOCKINFO SET SPNAME = :A, SPKG = :B, SPDW = :D, SPSN = :F, SPPINPAI = :G, "
               "SPCOLOR = :H,\n"
               "           SPQTY = :Q, SPPRICE = :P WHERE CKNAME = :W AND SPCODE = :K;\n"
               "  ELSE\n"
               "    INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, "
               "SPQTY, SPPRICE)\n"
               "      VALUES (:W, :K, :A, :B, :D, :F, :G, :H, :Q, :P);\n"
               "  RETURN ROW_COUNT;\n"
               "END\n"
               "DECLARE W1 VARCHAR(1000);\n"
               "DECLARE W2 VARCHAR(1000);\n"
               "DECLARE I INTEGER = 1;\n"
               "DECLARE F SMALLINT;\n"
               "DECLARE S INTEGER;\n"
               "DECLARE Q NUMERIC(18,4);\n"
               "DECLARE P NUMERIC(18,4);\n"
               "DECLARE V VARCHAR(%6) CHARACTER SET ASCII;\n"
               "BEGIN\n"
               "  SELECT %3 FROM %4 WHERE BILLCODE = :BC INTO :W1, :W2;\n"
               "%5"
               "  N = 0;\n"
               "  WHILE (I < CHAR_LENGTH(D)) DO\n"
               "  BEGIN\n"
               "    F = CAST(SUBSTRING(D FROM I FOR %8) AS SMALLINT);\n"
               "    S = CAST(SUBSTRING(D FROM I + %8 FOR %9) AS INTEGER);\n"
               "    Q = CAST(SUBSTRING(D FROM I + %10 FOR %6) AS NUMERIC(18,4));\n"
               "    V = TRIM(SUBSTRING(D FROM I + %11 FOR %6));\n"
               "    P = NULL;\n"
               "    IF (V <> '') THEN P = CAST(V AS NUMERIC(18,4));\n"
               "    N = N + PUT(BC, IIF(BIN_AND(F, %12) = %12, W2, W1), S, BIN_AND(F, %13), Q, P);\n"
               "    I = I + %14;\n"
               "  END\n"
               "  SUSPEND;\n"
               "END")
        .arg(t.lines, warehouseColumns(m.kind), t.header,
             bus ? QStringLiteral("  IF (O IS NOT NULL) THEN UPDATE %1 SET ISOVER = :O WHERE BILLCODE = :BC;\n")
                       .arg(t.header)
                 : QString())
        .arg(kNumberWidth)
        .arg(kStockBatchRows * kRowWidth)
        .arg(kFlagsWidth)
        .arg(kLineWidth)
        .arg(kFlagsWidth + kLineWidth)
        .arg(kFlagsWidth + kLineWidth + kNumberWidth)
        .arg(kSecondRow)
        .arg(kExisted)
        .arg(kRowWidth);
}

struct Slot {
    StockState state;
    bool existed = false;
    int lastLine = -1; // the last line that moved the row: its text goes to the row
};

struct Line {
    int sh = 0, product = 0;
    StockLine values;
};

// What the read answered: the header's flags and amounts, the moving lines in line order, and the
// stock rows by (warehouse, product) with their lock order.
struct Answer {
    int flags = 0;
    Decimal receivable, received;
    QVector<Line> lines;
    QVector<QPair<int, int>> order;
    QHash<QPair<int, int>, Slot> slots;
};

// Turns the guard and reads; false when the guard changed no row.
bool readMove(db::Connection& conn, const StockMove& m, Answer& a) {
    db::Query q(conn);
    q.prepare(readSql(m));
    q.bindValue(QStringLiteral("sCode"), m.billCode.trimmed());
    q.bindValue(QStringLiteral("sType"), tablesOf(m.kind).billType);
    q.bindValue(QStringLiteral("sMan"), m.man);
    q.exec();
    bool any = false;
    while (q.next()) {
        any = true;
        const int kind = q.value(0).toInt();
        if (kind == HeaderRow) {
            a.flags = q.value(1).toInt();
            a.receivable = decOf(q.value(4));
            a.received = decOf(q.value(5));
        } else if (kind == LineRow) {
            Line l;
            l.sh = q.value(1).toInt();
            l.product = q.value(2).toInt();
            l.values.quantity = decOf(q.value(4));
            l.values.unitCost = decOf(q.value(5));
            l.values.amount = decOf(q.value(6));
            a.lines.append(l);
        } else {
            const QPair<int, int> key{kind - FirstStockRow, q.value(2).toInt()};
            Slot s;
            s.existed = s.state.exists = q.value(3).toInt() == 1;
            if (s.existed) {
                s.state.quantity = decOf(q.value(4));
                if (!q.value(5).isNull()) s.state.price = Decimal::fromVariant(q.value(5));
            }
            a.order.append(key);
            a.slots.insert(key, s);
        }
    }
    q.close();
    return any;
}

// Applies the lines in line order to the rows' states with the stock rule; the rows to write.
QStringList applyRule(const StockMove& m, Answer& a) {
    const QString code = m.billCode.trimmed();
    const std::vector<StockRow> rows = stockRows(m.kind);
    if (!a.lines.isEmpty()) {
        bool missing = a.flags & kFirstMissing;
        for (StockRow row : rows)
            if (warehouseOf(row) == 1 && (a.flags & kSecondMissing)) missing = true;
        if (missing) throw db::DbError(QStringLiteral("单据%1没有填写仓库，不能更改库存。").arg(code));
    }
    // A transfer within one warehouse moves the same row twice.
    auto slotOf = [&](StockRow row, int product) -> Slot& {
        const int w = (a.flags & kSameWarehouse) ? 0 : warehouseOf(row);
        auto it = a.slots.find({w, product});
        if (it == a.slots.end()) throw db::DbError(QStringLiteral("单据%1的库存记录未能读取。").arg(code));
        return *it;
    };
    for (const Line& l : a.lines)
        for (StockRow row : rows) {
            Slot& s = slotOf(row, l.product);
            s.state = cl::moveStock(m.kind, row, m.direction, l.values, s.state);
            s.lastLine = l.sh;
        }
    QStringList writes;
    for (const auto& key : a.order) {
        const Slot& s = a.slots[key];
        if (s.lastLine < 0) continue; // not moved (cannot happen: every product has a line)
        writes << encodeRow((key.first == 1 ? kSecondRow : 0) | (s.existed ? kExisted : 0), s.lastLine,
                            s.state.quantity, s.state.price);
    }
    return writes;
}

// Writes the rows, kStockBatchRows a request, all through one prepared statement; the first
// request also writes ISOVER when `settled` is given.
void writeRows(db::Connection& conn, const StockMove& m, const QStringList& writes, const QVariant& settled) {
    const QString code = m.billCode.trimmed();
    db::Query w(conn);
    w.prepare(writeSql(m));
    for (int first = 0; first == 0 || first < writes.size(); first += kStockBatchRows) {
        const QStringList block = writes.mid(first, kStockBatchRows);
        w.bindValue(QStringLiteral("sCode"), code);
        w.bindValue(QStringLiteral("bOver"), first == 0 ? settled : QVariant());
        w.bindValue(QStringLiteral("sRows"), block.join(QString()));
        w.exec();
        const int written = w.next() ? w.value(0).toInt() : -1;
        w.close();
        if (written != block.size())
            throw db::DbError(QStringLiteral("库存记录写入失败：单据%1应写入%2行，实际写入%3行。")
                                  .arg(code)
                                  .arg(block.size())
                                  .arg(written));
    }
}

} // namespace

bool applyStockMove(db::Connection& conn, const StockMove& m) {
    Answer a;
    if (!readMove(conn, m, a)) return false;
    if (m.refuseShortfall) {
        QVector<StockShortage> shortages = billShortages(conn, m.kind, m.billCode);
        if (!shortages.isEmpty()) throw StockShortfall(std::move(shortages));
    }
    const QStringList writes = applyRule(m, a);
    if (writes.isEmpty() && !m.settle) return true;
    writeRows(conn, m, writes, m.settle ? QVariant(a.receivable == a.received) : QVariant());
    return true;
}

} // namespace cl::bills
