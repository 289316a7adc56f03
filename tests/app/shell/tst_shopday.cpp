// A shop owner's day by keyboard alone, in a 1024×768 main window on a real account set: two
// products entered in the product dialog (the class chosen from its chooser with the arrow keys
// and Enter), an inbound bill from the inbound register with both products taken from the product
// picker by Enter, an outbound bill to a customer found in the partner picker by lower-case pinyin
// initials, both saved and audited, and the stock view showing what is left.
#include "app/bills/Unit_CKJHBill.h"
#include "app/bills/Unit_SXCHBill.h"
#include "app/forms/base/Unit_ClassSelect.h"
#include "app/masterdata/Unit_EditSp.h"
#include "app/masterdata/Unit_KgPinPaiColor.h"
#include "app/pickers/Unit_SelectCustom.h"
#include "app/pickers/Unit_SelectSp.h"
#include "app/shell/UnitMain.h"
#include "core/ScriptedPrompter.h"
#include "support/PageHelpers.h"
#include "support/WindowTest.h"
#include "ui/BillGrid.h"
#include "ui/DataGrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>
#include <memory>

using Kind = cl::ScriptedPrompter::Kind;

namespace {

using Fixture = cltest::WindowTest<TfrmEditSp, TfrmClassSelect, TfrmCKJHBill, TfrmSXCHBill, TfrmSelectSp,
                                   TfrmSelectCustom, TfrmGroup>;

// The control with the focus once the window system's pending events (an activation after a
// dialog closed, a picker opened after the key that asked for it) have been handled, as they are
// before the operator's next key arrives.
QWidget* focused() {
    for (int round = 0; round < 10; ++round) {
        QCoreApplication::processEvents();
        if (QApplication::focusWidget()) break;
    }
    return QApplication::focusWidget();
}

// Types into the control that has the focus; Chinese comes from the input method in one piece.
void type(const QString& text) {
    QWidget* w = focused();
    QVERIFY2(w, "no control has the focus");
    if (text.toLatin1() == text.toUtf8()) {
        QTest::keyClicks(w, text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->insert(text);
    } else {
        QFAIL("Chinese text needs a line edit");
    }
}

void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QWidget* w = focused();
    QVERIFY2(w, "no control has the focus");
    QTest::keyClick(w, k, m);
}

// A tool button pressed from the keyboard.
void press(QToolButton* button) {
    QVERIFY(button);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
}

// Shows a dialog as the operator gets it: shown and active, its own first control focused.
void showActive(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(w.isActiveWindow());
}

// The focus is in the window's list.
bool focusIn(QWidget* list) {
    return focused() == list;
}

} // namespace

class TstShopDay : public QObject, Fixture {
    Q_OBJECT

    // One bill line typed into the bill grid: code Enter (the picker chooses by `pick`), quantity,
    // unit price, discount and price after discount kept, note kept.
    void typeLine(const QString& code, const QString& qty, const QString& price) {
        type(code);
        key(Qt::Key_Return);
        for (const QString& value : {qty, price}) {
            key(Qt::Key_A, Qt::ControlModifier);
            type(value);
            key(Qt::Key_Return);
        }
        key(Qt::Key_Return); // discount
        key(Qt::Key_Return); // price after discount
        key(Qt::Key_Return); // note
    }

