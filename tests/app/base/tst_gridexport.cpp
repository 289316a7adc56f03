// Export of a grid to an .xlsx file, read back from the written file: the caption row, the
// visible columns in the order shown, every value as text, the worksheet name.
#include "app/forms/base/GridExport.h"
#include "core/Decimal.h"
#include "core/ScriptedPrompter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>
#include <QtTest>

using namespace cl;
using Kind = ScriptedPrompter::Kind;

namespace {

// One member of a zip file, through the unzip program.
QByteArray unzipMember(const QString& zip, const QString& member) {
    // The unzip program with -p writes the named member's bytes to standard output, so nothing is
    // extracted to disk.
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, member});
    // A failure only logs a warning and whatever output was collected is returned, so an
    // unreadable member shows up as missing names or cells in the comparisons.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qWarning() << "unzip failed:" << p.errorString() << p.readAllStandardError();
    return p.readAllStandardOutput();
}

// What readBack gathers from a written .xlsx file, enough for the checks to compare captions,
// values and sheet names.
struct Workbook {
    QStringList sheetNames;
    // Indexed by zero-based sheet row; rows the sheet skips stay as empty lists, and a row only
    // reaches its last filled column.
    QVector<QStringList> cells; // rows of cell texts, as the sheet holds them
    // Counts every c element whose t attribute is not "s", whether or not it holds a value; a
    // count of 0 shows every cell was written as shared text.
    int nonTextCells = 0;       // cells not stored as shared text
};

// Reads the first worksheet back from the file.
Workbook readBack(const QString& path) {
    Workbook wb;
    // Sheet names in the order the workbook lists them.
    QXmlStreamReader book(unzipMember(path, "xl/workbook.xml"));
    while (!book.atEnd()) {
        book.readNext();
        if (book.isStartElement() && book.name() == QLatin1String("sheet"))
            wb.sheetNames << book.attributes().value("name").toString();
    }
    // The shared strings table: each si element opens a new entry and every t inside it is
    // appended, so text split into runs still forms one string at the index the cells refer to.
    QStringList shared;
    QXmlStreamReader strings(unzipMember(path, "xl/sharedStrings.xml"));
    while (!strings.atEnd()) {
        strings.readNext();
        if (strings.isStartElement() && strings.name() == QLatin1String("si")) shared << QString();
        if (strings.isStartElement() && strings.name() == QLatin1String("t"))
            shared.last() += strings.readElementText();
    }
    // Only sheet1.xml is read, the first worksheet as the file names it.
    QXmlStreamReader sheet(unzipMember(path, "xl/worksheets/sheet1.xml"));
    int row = -1;
    QString type;
    int col = 0;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (!sheet.isStartElement()) continue;
        if (sheet.name() == QLatin1String("row")) {
            // The r attribute is one-based, so r="3" gives index 2; the loop pads wb.cells so that
            // index exists even when earlier rows were left out.
            row = sheet.attributes().value("r").toInt() - 1;
            while (wb.cells.size() <= row)
                wb.cells.append(QStringList());
        } else if (sheet.name() == QLatin1String("c")) {
            // The cell reference, such as "B3" or "AA1", is turned into a zero-based column index
            // from its letters alone.
            const QString ref = sheet.attributes().value("r").toString();
            col = 0;
            // Digits are skipped; "B3" gives 2 and then 1 after the decrement, and "AA1" gives
            // 1*26+1 = 27 and then 26.
            for (const QChar ch : ref)
                if (ch.isLetter()) col = col * 26 + (ch.unicode() - 'A' + 1);
            --col;
            // Kept for the v element that follows inside this cell.
            type = sheet.attributes().value("t").toString();
            if (type != QLatin1String("s")) ++wb.nonTextCells;
        } else if (sheet.name() == QLatin1String("v")) {
            const QString v = sheet.readElementText();
            QStringList& cells = wb.cells[row];
            // Pads the row so column col exists; a missing cell between filled ones stays an empty
            // string.
            while (cells.size() <= col)
                cells << QString();
            // Shared text is looked up by index, and QStringList::value yields an empty string for
            // an index out of range; any other type keeps the raw value text.
            cells[col] = type == QLatin1String("s") ? shared.value(v.toInt()) : v;
        }
    }
    return wb;
}

