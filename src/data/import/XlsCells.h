#pragma once
// The cells of a BIFF8 worksheet that libfreexl does not give: formula cells (it reports them
// empty) and error values (it reports the error's code as a number). Read from the workbook's
// own records: the compound file's "Workbook" stream, the sheet's FORMULA records with their
// stored results (and STRING records for text results), BOOLERR records, the cell styles (to
// tell dates) and the 1904 flag.
#include "data/import/SheetReader.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace cl::sheet {

struct XlsCellPos {
    int row = 0, column = 0;
    bool operator==(const XlsCellPos& o) const { return row == o.row && column == o.column; }
};
inline size_t qHash(const XlsCellPos& p, size_t seed = 0) {
    return ::qHash((quint64(quint32(p.row)) << 16) ^ quint64(p.column), seed);
}

struct XlsExtraCells {
    bool read = false; // false: the file's records could not be read (not BIFF8, damaged)
    // Formula cells by their stored result; a formula whose result is not stored (or not
    // readable) is an Error cell FormulaWithoutResult. Error values are Error cells ErrorValue.
    QHash<XlsCellPos, Cell> cells;
};

// The extra cells of the sheet named `sheetName` in the .xls file's bytes.
XlsExtraCells readXlsExtraCells(const QByteArray& file, const QString& sheetName);

} // namespace cl::sheet
