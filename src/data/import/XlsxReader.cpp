// Office Open XML workbooks (.xlsx): the zip archive through minizip, the parts through
// QXmlStreamReader. Read: the sheet list and relations, shared strings (plain and rich-text runs,
// phonetic runs left out), the number formats of the cell styles (to tell dates), the 1904 flag,
// and each sheet's cells by their references (gaps stay empty).
#include "data/import/SheetReader.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

namespace cl::sheet {
namespace {

// Owns one minizip handle from construction to destruction. Parts are looked up by name on each
// call with case sensitivity 2, which minizip treats as case-insensitive, so "XL/Workbook.xml"
// also matches.
class Zip {
public:
    // The path is passed in the local 8-bit encoding from QFile::encodeName. A file that minizip
    // cannot open as a zip fails here, before any part is read.
    explicit Zip(const QString& path) {
        m_zip = unzOpen64(QFile::encodeName(path).constData());
        if (!m_zip)
            throw SheetError(QStringLiteral("文件“%1”已损坏，不能作为EXCEL工作簿打开。")
                                 .arg(QDir::toNativeSeparators(path)));
    }
    ~Zip() {
        if (m_zip) unzClose(m_zip);
    }
    // A lookup also makes the found entry minizip's current file, so it must not run between
    // opening and reading a part.
    bool has(const QString& name) { return unzLocateFile(m_zip, name.toUtf8().constData(), 2) == UNZ_OK; }
    // The part's bytes; a missing part gives nothing (found = false). A part that is (or claims
    // to be) larger than MaxPartBytes once decompressed is refused before it fills the memory.
    QByteArray read(const QString& name, bool* found = nullptr) {
        if (found) *found = false;
        // A missing part returns an empty array with `found` still false. Callers that must tell
        // an empty part from a missing one pass `found`.
        if (unzLocateFile(m_zip, name.toUtf8().constData(), 2) != UNZ_OK) return {};
        unz_file_info64 info;
        // If the entry's information cannot be read, the part counts as missing rather than as an
        // error.
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return {};
        // This first check uses the size the zip directory declares. The loop below checks again
        // against the bytes actually inflated.
        if (info.uncompressed_size > quint64(MaxPartBytes)) throw tooLarge(name);
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            throw SheetError(QStringLiteral("工作簿的“%1”部分无法读取。").arg(name));
        QByteArray data;
        // The cast cannot overflow, because the size has just been checked against MaxPartBytes.
        data.reserve(int(info.uncompressed_size));
        char buf[65536];
        for (;;) {
            // Reads in 64 KiB chunks. A negative count is a minizip error, zero is the end of the
            // entry, and a positive count is the number of bytes read.
            const int n = unzReadCurrentFile(m_zip, buf, sizeof buf);
            if (n < 0) {
                unzCloseCurrentFile(m_zip);
                throw SheetError(QStringLiteral("工作簿的“%1”部分已损坏。").arg(name));
            }
            if (n == 0) break;
            // The size in the directory is the file's word only: the data itself is counted.
            if (data.size() + n > MaxPartBytes) {
                unzCloseCurrentFile(m_zip);
                throw tooLarge(name);
            }
            data.append(buf, n);
        }
        // minizip verifies the CRC only when the entry is closed after it has been read to the
        // end. A mismatch is therefore caught here, after all the data has been collected.
        if (unzCloseCurrentFile(m_zip) == UNZ_CRCERROR)
            throw SheetError(QStringLiteral("工作簿的“%1”部分已损坏。").arg(name));
        // `found` is set only once the whole part has been read without error.
        if (found) *found = true;
        return data;
    }

private:
    // The limit is shown in MB, as MaxPartBytes shifted right by 20.
    static SheetError tooLarge(const QString& name) {
        return SheetError(QStringLiteral("工作簿的“%1”部分解压后超过%2 MB，不能导入。请把数据分成几个较小的"
                                         "工作簿再导入。")
                              .arg(name)
                              .arg(MaxPartBytes >> 20));
    }

