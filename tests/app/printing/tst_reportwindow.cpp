// The report window "单据格式管理" on a real account set, driven through its buttons with scripted
// prompts and windows: listing with and without hidden templates, preview, direct print (the
// print dialog when the named printer is not installed, the printed flag on the bill by its
// number), the window closing or staying after an action, delete, rename, reorder, hide, show,
// export and import with every check of the import window, a damaged file refused with its
// reason, and a template exported, imported and rendered again giving the same pages. Also the
// preview's page setup, the shipped templates of every kind laid out on data of their pages, and
// the barcode label window (labels in order, products without a barcode skipped).
#include "app/forms/base/PageRegistry.h"
#include "app/pickers/Unit_SelectSp.h"
#include "app/printing/BarcodeLabels.h"
#include "app/printing/PrintService.h"
#include "app/printing/ReportDesigner.h"
#include "app/printing/ReportPreview.h"
#include "app/printing/Unit_BillReport.h"
#include "app/printing/Unit_ImPortReport.h"
#include "app/printing/Unit_PrintBarCode.h"
#include "core/Common.h"
#include "core/ScriptedPrompter.h"
#include "data/sets/DefaultReports.h"
#include "data/stores/ReportStore.h"
#include "data/bills/BillReports.h"
#include "data/bills/BillStore.h"
#include "report/DefaultTemplates.h"
#include "report/ReportFile.h"
#include "report/ReportRenderer.h"
#include "support/WindowTest.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace cl;
using namespace cl::printing;

