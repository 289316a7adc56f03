#include "data/import/XlsCells.h"

#include <QtEndian>
#include <cstring>

namespace cl::sheet {

namespace {

quint16 u16(const QByteArray& b, qsizetype at) {
    return at >= 0 && at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0;
}
quint32 u32(const QByteArray& b, qsizetype at) {
    return at >= 0 && at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : 0xFFFFFFFFu;
}

constexpr quint32 EndOfChain = 0xFFFFFFFEu;

// The compound file: its FAT, and streams read by their chains. Every chain is bounded by the
// number of sectors, so a looping or damaged file ends the read instead of the program.
class Compound {
public:
    explicit Compound(const QByteArray& f) : m_f(f) {
        if (f.size() < 512 || !f.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))) return;
        const int shift = u16(f, 30);
        if (shift != 9 && shift != 12) return;
        m_sector = 1 << shift;
        m_sectors = quint32((f.size() - 512 + m_sector - 1) / m_sector);
        QVector<quint32> fatSectors;
        for (int i = 0; i < 109; ++i) {
            const quint32 s = u32(f, 76 + 4 * i);
            if (s < m_sectors) fatSectors << s;
        }
        quint32 difat = u32(f, 68);
        for (quint32 guard = 0; difat < m_sectors && guard < m_sectors; ++guard) {
            const qsizetype base = offsetOf(difat);
            const int per = m_sector / 4 - 1;
            for (int i = 0; i < per; ++i) {
                const quint32 s = u32(f, base + 4 * i);
                if (s < m_sectors) fatSectors << s;
            }
            difat = u32(f, base + 4 * per);
        }
        for (quint32 s : fatSectors)
            for (int i = 0; i < m_sector / 4; ++i)
                m_fat << u32(f, offsetOf(s) + 4 * i);
        m_ok = !m_fat.isEmpty();
    }
    bool ok() const { return m_ok; }

    // The named stream (a top-level entry) or nothing.
    QByteArray stream(const QString& name) {
        const QByteArray dir = chain(u32(m_f, 48), -1);
        QByteArray root;
        for (qsizetype e = 0; e + 128 <= dir.size(); e += 128) {
            const int len = qMin<int>(u16(dir, e + 64), 64) / 2 - 1;
            QString entry;
            for (int i = 0; i < len; ++i)
                entry += QChar(u16(dir, e + 2 * i));
            const quint8 type = quint8(dir[e + 66]);
            const quint32 start = u32(dir, e + 116), size = u32(dir, e + 120);
            if (type == 5 && e == 0) root = chain(start, size);
            if (type == 2 && entry.compare(name, Qt::CaseInsensitive) == 0) {
                if (size < u32(m_f, 56)) return miniChain(root, u32(m_f, 60), start, size);
                return chain(start, size);
            }
        }
        return {};
    }

private:
    qsizetype offsetOf(quint32 sector) const { return 512 + qsizetype(sector) * m_sector; }
    QByteArray chain(quint32 start, qint64 size) const {
        QByteArray out;
        for (quint32 s = start, guard = 0; s < m_sectors && guard <= m_sectors; s = m_fat.value(s, EndOfChain), ++guard)
            out += m_f.mid(offsetOf(s), m_sector);
        if (size >= 0 && out.size() > size) out.truncate(size);
        return out;
    }
    QByteArray miniChain(const QByteArray& container, quint32 miniFatStart, quint32 start, qint64 size) const {
        const QByteArray miniFatBytes = chain(miniFatStart, -1);
        const quint32 count = quint32(miniFatBytes.size() / 4);
        QByteArray out;
        for (quint32 s = start, guard = 0; s < count && guard <= count; s = u32(miniFatBytes, 4 * qsizetype(s)), ++guard)
            out += container.mid(qsizetype(s) * 64, 64);
        if (out.size() > size) out.truncate(size);
        return out;
    }

    const QByteArray& m_f;
    int m_sector = 512;
    quint32 m_sectors = 0;
    QVector<quint32> m_fat;
    bool m_ok = false;
};

// An XLUnicodeString body: flags then `cch` characters, 8-bit (compressed) or UTF-16.
QString biffChars(const QByteArray& b, qsizetype at, int cch) {
    if (at >= b.size()) return {};
    const bool wide = quint8(b[at]) & 1;
    ++at;
    QString s;
    for (int i = 0; i < cch; ++i) {
        if (wide) {
            if (at + 2 > b.size()) break;
            s += QChar(u16(b, at));
            at += 2;
        } else {
            if (at >= b.size()) break;
            s += QChar(quint8(b[at]));
            ++at;
        }
    }
    return s;
}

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

struct Record {
    quint16 type = 0;
    QByteArray body;
};

// The records from `at` on; false at the end of the stream or a record that runs past it.
bool nextRecord(const QByteArray& s, qsizetype& at, Record& r) {
    if (at + 4 > s.size()) return false;
    r.type = u16(s, at);
    const quint16 len = u16(s, at + 2);
    if (at + 4 + len > s.size()) return false;
    r.body = s.mid(at + 4, len);
    at += 4 + len;
    return true;
}

