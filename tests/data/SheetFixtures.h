/*
 * Builds small spreadsheet files for the import tests. For the XML workbook, rowXml and gridXml
 * turn cell values into sheet XML that writeXlsx zips together with the fixed package parts. For
 * BIFF8, Biff accumulates records; writeXlsBytes first builds each sheet stream, then the globals
 * twice, once to measure their size and once with the real sheet offsets, and compoundFile wraps
 * the joined stream in a compound file. hostileXls patches a good workbook at offsets it reads
 * back from that workbook's own bytes.
 */
#pragma once
// Small spreadsheet files for the import tests and the import benchmark, written byte by byte so
// that each shows exactly the structure a reader must handle:
//   writeXlsx  an Office Open XML workbook (zip through minizip) from raw sheet XML;
//   writeXls   a BIFF8 workbook in an OLE2 compound file, text cells in the shared string table,
//              numbers, dates (a cell style with a date format), the 1904 flag and, on request, a
//              FILEPASS record as a password-protected workbook has.
#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QHash>
#include <QPair>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QtEndian>
#include <cstring>

#include <minizip/zip.h>

namespace fixture {

struct XlsxSheet {
    QString name;
    // Pasted verbatim between the tags; the caller escapes its text.
    QString sheetData; // the inside of <sheetData>
};

// toHtmlEscaped replaces &, <, > and the double quote, enough for both element text and the
// attribute values used here.
inline QString xmlEscape(const QString& s) {
    return s.toHtmlEscaped();
}

// Cells of one row: QString → inline string, number → number, QDate → date serial with the
// date style (s="1"); a null QVariant leaves a gap.
inline QString rowXml(int row, const QVector<QVariant>& cells) {
    QString x = QStringLiteral("<row r=\"%1\">").arg(row);
    for (int c = 0; c < cells.size(); ++c) {
        const QVariant& v = cells[c];
        if (v.isNull()) continue;
        QString ref;
        // Column letters in bijective base 26: for c = 27, n = 28 gives 'B' from (28-1)%26 = 1,
        // then n = 1 gives 'A', so the reference is "AB".
        int n = c + 1;
        while (n > 0) {
            ref.prepend(QChar('A' + (n - 1) % 26));
            n = (n - 1) / 26;
        }
        ref += QString::number(row);
        if (v.typeId() == QMetaType::QString)
            x += QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>")
                     .arg(ref, xmlEscape(v.toString()));
        else if (v.typeId() == QMetaType::QDate)
            x += QStringLiteral("<c r=\"%1\" s=\"1\"><v>%2</v></c>")
                     .arg(ref)
                     .arg(QDate(1899, 12, 30).daysTo(v.toDate()));
        else
            x += QStringLiteral("<c r=\"%1\"><v>%2</v></c>").arg(ref, QString::number(v.toDouble(), 'g', 17));
    }
    return x + QStringLiteral("</row>");
}

// Rows are numbered from 1 in vector order; a row with no cells still writes an empty row element.
inline QString gridXml(const QVector<QVector<QVariant>>& rows) {
    QString x;
    for (int r = 0; r < rows.size(); ++r)
        x += rowXml(r + 1, rows[r]);
    return x;
}

// Method 8 is deflate at level 6; the entry is closed even when writing failed, and success needs
// both the write and the close.
inline bool addPart(zipFile zf, const char* name, const QByteArray& data) {
    if (zipOpenNewFileInZip(zf, name, nullptr, nullptr, 0, nullptr, 0, nullptr, 8, 6) != ZIP_OK) return false;
    const bool ok = zipWriteInFileInZip(zf, data.constData(), unsigned(data.size())) == ZIP_OK;
    return zipCloseFileInZip(zf) == ZIP_OK && ok;
}

// sharedStrings: raw <si> items ("<si><t>x</t></si>", rich runs "<si><r><t>a</t></r>...</si>").
inline bool writeXlsx(const QString& path, const QVector<XlsxSheet>& sheets,
                      const QStringList& sharedStrings = {}, bool date1904 = false) {
    // Append mode 0 creates a new archive at the path.
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), 0);
    if (!zf) return false;
    // Parts are combined with &=, so every part is still attempted after a failure and the archive
    // is always closed.
    bool ok = true;
    QString types = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"xml\" "
        "ContentType=\"application/xml\"/><Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/></Types>");
    ok &= addPart(zf, "[Content_Types].xml", types.toUtf8());
    QString wb =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
                       "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                       "<workbookPr%1/><sheets>")
            .arg(date1904 ? QStringLiteral(" date1904=\"1\"") : QString());
    QString rels = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                                  "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    // Sheet i gets sheetId and rId i+1 and the part worksheets/sheet{i+1}.xml; the workbook, its
    // relationships and the part names must agree.
    for (int i = 0; i < sheets.size(); ++i) {
        wb += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>")
                  .arg(xmlEscape(sheets[i].name))
                  .arg(i + 1);
        rels += QStringLiteral(
                    "<Relationship Id=\"rId%1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                    "2006/relationships/worksheet\" Target=\"worksheets/sheet%1.xml\"/>")
                    .arg(i + 1);
        const QString ws =
            QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
                "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>%1</"
                "sheetData></worksheet>")
                .arg(sheets[i].sheetData);
        ok &= addPart(zf, QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1).toUtf8().constData(),
                      ws.toUtf8());
    }
    wb += QStringLiteral("</sheets></workbook>");
    rels += QStringLiteral("</Relationships>");
    ok &= addPart(zf, "xl/workbook.xml", wb.toUtf8());
    ok &= addPart(zf, "xl/_rels/workbook.xml.rels", rels.toUtf8());
    // Style 0 general, 1 the built-in date format 14, 2 a custom "yyyy年m月d日".
    const QString styles = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts count=\"1\"><numFmt "
        "numFmtId=\"164\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/></numFmts>"
        "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf "
        "numFmtId=\"164\"/></cellXfs></styleSheet>");
    ok &= addPart(zf, "xl/styles.xml", styles.toUtf8());
    // The shared strings part exists only when strings are given; the items are joined raw.
    if (!sharedStrings.isEmpty()) {
        const QString sst =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst "
                           "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">%1</sst>")
                .arg(sharedStrings.join(QString()));
        ok &= addPart(zf, "xl/sharedStrings.xml", sst.toUtf8());
    }
    ok &= zipClose(zf, nullptr) == ZIP_OK;
    return ok;
}