namespace {

const QString kSet = QStringLiteral("报表窗口账套");

Decimal d(const QString& s) {
    return *Decimal::parse(s);
}

QStringList pdfPages(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QChar('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

QStringList gridNames(const TfrmBillReport& w) {
    QStringList out;
    for (int r = 0; r < w.DBGrid->rowCount(); ++r)
        out << w.DBGrid->item(r, 0)->text() + ":" + w.DBGrid->item(r, 1)->text() + ":" +
                   w.DBGrid->item(r, 2)->text();
    return out;
}

// Every page painted into an image: what a printer would get.
QVector<QImage> paint(const report::Layout& layout) {
    QVector<QImage> out;
    for (const report::LaidOutPage& page : layout.pages) {
        QImage img(qRound(layout.pageWidth * 4), qRound(layout.pageHeight * 4), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        report::PaintPage(p, page, 4);
        p.end();
        out << img;
    }
    return out;
}

pickers::PickedProduct product(const QString& code, const QString& barcode, const QString& price) {
    pickers::PickedProduct p;
    p.code = code;
    p.name = QStringLiteral("商品") + code;
    p.model = QStringLiteral("规格") + code;
    p.unit = QStringLiteral("个");
    p.barcode = barcode;
    p.brand = QStringLiteral("澄岚");
    p.color = QStringLiteral("蓝");
    if (!price.isEmpty()) p.outPrice = d(price);
    return p;
}

} // namespace

class TstReportWindow
    : public QObject,
      cltest::WindowTest<TfrmPrintBarCode, TfrmSelectSp, TfrmImPortReport, TfrmReportDesigner, TfrmPageSetup,
                         TfrmReportPreview, QPrintDialog, TfrmBillReport> {
    Q_OBJECT

    QTemporaryDir tmp;
    QString bill, otherBill;

    Tdm& dm() { return session->dm(); }
    ReportStore store() { return ReportStore(dm().conn()); }

    bool printed(const QString& code) {
        return session->scalar(QStringLiteral("SELECT ISPRINT FROM BUSBILL WHERE BILLCODE=:c"), {{"c", code}})
            .toBool();
    }

    QString saveOutbound(int lines) {
        bills::Bill b;
        b.kind = BillKind::Outbound;
        b.header = {{"DDATE", QDate(2024, 6, 3)},
                    {"BILLMAN", QStringLiteral("王经理")},
                    {"CUSCODE", QStringLiteral("K01")},
                    {"CUSNAME", QStringLiteral("华东贸易有限公司")},
                    {"CKNAME", QStringLiteral("一号仓")}};
        for (int i = 1; i <= lines; ++i) {
            bills::BillLine l;
            l.sh = i;
            l.spCode = QStringLiteral("SP%1").arg(i);
            l.spName = QStringLiteral("商品%1").arg(i);
            l.spQty = Decimal::fromInt(i);
            l.spPrice = d("2");
            l.spMoney = Decimal::fromInt(2 * i);
            b.lines << l;
        }
        return bills::BillStore(dm()).saveNew(b);
    }

    // The report window for the outbound bill `code`, as ShowReport builds it.
    ReportJob billJob(const QString& code) {
        ReportJob job;
        job.kind = reportkind::Outbound;
        job.billCode = code;
        job.title = code;
        billReportData(dm(), dm().company(), BillKind::Outbound, code, &job.data);
        return job;
    }

    // Three outbound templates: 出库单 (shipped, order 1), 简易出库单 (order 2), 旧格式 (hidden).
    void resetTemplates() {
        session->exec(QStringLiteral("DELETE FROM REPORTS"));
        ReportStore s = store();
        const QByteArray form = report::SaveTemplate(report::DefaultBillTemplate(report::BillForm::Outbound));
        s.add(reportkind::Outbound, QStringLiteral("出库单"), form, 1);
        s.add(reportkind::Outbound, QStringLiteral("简易出库单"), form, 2);
        s.add(reportkind::Outbound, QStringLiteral("旧格式"), form, 3, false);
        s.add(reportkind::Inbound, QStringLiteral("入库单"), form, 1);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(tmp.isValid());
        QVERIFY(openSession(kSet));
        session->signInAs(QStringLiteral("001"), QStringLiteral("张三"));
        CompanyInfo c;
        c.name = QStringLiteral("澄岚示范商贸公司");
        dm().setCompany(c);
        bill = saveOutbound(3);
        otherBill = saveOutbound(1);
    }
    // Each test prints as the clerk, not as the administrator.
    void init() {
        beginTest();
        session->signInAs(QStringLiteral("001"), QStringLiteral("张三"));
        resetTemplates();
        prompts->clear();
        dm().settings().reportsState = false;
        dm().settings().printfCloseFrm = true;
        dm().settings().printer = sysset::NoPrinterChosen;
    }
    void cleanup() { endTest(); }
    void cleanupTestCase() { closeSession(); }

    void listingAndHiddenTemplates() {
        TfrmBillReport w(billJob(bill));
        QCOMPARE(w.windowTitle(), QStringLiteral("单据格式管理"));
        QCOMPARE(gridNames(w), QStringList({"1:出库单:显示", "2:简易出库单:显示"}));
        QVERIFY(prompts->progressTexts().contains(QStringLiteral("正在载入模版文件...")));
        w.cbxShowHidden->setChecked(true);
        QCOMPARE(gridNames(w), QStringList({"1:出库单:显示", "2:简易出库单:显示", "3:旧格式:隐藏"}));
        QVERIFY(dm().ini().readBool(sysset::SectionSys, sysset::ReportsState, false));
        // The option is kept for the next window.
        TfrmBillReport again(billJob(bill));
        QVERIFY(again.cbxShowHidden->isChecked());
        QCOMPARE(again.listed().size(), 3);
        again.cbxShowHidden->setChecked(false);
        QVERIFY(!dm().ini().readBool(sysset::SectionSys, sysset::ReportsState, true));

        // A kind without visible templates: an empty list, and every template button says so.
        session->exec(QStringLiteral("UPDATE REPORTS SET ISVISIBLE=FALSE WHERE \"TYPE\"=0"));
        TfrmBillReport empty(billJob(bill));
        QCOMPARE(empty.DBGrid->rowCount(), 0);
        prompts->clear();
        for (QPushButton* b : {empty.btnYes, empty.btnPrint, empty.btnDes, empty.btnDel, empty.btnEditName,
                               empty.btnEditSN, empty.btnHi, empty.btnShow, empty.btnOutFR})
            b->click();
        QCOMPARE(prompts->texts(ScriptedPrompter::Kind::Info),
                 QStringList(9, QStringLiteral("没有报表记录")));
        QCOMPARE(empty.actionsRun(), 0);
    }

    // Preview of the current template; the window closes afterwards unless told to stay.
    void previewAndClosing() {
        dm().settings().printfCloseFrm = false;
        int previews = 0;
        QString shownTitle;
        dialogs->on<TfrmReportPreview>() = [&](TfrmReportPreview& window) -> int {
            auto* preview = &window;
            ++previews;
            shownTitle = preview->layout().pageText(0);
            return QDialog::Rejected;
        };
        TfrmBillReport w(billJob(bill));
        QVERIFY(!w.cbxNoClose->isChecked());
        w.DBGrid->setCurrentCell(1, 1);
        w.btnYes->click();
        QCOMPARE(previews, 1);
        QVERIFY(shownTitle.contains(bill));
        QCOMPARE(w.result(), int(QDialog::Accepted)); // closed
        // "打印不关闭本窗口": the window stays, and the option is saved.
        TfrmBillReport stay(billJob(bill));
        stay.cbxNoClose->setChecked(true);
        QVERIFY(dm().ini().readBool(sysset::SectionSys, sysset::PrintfCloseFrm, false));
        Q_EMIT stay.DBGrid->cellDoubleClicked(0, 1); // a double click previews too
        QCOMPARE(previews, 2);
        QCOMPARE(stay.result(), 0);
        QCOMPARE(stay.actionsRun(), 1);
        QVERIFY(!printed(bill)); // a preview is not a print
    }

    // A template whose expression fails is not previewed or printed with blanks: the error box
    // names the reason and no preview opens.
    void expressionErrorStopsPreview() {
        report::ReportTemplate t = report::DefaultBillTemplate(report::BillForm::Outbound);
        report::ReportObject o;
        o.text = QStringLiteral("[主表.NOSUCH]");
        o.width = 20;
        o.height = 5;
        t.bands[0].objects << o;
        store().add(reportkind::Outbound, QStringLiteral("坏表达式"), report::SaveTemplate(t), 0);
        int previews = 0;
        dialogs->on<TfrmReportPreview>() = [&](TfrmReportPreview&) {
            ++previews;
            return int(QDialog::Rejected);
        };
        TfrmBillReport w(billJob(bill));
        w.DBGrid->setCurrentCell(0, 1);
        w.btnYes->click();
        QCOMPARE(previews, 0);
        QCOMPARE(prompts->texts(ScriptedPrompter::Kind::Error),
                 QStringList{QStringLiteral("错误信息：主表没有字段“NOSUCH”")});
        QVERIFY(!printed(bill));
    }

    // "直接打印": no printer chosen warns; a printer name that is not installed brings the print
    // dialog; printing marks that bill printed by its number, not another.
    void directPrint() {
        TfrmBillReport w(billJob(bill));
        w.btnPrint->click();
        QCOMPARE(prompts->texts(ScriptedPrompter::Kind::Warn), QStringList{"请选择打印机。"});
        QVERIFY(!printed(bill));

        dm().settings().printer = QStringLiteral("不存在的打印机");
        const QString pdf = tmp.filePath(QStringLiteral("direct.pdf"));
        int printDialogs = 0;
        dialogs->on<QPrintDialog>() = [&](QPrintDialog& window) -> int {
            auto* pd = &window;
            ++printDialogs;
            pd->printer()->setOutputFormat(QPrinter::PdfFormat);
            pd->printer()->setOutputFileName(pdf);
            return QDialog::Accepted;
        };
        TfrmBillReport named(billJob(bill));
        QCOMPARE(named.cbbPrinter->currentText(), QStringLiteral("不存在的打印机"));
        named.btnPrint->click();
        QCOMPARE(printDialogs, 1);
        const QStringList pages = pdfPages(pdf);
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages[0].contains(bill));
        QVERIFY(pages[0].contains(QStringLiteral("商品3")));
        QVERIFY(printed(bill));
        QVERIFY(!printed(otherBill));

        // A list printed from a query page marks no bill.
        session->exec(QStringLiteral("UPDATE BUSBILL SET ISPRINT=FALSE"));
        ReportJob list;
        list.kind = 21;
        // The columns the stock list names (a missing one would stop the print with its error).
        list.data.detail.columns = list.data.master.columns = {"BILLCODE", "CKNAME", "SPCODE", "SPNAME", "SPKG",
                                                               "SPDW",     "SPQTY",  "SPPRICE", "SPMONEY"};
        list.data.detail.addRow({otherBill, QStringLiteral("总仓"), "S1", QStringLiteral("商品"), QString(),
                                 QStringLiteral("个"), QVariant::fromValue(d("1")), QVariant::fromValue(d("2")),
                                 QVariant::fromValue(d("2"))});
        list.data.master = list.data.detail;
        list.data.setStandardVariables(QDate(2024, 1, 1), QDate(2024, 1, 31), companyFields(dm().company()));
        seedDefaultReports(dm().conn(), 21);
        TfrmBillReport listWindow(list);
        QCOMPARE(listWindow.listed().size(), 1); // the account set's own stock list
        listWindow.btnPrint->click();
        QCOMPARE(printDialogs, 2);
        QVERIFY(!printed(otherBill));
        QVERIFY(!printed(bill));
    }

    // Design hands the template to the designer in memory; nothing is written into the program's
    // folder, and a designer that saves nothing leaves the stored template as it was.
    void designLeavesNoFile() {
        QByteArray before;
        QVERIFY(store().load(QStringLiteral("出库单"), &before));
        dialogs->on<TfrmReportDesigner>() = [](TfrmReportDesigner&) { return int(QDialog::Rejected); };
        TfrmBillReport w(billJob(bill));
        w.btnDes->click();
        QCOMPARE(w.actionsRun(), 1);
        QByteArray after;
        QVERIFY(store().load(QStringLiteral("出库单"), &after));
        QCOMPARE(after, before);
        const QString home = session->program().path();
        QVERIFY(!QDir(home + "/Reports").exists());
    }

    void deleteRenameReorderHideShow() {
        TfrmBillReport w(billJob(bill));
        w.cbxShowHidden->setChecked(true);
        // Delete: "否" keeps it, "是" deletes it.
        w.DBGrid->setCurrentCell(1, 1);
        prompts->pushAnswer(false);
        w.btnDel->click();
        QCOMPARE(prompts->last().text, QStringLiteral("是否要删除？"));
        QCOMPARE(prompts->last().title, QStringLiteral("系统询问"));
        QCOMPARE(w.listed().size(), 3);
        prompts->pushAnswer(true);
        w.btnDel->click();
        QCOMPARE(gridNames(w), QStringList({"1:出库单:显示", "3:旧格式:隐藏"}));

        // Rename: the current name is offered; cancel, blanks and the same name change nothing; a
        // name another template has fails with the database's reason; otherwise trimmed.
        w.DBGrid->setCurrentCell(0, 1);
        prompts->pushInputCancel();
        prompts->pushInput(QStringLiteral("   "));
        prompts->pushInput(QStringLiteral("出库单"));
        prompts->pushInput(QStringLiteral("入库单"));
        prompts->pushInput(QStringLiteral(" 销售出库单 "));
        for (int i = 0; i < 5; ++i)
            w.btnEditName->click();
        QCOMPARE(prompts->count(ScriptedPrompter::Kind::Input), 5);
        const QStringList errors = prompts->texts(ScriptedPrompter::Kind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].startsWith(QStringLiteral("更改失败：")), qPrintable(errors[0]));
        QCOMPARE(gridNames(w), QStringList({"1:销售出库单:显示", "3:旧格式:隐藏"}));
        for (const auto& e : prompts->entries())
            if (e.kind == ScriptedPrompter::Kind::Input) {
                QCOMPARE(e.title, QStringLiteral("更改名称"));
                QCOMPARE(e.text, QStringLiteral("请输入报表名称："));
            }

        // Reorder: empty changes nothing, a non-number says so, a number is stored.
        prompts->clear();
        w.DBGrid->setCurrentCell(1, 1);
        prompts->pushInput(QString());
        prompts->pushInput(QStringLiteral("一"));
        prompts->pushInput(QStringLiteral(" 0 "));
        for (int i = 0; i < 3; ++i)
            w.btnEditSN->click();
        QCOMPARE(prompts->texts(ScriptedPrompter::Kind::Info), QStringList{"不是合法的数字，请输入数字。"});
        QCOMPARE(prompts->entries().first().title, QStringLiteral("更改序号"));
        QCOMPARE(prompts->entries().first().text, QStringLiteral("请输入序号数字："));
        QCOMPARE(gridNames(w), QStringList({"0:旧格式:隐藏", "1:销售出库单:显示"}));

        // Show and hide the current one; the row stays current.
        QCOMPARE(w.DBGrid->currentRow(), 0);
        w.btnShow->click();
        QCOMPARE(gridNames(w), QStringList({"0:旧格式:显示", "1:销售出库单:显示"}));
        w.DBGrid->setCurrentCell(1, 1);
        w.btnHi->click();
        QCOMPARE(gridNames(w), QStringList({"0:旧格式:显示", "1:销售出库单:隐藏"}));
        w.cbxShowHidden->setChecked(false);
        QCOMPARE(gridNames(w), QStringList({"0:旧格式:显示"}));
        QCOMPARE(store().list(reportkind::Inbound, true).size(), 1); // other kinds untouched
        QCOMPARE(prompts->unscriptedCount(), 0);
    }

    // Export and import: the file, the import window's checks, the new row, a damaged file, and
    // the imported template renders exactly the pages of the original.
    void exportImportRoundTrip() {
        TfrmBillReport w(billJob(bill));
        const QString base = tmp.filePath(QStringLiteral("出库单格式"));
        prompts->clear();
        prompts->pushFile(base);
        w.btnOutFR->click();
        QCOMPARE(prompts->entries().first().kind, ScriptedPrompter::Kind::SaveFile);
        QCOMPARE(prompts->entries().first().filter, report::TemplateFileFilter);
        QCOMPARE(prompts->entries().first().text, QStringLiteral("出库单.clrpt"));
        const QString file = base + ".clrpt";
        QCOMPARE(prompts->texts(ScriptedPrompter::Kind::Info), QStringList{"已成功导出到：" + file});
        QVERIFY(QFile::exists(file));
        // A name that already ends in the extension gets none added; a folder that does not
        // exist fails with the reason.
        prompts->clear();
        prompts->pushFile(tmp.filePath(QStringLiteral("第二份.clrpt")));
        prompts->pushFile(tmp.filePath(QStringLiteral("没有/这个.clrpt")));
        w.btnOutFR->click();
        w.btnOutFR->click();
        QVERIFY(QFile::exists(tmp.filePath(QStringLiteral("第二份.clrpt"))));
        QCOMPARE(prompts->texts(ScriptedPrompter::Kind::Error).size(), 1);
        QVERIFY(prompts->texts(ScriptedPrompter::Kind::Error)[0].startsWith(QStringLiteral("导出失败：")));

        // The import window's checks, in their order, then a confirmed import.
        QFile damaged(tmp.filePath(QStringLiteral("坏的.clrpt")));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("{\"format\": \"chenglan-report\", \"version\": 1, \"bands\": [ {\"type\": \"nope\"");
        damaged.close();
        struct Step {
            QString name, file, message;
        };
        const QVector<Step> checks{
            {"  ", file, "请输入报表格式名称。"},
            {"另一个格式", "", "请选择格式文件。"},
            {"入库单", file, "已存在该格式名称，请重新输入另外一个名称。"},
            {"另一个格式", tmp.filePath("不在了.clrpt"), "选择的格式文件已不存在，请重新选择。"},
        };
        int runs = 0;
        QString nextName = QStringLiteral("导入的格式"), nextFile = file;
        dialogs->on<TfrmImPortReport>() = [&](TfrmImPortReport& window) -> int {
            auto* dlg = &window;
            ++runs;
            if (dlg->windowTitle() != QStringLiteral("导入报表格式")) return 0;
            for (const Step& s : checks) {
                prompts->clear();
                dlg->edtName->setText(s.name);
                dlg->edtFileName->setText(s.file);
                dlg->btnImport->click();
                if (prompts->texts(ScriptedPrompter::Kind::Info) != QStringList{s.message} ||
                    dlg->result() != 0)
                    return 0;
            }
            prompts->clear();
            prompts->pushFile(nextFile);
            dlg->edtName->setText(QStringLiteral(" ") + nextName + QStringLiteral(" "));
            dlg->btnPick->click();
            if (dlg->edtFileName->text() != nextFile) return 0;
            dlg->btnImport->click();
            return dlg->result();
        };
        w.btnInFR->click();
        QCOMPARE(runs, 1);
        QCOMPARE(prompts->texts(ScriptedPrompter::Kind::Info),
                 QStringList{"导入成功，如需更改显示顺序，可点击更改序号进行排序"});
        QCOMPARE(gridNames(w), QStringList({"1:出库单:显示", "1:导入的格式:显示", "2:简易出库单:显示"}));
        QCOMPARE(store().list(reportkind::Outbound, false)[1].kind, reportkind::Outbound);

        // A file that is not a valid template: the reason, and nothing added.
        nextName = QStringLiteral("坏格式");
        nextFile = damaged.fileName();
        w.btnInFR->click();
        QCOMPARE(runs, 2);
        const QStringList errors = prompts->texts(ScriptedPrompter::Kind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].startsWith(QStringLiteral("错误信息：")) && errors[0].size() > 5,
                 qPrintable(errors[0]));
        QVERIFY(!store().exists(QStringLiteral("坏格式")));

        // The imported template gives the pages of the original, drawn the same.
        const ReportJob job = billJob(bill);
        report::ReportTemplate original, imported;
        QString error;
        QByteArray bytes;
        QVERIFY(store().load(QStringLiteral("出库单"), &bytes));
        QVERIFY(report::LoadTemplate(bytes, &original, &error));
        QVERIFY(store().load(QStringLiteral("导入的格式"), &bytes));
        QVERIFY2(report::LoadTemplate(bytes, &imported, &error), qPrintable(error));
        QCOMPARE(imported, original);
        const report::Layout a = report::LayoutReport(original, job.data);
        const report::Layout b = report::LayoutReport(imported, job.data);
        QCOMPARE(b.pages.size(), a.pages.size());
        QCOMPARE(paint(b), paint(a));
        QVERIFY(a.pageText(0).contains(bill));

        // A damaged template already stored: preview gives the reason, the row stays.
        store().add(reportkind::Outbound, QStringLiteral("坏的存档"), "not a template", 0);
        TfrmBillReport again(billJob(bill));
        prompts->clear();
        again.DBGrid->setCurrentCell(0, 1);
        again.btnYes->click();
        QCOMPARE(prompts->texts(ScriptedPrompter::Kind::Error).size(), 1);
        QVERIFY(prompts->texts(ScriptedPrompter::Kind::Error)[0].startsWith(QStringLiteral("错误信息：")));
        QVERIFY(store().exists(QStringLiteral("坏的存档")));
        QCOMPARE(again.actionsRun(), 0);
    }

