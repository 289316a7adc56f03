/*
 * Reads the cells of a BIFF8 workbook stream into rows. readXlsGlobals walks the globals substream
 * from BOF to EOF and collects what the sheets need later: the 1904 flag, the number formats, the
 * format of each XF in order, the sheet offsets and the shared string table. It stops early, with
 * encrypted set, at a FilePass record. readXlsSheet then jumps to one sheet's offset and feeds its
 * records to SheetCells, which turns the cell records into Cells by way of those globals. Each
 * reading problem it checks for throws the SheetError built by xlsDamaged.
 */
#include "data/import/XlsCells.h"

#include <QtEndian>
#include <cstring>

namespace cl::sheet {

// This only builds the error, and each caller throws it, so every damage message starts with the
// same prefix.
SheetError xlsDamaged(const QString& what) {
    return SheetError(QStringLiteral("文件已损坏或不是受支持的 Excel 文件：") + what);
}

namespace {

// A read outside the buffer gives 0 instead of touching bytes past the record. SheetCells checks
// record lengths beforehand with need().
quint16 u16(const QByteArray& b, qsizetype at) {
    return at >= 0 && at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0;
}
quint32 u32(const QByteArray& b, qsizetype at) {
    return at >= 0 && at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : 0;
}
// The eight bytes are copied into the double bit for bit, and an offset out of range gives 0.0.
double f64(const QByteArray& b, qsizetype at) {
    const quint64 bits = at >= 0 && at + 8 <= b.size() ? qFromLittleEndian<quint64>(b.constData() + at) : 0;
    double v = 0;
    std::memcpy(&v, &bits, 8);
    return v;
}

enum : quint16 {
    Bof = 0x0809, Eof = 0x000A, FilePass = 0x002F, DateMode = 0x0022, NumberFormat = 0x041E, Xf = 0x00E0,
    BoundSheet = 0x0085, Sst = 0x00FC, Continue = 0x003C, Dimensions = 0x0200, LabelSst = 0x00FD,
    Label = 0x0204, RString = 0x00D6, Number = 0x0203, Rk = 0x027E, MulRk = 0x00BD, BoolErr = 0x0205,
    Formula = 0x0006, String = 0x0207, ShrFmla = 0x04BC, Array = 0x0221, Table = 0x0236,
};

struct Record {
    quint16 type = 0;
    QByteArray body;
};

// The record at `at`; false at the end of the stream. A record running past the end is damage.
bool nextRecord(const QByteArray& s, qsizetype& at, Record& r) {
    // Fewer than four bytes left means the stream has ended. The header is a type and a 16-bit
    // length, so a body is at most 65,535 bytes.
    if (at + 4 > s.size()) return false;
    r.type = u16(s, at);
    const quint16 len = u16(s, at + 2);
    if (at + 4 + len > s.size()) throw xlsDamaged(QStringLiteral("记录（类型0x%1）超出了工作簿数据流的末尾").arg(r.type, 4, 16, QChar('0')));
    r.body = s.mid(at + 4, len);
    at += 4 + len;
    return true;
}

// The characters of an XLUnicodeString whose flags byte is at `at`; false when they run past
// the record.
bool biffChars(const QByteArray& b, qsizetype at, int cch, QString* out) {
    // When the flags byte would lie past the record, only an empty string counts as read.
    if (at >= b.size()) return cch == 0;
    // Bit 0 of the flags selects two bytes per character; otherwise each byte is one Latin-1
    // character. Three wide characters need 1 + 6 bytes.
    const bool wide = quint8(b[at]) & 1;
    const qsizetype end = at + 1 + qsizetype(cch) * (wide ? 2 : 1);
    if (end > b.size()) return false;
    out->clear();
    out->reserve(cch);
    for (qsizetype p = at + 1; p < end; p += wide ? 2 : 1)
        *out += wide ? QChar(u16(b, p)) : QChar(quint8(b[p]));
    return true;
}

// The shared string table: the SST record and its CONTINUE records read as one run of bytes,
// except that a string's characters resume after a break with a fresh flags byte.
class SstReader {
public:
    explicit SstReader(const QVector<QByteArray>& parts) : m_parts(parts) {}

