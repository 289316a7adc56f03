// The product store on a real account set: list conditions, the edit dialog's checks and writes,
// the code change, deletes and the batch operations of the product page.
#include "core/IMCode.h"
#include "core/IniFile.h"
#include "core/ScriptedPrompter.h"
#include "data/stores/Products.h"
#include "support/Session.h"

#include <QtTest>

using namespace cl;

namespace {

// Name of the account set that init opens a new cltest::Session on before each test function.
const QString kSet = QStringLiteral("商品测试");

using Pairs = QVector<QPair<int, int>>;

// Shorthand that turns a column value into text for QCOMPARE.
QString s(const QVariant& v) {
    return v.toString();
}
// Renders NULL as the word null so a missing amount never compares equal to a zero; other values
// use Decimal's text, which has four places in these tests.
QString decText(const QVariant& v) {
    return v.isNull() ? QStringLiteral("null") : v.value<Decimal>().toString();
}

} // namespace

// Qt Test fixture for the product store: init gives every test a new session with class 1 in
// place, and the helpers below seed rows the store itself would not write.
class TstProducts : public QObject {
    Q_OBJECT

    std::unique_ptr<cltest::Session> session;
    // The scripted prompter records messages; addWithAutomaticCode asserts at its end that nothing
    // was shown through it.
    std::unique_ptr<ScriptedPrompter> prompts;

    // Runs raw SQL with named parameters through the session, for seeding and for forcing column
    // values.
    void exec(const QString& sql, const QVariantMap& params = {}) { session->exec(sql, params); }
    // Returns the single value a query yields; used to read one column of one row.
    QVariant scalar(const QString& sql, const QVariantMap& params = {}) {
        return session->scalar(sql, params);
    }
    // Wraps the session's row count for COUNT(*) queries.
    int count(const QString& sql, const QVariantMap& params = {}) { return session->count(sql, params); }
    // Inserts a class and returns MAX(ID) as its id, which holds because each new class takes a
    // higher id than those before it.
    int addClass(int parent, const QString& name) {
        exec("INSERT INTO ZLSPCLASS (PARENTID, CLASSNAME) VALUES (:p, :n)", {{"p", parent}, {"n", name}});
        return scalar("SELECT MAX(ID) FROM ZLSPCLASS").toInt();
    }
    // A product row written directly, as an import or an older version would have left it.
    void addRaw(const QString& code, const QString& name, int classId = 0, bool state = true) {
        // Bypasses the store: limits are zero, initials come from imCodeOf on the name, and no
        // operator or dates are written.
        exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, CLASSID, SPSTATE, IMCODE, SPHI, SPLOW) "
             "VALUES (:c, :n, :k, :s, :i, 0, 0)",
             {{"c", code}, {"n", name}, {"k", classId}, {"s", state}, {"i", imCodeOf(name)}});
    }
    // Collects SPCODE of every row in the row set's order, so listing order is part of each
    // comparison.
    static QStringList codes(const db::RowSet& rs) {
        QStringList out;
        for (int i = 0; i < rs.rows.size(); ++i)
            out << rs.value(i, "SPCODE").toString();
        return out;
    }
    // Builds an input that passes the checks, in class 1 from init and in use; the prices and
    // limits are left blank.
    ProductInput input(const QString& code, const QString& name) {
        ProductInput in;
        in.code = code;
        in.name = name;
        in.classText = QStringLiteral("1)五金");
        in.state = sptext::StateInUse;
        return in;
    }

