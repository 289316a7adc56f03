// The import dialogs driven through their controls on a real account set: a list exported with the
// program's own export and imported into an empty account set gives the same rows; missing choices
// warn in order; a sheet with errors lists them and keeps the dialog open; the template is made on
// first use; the combos refuse typed keys; the progress window's cancel rolls a running import
// back; each list page's "导入" opens its dialog.
#include "app/forms/base/GridExport.h"
#include "app/forms/base/PageRegistry.h"
#include "app/forms/base/UnitBaseClassTreeListPage.h"
#include "app/forms/base/Unit_ClassSelect.h"
#include "app/masterdata/Unit_ExcelTo.h"
#include "app/shell/ApplicationPages.h"
#include "core/ScriptedPrompter.h"
#include "support/ModalScript.h"
#include "support/PageHelpers.h"
#include "support/Session.h"

#include "../../data/SheetFixtures.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace cl;
using Kind = ScriptedPrompter::Kind;

class TstImportUi : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTripAndChecks() {
        QTemporaryDir tmp;
        const QString file = tmp.path() + QStringLiteral("/商品导出.xlsx");
        const QString select = QStringLiteral("SELECT SPCODE, SPNAME, SPSN, SPKG, SPDW, SPPINPAI, SPCOLOR, "
                                              "SPNOTE, SPINPRICE, SPOUTPRICE, SPHI, SPLOW "
                                              "FROM ZLSPINFO ORDER BY SPCODE");
        QString before;
        {
            ScriptedPrompter prompts;
            cltest::Session a(QStringLiteral("导出账套"));
            QVERIFY(a.connected().ok());
            a.exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSN, SPKG, SPDW, SPPINPAI, SPCOLOR, SPNOTE, "
                   "SPINPRICE, "
                   "SPOUTPRICE, SPHI, SPLOW) VALUES ('1001', '螺丝', '6901234567890', 'M6', '个', '世达', "
                   "'黑', '', "
                   "1.5, 2.25, 100, 5)");
            a.exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSN, SPKG, SPDW, SPPINPAI, SPCOLOR, SPNOTE, "
                   "SPINPRICE, "
                   "SPOUTPRICE, SPHI, SPLOW) VALUES ('A-2', '六角螺母', '', '', '只', '', '', '备注', 0, "
                   "0.1, 0, 0)");
            const db::RowSet rs = db::Query::select(a.dm().conn(), select);
            // The list page's captions and the grid's display formats (prices 0.00, counts 0.).
            QStandardItemModel model(rs.rows.size(), 12);
            const QStringList captions{"商品编码",   "商品名称",   "条形码",   "规格型号",
                                       "计量单位",   "品牌名称",   "商品颜色", "备注说明",
                                       "预设入库价", "预设出库价", "库存上限", "库存下限"};
            model.setHorizontalHeaderLabels(captions);
            for (int r = 0; r < rs.rows.size(); ++r)
                for (int c = 0; c < 12; ++c) {
                    const QVariant v = rs.rows[r][c];
                    model.setItem(r, c,
                                  new QStandardItem(c >= 8 ? v.value<Decimal>().format(c < 10 ? "0.00" : "0.")
                                                           : v.toString()));
                }
            QTableView view;
            view.setModel(&model);
            QVERIFY(ExportGridToExcel(&view, QStringLiteral("商品资料"), file));
            for (const auto& row : db::Query::select(a.dm().conn(), select).rows) {
                QStringList cells;
                for (const QVariant& v : row)
                    cells << (v.userType() == qMetaTypeId<Decimal>() ? v.value<Decimal>().toString()
                                                                     : v.toString());
                before += cells.join('|') + '\n';
            }
        }
        ScriptedPrompter prompts;
        cltest::Session b(QStringLiteral("导入账套"));
        QVERIFY(b.connected().ok());
        b.dm().settings().priceSet = QStringLiteral("0.00");
        b.dm().settings().countSet = QStringLiteral("0.");
        b.exec("INSERT INTO ZLSPCLASS (PARENTID, CLASSNAME) VALUES (0, '五金')");

        TfrmExcelToSp d;
        QCOMPARE(d.windowTitle(), QStringLiteral("商品资料导入"));
        QVERIFY(d.openWorkbook(file));
        QCOMPARE(d.combo("cbbSpCode")->currentText(), QStringLiteral("商品编码"));
        QCOMPARE(d.combo("cbbSpInPrice")->currentText(), QStringLiteral("预设入库价"));
        // Typed keys do not change a combo.
        d.combo("cbbSpCode")->setFocus();
        QTest::keyClicks(d.combo("cbbSpCode"), "x");
        QCOMPARE(d.combo("cbbSpCode")->currentText(), QStringLiteral("商品编码"));
        // No class chosen: the warning, nothing written, the dialog open.
        d.btnYes->click();
        QCOMPARE(prompts.last().text, import::text::NoClass);
        QCOMPARE(d.result(), 0);
        d.setClassText(QStringLiteral("1)五金"));
        d.btnYes->click();
        QVERIFY2(prompts.last().text.startsWith(import::text::Done), qPrintable(prompts.last().text));
        QCOMPARE(prompts.last().kind, Kind::Notice);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QString after;
        for (const auto& row : db::Query::select(b.dm().conn(), select).rows) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << (v.userType() == qMetaTypeId<Decimal>() ? v.value<Decimal>().toString()
                                                                 : v.toString());
            after += cells.join('|') + '\n';
        }
        QCOMPARE(after, before);

        // The same file again: every code exists; the list is shown, the dialog stays open.
        TfrmExcelToSp again;
        QVERIFY(again.openWorkbook(file));
        again.setClassText(QStringLiteral("1)五金"));
        QString shown;
        cltest::ModalScript<TfrmImportErrors> script;
        script.on<TfrmImportErrors>() = [&](TfrmImportErrors& e) {
            shown = e.mmErrors->toPlainText();
            return 0;
        };
        ScopedDialogRunner runner(script.runner());
        again.btnYes->click();
        QVERIFY2(shown.contains(QStringLiteral("第2行\t商品编码\t“1001”\t系统已存在相同的编码")),
                 qPrintable(shown));
        QCOMPARE(again.result(), 0);
        QCOMPARE(again.combo("cbbSpCode")->currentText(), QStringLiteral("商品编码"));

        // The template is made on first use and opened.
        QVERIFY(!QFile::exists(again.templateFile()));
        again.btnMoudle->click();
        QVERIFY(QFile::exists(again.templateFile()));
        QCOMPARE(prompts.last().kind, Kind::OpenUrl);
        const sheet::Sheet t = sheet::Workbook::open(again.templateFile())->read(0);
        QCOMPARE(t.columns.mid(0, 3), (QStringList{"商品编码", "商品名称", "条形码"}));

        // A file that is not a workbook: "错误，" and the reason.
        TfrmExcelToEmp emp;
        QVERIFY(!emp.openWorkbook(tmp.path() + "/无此文件.xls"));
        QVERIFY(prompts.last().text.startsWith(QStringLiteral("错误，")));
        emp.btnHelp->click();
        QVERIFY(prompts.last().text.contains(QStringLiteral("工号具有唯一性")));
    }
    // Cancel pressed in the progress window while the rows are being written (after the first
    // part went in): the whole import is rolled back, the user is told nothing was imported and
    // the dialog stays open; the same sheet then imports in full.
    void cancelDuringImport() {
        QTemporaryDir tmp;
        const QString file = tmp.path() + QStringLiteral("/商品.xlsx");
        constexpr int Rows = 1200; // more than one part of the write
        QVector<QVector<QVariant>> grid{{QStringLiteral("商品编码"), QStringLiteral("商品名称")}};
        for (int i = 1; i <= Rows; ++i)
            grid.push_back(
                {QStringLiteral("C%1").arg(i, 5, 10, QChar('0')), QStringLiteral("螺丝%1").arg(i)});
        QVERIFY(fixture::writeXlsx(file, {{QStringLiteral("商品"), fixture::gridXml(grid)}}));

        ScriptedPrompter prompts;
        cltest::Session s(QStringLiteral("取消导入"));
        QVERIFY(s.connected().ok());
        s.exec("INSERT INTO ZLSPCLASS (PARENTID, CLASSNAME) VALUES (0, '五金')");

        TfrmExcelToSp d;
        d.show();
        QVERIFY(d.openWorkbook(file));
        d.setClassText(QStringLiteral("1)五金"));

        // The user's click, as soon as the window shows some rows written.
        int shownAtCancel = -1;
        bool windowWasVisible = false;
        QTimer clicker;
        clicker.setInterval(0);
        connect(&clicker, &QTimer::timeout, &d, [&] {
            auto* w = d.findChild<TfrmImportProgress*>();
            if (!w || !w->isVisible() || w->Bar->value() <= 0) return;
            windowWasVisible = true;
            shownAtCancel = w->Bar->value();
            clicker.stop();
            w->btnCancel->click();
        });
        clicker.start();
        d.btnYes->click();
        clicker.stop();

        QVERIFY(windowWasVisible);
        QVERIFY2(shownAtCancel > 0 && shownAtCancel < Rows, qPrintable(QString::number(shownAtCancel)));
        QCOMPARE(prompts.last().kind, Kind::Info);
        QCOMPARE(prompts.last().text, import::text::Cancelled);
        QCOMPARE(d.result(), 0);
        QVERIFY(d.isVisible());
        const auto* w = d.findChild<TfrmImportProgress*>();
        QVERIFY(!w || !w->isVisible());
        QCOMPARE(s.count("SELECT COUNT(*) FROM ZLSPINFO"), 0);

        // Nothing of the cancelled run is left in the way (no half transaction, no codes).
        d.btnYes->click();
        QVERIFY2(prompts.last().text.startsWith(import::text::Done), qPrintable(prompts.last().text));
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(s.count("SELECT COUNT(*) FROM ZLSPINFO"), Rows);
    }

    // Each list page's "导入" opens its own import dialog, worked as a user works it: the file
    // from the open dialog, the class from the class dialog, "开始导入"; the page lists the new
    // row afterwards.
    void openedFromListPages_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("classTable");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("codeColumn");
        QTest::newRow("products") << "mmSpInfo"
                                  << "TfrmExcelToSp"
                                  << "ZLSPCLASS" << QStringList{"商品编码", "商品名称"} << "ZLSPINFO"
                                  << "SPCODE";
        QTest::newRow("partners") << "mmCustom"
                                  << "TfrmExcelToCustom"
                                  << "ZLCUSTOMCLASS" << QStringList{"编码", "名称"} << "ZLCUSTOM"
                                  << "CUSCODE";
        QTest::newRow("employees") << "mmEmp"
                                   << "TfrmExcelToEmp"
                                   << "ZLEMPLOYEECLASS" << QStringList{"工号", "姓名"} << "ZLEMPLOYEE"
                                   << "EMPCODE";
    }
    void openedFromListPages() {
        QFETCH(QString, page);
        QFETCH(QString, dialog);
        QFETCH(QString, classTable);
        QFETCH(QStringList, headings);
        QFETCH(QString, table);
        QFETCH(QString, codeColumn);
        ensureApplicationPages();

        QTemporaryDir tmp;
        const QString file = tmp.path() + QStringLiteral("/导入.xlsx");
        QVERIFY(fixture::writeXlsx(file,
                                   {{QStringLiteral("Sheet1"),
                                     fixture::gridXml({{headings[0], headings[1]},
                                                       {QStringLiteral("N1"), QStringLiteral("新来的")}})}}));
        ScriptedPrompter prompts;
        cltest::Session s(QStringLiteral("页面导入") + QTest::currentDataTag());
        QVERIFY(s.connected().ok());
        s.signInAs(QStringLiteral("admin"), QStringLiteral("管理员"));
        s.dm().settings().helpTip = false;
        s.exec(QStringLiteral("INSERT INTO %1 (PARENTID, CLASSNAME) VALUES (0, '新类')").arg(classTable));

        const PageRegistry::PageFactory factory = PageRegistry::instance().named(page).page;
        QVERIFY(factory);
        std::unique_ptr<QWidget> widget(factory(nullptr));
        auto* list = qobject_cast<TfrmBaseClassTreeListPage*>(widget.get());
        QVERIFY(list);
        list->resize(1100, 600);
        list->show();
        QCOMPARE(list->btnPrint->text(), QStringLiteral("导入"));

        QString opened, outcome;
        cltest::ModalScript<TfrmClassSelect, TfrmExcelToBase> script;
        script.on<TfrmClassSelect>() = [&](TfrmClassSelect& pick) {
            pick.tvClass->setCurrentItem(cltest::nodeNamed(pick.tvClass, QStringLiteral("新类")));
            pick.btnYes->click();
            return 0;
        };
        script.on<TfrmExcelToBase>() = [&](TfrmExcelToBase& window) {
            auto* d = &window;
            opened = d->objectName();
            prompts.pushFile(file);
            d->btnExcel->click();
            d->combo(QStringLiteral("class"))->showPopup();
            d->btnYes->click();
            outcome = prompts.last().text;
            return d->result();
        };
        ScopedDialogRunner runner(script.runner());
        list->btnPrint->click();
        QCOMPARE(opened, dialog);
        QVERIFY2(outcome.startsWith(import::text::Done), qPrintable(outcome));
        QCOMPARE(s.count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2='N1'").arg(table, codeColumn)), 1);
        QVERIFY(cltest::listed(list->DBGrid, codeColumn).contains(QStringLiteral("N1")));
        QCOMPARE(prompts.unscriptedCount(), 0);
    }
};

QTEST_MAIN(TstImportUi)
#include "tst_import_ui.moc"