// ------------------------------------------------------------------ BIFF8

class Biff {
public:
    // A record is its type and its body length as 16-bit little-endian values, then the body;
    // writeSst keeps its bodies within 8224 bytes.
    void rec(quint16 type, const QByteArray& body) {
        put16(m_data, type);
        put16(m_data, quint16(body.size()));
        m_data += body;
    }
    QByteArray& data() { return m_data; }
    static void put16(QByteArray& b, quint16 v) {
        char c[2];
        qToLittleEndian(v, c);
        b.append(c, 2);
    }
    static void put32(QByteArray& b, quint32 v) {
        char c[4];
        qToLittleEndian(v, c);
        b.append(c, 4);
    }
    // Copies the bits through memcpy and writes the IEEE double little-endian, as BIFF stores
    // numbers.
    static void putDouble(QByteArray& b, double v) {
        quint64 u;
        std::memcpy(&u, &v, 8);
        char c[8];
        qToLittleEndian(u, c);
        b.append(c, 8);
    }
    // A string as UTF-16 (flag 1) with a 16-bit length.
    static QByteArray ustr16(const QString& s) {
        QByteArray b;
        put16(b, quint16(s.size()));
        b.append('\x01');
        for (QChar ch : s)
            put16(b, ch.unicode());
        return b;
    }

private:
    QByteArray m_data;
};