// A model that hands out its rows ten at a time, as a dataset that fetches on demand.
class OnDemandModel : public QAbstractTableModel {
public:
    // m_loaded starts at 10, so only the first batch is visible until fetchMore is called.
    explicit OnDemandModel(int total) : m_total(total) {}
    // Only the rows fetched so far are reported, which is what makes an export that stops at
    // rowCount miss rows.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_loaded; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex& index, int role) const override {
        // Each row shows "行" with its one-based number, so row index 24 reads "行25".
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("行%1").arg(index.row() + 1)) : QVariant();
    }
    QVariant headerData(int, Qt::Orientation o, int role) const override {
        return o == Qt::Horizontal && role == Qt::DisplayRole ? QVariant(QStringLiteral("名称")) : QVariant();
    }
    bool canFetchMore(const QModelIndex& parent) const override {
        return !parent.isValid() && m_loaded < m_total;
    }
    // Adds at most ten rows per call; with a total of 25 the counts go 10, 20, 25, the last batch
    // holding 5.
    void fetchMore(const QModelIndex&) override {
        const int n = qMin(10, m_total - m_loaded);
        beginInsertRows({}, m_loaded, m_loaded + n - 1);
        m_loaded += n;
        endInsertRows();
    }

private:
    int m_total;
    int m_loaded = 10;
};

} // namespace

class TstGridExport : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    // A fresh prompter per test; the checks read back the progress texts, messages, questions,
    // files and URLs it recorded.
    std::unique_ptr<ScriptedPrompter> prompts;
    std::unique_ptr<QStandardItemModel> model;
    std::unique_ptr<QTableView> grid;

    // Every exported file is written inside the temporary directory, so tests cannot collide with
    // real files.
    QString file(const QString& name) const { return tmp.filePath(name); }