    // Page setup in the preview lays the pages out again on the paper chosen.
    void previewPageSetup() {
        ReportJob job = billJob(bill);
        for (int i = 0; i < 60; ++i)
            job.data.detail.addRow({i, QStringLiteral("X%1").arg(i), QStringLiteral("多页商品")});
        report::ReportTemplate t = report::DefaultBillTemplate(report::BillForm::Outbound);
        TfrmReportPreview preview(report::LayoutReport(t, job.data), bill);
        QVERIFY(!preview.btnPageSetup->isEnabled());
        preview.setPageSetup(t.page, [t, data = job.data](const report::PageSetup& page) mutable {
            t.page = page;
            return report::LayoutReport(t, data);
        });
        QVERIFY(preview.btnPageSetup->isEnabled());
        const int portraitPages = preview.pageCount();
        preview.setPage(portraitPages - 1);
        dialogs->on<TfrmPageSetup>() = [](TfrmPageSetup& window) -> int {
            auto* setup = &window;
            if (!setup || !setup->cbPaper->currentText().startsWith(QStringLiteral("A4")))
                return QDialog::Rejected;
            setup->rbLandscape->setChecked(true);
            setup->spTop->setValue(5);
            setup->btnOk->click();
            return setup->result();
        };
        preview.btnPageSetup->click();
        QCOMPARE(preview.layout().pageWidth, 297.0);
        QVERIFY(preview.pageCount() > portraitPages);
        QVERIFY(preview.currentPage() < preview.pageCount());
    }

