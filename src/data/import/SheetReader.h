#pragma once
// Reading worksheets of spreadsheet files for the master-data import, without widgets.
//
// The format is chosen by the file's first bytes, never by its extension: a zip archive
// ("PK\3\4") is read as an Office Open XML workbook (.xlsx: the zip reader plus the XML stream
// reader), an OLE2 compound file (D0 CF 11 E0) as a BIFF8 workbook (.xls, the project's own
// reader: the compound file and the records, each checked as it is read).
//
// A sheet is a grid of cells: empty, text, number, date (or date and time), a truth value, or a
// cell that cannot be imported (an error value such as "#N/A", a date out of range, a formula
// whose result the file does not give). The first row of a sheet holds the column names; the
// rows after it are the data rows.
//
// Memory follows the content, never the extent a file claims: a row keeps only the cells the
// file has, every part of a zip archive and an .xls file are read up to a fixed size
// (MaxPartBytes), and an .xls sheet keeps to the format's 65,536 rows and 256 columns.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <stdexcept>

namespace cl::sheet {

// A file that cannot be read: the message names the file's problem in the user's words.
class SheetError : public std::runtime_error {
public:
    explicit SheetError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

struct Cell {
    enum Type { Empty, Text, Number, Date, DateTime, Bool, Error };
    // Why an Error cell cannot be imported.
    enum Problem : quint8 { NoProblem, ErrorValue, DateOutOfRange, FormulaWithoutResult };
    Type type = Empty;
    QString text;      // Text; Error: what the cell shows ("#N/A", "1e+308", "=公式")
    double number = 0; // Number, Bool (0/1)
    QDateTime when;    // Date, DateTime (local time, no zone)
    Problem problem = NoProblem; // Error

    static Cell ofText(const QString& t) { return {Text, t, 0, {}}; }
    static Cell ofNumber(double v) { return {Number, {}, v, {}}; }
    static Cell ofError(Problem p, const QString& shown) { return {Error, shown, 0, {}, p}; }
    bool isEmpty() const { return type == Empty || (type == Text && text.trimmed().isEmpty()); }
};

// The reason an Error cell is refused, in the user's words.
QString problemText(Cell::Problem problem);

// One row of a sheet: the cells the file holds, by column; every other column is empty.
class Row {
public:
    // One past the last column that has a cell (0 for a row without cells).
    int size() const { return m_columns.isEmpty() ? 0 : m_columns.last() + 1; }
    int cellCount() const { return int(m_cells.size()); }
    // The cell of a column; an empty cell where the row has none.
    const Cell& operator[](int column) const;
    // Sets the cell of a column (cells usually come in column order; any order works).
    void set(int column, Cell cell);

private:
    QVector<int> m_columns; // ascending
    QVector<Cell> m_cells;
};

// The text a cell gives a text column: whole numbers up to 15 digits as plain integers
// ("6901234567890", not "6.90123e+12" or "1001.0"), other numbers in their shortest exact form,
// dates as yyyy-MM-dd (with " hh:mm:ss" when there is a time of day), truth values as TRUE/FALSE.
QString cellText(const Cell& cell);

struct Sheet {
    QString name;
    QStringList columns;         // names from the first row; "F<n>" for a blank heading
    QVector<Row> rows;   // data rows (the row after the headings first)
    // The row number the user sees in the spreadsheet for data row `index` (headings are row 1).
    static int sheetRow(int index) { return index + 2; }
};

enum class Format { Unknown, Xls, Xlsx };
// The format of the file by its signature; Unknown when it cannot be read or is neither.
Format detectFormat(const QString& path);

// An open workbook: its sheet names and the sheets read on demand. Throws SheetError.
class Workbook {
public:
    virtual ~Workbook() = default;
    virtual Format format() const = 0;
    virtual QStringList sheetNames() const = 0;
    virtual Sheet read(int index) = 0;
    // Opens the file by its signature. A missing file, a file of another kind, a damaged file and
    // a password-protected file throw SheetError with a message saying which.
    static std::unique_ptr<Workbook> open(const QString& path);
};

// The two readers (used by open()).
std::unique_ptr<Workbook> openXlsx(const QString& path);
std::unique_ptr<Workbook> openXls(const QString& path);

// Turns a grid of raw rows (the first being the headings) into a sheet.
Sheet makeSheet(const QString& name, QVector<Row> grid);

// The largest part of a workbook that is read (after decompression); a larger part is refused
// with a message instead of filling the memory.
constexpr qint64 MaxPartBytes = qint64(256) << 20;

// The spreadsheet serial day number (days since 1899-12-30, or since 1904-01-01 with the 1904
// flag) as a date and time; an invalid QDateTime for a serial outside the years 1900..9999 (or
// not a number), which no spreadsheet shows as a date.
QDateTime serialToDateTime(double serial, bool date1904);
// Whether a number format shows a date or time: the built-in date formats by id, or a format
// code with date/time letters outside quotes, escapes and brackets.
bool isDateFormat(int numFmtId, const QString& formatCode);

} // namespace cl::sheet