    QStringList read() {
        // The total reference count is not needed. The count of unique strings that follows drives
        // the loop.
        skip(4); // total references
        const quint32 unique = u32le();
        QStringList out;
        for (quint32 i = 0; i < unique; ++i) {
            if (atEnd()) throw xlsDamaged(QStringLiteral("共享字符串表比其声明的%1项短").arg(unique));
            const int cch = u16le();
            const quint8 flags = byte();
            // Flag 0x08 adds a run count and flag 0x04 an extension size before the characters.
            // Both trailing blocks are skipped after the text, at four bytes per run.
            const int runs = (flags & 0x08) ? u16le() : 0;
            const quint32 ext = (flags & 0x04) ? u32le() : 0;
            out << chars(cch, flags & 1);
            skip(qint64(runs) * 4 + ext);
        }
        return out;
    }

private:
    bool atEnd() {
        // Used-up parts, empty ones included, are stepped over, so the next read comes from the
        // following CONTINUE body.
        while (m_part < m_parts.size() && m_at >= m_parts[m_part].size()) {
            ++m_part;
            m_at = 0;
        }
        return m_part >= m_parts.size();
    }
    quint8 byte() {
        if (atEnd()) throw xlsDamaged(QStringLiteral("共享字符串表在字符串中间结束"));
        return quint8(m_parts[m_part][m_at++]);
    }
    quint16 u16le() { const quint16 lo = byte(); return quint16(lo | (byte() << 8)); }
    quint32 u32le() { const quint32 lo = u16le(); return lo | (quint32(u16le()) << 16); }
    void skip(qint64 n) {
        while (n > 0) {
            if (atEnd()) throw xlsDamaged(QStringLiteral("共享字符串表在字符串中间结束"));
            const qint64 step = qMin<qint64>(n, m_parts[m_part].size() - m_at);
            m_at += step;
            n -= step;
        }
    }
    QString chars(int cch, bool wide) {
        QString s;
        for (int i = 0; i < cch; ++i) {
            // When a string is split across records, the next part opens with its own flags byte,
            // so the width can change mid-string. If no part follows, the string ends with what
            // was read.
            if (m_part < m_parts.size() && m_at >= m_parts[m_part].size()) {
                if (atEnd()) break;
                wide = byte() & 1; // a CONTINUE record restarts the characters with their flags
            }
            s += wide ? QChar(u16le()) : QChar(byte());
        }
        return s;
    }

    // The parts are held by reference, so the vector must outlive the reader; readXlsGlobals uses
    // the reader within one expression.
    const QVector<QByteArray>& m_parts;
    int m_part = 0;
    qsizetype m_at = 0;
};

QString errorName(quint8 code) {
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    default: return QStringLiteral("#ERROR!");
    }
}

double rkValue(quint32 rk) {
    double v = 0;
    // With bit 1 set, the upper 30 bits are a signed integer; with it clear, they are the high
    // bits of a double whose low 32 bits are zero. Bit 0 divides by 100: rk 402 gives 100, and rk
    // 403 gives 1.
    if (rk & 2) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, 8);
    }
    return (rk & 1) ? v / 100 : v;
}

// The cells of one worksheet substream, put into rows as they come.
class SheetCells {
public:
    SheetCells(const XlsGlobals& g, const QString& name) : m_g(g), m_name(name) {}

    void take(const Record& r) {
        switch (r.type) {
        case Dimensions: {
            need(r, 14);
            // The declared extent is only checked against the .xls limits. Rows are allocated from
            // the cells actually found, not from this record.
            const quint32 rows = u32(r.body, 4), cols = u16(r.body, 10);
            if (rows > quint32(XlsMaxRows))
                throw xlsDamaged(QStringLiteral("工作表“%1”声明了%2行，超过.xls工作表的上限%3行").arg(m_name).arg(rows).arg(XlsMaxRows));
            if (cols > quint32(XlsMaxColumns))
                throw xlsDamaged(QStringLiteral("工作表“%1”声明了%2列，超过.xls工作表的上限%3列").arg(m_name).arg(cols).arg(XlsMaxColumns));
            break;
        }
        case LabelSst: {
            need(r, 10);
            // The index is checked against the table that readXlsGlobals read.
            const quint32 i = u32(r.body, 6);
            if (i >= quint32(m_g.strings.size()))
                throw xlsDamaged(QStringLiteral("工作表“%1”引用了不存在的共享字符串（第%2项）").arg(m_name).arg(i));
            put(r, Cell::ofText(m_g.strings[int(i)]));
            break;
        }
        case Label:
        case RString: {
            need(r, 9);
            QString text;
            // The character count is at offset 6 and the flags byte at offset 8. Bytes after the
            // text are not read.
            if (!biffChars(r.body, 8, u16(r.body, 6), &text)) damagedRecord(r);
            put(r, Cell::ofText(text));
            break;
        }
        case Number:
            need(r, 14);
            put(r, number(f64(r.body, 6), u16(r.body, 4)));
            break;
        case Rk:
            need(r, 10);
            put(r, number(rkValue(u32(r.body, 6)), u16(r.body, 4)));
            break;
        case MulRk: {
            need(r, 12);
            const int row = u16(r.body, 0), first = u16(r.body, 2);
            // Six-byte entries, each an XF and then an RK, follow the row and the first column.
            // The loop leaves the body's last two bytes unread, and each entry fills the next
            // column, so a 24-byte body yields three cells.
            for (qsizetype at = 4, col = first; at + 6 <= r.body.size() - 2; at += 6, ++col)
                put(row, int(col), number(rkValue(u32(r.body, at + 2)), u16(r.body, at)));
            break;
        }
        case BoolErr:
            need(r, 8);
            // Byte 7 tells an error from a truth value, and byte 6 holds the error code or the
            // value.
            put(r, quint8(r.body[7]) ? Cell::ofError(Cell::ErrorValue, errorName(quint8(r.body[6])))
                                     : Cell{Cell::Bool, {}, quint8(r.body[6]) ? 1.0 : 0.0, {}});
            break;
        case Formula: {
            need(r, 14);
            bool textFollows = false;
            put(r, formulaResult(r, &textFollows));
            // The formula's cell is remembered only when its text result follows, so that the
            // STRING record knows which cell to fill.
            m_pendingString = textFollows ? m_last : Pos{-1, -1};
            return;
        }
        case String:
            // A STRING record with no pending formula is ignored. One that matches a pending
            // formula replaces the refused placeholder with its text.
            if (m_pendingString.row >= 0) {
                QString text;
                if (!biffChars(r.body, 2, u16(r.body, 0), &text)) damagedRecord(r);
                put(m_pendingString.row, m_pendingString.column, Cell::ofText(text));
            }
            break;
        case Continue:
        case ShrFmla:
        case Array:
        case Table:
            return; // they stand between a formula and its STRING
        default:
            break;
        }
        // Any other record breaks the link, so a STRING record that does not follow its formula
        // leaves the cell as a FormulaWithoutResult error.
        m_pendingString = {-1, -1};
    }

