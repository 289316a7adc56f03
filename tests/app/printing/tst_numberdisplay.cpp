// One rule for every place a stored number is shown: a table of stored values and places, each
// row checked in the data grid, its footer, the bill grid, the spreadsheet export (the exact value
// kept, shown with the same decimals) and the printed report (the display formats 数量, 单价,
// 金额, and the amount in capitals of a printed total).
#include "app/forms/base/GridExport.h"
#include "core/Common.h"
#include "core/NumberText.h"
#include "core/ScriptedPrompter.h"
#include "report/ReportExpression.h"
#include "ui/BillGridModel.h"
#include "ui/DataGrid.h"
#include "ui/DataGridModel.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

using namespace cl;

Q_DECLARE_METATYPE(cl::NumberKind)

namespace {

QByteArray unzipMember(const QString& zip, const QString& member) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, member});
    p.waitForFinished(30000);
    return p.readAllStandardOutput();
}

// The second row's first cell of an exported sheet: its stored value, its type ("n" for a
// number) and the number format of its style.
struct ExportedCell {
    QString value, type, format;
};

ExportedCell exportedCell(const QString& path) {
    QMap<int, QString> formats{{0, "General"}, {1, "0"}, {2, "0.00"}}; // the built-in ones used
    QVector<int> xfFormats;
    QXmlStreamReader styles(unzipMember(path, "xl/styles.xml"));
    bool inXfs = false;
    while (!styles.atEnd()) {
        styles.readNext();
        if (styles.isEndElement() && styles.name() == QLatin1String("cellXfs")) inXfs = false;
        if (!styles.isStartElement()) continue;
        if (styles.name() == QLatin1String("numFmt"))
            formats[styles.attributes().value("numFmtId").toInt()] =
                styles.attributes().value("formatCode").toString();
        else if (styles.name() == QLatin1String("cellXfs"))
            inXfs = true;
        else if (inXfs && styles.name() == QLatin1String("xf"))
            xfFormats << styles.attributes().value("numFmtId").toInt();
    }
    ExportedCell cell;
    QXmlStreamReader sheet(unzipMember(path, "xl/worksheets/sheet1.xml"));
    bool inCell = false;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (!sheet.isStartElement()) continue;
        if (sheet.name() == QLatin1String("c")) {
            inCell = sheet.attributes().value("r") == QLatin1String("A2");
            if (!inCell) continue;
            cell.type = sheet.attributes().hasAttribute("t") ? sheet.attributes().value("t").toString()
                                                              : QStringLiteral("n");
            cell.format = formats.value(xfFormats.value(sheet.attributes().value("s").toInt()));
        } else if (inCell && sheet.name() == QLatin1String("v")) {
            cell.value = sheet.readElementText();
            inCell = false;
        }
    }
    return cell;
}

QString formatOf(int places) {
    return places <= 0 ? QStringLiteral("0.") : QStringLiteral("0.") + QString(places, QLatin1Char('0'));
}

} // namespace

class TstNumberDisplay : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

