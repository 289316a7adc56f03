// The spreadsheet import without windows: both readers on files written byte by byte, the check of
// whole sheets (a table of bad sheets with their error lists), the write in one transaction on a
// real account set, and chenglan-admin import as a script runs it.
#include "core/ScriptedPrompter.h"
#include "data/import/ImportStore.h"
#include "data/import/SheetReader.h"
#include "support/Session.h"

#include "SheetFixtures.h"

#include <QProcess>
#include <QtEndian>
#include <sys/resource.h>
#include <QTemporaryDir>
#include <QtTest>

using namespace cl;
using namespace cl::import;
using sheet::Cell;

namespace {
const QString kSet = QStringLiteral("导入测试");

QStringList texts(const sheet::Sheet& s, int row) {
    QStringList out;
    for (int c = 0; c < s.columns.size(); ++c)
        out << sheet::cellText(s.rows[row][c]);
    return out;
}

QVector<QVariant> row(std::initializer_list<QVariant> cells) {
    return QVector<QVariant>(cells);
}
} // namespace

class TstImport : public QObject {
    Q_OBJECT

    std::unique_ptr<cltest::Session> session;
    std::unique_ptr<ScriptedPrompter> prompts;
    QTemporaryDir tmp;

    QString path(const QString& name) const { return tmp.path() + QLatin1Char('/') + name; }

    sheet::Sheet sheetOf(const QVector<QVector<QVariant>>& grid) {
        const QString p = path(QStringLiteral("g.xlsx"));
        QFile::remove(p);
        if (!fixture::writeXlsx(p, {{QStringLiteral("Sheet1"), fixture::gridXml(grid)}}))
            qFatal("cannot write");
        return sheet::Workbook::open(p)->read(0);
    }
    static Choices productChoices() { return {1, text::StateInUse, {}}; }

    // chenglan-admin with its home folder; -1 when it did not end by itself (a signal, a hang).
    static int admin(const QString& home, const QStringList& args, QString* err = nullptr, QString* out = nullptr) {
        const QString bin = qEnvironmentVariable("CHENGLAN_BIN", QCoreApplication::applicationDirPath());
        QProcess p;
        p.start(bin + "/chenglan-admin", QStringList{"--home", home} + args);
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) return -1;
        if (err) *err = QString::fromUtf8(p.readAllStandardError());
        if (out) *out = QString::fromUtf8(p.readAllStandardOutput());
        return p.exitCode();
    }

