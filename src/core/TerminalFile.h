#pragma once
// Text files written by a stock-taking terminal (盘点机): one scanned product per line, its barcode
// and the counted quantity, separated by a comma or a tab. Pure: reading a file and the rules of
// the import window's two-column sheet; no widgets, no database.
//
// Reading. The file is taken whole (at most MaxBytes; a longer file is read up to the last line
// break before that size). Its encoding is detected: a UTF-8 or UTF-16 byte-order mark says so;
// otherwise text that is valid UTF-8 is UTF-8 and anything else is read as GBK, the code page
// such terminals write. CR LF and LF endings are both taken. Blank lines are skipped.
// A line is split into fields as ordinary delimited text: at the separator, and also at blanks
// and control characters; double quotes group a field ("a b" is one field, "" inside quotes is a
// quote); two separators in a row give an empty field.
//
// What stops the whole file (TerminalRead::error, nothing read): a file that cannot be opened, a
// NUL byte (a binary file, not text), bytes that are neither UTF-8 nor GBK. The message names the
// line where the problem was found.
//
// A malformed line does not stop the read. A line without a second field or with a quantity that
// is not a number still takes its row (the barcode with the quantity cell empty or holding the
// text as found), so nothing of the file silently disappears and the operator can correct the
// cell in place; the line is also listed in TerminalRead::problems (file line number and reason)
// and the import window shows that list once the file is in. "生成盘点" refuses such a row until
// its quantity is a number. A line whose first field is empty, or that is longer than
// MaxLineChars, takes no row and is listed as a problem.
#include "core/Decimal.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace cl::terminal {

enum class Separator { Comma, Tab };
enum class Encoding { Utf8, Gbk, Utf16 };

constexpr qint64 MaxBytes = 4 * 1024 * 1024;
constexpr int MaxLineChars = 1024;
constexpr int SheetRows = 1000; // rows of the import window
constexpr int MaxProblems = 100;

// One line of the file that goes into the sheet.
struct ScannedLine {
    int line = 0;                    // line number in the file, from 1
    QString barcode;                 // first field, trimmed
    QString quantityText;            // second field as found, trimmed (empty when missing)
    std::optional<Decimal> quantity; // the second field as a number; nullopt when missing or not one
};

struct LineProblem {
    int line = 0;
    QString reason;
    QString text() const; // "第N行：reason"
};

struct TerminalRead {
    QString error; // not empty: the file was refused, nothing read
    Encoding encoding = Encoding::Utf8;
    bool bom = false;
    bool truncated = false; // the file was longer than MaxBytes
    QVector<ScannedLine> lines;
    QVector<LineProblem> problems; // the first MaxProblems
    int problemCount = 0;          // all of them
    bool roomFilled = false;       // lines after the room given were not read
    bool ok() const { return error.isEmpty(); }
};

// Splits one line into fields (see above).
QStringList splitFields(const QString& line, Separator separator);

// Reads the bytes of a terminal file, taking at most `room` lines into TerminalRead::lines (the
// lines after those are not looked at; roomFilled says so).
TerminalRead parseTerminalBytes(const QByteArray& bytes, Separator separator, int room = SheetRows,
                                bool truncated = false);
// Reads a terminal file from disk.
TerminalRead readTerminalFile(const QString& path, Separator separator, int room = SheetRows);

// The import window's sheet: SheetRows rows of barcode and quantity text.
struct CountRow {
    QString barcode, quantity;
};

class CountSheet {
public:
    CountSheet() : m_rows(SheetRows) {}

    const QVector<CountRow>& rows() const { return m_rows; }
    CountRow& row(int r) { return m_rows[r]; }
    int count() const { return m_count; }
    void setCount(int count) { m_count = count; }

    // Puts the lines into the first rows whose barcode is blank (trimmed), from the first row on;
    // lines beyond the last empty row are dropped. The quantity is written in `countFormat` when
    // it is a number, else as found. The count grows by the rows filled; returns that number.
    int fill(const QVector<ScannedLine>& lines, const QString& countFormat);
    // Every row emptied, count 0.
    void clear();
    // The first row (from 0) with a barcode whose quantity is not a number; -1 when none.
    int firstBadQuantity() const;
    bool anyBarcode() const;

private:
    QVector<CountRow> m_rows;
    int m_count = 0;
};

// Texts of the import window.
QString badQuantityText(int row); // "第" + (row + 1) + "行的数量不是合法的数字"

} // namespace cl::terminal
