// The pickers of the bill windows on a real account set: the statements behind them (search words
// taken literally, class subtrees, active records only, periods), and the windows worked as an
// operator would: searching, ticking, choosing, scan mode with a shared barcode, the stock of the
// warehouse, the price columns by bill type, the rights on "新增", the source-bill picker's refusals
// and the recent-price window's period.
#include "app/forms/base/PageRegistry.h"
#include "app/pickers/PickerDialogs.h"
#include "app/pickers/Unit_QueryPrice.h"
#include "app/pickers/Unit_SelectCustom.h"
#include "app/pickers/Unit_SelectDBill.h"
#include "app/pickers/Unit_SelectEmp.h"
#include "app/pickers/Unit_SelectSp.h"
#include "core/Common.h"
#include "core/ScriptedPrompter.h"
#include "data/UnitDm.h"
#include "data/bills/BillFormData.h"
#include "data/stores/Pickers.h"
#include "support/PageHelpers.h"
#include "support/WindowTest.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

using namespace cl;
using Kind = ScriptedPrompter::Kind;
using cltest::listed;
using cltest::nodeNamed;
using cltest::selectRow;

namespace {

// The account set opened once for the class. initTestCase fills it with the rows that every test
// reads.
const QString kSet = QStringLiteral("选择窗口账套");

using Fixture =
    cltest::WindowTest<TfrmSelectSp, TfrmSelectCustom, TfrmSelectEmp, TfrmSelectDBill, TfrmQueryPrice>;

// Collects the codes in the order the pick returned them; the tests compare that order.
QStringList codesOf(const QVector<pickers::PickedProduct>& products) {
    QStringList out;
    for (const auto& p : products)
        out << p.code;
    return out;
}

// Types a word into a search box and presses Enter, as the operator does.
void search(QLineEdit* box, const QString& word) {
    // A focus-in is sent first, as a click would send it, so the box reacts as it does on being
    // entered (in the product picker that empties it) before the word is inserted.
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(box, &in);
    box->insert(word);
    // Enter in the box runs the search.
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace

class TstPickers : public QObject, Fixture {
    Q_OBJECT

    const QDate thisMonth = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    // thisMonth is the first day of the current month, so stepping back one day gives the last day
    // of the previous month. For example, 1 March gives 28 or 29 February.
    const QDate lastMonth = thisMonth.addDays(-1);

    void exec(const QString& sql, const QVariantMap& params = {}) { session->exec(sql, params); }
    // Runs a built statement with its bound values on the session's connection and returns one
    // column, in the order the statement yields the rows.
    QStringList codes(const db::Select& q, const char* column) {
        const db::RowSet rs = db::Query::select(session->dm().conn(), q.sql(), q.params());
        QStringList out;
        for (int r = 0; r < rs.rows.size(); ++r)
            out << rs.value(r, QLatin1String(column)).toString();
        return out;
    }
    // Every product gets the same model 10mm, unit 把, brand, note and prices 4.5 and 7.25. That is
    // why searching 10mm finds every active product, and why the in-price reads as 4.5000.
    void product(const QString& code, const QString& name, int classId, const QString& color,
                 const QString& barcode, bool active = true, const QString& imCode = {}) {
        exec(
            "INSERT INTO ZLSPINFO (SPCODE, SPNAME, CLASSID, SPCOLOR, SPSN, SPSTATE, IMCODE, SPKG, SPDW, "
            "SPPINPAI, SPNOTE, SPINPRICE, SPOUTPRICE) VALUES (:c, :n, :k, :col, :sn, :st, :im, '10mm', '把', "
            "'老牌', '备注', 4.5, 7.25)",
            {{"c", code},
             {"n", name},
             {"k", classId},
             {"col", color},
             {"sn", barcode},
             {"st", active},
             {"im", imCode}});
    }
    // Writes a bill header with a fixed partner name and bill maker, then one line per pair:
    // quantity 2, money 2 × price, and a note with surrounding spaces that the source-bill picker
    // returns trimmed.
    void bill(const QString& code, const QString& type, const QDate& date, bool audited, const QString& cus,
              const QList<std::pair<QString, QString>>& lines) {
        exec("INSERT INTO BUSBILL (BILLCODE, DDATE, BILLTYPE, ISSH, CUSCODE, CUSNAME, BILLMAN) VALUES (:c, "
             ":d, :t, :s, :cus, '甲公司', '张三')",
             {{"c", code}, {"d", date}, {"t", type}, {"s", audited}, {"cus", cus}});
        // SH is incremented before it is bound, so the first line is 1 and the lines keep the
        // order in which they are given.
        int sh = 0;
        for (const auto& [sp, price] : lines)
            exec("INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPNAME, SPQTY, SPPRICE, JK, JKPRICE, SPMONEY, "
                 "SPINPRICE, SPNOTE) VALUES (:c, :sh, :sp, :n, 2, :p, 1, :p, 2 * :p, 4.5, ' 行备注 ')",
                 {{"c", code}, {"sh", ++sh}, {"sp", sp}, {"n", QStringLiteral("品") + sp}, {"p", price}});
    }

private Q_SLOTS:
    // The data is written once for the whole class. Tests that change a row set it back, because
    // later tests expect these exact rows.
    void initTestCase() {
        QVERIFY(openSession(kSet));
        for (const char* t : {"BUSBILL_2", "BUSBILL", "STOCKINFO", "ZLSPINFO", "ZLSPCLASS", "ZLCUSTOM",
                              "ZLCUSTOMCLASS", "ZLEMPLOYEE", "ZLEMPLOYEECLASS"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        // 五金 (1) > 工具 (2) > 扳手类 (4); 食品 (3).
        exec("INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (1, 0, '五金')");
        exec("INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (2, 1, '工具')");
        exec("INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (3, 0, '食品')");
        exec("INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (4, 2, '扳手类')");
        // P1, P2 and the inactive P6 share barcode 690001. P4, P5 and P7 carry %, a quote and _ in
        // their names, and P8 (XaY) shows whether _ is read as any character.
        product("P1", "扳手", 4, "红色", "690001", true, "BS");
        product("P2", "锤子", 1, "黑色", "690001");
        product("P3", "饼干", 3, "蓝色", "690003");
        product("P4", "百分百100%", 3, "白色", "690004");
        product("P5", "O'Neil螺丝", 2, "灰色", "690005");
        product("P6", "旧扳手", 4, "红色", "690001", false);
        product("P7", "X_Y", 3, "绿色", "690007");
        product("P8", "XaY", 3, "绿色", "690008");
        // P1 has stock only in 一号仓, 12.5 units. P2 has no stock row anywhere.
        exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY, SPPRICE) VALUES ('一号仓', 'P1', 12.5, 5)");

        exec("INSERT INTO ZLCUSTOMCLASS (ID, PARENTID, CLASSNAME) VALUES (1, 0, '客户')");
        exec("INSERT INTO ZLCUSTOMCLASS (ID, PARENTID, CLASSNAME) VALUES (2, 1, '零售')");
        exec("INSERT INTO ZLCUSTOMCLASS (ID, PARENTID, CLASSNAME) VALUES (3, 0, '供应商')");
        // K3 is inactive. K2 has a quote in its name and a percent sign in its address, and K4
        // sits directly in the top class 客户.
        const QList<QStringList> partners = {{"K1", "甲公司", "2", "王经理", "东街1号", "1"},
                                             {"K2", "O'Brien商行", "3", "李四", "西街%2号", "1"},
                                             {"K3", "停用公司", "2", "赵六", "北街", "0"},
                                             {"K4", "乙公司", "1", "钱七", "南街", "1"}};
        for (const QStringList& p : partners)
            exec("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CLASSID, CUSMAN, CUSADDR, CUSPHONE, CUSSTATE) "
                 "VALUES "
                 "(:c, :n, :k, :m, :a, '555', :s)",
                 {{"c", p[0]},
                  {"n", p[1]},
                  {"k", p[2].toInt()},
                  {"m", p[3]},
                  {"a", p[4]},
                  {"s", p[5] == "1"}});

        exec("INSERT INTO ZLEMPLOYEECLASS (ID, PARENTID, CLASSNAME) VALUES (1, 0, '销售部')");
        exec("INSERT INTO ZLEMPLOYEECLASS (ID, PARENTID, CLASSNAME) VALUES (2, 0, '仓储部')");
        // E3 is inactive, so it never appears in a list.
        const QList<QStringList> employees = {{"E1", "张三", "1", "ZS", "1"},
                                              {"E2", "李四", "2", "LS", "1"},
                                              {"E3", "离职者", "1", "LZZ", "0"}};
        for (const QStringList& e : employees)
            exec("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, CLASSID, IMCODE, EMPSTATE, EMPPHONE) VALUES (:c, "
                 ":n, "
                 ":k, :im, :s, '138')",
                 {{"c", e[0]}, {"n", e[1]}, {"k", e[2].toInt()}, {"im", e[3]}, {"s", e[4] == "1"}});

        // RK.1 (this month, audited, lines P1, P3, P2), RK.2 (the month's last day, not audited),
        // RK.3 (last month), CK.1 (outbound) and RK.4 (another partner). Each one can be told
        // apart by exactly one condition of the pickers.
        bill("RK.1", "RK", thisMonth, true, "K1", {{"P1", "12.5"}, {"P3", "3"}, {"P2", "8"}});
        bill("RK.2", "RK", cl::LastDayOfMonth(thisMonth), false, "K1", {{"P1", "11"}});
        bill("RK.3", "RK", lastMonth, true, "K1", {{"P1", "10.25"}});
        bill("CK.1", "CK", thisMonth, true, "K1", {{"P1", "20"}});
        bill("RK.4", "RK", thisMonth, true, "K2", {{"P1", "9"}});
    }
    void cleanupTestCase() { closeSession(); }
    void init() {
        beginTest();
        // Quantities are shown with two decimals under this setting, so P1's stock of 12.5 reads
        // 12.50.
        session->dm().settings().countSet = QStringLiteral("0.00");
        forgetGridLayouts();
    }
    void cleanup() {
        endTest();
        QCOMPARE(prompts->unscriptedCount(), 0);
    }

    // ------------------------------------------------------------------ statements

    void searchWordsAreLiteral() {
        // The word is trimmed, a backslash is put before each %, _ and backslash, and the result
        // is wrapped in %. For example, "  a%b_c\d " becomes %a\%b\_c\\d%.
        QCOMPARE(pickers::containsPattern(QStringLiteral("  a%b_c\\d ")), QStringLiteral("%a\\%b\\_c\\\\d%"));
        auto& conn = session->dm().conn();
        using F = pickers::PickerFilter;
        // Each case is a search word and the active products it finds, in code order. "10mm"
        // matches every active product through the model, and the quoted text with OR is matched
        // literally, so it finds nothing.
        const QList<std::tuple<QString, QStringList>> cases = {
            {"红色", {"P1"}},         // colour only; the disabled P6 is red too
            {"%", {"P4"}},            // a percent sign is a character, not "anything"
            {"_", {"P7"}},            // so is an underscore (X_Y, not XaY)
            {"O'Neil", {"P5"}},       // a quote is a character
            {"bs", {"P1"}},           // pinyin initials without regard to case
            {"690001", {"P1", "P2"}}, // barcode
            {"10mm", {"P1", "P2", "P3", "P4", "P5", "P7", "P8"}},
            {"' OR 1=1 --", {}}};
        for (const auto& [word, expected] : cases)
            QVERIFY2(codes(pickers::productList(conn, F::search(word)), "SPCODE") == expected,
                     qPrintable(word));
        // Classes: the node and every class below it, active products only.
        QCOMPARE(codes(pickers::productList(conn, F::ofClass(1)), "SPCODE"), (QStringList{"P1", "P2", "P5"}));
        QCOMPARE(codes(pickers::productList(conn, F::ofClass(4)), "SPCODE"), QStringList{"P1"});
        QCOMPARE(codes(pickers::productList(conn, F::all()), "SPCODE"),
                 (QStringList{"P1", "P2", "P3", "P4", "P5", "P7", "P8"}));
        // The barcode is trimmed. P6 shares it but is inactive, so it is left out.
        QCOMPARE(codes(pickers::productsWithBarcode(QStringLiteral(" 690001 ")), "SPCODE"),
                 (QStringList{"P1", "P2"}));
        // 扳 finds only P1, since 旧扳手 is inactive.
        QCOMPARE(codes(pickers::productsMatchingTyped(QStringLiteral("扳")), "SPCODE"), QStringList{"P1"});
        QCOMPARE(codes(pickers::productsMatchingTyped(QStringLiteral("%")), "SPCODE"), QStringList{"P4"});

        // A quote finds K2 by its name, and % finds K2 by its address. Class 1 includes 零售 below
        // it, so it lists K1 and K4; K3 is in 零售 too, but inactive.
        QCOMPARE(codes(pickers::partnerList(conn, F::search("'")), "CUSCODE"), QStringList{"K2"});
        QCOMPARE(codes(pickers::partnerList(conn, F::search("%")), "CUSCODE"), QStringList{"K2"});
        QCOMPARE(codes(pickers::partnerList(conn, F::ofClass(1)), "CUSCODE"), (QStringList{"K1", "K4"}));
        // Z matches E1's ZS. E3's LZZ also contains Z, but E3 is inactive.
        QCOMPARE(codes(pickers::employeeList(conn, F::search("Z")), "EMPCODE"), QStringList{"E1"});
        // Pinyin initials are stored in upper case and found whatever case is typed.
        QCOMPARE(codes(pickers::employeeList(conn, F::search("ls")), "EMPCODE"), QStringList{"E2"});
        // K4's code is set only for these two searches and cleared afterwards, because later tests
        // expect K4 to have none.
        exec("UPDATE ZLCUSTOM SET IMCODE='XMLD' WHERE CUSCODE='K4'");
        QCOMPARE(codes(pickers::partnerList(conn, F::search("xmld")), "CUSCODE"), QStringList{"K4"});
        QCOMPARE(codes(pickers::partnerList(conn, F::search("mL")), "CUSCODE"), QStringList{"K4"});
        exec("UPDATE ZLCUSTOM SET IMCODE=NULL WHERE CUSCODE='K4'");
        QCOMPARE(codes(pickers::employeeList(conn, F::all()), "EMPCODE"), (QStringList{"E1", "E2"}));

        // The warehouse name is trimmed before the lookup. With no stock row the result is an
        // empty optional, not zero.
        QCOMPARE(pickers::stockQuantity(conn, " 一号仓 ", "P1"),
                 std::optional<Decimal>(*Decimal::parse("12.5")));
        QVERIFY(!pickers::stockQuantity(conn, "一号仓", "P2"));

        // Decimals are read back with four places, so 7.25 comes back as 7.2500. plainDecimal
        // drops trailing zeros and the point, so -3.0 becomes -3.
        const auto products = pickers::readProducts(conn, pickers::productsWithBarcode("690003"));
        QCOMPARE(products.size(), 1);
        QCOMPARE(products[0].name, QStringLiteral("饼干"));
        QCOMPARE(products[0].model, QStringLiteral("10mm"));
        QCOMPARE(products[0].unit, QStringLiteral("把"));
        QCOMPARE(products[0].inPrice->toString(), QStringLiteral("4.5000"));
        QCOMPARE(products[0].outPrice->toString(), QStringLiteral("7.2500"));
        QCOMPARE(pickers::plainDecimal(*Decimal::parse("7.2500")), QStringLiteral("7.25"));
        QCOMPARE(pickers::plainDecimal(*Decimal::parse("-3.0")), QStringLiteral("-3"));
    }

    // Codes, barcodes and names are found whatever the case of their letters, typed into a picker's
    // search box, a bill line's code cell or scanned; the stored text keeps its case.
    void lettersMatchInEitherCase() {
        auto& conn = session->dm().conn();
        using F = pickers::PickerFilter;
        // Mixed-case letters are put into one barcode and one partner code. Both changes are
        // undone at the end of the test so the other tests see the seeded rows.
        exec("UPDATE ZLSPINFO SET SPSN = '690008Ab' WHERE SPCODE = 'P8'");
        exec("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CLASSID, CUSSTATE) VALUES ('kx9', 'Acme 商行', 1, "
             "TRUE)");
        struct Case {
            const char* what;
            db::Select query;
            const char* column;
            QStringList expected;
        };
        const QList<Case> cases = {
            {"product code, lower case", pickers::productList(conn, F::search("p3")), "SPCODE", {"P3"}},
            {"name, other case", pickers::productList(conn, F::search("xay")), "SPCODE", {"P8"}},
            {"name with a quote", pickers::productList(conn, F::search("o'neil")), "SPCODE", {"P5"}},
            {"barcode letters", pickers::productList(conn, F::search("8aB")), "SPCODE", {"P8"}},
            {"typed into the code cell", pickers::productsMatchingTyped("p5"), "SPCODE", {"P5"}},
            {"scanned barcode", pickers::productsWithBarcode(" 690008AB "), "SPCODE", {"P8"}},
            {"partner code stored lower", pickers::partnerList(conn, F::search("KX9")), "CUSCODE", {"kx9"}},
            {"partner name", pickers::partnerList(conn, F::search("ACME")), "CUSCODE", {"kx9"}},
            {"partner code upper", pickers::partnerList(conn, F::search("k4")), "CUSCODE", {"K4"}},
            {"employee code", pickers::employeeList(conn, F::search("e2")), "EMPCODE", {"E2"}},
        };
        for (const Case& c : cases)
            QVERIFY2(codes(c.query, c.column) == c.expected, c.what);
        // The bill window's own lookups: the code as stored first, else in another case.
        QCOMPARE(billform::productByCode(conn, " p3 ")->code, QStringLiteral("P3"));
        QCOMPARE(billform::productByCode(conn, "P3")->name, QStringLiteral("饼干"));
        QVERIFY(!billform::productByCode(conn, "p"));
        // A barcode scanned in lower case finds P8, and the result keeps the stored text 690008Ab.
        const QVector<pickers::PickedProduct> scanned = billform::productsByBarcode(conn, "690008ab");
        QCOMPARE(scanned.size(), 1);
        QCOMPARE(scanned[0].barcode, QStringLiteral("690008Ab"));
        exec("DELETE FROM ZLCUSTOM WHERE CUSCODE = 'kx9'");
        exec("UPDATE ZLSPINFO SET SPSN = '690008' WHERE SPCODE = 'P8'");
    }

    // ------------------------------------------------------------------ product picker

    // Search with another class selected, ticking several rows, choosing without a tick.
    void productPickerChooses() {
        // step picks what the shared handler does: on the first pick, two ticks; on the second,
        // none.
        int step = 0;
        dialogs->on<TfrmSelectSp>() = [&](TfrmSelectSp& w) {
            w.show();
            [&] {
                QCOMPARE(w.windowTitle(), QStringLiteral("商品选择"));
                QCOMPARE(w.btnSelect->text(), QStringLiteral("       选择       "));
                QCOMPARE(w.edtKey->placeholderText(),
                         QStringLiteral("输入编码、名称、规格、条码、拼音码等关键字按回车键搜索"));
                QCOMPARE(w.DBGrid->caption(w.DBGrid->columnOf("SPPINPAI")), QStringLiteral("品牌名称"));
                // The window opens on all seven active products; P6 is never listed.
                QCOMPARE(listed(w.DBGrid, "SPCODE"), (QStringList{"P1", "P2", "P3", "P4", "P5", "P7", "P8"}));
                // 食品 (3) lists its four products, and the progress text shows while the list
                // loads.
                w.tvClass->setCurrentItem(nodeNamed(w.tvClass, "食品"));
                QCOMPARE(listed(w.DBGrid, "SPCODE"), (QStringList{"P3", "P4", "P7", "P8"}));
                QVERIFY(prompts->progressTexts().contains(QStringLiteral("下载数据")));
                // The search still finds P1 in class 4 while 食品 is selected, so a search is not
                // limited to the selected class.
                search(w.edtKey, QStringLiteral("红色"));
                QCOMPARE(listed(w.DBGrid, "SPCODE"), QStringList{"P1"});
                search(w.edtKey, QStringLiteral("%"));
                QCOMPARE(listed(w.DBGrid, "SPCODE"), QStringList{"P4"});
                // Entering the box empties it; Down puts the placeholder back and moves to the grid.
                QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
                QApplication::sendEvent(w.edtKey, &in);
                QCOMPARE(w.edtKey->text(), QString());
                QTest::keyClicks(w.edtKey, "abc");
                QTest::keyClick(w.edtKey, Qt::Key_Down);
                QCOMPARE(w.edtKey->text(), QString());
                QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.DBGrid));
                // Selecting 五金 replaces the search result with that class's subtree.
                w.tvClass->setCurrentItem(nodeNamed(w.tvClass, "五金"));
                QCOMPARE(listed(w.DBGrid, "SPCODE"), (QStringList{"P1", "P2", "P5"}));
                if (step == 0) {
                    // Two ticks, the later row first: the choice comes in list order.
                    w.DBGrid->dataModel()->setChecked(2, true);
                    w.DBGrid->dataModel()->setChecked(0, true);
                    selectRow(w.DBGrid, "SPCODE", "P2");
                } else {
                    // No tick: the current row.
                    selectRow(w.DBGrid, "SPCODE", "P5");
                }
            }();
            w.btnSelect->click();
            return 0;
        };
        // The arguments are the bill type and an empty warehouse name, so no stock line is shown.
        ProductPick p = TfrmSelectSp::pick(nullptr, "RK", {});
        QVERIFY(p.chosen);
        QCOMPARE(codesOf(p.selected), (QStringList{"P1", "P5"}));
        QCOMPARE(p.current.code, QStringLiteral("P2"));
        // The quote in the name comes through unchanged.
        QCOMPARE(p.selected[1].name, QStringLiteral("O'Neil螺丝"));
        step = 1;
        p = TfrmSelectSp::pick(nullptr, "RK", {});
        QVERIFY(p.chosen);
        QCOMPARE(codesOf(p.selected), QStringList{"P5"});
        QCOMPARE(prompts->messages().size(), 0);

        // Enter in the grid ticks the current row and chooses; "关闭" chooses nothing.
        dialogs->on<TfrmSelectSp>() = [&](TfrmSelectSp& w) {
            w.DBGrid->dataModel()->setChecked(0, true);
            selectRow(w.DBGrid, "SPCODE", "P3");
            QTest::keyClick(w.DBGrid, Qt::Key_Return);
            return 0;
        };
        p = TfrmSelectSp::pick(nullptr, "CK", {});
        QCOMPARE(codesOf(p.selected), (QStringList{"P1", "P3"}));
        // Closing with 关闭 drops the tick: nothing is chosen and the selection is empty.
        dialogs->on<TfrmSelectSp>() = [&](TfrmSelectSp& w) {
            w.DBGrid->dataModel()->setChecked(0, true);
            w.btnClose->click();
            return 0;
        };
        p = TfrmSelectSp::pick(nullptr, "CK", {});
        QVERIFY(!p.chosen);
        QVERIFY(p.selected.isEmpty());
    }

    // With 一号仓 given, the stock line is shown. showStock reads the given row: row 0 is P1, shown
    // as 12.50 under the two-decimal setting, and row 1 is P2, which has no stock and shows 0.
    void productPickerEmptyListStockAndColumns() {
        dialogs->on<TfrmSelectSp>() = [&](TfrmSelectSp& w) {
            [&] {
                QVERIFY(w.lbStock->isVisibleTo(&w));
                QCOMPARE(w.lbStock->text(), QStringLiteral("当前仓库该商品库存数量："));
                w.showStock(0); // P1
                QCOMPARE(w.lbQty->text(), QStringLiteral("12.50"));
                w.showStock(1); // P2, never stocked here
                QCOMPARE(w.lbQty->text(), QStringLiteral("0"));
                w.show();
                // With an empty result, 选择, 全选 and 清除 each warn the same way, which gives three
                // messages, and FIsSelect stays false.
                search(w.edtKey, QStringLiteral("没有这个商品"));
                QCOMPARE(w.DBGrid->dataModel()->rowCount(), 0);
                QCOMPARE(w.DBGrid->emptyText(), QStringLiteral("无商品数据"));
                w.btnSelect->click();
                w.btnAll->click();
                w.btnClean->click();
                QCOMPARE(cltest::messageTexts(*prompts),
                         (QStringList{"没有商品信息。", "没有商品信息。", "没有商品信息。"}));
                QCOMPARE(prompts->last().kind, Kind::Warn);
                QVERIFY(!w.FIsSelect);
            }();
            w.reject();
            return 0;
        };
        QVERIFY(!TfrmSelectSp::pick(nullptr, "CK", QStringLiteral("一号仓")).chosen);
        prompts->clear();

        // The price column by bill type; no warehouse: no stock line.
        const QList<std::tuple<QString, bool, bool>> types = {{"CK", false, true},
                                                              {"rk", true, false},
                                                              {"DB", true, false},
                                                              {"PD", true, false},
                                                              {"XX", false, false}};
        for (const auto& [type, in, out] : types) {
            dialogs->on<TfrmSelectSp>() = [&](TfrmSelectSp& w) {
                [&] {
                    QVERIFY(!w.lbStock->isVisibleTo(&w));
                    QCOMPARE(w.DBGrid->isColumnVisible(w.DBGrid->columnOf("SPINPRICE")), in);
                    QCOMPARE(w.DBGrid->isColumnVisible(w.DBGrid->columnOf("SPOUTPRICE")), out);
                    w.btnAll->click();
                    QCOMPARE(w.DBGrid->dataModel()->checkedCount(), 7);
                }();
                w.btnSelect->click();
                return 0;
            };
            const ProductPick p = TfrmSelectSp::pick(nullptr, type, {});
            QCOMPARE(p.selected.size(), 7);
        }
        // The picker stores its grid layout under GridDB, in a file named after the form.
        QVERIFY(QFile::exists(session->program().path() + "GridDB/frmSelectSp.db"));
    }

    // A barcode shared by two products: the picker shows just those two, not the class's list.
    void productPickerScanMode() {
        // The scan statement finds P1 and P2, and pickFrom lists only those two, with a single
        // node in the tree.
        const db::Select scanned = pickers::productsWithBarcode(QStringLiteral("690001"));
        QCOMPARE(pickers::readProducts(session->dm().conn(), scanned).size(), 2);
        dialogs->on<TfrmSelectSp>() = [&](TfrmSelectSp& w) {
            [&] {
                QVERIFY(w.bIsSnScan);
                QCOMPARE(w.tvClass->topLevelItemCount(), 1);
                QCOMPARE(listed(w.DBGrid, "SPCODE"), (QStringList{"P1", "P2"}));
                selectRow(w.DBGrid, "SPCODE", "P2");
            }();
            w.btnSelect->click();
            return 0;
        };
        ProductPick p = TfrmSelectSp::pickFrom(nullptr, "CK", "一号仓", scanned);
        QVERIFY(p.chosen);
        QCOMPARE(p.current.code, QStringLiteral("P2"));
        // The chosen product keeps the scanned barcode.
        QCOMPARE(p.current.barcode, QStringLiteral("690001"));
        dialogs->on<TfrmSelectSp>() = [&](TfrmSelectSp& w) {
            // Esc closes the window without a choice, and no message is shown.
            QTest::keyClick(&w, Qt::Key_Escape);
            return 0;
        };
        QVERIFY(!TfrmSelectSp::pickFrom(nullptr, "CK", "一号仓", scanned).chosen);
        QCOMPARE(prompts->messages().size(), 0);
    }

    // The pickers by keyboard alone: each opens with the focus in its list, arrows move the
    // highlight (the product's stock follows it), Enter chooses, a typed letter starts a search
    // word, Esc closes without a choice.
    void pickersByKeyboard() {
        // The window opens with the focus in the grid on row 0, and the stock line already shows
        // P1. Each arrow key updates it. Two Downs from row 0 end on P3, and Enter chooses P3
        // alone, since no row is ticked.
        dialogs->on<TfrmSelectSp>() = [&](TfrmSelectSp& w) {
            w.show();
            [&] {
                QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.DBGrid));
                QCOMPARE(w.DBGrid->currentRow(), 0);
                QCOMPARE(w.lbQty->text(), QStringLiteral("12.50")); // P1, before any click
                QTest::keyClick(w.DBGrid, Qt::Key_Down);
                QCOMPARE(w.lbQty->text(), QStringLiteral("0")); // P2 has no stock there
                QTest::keyClick(w.DBGrid, Qt::Key_Up);
                QCOMPARE(w.lbQty->text(), QStringLiteral("12.50"));
                QTest::keyClick(w.DBGrid, Qt::Key_Down);
                QTest::keyClick(w.DBGrid, Qt::Key_Down);
            }();
            QTest::keyClick(w.DBGrid, Qt::Key_Return);
            return 0;
        };
        ProductPick p = TfrmSelectSp::pick(nullptr, "CK", QStringLiteral("一号仓"));
        QVERIFY(p.chosen);
        QCOMPARE(codesOf(p.selected), QStringList{"P3"});