    // The rows are moved out, so a second call returns an empty vector.
    QVector<Row> rows() { return std::move(m_rows); }

private:
    struct Pos {
        int row = -1, column = -1;
    };

    [[noreturn]] void damagedRecord(const Record& r) const {
        throw xlsDamaged(QStringLiteral("工作表“%1”中的记录（类型0x%2）已损坏").arg(m_name).arg(r.type, 4, 16, QChar('0')));
    }
    void need(const Record& r, int bytes) const {
        if (r.body.size() < bytes) damagedRecord(r);
    }
    void put(const Record& r, Cell cell) { put(u16(r.body, 0), u16(r.body, 2), std::move(cell)); }
    void put(int row, int column, Cell cell) {
        // Only the column needs a limit check, because a 16-bit row number cannot exceed the .xls
        // row count.
        if (column >= XlsMaxColumns)
            throw xlsDamaged(QStringLiteral("工作表“%1”第%2行有第%3列的单元格，超过.xls工作表的上限%4列")
                                 .arg(m_name).arg(row + 1).arg(column + 1).arg(XlsMaxColumns));
        // The position is recorded even for an empty result, so a pending formula always points at
        // its own cell.
        m_last = {row, column};
        // Empty cells are not stored, so memory follows the cells that have content.
        if (cell.type == Cell::Empty) return;
        if (row >= m_rows.size()) m_rows.resize(row + 1); // a row number is 16 bits: at most 65,536 rows
        m_rows[row].set(column, std::move(cell));
    }

    Cell number(double v, int xf) const {
        // The XF index decides, through the globals, whether the number is a date. The serial
        // stays in number either way.
        if (!m_g.isDate(xf)) return Cell::ofNumber(v);
        const QDateTime dt = serialToDateTime(v, m_g.date1904);
        // A serial outside the accepted range becomes a refused cell that shows the number.
        if (!dt.isValid()) return Cell::ofError(Cell::DateOutOfRange, QString::number(v));
        return Cell{dt.time() == QTime(0, 0) ? Cell::Date : Cell::DateTime, {}, v, dt};
    }

    // The stored result of a FORMULA record; *textFollows when it is a text in the next STRING
    // record (the cell is refused unless that record comes).
    Cell formulaResult(const Record& r, bool* textFollows) const {
        *textFollows = false;
        const Cell unreadable = Cell::ofError(Cell::FormulaWithoutResult, QStringLiteral("=…"));
        // When the last two result bytes are not 0xFFFF, the eight bytes at offset 6 are a number,
        // treated like any number cell with the XF at offset 4.
        if (u16(r.body, 12) != 0xFFFF) return number(f64(r.body, 6), u16(r.body, 4));
        // Otherwise byte 6 gives the kind of result: text in a following STRING record, a truth
        // value or an error code at byte 8, or the empty text, which stores nothing. Any other
        // kind is refused.
        switch (quint8(r.body[6])) {
        case 0:
            *textFollows = true;
            return unreadable;
        case 1:
            return Cell{Cell::Bool, {}, quint8(r.body[8]) ? 1.0 : 0.0, {}};
        case 2:
            return Cell::ofError(Cell::ErrorValue, errorName(quint8(r.body[8])));
        case 3: // the empty text
            return Cell();
        default:
            return unreadable;
        }
    }