    // The shipped template of every printed kind, laid out on rows with its page's columns:
    // every field found, the title and the rows shown.
    void shippedTemplatesOfEveryKind() {
        struct Case {
            int kind;
            QStringList columns;
            QVector<QVariant> row;
            QStringList want;
        };
        const QVariant money = QVariant::fromValue(d("1234.5"));
        const QVariant qty = QVariant::fromValue(d("12"));
        const QVector<Case> cases{
            {2,
             {"CUSCODE", "CUSNAME", "BILLMONEY", "YHMONEY", "YSMONEY", "GETEDMONEY", "NOGETMONEY"},
             {"K01", "华东贸易", money, money, money, money, money},
             {"应收款项统计表", "华东贸易", "1234.50", "未收总金额"}},
            {25,
             {"CUSCODE", "CUSNAME", "BILLMONEY", "YHMONEY", "YSMONEY", "GETEDMONEY", "NOGETMONEY"},
             {"G01", "供应商甲", money, money, money, money, money},
             {"应付款项统计表", "供应商甲", "未付总金额"}},
            {3,
             {"DDATE", "SPCODE", "SPNAME", "SPKG", "SPDW", "SPPINPAI", "SPCOLOR", "SPSN", "SPQTY", "SPMONEY"},
             {QDate(2024, 6, 3), "SP1", "螺丝", "M3", "盒", "澄岚", "蓝", "690", qty, money},
             {"每日商品出库统计表", "2024-06-03", "螺丝", "1234.50"}},
            {4,
             {"DDATE", "SPCODE", "SPNAME", "SPKG", "SPDW", "SPPINPAI", "SPCOLOR", "SPSN", "SPQTY", "SPMONEY"},
             {"2024-06", "SP1", "螺丝", "M3", "盒", "澄岚", "蓝", "690", qty, money},
             {"每月商品出库统计表", "2024-06", "月份"}},
            {5,
             {"DDATE", "SPCODE", "SPNAME", "SPKG", "SPDW", "SPPINPAI", "SPCOLOR", "SPSN", "SPQTY", "SPMONEY"},
             {"2024", "SP1", "螺丝", "M3", "盒", "澄岚", "蓝", "690", qty, money},
             {"年终商品出库统计表", "年份"}},
            {6,
             {"BILLMAN", "BILLMONEY", "BILLQTY", "YHMONEY", "YSMONEY", "GETEDMONEY"},
             {"王经理", money, qty, money, money, money},
             {"按经手人统计出库", "王经理"}},
            {7,
             {"CUSCODE", "CUSNAME", "BILLMONEY", "BILLQTY", "YHMONEY", "YSMONEY", "GETEDMONEY"},
             {"K01", "华东贸易", money, qty, money, money, money},
             {"按往来单位统计出库", "华东贸易"}},
            {21,
             {"CKNAME", "SPCODE", "SPNAME", "SPKG", "SPDW", "SPQTY", "SPPRICE", "SPMONEY"},
             {"一号仓", "SP1", "螺丝", "M3", "盒", qty, money, money},
             {"库存查询表", "一号仓", "库存金额"}},
            {22,
             {"CKNAME", "BILLCODE", "BILLMAN", "STYPE", "SPQTY", "SPCODE", "SPNAME", "SPKG", "SPDW",
              "SPCOLOR", "SPPINPAI", "SPSN", "ISSH", "DDATE"},
             {"一号仓", "CK.20240603-00001", "王经理", "出库", qty, "SP1", "螺丝", "M3", "盒", "蓝", "澄岚",
              "690", true, QDate(2024, 6, 3)},
             {"库存出入明细表", "CK.20240603-00001", "数量变动"}},
            {23,
             {"CKNAME", "BILLCODE", "CUSCODE", "CUSNAME", "DDATE", "BILLMAN", "STYPE", "SPQTY", "SPCODE",
              "SPNAME", "SPPRICE", "SPMONEY", "SPKG", "SPDW"},
             {"一号仓", "RK.20240603-00001", "G01", "供应商甲", QDate(2024, 6, 3), "王经理", "入库", qty,
              "SP1", "螺丝", money, money, "M3", "盒"},
             {"往来单位出入明细表", "供应商甲", "RK.20240603-00001"}},
        };
        for (const Case& c : cases) {
            const QVector<report::ReportTemplate> templates = report::DefaultTemplatesOfKind(c.kind);
            QCOMPARE(templates.size(), 1);
            report::ReportData data;
            data.detail.columns = c.columns;
            data.detail.addRow(c.row);
            data.detail.addRow(c.row);
            data.master = data.detail;
            data.setStandardVariables(QDate(2024, 6, 1), QDate(2024, 6, 30),
                                      {{"CompanyName", QStringLiteral("澄岚示范商贸公司")}});
            const report::Layout layout = report::LayoutReport(templates[0], data);
            QVERIFY2(layout.errors.isEmpty(),
                     qPrintable(QString::number(c.kind) + ": " + layout.errors.join(' ')));
            const QString text = layout.pageText(0);
            if (!qEnvironmentVariableIsEmpty("CHENGLAN_KEEP_PDF")) {
                QString error;
                report::RenderPdf(layout,
                                  qEnvironmentVariable("CHENGLAN_KEEP_PDF") +
                                      QStringLiteral("/kind%1.pdf").arg(c.kind),
                                  &error);
            }
            for (const QString& w : c.want + QStringList{"澄岚示范商贸公司", "合计"})
                QVERIFY2(text.contains(w), qPrintable(QString::number(c.kind) + " lacks " + w));
        }
        for (int kind : report::PrintedReportKinds())
            QVERIFY2(!report::DefaultTemplatesOfKind(kind).isEmpty(), qPrintable(QString::number(kind)));
    }