        // Typing in the list goes to the search box; Enter there searches, Down comes back.
        dialogs->on<TfrmSelectCustom>() = [&](TfrmSelectCustom& w) {
            w.show();
            [&] {
                QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.DBGrid));
                // A letter typed in the grid moves the focus to the search box and becomes the
                // first letter of the word, so "gs" makes it jgs. K1's code JGS matches despite
                // the case.
                QTest::keyClick(w.DBGrid, Qt::Key_J, Qt::NoModifier);
                QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.edtKey));
                QTest::keyClicks(w.edtKey, "gs");
                QCOMPARE(w.edtKey->text(), QStringLiteral("jgs"));
                QTest::keyClick(w.edtKey, Qt::Key_Return);
                QCOMPARE(listed(w.DBGrid, "CUSCODE"), QStringList{"K1"});
                QTest::keyClick(w.edtKey, Qt::Key_Down);
                QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.DBGrid));
            }();
            QTest::keyClick(w.DBGrid, Qt::Key_Enter);
            return 0;
        };
        // The code is cleared again before the checks, so a failing check cannot leave it behind
        // for later tests.
        exec("UPDATE ZLCUSTOM SET IMCODE='JGS' WHERE CUSCODE='K1'");
        pickers::PickedPartner partner;
        const bool chosen = TfrmSelectCustom::pick(nullptr, partner);
        exec("UPDATE ZLCUSTOM SET IMCODE=NULL WHERE CUSCODE='K1'");
        QVERIFY(chosen);
        QCOMPARE(partner.code, QStringLiteral("K1"));

        dialogs->on<TfrmSelectEmp>() = [&](TfrmSelectEmp& w) {
            w.show();
            [&] { QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.DBGrid)); }();
            // Esc in the employee grid closes the window, and pick returns false.
            QTest::keyClick(w.DBGrid, Qt::Key_Escape);
            [&] { QVERIFY(!w.isVisible()); }();
            return 0;
        };
        QString code, name;
        QVERIFY(!TfrmSelectEmp::pick(nullptr, code, name));

        // An empty list: the search box has the focus.
        exec("UPDATE ZLEMPLOYEE SET EMPSTATE=FALSE");
        dialogs->on<TfrmSelectEmp>() = [&](TfrmSelectEmp& w) {
            w.show();
            [&] { QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.edtKey)); }();
            return 0;
        };
        QVERIFY(!TfrmSelectEmp::pick(nullptr, code, name));
        exec("UPDATE ZLEMPLOYEE SET EMPSTATE=TRUE WHERE EMPCODE IN ('E1', 'E2')");
        QCOMPARE(prompts->messages().size(), 0);
    }

    // "新增" of each picker follows the right of its own master-data list.
    void addFollowsTheListRights() {
        // Builds a rights row under parent 0 with the given key and list name. allowed is the
        // value each case varies.
        auto row = [](int key, const char* name, bool allowed) {
            return RightRow{key, 0, name, allowed, true};
        };
        // Each case gives a user, that user's rows, and whether 新增 is enabled in the product,
        // partner and employee pickers. admin gets all three whatever the rows say. For op, each
        // picker follows only its own list's row, and a list with no row leaves 新增 enabled.
        const QList<std::tuple<QString, QVector<RightRow>, bool, bool, bool>> cases = {
            {"admin",
             {row(1, "mmSpInfo", false), row(2, "mmCustom", false), row(3, "mmEmp", false)},
             true,
             true,
             true},
            // The partner list's right used to decide for products as well.
            {"op",
             {row(1, "mmSpInfo", false), row(2, "mmCustom", true), row(3, "mmEmp", true)},
             false,
             true,
             true},
            {"op",
             {row(1, "mmSpInfo", true), row(2, "mmCustom", false), row(3, "mmEmp", false)},
             true,
             false,
             false},
            {"op", {row(3, "mmEmp", false)}, true, true, false}};
        for (const auto& [user, rows, sp, cus, emp] : cases) {
            session->dm().userCode = user;
            session->dm().rights.setRows(user, rows);
            TfrmSelectSp s;
            TfrmSelectCustom c;
            TfrmSelectEmp e;
            QCOMPARE(s.btnAdd->isEnabled(), sp);
            QCOMPARE(c.btnAdd->isEnabled(), cus);
            QCOMPARE(e.btnAdd->isEnabled(), emp);
        }

        // Allowed: the registered dialog runs, then every active record is listed again.
        session->signInAs(QStringLiteral("admin"), QStringLiteral("管理员"));
        int opened = 0;
        // Registers an action for NewProductDialog for the length of the scope. The action counts
        // its calls and inserts P9 in class 1.
        ScopedRegistration add(
            NewProductDialog, PageRegistry::Action([&](QWidget*) {
                ++opened;
                exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, CLASSID, SPSTATE) VALUES ('P9', "
                     "'新品', 1, TRUE)");
            }));
        TfrmSelectSp s;
        s.ShowSpInfo("CK");
        // 食品 is selected, but after 新增 the grid lists every active product, P9 included, not just
        // that class. The focus returns to the grid.
        s.tvClass->setCurrentItem(nodeNamed(s.tvClass, "食品"));
        s.btnAdd->click();
        QCOMPARE(opened, 1);
        QCOMPARE(listed(s.DBGrid, "SPCODE"), (QStringList{"P1", "P2", "P3", "P4", "P5", "P7", "P8", "P9"}));
        QCOMPARE(s.focusWidget(), static_cast<QWidget*>(s.DBGrid)); // back in the list for Enter
        // P9 is removed so later tests see the seeded products.
        exec("DELETE FROM ZLSPINFO WHERE SPCODE='P9'");

        // Nothing registered: the window cannot be opened, said once.
        ScopedRegistration none(NewPartnerDialog);
        TfrmSelectCustom c;
        c.btnAdd->click();
        QCOMPARE(prompts->last().kind, Kind::Error);
        QCOMPARE(prompts->last().text, PageRegistry::openFailedText(PageRegistry::notAvailableReason()));
    }

    // ------------------------------------------------------------------ partners and employees

    void partnerPicker() {
        // The list starts with K1, K2 and K4, since K3 is inactive. 客户 also covers 零售. O'B and %
        // both find K2, by its name and by its address.
        dialogs->on<TfrmSelectCustom>() = [&](TfrmSelectCustom& w) {
            w.show();
            [&] {
                QCOMPARE(w.windowTitle(), QStringLiteral("往来单位选择"));
                QCOMPARE(w.tvClass->toolTip(), QStringLiteral("右键可进行类别的操作：新增、修改等"));
                QCOMPARE(listed(w.DBGrid, "CUSCODE"), (QStringList{"K1", "K2", "K4"}));
                w.tvClass->setCurrentItem(nodeNamed(w.tvClass, "客户"));
                QCOMPARE(listed(w.DBGrid, "CUSCODE"), (QStringList{"K1", "K4"}));
                search(w.edtKey, QStringLiteral("O'B"));
                QCOMPARE(listed(w.DBGrid, "CUSCODE"), QStringList{"K2"});
                search(w.edtKey, QStringLiteral("不存在"));
                // 选择 on an empty result warns. That is the only message of this test, which the
                // final count checks.
                w.btnSelect->click();
                QCOMPARE(prompts->last().text, QStringLiteral("没有客户信息。"));
                search(w.edtKey, QStringLiteral("%"));
                QCOMPARE(listed(w.DBGrid, "CUSCODE"), QStringList{"K2"});
            }();
            // A double-click on the current row chooses it, and the partner's name, address,
            // contact and phone come back.
            w.DBGrid->doubleClicked(w.DBGrid->currentIndex());
            return 0;
        };
        pickers::PickedPartner p;
        QVERIFY(TfrmSelectCustom::pick(nullptr, p));
        QCOMPARE(p.code, QStringLiteral("K2"));
        QCOMPARE(p.name, QStringLiteral("O'Brien商行"));
        QCOMPARE(p.addr, QStringLiteral("西街%2号"));
        QCOMPARE(p.man, QStringLiteral("李四"));
        QCOMPARE(p.phone, QStringLiteral("555"));
        QCOMPARE(prompts->messages().size(), 1);
    }

    void employeePicker() {
        // 仓储部 lists only 李四. "_" matches nothing because it is taken literally, so 选择 warns. ZS
        // then finds 张三.
        dialogs->on<TfrmSelectEmp>() = [&](TfrmSelectEmp& w) {
            w.show();
            [&] {
                QCOMPARE(w.windowTitle(), QStringLiteral("员工选择"));
                QCOMPARE(listed(w.DBGrid, "EMPCODE"), (QStringList{"E1", "E2"}));
                w.tvClass->setCurrentItem(nodeNamed(w.tvClass, "仓储部"));
                QCOMPARE(listed(w.DBGrid, "EMPNAME"), QStringList{"李四"});
                search(w.edtKey, QStringLiteral("_"));
                w.btnSelect->click();
                QCOMPARE(prompts->last().text, QStringLiteral("没有职员信息。"));
                search(w.edtKey, QStringLiteral("ZS"));
                QCOMPARE(listed(w.DBGrid, "EMPNAME"), QStringList{"张三"});
                // The focus is put back in the grid before Enter, because the search had moved it
                // to the box.
                w.DBGrid->setFocus();
            }();
            QTest::keyClick(w.DBGrid, Qt::Key_Return);
            return 0;
        };
        QString code, name;
        QVERIFY(TfrmSelectEmp::pick(nullptr, code, name));
        QCOMPARE(code, QStringLiteral("E1"));
        QCOMPARE(name, QStringLiteral("张三"));
        // 关闭 returns false.
        dialogs->on<TfrmSelectEmp>() = [&](TfrmSelectEmp& w) {
            w.btnClose->click();
            return 0;
        };
        QVERIFY(!TfrmSelectEmp::pick(nullptr, code, name));
    }

    // ------------------------------------------------------------------ source bills

    void sourceBillPicker() {
        dialogs->on<TfrmSelectDBill>() = [&](TfrmSelectDBill& w) {
            [&] {
                QCOMPARE(w.windowTitle(), QStringLiteral("单据选择"));
                // The window opens maximised on this month, from its first day to its last.
                QVERIFY(w.windowState() & Qt::WindowMaximized);
                QCOMPARE(w.dtpBegin->date(), thisMonth);
                QCOMPARE(w.dtpEnd->date(), cl::LastDayOfMonth(thisMonth));
                // Inbound bills of this month, audited or not; not last month's, not outbound ones.
                QCOMPARE(listed(w.DBGrid1, "BILLCODE"), (QStringList{"RK.1", "RK.4", "RK.2"}));
                QCOMPARE(listed(w.DBGrid2, "SPCODE"), (QStringList{"P1", "P3", "P2"}));
                // 确定 with no line ticked asks for a selection.
                w.btnOK->click();
                QCOMPARE(prompts->last().text, QStringLiteral("请选择商品明细。"));
                selectRow(w.DBGrid1, "BILLCODE", "RK.2");
                // The clicked signal is emitted by hand so the lines grid reloads for the current
                // bill: RK.2 has only P1.
                w.DBGrid1->clicked(w.DBGrid1->currentIndex());
                QCOMPARE(listed(w.DBGrid2, "SPCODE"), QStringList{"P1"});
                selectRow(w.DBGrid1, "BILLCODE", "RK.1");
                w.DBGrid1->clicked(w.DBGrid1->currentIndex());
                w.btnAll->click();
                QCOMPARE(w.DBGrid2->dataModel()->checkedCount(), 3);
                w.btnNone->click();
                QCOMPARE(w.DBGrid2->dataModel()->checkedCount(), 0);
                // Rows 2 (P2) and 0 (P1) are ticked after 全选 and 全不选. The lines come back in list
                // order, P1 and then P2.
                w.DBGrid2->dataModel()->setChecked(2, true);
                w.DBGrid2->dataModel()->setChecked(0, true);
            }();
            // A double-click on the bill chooses it with its ticked lines: price 12.5 × quantity 2
            // gives money 25, and the note comes back trimmed.
            w.DBGrid1->doubleClicked(w.DBGrid1->currentIndex());
            return 0;
        };
        SourceBillPick s = TfrmSelectDBill::pick(nullptr, "RK");
        QVERIFY(s.chosen);
        QCOMPARE(s.billCode, QStringLiteral("RK.1"));
        QCOMPARE(s.lines.size(), 2);
        QCOMPARE(s.lines[0].code, QStringLiteral("P1"));
        QCOMPARE(s.lines[1].code, QStringLiteral("P2"));
        QCOMPARE(s.lines[0].price->toString(), QStringLiteral("12.5000"));
        QCOMPARE(s.lines[0].qty->toString(), QStringLiteral("2.0000"));
        QCOMPARE(s.lines[0].money->toString(), QStringLiteral("25.0000"));
        QCOMPARE(s.lines[0].inPrice->toString(), QStringLiteral("4.5000"));
        QCOMPARE(s.lines[0].note, QStringLiteral("行备注"));
        QCOMPARE(cltest::messageTexts(*prompts), QStringList{"请选择商品明细。"});
        // Each of the two grids stores its own layout file.
        QVERIFY(QFile::exists(session->program().path() + "GridDB/frmSelectDBill.db"));
        QVERIFY(QFile::exists(session->program().path() + "GridDB/frmSelectDBill_2.db"));

        // A period without bills: nothing to choose from.
        prompts->clear();
        dialogs->on<TfrmSelectDBill>() = [&](TfrmSelectDBill& w) {
            [&] {
                // For CK only CK.1 is listed. In a 2001 period there are no bills, so the lines
                // grid is closed, and 全选 with 确定 together give a single message.
                QCOMPARE(listed(w.DBGrid1, "BILLCODE"), QStringList{"CK.1"});
                w.dtpBegin->setDate(QDate(2001, 1, 1));
                w.dtpEnd->setDate(QDate(2001, 1, 31));
                w.btnQuery->click();
                QCOMPARE(w.DBGrid1->dataModel()->rowCount(), 0);
                QVERIFY(!w.DBGrid2->isOpen());
                w.btnAll->click();
                w.btnOK->click();
            }();
            w.reject();
            return 0;
        };
        QVERIFY(!TfrmSelectDBill::pick(nullptr, "CK").chosen);
        QCOMPARE(cltest::messageTexts(*prompts), QStringList{"没有单据信息。"});
    }

    // ------------------------------------------------------------------ recent prices

    void recentPriceWindow() {
        dialogs->on<TfrmQueryPrice>() = [&](TfrmQueryPrice& w) {
            [&] {
                // The window opens as a tool window on a period starting this month.
                QCOMPARE(w.windowTitle(), QStringLiteral("近期价格比较"));
                QVERIFY(w.windowFlags() & Qt::Tool);
                QCOMPARE(w.dtp1->date(), thisMonth);
                // This month's inbound bills with K1 for P1, newest first; not last month's, not
                // outbound, not another partner's.
                QCOMPARE(listed(w.DBGrid, "BILLCODE"), (QStringList{"RK.2", "RK.1"}));
                QCOMPARE(w.DBGrid->caption(w.DBGrid->columnOf("SPPRICE")), QStringLiteral("单价"));
                w.dtp1->setDate(lastMonth);
                w.btnQuery->click();
                QCOMPARE(listed(w.DBGrid, "BILLCODE"), (QStringList{"RK.2", "RK.1", "RK.3"}));
                selectRow(w.DBGrid, "BILLCODE", "RK.1");
            }();
            w.btnSelect->click();
            return 0;
        };
        // The chosen RK.1 price comes back as plain text, 12.5.
        QCOMPARE(TfrmQueryPrice::pick(nullptr, "RK", "P1", "K1"), QStringLiteral("12.5"));

        // Nothing in the period: the window says so and stays open.
        dialogs->on<TfrmQueryPrice>() = [&](TfrmQueryPrice& w) {
            // CK.1 holds only P1, so for P3 the list is empty. 选择 gives a notice and leaves the
            // dialog open with no result and no price.
            [&] {
                QCOMPARE(w.DBGrid->dataModel()->rowCount(), 0);
                w.btnSelect->click();
                QCOMPARE(prompts->last().kind, Kind::Notice);
                QCOMPARE(prompts->last().text, QStringLiteral("没有数据可选择。"));
                QCOMPARE(w.result(), 0);
                QVERIFY(w.FstrPrice.isEmpty());
            }();
            w.reject();
            return 0;
        };
        QVERIFY(TfrmQueryPrice::pick(nullptr, "CK", "P3", "K1").isEmpty());
    }
};

// Builds the application and runs the private slots as tests, with init and cleanup around each
// one.
QTEST_MAIN(TstPickers)
#include "tst_pickers.moc"