private Q_SLOTS:
    void everyFormatShowsTheSameText_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<NumberKind>("kind");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("shown");
        using K = NumberKind;
        QTest::newRow("quantity 1.5, 0 places") << "1.5" << K::Quantity << 0 << "1.5";
        QTest::newRow("quantity 1.125, 0 places") << "1.125" << K::Quantity << 0 << "1.125";
        QTest::newRow("whole quantity, 2 places") << "3" << K::Quantity << 2 << "3.00";
        QTest::newRow("negative quantity") << "-2.5" << K::Quantity << 0 << "-2.5";
        QTest::newRow("price 2.333, 2 places") << "2.333" << K::Price << 2 << "2.333";
        QTest::newRow("price 128, 2 places") << "128" << K::Price << 2 << "128.00";
        QTest::newRow("price four places") << "2.9163" << K::Price << 4 << "2.9163";
        QTest::newRow("amount 198.8246, 2 places") << "198.8246" << K::Amount << 2 << "198.82";
        QTest::newRow("amount tie to even") << "0.125" << K::Amount << 2 << "0.12";
        QTest::newRow("amount, 0 places") << "198.8246" << K::Amount << 0 << "199";
        QTest::newRow("negative amount") << "-10.005" << K::Amount << 2 << "-10.00";
        QTest::newRow("large amount") << "12345678901.2345" << K::Amount << 2 << "12345678901.23";
    }
    void everyFormatShowsTheSameText() {
        QFETCH(QString, stored);
        QFETCH(NumberKind, kind);
        QFETCH(int, places);
        QFETCH(QString, shown);
        const Decimal value = *Decimal::parse(stored);
        const QVariant cell = QVariant::fromValue(value);
        const QString field = kind == NumberKind::Quantity ? "SPQTY" : kind == NumberKind::Price ? "SPPRICE"
                                                                                               : "SPMONEY";
        NumberPlaces set{2, 2, 2};
        (kind == NumberKind::Quantity ? set.quantity : kind == NumberKind::Price ? set.price : set.amount) =
            places;

        // The data grid and its footer (a sum of the one row).
        DataGrid grid;
        DataGridModel* m = grid.dataModel();
        m->setNumberFormats(formatOf(set.price), formatOf(set.quantity), formatOf(set.amount));
        m->setRowSet({GridColumn(field)}, {{cell}});
        m->setFooter(0, FooterKind::Sum);
        QCOMPARE(m->displayText(0, 0), shown);
        QCOMPARE(m->footerText(0), shown);

        // The bill grid: inbound columns 8 price, 9 quantity, 12 amount.
        BillGridModel bill(BillKind::Inbound);
        DisplayFormats f;
        f.price = formatOf(set.price);
        f.quantity = formatOf(set.quantity);
        f.money = formatOf(set.amount);
        bill.setFormats(f);
        const int column = kind == NumberKind::Quantity ? 9 : kind == NumberKind::Price ? 8 : 12;
        bill.setNumber(0, column, value);
        QCOMPARE(bill.shownText(0, column), shown);

        // The export: the exact value as a number, shown with the grid's decimals.
        ScriptedPrompter prompts;
        const QString path = tmp.filePath(QString(QTest::currentDataTag()) + ".xlsx");
        QVERIFY(ExportGridToExcel(&grid, "数字", path));
        const ExportedCell x = exportedCell(path);
        QCOMPARE(x.type, QStringLiteral("n"));
        QVERIFY2(Decimal::parse(x.value) == std::optional<Decimal>(value), qPrintable(x.value));
        const int dot = shown.indexOf('.');
        QCOMPARE(x.format, dot < 0 ? QStringLiteral("0") : "0." + QString(shown.size() - dot - 1, '0'));

        // The printed report: the line, its sum and, for amounts, the capitals of the printed total.
        report::ReportData data;
        data.detail.columns = QStringList{field};
        data.detail.addRow({cell});
        data.places = set;
        const QString name = kind == NumberKind::Quantity ? "数量" : kind == NumberKind::Price ? "单价" : "金额";
        QString error;
        QCOMPARE(report::EvaluateText(QStringLiteral("[从表.%1|%2]").arg(field, name), data, {}, &error), shown);
        QCOMPARE(report::EvaluateText(QStringLiteral("[SUM(从表.%1)|%2]").arg(field, name), data, {}, &error),
                 shown);
        QCOMPARE(error, QString());
        if (kind == NumberKind::Amount)
            QCOMPARE(report::EvaluateText(QStringLiteral("[SmallToBig(SUM(从表.SPMONEY))]"), data),
                     AmountInCapitals(*Decimal::parse(shown)));
    }

    // A number with more digits than a spreadsheet keeps stays exact as the shown text.
    void exportKeepsLongNumbersAsText() {
        DataGrid grid;
        grid.dataModel()->setNumberFormats("0.00", "0.", "0.00");
        grid.dataModel()->setRowSet({GridColumn("SPQTY")},
                                    {{QVariant::fromValue(*Decimal::parse("123456789012.3456"))}});
        ScriptedPrompter prompts;
        const QString path = tmp.filePath("long.xlsx");
        QVERIFY(ExportGridToExcel(&grid, "数字", path));
        const ExportedCell x = exportedCell(path);
        QCOMPARE(x.type, QStringLiteral("s"));
    }
};

QTEST_MAIN(TstNumberDisplay)
#include "tst_numberdisplay.moc"