    unzFile m_zip = nullptr;
};

// The limits of a worksheet (XFD1048576).
constexpr int MaxColumns = 16384;
constexpr int MaxRows = 1048576;

// "AB12" → column 27 (0-based), row 11 (0-based); false when it is not a cell reference.
bool parseRef(QStringView ref, int& col, int& row) {
    // Column letters are read as bijective base 26 in either case. For example, "AB" gives 1 and
    // then 1×26+2 = 28, so column 27. Stopping as soon as the value passes 16384 (XFD) keeps it
    // from overflowing.
    int i = 0;
    int c = 0;
    for (; i < ref.size(); ++i) {
        const char16_t ch = ref[i].unicode();
        if (ch >= u'A' && ch <= u'Z')
            c = c * 26 + (ch - u'A' + 1);
        else if (ch >= u'a' && ch <= u'z')
            c = c * 26 + (ch - u'a' + 1);
        else
            break;
        if (c > 16384) return false;
    }
    // A reference must start with a letter. "$A$1" or "12" gives false here.
    if (i == 0) return false;
    int r = 0;
    const int digitsFrom = i;
    for (; i < ref.size(); ++i) {
        const char16_t ch = ref[i].unicode();
        if (ch < u'0' || ch > u'9') break;
        r = r * 10 + (ch - u'0');
        // The row stops above 1048576 in the same way, so both results stay within MaxColumns and
        // MaxRows.
        if (r > 1048576) return false;
    }
    // The reference needs at least one digit, nothing after the digits, and a row other than 0.
    // "A", "A1:B2" and "A0" all give false.
    if (i == digitsFrom || i != ref.size() || r == 0) return false;
    col = c - 1;
    row = r - 1;
    return true;
}

// Text of a <si> or <is> element: its <t>, or its runs' <t> joined; <rPh> (phonetic) left out.
// `end` is the element the reader stands on ("si" or "is").
QString readStringItem(QXmlStreamReader& x, QLatin1String end) {
    // `phonetic` counts open <rPh> elements, so a <t> nested at any depth inside one is skipped.
    // Runs are joined: <r><t>ab</t></r><r><t>c</t></r> gives "abc".
    QString text;
    int phonetic = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (x.name() == QLatin1String("t") && phonetic == 0) {
                // One <t> (the usual case) keeps its string as it is, without a copy.
                if (text.isEmpty())
                    text = x.readElementText(QXmlStreamReader::IncludeChildElements);
                else
                    text += x.readElementText(QXmlStreamReader::IncludeChildElements);
            }
        } else if (x.isEndElement()) {
            // The loop ends on the matching end element, leaving the reader on </si> or </is> so
            // that the caller's loop carries on after the item.
            if (x.name() == QLatin1String("rPh"))
                --phonetic;
            else if (x.name() == end)
                break;
        }
    }
    return text;
}

// Relationship targets are relative to "xl/". "/xl/worksheets/sheet1.xml" becomes
// "xl/worksheets/sheet1.xml", "../a.xml" becomes "a.xml", and "worksheets/sheet1.xml" becomes
// "xl/worksheets/sheet1.xml". Only one leading "../" is removed.
QString resolveTarget(const QString& target) {
    QString t = target;
    if (t.startsWith(QLatin1Char('/'))) return t.mid(1);
    if (t.startsWith(QLatin1String("../"))) return t.mid(3);
    return QStringLiteral("xl/") + t;
}