// A BIFF8 BOF body; the caller picks the kind, 0x0005 for the globals and 0x0010 for a sheet
// below.
inline QByteArray bof(quint16 kind) {
    QByteArray b;
    Biff::put16(b, 0x0600);
    Biff::put16(b, kind);
    Biff::put16(b, 0x0DBB);
    Biff::put16(b, 0x07CC);
    Biff::put32(b, 0);
    Biff::put32(b, 0x06);
    return b;
}

// The compound file around one "Workbook" stream. With `mini` a stream under 4096 bytes is kept
// in the root entry's mini stream (64-byte sectors, a mini FAT), as some writers save small
// workbooks; otherwise it is padded to 4096 bytes and kept in ordinary sectors.
inline QByteArray compoundFile(QByteArray stream, bool mini = false) {
    // Sectors are 512 bytes and laid out as the stream from sector 0, then the directory, then the
    // mini FAT when used, then the FAT.
    const int S = 512;
    mini = mini && stream.size() < 4096;
    // Padding to 4096 keeps an ordinary stream at the mini cutoff written in the header, so
    // readers look for it in ordinary sectors.
    if (!mini && stream.size() < 4096) stream.append(QByteArray(4096 - stream.size(), '\0'));
    // The recorded size includes that padding for ordinary streams but precedes the 64-byte
    // rounding for mini streams.
    const quint32 streamSize = quint32(stream.size());
    if (mini && stream.size() % 64) stream.append(QByteArray(64 - stream.size() % 64, '\0'));
    const quint32 miniSize = mini ? quint32(stream.size()) : 0;
    if (stream.size() % S) stream.append(QByteArray(S - stream.size() % S, '\0'));
    // A 4096-byte stream fills 8 sectors, so the directory is sector 8 and, without mini stream,
    // the FAT begins at sector 9.
    const quint32 wbSectors = quint32(stream.size() / S);
    const quint32 dirSector = wbSectors, miniFatSector = dirSector + 1;
    const quint32 firstFat = dirSector + 1 + (mini ? 1 : 0);
    quint32 fatSectors = 1;
    // One FAT sector holds 128 entries and must also cover the FAT sectors themselves; with
    // firstFat 9, 10 entries fit in one sector.
    while ((firstFat + fatSectors) > fatSectors * 128)
        ++fatSectors;
    QByteArray fat;
    // Workbook sectors chain i to i+1 and the last ends the chain (0xFFFFFFFE); FAT sectors are
    // marked 0xFFFFFFFD and the rest free (0xFFFFFFFF).
    for (quint32 i = 0; i < wbSectors; ++i)
        Biff::put32(fat, i + 1 == wbSectors ? 0xFFFFFFFE : i + 1);
    Biff::put32(fat, 0xFFFFFFFE); // directory
    if (mini) Biff::put32(fat, 0xFFFFFFFE); // mini FAT
    for (quint32 i = 0; i < fatSectors; ++i)
        Biff::put32(fat, 0xFFFFFFFD);
    while (fat.size() < int(fatSectors) * S)
        Biff::put32(fat, 0xFFFFFFFF);
    QByteArray miniFat;
    // The mini FAT chains the 64-byte mini sectors the same way and is padded to one full sector
    // of free entries.
    for (quint32 i = 0; i < miniSize / 64; ++i)
        Biff::put32(miniFat, i + 1 == miniSize / 64 ? 0xFFFFFFFE : i + 1);
    while (mini && miniFat.size() < S)
        Biff::put32(miniFat, 0xFFFFFFFF);

    // A 128-byte directory entry: UTF-16 name in a 64-byte field, name length in bytes with
    // terminator, type, colour, no siblings, the child, zeroed id, state and times, start sector,
    // size and a zero high size. The two names used leave room for the terminator.
    const auto dirEntry = [](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        for (QChar ch : name)
            Biff::put16(e, ch.unicode());
        e.append(QByteArray(64 - e.size(), '\0'));
        Biff::put16(e, quint16((name.size() + 1) * 2));
        e.append(char(type));
        e.append('\x01');
        Biff::put32(e, 0xFFFFFFFF);
        Biff::put32(e, 0xFFFFFFFF);
        Biff::put32(e, child);
        e.append(QByteArray(16 + 4 + 16, '\0'));
        Biff::put32(e, start);
        Biff::put32(e, size);
        Biff::put32(e, 0);
        return e;
    };
    // The root entry's child is entry 1. With a mini stream the root's stream starts at sector 0,
    // and the Workbook's start 0 is mini sector 0 of it; otherwise the root has no stream and
    // start 0 is ordinary sector 0.
    QByteArray dir = dirEntry(QStringLiteral("Root Entry"), 5, 1, mini ? 0 : 0xFFFFFFFE, miniSize);
    dir += dirEntry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, 0, streamSize);
    // Two entries fill 256 bytes; two unused entries complete the sector, each with its sibling
    // and child ids, bytes 68 to 79, set to none.
    while (dir.size() < S) {
        QByteArray empty(128, '\0');
        std::memset(empty.data() + 68, 0xFF, 12);
        dir += empty;
    }

    // The header fills one sector: signature, zero id, version 3, byte order, sector shifts 9 and
    // 6 for 512 and 64 bytes, counts and start sectors, the 4096 cutoff, and 109 slots listing the
    // FAT sectors.
    QByteArray h;
    h.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    h.append(QByteArray(16, '\0'));
    Biff::put16(h, 0x003E);
    Biff::put16(h, 0x0003);
    Biff::put16(h, 0xFFFE);
    Biff::put16(h, 9);
    Biff::put16(h, 6);
    h.append(QByteArray(6, '\0'));
    Biff::put32(h, 0);
    Biff::put32(h, fatSectors);
    Biff::put32(h, dirSector);
    Biff::put32(h, 0);
    Biff::put32(h, 4096);
    Biff::put32(h, mini ? miniFatSector : 0xFFFFFFFE);
    Biff::put32(h, mini ? 1 : 0);
    Biff::put32(h, 0xFFFFFFFE);
    Biff::put32(h, 0);
    for (quint32 i = 0; i < 109; ++i)
        Biff::put32(h, i < fatSectors ? firstFat + i : 0xFFFFFFFF);
    // This order matches the sector numbers set above: the header is not counted, the stream
    // begins at sector 0.
    return h + stream + dir + miniFat + fat;
}