    // A bill window's own header and lines (ShowReport_2): printed from the report window, the
    // bill of that number is marked.
    void ownHeaderAndLines() {
        session->exec(QStringLiteral("UPDATE BUSBILL SET ISPRINT=FALSE"));
        dm().settings().printer = QStringLiteral("不存在的打印机");
        report::RowSet header, lines;
        // Every field the outbound form names (a missing one would stop the print with its error).
        header.columns = {"BILLCODE", "DDATE",   "CUSNAME", "CUSPHONE", "CUSADDR",
                          "CKNAME",   "BILLMAN", "OPERMAN", "SHMAN",    "BILLNOTE"};
        header.addRow({QStringLiteral(" %1 ").arg(otherBill), QDate(2024, 6, 3), QStringLiteral("窗口中的客户"),
                       QString(), QString(), QStringLiteral("总仓"), QString(), QString(), QString(), QString()});
        lines.columns = {"SPCODE", "SPNAME", "SPKG", "SPDW", "SPQTY", "SPPRICE", "JK", "JKPRICE", "SPMONEY", "SPNOTE"};
        lines.addRow({"W1", QStringLiteral("窗口商品"), QString(), QStringLiteral("个"), QVariant::fromValue(d("2")),
                      QVariant::fromValue(d("3")), QVariant::fromValue(d("1")), QVariant::fromValue(d("3")),
                      QVariant::fromValue(d("6")), QStringLiteral("窗口备注")});
        const QString pdf = tmp.filePath(QStringLiteral("own.pdf"));
        QString shownCode;
        dialogs->on<QPrintDialog>() = [&](QPrintDialog& pd) -> int {
            pd.printer()->setOutputFormat(QPrinter::PdfFormat);
            pd.printer()->setOutputFileName(pdf);
            return QDialog::Accepted;
        };
        dialogs->on<TfrmBillReport>() = [&](TfrmBillReport& w) {
            shownCode = w.job().billCode;
            w.btnPrint->click();
            return w.result();
        };
        QVERIFY(ShowReport_2(dm(), BillKind::Outbound, header, lines));
        QCOMPARE(shownCode, otherBill);
        const QString text = pdfPages(pdf).join(QString());
        QVERIFY(text.contains(QStringLiteral("窗口中的客户")));
        QVERIFY(text.contains(QStringLiteral("窗口商品")));
        QVERIFY(text.contains(QStringLiteral("窗口备注")));
        QVERIFY(text.contains(AmountInCapitals(d("6"))));
        QVERIFY(printed(otherBill));
        QVERIFY(!printed(bill));
    }

