// The report engine: expressions and formats, the layout of a long bill, PDF output read back,
// template files (round trip and damaged files) and barcodes.
#include "BillFixture.h"
#include "core/Decimal.h"
#include "report/Barcode.h"
#include "report/DefaultTemplates.h"
#include "report/ReportExpression.h"
#include "report/ReportFile.h"
#include "report/ReportLayout.h"
#include "report/ReportRenderer.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <functional>

using namespace cl;
using namespace cl::report;

namespace {

// Parses a decimal literal written in a test; the result of Decimal::parse is dereferenced without
// a check, so it is given only literals that parse.
Decimal dec(const char* s) {
    return *Decimal::parse(QString::fromLatin1(s));
}

// Runs pdftotext with -layout and "-" as the output, so the text comes back on stdout; page 0
// means the whole file, a positive page limits it to that one page with -f and -l.
QString pdfText(const QString& pdf, int page = 0) {
    QProcess p;
    QStringList args{QStringLiteral("-layout")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
             << QString::number(page);
    p.start(QStringLiteral("pdftotext"), args << pdf << QStringLiteral("-"));
    // On a timeout or a non-zero exit a marker text carrying stderr is returned, so the callers'
    // contains() checks fail and show the reason.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed: %1>").arg(QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads the "Pages:" line of pdfinfo; -1 when it is missing, so the page count comparison fails.
int pdfPages(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(60000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpression re(QStringLiteral("Pages:\\s+(\\d+)"));
    const auto m = re.match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Codes of the detail lines drawn on a page, in order.
QStringList lineCodes(const Layout& layout, int page) {
    QStringList codes;
    // Anchored on both ends: only texts that are exactly SP plus four digits count, so product
    // names and other texts starting with "SP" are left out.
    const QRegularExpression re(QStringLiteral("^SP\\d{4}$"));
    for (const DrawItem& it : layout.pages[page].items)
        if (re.match(it.text).hasMatch()) codes << it.text;
    return codes;
}

} // namespace

// Each private slot is one QtTest test; a slot ending in _data supplies the rows its namesake runs
// once per row.
class TstReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // detailRow chooses the current detail row for fields of 从表 and for [Line].
    void expressions_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("detailRow");
        QTest::addColumn<QString>("expected");
        // Three lines: quantities 2, 3, 4; prices 12.53, 12.56, 12.59; amounts 25.06, 37.68, 50.36.
        QTest::newRow("master field") << "单号：[主表.BILLCODE]" << 0 << "单号：CK20240315-0007";
        QTest::newRow("field names ignore case") << "[主表.cusname]" << 0 << "华东五金贸易有限公司";
        QTest::newRow("master/detail spelled in English")
            << "[master.CKNAME]/[detail.SPNAME]" << 1 << "一号仓库/不锈钢螺丝2号";
        QTest::newRow("current detail row") << "[从表.SPCODE] [从表.SPNAME]" << 2 << "SP0003 不锈钢螺丝3号";
        QTest::newRow("decimal without format drops trailing zeros") << "[从表.SPPRICE]" << 0 << "12.53";
        QTest::newRow("money format") << "[从表.SPMONEY|#,##0.00]" << 2 << "50.36";
        QTest::newRow("arithmetic is exact") << "[从表.SPQTY*从表.SPPRICE-从表.SPMONEY]" << 1 << "0";
        // (1+2)*3 = 9, 4/8 = 0.5, so 9 − 0.5 = 8.5; division binds tighter than subtraction.
        QTest::newRow("precedence and parentheses") << "[(1+2)*3-4/8]" << 0 << "8.5";
        QTest::newRow("unary minus") << "[-从表.SPQTY+1]" << 0 << "-1";
        // 25.06 + 37.68 + 50.36 = 113.10, with the format keeping the trailing zero.
        QTest::newRow("sum over the detail rows") << "[SUM(从表.SPMONEY)|0.00]" << 0 << "113.10";
        // (2 + 3 + 4) × 2 = 18; SUM evaluates its argument once per detail row.
        QTest::newRow("sum of an expression") << "[SUM(从表.SPQTY*2)]" << 0 << "18";
        QTest::newRow("count") << "[COUNT()]行" << 0 << "3行";
        QTest::newRow("amount in capitals of the sum")
            << "[SmallToBig(SUM(从表.SPMONEY))]" << 0 << "壹佰壹拾叁元壹角零分";
        QTest::newRow("function names ignore case") << "[smalltobig(12.5)]" << 0 << "壹拾贰元伍角零分";
        // The depot name comes from the depotName callback that expressions() sets on the data.
        QTest::newRow("depot name from the caller") << "[GetDepotName(7)]" << 0 << "销售部7";
        QTest::newRow("variables") << "[CompanyName] [SumRow] [RecordCount]" << 0
                                   << "澄岚示范商贸有限公司 10 3";
        QTest::newRow("company address under its template name")
            << "[CompanyAddress]" << 0 << "杭州市西湖区文三路100号";
        QTest::newRow("variable names ignore case") << "[companyname]" << 0 << "澄岚示范商贸有限公司";
        QTest::newRow("period dates")
            << "[dBeginDate|yyyy-MM-dd] 至 [dEndDate|yyyy年M月d日]" << 0 << "2024-03-01 至 2024年3月31日";
        QTest::newRow("date field default") << "[主表.DDATE]" << 0 << "2024-03-15";
        QTest::newRow("date field format") << "[主表.DDATE|yyyy/MM/dd]" << 0 << "2024/03/15";
        // Page 2 and count 5 come from the EvalState set in expressions(), not from a layout.
        QTest::newRow("page and count") << "第[Page]页 共[PageCount]页" << 0 << "第2页 共5页";
        QTest::newRow("line number") << "[Line]." << 1 << "2.";
        // Text joined with a number by +: the quantity sum 2 + 3 + 4 = 9.
        QTest::newRow("text constants join") << "['合计：'+SUM(从表.SPQTY)]" << 0 << "合计：9";
        // A doubled opening bracket prints one literal bracket and opens no expression.
        QTest::newRow("escaped bracket") << "[[备注]" << 0 << "[备注]";
        QTest::newRow("null field is empty") << "<[主表.BILLMONEY]>" << 0 << "<>";
        // Row 99 is past the three lines, so the last row, SP0003, is used.
        QTest::newRow("row past the end stays on the last") << "[从表.SPCODE]" << 99 << "SP0003";
        QTest::newRow("bar inside quotes is not a format") << "['a|b']" << 0 << "a|b";
    }
    // Each row runs on a fresh three-line bill, on page 2 of 5, and must give its text with no
    // error.
    void expressions() {
        QFETCH(QString, text);
        QFETCH(int, detailRow);
        QFETCH(QString, expected);
        ReportData d = MakeBill(3);
        d.depotName = [](qint64 id) { return QStringLiteral("销售部%1").arg(id); };
        EvalState s;
        s.detailRow = detailRow;
        s.page = 2;
        s.pageCount = 5;
        QString error;
        QCOMPARE(EvaluateText(text, d, s, &error), expected);
        QCOMPARE(error, QString());
    }

    // Each row gives a text and a part of the error message it must produce.
    void expressionErrors_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown field") << "[从表.NOSUCH]"
                                       << "从表没有字段“NOSUCH”";
        QTest::newRow("unknown dataset") << "[客户.NAME]"
                                         << "没有名为“客户”的数据集";
        QTest::newRow("unknown variable") << "[NoSuchVar]"
                                          << "未知的变量“NoSuchVar”";
        QTest::newRow("unknown function") << "[Foo(1)]"
                                          << "未知的函数“Foo”";
        QTest::newRow("unclosed bracket") << "[主表.BILLCODE"
                                          << "缺少结束的“]”";
        QTest::newRow("division by zero") << "[1/0]"
                                          << "除数为零";
        QTest::newRow("text in arithmetic") << "[从表.SPNAME*2]"
                                            << "不是数字";
        // The 500 opening parentheses stand outside the brackets as plain text, so the expression
        // is "1" followed by 500 closing parentheses: extra content.
        QTest::newRow("deep nesting")
            << QString(500, QLatin1Char('(')) + "[1" + QString(500, QLatin1Char(')')) + "]"
            << "多余的内容";
        // All 500 levels are inside the brackets, past the nesting limit, which stops the parse
        // with its own error rather than running deep.
        QTest::newRow("deep nesting inside")
            << "[" + QString(500, QLatin1Char('(')) + "1" + QString(500, QLatin1Char(')')) + "]"
            << "嵌套过深";
        QTest::newRow("wrong argument count") << "[SmallToBig(1,2)]"
                                              << "需要1个参数";
        // Each product is already about 2e16 or more, beyond the range Decimal carries, so the sum
        // fails with a range error.
        QTest::newRow("sum overflow") << "[SUM(从表.SPMONEY*900000000000000)]"
                                      << "超出范围";
    }
    // Runs with a default EvalState; on any error the whole text evaluates to an empty string.
    void expressionErrors() {
        QFETCH(QString, text);
        QFETCH(QString, reason);
        QString error;
        const QString out = EvaluateText(text, MakeBill(3), {}, &error);
        QVERIFY2(error.contains(reason), qPrintable(error));
        QCOMPARE(out, QString());
    }

    // Each row gives a value, a format and the exact text FormatValue must return.
    void formats_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        const auto v = [](const char* s) { return QVariant::fromValue(dec(s)); };
        // 2.345 is a tie at two places and rounds to the even digit, 4; 2.355 rounds up to 6 for
        // the same reason.
        QTest::newRow("two places, tie to even down") << v("2.345") << "0.00"
                                                      << "2.34";
        QTest::newRow("two places, tie to even up") << v("2.355") << "0.00"
                                                    << "2.36";
        QTest::newRow("grouping") << v("1234567.891") << "#,##0.00"
                                  << "1,234,567.89";
        QTest::newRow("negative with grouping") << v("-1234.5") << "#,##0.00"
                                                << "-1,234.50";
        // −0.004 rounds to zero and prints without a minus sign.
        QTest::newRow("negative rounding to zero has no sign") << v("-0.004") << "0.00"
                                                               << "0.00";
        QTest::newRow("optional places") << v("3.5") << "0.##"
                                         << "3.5";
        QTest::newRow("optional places all zero") << v("3") << "#,##0.##"
                                                  << "3";
        // A format with no places rounds 2.5 to the even 2.
        QTest::newRow("no places") << v("2.5") << "0"
                                   << "2";
        QTest::newRow("prefix and suffix") << v("1234.5") << "¥#,##0.00元"
                                           << "¥1,234.50元";
        QTest::newRow("more places than carried are zeros") << v("1.2345") << "0.000000"
                                                            << "1.234500";
        // Sixteen significant digits must print exactly as carried, with grouping across four
        // groups.
        QTest::newRow("beyond double precision") << v("922337203685.4775") << "#,##0.0000"
                                                 << "922,337,203,685.4775";
        QTest::newRow("integer") << QVariant(qint64(-42)) << "0.00"
                                 << "-42.00";
        // Text that reads as a number is formatted as that number.
        QTest::newRow("numeric text") << QVariant(QStringLiteral("12.5")) << "0.00"
                                      << "12.50";
        QTest::newRow("date") << QVariant(QDate(2024, 1, 5)) << "yyyy年M月d日"
                              << "2024年1月5日";
        QTest::newRow("date-time") << QVariant(QDateTime(QDate(2024, 1, 5), QTime(13, 7))) << "MM-dd hh:mm"
                                   << "01-05 13:07";
        // With an empty format a date-time at midnight prints as the date only.
        QTest::newRow("date-time at midnight by default")
            << QVariant(QDateTime(QDate(2024, 1, 5), QTime(0, 0))) << ""
            << "2024-01-05";
        QTest::newRow("ISO date text") << QVariant(QStringLiteral("2024-02-29")) << "d/M/yyyy"
                                       << "29/2/2024";
        // true prints as 是 when there is no format.
        QTest::newRow("bool") << QVariant(true) << ""
                              << "是";
        // Text that is no number ignores the numeric format and keeps its text.
        QTest::newRow("text that is no number keeps its text") << QVariant(QStringLiteral("abc")) << "0.00"
                                                               << "abc";
    }
    void formats() {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(FormatValue(value, format), expected);
    }

