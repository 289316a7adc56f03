#pragma once
// Reading worksheets of spreadsheet files for the master-data import, without widgets.
//
// The format is chosen by the file's first bytes, never by its extension: a zip archive
// ("PK\3\4") is read as an Office Open XML workbook (.xlsx: the zip reader plus the XML stream
// reader), an OLE2 compound file (D0 CF 11 E0) as a BIFF workbook (.xls, through libfreexl).
//
// A sheet is a grid of cells: empty, text, number, date (or date and time), or a truth value.
// The first row of a sheet holds the column names; the rows after it are the data rows.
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
    enum Type { Empty, Text, Number, Date, DateTime, Bool };
    Type type = Empty;
    QString text;      // Text
    double number = 0; // Number, Bool (0/1)
    QDateTime when;    // Date, DateTime (local time, no zone)

    static Cell ofText(const QString& t) { return {Text, t, 0, {}}; }
    static Cell ofNumber(double v) { return {Number, {}, v, {}}; }
    bool isEmpty() const { return type == Empty || (type == Text && text.trimmed().isEmpty()); }
};

// The text a cell gives a text column: whole numbers up to 15 digits as plain integers
// ("6901234567890", not "6.90123e+12" or "1001.0"), other numbers in their shortest exact form,
// dates as yyyy-MM-dd (with " hh:mm:ss" when there is a time of day), truth values as TRUE/FALSE.
QString cellText(const Cell& cell);

struct Sheet {
    QString name;
    QStringList columns;         // names from the first row; "F<n>" for a blank heading
    QVector<QVector<Cell>> rows; // data rows (the row after the headings first), padded to columns.size()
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

// What a libfreexl error code means for the user.
QString freexlErrorText(int code);

// Turns a grid of raw rows (the first being the headings) into a sheet.
Sheet makeSheet(const QString& name, QVector<QVector<Cell>> grid);

// The spreadsheet serial day number (days since 1899-12-30, or since 1904-01-01 with the 1904
// flag) as a date and time.
QDateTime serialToDateTime(double serial, bool date1904);
// Whether a number format shows a date or time: the built-in date formats by id, or a format
// code with date/time letters outside quotes, escapes and brackets.
bool isDateFormat(int numFmtId, const QString& formatCode);

} // namespace cl::sheet