// A formula cell as a spreadsheet program saves it: a FORMULA record with its stored result
// (number, text in a STRING record after it, truth value, or error code) and a small formula.
struct XlsFormula {
    int row = 0, col = 0;
    QVariant result;   // double, QString, bool; with `error`, the error code (int)
    bool error = false;
    bool date = false; // the date style
};

// Rows and columns are zero-based in both the cell grid and formulas.
struct XlsSheet {
    QString name;
    QVector<QVector<QVariant>> rows; // QString text, number, QDate (date style); null: no cell
    QVector<XlsFormula> formulas = {};
    QVector<QPair<QPoint, int>> errorCells = {}; // BOOLERR records: (column, row) and error code
};

// The shared string table with CONTINUE records where it outgrows a record; a string is never
// split (it starts the next CONTINUE instead).
inline void writeSst(Biff& out, const QStringList& strings) {
    QByteArray body;
    Biff::put32(body, quint32(strings.size()));
    Biff::put32(body, quint32(strings.size()));
    quint16 type = 0x00FC;
    for (const QString& s : strings) {
        const QByteArray u = Biff::ustr16(s);
        if (body.size() + u.size() > 8224) {
            out.rec(type, body);
            body.clear();
            type = 0x003C;
        }
        body += u;
    }
    out.rec(type, body);
}