    // 120 lines of the default outbound form: 33 lines on each full page, the rest on page 4
    // with the totals; the page header and the column headers on every page.
    void longBillLayout() {
        // 120 lines of the default outbound template with the bill fixture.
        const ReportData d = MakeBill(120);
        const Layout layout = LayoutReport(DefaultBillTemplate(BillForm::Outbound), d);
        QCOMPARE(layout.errors, QStringList());
        QCOMPARE(layout.pages.size(), 4);
        QStringList all;
        // 33 + 33 + 33 + 21 = 120 lines, checked page by page.
        const int perPage[] = {33, 33, 33, 21};
        for (int p = 0; p < 4; ++p) {
            const QString text = layout.pageText(p);
            QVERIFY2(text.contains(QStringLiteral("单据编号：CK20240315-0007")), qPrintable(text.left(300)));
            QVERIFY(text.contains(QStringLiteral("客户名称：华东五金贸易有限公司")));
            QVERIFY(text.contains(QStringLiteral("商品名称")));
            // The page count "共 4 页" must be right on every page, including the first.
            QVERIFY(text.contains(QStringLiteral("第 %1 页 / 共 4 页").arg(p + 1)));
            const QStringList codes = lineCodes(layout, p);
            QCOMPARE(codes.size(), perPage[p]);
            all << codes;
            // Column headers above the first line of the page.
            double headerY = -1, firstLineY = 1e9;
            for (const DrawItem& it : layout.pages[p].items) {
                if (it.text == QStringLiteral("商品名称")) headerY = it.rect.y();
                if (it.text.startsWith(QStringLiteral("SP")) && it.rect.y() < firstLineY)
                    firstLineY = it.rect.y();
            }
            QVERIFY(headerY >= 0 && headerY < firstLineY);
            // The totals row appears only on the last page, index 3.
            QVERIFY2(text.contains(QStringLiteral("合    计")) == (p == 3), "totals on the last page only");
        }
        QCOMPARE(all.size(), 120);
        QCOMPARE(all.first(), QStringLiteral("SP0001"));
        QCOMPARE(all.last(), QStringLiteral("SP0120"));
        // removeDuplicates returns how many it removed, so 0 means each code was drawn exactly
        // once.
        QCOMPARE(all.removeDuplicates(), 0);
        const QString last = layout.pageText(3);
        QVERIFY(last.contains(QStringLiteral("\n478.00\n")));
        QVERIFY(last.contains(QStringLiteral("\n6842.57\n")));
        // Every tenth line has a note, printed in its row.
        QVERIFY(last.contains(QStringLiteral("\n备注120\n")));
        // The amount total 6842.57 in capitals, which must sit on the last page with the totals.
        QVERIFY(last.contains(QStringLiteral("陆仟捌佰肆拾贰元伍角柒分")));
        // Nothing of the flow crosses into the page footer.
        for (const LaidOutPage& page : layout.pages)
            for (const DrawItem& it : page.items)
                QVERIFY(it.kind == ObjectKind::Line ? it.line.p1().y() <= 287 : it.rect.bottom() <= 287.0001);
    }

