// Printing stored bills: a 120-line outbound bill saved through the bill store is laid out with
// the seeded default template, written to PDF and read back with pdftotext; the preview window
// prints it (the print dialog worked by the test, printing to a PDF file) and only that bill is
// marked printed; the transfer and stock-take forms; chenglan-admin print as a process.
#include "app/printing/PrintService.h"
#include "app/printing/ReportPreview.h"
#include "app/printing/Unit_BillReport.h"
#include "core/Common.h"
#include "core/ScriptedPrompter.h"
#include "data/stores/ReportStore.h"
#include "data/bills/BillReports.h"
#include "data/bills/BillStore.h"
#include "report/DefaultTemplates.h"
#include "report/ReportFile.h"
#include "report/ReportRenderer.h"
#include "support/WindowTest.h"

#include <QComboBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace cl;
using namespace cl::bills;

namespace {

// The account set opened for every test and named again on the admin command line; kPartner is the
// customer on each outbound bill saved here and is looked for on the printed pages.
const QString kSet = QStringLiteral("打印账套");
const QString kPartner = QStringLiteral("华东贸易有限公司");

// Parses a decimal literal and takes the value out of the returned optional, so callers pass only
// literals that are valid numbers.
Decimal d(const QString& s) {
    return *Decimal::parse(s);
}

// Starts a program, waits up to 120 seconds and returns standard output followed by standard error
// as one string, so a failure message can be searched for whichever stream carries it; the exit
// code is written only when a pointer is given.
QString run(const QString& program, const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    if (exitCode) *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// The text of each page of a PDF.
QStringList pdfPages(const QString& pdf) {
    // With "-layout" and "-" pdftotext writes the laid-out text to standard output, and pages are
    // separated by form feeds, so splitting on them gives one string per page.
    QStringList pages =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
            .split(QChar('\f'));
    // The form feed after the last page leaves an empty trailing piece; dropping it makes the list
    // length equal the page count.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

} // namespace

// The base supplies the session, the scripted prompts and the dialogs hook used below; the three
// window types listed are the ones whose handlers the tests set with dialogs->on<T>().
class TstPrinting
    : public QObject,
      cltest::WindowTest<printing::TfrmBillReport, QPrintDialog, printing::TfrmReportPreview> {
    Q_OBJECT

    QTemporaryDir tmp;
    // Both bills are saved once in initTestCase and shared by later tests: bigBill has 120 lines
    // and spans four pages, otherBill has two and is there to show that printing marks only the
    // bill printed.
    QString bigBill, otherBill;

    Tdm& dm() { return session->dm(); }

    // Reads the ISPRINT column of the bill's BUSBILL row as a bool.
    bool printed(const QString& code) {
        return session->scalar(QStringLiteral("SELECT ISPRINT FROM BUSBILL WHERE BILLCODE=:c"), {{"c", code}})
            .toBool();
    }

    QString saveOutbound(int lines) {
        Bill b;
        b.kind = BillKind::Outbound;
        b.header = {{"DDATE", QDate(2024, 5, 20)},
                    {"BILLMAN", QStringLiteral("王经理")},
                    {"CUSCODE", QStringLiteral("K01")},
                    {"CUSNAME", kPartner},
                    {"CUSPHONE", QStringLiteral("021-5555")},
                    {"CKNAME", QStringLiteral("一号仓")},
                    {"BILLNOTE", QStringLiteral("月底结清")}};
        for (int i = 1; i <= lines; ++i) {
            BillLine l;
            l.sh = i;
            // Padding to three digits keeps every code the same width, so for 120 lines no code
            // occurs inside another and each can be counted exactly once in the printed text.
            l.spCode = QStringLiteral("SP%1").arg(i, 3, 10, QChar('0'));
            l.spName = QStringLiteral("商品%1").arg(i, 3, 10, QChar('0'));
            l.spKg = QStringLiteral("规格");
            l.spDw = QStringLiteral("个");
            l.spQty = Decimal::fromInt(i);
            l.spPrice = d("1.5");
            l.jk = d("1");
            l.jkPrice = d("1.5");
            // Summed over 120 lines the quantities give 7260 and the money 7260 × 1.5 = 10890, the
            // totals checked on the last printed page.
            l.spMoney = Decimal::fromInt(i) * d("1.5");
            b.lines << l;
        }
        return BillStore(dm()).saveNew(b);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(tmp.isValid());
        QVERIFY(openSession(kSet));
        session->signInAs(QStringLiteral("001"), QStringLiteral("张三"));
        CompanyInfo c;
        c.name = QStringLiteral("澄岚示范商贸公司");
        c.addr = QStringLiteral("上海市长宁路1号");
        c.phone = QStringLiteral("021-12345678");
        // The company name set here is checked on every page of the big bill.
        dm().setCompany(c);
        bigBill = saveOutbound(120);
        otherBill = saveOutbound(2);
    }
    void cleanupTestCase() { closeSession(); }
    // Each test prints as the clerk, not as the administrator.
    void init() {
        // After beginTest the clerk is signed in again, so each test prints as 001 whatever the
        // previous test did.
        beginTest();
        session->signInAs(QStringLiteral("001"), QStringLiteral("张三"));
    }
    void cleanup() { endTest(); }

    // Default templates are added the first time a kind is printed, once, under a free name.
    void seedingDefaults() {
        ReportStore store(dm().conn());
        // Starting from an empty REPORTS table makes the first print of each kind seed its
        // default.
        session->exec(QStringLiteral("DELETE FROM REPORTS"));
        // Another kind already uses the inbound form's name.
        store.add(reportkind::Outbound, QStringLiteral("入库单"), "x", 5, false);
        // The first call seeds the inbound default and returns true; the second finds it present
        // and returns false, so seeding happens once.
        QVERIFY(printing::ensureDefaultTemplate(dm().conn(), BillKind::Inbound));
        QVERIFY(!printing::ensureDefaultTemplate(dm().conn(), BillKind::Inbound));
        // The plain name is already taken by the hidden outbound entry, so the seeded one gets the
        // " (默认)" suffix.
        QCOMPARE(store.list(reportkind::Inbound, false).first().name, QStringLiteral("入库单 (默认)"));
        // A kind with only a hidden template is not seeded: nothing to print.
        report::ReportTemplate t;
        QString error;
        // Outbound now has only that hidden template, so loading neither seeds nor finds one and
        // reports NoTemplateText.
        QVERIFY(!printing::loadKindTemplate(dm().conn(), BillKind::Outbound, {}, &t, &error));
        QCOMPARE(error, printing::NoTemplateText);
        session->exec(QStringLiteral("DELETE FROM REPORTS"));
        // With the table empty again, loading each of the four kinds seeds exactly one visible
        // entry whose stored template equals the kind's default.
        for (BillKind k : {BillKind::Outbound, BillKind::Inbound, BillKind::Transfer, BillKind::StockTake}) {
            QVERIFY2(printing::loadKindTemplate(dm().conn(), k, {}, &t, &error), qPrintable(error));
            const QVector<ReportEntry> list = store.list(printing::reportKindOf(k), true);
            QCOMPARE(list.size(), 1);
            QCOMPARE(list[0].name, printing::defaultBillTemplate(k).name);
            QVERIFY(list[0].visible);
            QCOMPARE(t, printing::defaultBillTemplate(k));
        }
        // A damaged stored template gives the engine's reason.
        store.add(reportkind::Outbound, QStringLiteral("坏的"), "{not json", 0);
        // "{not json" cannot be read, so loading fails with the engine's message, which begins
        // 错误信息：.
        QVERIFY(!printing::loadKindTemplate(dm().conn(), BillKind::Outbound, {}, &t, &error));
        QVERIFY2(error.startsWith(QStringLiteral("错误信息：")), qPrintable(error));
        // The damaged entry is removed so it does not stay in the store for the tests that follow.
        store.remove(QStringLiteral("坏的"));
    }

    void bigOutboundBillToPdf() {
        report::Layout layout;
        QString error;
        QVERIFY2(printing::layoutBill(dm(), dm().company(), BillKind::Outbound, bigBill, {}, &layout, &error),
                 qPrintable(error));
        // Expression failures are collected in layout.errors rather than failing layoutBill, so
        // they are checked separately.
        QVERIFY2(layout.errors.isEmpty(), qPrintable(layout.errors.join('\n')));
        const QString pdf = tmp.filePath(QStringLiteral("outbound.pdf"));
        QVERIFY2(report::RenderPdf(layout, pdf, &error), qPrintable(error));
        // Kept for a look when asked.
        if (!qEnvironmentVariableIsEmpty("CHENGLAN_KEEP_PDF"))
            QFile::copy(pdf, qEnvironmentVariable("CHENGLAN_KEEP_PDF") + "/outbound.pdf");
        const QStringList pages = pdfPages(pdf);
        // 33 rows fit under the header on each page: 120 rows take four pages.
        QCOMPARE(pages.size(), 4);
        // The laid-out page count must match the PDF: 33 + 33 + 33 rows fill three pages and the
        // remaining 21 the fourth.
        QCOMPARE(layout.pages.size(), 4);
        QString all;
        for (int p = 0; p < pages.size(); ++p) {
            // Whitespace is stripped because layout mode pads columns with spaces, so texts such
            // as 第1页/共4页 match however the columns fall.
            const QString text = QString(pages[p]).remove(QRegularExpression(QStringLiteral("\\s")));
            for (const QString& want :
                 {bigBill, kPartner, QStringLiteral("澄岚示范商贸公司"), QStringLiteral("商品名称"),
                  QStringLiteral("金额"), QStringLiteral("第%1页/共4页").arg(p + 1)})
                QVERIFY2(text.contains(want),
                         qPrintable(QStringLiteral("page %1 lacks %2").arg(p + 1).arg(want)));
            all += text;
        }
        // Each code appearing exactly once across all pages shows that no row is lost or repeated
        // at a page break.
        for (int i = 1; i <= 120; ++i) {
            const QString code = QStringLiteral("SP%1").arg(i, 3, 10, QChar('0'));
            QVERIFY2(all.count(code) == 1, qPrintable(code));
            QVERIFY(all.contains(QStringLiteral("商品%1").arg(i, 3, 10, QChar('0'))));
        }
        // Totals: 1+...+120 = 7,260 pieces, 10,890.00 in money; the capitals after them.
        const QString last = pages.last();
        // The surrounding whitespace keeps 7260 from matching inside a longer number.
        QVERIFY(last.contains(QRegularExpression(QStringLiteral("\\s7260\\s"))));
        QVERIFY(last.contains(QStringLiteral("10890.00")));
        // The capitals are built from 10890 by the same function, so the check follows its
        // wording; the 壹万 prefix shows the ten-thousands digit is kept.
        const QString capitals = AmountInCapitals(d("10890"));
        QVERIFY(capitals.startsWith(QStringLiteral("壹万")));
        QVERIFY2(last.contains(capitals), qPrintable(capitals));
        // The totals appear on the last page and not on the first, so they are printed once at the
        // end rather than per page.
        QVERIFY(!pages.first().contains(QStringLiteral("10890.00")));
        QVERIFY(last.contains(QStringLiteral("月底结清")));
    }

    void inboundTransferAndStockTakeForms() {
        // One BillLine is reused for the three bills, so fields not reset carry over: the
        // stock-take line keeps sh 1, price 2 and money 6 from the transfer line.
        BillStore store(dm());
        Bill t;
        t.kind = BillKind::Transfer;
        t.header = {{"DDATE", QDate(2024, 5, 21)},
                    {"BILLMAN", QStringLiteral("李四")},
                    {"OUTCK", QStringLiteral("一号仓")},
                    {"INCK", QStringLiteral("二号仓")}};
        BillLine l;
        l.sh = 1;
        l.spCode = QStringLiteral("DB01");
        l.spName = QStringLiteral("调拨商品");
        l.spQty = d("3");
        l.spPrice = d("2");
        l.spMoney = d("6");
        l.spNote = QStringLiteral("调拨备注");
        t.lines << l;
        const QString tCode = store.saveNew(t);
        Bill s;
        s.kind = BillKind::StockTake;
        s.header = {{"DDATE", QDate(2024, 5, 21)},
                    {"BILLMAN", QStringLiteral("李四")},
                    {"CKNAME", QStringLiteral("一号仓")}};
        l.spCode = QStringLiteral("PD01");
        l.spName = QStringLiteral("盘点商品");
        // The quantity -2 equals 8 - 10, the two figures placed in extra below.
        l.spQty = d("-2");
        l.spNote = QStringLiteral("盘点备注");
        // extra carries line fields beyond the named members, here 10 and 8 for the stock-take
        // line.
        l.extra = {{"SPSYSQTY", QVariant::fromValue(d("10"))}, {"SPPDQTY", QVariant::fromValue(d("8"))}};
        s.lines << l;
        const QString sCode = store.saveNew(s);
        Bill in;
        in.kind = BillKind::Inbound;
        in.header = {{"DDATE", QDate(2024, 5, 22)},
                     {"BILLMAN", QStringLiteral("李四")},
                     {"CUSNAME", QStringLiteral("宁波供应有限公司")},
                     {"CKNAME", QStringLiteral("二号仓")}};
        l.spCode = QStringLiteral("RK01");
        l.spName = QStringLiteral("入库商品");
        l.spQty = d("4");
        l.spPrice = d("2.5");
        l.spMoney = d("10");
        l.spNote = QStringLiteral("入库备注");
        // Cleared so the inbound line does not carry the stock-take fields.
        l.extra.clear();
        in.lines << l;
        const QString iCode = store.saveNew(in);

        struct Case {
            BillKind kind;
            QString code;
            QStringList want;
        };
        // For each form the words expected in the printed text: its title, header labels with
        // their values, column headings and the line's note; 10.00 is the inbound amount 4 × 2.5
        // shown with two places.
        const QVector<Case> cases{
            {BillKind::Inbound,
             iCode,
             {"入库单", "供应商名称：宁波供应有限公司", "入货仓库：二号仓", "RK01", "送货人签字", "10.00",
              AmountInCapitals(d("10")), "入库备注"}},
            {BillKind::Transfer,
             tCode,
             {"调拨单", "调出仓库：一号仓", "调入仓库：二号仓", "DB01", "调拨商品",
              AmountInCapitals(d("6")), "调拨备注"}},
            {BillKind::StockTake,
             sCode,
             {"盘点单", "盘点仓库：一号仓", "账面数量", "盘点数量", "盈亏数量", "PD01", "-2", "盘点备注"}},
        };
        for (const Case& c : cases) {
            report::Layout layout;
            QString error;
            QVERIFY2(printing::layoutBill(dm(), dm().company(), c.kind, c.code, {}, &layout, &error),
                     qPrintable(error));
            QVERIFY2(layout.errors.isEmpty(), qPrintable(layout.errors.join('\n')));
            const QString pdf = tmp.filePath(c.code + ".pdf");
            QVERIFY(report::RenderPdf(layout, pdf, &error));
            if (!qEnvironmentVariableIsEmpty("CHENGLAN_KEEP_PDF"))
                QFile::copy(pdf, qEnvironmentVariable("CHENGLAN_KEEP_PDF") + "/" + c.code + ".pdf");
            // Pages are joined and whitespace removed so labels such as 调出仓库：一号仓 match even when
            // layout mode spaces them apart.
            const QString text =
                pdfPages(pdf).join(QString()).remove(QRegularExpression(QStringLiteral("\\s")));
            for (const QString& w : c.want)
                QVERIFY2(text.contains(w), qPrintable(c.code + " lacks " + w));
            // Each form also prints its own bill code.
            QVERIFY(text.contains(c.code));
        }
    }

    // With the shop's default places (quantity 0, price and amount 2) a printed inbound bill
    // reads as stored and as the window shows it: 1.125 × 2.333 = 2.6246 prints 1.125, 2.333 and
    // 2.62, 1.5 × 128 prints 1.5, 128.00 and 192.00; the total 198.8246 prints 198.82 beside the
    // capitals of 198.82; each line's note is printed, a long one wrapped in its cell.
    void inboundReadsAsStored() {
        SysSettings& settings = dm().settings();
        const SysSettings saved = settings;
        // The scope guard puts the settings back even when a failed check leaves the test early.
        const auto restore = qScopeGuard([&] { settings = saved; });
        // "0." means no decimals and "0.00" two, the places 0, 2 and 2 that the test's comment
        // describes.
        settings.countSet = QStringLiteral("0.");
        settings.priceSet = QStringLiteral("0.00");
        settings.moneySet = QStringLiteral("0.00");
        const QString longNote = QStringLiteral("外箱破损已拍照，供应商答应下次到货时补发两件");
        Bill in;
        in.kind = BillKind::Inbound;
        in.header = {{"DDATE", QDate(2024, 6, 3)},
                     {"BILLMAN", QStringLiteral("李四")},
                     {"CUSNAME", QStringLiteral("宁波供应有限公司")},
                     {"CKNAME", QStringLiteral("二号仓")}};
        struct Line {
            const char *code, *qty, *price, *amount;
            QString note;
        };
        // Stored amounts stay exact: 2.6246 + 192 + 4.2 = 198.8246, and the quantities add to
        // 1.125 + 1.5 + 3 = 5.625.
        for (const Line& x : {Line{"RK11", "1.125", "2.333", "2.6246", QStringLiteral("含税")},
                              Line{"RK12", "1.5", "128", "192", longNote}, Line{"RK13", "3", "1.4", "4.2", {}}}) {
            BillLine l;
            // Lines are numbered 1, 2, 3 from the count already added.
            l.sh = in.lines.size() + 1;
            l.spCode = QLatin1String(x.code);
            l.spName = QStringLiteral("商品") + l.spCode;
            l.spQty = d(x.qty);
            l.spPrice = d(x.price);
            l.jk = d("1");
            l.jkPrice = d(x.price);
            l.spMoney = d(x.amount);
            l.spNote = x.note;
            in.lines << l;
        }
        const QString code = BillStore(dm()).saveNew(in);

        report::Layout layout;
        QString error;
        QVERIFY2(printing::layoutBill(dm(), dm().company(), BillKind::Inbound, code, {}, &layout, &error),
                 qPrintable(error));
        QCOMPARE(layout.pages.size(), 1);
        // pageText separates the page's texts with newlines, so the checks below bracket values
        // with \n to match whole cells in order.
        const QString text = layout.pageText(0);
        // With no quantity places 1.125 still prints in full, as a quantity keeps its stored
        // digits, while the amount 2.6246 is cut to two places as 2.62.
        QVERIFY2(text.contains(QStringLiteral("\nRK11\n商品RK11\n1.125\n2.333\n1\n2.333\n2.62\n含税\n")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("\n1.5\n128.00\n1\n128.00\n192.00\n") + longNote + "\n"));
        // 1.4 and 4.2 are padded to the two price and money places as 1.40 and 4.20.
        QVERIFY(text.contains(QStringLiteral("\n商品RK13\n3\n1.40\n1\n1.40\n4.20\n")));
        // The total line carries the quantity sum 5.625 and the money sum 198.8246 shown as
        // 198.82.
        QVERIFY(text.contains(QStringLiteral("\n合    计\n5.625\n198.82\n")));
        QVERIFY(text.contains(QStringLiteral("\n壹佰玖拾捌元捌角贰分\n")));
        // The unrounded total must not appear anywhere on the page.
        QVERIFY(!text.contains(QStringLiteral("198.8246")));
        QStringList wrapped;
        // The draw item whose text is the long note holds in lines the pieces it was wrapped into.
        for (const report::DrawItem& it : layout.pages[0].items)
            if (it.text == longNote) wrapped = it.lines;
        QVERIFY2(wrapped.size() >= 2, qPrintable(wrapped.join('|')));
        // At least two pieces that join back to the note show the text was wrapped without losing
        // any characters.
        QCOMPARE(wrapped.join(QString()), longNote);

        const QString pdf = tmp.filePath(QStringLiteral("asstored.pdf"));
        QVERIFY2(report::RenderPdf(layout, pdf, &error), qPrintable(error));
        if (!qEnvironmentVariableIsEmpty("CHENGLAN_KEEP_PDF"))
            QFile::copy(pdf, qEnvironmentVariable("CHENGLAN_KEEP_PDF") + "/asstored.pdf");
        const QString printed = pdfPages(pdf).join(QString());
        for (const QString& want : {QStringLiteral("1.125"), QStringLiteral("2.62"), QStringLiteral("198.82"),
                                    QStringLiteral("壹佰玖拾捌元捌角贰分"), QStringLiteral("含税")})
            QVERIFY2(printed.contains(want), qPrintable(want + "\n" + printed));
        for (const QString& piece : wrapped)
            QVERIFY2(printed.contains(piece.trimmed()), qPrintable(piece));
        QVERIFY(!printed.contains(QStringLiteral("198.8246")));
    }

    // The bill window's print path: report window, preview, print dialog, printed flag on that
    // bill only.
    void previewPrintsAndMarksThatBill() {
        // Neither bill has been printed yet, so the flag set below can come only from this
        // preview.
        QVERIFY(!printed(bigBill));
        QVERIFY(!printed(otherBill));
        const QString printedPdf = tmp.filePath(QStringLiteral("printer.pdf"));
        const QString exported = tmp.filePath(QStringLiteral("导出"));
        int previews = 0, windows = 0;
        // The report window is counted and confirmed with btnYes only when it is the template list
        // showing exactly one entry; in any other case it returns 0, the value of
        // QDialog::Rejected.
        dialogs->on<printing::TfrmBillReport>() = [&](printing::TfrmBillReport& w) {
            ++windows;
            if (w.windowTitle() != QStringLiteral("单据格式管理") || w.listed().size() != 1) return 0;
            w.btnYes->click();
            return w.result();
        };
        // The print dialog is not shown: its printer is switched to PDF output into a file in the
        // temporary folder and the dialog is accepted.
        dialogs->on<QPrintDialog>() = [&](QPrintDialog& pd) -> int {
            pd.printer()->setOutputFormat(QPrinter::PdfFormat);
            pd.printer()->setOutputFileName(printedPdf);
            return QDialog::Accepted;
        };
        // The preview is driven step by step and rejected at the first unexpected state, which
        // makes the page checks after ShowReport fail.
        dialogs->on<printing::TfrmReportPreview>() = [&](printing::TfrmReportPreview& window) -> int {
            auto* preview = &window;
            ++previews;
            if (preview->pageCount() != 4) return QDialog::Rejected;
            preview->btnLast->click();
            // Pages count from zero, so the last of four is 3 and Next is disabled there.
            if (preview->currentPage() != 3 || preview->btnNext->isEnabled()) return QDialog::Rejected;
            if (!qEnvironmentVariableIsEmpty("CHENGLAN_KEEP_PDF")) {
                preview->resize(1024, 768);
                preview->show();
                preview->grab().save(qEnvironmentVariable("CHENGLAN_KEEP_PDF") + "/preview.png");
            }
            preview->btnPrior->click();
            preview->cbZoom->setCurrentIndex(4);
            // Prior moves back to page 2, and zoom entry 4 is expected to give 1.5.
            if (preview->currentPage() != 2 || preview->zoom() != 1.5) return QDialog::Rejected;
            // The queued path answers the save prompt that the PDF button opens; the export is
            // written with ".pdf" added, as the checks after ShowReport show.
            prompts->pushFile(exported);
            preview->btnPdf->click();
            preview->btnPrint->click();
            // The preview returns Rejected after printing, so the printed flag does not come from
            // the dialog's result.
            return QDialog::Rejected;
        };
        // The code is passed with spaces around it and must still be found.
        QVERIFY(printing::ShowReport(dm(), BillKind::Outbound, QStringLiteral(" %1 ").arg(bigBill)));
        QCOMPARE(windows, 1);
        QCOMPARE(previews, 1);
        QVERIFY(printed(bigBill));
        QVERIFY(!printed(otherBill));
        // The printer output and the exported file both have the four pages of the preview.
        QCOMPARE(pdfPages(printedPdf).size(), 4);
        QVERIFY(pdfPages(printedPdf).first().contains(bigBill));
        QCOMPARE(pdfPages(exported + ".pdf").size(), 4);
        QVERIFY(prompts->texts(ScriptedPrompter::Kind::Info)
                    .contains(QStringLiteral("已成功导出到：") + exported + ".pdf"));

        // A bill that is not stored: the message, no preview.
        prompts->clear();
        // The unknown code shows BillMissingText as an error and opens no preview, so the count
        // stays at 1.
        QVERIFY(!printing::ShowReport(dm(), BillKind::Outbound, QStringLiteral("CK.20240101-99999")));
        QCOMPARE(previews, 1);
        QCOMPARE(prompts->texts(ScriptedPrompter::Kind::Error), QStringList{printing::BillMissingText});
    }

    void adminPrintCommand() {
        // The admin program is looked for in CHENGLAN_BIN, or beside the test binary when that is
        // unset.
        const QString bin = qEnvironmentVariable("CHENGLAN_BIN", QCoreApplication::applicationDirPath());
        const QString admin = bin + "/chenglan-admin";
        const QString home = session->program().path();
        const QString pdf = tmp.filePath(QStringLiteral("admin.pdf"));
        {
            // A copy of the outbound default with one more object on its last band that reads the
            // missing field NOSUCH, stored under 坏表达式 for the last failure case.
            report::ReportTemplate bad = report::DefaultBillTemplate(report::BillForm::Outbound);
            report::ReportObject o;
            o.text = QStringLiteral("[从表.NOSUCH|0.00]");
            o.width = 20;
            o.height = 5;
            bad.bands.last().objects << o;
            ReportStore(dm().conn()).add(reportkind::Outbound, QStringLiteral("坏表达式"),
                                         report::SaveTemplate(bad), 9);
        }
        // The test's own connection is closed while the separate process prints from the same
        // account set, and reopened at the end of the test.
        dm().conn().close();
        int rc = -1;
        // The success case: the big outbound bill written to PDF with four pages, header and
        // total.
        QString out = run(admin, {"--home", home, "print", kSet, "outbound", bigBill, "--pdf", pdf}, &rc);
        QVERIFY2(rc == 0, qPrintable(out));
        QStringList pages = pdfPages(pdf);
        QCOMPARE(pages.size(), 4);
        QVERIFY(pages.first().contains(bigBill));
        QVERIFY(pages.first().contains(kPartner));
        QVERIFY(pages.last().contains(QStringLiteral("10890.00")));

        struct Case {
            QStringList args;
            QString message;
        };
        // Each case must exit non-zero with its message: a code not stored, a stored code asked
        // for as the wrong kind, a template name not present, an unknown bill kind, a missing
        // --pdf, and a template whose expression fails.
        const QVector<Case> failures{
            {{"print", kSet, "outbound", "CK.20240101-99999", "--pdf", pdf}, printing::BillMissingText},
            {{"print", kSet, "inbound", bigBill, "--pdf", pdf}, printing::BillMissingText},
            {{"print", kSet, "0", bigBill, "--pdf", pdf, "--template", "没有这个"},
             QStringLiteral("没有报表格式")},
            {{"print", kSet, "sales", bigBill, "--pdf", pdf}, QStringLiteral("单据类型")},
            {{"print", kSet, "0", bigBill}, QStringLiteral("usage")},
            // A failing expression: reported, exit 1, and no file written.
            {{"print", kSet, "0", bigBill, "--pdf", pdf + "x", "--template", "坏表达式"},
             QStringLiteral("错误信息：从表没有字段“NOSUCH”")},
        };
        for (const Case& c : failures) {
            out = run(admin, QStringList{"--home", home} + c.args, &rc);
            QVERIFY2(rc != 0 && out.contains(c.message), qPrintable(c.args.join(' ') + ": " + out));
        }
        // The failing expression case was given its own file name, so its absence shows no file is
        // written on failure.
        QVERIFY(!QFile::exists(pdf + "x"));
        // Reopens the account set closed before running the program.
        dm().ConnToLocalFireBird(kSet);
    }
};

QTEST_MAIN(TstPrinting)
#include "tst_printing.moc"