// What the globals substream tells about one sheet: where its records start, the date mode and
// which cell styles show dates.
struct Globals {
    qint64 sheetAt = -1;
    bool date1904 = false;
    QHash<int, QString> formats;
    QVector<int> xfFormat;
    bool isDate(int xf) const {
        const int fmt = xfFormat.value(xf, 0);
        return isDateFormat(fmt, formats.value(fmt));
    }
};

Globals readGlobals(const QByteArray& wb, qsizetype at, const QString& sheetName) {
    Globals g;
    Record r;
    while (nextRecord(wb, at, r) && r.type != 0x000A) {
        switch (r.type) {
        case 0x0085: { // BOUNDSHEET
            const QString name = r.body.size() > 6 ? biffChars(r.body, 7, quint8(r.body[6])) : QString();
            if (name == sheetName && g.sheetAt < 0) g.sheetAt = u32(r.body, 0);
            break;
        }
        case 0x0022: // DATEMODE
            g.date1904 = u16(r.body, 0) == 1;
            break;
        case 0x041E: // FORMAT
            g.formats.insert(u16(r.body, 0), biffChars(r.body, 4, u16(r.body, 2)));
            break;
        case 0x00E0: // XF
            g.xfFormat << u16(r.body, 2);
            break;
        default:
            break;
        }
    }
    return g;
}

// The stored result of a FORMULA record; *textFollows when it is a text in the next STRING
// record (the cell is refused until that record is found).
Cell formulaResult(const Record& r, const Globals& g, bool* textFollows) {
    *textFollows = false;
    const QByteArray result = r.body.mid(6, 8);
    const Cell unreadable = Cell::ofError(Cell::FormulaWithoutResult, QStringLiteral("=…"));
    if (u16(result, 6) == 0xFFFF) {
        switch (quint8(result[0])) {
        case 0:
            *textFollows = true;
            return unreadable;
        case 1:
            return Cell{Cell::Bool, {}, quint8(result[2]) ? 1.0 : 0.0, {}};
        case 2:
            return Cell::ofError(Cell::ErrorValue, errorName(quint8(result[2])));
        case 3: // the empty text
            return Cell();
        default:
            return unreadable;
        }
    }
    double v = 0;
    const quint64 bits = qFromLittleEndian<quint64>(result.constData());
    std::memcpy(&v, &bits, 8);
    if (!g.isDate(u16(r.body, 4))) return Cell::ofNumber(v);
    const QDateTime dt = serialToDateTime(v, g.date1904);
    if (!dt.isValid()) return Cell::ofError(Cell::DateOutOfRange, QString::number(v));
    return Cell{dt.time() == QTime(0, 0) ? Cell::Date : Cell::DateTime, {}, v, dt};
}

} // namespace

XlsExtraCells readXlsExtraCells(const QByteArray& file, const QString& sheetName) {
    XlsExtraCells out;
    Compound cf(file);
    if (!cf.ok()) return out;
    const QByteArray wb = cf.stream(QStringLiteral("Workbook"));
    Record r;
    qsizetype at = 0;
    if (!nextRecord(wb, at, r) || r.type != 0x0809 || u16(r.body, 0) != 0x0600) return out; // BIFF8 only
    const Globals g = readGlobals(wb, at, sheetName);
    if (g.sheetAt < 0 || g.sheetAt >= wb.size()) return out;

    at = g.sheetAt;
    if (!nextRecord(wb, at, r) || r.type != 0x0809) return out;
    XlsCellPos pendingString{-1, -1}; // a FORMULA whose text result follows in a STRING record
    while (nextRecord(wb, at, r) && r.type != 0x000A) {
        if (r.type == 0x0006 && r.body.size() >= 14) { // FORMULA
            const XlsCellPos pos{u16(r.body, 0), u16(r.body, 2)};
            bool textFollows = false;
            out.cells.insert(pos, formulaResult(r, g, &textFollows));
            pendingString = textFollows ? pos : XlsCellPos{-1, -1};
        } else if (r.type == 0x0207 && pendingString.row >= 0) { // STRING
            out.cells.insert(pendingString, Cell::ofText(biffChars(r.body, 2, u16(r.body, 0))));
            pendingString = {-1, -1};
        } else if (r.type == 0x0205 && r.body.size() >= 8 && quint8(r.body[7]) != 0) { // BOOLERR, an error
            out.cells.insert({u16(r.body, 0), u16(r.body, 2)},
                             Cell::ofError(Cell::ErrorValue, errorName(quint8(r.body[6]))));
        } else if (r.type != 0x003C && r.type != 0x04BC && r.type != 0x0221 && r.type != 0x0236) {
            // CONTINUE, SHRFMLA, ARRAY and TABLE stand between a formula and its STRING.
            pendingString = {-1, -1};
        }
    }
    out.read = true;
    return out;
}

} // namespace cl::sheet