    // The print actions of the list pages: the rows of the page's grid and the period of its date
    // pickers go to the report window of the page's kind; an empty grid has nothing to print.
    void listPageActions() {
        registerPrintingPages(PageRegistry::instance());
        QCOMPARE(listReportKind(QStringLiteral("btviewstock")), 21);
        QCOMPARE(listReportKind(QStringLiteral("btBillLRSum")), -1);
        QWidget page;
        auto* grid = new DataGrid(&page);
        grid->setObjectName(QStringLiteral("DBGrid"));
        auto* from = new QDateEdit(QDate(2024, 5, 1), &page);
        from->setObjectName(QStringLiteral("dDate1"));
        auto* to = new QDateEdit(QDate(2024, 5, 31), &page);
        to->setObjectName(QStringLiteral("dDate2"));
        const PageRegistry::Action print = PageRegistry::instance().named(QStringLiteral("btKhSum")).action;
        QVERIFY(bool(print));
        print(&page);
        QCOMPARE(prompts->texts(ScriptedPrompter::Kind::Warn), QStringList{"没有数据可打印。"});

        grid->setRowSet({GridColumn(QStringLiteral("CUSCODE")), GridColumn(QStringLiteral("CUSNAME")),
                         GridColumn(QStringLiteral("BILLMONEY"))},
                        {{"K01", QStringLiteral("甲公司"), QVariant::fromValue(d("10.5"))},
                         {"K02", QStringLiteral("乙公司"), QVariant::fromValue(d("4"))}});
        session->exec(QStringLiteral("DELETE FROM REPORTS WHERE \"TYPE\"=7"));
        ReportJob seen;
        int windows = 0;
        dialogs->on<TfrmBillReport>() = [&](TfrmBillReport& window) -> int {
            auto* w = &window;
            ++windows;
            seen = w->job();
            return 0;
        };
        print(&page);
        QCOMPARE(windows, 1);
        QCOMPARE(seen.kind, 7);
        QVERIFY(seen.billCode.isEmpty());
        QCOMPARE(seen.data.detail.rowCount(), 2);
        QCOMPARE(seen.data.master.rowCount(), 2);
        QCOMPARE(seen.data.detail.value(1, "CUSNAME").toString(), QStringLiteral("乙公司"));
        QCOMPARE(seen.data.variables.value("dBeginDate").toDate(), QDate(2024, 5, 1));
        QCOMPARE(seen.data.variables.value("dEndDate").toDate(), QDate(2024, 5, 31));
        QCOMPARE(seen.data.variables.value("RecordCount").value<Decimal>(), Decimal::fromInt(2));
        // The kind had no template left: the shipped one is back.
        QCOMPARE(store().list(7, false).size(), 1);
    }

