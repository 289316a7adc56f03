// BIFF8 workbooks (.xls, Excel 97 and later), read by the project's own code: the compound file
// (CompoundFile.h), then the records of its "Workbook" stream (XlsCells.h). Whatever the file
// holds, opening and reading either give sheets within an .xls sheet's limits or throw
// SheetError: a damaged or unsupported file with "文件已损坏或不是受支持的 Excel 文件：" and
// what is wrong, a workbook with a password (FILEPASS) with a message of its own, since its
// cells cannot be read. The file is read whole (up to MaxPartBytes) and the stream kept.
#include "data/import/CompoundFile.h"
#include "data/import/SheetReader.h"
#include "data/import/XlsCells.h"

#include <QDir>
#include <QFile>
#include <new>

namespace cl::sheet {

namespace {

class XlsWorkbook : public Workbook {
public:
    explicit XlsWorkbook(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw SheetError(QStringLiteral("文件“%1”无法读取：%2").arg(QDir::toNativeSeparators(path), f.errorString()));
        if (f.size() > MaxPartBytes)
            throw xlsDamaged(QStringLiteral("文件大于%1 MB").arg(MaxPartBytes >> 20));
        try {
            const QByteArray bytes = f.readAll();
            CompoundFile cf(bytes);
            if (!cf.error().isEmpty()) throw xlsDamaged(cf.error());
            if (!cf.hasStream(QStringLiteral("Workbook"))) {
                if (cf.hasStream(QStringLiteral("Book")))
                    throw xlsDamaged(QStringLiteral("工作簿是Excel 95或更早的格式，请在EXCEL中另存为.xls（Excel 97-2003）或.xlsx格式后再导入"));
                throw xlsDamaged(QStringLiteral("文件中没有EXCEL工作簿（可能是其它OFFICE文档）"));
            }
            m_stream = cf.stream(QStringLiteral("Workbook"));
            if (!cf.error().isEmpty()) throw xlsDamaged(cf.error());
            m_globals = readXlsGlobals(m_stream);
        } catch (const std::bad_alloc&) {
            throw xlsDamaged(QStringLiteral("内存不足，无法读取"));
        }
        if (m_globals.encrypted)
            throw SheetError(QStringLiteral("文件“%1”：该EXCEL文件设置了打开密码，不能导入。请在EXCEL中取消密码后另存，再导入。")
                                 .arg(QDir::toNativeSeparators(path)));
        for (const XlsGlobals::SheetAt& s : m_globals.sheets)
            m_names << s.name;
    }

    Format format() const override { return Format::Xls; }
    QStringList sheetNames() const override { return m_names; }

    Sheet read(int index) override {
        if (index < 0 || index >= m_names.size()) throw SheetError(QStringLiteral("工作表不存在。"));
        try {
            return makeSheet(m_names[index], readXlsSheet(m_stream, m_globals, index));
        } catch (const std::bad_alloc&) {
            throw xlsDamaged(QStringLiteral("内存不足，无法读取工作表“%1”").arg(m_names[index]));
        }
    }

private:
    QByteArray m_stream;
    XlsGlobals m_globals;
    QStringList m_names;
};

} // namespace

std::unique_ptr<Workbook> openXls(const QString& path) {
    return std::make_unique<XlsWorkbook>(path);
}

} // namespace cl::sheet
