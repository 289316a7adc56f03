/*
 * Builds the byte stream and the single EXECUTE BLOCK that write a bill's header, deleted line
 * numbers and lines. write() encodes the header row first, then one delete row per number, then
 * one row per line, and cuts the stream into blocks of at most kLineBatchBytes at row boundaries.
 * It then runs sql()'s statement once per block, binding the bill number and the block. The
 * statement text depends only on the columns, so one prepared statement serves every block; each
 * execution answers how many line rows it stored, or -1 when the guarded header update matched no
 * row.
 */
#include "data/bills/LineBatch.h"

#include "core/Decimal.h"
#include "data/driver/FbDatabase.h"

#include <QDate>
#include <QDateTime>

namespace cl::bills {

namespace {

// A row in the stream: its kind (1 digit), its line number (10), then for a written line or the
// header each value as its length in bytes (5 digits; kNull for NULL) followed by its UTF-8 bytes.
constexpr int kKindWidth = 1, kNumberWidth = 10, kLengthWidth = 5;
// A row is never longer than kLineBatchBytes (32000), so no real length reaches 99999, and the
// server can test M = 99999 for NULL without ambiguity.
constexpr int kNull = 99999; // longer than any stream, so never a real length
constexpr char kWrite = '1', kDelete = '0', kHeader = '2';

// Right-justifies the digits in spaces, e.g. fixed(42, 10) is eight spaces then "42"; the server
// casts the padded field back to an integer.
QByteArray fixed(qint64 n, int width) {
    return QByteArray::number(n).rightJustified(width, ' ');
}

// A value as the text the server converts back to its column's type.
QByteArray textOf(const QVariant& v) {
    // Decimal is a user type, so it is handled before the switch; its own text carries the number
    // exactly.
    if (v.userType() == qMetaTypeId<Decimal>()) return v.value<Decimal>().toString().toUtf8();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? "TRUE" : "FALSE";
    case QMetaType::QDate:
        // ISO dates and the millisecond timestamp form are texts the server converts back to DATE
        // and TIMESTAMP.
        return v.toDate().toString(Qt::ISODate).toUtf8();
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toUtf8();
    case QMetaType::QByteArray:
        // Bytes go into the stream as they are, without re-encoding.
        return v.toByteArray();
    default:
        return v.toString().toUtf8();
    }
}

// Example: sh 3 with values {"AB", NULL} over two columns gives "1", then nine spaces and "3",
// then "    2AB", then "99999". Columns past the end of row.values get a default QVariant.
QByteArray encodeWrite(char kind, const LineBatchRow& row, int columns) {
    QByteArray out = kind + fixed(row.sh, kNumberWidth);
    for (int c = 0; c < columns; ++c) {
        const QVariant v = c < row.values.size() ? row.values[c] : QVariant();
        if (db::isSqlNull(v)) {
            out += fixed(kNull, kLengthWidth);
            continue;
        }
        const QByteArray text = textOf(v);
        // The length counts UTF-8 bytes, not characters, because the server cuts the OCTETS
        // parameter by bytes with SUBSTRING ... FOR M.
        out += fixed(text.size(), kLengthWidth) + text;
    }
    return out;
}

} // namespace

// The number is trimmed once here, so every block binds the same BILLCODE.
LineBatch::LineBatch(QString table, QString billCode, QVector<LineBatchColumn> columns)
    : m_table(std::move(table)), m_code(billCode.trimmed()), m_columns(std::move(columns)) {}

