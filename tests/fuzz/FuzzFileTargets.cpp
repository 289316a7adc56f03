// Fuzz targets of the files a user picks: workbooks for the import (.xlsx and .xls) and packed
// backups (.fbz).
//
// Workbooks: whatever the bytes, the reader either refuses the file with a message or gives
// sheets within a worksheet's limits (an .xls sheet's 65,536 rows and 256 columns) whose rows
// hold no more cells than the file could describe and whose refused cells say why; a compound
// file the .xls reader refuses is "damaged or not supported" (or has a password), never
// anything else. The .xlsx target takes either the bytes as a file or, when the
// first byte is odd, the rest as a sheet's XML (and shared strings after a 0x01 byte) packed into
// a well-formed archive, so that mutations reach the XML reader and not only the zip checks.
//
// Packed backups: unpacking either fails with a message or gives exactly the length the header
// declares; whatever unpacks packs and unpacks to the same bytes.
#include "FuzzTargets.h"

#include "core/Fbz.h"
#include "data/import/SheetReader.h"

#include "../data/SheetFixtures.h"

#include <QBuffer>
#include <memory>

using namespace cl;

namespace clfuzz {

namespace {

QString writeScratch(const char* target, const QString& name, const QByteArray& bytes) {
    const QString path = scratchFolder() + QLatin1Char('/') + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) fault(target, "cannot write scratch file");
    return path;
}

// Opens and reads every sheet; a refusal is a fine outcome.
void readWorkbook(const char* T, const QString& path) {
    const bool xls = sheet::detectFormat(path) == sheet::Format::Xls;
    const int maxRows = xls ? 65536 : 1048576, maxColumns = xls ? 256 : 16384;
    try {
        std::unique_ptr<sheet::Workbook> book = sheet::Workbook::open(path);
        const QStringList names = book->sheetNames();
        for (int i = 0; i < names.size(); ++i) {
            const sheet::Sheet s = book->read(i);
            if (s.rows.size() >= maxRows) fault(T, QStringLiteral("%1 rows").arg(s.rows.size())); // and headings
            if (s.columns.size() > maxColumns) fault(T, QStringLiteral("%1 columns").arg(s.columns.size()));
            for (const sheet::Row& r : s.rows) {
                if (r.size() > s.columns.size()) fault(T, "a row wider than the sheet's columns");
                if (r.cellCount() > r.size()) fault(T, "more cells than columns in a row");
                for (int c = 0; c < r.size(); ++c) {
                    const sheet::Cell& cell = r[c];
                    if (cell.type == sheet::Cell::Error && sheet::problemText(cell.problem).isEmpty())
                        fault(T, "a refused cell without its reason");
                    sheet::cellText(cell);
                }
            }
        }
    } catch (const sheet::SheetError& e) {
        if (e.message().isEmpty()) fault(T, "a refusal without a message");
        if (xls && !e.message().startsWith(QStringLiteral("文件已损坏或不是受支持的 Excel 文件：")) &&
            !e.message().contains(QStringLiteral("密码")))
            fault(T, QStringLiteral("an .xls refused otherwise: %1").arg(e.message()));
    }
}

} // namespace

void xlsxFile(const uint8_t* data, size_t size) {
    const char* T = "xlsx";
    const QByteArray in(reinterpret_cast<const char*>(data), qsizetype(size));
    QString path;
    if (!in.isEmpty() && (uchar(in[0]) & 1)) {
        const QByteArray rest = in.mid(1);
        const qsizetype split = rest.indexOf('\x01');
        const QString sheetXml = QString::fromUtf8(split < 0 ? rest : rest.left(split));
        const QStringList strings =
            split < 0 ? QStringList() : QStringList{QString::fromUtf8(rest.mid(split + 1))};
        path = scratchFolder() + QStringLiteral("/fuzz.xlsx");
        QFile::remove(path);
        if (!fixture::writeXlsx(path, {{QStringLiteral("S"), sheetXml}}, strings))
            fault(T, "cannot write the archive");
    } else {
        path = writeScratch(T, QStringLiteral("fuzz.xlsx"), in);
    }
    readWorkbook(T, path);
}

void xlsFile(const uint8_t* data, size_t size) {
    const QByteArray in(reinterpret_cast<const char*>(data), qsizetype(size));
    readWorkbook("xls", writeScratch("xls", QStringLiteral("fuzz.xls"), in));
}