    // Printed bills add up and show every text: price, discount and price after discount stand
    // beside the amount (quantity × printed price = printed amount, four-place prices included);
    // a 31-character customer name, a long product name and a long note wrap inside their
    // objects, the rows grow with every cell of the row, what follows moves down, and every
    // line of the wrapped texts is in the PDF.
    void longTextsWrapAndLinesAddUp() {
        ReportData d = MakeBill(3);
        const QString customer = QStringLiteral("上海浦东新区张江高科技园区华东五金机电设备贸易有限公司总部甲乙");
        const QString product = QStringLiteral("不锈钢六角头螺栓全螺纹加长型M12x200高强度镀锌防锈工业级");
        const QString note = QStringLiteral("月底前付清。货到后三日内验收，如有质量问题请保留包装并联系业务员更换；"
                                            "逾期未付按合同约定收取滞纳金，本单一式三联，客户联请妥善保管。");
        // Guards the fixture text: the test is about a 31-character name.
        QCOMPARE(customer.size(), 31);
        d.master.rows[0][d.master.columns.indexOf("CUSNAME")] = customer;
        d.master.rows[0][d.master.columns.indexOf("BILLNOTE")] = note;
        QVector<QVariant>& line = d.detail.rows[1];
        line[d.detail.columns.indexOf("SPNAME")] = product;
        const auto dec = [](const char* v) { return QVariant::fromValue(*Decimal::parse(QLatin1String(v))); };
        line[d.detail.columns.indexOf("SPQTY")] = dec("60");
        line[d.detail.columns.indexOf("SPPRICE")] = dec("2.9163");
        line[d.detail.columns.indexOf("JK")] = dec("0.8");
        line[d.detail.columns.indexOf("JKPRICE")] = dec("2.333");
        // 60 × 2.333 = 139.98 exactly, so quantity times the printed discounted price gives the
        // printed amount.
        line[d.detail.columns.indexOf("SPMONEY")] = dec("139.98");
        const Layout layout = LayoutReport(DefaultBillTemplate(BillForm::Outbound), d);
        QCOMPARE(layout.errors, QStringList());
        QCOMPARE(layout.pages.size(), 1);
        const QVector<DrawItem>& items = layout.pages[0].items;
        // Returns the first matching item, or a default DrawItem when none matches, which then
        // fails the checks below.
        const auto find = [&](const std::function<bool(const DrawItem&)>& match) {
            for (const DrawItem& it : items)
                if (match(it)) return it;
            return DrawItem();
        };
        const DrawItem partner = find([](const DrawItem& it) { return it.objectName == "partner"; });
        const DrawItem phone = find([](const DrawItem& it) { return it.objectName == "phone"; });
        const DrawItem noteItem = find([](const DrawItem& it) { return it.objectName == "note"; });
        const DrawItem name = find([&](const DrawItem& it) { return it.text == product; });
        // The label and the name wrap into exactly two lines, and joining them gives the whole
        // text: nothing is dropped at the break.
        QCOMPARE(partner.lines.size(), 2);
        QCOMPARE(partner.lines.join(QString()), QStringLiteral("客户名称：") + customer);
        QVERIFY(partner.rect.height() > 6);
        // The item below the name starts no higher than the name's grown bottom, within 1e-6.
        QVERIFY2(phone.rect.top() >= partner.rect.bottom() - 1e-6, "the address line moves below the name");
        QVERIFY(name.lines.size() >= 2);
        QCOMPARE(name.lines.join(QString()), product);
        QVERIFY(noteItem.lines.size() >= 2);
        QCOMPARE(noteItem.lines.join(QString()), note);
        // Every cell of the grown row has the row's height; the next row starts below it.
        int cells = 0;
        double nextTop = 1e9;
        for (const DrawItem& it : items) {
            // Only framed text cells are table cells; other texts on the page are skipped.
            if (it.kind != ObjectKind::Text || it.frame != FrameAll) continue;
            if (std::abs(it.rect.top() - name.rect.top()) < 1e-6) {
                ++cells;
                QCOMPARE(it.rect.height(), name.rect.height());
            } else if (it.rect.top() > name.rect.top()) {
                nextTop = qMin(nextTop, it.rect.top());
            }
        }
        // Eleven cells share the row's top, one for each detail column of the template.
        QCOMPARE(cells, 11);
        // The row is at least as tall as the wrapped lines of the name need.
        QVERIFY(name.rect.height() >= name.lines.size() * name.lineHeight);
        // The next row begins exactly at the bottom of the grown row, with no gap or overlap.
        QVERIFY(std::abs(nextTop - name.rect.bottom()) < 1e-6);
        // The line as printed: 60 × 2.333 = 139.98, beside the price 2.9163 and the discount 0.8.
        const QString text = layout.pageText(0);
        // pageText joins the item texts with newlines, so this checks that the five cells stand
        // side by side in this order.
        QVERIFY2(text.contains(QStringLiteral("\n60.00\n2.9163\n0.80\n2.333\n139.98\n")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("\n折扣\n折后价\n")));

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("wrap.pdf"));
        QString error;
        QVERIFY2(RenderPdf(layout, pdf, &error), qPrintable(error));
        // When CHENGLAN_KEEP_PDF names a folder, the PDF is copied there for a look by eye.
        if (!qEnvironmentVariableIsEmpty("CHENGLAN_KEEP_PDF"))
            QFile::copy(pdf, qEnvironmentVariable("CHENGLAN_KEEP_PDF") + QStringLiteral("/wrap.pdf"));
        const QString printed = pdfText(pdf);
        // Each wrapped line of the three texts, trimmed, must be found in the text pdftotext
        // extracts.
        for (const QString& l : partner.lines + name.lines + noteItem.lines)
            QVERIFY2(printed.contains(l.trimmed()), qPrintable(l + "\n" + printed));
        QVERIFY(printed.contains(QStringLiteral("139.98")));
    }

    // The same 120-line bill as longBillLayout, rendered to PDF and read back page by page.
    void billToPdf() {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("bill.pdf"));
        const Layout layout = LayoutReport(DefaultBillTemplate(BillForm::Outbound), MakeBill(120));
        QString error;
        // The fourth argument is the document title, 出库单.
        QVERIFY2(RenderPdf(layout, pdf, &error, QStringLiteral("出库单")), qPrintable(error));
        // The PDF must have the layout's four pages, no more.
        QCOMPARE(pdfPages(pdf), 4);
        QString all;
        for (int p = 1; p <= 4; ++p) {
            const QString text = pdfText(pdf, p);
            QVERIFY2(text.contains(QStringLiteral("CK20240315-0007")), qPrintable(text.left(500)));
            QVERIFY(text.contains(QStringLiteral("华东五金贸易有限公司")));
            QVERIFY(text.contains(QStringLiteral("商品名称")));
            QVERIFY(text.contains(QStringLiteral("规格型号")));
            all += text;
        }
        // Each of the 120 codes and names must be somewhere in the extracted text of the four
        // pages.
        for (int i = 1; i <= 120; ++i) {
            QVERIFY2(all.contains(QStringLiteral("SP%1").arg(i, 4, 10, QLatin1Char('0'))),
                     qPrintable(QString::number(i)));
            QVERIFY2(all.contains(QStringLiteral("不锈钢螺丝%1号").arg(i)), qPrintable(QString::number(i)));
        }
        QVERIFY(all.contains(QStringLiteral("6842.57")));
        QVERIFY(all.contains(QStringLiteral("478")));
        QVERIFY(all.contains(QStringLiteral("陆仟捌佰肆拾贰元伍角柒分")));
        QVERIFY(all.contains(QStringLiteral("澄岚示范商贸有限公司")));
        QVERIFY(all.contains(QStringLiteral("客户签收")));
        // When CHENGLAN_REPORT_KEEP is set, the PDF is copied to that path.
        if (qEnvironmentVariableIsSet("CHENGLAN_REPORT_KEEP"))
            QFile::copy(pdf, qEnvironmentVariable("CHENGLAN_REPORT_KEEP"));
    }

    // Saved, written to a file, read back: the same template, the same pages.
    void roundTrip() {
        ReportTemplate t = DefaultBillTemplate(BillForm::Inbound);
        // Every kind of object and band setting, so the file carries all of them.
        ReportObject img;
        img.kind = ObjectKind::Image;
        img.x = 1;
        img.y = 2;
        img.width = 20;
        img.height = 10;
        QImage pic(8, 4, QImage::Format_RGB32);
        pic.fill(Qt::red);
        // The buffer writes the PNG bytes straight into img.image.
        QBuffer buf(&img.image);
        buf.open(QIODevice::WriteOnly);
        pic.save(&buf, "PNG");
        ReportObject code;
        code.kind = ObjectKind::Barcode;
        code.text = QStringLiteral("[主表.BILLCODE]");
        code.x = 150;
        code.width = 36;
        code.height = 12;
        ReportObject rect;
        rect.kind = ObjectKind::Rect;
        rect.width = 5;
        rect.height = 5;
        rect.lineWidth = 0.5;
        // Frame sides are flags combined with |.
        rect.frame = FrameLeft | FrameBottom;
        rect.font = {QStringLiteral("Noto Sans"), 7.5, true, true};
        rect.align = HAlign::Right;
        rect.wordWrap = true;
        // addBand returns a reference to the band in the template, so the objects are added in
        // place.
        Band& title = t.addBand(BandType::ReportTitle, 15);
        title.objects << img << code << rect;
        // A group header keyed on the unit column, so the group settings are in the file too.
        Band& g = t.addBand(BandType::GroupHeader, 6);
        g.groupExpression = QStringLiteral("[从表.SPDW]");
        t.page.landscape = true;
        t.page.marginLeft = 7.25;

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("入库单") + TemplateFileExtension);
        QString error;
        QVERIFY2(SaveTemplateFile(t, path, &error), qPrintable(error));
        ReportTemplate back;
        QVERIFY2(LoadTemplateFile(path, &back, &error), qPrintable(error));
        // The loaded template compares equal, and saving it again gives the same bytes as the
        // first save.
        QVERIFY(back == t);
        QCOMPARE(SaveTemplate(back), SaveTemplate(t));

        const ReportData d = MakeBill(50);
        // Both templates are laid out on the same 50-line bill; pages, items and rects must match
        // one by one.
        const Layout a = LayoutReport(t, d), b = LayoutReport(back, d);
        QCOMPARE(b.pages.size(), a.pages.size());
        for (int p = 0; p < a.pages.size(); ++p) {
            QCOMPARE(b.pageText(p), a.pageText(p));
            QCOMPARE(b.pages[p].items.size(), a.pages[p].items.size());
            for (int i = 0; i < a.pages[p].items.size(); ++i)
                QCOMPARE(b.pages[p].items[i].rect, a.pages[p].items[i].rect);
        }
        // The same pixels too.
        auto raster = [](const Layout& l) {
            QImage img(420, 297, QImage::Format_RGB32);
            img.fill(Qt::white);
            QPainter p(&img);
            PaintPage(p, l.pages[0], 2.0);
            return img;
        };
        QCOMPARE(raster(b), raster(a));
        // With CHENGLAN_REPORT_KEEP set, the reloaded template's PDF is written beside that path.
        if (qEnvironmentVariableIsSet("CHENGLAN_REPORT_KEEP"))
            QVERIFY(RenderPdf(
                b, qEnvironmentVariable("CHENGLAN_REPORT_KEEP") + QStringLiteral(".inbound.pdf"), &error));
    }

    void damagedFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // The saved default outbound template; each damaged case edits its first occurrence of a
        // fixture text.
        const QByteArray good = SaveTemplate(DefaultBillTemplate(BillForm::Outbound));
        auto replaced = [&](const char* from, const char* to) {
            QByteArray b = good;
            const int at = b.indexOf(from);
            // qFatal stops the run when the saved form no longer contains the text to replace, so
            // a case never silently tests an unchanged file.
            if (at < 0) qFatal("fixture text not found: %s", from);
            return b.replace(at, int(qstrlen(from)), to);
        };
        QTest::newRow("empty") << QByteArray() << "文件是空的";
        QTest::newRow("binary junk") << QByteArray("\x00\xff\x10PK\x03\x04", 8) << "不是报表格式文件";
        // Half a file is broken JSON, and the message names the place where it broke.
        QTest::newRow("cut short") << good.left(good.size() / 2) << "不是报表格式文件（第";
        QTest::newRow("another engine's XML")
            << QByteArray("<?xml version=\"1.0\"?><TfrxReport/>") << "不是报表格式文件";
        QTest::newRow("JSON array") << QByteArray("[1,2]") << "不是报表格式文件";
        // Valid JSON, but with no format marker.
        QTest::newRow("other JSON") << QByteArray("{\"a\":1}") << "缺少格式标记";
        QTest::newRow("later version") << replaced("\"version\": 1", "\"version\": 7") << "版本为 7";
        QTest::newRow("version as text") << replaced("\"version\": 1", "\"version\": \"1\"") << "版本号";
        QTest::newRow("fractional version") << replaced("\"version\": 1", "\"version\": 1.5") << "版本号";
        QTest::newRow("no bands") << replaced("\"bands\"", "\"bandz\"") << "缺少“bands”";
        QTest::newRow("unknown band")
            << replaced("\"pageHeader\"", "\"sideBar\"") << "未知的报表带种类“sideBar”";
        // Renaming the page footer leaves two page headers.
        QTest::newRow("duplicate band") << replaced("\"pageFooter\"", "\"pageHeader\"") << "出现了不止一次";
        QTest::newRow("negative band height") << replaced("\"height\": 41", "\"height\": -41") << "超出范围";
        QTest::newRow("band taller than the page")
            << replaced("\"height\": 41", "\"height\": 4100") << "超出范围";
        QTest::newRow("height as text") << replaced("\"height\": 41", "\"height\": \"41\"") << "应为数字";
        QTest::newRow("unknown object kind")
            << replaced("\"kind\": \"line\"", "\"kind\": \"circle\"") << "未知的对象种类";
        QTest::newRow("bad expression") << replaced("[主表.BILLCODE]", "[主表.BILLCODE") << "缺少结束的“]”";
        QTest::newRow("bad frame") << replaced("\"frame\": \"ltrb\"", "\"frame\": \"xyz\"") << "边框";
        QTest::newRow("huge font") << replaced("\"size\": 15", "\"size\": 1e300") << "超出范围";
        // A left margin of 205 leaves no width for the page's content.
        QTest::newRow("margins eat the page") << replaced("\"left\": 12", "\"left\": 205") << "页边距过大";
        QTest::newRow("bad alignment")
            << replaced("\"align\": \"center\"", "\"align\": \"middle\"") << "对齐方式";
        QTest::newRow("objects not a list")
            << replaced("\"objects\": [", "\"objects\": {\"a\":[") << "不是报表格式文件";
        // Text that is not Base64 in an image field.
        QTest::newRow("bad image") << replaced("\"kind\": \"line\",",
                                               "\"kind\": \"image\", \"image\": \"!!!notbase64\",")
                                   << "Base64";
        // Valid Base64 whose bytes are no picture, so the image decoder's error is reported.
        QTest::newRow("image that is no picture")
            << replaced("\"kind\": \"line\",", "\"kind\": \"image\", \"image\": \"aGVsbG8=\",")
            << "图片数据无法识别";
    }
    // Every damaged input must fail with the error prefix and reason and leave the target template
    // exactly as it was.
    void damagedFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        ReportTemplate t = DefaultBillTemplate(BillForm::Inbound);
        const ReportTemplate before = t;
        QString error;
        QVERIFY(!LoadTemplate(bytes, &t, &error));
        QVERIFY2(error.startsWith(QStringLiteral("错误信息：")), qPrintable(error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY(t == before);
        // The same through a file.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.clrpt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QString fileError;
        // The same bytes read from a file must give the very same message.
        QVERIFY(!LoadTemplateFile(path, &t, &fileError));
        QCOMPARE(fileError, error);
    }

    // A file that cannot be opened fails with a read error, not a format error.
    void missingFile() {
        ReportTemplate t;
        QString error;
        QVERIFY(!LoadTemplateFile(QStringLiteral("/nonexistent/dir/a.clrpt"), &t, &error));
        QVERIFY2(error.startsWith(QStringLiteral("错误信息：无法读取文件")), qPrintable(error));
    }

    // A band taller than the room a page has, and headers that leave no room for a line: the
    // report still ends, one line per page.
    void oversizedBandsEnd() {
        // Page of 60 with margins of 5 leaves 50; the headers of 20 and 20 and the footer of 5
        // leave 5, too little for a detail band of 30.
        ReportTemplate t;
        t.page.height = 60;
        t.page.marginTop = t.page.marginBottom = 5;
        ReportObject o;
        o.text = QStringLiteral("[从表.SPCODE]");
        o.width = 30;
        o.height = 5;
        t.addBand(BandType::PageHeader, 20);
        t.addBand(BandType::DetailHeader, 20);
        t.addBand(BandType::DetailData, 30).objects << o;
        t.addBand(BandType::PageFooter, 5);
        const Layout layout = LayoutReport(t, MakeBill(5));
        // Each of the five lines still gets a page of its own, so layout ends after five pages.
        QCOMPARE(layout.pages.size(), 5);
        for (int p = 0; p < 5; ++p)
            QCOMPARE(lineCodes(layout, p),
                     QStringList{QStringLiteral("SP%1").arg(p + 1, 4, 10, QLatin1Char('0'))});
    }

    // Groups by unit of measure: a header before each run, a footer with the run's own sum.
    void groups() {
        // Units 箱, 箱, 个, 箱: groups follow runs of equal values in row order, so 箱 forms two
        // groups.
        ReportData d;
        d.detail.columns = {"DW", "JE"};
        d.detail.addRow({"箱", QVariant::fromValue(dec("1.10"))});
        d.detail.addRow({"箱", QVariant::fromValue(dec("2.20"))});
        d.detail.addRow({"个", QVariant::fromValue(dec("0.05"))});
        d.detail.addRow({"箱", QVariant::fromValue(dec("4"))});
        ReportTemplate t;
        ReportObject o;
        o.width = 50;
        o.height = 5;
        Band& gh = t.addBand(BandType::GroupHeader, 5);
        gh.groupExpression = QStringLiteral("[从表.DW]");
        o.text = QStringLiteral("组：[从表.DW]");
        gh.objects << o;
        o.text = QStringLiteral("[从表.JE|0.00]");
        t.addBand(BandType::DetailData, 5).objects << o;
        o.text = QStringLiteral("小计 [SUM(从表.JE)|0.00]");
        t.addBand(BandType::GroupFooter, 5).objects << o;
        o.text = QStringLiteral("总计 [SUM(从表.JE)|0.00]");
        t.addBand(BandType::Summary, 5).objects << o;
        const Layout layout = LayoutReport(t, d);
        // Group sums 1.10 + 2.20 = 3.30, 0.05 and 4.00; the summary sums all rows: 7.35.
        QCOMPARE(layout.pageText(0), QStringLiteral("组：箱\n1.10\n2.20\n小计 3.30\n组：个\n0.05\n小计 0.05\n"
                                                    "组：箱\n4.00\n小计 4.00\n总计 7.35"));
    }

    // An unknown field in a detail band that is laid out for three rows.
    void expressionErrorsReachTheLayout() {
        ReportTemplate t;
        ReportObject o;
        o.text = QStringLiteral("[从表.NOSUCH]");
        o.width = 10;
        o.height = 5;
        t.addBand(BandType::DetailData, 5).objects << o;
        const Layout layout = LayoutReport(t, MakeBill(3));
        // The error is listed once, though each of the three rows failed with it.
        QCOMPARE(layout.errors, QStringList{QStringLiteral("从表没有字段“NOSUCH”")});
        QCOMPARE(layout.errorText(), QStringLiteral("错误信息：从表没有字段“NOSUCH”"));
        QCOMPARE(layout.pages.size(), 1);
        // The objects say so on the page rather than print a blank.
        QCOMPARE(layout.pageText(0), QStringLiteral("错误信息：从表没有字段“NOSUCH”\n错误信息：从表没有字段“NOSUCH”\n"
                                                    "错误信息：从表没有字段“NOSUCH”"));
    }

    // Each row gives a code and whether it is a valid EAN-13.
    void barcodes_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("ean13");
        // Check digit of 690123456789: digits in odd places sum to 26, those in even places to 34
        // × 3 = 102; 128 leaves 8 below 130, so the check digit is 2.
        QTest::newRow("valid EAN-13") << "6901234567892" << true;
        QTest::newRow("EAN-13 with a wrong check digit") << "6901234567891" << false;
        QTest::newRow("12 digits") << "690123456789" << false;
        QTest::newRow("letters") << "SP0001-A" << false;
        QTest::newRow("13 characters, not all digits") << "69012345678X2" << false;
    }
    void barcodes() {
        QFETCH(QString, code);
        QFETCH(bool, ean13);
        QCOMPARE(IsValidEan13(code), ean13);
        // A valid EAN-13 is drawn as EAN-13; every other code falls back to Code 128.
        QCOMPARE(ChooseSymbology(code), ean13 ? Symbology::Ean13 : Symbology::Code128);
        const BarcodeBars bars = EncodeBarcode(code);
        QVERIFY2(bars.error.isEmpty(), qPrintable(bars.error));
        QVERIFY(bars.bars.size() > 10);
        QVERIFY(bars.width > 0);
        if (ean13) QCOMPARE(bars.bars.size(), 30); // two guard bars at each end and the centre, two per digit
    }

    // Code 128 carries Latin-1 only: other text is refused with zint's reason, and the renderer
    // shows the text in place of the bars.
    void barcodeOfChineseText() {
        const BarcodeBars bars = EncodeBarcode(QStringLiteral("条码123"));
        QVERIFY(bars.bars.isEmpty());
        QVERIFY(!bars.error.isEmpty());
        ReportTemplate t;
        ReportObject o;
        o.kind = ObjectKind::Barcode;
        o.text = QStringLiteral("条码[1+2]");
        o.width = 40;
        o.height = 15;
        t.addBand(BandType::ReportTitle, 20).objects << o;
        // The expression is evaluated before encoding, so [1+2] gives 3; the page shows the text
        // because no bars could be made.
        const Layout layout = LayoutReport(t, {});
        QCOMPARE(layout.pageText(0), QStringLiteral("条码3"));
        QTemporaryDir dir;
        QString error;
        QVERIFY(RenderPdf(layout, dir.filePath("c.pdf"), &error));
        QVERIFY(pdfText(dir.filePath("c.pdf")).contains(QStringLiteral("条码3")));
    }
};

// QPainter text and font lookup in the layout and raster tests need a QGuiApplication before any
// test runs.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    TstReport t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_report.moc"
