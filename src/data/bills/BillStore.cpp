/*
 * Reads and writes the header and line tables of the four bill kinds and carries out their state
 * changes: saving new and edited drafts, deleting drafts and lines, auditing and cancelling
 * audits, marking printed, finding a bill's kind, and comparing stored stock with stock recomputed
 * from bills. Each write runs its whole unit of work inside retrying, which starts it again when
 * the database reports a conflict. A guarded statement on ISSH decides whether the bill is in the
 * needed state, and when the guard takes no row, refuse reads the header again to throw a
 * missing-bill or wrong-state message. Line values pass between columns and BillLine members
 * through lineColumns, lineValue and setLineValue; every other column travels in the line's extra
 * map.
 */
#include "data/bills/BillStore.h"

#include "core/Common.h"
#include "data/driver/FbDatabase.h"
#include "data/UnitDm.h"
#include "data/bills/LineBatch.h"
#include "data/bills/StockBatch.h"
#include "data/bills/TableLayouts.h"
#include "data/queries/StockQueries.h"

#include <QMap>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

namespace cl::bills {

namespace {

// Passed to refuse as an int; OpCancel has no case of its own there and takes the default branch.
enum Operation { OpSaveEdited, OpAudit, OpCancel, OpDelete };

const QString kBillMissing = QStringLiteral("单据不存在，原因：没保存或已被删除。");

QVariant dec(Decimal d) {
    return QVariant::fromValue(d);
}
// A NULL column reads as a default-constructed Decimal instead of going through fromVariant.
Decimal decOf(const QVariant& v) {
    return v.isNull() ? Decimal() : Decimal::fromVariant(v);
}
// Text read back is trimmed, so padding never reaches BillLine members, extra values or the stock
// keys.
QString textOf(const QVariant& v) {
    return v.toString().trimmed();
}

// Header columns the store writes itself.
const QStringList& storeColumns() {
    // saveNew and saveEdited drop these names from the caller's header and set the ones they need
    // themselves, so a caller cannot supply them.
    static const QStringList cols = {"BILLCODE",  "BILLTYPE", "ISSH",   "SHMAN",  "OPERMAN",
                                     "INPUTDATE", "LASTDATE", "ISOVER", "ISPRINT"};
    return cols;
}

// The line columns with a member in BillLine, per kind, after BILLCODE and SH.
QStringList lineColumns(BillKind kind) {
    // writeBill builds both each row's values and the batch's columns from this one list in this
    // order, which keeps the two aligned.
    QStringList cols = {"SPCODE", "SPNAME", "SPKG", "SPDW", "SPSN", "SPPINPAI", "SPCOLOR", "SPNOTE"};
    switch (kind) {
    case BillKind::Outbound:
    case BillKind::Inbound:
        cols << "SPPRICE"
             << "SPQTY"
             << "JK"
             << "JKPRICE"
             << "SPMONEY"
             << "SPINPRICE"
             << "SPINMONEY";
        break;
    case BillKind::Transfer:
        cols << "SPPRICE"
             << "SPQTY"
             << "SPMONEY";
        break;
    // A stock take's line table may hold columns such as SPPRICE that are not listed here; load
    // then puts them in extra, and writeBill accepts them back as extra columns.
    case BillKind::StockTake:
        cols << "SPQTY";
        break;
    }
    return cols;
}

QVariant lineValue(const BillLine& l, const QString& col) {
    if (col == QLatin1String("SPCODE")) return l.spCode.trimmed();
    if (col == QLatin1String("SPNAME")) return l.spName.trimmed();
    if (col == QLatin1String("SPKG")) return l.spKg.trimmed();
    if (col == QLatin1String("SPDW")) return l.spDw.trimmed();
    if (col == QLatin1String("SPSN")) return l.spSn.trimmed();
    if (col == QLatin1String("SPPINPAI")) return l.spPinPai.trimmed();
    if (col == QLatin1String("SPCOLOR")) return l.spColor.trimmed();
    if (col == QLatin1String("SPNOTE")) return l.spNote.trimmed();
    if (col == QLatin1String("SPPRICE")) return dec(l.spPrice);
    if (col == QLatin1String("SPQTY")) return dec(l.spQty);
    if (col == QLatin1String("JK")) return dec(l.jk);
    if (col == QLatin1String("JKPRICE")) return dec(l.jkPrice);
    if (col == QLatin1String("SPMONEY")) return dec(l.spMoney);
    if (col == QLatin1String("SPINPRICE")) return dec(l.spInPrice);
    if (col == QLatin1String("SPINMONEY")) return dec(l.spInMoney);
    // A column with no BillLine member gives an empty QVariant.
    return {};
}

// Unknown column names are ignored without an error.
void setLineValue(BillLine& l, const QString& col, const QVariant& v) {
    if (col == QLatin1String("SPCODE"))
        l.spCode = textOf(v);
    else if (col == QLatin1String("SPNAME"))
        l.spName = textOf(v);
    else if (col == QLatin1String("SPKG"))
        l.spKg = textOf(v);
    else if (col == QLatin1String("SPDW"))
        l.spDw = textOf(v);
    else if (col == QLatin1String("SPSN"))
        l.spSn = textOf(v);
    else if (col == QLatin1String("SPPINPAI"))
        l.spPinPai = textOf(v);
    else if (col == QLatin1String("SPCOLOR"))
        l.spColor = textOf(v);
    else if (col == QLatin1String("SPNOTE"))
        l.spNote = textOf(v);
    else if (col == QLatin1String("SPPRICE"))
        l.spPrice = decOf(v);
    else if (col == QLatin1String("SPQTY"))
        l.spQty = decOf(v);
    else if (col == QLatin1String("JK"))
        l.jk = decOf(v);
    else if (col == QLatin1String("JKPRICE"))
        l.jkPrice = decOf(v);
    else if (col == QLatin1String("SPMONEY"))
        l.spMoney = decOf(v);
    else if (col == QLatin1String("SPINPRICE"))
        l.spInPrice = decOf(v);
    else if (col == QLatin1String("SPINMONEY"))
        l.spInMoney = decOf(v);
}

bool isBusBill(BillKind kind) {
    return kind == BillKind::Outbound || kind == BillKind::Inbound;
}

// " WHERE BILLCODE=:sCode" and, for the shared table, the kind's BILLTYPE.
QString keyCondition(const BillTables& t) {
    // Must be paired with bindKey: the sType placeholder appears only when the kind has a
    // BILLTYPE, and bindKey binds it under the same test.
    QString w = QStringLiteral(" WHERE BILLCODE=:sCode");
    if (!t.billType.isEmpty()) w += QStringLiteral(" AND BILLTYPE=:sType");
    return w;
}
void bindKey(db::Query& q, const BillTables& t, const QString& billCode) {
    q.bindValue(QStringLiteral("sCode"), billCode.trimmed());
    if (!t.billType.isEmpty()) q.bindValue(QStringLiteral("sType"), t.billType);
}

// An unaudited bill's ISSH is false; a row written by other means may hold NULL, which counts
// as unaudited as well.
const char kUnaudited[] = " AND ISSH IS DISTINCT FROM TRUE";
const char kAudited[] = " AND ISSH=TRUE";

} // namespace

// Outbound and inbound share one header table and one line table and are told apart by BILLTYPE.
// Transfer and stock take have tables of their own and an empty billType, which keyCondition,
// holdDraft, deleteDraft and writeBill read as no BILLTYPE filter.
BillTables tablesOf(BillKind kind) {
    switch (kind) {
    case BillKind::Outbound:
        return {"BUSBILL", "BUSBILL_2", "CK.", "CK"};
    case BillKind::Inbound:
        return {"BUSBILL", "BUSBILL_2", "RK.", "RK"};
    case BillKind::Transfer:
        return {"DBBILL", "DBBILL_2", "DB.", {}};
    case BillKind::StockTake:
        return {"PDBILL", "PDBILL_2", "PD.", {}};
    }
    // An out-of-range kind gets empty table names.
    return {};
}

BillStateChanged::BillStateChanged(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

BillStore::BillStore(Tdm& dm) : m_dm(dm) {}

// ---------------------------------------------------------------- helpers

void BillStore::checkColumns(const QString& table, const QStringList& names) {
    // Throws on the first requested name the table does not have, so writes stop before any SQL
    // names an unknown column.
    const QStringList cols = tableLayout(m_dm.conn(), table, names).columns;
    for (const QString& n : names)
        if (!cols.contains(n)) throw db::DbError(QStringLiteral("数据表%1没有字段：%2").arg(table, n));
}

void BillStore::retrying(bool uniqueIsConflict, const std::function<void()>& work) {
    // At least one attempt is made even when m_attempts is zero or negative.
    const int attempts = std::max(1, m_attempts);
    for (int attempt = 1;; ++attempt) {
        try {
            work();
            return;
        } catch (const db::DbError& e) {
            // Unique-key violations count as conflicts only when the caller asks; saveNew and
            // audit do, and the other operations rethrow them at once.
            const bool conflict = e.isConflict() || (uniqueIsConflict && e.isUniqueViolation());
            if (!conflict) throw;
            // The final error keeps the SQL and GDS codes of the last failure and names the
            // attempt count.
            if (attempt >= attempts)
                throw db::DbError(QStringLiteral("其他用户正在同时修改相同的单据或库存，已重试%1次仍未完成，"
                                                 "本次操作未作任何更改，请稍后再试。（%2）")
                                      .arg(attempts)
                                      .arg(e.message()),
                                  e.sqlCode(), e.gdsCode());
            // A member counter that grows across every call on this store and is not reset here.
            ++m_retries;
            // A short, growing, jittered pause lets the other client finish its transaction.
            QThread::msleep(quint32(QRandomGenerator::global()->bounded(5, 20) * attempt));
        }
    }
}

// Always throws. It runs after a guarded write took no row: a header that cannot be read gives the
// missing-bill message, and otherwise the message follows the operation. The ISSH value read is
// not inspected.
void BillStore::refuse(BillKind kind, const QString& billCode, int operation) {
    const BillTables t = tablesOf(kind);
    db::Query q(m_dm.conn());
    q.prepare("SELECT ISSH FROM " + t.header + keyCondition(t));
    bindKey(q, t, billCode);
    q.exec();
    if (!q.next()) {
        q.close();
        throw BillStateChanged(kBillMissing);
    }
    q.close();
    switch (operation) {
    case OpSaveEdited:
        throw BillStateChanged(QStringLiteral("已审核的单据不能修改，请点击去审后再修改。"));
    case OpDelete:
        throw BillStateChanged(QStringLiteral("单据已审核不能删除，请点击去审后再删除。"));
    case OpAudit:
        throw BillStateChanged(
            QStringLiteral("单据已经处于审核状态，不需执行此操作。可能已被其他用户审核，请刷新后查看。"));
    default:
        throw BillStateChanged(
            QStringLiteral("单据已经处于未审核状态，不需执行此操作。可能已被其他用户去审，请刷新后查看。"));
    }
}

// True only for kinds that issue stock, when shortfalls were not allowed on this store and the
// session setting iStockTip is on.
bool BillStore::checksShortfall(BillKind kind) const {
    return issuesStock(kind) && !m_shortfallAllowed && m_dm.settings().iStockTip;
}

void BillStore::refuseShortfall(BillKind kind, const QString& billCode) {
    if (!checksShortfall(kind)) return;
    // Runs after the lines are written and inside the same transaction, so a shortfall throws
    // before the caller's commit.
    QVector<StockShortage> shortages = billShortages(m_dm.conn(), kind, billCode);
    if (!shortages.isEmpty()) throw StockShortfall(std::move(shortages));
}

// Returns false as soon as a LineBatch write reports failure, and later groups are then not
// written.
bool BillStore::writeBill(BillKind kind, const QString& billCode, const QVector<BillLine>& lines,
                          const QVector<int>& deletes, const QVariantMap& header, bool update) {
    const BillTables t = tablesOf(kind);
    const QStringList fixed = lineColumns(kind);
    // Lines carrying the same extra columns go together: a stored line keeps the columns its
    // line does not carry, a new one stores NULL there.
    QMap<QStringList, QVector<LineBatchRow>> groups;
    QSet<int> numbers;
    for (const BillLine& l : lines) {
        // A repeated line number throws before anything is written.
        if (numbers.contains(l.sh)) throw db::DbError(QStringLiteral("单据明细的序号重复：%1").arg(l.sh));
        numbers.insert(l.sh);
        QMap<QString, QVariant> extra;
        for (auto it = l.extra.constBegin(); it != l.extra.constEnd(); ++it) {
            // Extra keys are trimmed and upper-cased; two keys differing only in case collapse,
            // and the later one in iteration order wins.
            const QString c = it.key().trimmed().toUpper();
            if (c == QLatin1String("BILLCODE") || c == QLatin1String("SH") || fixed.contains(c))
                throw db::DbError(QStringLiteral("单据明细的字段不能作为附加字段写入：") + c);
            extra.insert(c, it.value());
        }
        LineBatchRow row;
        row.sh = l.sh;
        for (const QString& c : fixed)
            row.values << lineValue(l, c);
        for (const QVariant& v : extra)
            row.values << v;
        // The key is the sorted list of extra names. For example, lines with {A}, {A, B} and no
        // extras form three groups, each written by its own LineBatch.
        groups[extra.keys()].append(row);
    }
    // With no lines, one empty group still carries the header and the deletions.
    if (groups.isEmpty()) groups.insert({}, {});
    // The header and the deletions go with the first group.
    HeaderWrite head;
    head.table = t.header;
    const QSet<QString> headerText = tableLayout(m_dm.conn(), t.header).text;
    for (auto it = header.constBegin(); it != header.constEnd(); ++it) {
        head.columns.append({it.key(), headerText.contains(it.key())});
        head.values << it.value();
    }
    // An edit updates the header only while it is unaudited and, for the shared table, of this
    // kind's BILLTYPE.
    if (update) {
        head.condition = QStringLiteral(" AND ISSH IS DISTINCT FROM TRUE");
        if (!t.billType.isEmpty()) head.condition += QStringLiteral(" AND BILLTYPE = '%1'").arg(t.billType);
    }
    QVector<int> gone = deletes;
    // Groups come in key order, with the group without extras first.
    for (auto it = groups.constBegin(); it != groups.constEnd(); ++it) {
        // Checked per group, so a missing extra column throws before that group's batch runs.
        checkColumns(t.lines, it.key());
        const QSet<QString> text = tableLayout(m_dm.conn(), t.lines, it.key()).text;
        QVector<LineBatchColumn> cols;
        for (const QString& c : fixed + it.key())
            cols.append({c, text.contains(c)});
        if (!LineBatch(t.lines, billCode, cols).write(m_dm.conn(), *it, gone, head)) return false;
        // Cleared after the first batch, so deletions and the header write happen exactly once.
        gone.clear();
        head = HeaderWrite();
    }
    return true;
}

// ---------------------------------------------------------------- saving

QString BillStore::saveNew(Bill bill) {
    const BillTables t = tablesOf(bill.kind);
    QVariantMap header;
    for (auto it = bill.header.constBegin(); it != bill.header.constEnd(); ++it) {
        // Keys are normalised the same way as the store's own names, so a lower-case "isprint" is
        // dropped too.
        const QString c = it.key().trimmed().toUpper();
        if (!storeColumns().contains(c)) header.insert(c, it.value());
    }
    // The columns are checked once, before any transaction or retry.
    checkColumns(t.header, header.keys());
    const QString oper = m_dm.userName.trimmed();
    QString saved;
    // A number still taken after the fresh draws is a conflict like any other: the whole save
    // starts again, and when it keeps failing the user gets the conflict message, not the key's.
    retrying(true, [&] {
        // Each attempt gets a fresh unit of work; commit is reached only when every step before it
        // passed.
        db::UnitOfWork unit(m_dm.conn());
        // One stamp serves both INPUTDATE and LASTDATE.
        const QString stamp = nowStamp();
        QVariantMap values = header;
        values.insert("OPERMAN", oper);
        values.insert("INPUTDATE", stamp);
        values.insert("LASTDATE", stamp);
        values.insert("SHMAN", QString(""));
        values.insert("ISSH", false);
        values.insert("ISPRINT", false);
        // Only the shared table has ISOVER and BILLTYPE.
        if (isBusBill(bill.kind)) {
            values.insert("ISOVER", false);
            values.insert("BILLTYPE", t.billType);
        }
        // Codes come from GetBillCode with the kind's prefix, the bill is written under each
        // candidate, and m_attempts is passed along as the limit.
        const QString code = Tdm::insertWithFreshCode(
            [&] { return m_dm.GetBillCode(t.header, QStringLiteral("BILLCODE"), t.prefix); },
            [&](const QString& c) { writeBill(bill.kind, c, bill.lines, {}, values, false); }, m_attempts);
        // The stock check sees the lines just written; a shortfall throws before the commit.
        refuseShortfall(bill.kind, code);
        unit.commit();
        saved = code;
    });
    return saved;
}

void BillStore::saveEdited(const Bill& bill) {
    const BillTables t = tablesOf(bill.kind);
    const QString code = bill.billCode.trimmed();
    // An empty number is refused before any database work.
    if (code.isEmpty()) throw db::DbError(QStringLiteral("单据编号不能为空。"));
    QVariantMap header;
    for (auto it = bill.header.constBegin(); it != bill.header.constEnd(); ++it) {
        const QString c = it.key().trimmed().toUpper();
        if (!storeColumns().contains(c)) header.insert(c, it.value());
    }
    checkColumns(t.header, header.keys());
    const QString oper = m_dm.userName.trimmed();
    retrying(false, [&] {
        db::UnitOfWork unit(m_dm.conn());
        // The guard first: the draft is held for this transaction and its stored line numbers read.
        const QSet<int> stored = holdDraft(bill.kind, code);
        QVariantMap values = header;
        values.insert("OPERMAN", oper);
        values.insert("LASTDATE", nowStamp());
        // The guard already ensured ISSH is not true; the values are set explicitly, along with
        // ISOVER for the shared table.
        values.insert("ISSH", false);
        if (isBusBill(bill.kind)) values.insert("ISOVER", false);
        // Afterwards the stored lines are the given ones: the lines that exist are updated in
        // place (columns the bill does not carry keep their values), new ones inserted, and the
        // rows the operator emptied or deleted go.
        QVector<int> deletes;
        QSet<int> given;
        for (const BillLine& l : bill.lines)
            given.insert(l.sh);
        for (int sh : stored)
            if (!given.contains(sh)) deletes << sh;
        // QSet order is unspecified; sorting makes the delete list ascending.
        std::sort(deletes.begin(), deletes.end());
        // A false means the guarded write took no row, and refuse throws the reason.
        if (!writeBill(bill.kind, code, bill.lines, deletes, values, true)) refuse(bill.kind, code, OpSaveEdited);
        refuseShortfall(bill.kind, code);
        unit.commit();
    });
}

// One request holds the draft. The guarded header update touches LASTDATE and OPERMAN, and the
// block exits without rows unless exactly one header row changed. Otherwise it emits a marker row
// with T = 0, then one row with T = 1 per stored line number.
QSet<int> BillStore::holdDraft(BillKind kind, const QString& billCode) {
    const BillTables t = tablesOf(kind);
    db::Query q(m_dm.conn());
    q.prepare(QStringLiteral("EXECUTE BLOCK (BC VARCHAR(1000) = :sCode, BT VARCHAR(10) = :sType, "
                             "MAN VARCHAR(1000) = :sMan, NOW VARCHAR(1000) = :sNow)\n"
                             "RETURNS (T SMALLINT, SH INTEGER)\n"
                             "AS\n"
                             "BEGIN\n"
                             "  UPDATE %1 SET LASTDATE = :NOW, OPERMAN = :MAN WHERE BILLCODE = :BC%2\n"
                             "    AND ISSH IS DISTINCT FROM TRUE;\n"
                             "  IF (ROW_COUNT <> 1) THEN EXIT;\n"
                             "  T = 0; SUSPEND;\n"
                             "  T = 1;\n"
                             "  FOR SELECT SH FROM %3 WHERE BILLCODE = :BC INTO :SH DO SUSPEND;\n"
                             "END")
                  .arg(t.header, t.billType.isEmpty() ? QString() : QStringLiteral(" AND BILLTYPE = :BT"), t.lines));
    q.bindValue(QStringLiteral("sCode"), billCode);
    q.bindValue(QStringLiteral("sType"), t.billType);
    q.bindValue(QStringLiteral("sMan"), m_dm.userName.trimmed());
    q.bindValue(QStringLiteral("sNow"), nowStamp());
    q.exec();
    bool held = false;
    QSet<int> stored;
    // The marker row sets held; every other row adds its SH.
    while (q.next()) {
        if (q.value(0).toInt() == 0)
            held = true;
        else
            stored.insert(q.value(1).toInt());
    }
    q.close();
    // Without the marker the bill is missing or audited, and refuse throws.
    if (!held) refuse(kind, billCode, OpSaveEdited);
    return stored;
}

bool BillStore::deleteLine(BillKind kind, const QString& billCode, int sh) {
    const BillTables t = tablesOf(kind);
    const QString code = billCode.trimmed();
    bool deleted = false;
    retrying(false, [&] {
        db::UnitOfWork unit(m_dm.conn());
        // holdDraft throws for a bill that is not a draft; a line number that is not stored
        // returns false.
        if (!holdDraft(kind, code).contains(sh)) return; // nothing to delete: the header stays as it was
        db::Query del(m_dm.conn());
        deleted = del.exec("DELETE FROM " + t.lines + " WHERE BILLCODE=:sCode AND SH=:iSH",
                           {{"sCode", code}, {"iSH", sh}}) > 0;
        // Commits only when the delete took a row.
        if (deleted) unit.commit();
    });
    return deleted;
}

void BillStore::refuseRepeatedProducts(BillKind kind, const QString& billCode) {
    if (kind != BillKind::StockTake) return;
    const BillTables t = tablesOf(kind);
    db::Query q(m_dm.conn());
    q.exec("SELECT SPCODE, SPNAME, SH FROM " + t.lines + " WHERE BILLCODE=:sCode ORDER BY SH",
           {{"sCode", billCode}});
    QMap<QString, QStringList> lines; // product -> its line numbers
    QMap<QString, QString> names;
    QStringList order;
    while (q.next()) {
        const QString code = textOf(q.value(0));
        if (code.isEmpty()) continue;
        if (!lines.contains(code)) order << code;
        names.insert(code, textOf(q.value(1)));
        lines[code] << q.value(2).toString();
    }
    q.close();
    for (const QString& code : order) {
        if (lines[code].size() < 2) continue;
        throw db::DbError(QStringLiteral("商品【%1 %2】在本盘点单中出现了多次（序号%3），一个商品只能盘点一行，"
                                         "请合并后再审核。")
                              .arg(code, names.value(code), lines[code].join(QStringLiteral("、"))));
    }
}

void BillStore::deleteDraft(BillKind kind, const QString& billCode) {
    const BillTables t = tablesOf(kind);
    const QString code = billCode.trimmed();
    retrying(false, [&] {
        db::UnitOfWork unit(m_dm.conn());
        // One request: the guarded delete of the header and, when it took the header, the lines.
        db::Query q(m_dm.conn());
        // N is always returned. The lines are deleted only when the guarded header delete took
        // exactly one row, so an audited or missing bill keeps its lines.
        q.prepare("EXECUTE BLOCK (BC VARCHAR(1000) = :sCode, BT VARCHAR(1000) = :sType) RETURNS (N INTEGER) AS "
                  "BEGIN DELETE FROM " + t.header + " WHERE BILLCODE = :BC" +
                  (t.billType.isEmpty() ? QString() : QStringLiteral(" AND BILLTYPE = :BT")) + kUnaudited +
                  "; N = ROW_COUNT; IF (N = 1) THEN DELETE FROM " + t.lines +
                  " WHERE BILLCODE = :BC; SUSPEND; END");
        q.bindValue(QStringLiteral("sCode"), code);
        q.bindValue(QStringLiteral("sType"), t.billType);
        q.exec();
        const int deleted = q.next() ? q.value(0).toInt() : 0;
        q.close();
        // Any count other than one hands over to refuse, which throws.
        if (deleted != 1) refuse(kind, code, OpDelete);
        unit.commit();
    });
}

// ---------------------------------------------------------------- audit and cancel

void BillStore::audit(BillKind kind, const QString& billCode) {
    StockMove m;
    m.kind = kind;
    m.billCode = billCode.trimmed();
    m.direction = StockDirection::Audit;
    // The guard: only one client turns the flag, and it holds the header row from here on, so the
    // values read with it cannot change until this transaction ends.
    m.guardSet = QStringLiteral("ISSH=TRUE, SHMAN=:MAN");
    // Only a bill whose ISSH is not true can be audited.
    m.guardState = kUnaudited;
    m.man = m_dm.userName.trimmed();
    // Settled when the amount received equals the amount receivable, compared exactly (an empty
    // amount counts as 0).
    m.settle = isBusBill(kind);
    // Checked against the stock rows as the audit reads and locks them.
    m.refuseShortfall = checksShortfall(kind);
    // Unique violations are retried here as conflicts.
    retrying(true, [&] {
        db::UnitOfWork unit(m_dm.conn());
        if (!applyStockMove(m_dm.conn(), m)) refuse(kind, m.billCode, OpAudit);
        // Checked after the stock move and before the commit, so a repeated product throws and the
        // audit is not committed.
        refuseRepeatedProducts(kind, m.billCode);
        unit.commit();
    });
}

void BillStore::cancelAudit(BillKind kind, const QString& billCode) {
    StockMove m;
    m.kind = kind;
    m.billCode = billCode.trimmed();
    m.direction = StockDirection::Cancel;
    // Cancelling also clears ISOVER on the shared table, and the guard requires ISSH to be true.
    m.guardSet = QStringLiteral("ISSH=FALSE, SHMAN=:MAN") +
                 (isBusBill(kind) ? QStringLiteral(", ISOVER=FALSE") : QString());
    m.guardState = kAudited;
    m.man = m_dm.userName.trimmed();
    retrying(true, [&] {
        db::UnitOfWork unit(m_dm.conn());
        // OpCancel reaches refuse's default branch, the message for a bill already unaudited.
        if (!applyStockMove(m_dm.conn(), m)) refuse(kind, m.billCode, OpCancel);
        unit.commit();
    });
}

// ---------------------------------------------------------------- reading

bool BillStore::load(BillKind kind, const QString& billCode, Bill& bill) {
    const BillTables t = tablesOf(kind);
    const QString code = billCode.trimmed();
    db::Query h(m_dm.conn());
    h.prepare("SELECT * FROM " + t.header + keyCondition(t));
    bindKey(h, t, code);
    h.exec();
    if (!h.next()) {
        h.close();
        return false;
    }
    Bill b;
    b.kind = kind;
    for (int i = 0; i < h.columns().size(); ++i)
        b.header.insert(h.columns()[i].name.toUpper(), h.value(i));
    b.billCode = textOf(b.header.value("BILLCODE"));
    h.close();

    const QStringList fixed = lineColumns(kind);
    db::Query q(m_dm.conn());
    // Lines come back in SH order.
    q.exec("SELECT * FROM " + t.lines + " WHERE BILLCODE=:sCode ORDER BY SH", {{"sCode", code}});
    while (q.next()) {
        BillLine l;
        for (int i = 0; i < q.columns().size(); ++i) {
            const QString c = q.columns()[i].name.toUpper();
            const QVariant v = q.value(i);
            if (c == QLatin1String("BILLCODE")) continue;
            // BILLCODE is dropped, SH fills sh, listed columns fill members, and every other
            // column goes to extra, with string values trimmed.
            if (c == QLatin1String("SH"))
                l.sh = v.toInt();
            else if (fixed.contains(c))
                setLineValue(l, c, v);
            else
                l.extra.insert(c, v.userType() == QMetaType::QString ? QVariant(textOf(v)) : v);
        }
        b.lines.append(l);
    }
    q.close();
    // bill is assigned only on success; a missing bill leaves it unchanged.
    bill = b;
    return true;
}

bool BillStore::setPrinted(BillKind kind, const QString& billCode) {
    const BillTables t = tablesOf(kind);
    db::Query q(m_dm.conn());
    // Not guarded by ISSH; true when at least one row was updated.
    q.prepare("UPDATE " + t.header + " SET ISPRINT=TRUE" + keyCondition(t));
    bindKey(q, t, billCode);
    return q.exec() > 0;
}

bool BillStore::findKind(const QString& billCode, BillKind& kind) {
    const QString code = billCode.trimmed();
    db::Connection& conn = m_dm.conn();
    // The shared table is read first: CK and RK pick the kind, and any other BILLTYPE falls
    // through to the transfer and stock-take tables, checked in that order.
    const QVariant type = db::Query::scalar(
        conn, QStringLiteral("SELECT BILLTYPE FROM BUSBILL WHERE BILLCODE=:sCode"), {{"sCode", code}});
    const QString bt = type.toString().trimmed().toUpper();
    if (bt == QLatin1String("CK")) {
        kind = BillKind::Outbound;
        return true;
    }
    if (bt == QLatin1String("RK")) {
        kind = BillKind::Inbound;
        return true;
    }
    if (!db::Query::scalar(conn, QStringLiteral("SELECT 1 FROM DBBILL WHERE BILLCODE=:sCode"),
                           {{"sCode", code}})
             .isNull()) {
        kind = BillKind::Transfer;
        return true;
    }
    if (!db::Query::scalar(conn, QStringLiteral("SELECT 1 FROM PDBILL WHERE BILLCODE=:sCode"),
                           {{"sCode", code}})
             .isNull()) {
        kind = BillKind::StockTake;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- stock check

QVector<StockDifference> verifyStock(Tdm& dm) {
    // Net quantity of all audited bills per warehouse and product (the stock view's recompute).

    struct Pair {
        // stock and bills record which side saw the pair, so a pair on one side only compares
        // against a default Decimal on the other.
        Decimal stored, computed;
        bool stock = false, bills = false;
    };
    // Keyed as the stock rows are written: trimmed warehouse and product code.
    QMap<QPair<QString, QString>, Pair> all;
    db::Connection& conn = dm.conn();
    // Both reads run in one read-only transaction.
    db::Transaction tr(conn, db::Transaction::ReadOnly);
    {
        db::Query q(conn, tr);
        // Columns 0, 1 and 2 are read as warehouse, product and quantity, and rows with the same
        // key add up.
        q.exec(stock::recomputeQuantitiesSql());
        while (q.next()) {
            // Lines without a product move no stock.
            if (textOf(q.value(1)).isEmpty()) continue;
            Pair& p = all[{textOf(q.value(0)), textOf(q.value(1))}];
            p.computed += decOf(q.value(2));
            p.bills = true;
        }
        q.close();
    }
    {
        db::Query q(conn, tr);
        q.exec(QStringLiteral("SELECT CKNAME, SPCODE, SPQTY FROM STOCKINFO"));
        while (q.next()) {
            // Duplicate stock rows for one key are summed.
            Pair& p = all[{textOf(q.value(0)), textOf(q.value(1))}];
            p.stored += decOf(q.value(2));
            p.stock = true;
        }
        q.close();
    }
    tr.commit();

    QVector<StockDifference> out;
    for (auto it = all.constBegin(); it != all.constEnd(); ++it) {
        // Only unequal pairs are reported, in map order: by warehouse, then by product.
        if (it->stored == it->computed) continue;
        StockDifference d;
        d.ckName = it.key().first;
        d.spCode = it.key().second;
        d.stored = it->stored;
        d.computed = it->computed;
        d.storedExists = it->stock;
        out.append(d);
    }
    return out;
}

} // namespace cl::bills
