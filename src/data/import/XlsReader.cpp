// BIFF workbooks (.xls) through libfreexl. The library reads the compound file, the shared
// strings, the code page and the date mode (1900 or 1904) itself and hands dates over as text;
// a workbook with a password (FILEPASS) is refused, since its cells cannot be read. Formula
// cells and error values, which the library does not give, come from the file's own records
// (XlsCells.h): a formula takes its stored result as in an .xlsx file.
#include "data/import/SheetReader.h"
#include "data/import/XlsCells.h"

#include <QDir>
#include <QFile>

#include <freexl.h>

namespace cl::sheet {

// What a libfreexl error code means for the user.
QString freexlErrorText(int code) {
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("文件不存在或无法读取。");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("内存不足。");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
    case FREEXL_INVALID_MINI_STREAM:
    case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY:
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
    case FREEXL_CRAFTED_FILE:
        return QStringLiteral("文件已损坏，不是有效的EXCEL工作簿。");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("文件中没有EXCEL工作簿（可能是其它OFFICE文档）。");
    case FREEXL_BIFF_INVALID_BOF:
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_ILLEGAL_SST_INDEX:
    case FREEXL_ILLEGAL_RK_VALUE:
        return QStringLiteral("工作簿内容已损坏或者已加密（设置了打开密码）。");
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET:
        return QStringLiteral("工作簿使用了无法识别的字符编码。");
    default:
        return QStringLiteral("无法读取工作簿（错误代码%1）。").arg(code);
    }
}

namespace {

QString passwordText() {
    return QStringLiteral("该EXCEL文件设置了打开密码，不能导入。请在EXCEL中取消密码后另存，再导入。");
}

class XlsWorkbook : public Workbook {
public:
    explicit XlsWorkbook(const QString& path) : m_path(path) {
        const QByteArray name = QFile::encodeName(path);
        const int rc = freexl_open(name.constData(), &m_handle);
        if (rc != FREEXL_OK) {
            if (m_handle) freexl_close(m_handle);
            m_handle = nullptr;
            // A password-protected workbook stops libfreexl before the sheets; ask the file again
            // for its metadata to say so rather than "damaged".
            const void* info = nullptr;
            bool crypted = false;
            if (freexl_open_info(name.constData(), &info) == FREEXL_OK) {
                unsigned int v = 0;
                crypted = freexl_get_info(info, FREEXL_BIFF_PASSWORD, &v) == FREEXL_OK &&
                          v == FREEXL_BIFF_OBFUSCATED;
            }
            if (info) freexl_close(info);
            throw SheetError(prefix() + (crypted ? passwordText() : freexlErrorText(rc)));
        }
        unsigned int v = 0;
        if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &v) == FREEXL_OK && v == FREEXL_BIFF_OBFUSCATED) {
            freexl_close(m_handle);
            m_handle = nullptr;
            throw SheetError(prefix() + passwordText());
        }
        unsigned int count = 0;
        freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count);
        for (unsigned int i = 0; i < count; ++i) {
            const char* s = nullptr;
            if (freexl_get_worksheet_name(m_handle, (unsigned short)i, &s) == FREEXL_OK && s)
                m_names << QString::fromUtf8(s);
            else
                m_names << QStringLiteral("Sheet%1").arg(i + 1);
        }
    }
    ~XlsWorkbook() override {
        if (m_handle) freexl_close(m_handle);
    }

    Format format() const override { return Format::Xls; }
    QStringList sheetNames() const override { return m_names; }

    Sheet read(int index) override {
        if (index < 0 || index >= m_names.size()) throw SheetError(QStringLiteral("工作表不存在。"));
        int rc = freexl_select_active_worksheet(m_handle, (unsigned short)index);
        if (rc != FREEXL_OK) throw SheetError(prefix() + freexlErrorText(rc));
        unsigned int rows = 0;
        unsigned short cols = 0;
        rc = freexl_worksheet_dimensions(m_handle, &rows, &cols);
        if (rc != FREEXL_OK) throw SheetError(prefix() + freexlErrorText(rc));
        QVector<Row> grid;
        grid.resize(int(rows));
        for (unsigned int r = 0; r < rows; ++r) {
            Row& line = grid[int(r)];
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                rc = freexl_get_cell_value(m_handle, r, c, &v);
                if (rc != FREEXL_OK) throw SheetError(prefix() + freexlErrorText(rc));
                Cell cell = toCell(v);
                if (cell.type != Cell::Empty) line.set(c, std::move(cell));
            }
        }
        const XlsExtraCells extra = readXlsExtraCells(fileBytes(), m_names[index]);
        for (auto it = extra.cells.constBegin(); it != extra.cells.constEnd(); ++it) {
            if (it.value().type == Cell::Empty || it.key().row >= 65536 || it.key().column >= 256) continue;
            if (it.key().row >= grid.size()) grid.resize(it.key().row + 1);
            grid[it.key().row].set(it.key().column, it.value());
        }
        return makeSheet(m_names[index], std::move(grid));
    }

private:
    // The file's bytes, for the records libfreexl leaves out (read once).
    const QByteArray& fileBytes() {
        if (!m_bytesRead) {
            m_bytesRead = true;
            QFile f(m_path);
            if (f.open(QIODevice::ReadOnly) && f.size() <= MaxPartBytes) m_bytes = f.readAll();
        }
        return m_bytes;
    }

    QString prefix() const { return QStringLiteral("文件“%1”：").arg(QDir::toNativeSeparators(m_path)); }

    static Cell toCell(const FreeXL_CellValue& v) {
        switch (v.type) {
        case FREEXL_CELL_INT:
            return Cell::ofNumber(double(v.value.int_value));
        case FREEXL_CELL_DOUBLE:
            return Cell::ofNumber(v.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
            return v.value.text_value ? Cell::ofText(QString::fromUtf8(v.value.text_value)) : Cell();
        case FREEXL_CELL_DATE: {
            const QString shown = v.value.text_value ? QString::fromLatin1(v.value.text_value) : QString();
            const QDate d = QDate::fromString(shown, QStringLiteral("yyyy-MM-dd"));
            return d.isValid() ? Cell{Cell::Date, {}, 0, QDateTime(d, QTime(0, 0))}
                               : Cell::ofError(Cell::DateOutOfRange, shown);
        }
        case FREEXL_CELL_DATETIME: {
            const QString shown = v.value.text_value ? QString::fromLatin1(v.value.text_value) : QString();
            const QDateTime dt = QDateTime::fromString(shown, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            return dt.isValid() ? Cell{Cell::DateTime, {}, 0, dt} : Cell::ofError(Cell::DateOutOfRange, shown);
        }
        case FREEXL_CELL_TIME:
            return v.value.text_value ? Cell::ofText(QString::fromLatin1(v.value.text_value)) : Cell();
        default:
            return Cell();
        }
    }

    QString m_path;
    QByteArray m_bytes;
    bool m_bytesRead = false;
    const void* m_handle = nullptr;
    QStringList m_names;
};

} // namespace

std::unique_ptr<Workbook> openXls(const QString& path) {
    return std::make_unique<XlsWorkbook>(path);
}

} // namespace cl::sheet