private Q_SLOTS:
    // Stops the whole run early, since every read-back depends on unzip.
    void initTestCase() {
        QVERIFY2(!QStandardPaths::findExecutable("unzip").isEmpty(),
                 "the unzip program is needed to read .xlsx back");
    }

    // Columns 编码, 名称, 数量, 备注 (hidden), 单价; the user moved 单价 to the second place.
    void init() {
        prompts.reset(new ScriptedPrompter);
        // Zero rows and five columns; the rows are appended below.
        model.reset(new QStandardItemModel(0, 5));
        model->setHorizontalHeaderLabels({"编码", "名称", "数量", "备注", "单价"});
        // Values chosen to come back unchanged as text: leading zeros, XML special characters, a
        // quote, a formula-like string, a negative double, a Decimal, an empty string, surrounding
        // spaces and a null value.
        const QList<QList<QVariant>> rows = {
            {"0012", "扳手 <大> & \"小\"", 3, "不导出", QVariant::fromValue(*Decimal::parse("12.5"))},
            {"SP'2", "", -1.5, "隐藏", "=SUM(A1)"},
            {"SP3", "  前后空格  ", 0, "", QVariant()},
        };
        for (const auto& r : rows) {
            QList<QStandardItem*> items;
            for (const QVariant& v : r) {
                auto* item = new QStandardItem;
                // The value is stored with its own type (int, double, Decimal) as DisplayRole, so
                // turning it into text is left to the export.
                item->setData(v, Qt::DisplayRole);
                items << item;
            }
            model->appendRow(items);
        }
        grid.reset(new QTableView);
        grid->setModel(model.get());
        grid->setColumnHidden(3, true);
        // Moves logical column 4 to visual position 1, so the shown order is 编码, 单价, 名称, 数量 with
        // 备注 hidden.
        grid->horizontalHeader()->moveSection(4, 1);
        // A current cell is set so the test can check the export leaves it where it was.
        grid->setCurrentIndex(model->index(2, 1));
    }
    void cleanup() {
        QCOMPARE(prompts->unscriptedCount(), 0);
        // The view is destroyed before the model it shows, and the prompter last.
        grid.reset();
        model.reset();
        prompts.reset();
    }

    void writesCaptionsAndVisibleColumnsInGridOrderAsText() {
        QVERIFY(ExportGridToExcel(grid.get(), "库存查询", file("stock")));
        // The name is given without an extension, so only the name with ".xlsx" added may exist.
        QVERIFY(!QFile::exists(file("stock")));
        const Workbook wb = readBack(file("stock.xlsx"));
        // The caption "库存查询" becomes the sheet name "KCCX", its initials.
        QCOMPARE(wb.sheetNames, QStringList({"KCCX"}));
        // One caption row plus the three data rows.
        QCOMPARE(wb.cells.size(), 4);
        QCOMPARE(wb.cells[0], QStringList({"编码", "单价", "名称", "数量"}));
        // The Decimal 12.5 comes back as "12.5000", and the hidden 备注 value "不导出" is absent.
        QCOMPARE(wb.cells[1], QStringList({"0012", "12.5000", "扳手 <大> & \"小\"", "3"}));
        // Empty cells are simply absent, so the row is as long as its last filled cell.
        QCOMPARE(wb.cells[2], QStringList({"SP'2", "=SUM(A1)", "", "-1.5"}));
        QCOMPARE(wb.cells[3], QStringList({"SP3", "", "  前后空格  ", "0"}));
        // Numbers such as 3, -1.5 and 0 were stored as shared text too, not as numeric cells.
        QCOMPARE(wb.nonTextCells, 0);

        // Progress window shown and gone, no message, the grid as it was.
        QCOMPARE(prompts->progressTexts(), QStringList({"正在导出数据，请稍等。请不要执行任何操作..."}));
        QVERIFY(!prompts->progressVisible());
        QVERIFY(prompts->messages().isEmpty());
        QCOMPARE(grid->currentIndex(), model->index(2, 1));
        QVERIFY(grid->updatesEnabled());
        QVERIFY(!QApplication::overrideCursor());
        // Nothing but the export is left in the folder.
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files), QStringList({"stock.xlsx"}));
        QFile::remove(file("stock.xlsx"));
    }

    // Names are trimmed and ".xlsx" is added unless the name already ends with it in any case, so
    // "c.xls" becomes "c.xls.xlsx".
    void fileNames_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "a"
                                      << "a.xlsx";
        QTest::newRow("already .xlsx, any case") << "b.XLSX"
                                                 << "b.XLSX";
        QTest::newRow("old extension") << "c.xls"
                                       << "c.xls.xlsx";
        QTest::newRow("blanks trimmed") << " d.xlsx "
                                        << "d.xlsx";
    }
    void fileNames() {
        QFETCH(QString, given);
        QFETCH(QString, written);
        QCOMPARE(ExportFileName(given), written);
    }

    // Chinese characters give their initials, ASCII letters and digits are kept upper-cased,
    // punctuation is dropped, and the result is cut to 31 characters, Excel's limit for sheet
    // names.
    void worksheetNames_data() {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("expected");
        QTest::newRow("initials") << "商品资料"
                                  << "SPZL";
        QTest::newRow("letters and digits kept, punctuation dropped") << "仓库A-1"
                                                                      << "CKA1";
        QTest::newRow("ASCII upper-cased") << "StockWarning"
                                           << "STOCKWARNING";
        QTest::newRow("cut to 31") << QString(40, QChar(u'商')) << QString(31, QLatin1Char('S'));
        QTest::newRow("nothing left") << "（）"
                                      << "";
        QTest::newRow("sign without reading: \"?\" is not allowed") << "库存、查询"
                                                                    << "KC_CX";
    }
    void worksheetNames() {
        QFETCH(QString, sheet);
        QFETCH(QString, expected);
        QCOMPARE(WorksheetName(sheet), expected);
    }

    // A 40-character caption still gives a workbook with a 31-character sheet name, and an empty
    // one falls back to "Sheet1".
    void longAndEmptySheetNamesStillGiveAWorkbook() {
        QVERIFY(ExportGridToExcel(grid.get(), QString(40, QChar(u'商')), file("long.xlsx")));
        QCOMPARE(readBack(file("long.xlsx")).sheetNames, QStringList({QString(31, QLatin1Char('S'))}));
        QVERIFY(ExportGridToExcel(grid.get(), "", file("empty.xlsx")));
        QCOMPARE(readBack(file("empty.xlsx")).sheetNames, QStringList({"Sheet1"}));
    }

    // Only 10 of the 25 rows are loaded when the export starts; 26 read-back rows (caption plus
    // 25) show it fetched the rest.
    void writesEveryRowOfAModelThatFetchesOnDemand() {
        OnDemandModel lazy(25);
        QTableView view;
        view.setModel(&lazy);
        QVERIFY(ExportGridToExcel(&view, "明细", file("lazy.xlsx")));
        const Workbook wb = readBack(file("lazy.xlsx"));
        QCOMPARE(wb.cells.size(), 26);
        QCOMPARE(wb.cells[25], QStringList({"行25"}));
    }

    // No model, a blank file name and an empty model each make both exports return false without
    // any prompt or file.
    void nothingHappensWithoutRowsOrName() {
        QTableView noModel;
        QVERIFY(!ExportGridToExcel(&noModel, "x", file("none1")));
        QVERIFY(!ExportGridToXls(&noModel, file("none2")));
        QVERIFY(!ExportGridToExcel(grid.get(), "x", "   "));
        model->removeRows(0, model->rowCount());
        QVERIFY(!ExportGridToExcel(grid.get(), "x", file("none3")));
        QVERIFY(!ExportGridToXls(grid.get(), file("none4")));
        QVERIFY(prompts->entries().isEmpty());
        QVERIFY(QDir(tmp.path()).entryList(QDir::Files).filter("none").isEmpty());
    }

    void ownExportReportsSuccessAndFailure() {
        // This export reports the outcome itself and adds ".xlsx" to "own" as well.
        QVERIFY(ExportGridToXls(grid.get(), file("own")));
        QCOMPARE(prompts->messages().size(), 1);
        QCOMPARE(prompts->last().kind, Kind::Info);
        QCOMPARE(prompts->last().title, QString("友情提示"));
        QCOMPARE(prompts->last().text, QString("数据导出成功"));
        const Workbook wb = readBack(file("own.xlsx"));
        QCOMPARE(wb.cells[0], QStringList({"编码", "单价", "名称", "数量"}));
        QCOMPARE(wb.cells.size(), 4);
        QVERIFY(!QApplication::overrideCursor());

        prompts->clear();
        // A folder that does not exist makes the write fail.
        const QString missing = file("no/such/folder/own");
        QVERIFY(!ExportGridToXls(grid.get(), missing));
        QCOMPARE(prompts->messages().size(), 1);
        QCOMPARE(prompts->last().kind, Kind::Error);
        QCOMPARE(prompts->last().title, QString("错误提示"));
        // The error text must carry something after the "错误：" prefix.
        QVERIFY2(prompts->last().text.startsWith("错误：") && prompts->last().text.size() > 3,
                 qPrintable(prompts->last().text));
        QVERIFY(!QApplication::overrideCursor());

        // The spreadsheet export says nothing itself; the caller reports the failure.
        prompts->clear();
        QVERIFY(!ExportGridToExcel(grid.get(), "x", missing));
        QVERIFY(prompts->messages().isEmpty());
        QVERIFY(!prompts->progressVisible());
        QVERIFY(grid->updatesEnabled());
        QVERIFY(!QApplication::overrideCursor());
    }

    // A 40000-character value is cut to 32767 characters, the most an Excel cell holds.
    void cutsTextLongerThanACellHolds() {
        model->setData(model->index(0, 1), QString(40000, QChar(u'长')));
        QVERIFY(ExportGridToExcel(grid.get(), "长", file("long-cell.xlsx")));
        // Row 1 is the first data row, and visual column 2 is 名称, model column 1, where the long
        // text was put.
        QCOMPARE(readBack(file("long-cell.xlsx")).cells[1][2], QString(32767, QChar(u'长')));
    }

    // The export as a page offers it. The save dialog opens in the documents folder (the home
    // folder without one), then in the folder last exported to, never in the working directory;
    // an existing name is refused once, in the program's words; the written file is opened on
    // request, and when nothing can open it the user is told where it is.
    void exportAskingTheUser() {
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
        // HOME and XDG_CONFIG_HOME point into a temporary folder so the start folder and any
        // remembered folder never touch the real ones; the guard restores them even when a check
        // returns early.
        const auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            // A variable that was absent is removed again rather than left set to an empty value.
            if (oldConfig.isNull())
                qunsetenv("XDG_CONFIG_HOME");
            else
                qputenv("XDG_CONFIG_HOME", oldConfig);
        });
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config")));
        // Without a Documents folder the dialog starts in the home folder.
        QCOMPARE(ExportStartFolder(), home.path());
        QVERIFY(QDir(home.path()).mkdir("Documents"));
        QCOMPARE(ExportStartFolder(), home.filePath("Documents"));

        // Scripted: the dialog returns "导出", the user answers yes to opening, and opening the URL
        // fails, which must lead to a warning naming the file.
        prompts->pushFile(file("导出"));
        prompts->pushAnswer(true);
        prompts->setUrlsOpen(false);
        QCOMPARE(ExportGridAsking(grid.get(), "商品", "导出EXCEL", "Excel文件类型 (*.xlsx)"),
                 file("导出.xlsx"));
        const QList<ScriptedPrompter::Entry> first = prompts->entries();
        QCOMPARE(first.first().kind, Kind::SaveFile);
        QCOMPARE(first.first().text, home.filePath("Documents"));
        QCOMPARE(prompts->texts(Kind::Question), QStringList{"文件已经成功导出，是否现在打开该文件？"});
        QCOMPARE(prompts->texts(Kind::OpenUrl),
                 QStringList{QUrl::fromLocalFile(file("导出.xlsx")).toString()});
        QCOMPARE(prompts->last().kind, Kind::Warn);
        QVERIFY2(prompts->last().text.contains(QDir::toNativeSeparators(file("导出.xlsx"))),
                 qPrintable(prompts->last().text));
        QCOMPARE(readBack(file("导出.xlsx")).cells.size(), 4);
        // After a successful export the next dialog starts in the folder just written to.
        QCOMPARE(ExportStartFolder(), tmp.path());

        // The same name again, with or without the extension: one refusal, the file untouched.
        const QByteArray written = [&] {
            QFile f(file("导出.xlsx"));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // The name without its extension counts as the same file once ".xlsx" is added, so it is
        // refused as well.
        for (const QString& name : {file("导出.xlsx"), file("导出")}) {
            prompts->clear();
            prompts->pushFile(name);
            QCOMPARE(ExportGridAsking(grid.get(), "商品", "导出EXCEL", QString()), QString());
            QCOMPARE(prompts->entries().first().text, tmp.path());
            QCOMPARE(prompts->messages().size(), 1);
            QCOMPARE(prompts->last().text, QString("该文件名已经存在了，请输入其它的文件名。"));
        }
        QFile again(file("导出.xlsx"));
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), written);

        // Opened when it can be; not opened when the answer is no; cancelled: nothing at all.
        prompts->clear();
        prompts->setUrlsOpen(true);
        prompts->pushFile(file("二"));
        prompts->pushAnswer(true);
        prompts->pushFile(file("三"));
        prompts->pushAnswer(false);
        // Three scripted dialogs used in order: "二" opened, "三" not opened because the answer is
        // no, then an empty name, taken as a cancel that returns an empty string.
        prompts->pushFile(QString());
        QCOMPARE(ExportGridAsking(grid.get(), "商品", "导出EXCEL", QString()), file("二.xlsx"));
        QCOMPARE(ExportGridAsking(grid.get(), "商品", "导出EXCEL", QString()), file("三.xlsx"));
        QCOMPARE(ExportGridAsking(grid.get(), "商品", "导出EXCEL", QString()), QString());
        QCOMPARE(prompts->texts(Kind::OpenUrl), QStringList{QUrl::fromLocalFile(file("二.xlsx")).toString()});
        // URLs open now, so no warning about where the file is.
        QCOMPARE(prompts->count(Kind::Warn), 0);
    }

    void replacesAnOlderFile() {
        QFile old(file("again.xlsx"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        // A file that is not a workbook, to show the export replaces rather than appends to it.
        old.write("older content that is not a workbook");
        old.close();
        QVERIFY(ExportGridToExcel(grid.get(), "再次", file("again.xlsx")));
        QCOMPARE(readBack(file("again.xlsx")).sheetNames, QStringList({"ZC"}));
        // The new file can be read by other users.
        QVERIFY(QFileInfo(file("again.xlsx")).permissions() & QFileDevice::ReadOther);
    }
};

// QTEST_MAIN runs the slots in order, with initTestCase once and init and cleanup around each
// test.
QTEST_MAIN(TstGridExport)
#include "tst_gridexport.moc"
