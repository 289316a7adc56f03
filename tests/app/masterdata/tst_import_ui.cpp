// The import dialogs driven through their controls on a real account set: a list exported with the
// program's own export and imported into an empty account set gives the same rows; missing choices
// warn in order; a sheet with errors lists them and keeps the dialog open; the template is made on
// first use; the combos refuse typed keys.
#include "app/forms/base/GridExport.h"
#include "app/masterdata/Unit_ExcelTo.h"
#include "core/ScriptedPrompter.h"
#include "support/Session.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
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
        ScopedModalRunner runner([&](TfrmBase& w) {
            if (auto* e = qobject_cast<TfrmImportErrors*>(&w)) shown = e->mmErrors->toPlainText();
            return 0;
        });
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
};

QTEST_MAIN(TstImportUi)
#include "tst_import_ui.moc"