    // The bill's partner by Enter (the partner picker), its type by F4 (the type list), then the
    // cursor into the lines.
    void header(TfrmBusBillForm& f, const QString& partner, const QString& type) {
        f.edtCustom->setFocus();
        key(Qt::Key_Return);
        QCOMPARE(f.edtCustom->text(), partner);
        f.edtShType->setFocus();
        key(Qt::Key_F4);
        QCOMPARE(f.edtShType->text(), type);
        f.strGrid->setFocus();
    }
    // "保存" from the keyboard, "是" to the audit question.
    void saveAndAudit(TfrmBusBillForm& f) {
        prompts->pushAnswer(true);
        f.btnSave->setFocus();
        key(Qt::Key_Space);
        QVERIFY(f.isAuditedStampShown());
    }

private Q_SLOTS:
    void initTestCase() {
        cl::ScriptedPrompter quiet;
        QVERIFY(openSession(QStringLiteral("一天账套")));
        session->signInAs(QStringLiteral("admin"), QStringLiteral("管理员"));
        session->exec("INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (1, 0, '五金')");
        session->exec("INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES ('一号仓', TRUE)");
        session->exec("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSTATE) VALUES ('E1', '张三', TRUE)");
        session->exec("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSSTATE, IMCODE) VALUES "
                      "('K1', '长城五金', TRUE, 'CCWJ')");
        session->exec("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSSTATE, IMCODE) VALUES "
                      "('K2', '厦门联达', TRUE, 'XMLD')");
        session->exec("INSERT INTO ZLTYPE (TYPENAME, \"TYPE\") VALUES ('采购入库', 10)");
        session->exec("INSERT INTO ZLTYPE (TYPENAME, \"TYPE\") VALUES ('销售出库', 11)");
        cl::SysSettings& s = session->dm().settings();
        s.defaultEmp = QStringLiteral("张三");
        s.defaultCK = QStringLiteral("一号仓");
        s.autoSpCode = true;
        s.saveAndSh = false;
        s.savedPopPrint = false;
        s.priceSet = s.countSet = s.moneySet = QStringLiteral("0.00");
    }
    void cleanupTestCase() { closeSession(); }
    void init() { beginTest(); }
    void cleanup() { endTest(); }