    void labelRowsInOrder() {
        QVector<LabelItem> items(3);
        items[0].code = "A";
        items[0].copies = 2;
        items[1].code = "B";
        items[1].copies = 0;
        items[2].code = "C";
        items[2].copies = 1;
        const report::RowSet rows = labelRows(items);
        QStringList codes;
        for (int r = 0; r < rows.rowCount(); ++r)
            codes << rows.value(r, "SPCODE").toString();
        QCOMPARE(codes, QStringList({"A", "A", "C"}));
        items[2].copies = -3;
        QCOMPARE(labelRows(items).rowCount(), 2);
    }

    // The label window: products without a barcode are skipped, the same product twice gives two
    // rows, copies are edited in the grid and the report window gets one row per label, in order.
    void labelWindow() {
        TfrmPrintBarCode w;
        QCOMPARE(w.windowTitle(), QStringLiteral("打印条码标签"));
        w.btnPrint->click();
        QCOMPARE(prompts->texts(ScriptedPrompter::Kind::Warn),
                 QStringList{"没有数据可打印，请点击上面的【添加商品】按钮加入需要打印的商品。"});
        QCOMPARE(w.addProducts({product("P1", "6901234567892", "12.5"), product("P2", "  ", "3"),
                                product("P3", "ABC-123", "")}),
                 2);
        QCOMPARE(w.addProducts({product("P4", "6901234567885", "8")}), 1);
        QCOMPARE(w.DBGrid->rowCount(), 3);
        QCOMPARE(w.DBGrid->horizontalHeaderItem(8)->text(), QStringLiteral("打印份数"));
        QCOMPARE(w.DBGrid->item(0, 7)->text(), QStringLiteral("12.50"));
        // Copies as typed into the grid: 2, 0 and 1.
        w.DBGrid->item(0, 8)->setData(Qt::EditRole, 2);
        w.DBGrid->item(1, 8)->setData(Qt::EditRole, 0);
        QCOMPARE(w.items()[0].copies, 2);
        QCOMPARE(w.items()[1].copies, 0);
        QCOMPARE(w.items()[2].copies, 1);
        QVERIFY(!(w.DBGrid->item(0, 1)->flags() & Qt::ItemIsEditable));

        QStringList labels;
        int kind = -1;
        QString pdfText;
        QList<int> pageCounts;
        dialogs->on<TfrmBillReport>() = [&](TfrmBillReport& window) -> int {
            auto* rw = &window;
            kind = rw->job().kind;
            for (int r = 0; r < rw->job().data.detail.rowCount(); ++r)
                labels << rw->job().data.detail.value(r, "SPCODE").toString() + "/" +
                              rw->job().data.detail.value(r, "SPSN").toString();
            if (rw->job().data.master.rowCount() != rw->job().data.detail.rowCount()) return 0;
            // Both shipped layouts, written as PDF.
            for (int i = 0; i < rw->DBGrid->rowCount(); ++i) {
                rw->DBGrid->setCurrentCell(i, 1);
                report::ReportTemplate t;
                report::Layout layout;
                if (!rw->prepare(&t, &layout)) return 0;
                const QString pdf = tmp.filePath(QStringLiteral("labels%1.pdf").arg(i));
                QString error;
                report::RenderPdf(layout, pdf, &error);
                if (!qEnvironmentVariableIsEmpty("CHENGLAN_KEEP_PDF"))
                    QFile::copy(pdf, qEnvironmentVariable("CHENGLAN_KEEP_PDF") +
                                         QStringLiteral("/labels%1.pdf").arg(i));
                pageCounts << layout.pages.size() << pdfPages(pdf).size();
                pdfText += pdfPages(pdf).join("|");
            }
            return 0;
        };
        w.btnPrint->click();
        QCOMPARE(kind, 10);
        QCOMPARE(labels, QStringList({"P1/6901234567892", "P1/6901234567892", "P4/6901234567885"}));
        // The A4 sheet holds the three labels on one page; the small label takes a page each.
        QCOMPARE(pageCounts, QList<int>({1, 1, 3, 3}));
        QCOMPARE(pdfText.count(QStringLiteral("商品P1")), 4);
        QCOMPARE(pdfText.count(QStringLiteral("商品P4")), 2);
        QVERIFY(pdfText.contains(QStringLiteral("12.50")));
        QVERIFY(!pdfText.contains(QStringLiteral("商品P3")));

        // The same product again is another row.
        QCOMPARE(w.addProducts({product("P1", "6901234567892", "12.5")}), 1);
        QCOMPARE(w.DBGrid->rowCount(), 4);
        QCOMPARE(w.items()[3].code, QStringLiteral("P1"));
        QCOMPARE(w.items()[3].copies, 1);

        // Copies beyond the cap (the grid's editor takes up to 2^31-1): the message, no window.
        w.DBGrid->item(3, 8)->setData(Qt::EditRole, 2147483647);
        prompts->clear();
        kind = -1;
        w.btnPrint->click();
        QCOMPARE(kind, -1);
        QCOMPARE(prompts->texts(ScriptedPrompter::Kind::Warn),
                 QStringList{QStringLiteral("一次最多打印10000张标签，现在共2147483650张。请减少“打印份数”后再打印。")});
        w.DBGrid->item(3, 8)->setData(Qt::EditRole, 9997);
        QVERIFY(labelCountProblem(w.items()).isEmpty());
        QCOMPARE(labelRows(w.items()).rowCount(), 10000);
        w.btnClear->click();
        QCOMPARE(w.DBGrid->rowCount(), 0);
        QVERIFY(w.items().isEmpty());
    }