namespace {

// Declarations of the variables V<prefix><n> of the columns, typed as their columns.
QString variables(const QString& prefix, const QString& table, const QVector<LineBatchColumn>& columns) {
    // Each local variable is TYPE OF COLUMN, so assigning it the value's text converts it to the
    // column's own type. The prefix "H" keeps the header's variables apart from the line's.
    QString out;
    for (int c = 0; c < columns.size(); ++c)
        out += QStringLiteral("DECLARE V%1%2 TYPE OF COLUMN %3.%4;\n").arg(prefix).arg(c).arg(table, columns[c].name);
    return out;
}

// Takes the values of one row from the stream R at I into the variables V<prefix><n>.
QString takeValues(const QString& prefix, const QVector<LineBatchColumn>& columns) {
    QString out;
    // For each column the generated code reads the 5-byte length into M and moves past it. It then
    // sets NULL on the marker, or takes M bytes and moves past them. Text columns are cast to
    // UNICODE_FSS so the octets are read as UTF-8 characters.
    const QString piece = QStringLiteral("SUBSTRING(R FROM I FOR M)");
    for (int c = 0; c < columns.size(); ++c)
        out += QStringLiteral("      M = CAST(SUBSTRING(R FROM I FOR %1) AS INTEGER); I = I + %1;\n"
                              "      IF (M = %2) THEN V%3%4 = NULL; ELSE BEGIN V%3%4 = %5; I = I + M; END\n")
                   .arg(kLengthWidth)
                   .arg(kNull)
                   .arg(prefix)
                   .arg(c)
                   .arg(columns[c].text ? "CAST(" + piece + " AS VARCHAR(8191) CHARACTER SET UNICODE_FSS)" : piece);
    return out;
}

// The header's insert or guarded update from its variables VH<n>.
QString headerStatement(const HeaderWrite& h) {
    // BILLCODE is always the first column, bound from the block's BC parameter.
    QStringList cols{"BILLCODE"}, values{":BC"}, sets;
    for (int c = 0; c < h.columns.size(); ++c) {
        cols << h.columns[c].name;
        values << QStringLiteral(":VH%1").arg(c);
        sets << QStringLiteral("%1 = :VH%2").arg(h.columns[c].name).arg(c);
    }
    // Without a condition the header is inserted.
    if (h.condition.isEmpty())
        return QStringLiteral("      INSERT INTO %1 (%2) VALUES (%3);\n")
            .arg(h.table, cols.join(", "), values.join(", "));
    // When the guarded update does not hit exactly one row, N = -1 is returned at once, and EXIT
    // leaves the block before any later row of the stream. With no columns given, "BILLCODE = :BC"
    // keeps the UPDATE valid while still testing the condition.
    return QStringLiteral("      UPDATE %1 SET %2 WHERE BILLCODE = :BC%3;\n"
                          "      IF (ROW_COUNT <> 1) THEN BEGIN N = -1; SUSPEND; EXIT; END\n")
        .arg(h.table, sets.isEmpty() ? QStringLiteral("BILLCODE = :BC") : sets.join(", "), h.condition);
}

} // namespace

// PUT updates the line by (BILLCODE, SH) and inserts it when no row matched; its result adds to N.
// Only written lines count: deletes and the header add nothing. The statement has just two
// parameters, BC and R.
QString LineBatch::sql(const HeaderWrite& header) const {
    QStringList putParams{"BC VARCHAR(1000)", "S INTEGER"}, sets, cols{"BILLCODE", "SH"}, values{":BC", ":S"},
        args{"BC", "S"};
    for (int c = 0; c < m_columns.size(); ++c) {
        putParams << QStringLiteral("C%1 TYPE OF COLUMN %2.%3").arg(c).arg(m_table, m_columns[c].name);
        sets << QStringLiteral("%1 = :C%2").arg(m_columns[c].name).arg(c);
        cols << m_columns[c].name;
        values << QStringLiteral(":C%1").arg(c);
        args << QStringLiteral("V%1").arg(c);
    }
    const bool hasHeader = !header.table.isEmpty();
    // With no columns, "SH = :S" keeps the UPDATE valid, and it then only tests whether the line
    // exists.
    const QString set = sets.isEmpty() ? QStringLiteral("SH = :S") : sets.join(", ");
    // Each pass reads the kind (1 byte) and the line number (10 bytes), then runs a delete, a line
    // write or the header branch. The header branch is generated only when a header table is
    // given.
    return QStringLiteral("EXECUTE BLOCK (BC VARCHAR(1000) = ?, R VARCHAR(%1) CHARACTER SET OCTETS = ?)\n"
                          "RETURNS (N INTEGER)\n"
                          "AS\n"
                          "DECLARE FUNCTION PUT (%2) RETURNS INTEGER\n"
                          "AS\n"
                          "BEGIN\n"
                          "  UPDATE %3 SET %4 WHERE BILLCODE = :BC AND SH = :S;\n"
                          "  IF (ROW_COUNT = 1) THEN RETURN 1;\n"
                          "  INSERT INTO %3 (%5) VALUES (%6);\n"
                          "  RETURN ROW_COUNT;\n"
                          "END\n"
                          "DECLARE I INTEGER = 1;\n"
                          "DECLARE K SMALLINT;\n"
                          "DECLARE M INTEGER;\n"
                          "DECLARE S INTEGER;\n"
                          "%7"
                          "BEGIN\n"
                          "  N = 0;\n"
                          "  WHILE (I < OCTET_LENGTH(R)) DO\n"
                          "  BEGIN\n"
                          "    K = CAST(SUBSTRING(R FROM I FOR %8) AS SMALLINT);\n"
                          "    S = CAST(SUBSTRING(R FROM I + %8 FOR %9) AS INTEGER);\n"
                          "    I = I + %8 + %9;\n"
                          "    IF (K = %10) THEN\n"
                          "      DELETE FROM %3 WHERE BILLCODE = :BC AND SH = :S;\n"
                          "    ELSE IF (K = %11) THEN\n"
                          "    BEGIN\n"
                          "%12"
                          "      N = N + PUT(%13);\n"
                          "    END\n"
                          "%14"
                          "  END\n"
                          "  SUSPEND;\n"
                          "END")
        .arg(kLineBatchBytes)
        .arg(putParams.join(", "), m_table, set, cols.join(", "), values.join(", "),
             variables(QString(), m_table, m_columns) +
                 (hasHeader ? variables(QStringLiteral("H"), header.table, header.columns) : QString()))
        .arg(kKindWidth)
        .arg(kNumberWidth)
        .arg(QChar(kDelete))
        .arg(QChar(kWrite))
        .arg(takeValues(QString(), m_columns), args.join(", "),
             hasHeader ? QStringLiteral("    ELSE\n    BEGIN\n") + takeValues(QStringLiteral("H"), header.columns) +
                             headerStatement(header) + QStringLiteral("    END\n")
                       : QString());
}