    void aDayByKeyboard() {
        TfrmMain main;
        main.resize(1024, 768);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        // ---- two products, the class chosen with Down and Enter.
        dialogs->on<TfrmClassSelect>() = [&](TfrmClassSelect& d) {
            showActive(d);
            [&] {
                QVERIFY(focusIn(d.tvClass));
                key(Qt::Key_Down); // from "所有类别" to "五金"
                key(Qt::Key_Return);
            }();
            return d.result();
        };
        dialogs->on<TfrmEditSp>() = [&](TfrmEditSp& d) {
            showActive(d);
            [&] {
                for (const QString& name : {QStringLiteral("螺丝刀"), QStringLiteral("扳手")}) {
                    QCOMPARE(focused(), static_cast<QWidget*>(d.edtName));
                    type(name);
                    d.cbbCls->setFocus();
                    key(Qt::Key_F4);
                    QCOMPARE(d.cbbCls->text(), QStringLiteral("1)五金"));
                    d.btnSave->setFocus();
                    key(Qt::Key_Space);
                    QCOMPARE(prompts->last().text, QStringLiteral("保存成功，可继续录入下笔记录。"));
                }
                key(Qt::Key_Escape);
            }();
            return 0;
        };
        QWidget* products = main.ShowMPIForm(QStringLiteral("mmSpInfo"));
        QVERIFY(products);
        press(products->findChild<QToolButton*>(QStringLiteral("btnAdd")));
        QCOMPARE(session->text("SELECT LIST(TRIM(SPCODE) || '=' || SPNAME || '/' || CLASSID, ' ') FROM "
                               "(SELECT * FROM ZLSPINFO ORDER BY SPCODE)"),
                 QStringLiteral("S00001=螺丝刀/1 S00002=扳手/1"));

        // ---- the pickers: the product picker chooses the highlighted row with Enter.
        int pickerRow = 0;
        dialogs->on<TfrmSelectSp>() = [&](TfrmSelectSp& p) {
            showActive(p);
            [&] {
                QVERIFY(focusIn(p.DBGrid));
                for (int i = 0; i < pickerRow; ++i)
                    key(Qt::Key_Down);
                key(Qt::Key_Return);
            }();
            return p.result();
        };
        dialogs->on<TfrmGroup>() = [&](TfrmGroup& g) {
            showActive(g);
            [&] {
                QVERIFY(focusIn(g.DBGrid));
                key(Qt::Key_Return);
            }();
            return g.result();
        };

        // ---- inbound: 10 screwdrivers at 5 and 4 spanners at 8 from 长城五金.
        dialogs->on<TfrmSelectCustom>() = [&](TfrmSelectCustom& p) {
            showActive(p);
            [&] {
                QVERIFY(focusIn(p.DBGrid));
                key(Qt::Key_Return); // the first partner
            }();
            return p.result();
        };
        dialogs->on<TfrmCKJHBill>() = [&](TfrmCKJHBill& f) {
            showActive(f);
            [&] {
                header(f, QStringLiteral("K1)长城五金"), QStringLiteral("采购入库"));
                pickerRow = 0;
                typeLine(QStringLiteral("S0000"), QStringLiteral("10"), QStringLiteral("5"));
                pickerRow = 1;
                typeLine(QStringLiteral("S0000"), QStringLiteral("4"), QStringLiteral("8"));
                QCOMPARE(f.strGrid->cell(0, 1), QStringLiteral("S00001"));
                QCOMPARE(f.strGrid->cell(1, 1), QStringLiteral("S00002"));
                QCOMPARE(f.edtSumMoney->text(), QStringLiteral("82.00"));
                saveAndAudit(f);
            }();
            return 0;
        };
        QWidget* inbound = main.ShowMPIForm(QStringLiteral("mmCKJH"));
        QVERIFY(inbound);
        press(inbound->findChild<QToolButton*>(QStringLiteral("btnAdd")));

        // ---- outbound: 3 screwdrivers at 9 to 厦门联达, found by typing "xmld" in the picker.
        dialogs->on<TfrmSelectCustom>() = [&](TfrmSelectCustom& p) {
            showActive(p);
            [&] {
                QVERIFY(focusIn(p.DBGrid));
                type(QStringLiteral("xmld")); // goes to the search box
                QCOMPARE(focused(), static_cast<QWidget*>(p.edtKey));
                key(Qt::Key_Return);
                QCOMPARE(cltest::listed(p.DBGrid, "CUSCODE"), QStringList{"K2"});
                key(Qt::Key_Down);
                key(Qt::Key_Return);
            }();
            return p.result();
        };
        dialogs->on<TfrmSXCHBill>() = [&](TfrmSXCHBill& f) {
            showActive(f);
            [&] {
                header(f, QStringLiteral("K2)厦门联达"), QStringLiteral("销售出库"));
                pickerRow = 0;
                typeLine(QStringLiteral("S0000"), QStringLiteral("3"), QStringLiteral("9"));
                QCOMPARE(f.strGrid->cell(0, 1), QStringLiteral("S00001"));
                QCOMPARE(f.edtSumMoney->text(), QStringLiteral("27.00"));
                saveAndAudit(f);
            }();
            return 0;
        };
        QWidget* outbound = main.ShowMPIForm(QStringLiteral("mmSXCH"));
        QVERIFY(outbound);
        press(outbound->findChild<QToolButton*>(QStringLiteral("btnAdd")));
        QCOMPARE(prompts->texts(Kind::Notice),
                 (QStringList{QStringLiteral("单据信息已审核入账成功。"), QStringLiteral("单据信息已审核入账成功。")}));

        // ---- the stock view: 7 screwdrivers and 4 spanners in 一号仓.
        QWidget* stock = main.ShowMPIForm(QStringLiteral("mmViewStock"));
        QVERIFY(stock);
        auto* grid = stock->findChild<cl::DataGrid*>(QStringLiteral("DBGrid"));
        QVERIFY(grid);
        QStringList rows;
        for (int r = 0; r < grid->dataModel()->rowCount(); ++r)
            rows << grid->dataModel()->value(r, "SPCODE").toString().trimmed() + QLatin1Char('=') +
                        grid->model()->index(r, grid->columnOf(QStringLiteral("SPQTY"))).data().toString();
        QCOMPARE(rows, (QStringList{"S00001=7.00", "S00002=4.00"}));
        QVERIFY(main.width() <= 1024 && main.height() <= 768);
        QCOMPARE(dialogs->unexpected, QStringList());
    }
};

QTEST_MAIN(TstShopDay)
#include "tst_shopday.moc"
