#pragma once
// A bill's header and lines written in a few requests, whatever the number of lines.
//
// The rows travel in blocks: one bound parameter of one prepared EXECUTE BLOCK carries as many
// rows as fit into kLineBatchBytes bytes, each value as its length and its text, and the block
// takes them apart on the server and writes each row, so a 200-line bill is one or two
// executions instead of one insert per line. Each row updates the stored line with its number
// (SH) or is inserted when there is none; the header and the lines to delete travel first in the
// same stream. The statement's text grows with the columns, not with the rows, so the server
// compiles it quickly and describes two parameters only. Values arrive exactly: numbers as
// Decimal's text, text as its UTF-8 bytes, NULL as NULL; the server converts each to its
// column's type.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace cl::db {
class Connection;
}

namespace cl::bills {

// Bytes of rows one execution carries (its parameter stays under the 32 KiB of a VARCHAR).
constexpr int kLineBatchBytes = 32000;

struct LineBatchColumn {
    QString name;
    bool text = false; // CHAR or VARCHAR: its text arrives as UTF-8 bytes
};

struct LineBatchRow {
    int sh = 0;
    QVector<QVariant> values; // one per column, in the columns' order
};

// The bill's header, written by the first execution before any line: inserted, or (with a
// condition) updated where BILLCODE is the bill's and the condition holds.
struct HeaderWrite {
    QString table; // empty: no header to write
    QVector<LineBatchColumn> columns;
    QVector<QVariant> values;
    QString condition; // e.g. " AND ISSH IS DISTINCT FROM TRUE"; empty: insert
};

class LineBatch {
public:
    LineBatch(QString table, QString billCode, QVector<LineBatchColumn> columns);

    // Writes the header, the rows (update by SH, else insert) and deletes the lines numbered
    // `deletes`, in the connection's unit of work. False when the header's update found no row in
    // its condition (nothing was written). Throws db::DbError when a row was not written.
    bool write(db::Connection& conn, const QVector<LineBatchRow>& rows, const QVector<int>& deletes,
               const HeaderWrite& header = {}) const;

private:
    QString sql(const HeaderWrite& header) const;

    QString m_table, m_code;
    QVector<LineBatchColumn> m_columns;
};

} // namespace cl::bills