private Q_SLOTS:
    // The first class must get id 1, because input() sends the class as 1)五金 and the store takes
    // the id from before the parenthesis.
    void init() {
        prompts.reset(new ScriptedPrompter);
        session = std::make_unique<cltest::Session>(kSet);
        QVERIFY2(session->connected().ok(), qPrintable(session->connected().message));
        session->dm().userName = QStringLiteral("张三");
        QCOMPARE(addClass(0, "五金"), 1);
    }
    // Releases the session before the prompter, the reverse of the order init built them in.
    void cleanup() {
        session.reset();
        prompts.reset();
    }

    // Each pair is a class id and its parent. From class 1 the walk takes children in pair order
    // and goes down before moving on: 2, then 3 under 2, then 5 and 6 under 5.
    void classSubtreeIsDepthFirst_data() {
        QTest::addColumn<Pairs>("pairs");
        QTest::addColumn<int>("start");
        QTest::addColumn<QVector<int>>("expected");
        const Pairs tree{{1, 0}, {2, 1}, {3, 2}, {4, 0}, {5, 1}, {6, 5}};
        QTest::newRow("root class") << tree << 1 << QVector<int>{1, 2, 3, 5, 6};
        QTest::newRow("leaf") << tree << 3 << QVector<int>{3};
        // An id that is in no pair still comes back as its own one-element subtree.
        QTest::newRow("unknown class") << tree << 99 << QVector<int>{99};
        // A cycle between two classes ends after each has been visited once, and a class that
        // names itself as parent is not repeated.
        QTest::newRow("cycle ends") << Pairs{{1, 2}, {2, 1}} << 1 << QVector<int>{1, 2};
        QTest::newRow("own parent") << Pairs{{1, 1}, {2, 1}} << 1 << QVector<int>{1, 2};
    }
    void classSubtreeIsDepthFirst() {
        QFETCH(Pairs, pairs);
        QFETCH(int, start);
        QFETCH(QVector<int>, expected);
        // The same helper decides which class ids a class filter in the product list takes in.
        QCOMPARE(masterdata::classSubtree(pairs, start), expected);
    }

    void listFollowsClassTreeStateAndSearch() {
        // a1, a1x and a2 sit in the subtree of class 1, while b is a separate root, so the filters
        // below can tell a subtree from the whole table.
        const int a1 = addClass(1, "扳手");
        const int a1x = addClass(a1, "活动扳手");
        const int b = addClass(0, "电料");
        const int a2 = addClass(1, "螺丝");
        addRaw("P1", "五金总类", 1);
        addRaw("P2", "扳手", a1);
        // P3 is the only disabled product, so the hide-disabled flag drops exactly it.
        addRaw("P3", "活动扳手", a1x, false);
        addRaw("P4", "电线", b);
        addRaw("P5", "O'Brien螺丝", a2);
        ProductStore store(session->dm());

        // The second list argument hides disabled products.
        QCOMPARE(codes(store.list(ListCondition::all(), false)), (QStringList{"P1", "P2", "P3", "P4", "P5"}));
        QCOMPARE(codes(store.list(ListCondition::all(), true)), (QStringList{"P1", "P2", "P4", "P5"}));
        // Class 1 takes in its whole subtree, grandchild a1x included, but not b.
        QCOMPARE(codes(store.list(ListCondition::ofClass(1), false)), (QStringList{"P1", "P2", "P3", "P5"}));
        QCOMPARE(codes(store.list(ListCondition::ofClass(1), true)), (QStringList{"P1", "P2", "P5"}));
        QCOMPARE(codes(store.list(ListCondition::ofClass(a1), false)), (QStringList{"P2", "P3"}));
        QCOMPARE(codes(store.list(ListCondition::ofClass(b), false)), (QStringList{"P4"}));

        struct Case {
            const char* field;
            QString key;
            bool exact;
            QStringList expected;
        };
        const Case cases[] = {
            {"SpName", "扳手", false, {"P2", "P3"}},
            {"SpName", "扳手", true, {"P2"}},
            {"spname", "O'Brien", false, {"P5"}},  // a quote is found literally
            {"SpName", "x' OR '1'='1", false, {}}, // and never changes the statement
            {"IMCode", "bs", false, {"P2", "P3"}}, // pinyin initials in either case
            {"IMCode", " HDBS ", true, {"P3"}},
            {"SpCode", "p2", true, {"P2"}}, // codes in either case
            {"SpCode", "p5", false, {"P5"}},
            {"spname", "o'brien", false, {"P5"}},
            {"SpCode", "", true, {"P1", "P2", "P3", "P4", "P5"}}, // empty key: all rows
        };
        // For each key that is not blank, the statement text must not contain it, so the key goes
        // to the database only as a bound value; the same condition is then run to check the rows.
        for (const Case& c : cases) {
            const db::Select sql = store.listQuery(ListCondition::search(c.field, c.key, c.exact), false);
            if (!c.key.trimmed().isEmpty())
                QVERIFY2(!sql.sql().contains(c.key.trimmed()), qPrintable(sql.sql()));
            QCOMPARE(codes(store.list(ListCondition::search(c.field, c.key, c.exact), false)), c.expected);
        }
        // A search and the hide-disabled flag combine: the disabled P3 drops out of the 扳手 match.
        QCOMPARE(codes(store.list(ListCondition::search("SpName", "扳手", false), true)), QStringList{"P2"});
        // Only the page's own columns may be searched.
        QVERIFY_THROWS_EXCEPTION(
            db::DbError, store.listQuery(ListCondition::search("SpName=SpName OR 1", "x", true), false));
        // Both a field that is an expression and a real column that the page does not list are
        // refused with db::DbError before any SQL runs.
        QVERIFY_THROWS_EXCEPTION(db::DbError,
                                 store.listQuery(ListCondition::search("OPERMAN", "x", true), false));
    }

    // A condition built by a window keeps its bound values and gets the disabled filter and the
    // order; a blank one lists all; anything but a WHERE clause is refused.
    void listWithWindowCondition() {
        // B1 is disabled and holds a quote in its name; C1 is outside class 1.
        addRaw("B2", "乙", 1);
        addRaw("B1", "O'甲", 1, false);
        addRaw("C1", "丙", 0);
        ProductStore store(session->dm());
        // Runs a built statement with its own bound values and lists the codes, the way the window
        // would use it.
        auto run = [&](const db::Select& t) {
            db::Query q(session->dm().conn());
            q.exec(t.sql(), t.params());
            return codes(q.fetchAll());
        };
        // The bound pattern holds a quote; it reaches the database only as a value of p1.
        const QVariantMap key{{"p1", QStringLiteral("%O'%")}};
        QCOMPARE(run(store.listQuery(" WHERE SpName LIKE :p1", key, false)), QStringList{"B1"});
        // The hide-disabled flag drops B1, the only match, leaving nothing.
        QCOMPARE(run(store.listQuery(" WHERE SpName LIKE :p1", key, true)), QStringList{});
        QCOMPARE(run(store.listQuery(" WHERE CLASSID=1", {}, false)), (QStringList{"B1", "B2"}));
        // The disabled filter holds for the whole condition, an OR in it included.
        QCOMPARE(run(store.listQuery(" where SpName LIKE :p1 OR CLASSID=0", key, true)), QStringList{"C1"});
        // A condition of only spaces lists everything, drops the bound values handed in, and
        // builds the same SQL as ListCondition::all.
        const db::Select all = store.listQuery("  ", key, true);
        QVERIFY(all.params().isEmpty());
        QCOMPARE(run(all), (QStringList{"B2", "C1"}));
        QCOMPARE(all.sql(), store.listQuery(ListCondition::all(), true).sql());
        // Refused: a condition without the WHERE keyword, one that starts with another clause, a
        // bare WHERE, and a word that only begins with WHERE.
        for (const char* bad : {"SpName LIKE :p1", " ORDER BY SPCODE", "WHERE", " WHEREAS x=1"})
            QVERIFY_THROWS_EXCEPTION(db::DbError, store.listQuery(QString::fromUtf8(bad), key, false));
    }

    void classFilterOverManyClasses() {
        // More sub-classes than one IN list may hold.
        db::Query q(session->dm().conn());
        // Writes classes 2 to 1700 straight to the table, bypassing the store.
        q.prepare("INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (:id, :p, 'c')");
        QVector<QVector<QVariant>> rows;
        for (int id = 2; id <= 1700; ++id)
            rows.append({id, id == 2 ? 1 : id - 1 - (id % 2)});
        q.execBatch(rows);
        // DEEP sits in the last class of the chain and OTHER outside it, in class 0.
        addRaw("DEEP", "深", 1700);
        addRaw("OTHER", "外", 0);
        ProductStore store(session->dm());
        const db::Select sql = store.listQuery(ListCondition::ofClass(1), false);
        // The filter binds one value per class of the subtree, class 1 and the 1699 below it, and
        // the list still finds only DEEP.
        QCOMPARE(sql.params().size(), 1700);
        QCOMPARE(codes(store.list(ListCondition::ofClass(1), false)), QStringList{"DEEP"});
    }

    void addWithAutomaticCode() {
        ProductStore store(session->dm());
        // A price format with two places and a count format with none; the stored values below are
        // rounded to them.
        session->dm().settings().priceSet = "0.00";
        session->dm().settings().countSet = "0.";
        // Disabled state, padded name and a typed code that automatic codes will replace.
        ProductInput in = input("S99999", "  活动扳手 ");
        // 1.235 is rounded to 1.24 by the price format, stored as 1.2400; the upper limit 2.6 is
        // rounded to 3 by the count format; the blank lower limit becomes zero.
        in.inPrice = "1.235";
        in.outPrice = "2";
        in.upper = "2.6";
        in.state = sptext::StateDisabled;
        WriteResult r = store.insert(in, true);
        QVERIFY2(r.done, qPrintable(r.message.text));
        QCOMPARE(r.code, QString("S00001")); // drawn at insert, not the code shown
        // Another user saves the next number after this dialog showed it.
        const QString shown = store.freshCode();
        QCOMPARE(shown, QString("S00002"));
        addRaw(shown, "别人的");
        r = store.insert(input(shown, "螺丝"), true);
        QCOMPARE(r.code, QString("S00003"));

        const db::RowSet rs =
            db::Query::select(session->dm().conn(), "SELECT * FROM ZLSPINFO WHERE SPCODE='S00001'");
        QCOMPARE(s(rs.value(0, "SPNAME")), QString("活动扳手"));
        QCOMPARE(s(rs.value(0, "IMCODE")), QString("HDBS"));
        QCOMPARE(s(rs.value(0, "OPERMAN")), QString("张三"));
        QCOMPARE(rs.value(0, "CLASSID").toInt(), 1);
        QCOMPARE(rs.value(0, "SPSTATE").toBool(), false);
        QCOMPARE(decText(rs.value(0, "SPINPRICE")), QString("1.2400"));
        QCOMPARE(decText(rs.value(0, "SPOUTPRICE")), QString("2.0000"));
        QCOMPARE(decText(rs.value(0, "SPHI")), QString("3.0000"));
        QCOMPARE(decText(rs.value(0, "SPLOW")), QString("0.0000"));
        // The creation time is stored as text in this format, and on insert the last-change time
        // equals it.
        QVERIFY(QDateTime::fromString(s(rs.value(0, "INPUTDATE")), "yyyy-MM-dd hh:mm:ss").isValid());
        QCOMPARE(rs.value(0, "LASTDATE"), rs.value(0, "INPUTDATE"));

        // A typed code is stored trimmed; a second insert of it is refused by the database.
        r = store.insert(input(" M-1 ", "手工"), false);
        QCOMPARE(r.code, QString("M-1"));
        r = store.insert(input("M-1", "手工"), false);
        QVERIFY(!r.done);
        QCOMPARE(r.message.kind, Outcome::Warn);
        QVERIFY2(r.message.text.startsWith("提示："), qPrintable(r.message.text));
        // A code over 50 characters is refused with the 提示： prefix before anything is written.
        r = store.insert(input(QString(51, 'X'), "长"), false);
        QCOMPARE(r.message.text, QString("提示：商品编码不能超过50个字符。"));
        // A price that is not a number refuses the insert; the row count of 4 is S00001, the raw
        // S00002, S00003 and M-1.
        r = store.insert(
            [&] {
                auto i = input("N1", "坏价");
                i.inPrice = "1.2.3";
                return i;
            }(),
            false);
        QVERIFY(!r.done);
        QCOMPARE(count("SELECT COUNT(*) FROM ZLSPINFO"), 4);

        // Both switches change the session settings and write 0 or 1 under SysSet in the ini file.
        store.setAutoCode(false);
        QVERIFY(!session->dm().settings().autoSpCode);
        QCOMPARE(session->dm().ini().readString("SysSet", "AutoSpCode"), QString("0"));
        store.setHideDisabled(true);
        QVERIFY(session->dm().settings().spState);
        QCOMPARE(session->dm().ini().readString("SysSet", "SpState"), QString("1"));
        // None of the writes above showed a message through the prompter.
        QCOMPARE(prompts->messages().size(), 0);
    }

    void checkInputInOrder() {
        ProductStore store(session->dm());
        // S1 gets a model of 12mm so that the duplicate-model case has a row to clash with.
        addRaw("S1", "扳手");
        exec("UPDATE ZLSPINFO SET SPKG='12mm'");
        // sameName and sameKg go into the settings: when on, a product may not share its name or
        // its model with another.
        struct Case {
            const char* name;
            std::function<void(ProductInput&)> change;
            bool adding;
            bool sameName, sameKg;
            QString warning;
            InputField field;
        };
        // The duplicate-code warning is longer than the other warnings, so it is built once and
        // shared.
        const QString dupCode =
            QStringLiteral("注：商品编号具有唯一性，不能重复。系统已存在了相同的商品资料编码，请重新录入。");
        // Cases that blank more than one field show the check order: code, name, class, state,
        // then duplicates and lengths.
        const Case cases[] = {
            {"code blank", [](ProductInput& i) { i.code = "  "; }, true, false, false, "商品编码不能为空。",
             InputField::Code},
            {"name blank",
             [](ProductInput& i) {
                 i.name = " ";
                 i.classText.clear();
             },
             true, false, false, "商品名称不能为空。", InputField::Name},
            {"class blank",
             [](ProductInput& i) {
                 i.classText = " ";
                 i.state.clear();
             },
             true, false, false, "该商品所属类别不能为空。", InputField::Class},
            {"state blank", [](ProductInput& i) { i.state = ""; }, true, false, false, "使用状态不能为空。",
             InputField::State},
            {"code exists", [](ProductInput& i) { i.code = " S1 "; }, true, false, false, dupCode,
             InputField::Code},
            {"code exists, editing",
             [](ProductInput& i) {
                 // When editing, the stored S1 with its own name passes even with both duplicate
                 // flags on.
                 i.code = "S1";
                 i.name = "扳手";
             },
             false,
             true,
             true,
             {},
             InputField::None},
            {"same name allowed",
             [](ProductInput& i) { i.name = "扳手"; },
             true,
             false,
             false,
             {},
             InputField::None},
            {"same name refused", [](ProductInput& i) { i.name = " 扳手"; }, true, true, false,
             "已存在相同商品名称， 不能录入。", InputField::Name},
            {"same model refused", [](ProductInput& i) { i.model = "12mm"; }, true, false, true,
             "已存在相同商品规格， 不能录入。", InputField::Model},
            {"blank model never clashes",
             [](ProductInput& i) { i.model = " "; },
             true,
             false,
             true,
             {},
             InputField::None},
            {"code too long", [](ProductInput& i) { i.code = QString(51, 'c'); }, true, false, false,
             "商品编码不能超过50个字符。", InputField::Code},
            {"name wider than a stock row", [](ProductInput& i) { i.name = QString(501, QChar(0x4E00)); },
             false, false, false, "商品名称不能超过500个字符。", InputField::Name},
        };
        // Every case starts from a new valid S2 input.
        for (const Case& c : cases) {
            // The flags are set for each case, so one case's setting never carries into the next.
            session->dm().settings().sameSpName = c.sameName;
            session->dm().settings().sameSpKg = c.sameKg;
            ProductInput in = input("S2", "螺丝");
            c.change(in);
            const InputCheck check = store.checkInput(in, c.adding);
            QVERIFY2(check.warning == c.warning, c.name);
            QVERIFY2(check.field == c.field, c.name);
        }

        // With three price places and a count format with none, checkInput fills the blank fields
        // of the input it is given.
        session->dm().settings().priceSet = "0.000";
        session->dm().settings().countSet = "0.";
        ProductInput in = input("S2", "螺丝");
        in.outPrice = "5";
        in.state = sptext::StateDisabled;
        const InputCheck check = store.checkInput(in, true);
        // The input passes, but the disabled state asks for a confirmation.
        QVERIFY(!check.refused());
        QCOMPARE(check.question,
                 QString("是否真的要停用该商品资料？停用后将不能在业务单据中使用本商品资料，继续吗？"));
        // The blank purchase price is filled with a zero in price format; the typed sale price is
        // left as typed; the blank limits become 0 in count format.
        QCOMPARE(in.inPrice, QString("0.000"));
        QCOMPARE(in.outPrice, QString("5"));
        QCOMPARE(in.upper, QString("0"));
        QCOMPARE(in.lower, QString("0"));
        in.state = sptext::StateInUse;
        // An in-use product saves without a question.
        QVERIFY(store.checkInput(in, true).question.isEmpty());
    }

    // The edit dialog saves its texts back: a value with more places than the display format
    // must come into them whole, or opening and saving a product would cut its prices.
    void editKeepsEveryStoredPlace() {
        ProductStore store(session->dm());
        QVERIFY(store.insert(input("S1", "扳手"), false).done);
        // These values have more places than the display formats, or fewer, as 7 has.
        exec("UPDATE ZLSPINFO SET SPINPRICE=1.2345, SPOUTPRICE=7, SPHI=2.5, SPLOW=0.125 WHERE SPCODE='S1'");
        std::optional<ProductInput> in = store.loadForEdit("S1");
        QVERIFY(in);
        // The text of zero in the price format; dropping its first character leaves its decimal
        // part, so with a format giving 0.00 the stored 7 reads 7.00.
        const QString zeroPrice = Decimal().format(session->dm().priceFormat());
        // Places beyond the format are kept: 1.2345 comes into the dialog whole instead of being
        // rounded.
        QCOMPARE(in->inPrice, QString("1.2345"));
        QCOMPARE(in->outPrice, QString("7") + zeroPrice.mid(1));
        QCOMPARE(in->upper, QString("2.5"));
        QCOMPARE(in->lower, QString("0.125"));
        // Saving the loaded texts unchanged must write back the same values, so the rows below
        // still hold all their places.
        QVERIFY(store.update("S1", *in).done);
        const db::RowSet rs = db::Query::select(session->dm().conn(), "SELECT * FROM ZLSPINFO WHERE SPCODE='S1'");
        QCOMPARE(decText(rs.value(0, "SPINPRICE")), QString("1.2345"));
        QCOMPARE(decText(rs.value(0, "SPHI")), QString("2.5000"));
        QCOMPARE(decText(rs.value(0, "SPLOW")), QString("0.1250"));
    }

    void editUpdatesStockRows() {
        ProductStore store(session->dm());
        // A child class of class 1 that the edit will move the product into.
        const int cls = addClass(1, "扳手");
        QVERIFY(store.insert(input("S1", "扳手"), false).done);
        addRaw("S2", "别的");
        // An old creation time, so the update's handling of both times can be seen.
        exec("UPDATE ZLSPINFO SET INPUTDATE='2020-01-01 08:00:00'");
        for (const char* sql :
             {"INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY) VALUES ('一仓', 'S1', '扳手', 3)",
              "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY) VALUES ('二仓', 'S1', '扳手', 4)",
              "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY) VALUES ('一仓', 'S2', '别的', 5)"})
            exec(sql);

        // Two stock rows of S1 in different warehouses and one of S2; only S1's rows should
        // change.
        std::optional<ProductInput> in = store.loadForEdit("S1");
        QVERIFY(in);
        QCOMPARE(in->classText, QString("1)五金"));
        QCOMPARE(in->state, sptext::StateInUse);
        // A stored zero purchase price comes into the dialog in price format.
        QCOMPARE(in->inPrice, Decimal().format(session->dm().priceFormat()));
        in->name = "活动扳手 ";
        in->model = "12寸";
        in->unit = "把";
        in->barcode = "690123";
        in->brand = "长城";
        in->color = "银";
        // The class is sent as id)name, the same form loadForEdit returns.
        in->classText = QString::number(cls) + ")扳手";
        WriteResult r = store.update("S1", *in);
        QVERIFY2(r.done, qPrintable(r.message.text));
        // Both stock rows of S1 take the trimmed name and each description field, while their
        // quantities stay as they were.
        db::RowSet rs = db::Query::select(session->dm().conn(), "SELECT * FROM STOCKINFO WHERE SPCODE='S1'");
        QCOMPARE(rs.rows.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(s(rs.value(i, "SPNAME")), QString("活动扳手"));
            QCOMPARE(s(rs.value(i, "SPKG")), QString("12寸"));
            QCOMPARE(s(rs.value(i, "SPDW")), QString("把"));
            QCOMPARE(s(rs.value(i, "SPSN")), QString("690123"));
            QCOMPARE(s(rs.value(i, "SPPINPAI")), QString("长城"));
            QCOMPARE(s(rs.value(i, "SPCOLOR")), QString("银"));
            QCOMPARE(decText(rs.value(i, "SPQTY")), QString(i == 0 ? "3.0000" : "4.0000"));
        }
        // The stock row of the other product is not touched.
        QCOMPARE(s(scalar("SELECT SPNAME FROM STOCKINFO WHERE SPCODE='S2'")), QString("别的"));
        rs = db::Query::select(session->dm().conn(), "SELECT * FROM ZLSPINFO WHERE SPCODE='S1'");
        QCOMPARE(s(rs.value(0, "IMCODE")), QString("HDBS"));
        QCOMPARE(rs.value(0, "CLASSID").toInt(), cls);
        // The creation time is kept while the last-change time moves on.
        QCOMPARE(s(rs.value(0, "INPUTDATE")), QString("2020-01-01 08:00:00"));
        QVERIFY(s(rs.value(0, "LASTDATE")) != "2020-01-01 08:00:00");

        // A stock row that cannot take the description leaves the product unchanged as well.
        in->name = "又改了";
        // A model of 501 characters, more than the stock row's column holds.
        in->model = QString(501, QChar(0x4E00)); // wider than the stock row's column
        r = store.update("S1", *in);
        QVERIFY(!r.done);
        QVERIFY(r.message.text.startsWith("提示："));
        // The product row still has the previous name: the failed stock write did not leave a
        // changed product behind.
        QCOMPARE(s(scalar("SELECT SPNAME FROM ZLSPINFO WHERE SPCODE='S1'")), QString("活动扳手"));
        // A product deleted meanwhile is reported, not silently skipped.
        r = store.update("GONE", *in);
        QVERIFY(!r.done);
        QCOMPARE(r.message.kind, Outcome::Warn);
    }

    void codeChangeMovesEveryReference() {
        ProductStore store(session->dm());
        addRaw("S1", "扳手");
        addRaw("S9", "已有");
        // Two bill lines of S1 in each of the three detail tables, plus two stock rows and the
        // product row: nine references in all.
        const char* tables[] = {"BUSBILL_2", "DBBILL_2", "PDBILL_2"};
        for (const char* t : tables)
            for (int sh = 1; sh <= 2; ++sh)
                exec(QString("INSERT INTO %1 (BILLCODE, SH, SPCODE) VALUES ('B1', %2, 'S1')").arg(t).arg(sh));
        // One bill line of S9, which with its product row gives S9 two references that must not
        // move.
        exec("INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE) VALUES ('B2', 1, 'S9')");
        exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('一仓', 'S1', 1)");
        exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('二仓', 'S1', 2)");
        // Counts the rows that name a code across all five tables the change has to move.
        auto refs = [&](const QString& code) {
            int n = 0;
            for (const char* t : {"BUSBILL_2", "DBBILL_2", "PDBILL_2", "STOCKINFO", "ZLSPINFO"})
                n += count(QString("SELECT COUNT(*) FROM %1 WHERE SPCODE=:c").arg(t), {{"c", code}});
            return n;
        };
        QCOMPARE(refs("S1"), 9);

        // Refusals write nothing.
        struct Refusal {
            QString answer;
            QString text;
        };
        // Each refusal gives an answer and the message expected; a blank answer is refused with no
        // message at all.
        const Refusal refusals[] = {
            {"  ", {}},
            {" S9 ", "系统已存在该编码，请输入另一个。"},
            {QString(51, 'n'), "商品编码不能超过50个字符。"},
        };
        // After each refusal every one of the nine references still names S1.
        for (const Refusal& c : refusals) {
            const WriteResult r = store.changeCode("S1", c.answer);
            QVERIFY(!r.done);
            QCOMPARE(r.message.text, c.text);
            QCOMPARE(refs("S1"), 9);
        }
        QCOMPARE(refs("S9"), 2);

        // A stock row already holding the new code in the same warehouse: all or nothing.
        exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('二仓', 'N1', 7)");
        WriteResult r = store.changeCode("S1", "N1");
        QVERIFY(!r.done);
        QCOMPARE(r.message.kind, Outcome::Info);
        QVERIFY2(r.message.text.startsWith("错误："), qPrintable(r.message.text));
        QCOMPARE(refs("S1"), 9);
        exec("DELETE FROM STOCKINFO WHERE SPCODE='N1'");

        // The new code is trimmed and may hold a quote; all nine references move and S9 keeps its
        // two.
        r = store.changeCode("S1", " N'1 ");
        QVERIFY2(r.done, qPrintable(r.message.text));
        QCOMPARE(r.code, QString("N'1"));
        QCOMPARE(r.message.text, QString("编码修改成功，刷新商品资料窗口将会看到已修改的编码。"));
        QCOMPARE(refs("S1"), 0);
        QCOMPARE(refs("N'1"), 9);
        QCOMPARE(refs("S9"), 2);
    }

    void deleteChecksUse() {
        ProductStore store(session->dm());
        // Each product gets one reference in a different table, so each table alone is shown to
        // block a delete.
        const char* tables[] = {"BUSBILL_2", "PDBILL_2", "DBBILL_2", "STOCKINFO"};
        // U0 to U2 get a bill line, U3 only a stock row.
        for (int i = 0; i < 4; ++i) {
            const QString code = QString("U%1").arg(i);
            addRaw(code, "用");
            if (i < 3)
                exec(QString("INSERT INTO %1 (BILLCODE, SH, SPCODE) VALUES ('B', 1, :c)").arg(tables[i]),
                     {{"c", code}});
            else
                exec("INSERT INTO STOCKINFO (CKNAME, SPCODE) VALUES ('一仓', :c)", {{"c", code}});
            // The table name is the failure message.
            QVERIFY2(store.isInUse(code), tables[i]);
            QCOMPARE(store.checkDelete(code).text,
                     QString("该商品已经开始使用，不能删除，如不使用请修改为停用状态。"));
        }
        // A product with no reference anywhere can be checked, removed, and is then gone.
        addRaw("FREE", "闲");
        QVERIFY(!store.isInUse("FREE"));
        QCOMPARE(store.checkDelete("FREE").kind, Outcome::Ok);
        QVERIFY(store.remove("FREE").done);
        QCOMPARE(count("SELECT COUNT(*) FROM ZLSPINFO WHERE SPCODE='FREE'"), 0);
    }

    void batchDeleteReportsProductsInUse() {
        ProductStore store(session->dm());
        for (const char* c : {"S1", "S2", "S3", "S4"})
            addRaw(c, "品");
        // S2 has only a stock row and no bill, and it is still kept.
        exec("INSERT INTO STOCKINFO (CKNAME, SPCODE) VALUES ('一仓', 'S2')"); // only a stock row
        // The selection is not in code order; the deleted list keeps the order given.
        const DeleteReport rep = store.removeSelected({"S3", "S2", "S1"});
        QCOMPARE(rep.deleted, (QStringList{"S3", "S1"}));
        QCOMPARE(rep.skipped, QStringList{"S2"});
        // One Info message names the product kept.
        QCOMPARE(rep.messages.size(), 1);
        QCOMPARE(rep.messages[0].kind, Outcome::Info);
        QCOMPARE(rep.messages[0].text, QString("商品编码：S2, 已经在出入库单据中使用，不能删除。"));
        QCOMPARE(codes(store.list(ListCondition::all(), false)), (QStringList{"S2", "S4"}));

        // An empty selection deletes nothing and gives one message.
        const DeleteReport none = store.removeSelected({});
        QCOMPARE(none.messages.size(), 1);
        QCOMPARE(none.messages[0].text, sptext::NothingSelectedToDelete);
        // A selection with nothing in use gives no message.
        const DeleteReport clean = store.removeSelected({"S4"});
        QCOMPARE(clean.deleted, QStringList{"S4"});
        QVERIFY(clean.messages.isEmpty());
    }

    void batchOperationsChangeOnlyTheRowsGiven() {
        ProductStore store(session->dm());
        // A second root class for the class change below.
        const int cls = addClass(0, "新类");
        for (const char* c : {"S1", "S2", "S3", "S4", "S5"})
            addRaw(c, "品", 1);
        // Reads one column in code order; a non-NULL Decimal is shown with no places, so the exact
        // stored value is checked on its own below.
        auto column = [&](const char* col) {
            QStringList out;
            db::Query q(session->dm().conn());
            q.exec(QString("SELECT %1 FROM ZLSPINFO ORDER BY SPCODE").arg(col));
            while (q.next())
                out << (q.value(0).canConvert<Decimal>() && !q.value(0).isNull()
                            ? q.value(0).value<Decimal>().toString(0)
                            : q.value(0).toString());
            return out;
        };

        // Selection off: the rows listed, first to last.
        WriteResult r = store.setLimit(LimitKind::Upper, BatchMode::Shown, " 12.5 ", {"S1 ", "S3", "S4"});
        QVERIFY(r.done);
        QCOMPARE(r.message.text, QString("已设置成功, 请刷新数据"));
        QCOMPARE(column("SPHI"), (QStringList{"12", "0", "12", "12", "0"}));
        // The stored value keeps its places; only the column helper shows it without them.
        QCOMPARE(decText(scalar("SELECT SPHI FROM ZLSPINFO WHERE SPCODE='S1'")), QString("12.5000"));

        // An answer that is not a number changes nothing, in either mode.
        for (const QString& answer :
             {QString("abc"), QString(), QString(" "), QString("1.2.3"), QString("1e5x")}) {
            // An answer that is not a number is refused as an error in both modes before any row
            // is written.
            for (BatchMode mode : {BatchMode::Shown, BatchMode::Selected}) {
                r = store.setLimit(LimitKind::Upper, mode, answer, {"S1", "S2", "S3", "S4", "S5"});
                QVERIFY(!r.done);
                QCOMPARE(r.message.kind, Outcome::Error);
                QCOMPARE(r.message.text, QString("请输入一个合法的数值。"));
            }
        }
        QCOMPARE(column("SPHI"), (QStringList{"12", "0", "12", "12", "0"}));

        // Selection on: the selected codes.
        r = store.setLimit(LimitKind::Lower, BatchMode::Selected, "3", {"S2", "S5"});
        QCOMPARE(r.message.text, QString("修改成功，请点击刷新按钮"));
        QCOMPARE(column("SPLOW"), (QStringList{"0", "3", "0", "0", "3"}));
        // A code with a quote that no product has is written as a value; S1 is still disabled.
        r = store.setState(false, BatchMode::Selected, {"S1", "S'x"});
        QVERIFY(r.done);
        QCOMPARE(column("SPSTATE"), (QStringList{"false", "true", "true", "true", "true"}));
        r = store.setState(false, BatchMode::Shown, {"S4"});
        QCOMPARE(column("SPSTATE"), (QStringList{"false", "true", "true", "false", "true"}));
        // The class is sent as id)name; only S2 and S3 move to the new class.
        r = store.setClass(QString::number(cls) + ")新类", BatchMode::Shown, {"S2", "S3"});
        QVERIFY(r.done);
        QCOMPARE(column("CLASSID"), (QStringList{"1", QString::number(cls), QString::number(cls), "1", "1"}));
        // A blank class text is refused with no message.
        r = store.setClass(" ", BatchMode::Selected, {"S1"});
        QVERIFY(!r.done);
        QVERIFY(r.message.text.isEmpty());

        // Nothing to work on.
        r = store.setState(true, BatchMode::Selected, {});
        QCOMPARE(r.message.kind, Outcome::Info);
        QCOMPARE(r.message.text, sptext::NothingSelected);
        r = store.setState(true, BatchMode::Shown, {});
        QCOMPARE(r.message.kind, Outcome::Warn);
        QCOMPARE(r.message.text, sptext::NoProducts);
        QCOMPARE(column("SPSTATE"), (QStringList{"false", "true", "true", "false", "true"}));
    }

    void batchOverMoreCodesThanOneInList() {
        QStringList all;
        {
            db::Query q(session->dm().conn());
            // Writes 2101 products directly, bypassing the store.
            q.prepare("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPHI) VALUES (:c, 'x', 0)");
            QVector<QVector<QVariant>> rows;
            for (int i = 0; i < 2101; ++i) {
                // Codes are the index padded to five digits, B00000 to B02100.
                all << QString("B%1").arg(i, 5, 10, QChar('0'));
                rows.append({all.last()});
            }
            q.execBatch(rows);
        }
        ProductStore store(session->dm());
        // 2050 codes, more than one IN list may hold.
        const QStringList selected = all.mid(0, 2050);
        const WriteResult r = store.setLimit(LimitKind::Upper, BatchMode::Selected, "7", selected);
        QVERIFY2(r.done, qPrintable(r.message.text));
        // Every selected row got the new limit and the 51 left out kept zero.
        QCOMPARE(count("SELECT COUNT(*) FROM ZLSPINFO WHERE SPHI=7"), 2050);
        QCOMPARE(count("SELECT COUNT(*) FROM ZLSPINFO WHERE SPHI=0"), 51);
    }

    void pinyinInitialsOverRowsShown() {
        ProductStore store(session->dm());
        addRaw("S1", "旧");
        addRaw("S2", "旧");
        addRaw("S3", "旧");
        exec("UPDATE ZLSPINFO SET IMCODE=NULL");
        // The padded code is trimmed; the digits of 2.5 are kept in the initials while the space
        // and the dot are dropped.
        WriteResult r = store.generateImCodes({{"S1 ", "螺丝刀"}, {"S3", "电线 2.5"}});
        QVERIFY(r.done);
        QCOMPARE(r.message.kind, Outcome::Info);
        QCOMPARE(r.message.text, QString("生成拼音简码成功, 请刷新数据"));
        QCOMPARE(s(scalar("SELECT IMCODE FROM ZLSPINFO WHERE SPCODE='S1'")), QString("LSD"));
        QCOMPARE(s(scalar("SELECT IMCODE FROM ZLSPINFO WHERE SPCODE='S3'")), QString("DX25"));
        // S2 was not passed, so its initials stay NULL.
        QVERIFY(scalar("SELECT IMCODE FROM ZLSPINFO WHERE SPCODE='S2'").isNull());
        r = store.generateImCodes({});
        QCOMPARE(r.message.kind, Outcome::Warn);
        QCOMPARE(r.message.text, QString("当前没有商品记录。"));
    }
};

// Runs the fixture with a non-GUI Qt application, as nothing here needs widgets.
QTEST_GUILESS_MAIN(TstProducts)
#include "tst_products.moc"