    const XlsGlobals& m_g;
    const QString m_name;
    QVector<Row> m_rows;
    Pos m_last, m_pendingString;
};

} // namespace

XlsGlobals readXlsGlobals(const QByteArray& stream) {
    XlsGlobals g;
    qsizetype at = 0;
    Record r;
    // The stream must start with a BOF whose version word is 0x0600. Any other version is refused
    // with the request to save the file again in a newer format.
    if (!nextRecord(stream, at, r) || r.type != Bof || r.body.size() < 4)
        throw xlsDamaged(QStringLiteral("工作簿数据流不以BOF记录开始"));
    if (u16(r.body, 0) != 0x0600)
        throw xlsDamaged(QStringLiteral("工作簿是Excel 95或更早的格式，请在EXCEL中另存为.xls（Excel 97-2003）或.xlsx格式后再导入"));
    QVector<QByteArray> sst; // the SST record and the CONTINUE records after it
    bool inSst = false;
    for (;;) {
        if (!nextRecord(stream, at, r)) throw xlsDamaged(QStringLiteral("工作簿的全局记录没有结束（缺少EOF记录）"));
        // The SST is parsed when the first record that is not a CONTINUE arrives, before that
        // record is handled, so its strings are ready even when EOF follows at once.
        if (inSst && r.type != Continue) {
            g.strings = SstReader(sst).read();
            inSst = false;
        }
        switch (r.type) {
        case FilePass:
            // The flag is set and the walk stops here; records after it are not read.
            g.encrypted = true;
            return g;
        case DateMode:
            g.date1904 = u16(r.body, 0) == 1;
            break;
        case NumberFormat: {
            QString code;
            if (!biffChars(r.body, 4, u16(r.body, 2), &code)) throw xlsDamaged(QStringLiteral("数字格式记录已损坏"));
            g.formats.insert(u16(r.body, 0), code);
            break;
        }
        case Xf:
            // XF records are appended in file order, so a cell's XF index is a position in
            // xfFormat.
            g.xfFormat << u16(r.body, 2);
            break;
        case BoundSheet: {
            QString name;
            if (r.body.size() < 8 || !biffChars(r.body, 7, quint8(r.body[6]), &name))
                throw xlsDamaged(QStringLiteral("工作表目录记录已损坏"));
            // Only entries whose byte at offset 5 is zero are listed. The value at offset 0 is the
            // position of the sheet's BOF in the stream.
            if (quint8(r.body[5]) == 0) g.sheets.push_back({name, u32(r.body, 0)});
            break;
        }
        case Sst:
            // A second SST counts as damage. CONTINUE records outside the SST are ignored.
            if (!sst.isEmpty()) throw xlsDamaged(QStringLiteral("工作簿有不止一个共享字符串表"));
            sst << r.body;
            inSst = true;
            break;
        case Continue:
            if (inSst) sst << r.body;
            break;
        case Eof:
            return g;
        default:
            break;
        }
    }
}

QVector<Row> readXlsSheet(const QByteArray& stream, const XlsGlobals& g, int index) {
    // The caller must pass an index within g.sheets.
    const XlsGlobals::SheetAt& sheet = g.sheets[index];
    qsizetype at = sheet.offset;
    Record r;
    // An offset past the stream, or one that does not point at a BOF, means the sheet list and the
    // stream disagree.
    if (at >= stream.size() || !nextRecord(stream, at, r) || r.type != Bof)
        throw xlsDamaged(QStringLiteral("工作表“%1”的起始位置无效").arg(sheet.name));
    SheetCells cells(g, sheet.name);
    // Charts and other objects inside a sheet are substreams of their own, BOF to EOF.
    for (int depth = 0;;) {
        if (!nextRecord(stream, at, r))
            throw xlsDamaged(QStringLiteral("工作表“%1”的记录没有结束（缺少EOF记录）").arg(sheet.name));
        // A nested BOF raises the depth and its EOF lowers it again, so only records at depth 0
        // reach SheetCells. The EOF met at depth 0 ends the sheet.
        if (r.type == Bof) {
            ++depth;
        } else if (r.type == Eof) {
            if (depth-- == 0) break;
        } else if (depth == 0) {
            cells.take(r);
        }
    }
    return cells.rows();
}

} // namespace cl::sheet