inline QByteArray writeXlsBytes(const QVector<XlsSheet>& sheets, bool date1904 = false,
                                bool password = false, bool miniStream = false) {
    // Only cell texts enter the table, in first-seen order across sheets; formula text results go
    // into their own STRING records instead.
    QStringList sst;
    QHash<QString, int> sstIndex;
    for (const XlsSheet& s : sheets)
        for (const auto& r : s.rows)
            for (const QVariant& v : r)
                if (v.typeId() == QMetaType::QString && !sstIndex.contains(v.toString())) {
                    sstIndex.insert(v.toString(), sst.size());
                    sst << v.toString();
                }
    // Sheet streams first (their offsets are needed in BOUNDSHEET).
    QVector<QByteArray> sheetStreams;
    // Each sheet stream is BOF, the size record (type 0x0200, 14 bytes, which hostileXls finds by
    // its header), the cells, formulas, error cells and EOF; the size record stores row count and
    // widest row as last row and column plus one.
    for (const XlsSheet& s : sheets) {
        Biff w;
        w.rec(0x0809, bof(0x0010));
        QByteArray dim;
        int cols = 0;
        for (const auto& r : s.rows)
            cols = qMax(cols, int(r.size()));
        Biff::put32(dim, 0);
        Biff::put32(dim, quint32(s.rows.size()));
        Biff::put16(dim, 0);
        Biff::put16(dim, quint16(cols));
        Biff::put16(dim, 0);
        w.rec(0x0200, dim);
        for (int r = 0; r < s.rows.size(); ++r)
            for (int c = 0; c < s.rows[r].size(); ++c) {
                const QVariant& v = s.rows[r][c];
                if (v.isNull()) continue;
                QByteArray b;
                Biff::put16(b, quint16(r));
                Biff::put16(b, quint16(c));
                // Text cells use cell style 15 and a LABELSST record (0x00FD, 10 bytes) holding
                // the table index.
                if (v.typeId() == QMetaType::QString) {
                    Biff::put16(b, 15);
                    Biff::put32(b, quint32(sstIndex.value(v.toString())));
                    w.rec(0x00FD, b);
                } else if (v.typeId() == QMetaType::QDate) {
                    // Dates use style 16, the only one with the date format, counting days from
                    // the base the 1904 flag selects.
                    Biff::put16(b, 16);
                    const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
                    Biff::putDouble(b, double(base.daysTo(v.toDate())));
                    w.rec(0x0203, b);
                } else {
                    Biff::put16(b, 15);
                    Biff::putDouble(b, v.toDouble());
                    w.rec(0x0203, b);
                }
            }
        for (const XlsFormula& f : s.formulas) {
            QByteArray b;
            Biff::put16(b, quint16(f.row));
            Biff::put16(b, quint16(f.col));
            // A text, truth or error result fills 8 bytes with kind in byte 0 (0 text, 1 truth, 2
            // error), the value in byte 2 and 0xFFFF in bytes 6 and 7 instead of a double; then
            // options, a zero and a 3-byte formula.
            Biff::put16(b, f.date ? 16 : 15);
            const bool text = f.result.typeId() == QMetaType::QString;
            if (f.error || text || f.result.typeId() == QMetaType::Bool) {
                QByteArray r(8, '\0');
                r[0] = char(f.error ? 2 : text ? 0 : 1);
                r[2] = char(f.error ? f.result.toInt() : f.result.toBool() ? 1 : 0);
                r[6] = r[7] = char(0xFF);
                b += r;
            } else {
                Biff::putDouble(b, f.result.toDouble());
            }
            Biff::put16(b, 0);
            Biff::put32(b, 0);
            Biff::put16(b, 3);
            b.append('\x1E'); // ptgInt 1
            Biff::put16(b, 1);
            w.rec(0x0006, b);
            // The text itself follows in a STRING record: 16-bit length, flag 1, UTF-16.
            if (text && !f.error) {
                QByteArray str;
                Biff::put16(str, quint16(f.result.toString().size()));
                str.append('\x01');
                for (QChar ch : f.result.toString())
                    Biff::put16(str, ch.unicode());
                w.rec(0x0207, str);
            }
        }
        // A BOOLERR record with the error code in the value byte and flag 1 marking it as an
        // error.
        for (const auto& e : s.errorCells) {
            QByteArray b;
            Biff::put16(b, quint16(e.first.y()));
            Biff::put16(b, quint16(e.first.x()));
            Biff::put16(b, 15);
            b.append(char(e.second));
            b.append('\x01');
            w.rec(0x0205, b);
        }
        w.rec(0x000A, {});
        sheetStreams << w.data();
    }
    // The globals' size does not depend on the offset values, so a first run with zero offsets
    // measures it and a second writes each sheet's real BOF position.
    const auto globals = [&](const QVector<quint32>& offsets) {
        Biff g;
        g.rec(0x0809, bof(0x0005));
        if (password) {
            // FILEPASS, RC4 encryption header (version 1.1): the rest of the stream is unreadable.
            QByteArray fp;
            Biff::put16(fp, 1);
            Biff::put16(fp, 1);
            Biff::put16(fp, 1);
            fp.append(QByteArray(48, '\x5A'));
            g.rec(0x002F, fp);
        }
        // Code page 1200, UTF-16, then the 1904 date flag.
        QByteArray cp;
        Biff::put16(cp, 1200);
        g.rec(0x0042, cp);
        QByteArray dm;
        Biff::put16(dm, date1904 ? 1 : 0);
        g.rec(0x0022, dm);
        QByteArray font;
        Biff::put16(font, 200);
        Biff::put16(font, 0);
        Biff::put16(font, 0x7FFF);
        Biff::put16(font, 400);
        Biff::put16(font, 0);
        font.append(QByteArray(4, '\0'));
        font.append('\x05');
        font.append('\x01');
        for (QChar ch : QStringLiteral("Arial"))
            Biff::put16(font, ch.unicode());
        for (int i = 0; i < 5; ++i)
            g.rec(0x0031, font);
        // 16 general cell styles (0..15) and one with the built-in date format 14 (16).
        for (int i = 0; i < 17; ++i) {
            QByteArray xf;
            Biff::put16(xf, 0);
            Biff::put16(xf, i == 16 ? 14 : 0);
            Biff::put16(xf, i < 15 ? 0xFFF5 : 0x0001);
            xf.append(QByteArray(14, '\0'));
            g.rec(0x00E0, xf);
        }
        // BOUNDSHEET: 32-bit offset of the sheet's BOF in the Workbook stream, two zero bytes, the
        // name length in one byte, flag 1 and the UTF-16 name.
        for (int i = 0; i < sheets.size(); ++i) {
            QByteArray bs;
            Biff::put32(bs, offsets.value(i));
            bs.append('\0');
            bs.append('\0');
            bs.append(char(sheets[i].name.size()));
            bs.append('\x01');
            for (QChar ch : sheets[i].name)
                Biff::put16(bs, ch.unicode());
            g.rec(0x0085, bs);
        }
        writeSst(g, sst);
        g.rec(0x000A, {});
        return g.data();
    };
    const quint32 globalsSize = quint32(globals(QVector<quint32>(sheets.size(), 0)).size());
    QVector<quint32> offsets;
    // The first sheet starts right after the globals and each next one after the one before.
    quint32 at = globalsSize;
    for (const QByteArray& s : sheetStreams) {
        offsets << at;
        at += quint32(s.size());
    }
    QByteArray stream = globals(offsets);
    for (const QByteArray& s : sheetStreams)
        stream += s;
    return compoundFile(stream, miniStream);
}