namespace {
// A sink that counts and keeps the first bytes only: a hostile header may declare any size.
class Sink : public QIODevice {
public:
    Sink() { open(QIODevice::WriteOnly); }
    qint64 total = 0;
    QByteArray kept;
    static constexpr qint64 Keep = 1 << 20;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* d, qint64 n) override {
        if (kept.size() < Keep) kept.append(d, int(qMin<qint64>(n, Keep - kept.size())));
        total += n;
        return n;
    }
};
} // namespace

void fbzFile(const uint8_t* data, size_t size) {
    const char* T = "fbz";
    QByteArray in(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer src(&in);
    src.open(QIODevice::ReadOnly);
    Sink out;
    QString error;
    const bool ok = fbz::unpack(src, out, &error);
    if (!ok) {
        if (error.isEmpty()) fault(T, "a refusal without a message");
        return;
    }
    quint64 declared = 0;
    QBuffer head(&in);
    head.open(QIODevice::ReadOnly);
    if (!fbz::declaredSize(head, &declared) || qint64(declared) != out.total)
        fault(T, QStringLiteral("unpacked %1 bytes, declared %2").arg(out.total).arg(declared));
    if (out.total > Sink::Keep) return;
    QByteArray round = out.kept;
    if (!fbz::packStream(round, &error) || !fbz::unpackStream(round, &error) || round != out.kept)
        fault(T, QStringLiteral("pack and unpack changed %1 bytes: %2").arg(out.total).arg(error));
}

QVector<QByteArray> fileSeeds(const char* target) {
    QVector<QByteArray> seeds;
    const QString t = QString::fromLatin1(target);
    const QVector<QVector<QVariant>> grid{
        {QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("送货单价"), QStringLiteral("入职日期")},
        {QStringLiteral("S1"), QStringLiteral("螺丝"), 12.5, QDate(2024, 3, 15)},
        {6901234567890.0, QVariant(), 1e308, QDate(1900, 2, 28)},
    };
    if (t == QLatin1String("xlsx")) {
        const QString path = scratchFolder() + QStringLiteral("/seed.xlsx");
        QFile::remove(path);
        if (fixture::writeXlsx(path, {{QStringLiteral("Sheet1"), fixture::gridXml(grid)}},
                               {QStringLiteral("<si><t>编码</t></si>")})) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly)) seeds << f.readAll();
        }
        // The XML forms (odd first byte): cells of every kind, and a shared string table.
        seeds << QByteArray("\x01") +
                     "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"XFD1\" t=\"e\"><v>#N/A</v></c></row>"
                     "<row r=\"3\"><c r=\"B3\" s=\"1\"><v>1e308</v></c><c t=\"b\"><v>1</v></c>"
                     "<c t=\"inlineStr\"><is><r><t>a</t></r><rPh><t>b</t></rPh></is></c></row>\x01<si><t>x</t></si>";
        seeds << QByteArray("\x03<row><c><v>1</v></c><c t=\"d\"><v>2024-01-01T10:00:00</v></c></row>");
    } else if (t == QLatin1String("xls")) {
        fixture::XlsSheet withFormulas{QStringLiteral("商品"), grid};
        withFormulas.formulas = {{1, 3, QStringLiteral("文本结果")}, {2, 1, 12.5}, {2, 3, 7, true}};
        withFormulas.errorCells = {{QPoint(1, 1), 0x2A}};
        seeds << fixture::writeXlsBytes({withFormulas, {QStringLiteral("二"), {{QStringLiteral("a")}}}});
        seeds << fixture::writeXlsBytes({{QStringLiteral("S"), grid}}, true);
        seeds << fixture::writeXlsBytes({{QStringLiteral("小"), {grid[0]}}}, false, false, true); // the mini stream
    } else if (t == QLatin1String("fbz")) {
        for (const QByteArray& plain : {QByteArray("x"), QByteArray(5000, 'a'), QByteArray("SQLite format 3\0", 16)}) {
            QByteArray b = plain;
            if (fbz::packStream(b)) seeds << b;
        }
        // The long form, reached with a lowered limit.
        QByteArray plain(3000, 'b'), longForm;
        QBuffer src(&plain), dst(&longForm);
        src.open(QIODevice::ReadOnly);
        dst.open(QIODevice::WriteOnly);
        if (fbz::pack(src, dst, nullptr, 0)) seeds << longForm;
    }
    return seeds;
}

} // namespace clfuzz