private Q_SLOTS:
    void init() {
        prompts.reset(new ScriptedPrompter);
        session = std::make_unique<cltest::Session>(kSet);
        QVERIFY2(session->connected().ok(), qPrintable(session->connected().message));
        session->dm().userName = QStringLiteral("张三");
        session->exec("INSERT INTO ZLSPCLASS (PARENTID, CLASSNAME) VALUES (0, '五金')");
        session->exec("INSERT INTO ZLCUSTOMCLASS (PARENTID, CLASSNAME) VALUES (0, '客户')");
        session->exec("INSERT INTO ZLEMPLOYEECLASS (PARENTID, CLASSNAME) VALUES (0, '销售部')");
    }
    void cleanup() {
        session.reset();
        prompts.reset();
    }

    // Shared strings (plain and rich-text runs, phonetic runs left out), inline strings, gaps in
    // the references, number cells as text columns read them, dates by built-in and custom
    // formats, and the 1904 flag.
    void xlsxReader_data() {
        QTest::addColumn<bool>("date1904");
        QTest::newRow("1900") << false;
        QTest::newRow("1904") << true;
    }
    void xlsxReader() {
        QFETCH(bool, date1904);
        const int serial = date1904 ? 43830 - 1462 : 43830; // 2019-12-31 in either system
        const QString data =
            QStringLiteral(
                "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"s\"><v>1</v></c>"
                "<c r=\"D1\" t=\"inlineStr\"><is><r><t>入职</t></r><r><t>日期</t></r></is></c></row>"
                "<row r=\"3\"><c r=\"A3\"><v>6901234567890</v></c><c r=\"B3\"><v>1001</v></c>"
                "<c r=\"C3\"><v>12.5</v></c><c r=\"D3\" s=\"1\"><v>%1</v></c><c r=\"E3\" "
                "s=\"2\"><v>%1</v></c></row>"
                "<row><c t=\"inlineStr\"><is><t>  空格 </t></is></c><c t=\"b\"><v>1</v></c>"
                "<c><v>0.1</v></c><c><v>1E+20</v></c></row>")
                .arg(serial);
        const QString p = path(QStringLiteral("reader.xlsx"));
        QVERIFY(fixture::writeXlsx(p, {{QStringLiteral("商品表"), data}},
                                   {QStringLiteral("<si><t>编码</t></si>"),
                                    QStringLiteral("<si><r><rPr><b/></rPr><t>商品</t></r><r><t>名称</t></r>"
                                                   "<rPh sb=\"0\" eb=\"2\"><t>ショウヒン</t></rPh></si>")},
                                   date1904));
        auto book = sheet::Workbook::open(p);
        QCOMPARE(book->format(), sheet::Format::Xlsx);
        QCOMPARE(book->sheetNames(), QStringList{QStringLiteral("商品表")});
        const sheet::Sheet s = book->read(0);
        QCOMPARE(s.columns, (QStringList{"编码", "F2", "商品名称", "入职日期", "F5"}));
        QCOMPARE(s.rows.size(), 3); // row 2 is missing in the file: an empty row
        QCOMPARE(texts(s, 0), (QStringList{"", "", "", "", ""}));
        QCOMPARE(texts(s, 1), (QStringList{"6901234567890", "1001", "12.5", "2019-12-31", "2019-12-31"}));
        QCOMPARE(texts(s, 2), (QStringList{"  空格 ", "TRUE", "0.1", "1e+20", ""}));
        QCOMPARE(s.rows[1][3].type, Cell::Date);
    }

    // The .xls reader on BIFF8 files: shared strings across CONTINUE records, numbers, dates by
    // their cell style, the 1904 flag, a Chinese sheet name; the signature decides, not the name.
    void xlsReader() {
        QStringList many;
        QVector<QVector<QVariant>> rows{row({"商品编码", "商品名称", "送货单价", "入职日期"})};
        for (int i = 0; i < 800; ++i)
            rows << row({QStringLiteral("S%1").arg(i, 5, 10, QChar('0')),
                         QStringLiteral("商品名称很长的第%1号").arg(i), i + 0.25,
                         QDate(2020, 1, 1).addDays(i)});
        rows << row({6901234567890.0, QVariant(), 1001.0, QVariant()});
        for (bool d1904 : {false, true}) {
            const QString p = path(QStringLiteral("book%1.xlsx").arg(d1904)); // a wrong extension
            QVERIFY(fixture::writeXls(
                p, {{QStringLiteral("商品"), rows}, {QStringLiteral("第二页"), {row({"a"})}}}, d1904));
            auto book = sheet::Workbook::open(p);
            QCOMPARE(book->format(), sheet::Format::Xls);
            QCOMPARE(book->sheetNames(), (QStringList{"商品", "第二页"}));
            const sheet::Sheet s = book->read(0);
            QCOMPARE(s.columns, (QStringList{"商品编码", "商品名称", "送货单价", "入职日期"}));
            QCOMPARE(s.rows.size(), 801);
            QCOMPARE(texts(s, 0), (QStringList{"S00000", "商品名称很长的第0号", "0.25", "2020-01-01"}));
            QCOMPARE(texts(s, 799), (QStringList{"S00799", "商品名称很长的第799号", "799.25", "2022-03-10"}));
            QCOMPARE(texts(s, 800), (QStringList{"6901234567890", "", "1001", ""}));
            QCOMPARE(book->read(1).name, QStringLiteral("第二页"));
        }
        // A small workbook kept in the compound file's mini stream reads the same.
        const QString small = path(QStringLiteral("small.xls"));
        QFile f(small);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray bytes = fixture::writeXlsBytes({{QStringLiteral("商品"), {rows[0], rows[1]}}}, false, false, true);
        QVERIFY(bytes.size() < 4096);
        f.write(bytes);
        f.close();
        const sheet::Sheet s = sheet::Workbook::open(small)->read(0);
        QCOMPARE(s.rows.size(), 1);
        QCOMPARE(texts(s, 0), (QStringList{"S00000", "商品名称很长的第0号", "0.25", "2020-01-01"}));
    }

    // Formula cells of an .xls file take their stored results, as in an .xlsx file (not empty: a
    // formula price imported as 0 and a formula code as blank); error values, as formula results
    // or as constants, are refused with their row and column.
    void xlsFormulaResults() {
        fixture::XlsSheet sheet{QStringLiteral("商品"),
                                {row({"商品编码", "商品名称", "送货单价", "入职日期"}),
                                 row({QVariant(), "扳手", QVariant(), QVariant()}),
                                 row({"F2", "钳子", QVariant()}),
                                 row({QVariant(), "锤子"}),
                                 row({"F4", "锯子", 2.0})}};
        sheet.formulas = {{1, 0, QStringLiteral("F1")},        {1, 2, 12.5},
                          {1, 3, 45366.0, false, true},         {2, 2, 7, true},
                          {4, 3, QVariant(true)}};
        sheet.errorCells = {{QPoint(0, 3), 0x2A}};
        const QString p = path(QStringLiteral("formulas.xls"));
        QVERIFY(fixture::writeXls(p, {sheet}));
        const sheet::Sheet s = sheet::Workbook::open(p)->read(0);
        QCOMPARE(texts(s, 0), (QStringList{"F1", "扳手", "12.5", "2024-03-15"}));
        QCOMPARE(texts(s, 1), (QStringList{"F2", "钳子", "#DIV/0!", ""}));
        QCOMPARE(texts(s, 2), (QStringList{"#N/A", "锤子", "", ""}));
        QCOMPARE(texts(s, 3), (QStringList{"F4", "锯子", "2", "TRUE"}));
        const Plan plan = check(session->dm(), Target::Products, s, mapByHeaders(Target::Products, s.columns),
                                productChoices());
        QStringList got;
        for (const RowError& e : plan.errors)
            got << e.toText();
        QCOMPARE(got, (QStringList{QStringLiteral("第3行\t送货单价\t“#DIV/0!”\t单元格是错误值（公式出错），请在EXCEL中改正"),
                                   QStringLiteral("第4行\t商品编码\t“#N/A”\t单元格是错误值（公式出错），请在EXCEL中改正")}));

        // Without the bad rows the formulas' results go in.
        sheet.rows.resize(2);
        sheet.formulas.resize(3);
        sheet.errorCells.clear();
        QVERIFY(fixture::writeXls(p, {sheet}));
        const sheet::Sheet clean = sheet::Workbook::open(p)->read(0);
        const Plan ok = check(session->dm(), Target::Products, clean,
                              mapByHeaders(Target::Products, clean.columns), productChoices());
        QVERIFY2(ok.ok(), qPrintable(ok.errorReport()));
        QVERIFY(run(session->dm(), ok).done);
        QCOMPARE(session->text("SELECT SPCODE || '|' || SPOUTPRICE FROM ZLSPINFO"), QStringLiteral("F1|12.5000"));
    }

    // Files that are not readable workbooks say what is wrong with them.
    void refusedFiles() {
        const QString locked = path(QStringLiteral("加密.xls"));
        QVERIFY(fixture::writeXls(locked, {{QStringLiteral("Sheet1"), {row({"a"})}}}, false, true));
        const QString text = path(QStringLiteral("notes.xls"));
        {
            QFile f(text);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("编码,名称\n1,a\n");
        }
        const QString broken = path(QStringLiteral("broken.xlsx"));
        {
            QFile f(broken);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("PK\x03\x04 not really a zip");
        }
        const struct {
            QString file;
            QString expected;
        } cases[] = {
            {locked, QStringLiteral("该EXCEL文件设置了打开密码，不能导入。")},
            {text, QStringLiteral("不是EXCEL工作簿（.xls或.xlsx）。")},
            {broken, QStringLiteral("已损坏")},
            {path(QStringLiteral("无此文件.xls")), QStringLiteral("不存在")},
        };
        for (const auto& c : cases) {
            try {
                sheet::Workbook::open(c.file);
                QFAIL(qPrintable(c.file + " opened"));
            } catch (const sheet::SheetError& e) {
                QVERIFY2(e.message().contains(c.expected), qPrintable(e.message()));
            }
        }
    }

    // Damaged and hostile .xls files (a FAT sector far outside the file, a looping directory, a
    // directory name over its 64-byte field, a stream longer than the file, a sheet declaring
    // 130,813,371 rows or 65,532 columns, a cell past column 256, a missing shared string, an
    // Excel 95 workbook): the reader refuses each with the message and what is wrong, and
    // chenglan-admin import ends by itself with that message, nothing written.
    void hostileXlsRefused() {
        const QString damaged = QStringLiteral("文件已损坏或不是受支持的 Excel 文件：");
        const QVector<fixture::HostileXls> cases = fixture::hostileXls();
        for (const fixture::HostileXls& c : cases) {
            const QString p = path(QStringLiteral("hostile.xls"));
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
            f.close();
            try {
                const std::unique_ptr<sheet::Workbook> book = sheet::Workbook::open(p);
                for (int i = 0; i < book->sheetNames().size(); ++i)
                    book->read(i);
                QFAIL(qPrintable(c.what + " was read"));
            } catch (const sheet::SheetError& e) {
                QVERIFY2(e.message().startsWith(damaged) && e.message().contains(c.refusal),
                         qPrintable(c.what + ": " + e.message()));
            }
        }

        session.reset();
        QTemporaryDir home;
        QCOMPARE(admin(home.path(), {"init"}), 0);
        QCOMPARE(admin(home.path(), {"create", "门店"}), 0);
        QCOMPARE(admin(home.path(), {"sql", "门店", "INSERT INTO ZLSPCLASS (PARENTID, CLASSNAME) VALUES (0, '五金')"}), 0);
        for (const fixture::HostileXls& c : cases) {
            const QString p = path(QStringLiteral("hostile.xls"));
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
            f.close();
            QString err, out;
            QCOMPARE(admin(home.path(), {"import", "门店", "products", p, "--class", "1"}, &err), 1);
            QVERIFY2(err.contains(damaged) && err.contains(c.refusal), qPrintable(c.what + ": " + err));
            QCOMPARE(admin(home.path(), {"sql", "门店", "SELECT COUNT(*) FROM ZLSPINFO"}, &err, &out), 0);
            QCOMPARE(out.trimmed().split(QLatin1Char('\n')).last().trimmed(), QStringLiteral("0"));
        }
    }

    // Bad sheets: every refused cell is listed at once with its row, column, value and reason,
    // and no row is planned.
    void badSheets_data() {
        QTest::addColumn<QVector<QVector<QVariant>>>("grid");
        QTest::addColumn<QStringList>("errors");
        const QVector<QVariant> head = row({"商品编码", "商品名称", "预设入库价", "库存上限"});
        const QString blankCode =
            QStringLiteral("编码列有空值，不能导入，请打开EXCEL文件填写好编码列的内容。");
        const QString blankName = QStringLiteral("EXCEL文件中的商品名称字段为空，不能导入。请填好EXCEL列。");
        QTest::newRow("blank code, one row") << QVector<QVector<QVariant>>{head, row({"  ", "螺丝"})}
                                             << QStringList{"第2行\t商品编码\t“  ”\t" + blankCode};
        QTest::newRow("blank name") << QVector<QVector<QVariant>>{head, row({"A1", QVariant(), 1.0})}
                                    << QStringList{"第2行\t商品名称\t“”\t" + blankName};
        QTest::newRow("numbers that do not parse")
            << QVector<QVector<QVariant>>{head, row({"A1", "螺丝", "12元", "1,200"}),
                                          row({"A2", "螺母", " 3.5 ", "-2"})}
            << QStringList{"第2行\t预设入库价\t“12元”\t不是合法的数值",
                           "第2行\t库存上限\t“1,200”\t不是合法的数值"};
        QTest::newRow("date in a number column")
            << QVector<QVector<QVariant>>{head, row({"A1", "螺丝", QDate(2024, 1, 2)})}
            << QStringList{"第2行\t预设入库价\t“2024-01-02”\t不是数值"};
        QTest::newRow("repeated and existing codes")
            << QVector<QVector<QVariant>>{head,
                                          row({"A1", "螺丝"}),
                                          row({"OLD", "旧"}),
                                          row({"A1", "又一个"}),
                                          row({1001.0, "数字编码"}),
                                          row({"1001", "文本编码"})}
            << QStringList{"第3行\t商品编码\t“OLD”\t系统已存在相同的编码",
                           "第4行\t商品编码\t“A1”\t编码与第2行重复",
                           "第6行\t商品编码\t“1001”\t编码与第5行重复"};
        QTest::newRow("code too long")
            << QVector<QVector<QVariant>>{head, row({QString(51, 'X'), "长"})}
            << QStringList{"第2行\t商品编码\t“" + QString(40, 'X') + "…”\t超过50个字符"};
    }
    void badSheets() {
        QFETCH(QVector<QVector<QVariant>>, grid);
        QFETCH(QStringList, errors);
        session->exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME) VALUES ('OLD', '旧')");
        const sheet::Sheet s = sheetOf(grid);
        const Plan plan = check(session->dm(), Target::Products, s, mapByHeaders(Target::Products, s.columns),
                                productChoices());
        QStringList got;
        for (const RowError& e : plan.errors)
            got << e.toText();
        QCOMPARE(got, errors);
        QVERIFY(plan.rows.isEmpty());
        const Result r = run(session->dm(), plan);
        QVERIFY(!r.done);
        QVERIFY(r.message.startsWith(
            QStringLiteral("EXCEL文件中有%1处错误，没有导入任何数据。").arg(errors.size())));
        QCOMPARE(session->count("SELECT COUNT(*) FROM ZLSPINFO"), 1);
    }

    // A clean sheet goes in whole: unmapped prices and limits 0, unmapped texts empty (not null),
    // number cells as plain integers, prices rounded to the price format (ties to even), rows whose mapped
    // cells are all empty skipped and counted.
    void importProducts() {
        const sheet::Sheet s = sheetOf({
            row({"商品编码", "商品名称", "条形码", "送货单价", "库存下限", "无关列"}),
            row({1001.0, " 螺丝 ", 6901234567890.0, 12.345, "5"}),
            row({"A-2", "六角螺母", QVariant(), QVariant(), QVariant(), "x"}),
            row({QVariant(), "  ", QVariant(), QVariant(), QVariant(), "只有未映射的列"}),
            row({"   "}),
        });
        Mapping m = mapByHeaders(Target::Products, s.columns);
        QCOMPARE(m.value("cbbSpCode"), 0);
        QCOMPARE(m.value("cbbSpSn"), 2);
        QVERIFY(!m.contains("cbbSpInPrice"));
        QCOMPARE(checkChoices(Target::Products, m, {0, text::StateInUse, {}}).warning, text::NoClass);
        QCOMPARE(checkChoices(Target::Products, m, {1, {}, {}}).warning,
                 QStringLiteral("请选择商品的使用状态。"));
        QCOMPARE(checkChoices(Target::Products, {}, productChoices()).warning,
                 QStringLiteral("请选择商品编码对应的EXCEL列。"));
        const Plan plan = check(session->dm(), Target::Products, s, m, {1, text::StateDisabled, {}});
        QVERIFY2(plan.ok(), qPrintable(plan.errorReport()));
        QCOMPARE(plan.skipped, 2);
        QVector<int> seen;
        const Result r = run(session->dm(), plan, [&](int done, int total) {
            seen << done << total;
            return true;
        });
        QVERIFY2(r.done, qPrintable(r.message));
        QCOMPARE(r.message, QStringLiteral("本次导入操作已完成。\n共导入2条记录，跳过2个空行。\n"
                                           "使用的列：商品编码、商品名称、条形码→商品条码、送货单价、库存下限\n"
                                           "忽略的列：无关列"));
        QCOMPARE(seen, (QVector<int>{0, 2, 2, 2}));
        QCOMPARE(session->text(
                     "SELECT SPNAME || '|' || SPSN || '|' || SPOUTPRICE || '|' || SPINPRICE || '|' || SPLOW "
                     "|| '|' || SPHI || '|' || CLASSID || '|' || IMCODE || '|' || OPERMAN || '|' || SPSTATE "
                     "FROM ZLSPINFO WHERE SPCODE='1001'"),
                 QStringLiteral("螺丝|6901234567890|12.3400|0.0000|5.0000|0.0000|1|LS|张三|FALSE"));
        QCOMPARE(
            session->count("SELECT COUNT(*) FROM ZLSPINFO WHERE SPCODE='A-2' AND SPSN='' AND SPNOTE='' AND "
                           "SPPINPAI='' AND SPINPRICE=0"),
            1);
    }

    // Memory follows the cells in the file, not the extent they claim: every row holding a stray
    // cell in the last column (XFD) reads as three cells a row. Padded to the sheet's width these
    // 2,000 rows took 1.5 GB.
    void wideSheetStaysSmall() {
        QString data = QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>商品编码</t></is></c>"
                                      "<c r=\"B1\" t=\"inlineStr\"><is><t>商品名称</t></is></c></row>");
        for (int r = 2; r <= 2001; ++r)
            data += QStringLiteral("<row r=\"%1\"><c r=\"A%1\"><v>%1</v></c><c r=\"B%1\" t=\"inlineStr\">"
                                   "<is><t>名</t></is></c><c r=\"XFD%1\"><v>1</v></c></row>")
                        .arg(r);
        const QString p = path(QStringLiteral("wide.xlsx"));
        QVERIFY(fixture::writeXlsx(p, {{QStringLiteral("Sheet1"), data}}));
        QVERIFY(QFileInfo(p).size() < 100000);
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        const sheet::Sheet s = sheet::Workbook::open(p)->read(0);
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        QCOMPARE(s.columns.size(), 16384);
        QCOMPARE(s.rows.size(), 2000);
        QCOMPARE(s.rows[1999].cellCount(), 3);
        QCOMPARE(sheet::cellText(s.rows[1999][16383]), QStringLiteral("1"));
        QVERIFY(s.rows[1999][500].isEmpty());
        const long grownKb = after.ru_maxrss - before.ru_maxrss;
        QVERIFY2(grownKb < 100 * 1024, qPrintable(QString::number(grownKb)));
        // The check walks the mapped columns only.
        const Plan plan = check(session->dm(), Target::Products, s, mapByHeaders(Target::Products, s.columns),
                                productChoices());
        QVERIFY2(plan.ok(), qPrintable(plan.errorReport()));
        QCOMPARE(plan.rows.size(), 2000);
    }

    // A zip part that would decompress past the cap is refused by its declared size before any of
    // it is read (2.5 GiB of shared strings in a small file).
    void oversizedPartRefused() {
        const QString p = path(QStringLiteral("bomb.xlsx"));
        QVERIFY(fixture::writeXlsx(p, {{QStringLiteral("Sheet1"), fixture::gridXml({row({"商品编码"})})}},
                                   {QStringLiteral("<si><t>x</t></si>")}));
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        const QByteArray name("xl/sharedStrings.xml");
        int patched = 0;
        for (qsizetype at = bytes.indexOf(name); at >= 0; at = bytes.indexOf(name, at + 1)) {
            // The local header has 30 bytes before the name (size at 22), the central one 46 (at 24).
            const qsizetype local = at - 30, central = at - 46;
            if (local >= 0 && bytes.mid(local, 4) == QByteArray("PK\x03\x04", 4))
                qToLittleEndian<quint32>(0xA0000000u, bytes.data() + local + 22), ++patched;
            else if (central >= 0 && bytes.mid(central, 4) == QByteArray("PK\x01\x02", 4))
                qToLittleEndian<quint32>(0xA0000000u, bytes.data() + central + 24), ++patched;
        }
        QCOMPARE(patched, 2);
        f.seek(0);
        f.write(bytes);
        f.close();
        try {
            sheet::Workbook::open(p);
            QFAIL("an oversized part was read");
        } catch (const sheet::SheetError& e) {
            QCOMPARE(e.message(), QStringLiteral("工作簿的“xl/sharedStrings.xml”部分解压后超过256 MB，不能导入。"
                                                 "请把数据分成几个较小的工作簿再导入。"));
        }
    }

    // Cells that cannot be imported are refused with their row and column, never imported as
    // something else: error values, a date far out of range (1e308 in a date-styled cell), numbers
    // of more than 15 significant digits in a text column. A 15-digit number is still a code.
    void unreadableCellsRefused() {
        const auto str = [](const char* ref, const QString& t) {
            return QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>").arg(ref, t);
        };
        const auto cell = [](const char* ref, const char* attrs, const char* v) {
            return QStringLiteral("<c r=\"%1\"%2><v>%3</v></c>").arg(ref, attrs, v);
        };
        const QString data =
            "<row r=\"1\">" + str("A1", "商品编码") + str("B1", "商品名称") + str("C1", "预设出库价") +
            str("D1", "条形码") + "</row><row r=\"2\">" + cell("A2", " t=\"e\"", "#N/A") + str("B2", "甲") +
            "</row><row r=\"3\">" + str("A3", "C3") + str("B3", "乙") + cell("C3", " t=\"e\"", "#DIV/0!") +
            "</row><row r=\"4\">" + str("A4", "C4") + str("B4", "丙") + cell("C4", " s=\"1\"", "1e308") +
            cell("D4", "", "6901234567890123456") + "</row><row r=\"5\">" + str("A5", "C5") + str("B5", "丁") +
            cell("D5", "", "1234567890123456") + "</row><row r=\"6\">" + cell("A6", "", "0.12345678901234567") +
            str("B6", "戊") + cell("D6", "", "690123456789012") + "</row>";
        const QString p = path(QStringLiteral("cells.xlsx"));
        QVERIFY(fixture::writeXlsx(p, {{QStringLiteral("Sheet1"), data}}));
        const sheet::Sheet s = sheet::Workbook::open(p)->read(0);
        const Plan plan = check(session->dm(), Target::Products, s, mapByHeaders(Target::Products, s.columns),
                                productChoices());
        QStringList got;
        for (const RowError& e : plan.errors)
            got << e.toText();
        const QString digits =
            QStringLiteral("数字超过15位有效数字，EXCEL已丢失末尾的数字，请将该列设置为文本格式后重新输入");
        QCOMPARE(got, (QStringList{
                          QStringLiteral("第2行\t商品编码\t“#N/A”\t单元格是错误值（公式出错），请在EXCEL中改正"),
                          QStringLiteral("第3行\t预设出库价\t“#DIV/0!”\t单元格是错误值（公式出错），请在EXCEL中改正"),
                          QStringLiteral("第4行\t条形码\t“6901234567890124000”\t") + digits,
                          QStringLiteral("第4行\t预设出库价\t“1e308”\t日期超出范围（1900年至9999年），"
                                         "请将该列设置为文本格式或改正日期"),
                          QStringLiteral("第5行\t条形码\t“1234567890123456”\t") + digits,
                          QStringLiteral("第6行\t商品编码\t“0.12345678901234566”\t") + digits,
                      }));
        QCOMPARE(session->count("SELECT COUNT(*) FROM ZLSPINFO"), 0);
        // The date conversion refuses what no spreadsheet shows as a date.
        QVERIFY(!sheet::serialToDateTime(1e308, false).isValid());
        QVERIFY(!sheet::serialToDateTime(-1, false).isValid());
        QCOMPARE(sheet::serialToDateTime(2958465, false).date(), QDate(9999, 12, 31));
    }

    // The headings: the import names those it used and those it left out; when the code column is
    // not found (a heading of two rows) it says the headings belong in the first row.
    void headingsNamed() {
        const QStringList twoRows{QStringLiteral("商品"), QStringLiteral("F2"), QStringLiteral("价格")};
        QCOMPARE(headingsNote(Target::Products, twoRows, mapByHeaders(Target::Products, twoRows)),
                 QStringLiteral("没有找到“商品编码”列：列标题必须写在工作表的第一行（只用一行标题，不要合并单元格），"
                                "数据从第二行开始。第一行的标题是：商品、F2、价格"));
        const QStringList cols{QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("电话")};
        QCOMPARE(headingsNote(Target::Partners, cols, mapByHeaders(Target::Partners, cols)),
                 QStringLiteral("使用的列：编码→客户编码、名称→客户名称\n忽略的列：电话"));
    }

    // An empty sheet commits an empty import.
    void emptySheet() {
        const sheet::Sheet s = sheetOf({row({"商品编码", "商品名称"})});
        const Plan plan = check(session->dm(), Target::Products, s, mapByHeaders(Target::Products, s.columns),
                                productChoices());
        const Result r = run(session->dm(), plan);
        QVERIFY(r.done);
        QVERIFY(r.message.startsWith(text::Done));
    }

    // A code that reaches the table between the check and the write: the key refuses it, the
    // whole import rolls back and the message names the sheet row. Cancel rolls back too.
    void failureAndCancelRollBack() {
        QVector<QVector<QVariant>> grid{row({"商品编码", "商品名称"})};
        for (int i = 1; i <= 1200; ++i)
            grid << row({QStringLiteral("P%1").arg(i), QStringLiteral("商品%1").arg(i)});
        const sheet::Sheet s = sheetOf(grid);
        const Mapping m = mapByHeaders(Target::Products, s.columns);
        const Plan plan = check(session->dm(), Target::Products, s, m, productChoices());
        QVERIFY(plan.ok());
        session->exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME) VALUES ('P60', '别人先录入')");
        Result r = run(session->dm(), plan);
        QVERIFY(!r.done);
        QVERIFY2(r.message.startsWith(QStringLiteral("导入商品资料失败：")), qPrintable(r.message));
        QVERIFY2(r.message.contains(QStringLiteral("（EXCEL第61行，编码“P60”）")), qPrintable(r.message));
        QCOMPARE(session->count("SELECT COUNT(*) FROM ZLSPINFO"), 1);

        session->exec("DELETE FROM ZLSPINFO");
        r = run(session->dm(), plan, [](int done, int) { return done < 1000; });
        QVERIFY(r.cancelled);
        QCOMPARE(r.message, text::Cancelled);
        QCOMPARE(session->count("SELECT COUNT(*) FROM ZLSPINFO"), 0);
    }

    void importPartnersAndEmployees() {
        sheet::Sheet s = sheetOf({row({"编码", "名称", "联系电话", "开户账号", "联系人"}),
                                  row({"K1", "华东五金", 13812345678.0, 6222020200112233445.0, "李四"})});
        Mapping m = mapByHeaders(Target::Partners, s.columns);
        QCOMPARE(checkChoices(Target::Partners, m, {0, {}, {}}).warning, QStringLiteral("请选择使用状态。"));
        Plan plan = check(session->dm(), Target::Partners, s, m, {1, text::StateInUse, {}});
        // 19 digits are beyond the exact range of a number cell: its last digits are gone already.
        QCOMPARE(plan.errors.size(), 1);
        QCOMPARE(plan.errors[0].sheetRow, 2);
        QCOMPARE(plan.errors[0].column, QStringLiteral("开户账号"));
        s = sheetOf({row({"编码", "名称", "联系电话", "开户账号", "联系人"}),
                     row({"K1", "华东五金", 13812345678.0, "6222020200112233445", "李四"})});
        plan = check(session->dm(), Target::Partners, s, m, {1, text::StateInUse, {}});
        Result r = run(session->dm(), plan);
        QVERIFY2(r.done, qPrintable(r.message));
        QCOMPARE(
            session->text("SELECT CUSPHONE || '|' || CUSACCNO || '|' || CUSMAN || '|' || YSMONEY || '|' || "
                          "CUSSTATE || '|' || IMCODE FROM ZLCUSTOM"),
            QStringLiteral("13812345678|6222020200112233445|李四|0.0000|TRUE|HDWJ"));

        s = sheetOf({row({"工号", "姓名", "入职日期"}), row({"E1", "王五", QDate(2021, 5, 6)}),
                     row({"E2", "赵六", "2022/7/8"}), row({"E3", "钱七"}), row({"E4", "孙八", "去年"})});
        m = mapByHeaders(Target::Employees, s.columns);
        QCOMPARE(checkChoices(Target::Employees, m, {1, text::Employed, {}}).warning,
                 QStringLiteral("请选择性别对应的EXCEL列。"));
        const Choices c{1, text::Left, QStringLiteral("女性")};
        plan = check(session->dm(), Target::Employees, s, m, c);
        QCOMPARE(plan.errors.size(), 1);
        QCOMPARE(plan.errors[0].toText(), QStringLiteral("第5行\t入职日期\t“去年”\t不是合法的日期"));
        s.rows.removeLast();
        plan = check(session->dm(), Target::Employees, s, m, c);
        r = run(session->dm(), plan);
        QVERIFY2(r.done, qPrintable(r.message));
        const db::RowSet rs =
            db::Query::select(session->dm().conn(),
                              "SELECT EMPCODE, EMPSEX, EMPINDATE, EMPSTATE FROM ZLEMPLOYEE ORDER BY EMPCODE");
        QCOMPARE(rs.rows.size(), 3);
        QCOMPARE(rs.value(0, "EMPINDATE").toDate(), QDate(2021, 5, 6));
        QCOMPARE(rs.value(1, "EMPINDATE").toDate(), QDate(2022, 7, 8));
        QCOMPARE(rs.value(2, "EMPINDATE").toDate(), QDate::currentDate());
        QCOMPARE(rs.value(0, "EMPSEX").toString(), QStringLiteral("女性"));
        QCOMPARE(rs.value(0, "EMPSTATE").toBool(), false);
    }

    // chenglan-admin import: headings map the columns; refused cells go to stderr with a
    // non-zero exit and nothing is written; a clean sheet (.xls, a named sheet) goes in.
    void adminCommand() {
        session.reset(); // the command opens the account set itself
        QTemporaryDir tmpHome;
        const auto admin = [&](const QStringList& args, QString* err = nullptr, QString* out = nullptr) {
            return TstImport::admin(tmpHome.path(), args, err, out);
        };
        QCOMPARE(admin({"init"}), 0);
        QCOMPARE(admin({"create", "门店"}), 0);
        QCOMPARE(admin({"sql", "门店", "INSERT INTO ZLSPCLASS (PARENTID, CLASSNAME) VALUES (0, '五金')"}), 0);
        const QString bad = path(QStringLiteral("坏表.xlsx"));
        QVERIFY(
            fixture::writeXlsx(bad, {{QStringLiteral("Sheet1"),
                                      fixture::gridXml({row({"商品编码", "商品名称", "预设出库价"}),
                                                        row({"A1", "螺丝", "12元"}), row({"", "螺母"})})}}));
        QString err, out;
        QCOMPARE(admin({"import", "门店", "products", bad}, &err), 1);
        QVERIFY2(err.contains(QStringLiteral("第2行\t预设出库价\t“12元”\t不是合法的数值")), qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("第3行\t商品编码")), qPrintable(err));
        QCOMPARE(admin({"import", "门店", "products", bad, "--class", "99"}, &err), 1);
        QVERIFY2(err.contains(QStringLiteral("类别ID 99 不存在。")), qPrintable(err));

        const QString good = path(QStringLiteral("好表.xls"));
        QVERIFY(fixture::writeXls(good, {{QStringLiteral("封面"), {row({"说明"})}},
                                         {QStringLiteral("商品"),
                                          {row({"商品编码", "商品名称", "条形码"}),
                                           row({"B1", "扳手", 6901234567890.0}), row({})}}}));
        QCOMPARE(admin({"import", "门店", "products", good, "--sheet", "没有"}, &err), 1);
        QVERIFY(err.contains(QStringLiteral("工作簿中没有工作表“没有”。")));
        QCOMPARE(admin({"import", "门店", "products", good, "--sheet", "商品", "--class", "1"}, &err, &out),
                 0);
        QVERIFY2(out.startsWith(text::Done), qPrintable(out + err));
        QCOMPARE(admin({"sql", "门店", "SELECT SPSN FROM ZLSPINFO WHERE SPCODE='B1'"}, &err, &out), 0);
        QVERIFY2(out.contains(QStringLiteral("6901234567890")), qPrintable(out));
        QCOMPARE(admin({"import", "门店", "products", good, "--sheet", "商品"}, &err), 1);
        QVERIFY2(err.contains(QStringLiteral("系统已存在相同的编码")), qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(TstImport)
#include "tst_import.moc"