// Damaged and hostile .xls files, each the workbook below with a few bytes changed, and a word
// of the refusal each must get: a FAT sector far outside the file (a wild read in a common
// library), a directory that chains to itself, a directory name longer than its 64-byte field,
// a stream longer than the file, a sheet declaring 130,813,371 rows or 65,532 columns, a cell
// beyond column 256, a shared string that is not there, and an Excel 95 workbook.
struct HostileXls {
    // refusal is a fragment the reader's error text must contain.
    QString what;
    QByteArray bytes;
    QString refusal;
};
// One sheet with a header row of two texts and a data row of a text and a number.
inline QVector<HostileXls> hostileXls() {
    const QByteArray good = writeXlsBytes(
        {{QStringLiteral("商品"), {{QStringLiteral("商品编码"), QStringLiteral("商品名称")}, {QStringLiteral("A1"), 2.5}}}});
    const auto u32at = [](const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); };
    const auto patched = [&](qsizetype at, QByteArray with) {
        QByteArray b = good;
        b.replace(at, with.size(), with);
        return b;
    };
    const auto le16 = [](quint16 v) { QByteArray b; Biff::put16(b, v); return b; };
    const auto le32 = [](quint32 v) { QByteArray b; Biff::put32(b, v); return b; };
    // Header offset 48 holds the first directory sector and 76 the first FAT sector; sector n
    // begins at 512 + n*512 because the header takes one sector.
    const quint32 dirSector = u32at(good, 48);
    const qsizetype dir = 512 + qsizetype(dirSector) * 512, fat = 512 + qsizetype(u32at(good, 76)) * 512;
    // Past the record header, bytes 4 to 7 hold the last row plus one and bytes 10 and 11 the last
    // column plus one.
    const qsizetype dimensions = good.indexOf(QByteArray("\x00\x02\x0E\x00", 4)) + 4;
    // The first LABELSST body is row, column, style, index; +2 patches the column (300, column 301
    // counted from 1), +6 the index.
    const qsizetype labelSst = good.indexOf(QByteArray("\xFD\x00\x0A\x00", 4)) + 4;
    // Entry 1 renamed to four characters with length 10 (five UTF-16 units with terminator) leaves
    // no stream under the expected name.
    QByteArray book95 = patched(dir + 128, QByteArray("B\0o\0o\0k\0\0\0", 10));
    book95.replace(dir + 128 + 64, 2, le16(10));
    return {
        {QStringLiteral("FAT sector outside the file"), patched(76, le32(0x0FFFFFF0)), QStringLiteral("在文件之外")},
        {QStringLiteral("directory chained to itself"), patched(fat + 4 * dirSector, le32(dirSector)), QStringLiteral("循环")},
        {QStringLiteral("directory name over 64 bytes"), patched(dir + 128 + 64, le16(200)), QStringLiteral("名称长度无效")},
        {QStringLiteral("stream longer than the file"), patched(dir + 128 + 120, le32(0x7FFFFFF0)), QStringLiteral("超过文件本身")},
        {QStringLiteral("130,813,371 rows declared"), patched(dimensions + 4, le32(130813371)), QStringLiteral("工作表“商品”声明了130813371行")},
        {QStringLiteral("65,532 columns declared"), patched(dimensions + 10, le16(65532)), QStringLiteral("工作表“商品”声明了65532列")},
        {QStringLiteral("a cell in column 301"), patched(labelSst + 2, le16(300)), QStringLiteral("第301列")},
        {QStringLiteral("a shared string not there"), patched(labelSst + 6, le32(0xFFFF)), QStringLiteral("不存在的共享字符串")},
        {QStringLiteral("an Excel 95 workbook"), book95, QStringLiteral("Excel 95")},
    };
}

// Always writes ordinary sectors; returns false only when the file cannot be opened or the write
// reports an error.
inline bool writeXls(const QString& path, const QVector<XlsSheet>& sheets, bool date1904 = false,
                     bool password = false) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    return f.write(writeXlsBytes(sheets, date1904, password)) >= 0;
}

} // namespace fixture