class XlsxWorkbook : public Workbook {
public:
    // m_path is declared before m_zip, so it is set first. The Zip constructor throws before the
    // body runs if the archive cannot be opened.
    explicit XlsxWorkbook(const QString& path) : m_path(path), m_zip(path) {
        bool found = false;
        // Only workbook.xml is required. The relationships, styles and shared strings may be
        // missing.
        const QByteArray wb = m_zip.read(QStringLiteral("xl/workbook.xml"), &found);
        if (!found)
            throw SheetError(QStringLiteral("文件“%1”不是EXCEL工作簿（缺少工作表目录）。")
                                 .arg(QDir::toNativeSeparators(path)));
        QVector<QPair<QString, QString>> sheets; // name, relation id
        QXmlStreamReader x(wb);
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement()) continue;
            if (x.name() == QLatin1String("workbookPr")) {
                // The attribute is lower-cased first, so "1", "true" and "TRUE" all turn the 1904
                // date system on.
                const QString v = x.attributes().value(QLatin1String("date1904")).toString().toLower();
                m_date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (x.name() == QLatin1String("sheet")) {
                QString rid;
                // Attributes are matched by local name, so the relation id is found whatever
                // namespace prefix it carries. If several attributes are named "id", the last one
                // wins.
                for (const QXmlStreamAttribute& a : x.attributes())
                    if (a.name() == QLatin1String("id")) rid = a.value().toString();
                sheets.push_back({x.attributes().value(QLatin1String("name")).toString(), rid});
            }
        }
        if (x.hasError())
            throw SheetError(QStringLiteral("工作簿的工作表目录已损坏：%1").arg(x.errorString()));
        QHash<QString, QString> targets;
        QXmlStreamReader rels(m_zip.read(QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!rels.atEnd()) {
            rels.readNext();
            // Builds a map from relation Id to the resolved part path. The sheets' relation ids
            // are looked up in it below.
            if (rels.isStartElement() && rels.name() == QLatin1String("Relationship"))
                targets.insert(rels.attributes().value(QLatin1String("Id")).toString(),
                               resolveTarget(rels.attributes().value(QLatin1String("Target")).toString()));
        }
        for (int i = 0; i < sheets.size(); ++i) {
            QString part = targets.value(sheets[i].second);
            // Without a matching relation, the part is guessed from the sheet's position: the
            // third sheet becomes "xl/worksheets/sheet3.xml".
            if (part.isEmpty()) part = QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1);
            if (!m_zip.has(part)) continue; // chart sheets and the like
            // m_names and m_parts grow together, so one index picks the same sheet in both.
            // Skipped entries leave no gap.
            m_names << sheets[i].first;
            m_parts << part;
        }
        // Both tables must be filled before read(), because readCell looks up m_dateStyles and
        // m_strings.
        readStyles();
        readSharedStrings();
    }

    Format format() const override { return Format::Xlsx; }
    QStringList sheetNames() const override { return m_names; }

    Sheet read(int index) override {
        // m_parts has the same size as m_names, so the index is valid for both.
        if (index < 0 || index >= m_parts.size()) throw SheetError(QStringLiteral("工作表不存在。"));
        const QByteArray data = m_zip.read(m_parts[index]);
        QVector<Row> grid;
        QXmlStreamReader x(data);
        // rowIndex is −1 until the first <row>, and nextCol is the column a cell without an "r"
        // attribute takes. Both let cells without references follow the ones before them.
        int rowIndex = -1;
        int nextCol = 0;
        QString value; // text of the current <v>, reused from cell to cell
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement()) continue;
            const QStringView name = x.name();
            if (name == QLatin1String("c")) {
                const QXmlStreamAttributes attrs = x.attributes();
                int col = nextCol;
                // A cell that comes before any <row> is placed in row 0.
                int row = qMax(rowIndex, 0);
                const QStringView ref = attrs.value(QLatin1String("r"));
                if (!ref.isEmpty() && !parseRef(ref, col, row))
                    throw SheetError(QStringLiteral("工作表“%1”中的单元格引用“%2”无效。")
                                         .arg(m_names[index], ref.toString()));
                // parseRef already stops above XFD, so this mainly catches columns reached by
                // counting cells that have no reference.
                if (col >= MaxColumns)
                    throw SheetError(QStringLiteral("工作表“%1”的列数超过EXCEL的上限。").arg(m_names[index]));
                // Rows never move backwards inside a row. Within <row r="5">, a cell "A3" is put
                // in row index 4.
                if (row < rowIndex) row = rowIndex; // a cell belongs to its row
                rowIndex = row;
                nextCol = col + 1;
                const CellKind kind = kindOf(attrs.value(QLatin1String("t")));
                const int style = attrs.value(QLatin1String("s")).toInt();
                Cell cell = readCell(x, kind, style, value);
                // Empty cells are skipped without growing the grid, so trailing rows exist only as
                // far as there are cells.
                if (cell.type == Cell::Empty) continue;
                if (row >= grid.size()) grid.resize(row + 1);
                grid[row].set(col, std::move(cell));
            } else if (name == QLatin1String("row")) {
                bool ok = false;
                const int r = x.attributes().value(QLatin1String("r")).toInt(&ok);
                // A usable "r" between 1 and MaxRows sets the row directly. A missing or
                // out-of-range "r" takes the row after the current one, which can reach MaxRows
                // and is refused just below.
                rowIndex = ok && r > 0 && r <= MaxRows ? r - 1 : rowIndex + 1;
                if (rowIndex >= MaxRows)
                    throw SheetError(QStringLiteral("工作表“%1”的行数超过EXCEL的上限。").arg(m_names[index]));
                nextCol = 0;
            }
        }
        if (x.hasError())
            throw SheetError(QStringLiteral("工作表“%1”已损坏：%2").arg(m_names[index], x.errorString()));
        return makeSheet(m_names[index], std::move(grid));
    }

