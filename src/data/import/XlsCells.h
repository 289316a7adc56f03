#pragma once
// The records of a BIFF8 workbook stream (the "Workbook" stream of an .xls file): the globals
// (sheets, shared strings, cell styles and number formats, the 1904 flag, whether the workbook
// is encrypted) and the cells of one worksheet. Every record is checked against its own length
// and against the limits of an .xls sheet (65,536 rows, 256 columns); anything else throws
// SheetError with xlsDamaged(). Memory follows the records present, never a count a record
// declares.
#include "data/import/SheetReader.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace cl::sheet {

constexpr int XlsMaxRows = 65536;
constexpr int XlsMaxColumns = 256;

// The refusal of a damaged or unsupported .xls file; `what` says what is wrong.
SheetError xlsDamaged(const QString& what);

struct XlsGlobals {
    struct SheetAt {
        QString name;
        quint32 offset = 0; // of the sheet's BOF record in the stream
    };
    bool encrypted = false; // FILEPASS: the records after it cannot be read
    bool date1904 = false;
    QVector<SheetAt> sheets; // worksheets only, in the workbook's order
    QStringList strings;     // the shared string table
    QHash<int, QString> formats;
    QVector<int> xfFormat; // number format of each cell style
    bool isDate(int xf) const {
        const int fmt = xfFormat.value(xf, 0);
        return isDateFormat(fmt, formats.value(fmt));
    }
};

// The globals substream at the start of the workbook stream.
XlsGlobals readXlsGlobals(const QByteArray& stream);
// The rows of worksheet `index` (the first being the headings), as far as it has cells.
QVector<Row> readXlsSheet(const QByteArray& stream, const XlsGlobals& globals, int index);

} // namespace cl::sheet