bool LineBatch::write(db::Connection& conn, const QVector<LineBatchRow>& rows, const QVector<int>& deletes,
                      const HeaderWrite& header) const {
    // The stream, cut into blocks at row boundaries.
    QVector<QByteArray> blocks{QByteArray()};
    QVector<int> written{0};
    // A single row larger than a block is refused before anything is sent. A row that would
    // overflow the current block starts a new one, and only line rows count toward that block's
    // expected N.
    auto add = [&](const QByteArray& row, bool counts, int sh) {
        if (row.size() > kLineBatchBytes)
            throw db::DbError(QStringLiteral("单据明细（序号%1）的内容过长，单据未保存。").arg(sh));
        if (blocks.last().size() + row.size() > kLineBatchBytes) {
            blocks.append(QByteArray());
            written.append(0);
        }
        blocks.last() += row;
        if (counts) ++written.last();
    };
    // The header goes first, so its guard runs before any delete or line of the first block.
    if (!header.table.isEmpty()) {
        LineBatchRow h;
        h.values = header.values;
        add(encodeWrite(kHeader, h, header.columns.size()), false, 0);
    }
    for (int sh : deletes)
        add(kDelete + fixed(sh, kNumberWidth), false, sh);
    for (const LineBatchRow& r : rows)
        add(encodeWrite(kWrite, r, m_columns.size()), true, r.sh);
    // An empty first block means no header, deletes or lines, so there is nothing to send.
    if (blocks.first().isEmpty()) return true;

    // The statement is prepared once and rebound for each block.
    db::Query q(conn);
    q.prepare(sql(header));
    for (int b = 0; b < blocks.size(); ++b) {
        q.bindValue(0, m_code);
        q.bindValue(1, blocks[b]);
        q.exec();
        // A missing answer row counts as -1.
        const int n = q.next() ? q.value(0).toInt() : -1;
        q.close();
        // -1 from the first block with a guard means the header update found no row. Because the
        // header was that block's first row, nothing was written, so false is returned. Any other
        // mismatch throws.
        if (n == -1 && b == 0 && !header.condition.isEmpty()) return false;
        if (n != written[b])
            throw db::DbError(QStringLiteral("单据明细写入的行数（%1）与要保存的行数（%2）不符，单据未保存。")
                                  .arg(n)
                                  .arg(written[b]));
    }
    return true;
}

} // namespace cl::bills