private:
    // The cell's t attribute.
    enum class CellKind { Plain, Shared, Inline, Str, Error, Bool, IsoDate };
    // Any "t" value not listed here is treated like a number.
    static CellKind kindOf(QStringView t) {
        if (t.isEmpty() || t == QLatin1String("n")) return CellKind::Plain;
        if (t == QLatin1String("s")) return CellKind::Shared;
        if (t == QLatin1String("inlineStr")) return CellKind::Inline;
        if (t == QLatin1String("str")) return CellKind::Str;
        if (t == QLatin1String("e")) return CellKind::Error;
        if (t == QLatin1String("b")) return CellKind::Bool;
        if (t == QLatin1String("d")) return CellKind::IsoDate;
        return CellKind::Plain;
    }

    // Reads the <c> element the reader stands on, up to its end. `value` is a buffer for the
    // text of <v>, kept between cells so that numbers and string indexes allocate nothing.
    Cell readCell(QXmlStreamReader& x, CellKind kind, int style, QString& value) {
        // The buffer is cleared so that a cell without <v> does not inherit the previous cell's
        // text.
        value.resize(0);
        QString inlineText;
        bool hasInline = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                if (x.name() == QLatin1String("v")) {
                    value.resize(0);
                    // <v> text is collected over every character event, since entities can split
                    // it. A nested element raises an error, which ends the loops through atEnd()
                    // and is reported by read() through hasError().
                    while (!x.atEnd()) {
                        x.readNext();
                        if (x.isCharacters())
                            value.append(x.text());
                        else if (x.isEndElement())
                            break;
                        else if (x.isStartElement())
                            x.raiseError(QStringLiteral("Expected character data."));
                    }
                } else if (x.name() == QLatin1String("is")) {
                    inlineText = readStringItem(x, QLatin1String("is"));
                    hasInline = true;
                }
            } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
                break;
            }
        }
        const QStringView trimmed = QStringView(value).trimmed();
        switch (kind) {
        case CellKind::Inline:
            // An inline-string cell takes only its <is> text. Without one it is empty, even if it
            // has a <v>.
            return hasInline ? Cell::ofText(inlineText) : Cell();
        case CellKind::Shared: {
            bool ok = false;
            const int i = trimmed.toInt(&ok);
            // A non-numeric or out-of-range index gives an empty cell rather than an error. For
            // example, index 5 against 3 shared strings gives an empty cell.
            if (!ok || i < 0 || i >= m_strings.size()) return Cell();
            return Cell::ofText(m_strings[i]);
        }
        case CellKind::Str:
            // The formula's string result keeps its spaces; only the emptiness test decides.
            return value.isEmpty() ? Cell() : Cell::ofText(value);
        case CellKind::Error:
            return Cell::ofError(Cell::ErrorValue, value.isEmpty() ? QStringLiteral("#VALUE!") : value);
        case CellKind::Bool:
            // Only "1" is true. Any other text, "true" included, gives 0.
            return Cell{Cell::Bool, {}, trimmed == QLatin1String("1") ? 1.0 : 0.0, {}};
        case CellKind::IsoDate: {
            if (trimmed.isEmpty()) return Cell();
            QDateTime dt = QDateTime::fromString(trimmed.toString(), Qt::ISODate);
            if (!dt.isValid()) return Cell::ofText(value);
            return Cell{dt.time() == QTime(0, 0) ? Cell::Date : Cell::DateTime, {}, 0, dt};
        }
        case CellKind::Plain:
            break;
        }
        if (trimmed.isEmpty()) return Cell();
        bool ok = false;
        const double v = trimmed.toDouble(&ok);
        // A plain cell whose text is not a number is kept as text, not dropped.
        if (!ok) return Cell::ofText(value);
        // `s` indexes cellXfs in file order. A missing "s" reads as 0, the first style. A style
        // past the end of the table leaves the value a plain number.
        if (style >= 0 && style < m_dateStyles.size() && m_dateStyles[style]) {
            const QDateTime dt = serialToDateTime(v, m_date1904);
            // A serial number outside the range of dates becomes a DateOutOfRange error that
            // carries the trimmed text.
            if (!dt.isValid()) return Cell::ofError(Cell::DateOutOfRange, value.trimmed());
            return Cell{dt.time() == QTime(0, 0) ? Cell::Date : Cell::DateTime, {}, v, dt};
        }
        return Cell::ofNumber(v);
    }

    void readStyles() {
        const QByteArray data = m_zip.read(QStringLiteral("xl/styles.xml"));
        // Without styles.xml, no style counts as a date style, so every number stays a number.
        if (data.isEmpty()) return;
        QHash<int, QString> custom;
        QXmlStreamReader x(data);
        bool inCellXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                // Custom formats are looked up when each xf is read, so only the <numFmt> entries
                // that come before <cellXfs> in the part are seen.
                if (x.name() == QLatin1String("numFmt"))
                    custom.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                                  x.attributes().value(QLatin1String("formatCode")).toString());
                else if (x.name() == QLatin1String("cellXfs"))
                    inCellXfs = true;
                else if (inCellXfs && x.name() == QLatin1String("xf")) {
                    const int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
                    m_dateStyles.push_back(isDateFormat(id, custom.value(id)));
                }
            } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
                inCellXfs = false;
            }
        }
    }

    void readSharedStrings() {
        const QByteArray data = m_zip.read(QStringLiteral("xl/sharedStrings.xml"));
        if (data.isEmpty()) return;
        QXmlStreamReader x(data);
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement()) continue;
            if (x.name() == QLatin1String("si")) {
                // Each <si> takes the next index, matching the numbers that shared-string cells
                // refer to.
                m_strings.push_back(readStringItem(x, QLatin1String("si")));
            } else if (x.name() == QLatin1String("sst")) {
                const int count = x.attributes().value(QLatin1String("uniqueCount")).toInt();
                // The count is the file's word: room for no more items than the part can hold.
                if (count > 0) m_strings.reserve(qMin<qsizetype>(count, data.size() / 8 + 1));
            }
        }
        if (x.hasError())
            throw SheetError(QStringLiteral("工作簿的共享字符串已损坏：%1").arg(x.errorString()));
    }

    QString m_path;
    Zip m_zip;
    // m_names and m_parts are parallel lists and hold only the sheets whose part exists.
    QStringList m_names;
    QStringList m_parts;
    QStringList m_strings;
    // One entry per cellXfs <xf>: whether that style's number format is a date format.
    QVector<bool> m_dateStyles;
    bool m_date1904 = false;
};

} // namespace

// Every failure to open, including a missing workbook.xml or a damaged sheet list, throws
// SheetError from the constructor.
std::unique_ptr<Workbook> openXlsx(const QString& path) {
    return std::make_unique<XlsxWorkbook>(path);
}

} // namespace cl::sheet