    // The product list's label button reaches the window by its registered name; "添加商品"
    // takes the products ticked in the picker that have a barcode.
    void labelWindowFromThePicker() {
        session->exec(
            QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSN, SPSTATE, SPOUTPRICE) VALUES "
                           "('L1', '有条码', '6901234567892', TRUE, 5)"));
        session->exec(QStringLiteral(
            "INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSN, SPSTATE) VALUES ('L2', '没条码', '', TRUE)"));
        registerPrintingPages(PageRegistry::instance());
        const PageRegistry::Action open =
            PageRegistry::instance().named(QStringLiteral("TfrmPrintBarCode")).action;
        QVERIFY(bool(open));
        QStringList added;
        int pickers = 0;
        dialogs->on<TfrmSelectSp>() = [&](TfrmSelectSp& picker) {
            ++pickers;
            picker.btnAllClick();
            picker.btnSelectClick();
            return picker.result();
        };
        dialogs->on<TfrmPrintBarCode>() = [&](TfrmPrintBarCode& labels) {
            labels.btnAdd->click();
            for (const LabelItem& it : labels.items())
                added << it.code + "/" + it.barcode + "/" +
                             (it.outPrice ? it.outPrice->toString(2) : QString());
            return 0;
        };
        open(nullptr);
        QCOMPARE(pickers, 1);
        QCOMPARE(added, QStringList{"L1/6901234567892/5.00"});
    }
};

QTEST_MAIN(TstReportWindow)
#include "tst_reportwindow.moc"
