// The class-tree helpers on a real account set: loading, adding, renaming and deleting classes
// of the three class tables, with every prompt scripted.
#include "app/forms/base/ClassTree.h"
#include "app/forms/base/Unit_ClassSelect.h"
#include "core/ScriptedPrompter.h"
#include "data/stores/ClassTrees.h"
#include "data/driver/FbDatabase.h"
#include "data/UnitDm.h"
#include "support/ModalScript.h"
#include "support/ProgramFixture.h"

#include <QTreeWidget>
#include <QtTest>
#include <memory>

using namespace cl;
using Kind = ScriptedPrompter::Kind;

namespace {

const QString kSet = QStringLiteral("分类账套");

// The tree as indented lines, two blanks per level.
QStringList treeLines(const QTreeWidget& tree) {
    // Walks depth first and lists a parent before its children, so each line sits right under its
    // parent. For example, the root at depth 0 gives "所有类别", and a class at depth 1 gives two
    // blanks and then its name.
    QStringList lines;
    // The lambda calls itself, so it is held in a std::function: a lambda cannot name its own
    // type.
    std::function<void(const QTreeWidgetItem*, int)> walk = [&](const QTreeWidgetItem* item, int depth) {
        lines << QString(depth * 2, QLatin1Char(' ')) + item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        walk(tree.topLevelItem(i), 0);
    return lines;
}

} // namespace

// Every test slot gets a new program fixture, account set, connection, prompter and tree from
// init(). cleanup() tears them down again, so no test sees rows or prompts left by another.
class TstClassTree : public QObject {
    Q_OBJECT

    std::unique_ptr<cltest::ProgramFixture> fx;
    // Owns the connection to the account set. It is also registered through setDm so the helpers
    // under test can reach it.
    std::unique_ptr<Tdm> tdm;
    // Holds the scripted answers for the input boxes and records every prompt the helpers raise,
    // so tests can assert on the kind, title and text of each one.
    std::unique_ptr<ScriptedPrompter> prompts;
    // The tree the helpers load into and read the selection from.
    std::unique_ptr<QTreeWidget> tree;

    // Runs a statement on the account connection with named parameters. It is used for seeding
    // rows and setting up references from the data tables.
    void exec(const QString& sql, const QVariantMap& params = {}) {
        db::Query q(tdm->conn());
        q.exec(sql, params);
    }
    // "ParentID/CLASSNAME" of every row, in ID order.
    QStringList rows(const QString& table) {
        // One entry per row, for example "0/五金" for a top-level class. The ID order means rows
        // appear in the order they were inserted.
        QStringList out;
        const db::RowSet rs = db::Query::select(
            tdm->conn(), QStringLiteral("SELECT PARENTID, CLASSNAME FROM %1 ORDER BY ID").arg(table));
        for (const auto& r : rs.rows)
            out << r[0].toString() + '/' + r[1].toString();
        return out;
    }
    int idOf(const QString& table, const QString& name) {
        // Looks a class up by its exact name. Tests only call it for names that seed() inserted
        // once.
        return db::Query::scalar(tdm->conn(),
                                 QStringLiteral("SELECT ID FROM %1 WHERE CLASSNAME=:n").arg(table),
                                 {{QStringLiteral("n"), name}})
            .toInt();
    }
    // Selects the node showing `name` (the root for "所有类别").
    void select(const QString& name) {
        // The match is exact and recursive. Exactly one hit is required so that a duplicate name
        // fails the test instead of selecting an arbitrary node.
        const QList<QTreeWidgetItem*> found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        QVERIFY2(found.size() == 1, qPrintable(name));
        tree->setCurrentItem(found.first());
    }
    // Three classes: 五金 (with child 螺丝) and 电器, loaded into the tree.
    void seed(const QString& table) {
        // Both top-level classes get ParentID 0. 螺丝 is inserted afterwards because its parent ID
        // comes from the identity and is only known once 五金 exists.
        for (const QString& name : {QStringLiteral("五金"), QStringLiteral("电器")})
            exec(QStringLiteral("INSERT INTO %1(ParentID, CLASSNAME) VALUES(0, :n)").arg(table),
                 {{"n", name}});
        exec(QStringLiteral("INSERT INTO %1(ParentID, CLASSNAME) VALUES(:p, '螺丝')").arg(table),
             {{"p", idOf(table, QStringLiteral("五金"))}});
        // After loading, the prompts are cleared so that prompts raised while seeding are not
        // counted by the test.
        QVERIFY(LoadClassTree(tdm->conn(), table, tree.get()));
        prompts->clear();
    }

private Q_SLOTS:
    void init() {
        // The prompter is created before the fixture, so prompts raised while the account set is
        // set up or connected are also captured.
        prompts.reset(new ScriptedPrompter);
        fx.reset(new cltest::ProgramFixture);
        fx->addAccountSet(kSet);
        tdm.reset(new Tdm(fx->dir()));
        // Connects to the account set just added to the fixture directory. The test aborts with
        // the outcome's message if this fails.
        const ConnectOutcome o = tdm->connect(326, kSet, QString());
        QVERIFY2(o.ok(), qPrintable(o.message));
        setDm(tdm.get());
        tree.reset(new QTreeWidget);
        prompts->clear();
    }
    void cleanup() {
        // Every prompt a test triggers must have been scripted, and every scripted answer must
        // have been consumed.
        QCOMPARE(prompts->unscriptedCount(), 0);
        QCOMPARE(prompts->pendingScripts(), 0);
        // Teardown runs in reverse order of setup. The tree goes first and the global data module
        // is cleared before the Tdm is destroyed, so nothing is left pointing at a dead
        // connection.
        tree.reset();
        setDm(nullptr);
        tdm.reset();
        fx.reset();
        prompts.reset();
    }

    void loadsEveryClassTableAsATree_data() {
        // The three rows spell the table names in different letter cases, so the table list must
        // match without regard to case.
        QTest::addColumn<QString>("table");
        QTest::newRow("products") << "ZlSpClass";
        QTest::newRow("partners, any case") << "zlcustomclass";
        QTest::newRow("employees") << "ZLEMPLOYEECLASS";
    }
    void loadsEveryClassTableAsATree() {
        QFETCH(QString, table);
        // IDs far above the identity's so later inserts cannot collide. 106 hangs under 107,
        // which comes later; 105's parent does not exist.
        const QList<std::tuple<int, int, QString>> data = {
            {101, 0, "五金"},  {102, 101, "螺丝"}, {103, 0, "电器"},  {104, 102, "小螺丝"},
            {105, 99, "孤儿"}, {106, 107, "铜线"}, {107, 103, "电线"}};
        // Explicit IDs are inserted in list order, so 106 arrives before its parent 107 exists.
        for (const auto& [id, parent, name] : data)
            exec(QStringLiteral("INSERT INTO %1(ID, ParentID, CLASSNAME) VALUES(:i, :p, :n)").arg(table),
                 {{"i", id}, {"p", parent}, {"n", name}});
        // A stale item that loading must remove, since the expected lines start with the root.
        tree->addTopLevelItem(new QTreeWidgetItem(QStringList("旧内容")));

        QVERIFY(LoadClassTree(tdm->conn(), table, tree.get()));
        // Children sit under their parent even when the parent row comes later. The orphan 105,
        // whose parent 99 is absent, is placed directly under the root after the other top-level
        // classes.
        QCOMPARE(treeLines(*tree), QStringList({"所有类别", "  五金", "    螺丝", "      小螺丝", "  电器",
                                                "    电线", "      铜线", "  孤儿"}));
        // After loading, the root is the current item, and its class ID reads as 0.
        QVERIFY(IsClassTreeRoot(tree->currentItem()));
        QCOMPARE(ClassIdOf(tree->currentItem()), 0);
        select("小螺丝");
        QCOMPARE(ClassIdOf(tree->currentItem()), 104);
        // Selecting a deep node shows that its ancestors were expanded when the tree was loaded.
        QVERIFY(tree->currentItem()->parent()->isExpanded());
        QVERIFY(prompts->entries().isEmpty());
    }

    void loadRefusesTablesOutsideTheList_data() {
        QTest::addColumn<QString>("table");
        QTest::newRow("data table") << "ZlSpInfo";
        // A known class-table name followed by a further statement must be refused as a whole.
        QTest::newRow("injected text") << "ZlSpClass; DELETE FROM ZlSpInfo";
    }
    void loadRefusesTablesOutsideTheList() {
        QFETCH(QString, table);
        seed("ZlSpClass");
        const QStringList before = treeLines(*tree);
        // The refusal raises one error prompt that names the rejected text. The tree stays as
        // seed() left it.
        QVERIFY(!LoadClassTree(tdm->conn(), table, tree.get()));
        QCOMPARE(prompts->count(Kind::Error), 1);
        QCOMPARE(prompts->last().title, QString("错误提示"));
        QVERIFY(prompts->last().text.contains(table));
        QCOMPARE(treeLines(*tree), before);
    }

    void addsSiblingsAndChildren() {
        const QString t = QStringLiteral("ZlSpClass");
        seed(t);
        const int wujin = idOf(t, "五金");

        // Under the root: ParentID 0; the answer is trimmed.
        select("所有类别");
        // The spaces around the answer are trimmed, so the stored name is "工具".
        prompts->pushInput("  工具 ");
        QVERIFY(AddChildClass(tdm->conn(), t, tree.get()));
        QCOMPARE(prompts->entries().size(), 1);
        QCOMPARE(prompts->last().kind, Kind::Input);
        QCOMPARE(prompts->last().title, QString("增加分类"));
        QCOMPARE(prompts->last().text, QString("请输入该分类下的不同名称分类："));
        // Under a class: its ID.
        select("五金");
        prompts->pushInput("钉子");
        QVERIFY(AddChildClass(tdm->conn(), t, tree.get()));
        // Beside a class under a class: the same parent.
        select("螺丝");
        prompts->pushInput("垫片");
        QVERIFY(AddSiblingClass(tdm->conn(), t, tree.get()));
        // Beside a class under the root: ParentID 0. Quotes are kept as typed.
        select("电器");
        prompts->pushInput("O'Neil's 配件");
        QVERIFY(AddSiblingClass(tdm->conn(), t, tree.get()));

        const QString p = QString::number(wujin);
        // New rows follow the seeded ones in ID order. Children of 五金 and siblings of 螺丝 both get
        // 五金's ID as their parent, and a sibling of the top-level 电器 gets parent 0.
        QCOMPARE(rows(t), QStringList({"0/五金", "0/电器", p + "/螺丝", "0/工具", p + "/钉子", p + "/垫片",
                                       "0/O'Neil's 配件"}));
        // A successful add raises no message, only the input box.
        QCOMPARE(prompts->messages().size(), 0);
        // The caller reloads.
        QVERIFY(LoadClassTree(tdm->conn(), t, tree.get()));
        QCOMPARE(treeLines(*tree), QStringList({"所有类别", "  五金", "    螺丝", "    钉子", "    垫片",
                                                "  电器", "  工具", "  O'Neil's 配件"}));
    }

    // Another tree of the same table on screen (a list page under the dialog that changed the
    // classes) hears of every change and reloads, keeping its selection while it exists.
    void otherTreesFollowChanges() {
        const QString t = QStringLiteral("ZlSpClass");
        seed(t);
        QTreeWidget page;
        QVERIFY(LoadClassTree(tdm->conn(), t, &page));
        page.setCurrentItem(page.findItems(QStringLiteral("螺丝"), Qt::MatchExactly | Qt::MatchRecursive).first());
        QStringList reselected;
        // The page is used as the connection's context object, so the connection is dropped when
        // the local widget goes out of scope. A true result from the reload means the old
        // selection could not be kept.
        QObject::connect(&classTreeEvents(), &ClassTreeEvents::changed, &page, [&](const QString& table) {
            reselected << (ReloadClassTreeFor(tdm->conn(), table, QStringLiteral("ZLSPCLASS"), &page)
                               ? "other"
                               : "kept");
        });
        QTreeWidget partners;
        QVERIFY(LoadClassTree(tdm->conn(), QStringLiteral("ZlCustomClass"), &partners));
        // The partners tree is tied to a different table, so every change to ZlSpClass must leave
        // it untouched and report false.
        QObject::connect(&classTreeEvents(), &ClassTreeEvents::changed, &partners, [&](const QString& table) {
            QVERIFY(!ReloadClassTreeFor(tdm->conn(), table, QStringLiteral("ZlCustomClass"), &partners));
        });

        select("电器");
        prompts->pushInput("灯具");
        QVERIFY(AddChildClass(tdm->conn(), t, tree.get()));
        // The change signal fired during AddChildClass, so the page already shows the new child
        // while 螺丝 stays selected.
        QCOMPARE(treeLines(page), QStringList({"所有类别", "  五金", "    螺丝", "  电器", "    灯具"}));
        QCOMPARE(page.currentItem()->text(0), QStringLiteral("螺丝"));
        QCOMPARE(treeLines(partners), QStringList{"所有类别"});

        select("螺丝");
        prompts->pushInput("螺钉");
        QVERIFY(RenameClass(tdm->conn(), t, tree.get()));
        // A successful rename raises a success notice, which is discarded here.
        prompts->clear();
        QCOMPARE(page.currentItem()->text(0), QStringLiteral("螺钉"));
        // The selected class deleted: the root is selected and the page is told to list again.
        select("螺钉");
        // The last argument pair names the data table that is checked for products still using the
        // class. Here 螺钉 is unused and has no children.
        QVERIFY(DeleteClass(tdm->conn(), t, QStringLiteral("ZlSpInfo"), tree.get()));
        QCOMPARE(treeLines(page), QStringList({"所有类别", "  五金", "  电器", "    灯具"}));
        QVERIFY(IsClassTreeRoot(page.currentItem()));
        // One entry per change: the add and the rename kept the page's selection, and the delete
        // moved it to the root.
        QCOMPARE(reselected, (QStringList{"kept", "kept", "other"}));
    }

    void addRefusalsAndEmptyAnswers() {
        const QString t = QStringLiteral("ZlCustomClass");
        seed(t);
        const QStringList before = rows(t);

        tree->setCurrentItem(nullptr);
        // With no selection, AddSiblingClass and AddChildClass each raise a notice with slightly
        // different wording. Neither asks for a name.
        QVERIFY(!AddSiblingClass(tdm->conn(), t, tree.get()));
        QVERIFY(!AddChildClass(tdm->conn(), t, tree.get()));
        select("所有类别");
        // A sibling of the root is refused and the user is pointed to adding a child instead.
        QVERIFY(!AddSiblingClass(tdm->conn(), t, tree.get()));
        QCOMPARE(prompts->texts(Kind::Notice),
                 QStringList({"请选中一个类别再执行操作。", "请选中一个分类再执行操作。",
                              "当前选中的是根类别。。。请新增该类别的下级分类"}));
        for (const auto& e : prompts->messages())
            QCOMPARE(e.title, QString("友情提示"));
        QCOMPARE(prompts->count(Kind::Input), 0);

        // A blank answer and a cancelled box add nothing and say nothing.
        prompts->clear();
        select("五金");
        // An answer of only spaces trims to empty. It counts as an input prompt but inserts
        // nothing and raises no message.
        prompts->pushInput("   ");
        QVERIFY(!AddChildClass(tdm->conn(), t, tree.get()));
        prompts->pushInputCancel();
        QVERIFY(!AddSiblingClass(tdm->conn(), t, tree.get()));
        QCOMPARE(prompts->count(Kind::Input), 2);
        QCOMPARE(prompts->messages().size(), 0);
        QCOMPARE(rows(t), before);

        // A failing insert (the name is longer than the column) is reported and adds nothing.
        prompts->pushInput(QString(600, QChar(u'长')));
        QVERIFY(!AddChildClass(tdm->conn(), t, tree.get()));
        QCOMPARE(prompts->last().kind, Kind::Error);
        QCOMPARE(prompts->last().title, QString("错误提示"));
        // The prefix "保存失败：" is five characters long, so the length check requires the failure
        // reason to follow it.
        QVERIFY2(prompts->last().text.startsWith("保存失败：") && prompts->last().text.size() > 5,
                 qPrintable(prompts->last().text));
        QCOMPARE(rows(t), before);
    }

    void renames() {
        const QString t = QStringLiteral("ZlEmployeeClass");
        seed(t);
        const QStringList before = rows(t);

        // With no selection and with the root selected, the rename is refused with a notice before
        // any input box is shown.
        tree->setCurrentItem(nullptr);
        QVERIFY(!RenameClass(tdm->conn(), t, tree.get()));
        select("所有类别");
        QVERIFY(!RenameClass(tdm->conn(), t, tree.get()));
        QCOMPARE(prompts->texts(Kind::Notice),
                 QStringList({"请选择一个要修改的分类", "顶级分类，不能再修改。。。"}));
        QCOMPARE(prompts->count(Kind::Input), 0);

        // The same name after trimming, a blank answer or a cancelled box: nothing at all.
        prompts->clear();
        select("五金");
        // After trimming, this answer equals the current name, so nothing is written and no notice
        // is raised.
        prompts->pushInput("  五金  ");
        QVERIFY(!RenameClass(tdm->conn(), t, tree.get()));
        prompts->pushInput(" ");
        QVERIFY(!RenameClass(tdm->conn(), t, tree.get()));
        prompts->pushInputCancel();
        QVERIFY(!RenameClass(tdm->conn(), t, tree.get()));
        QCOMPARE(prompts->count(Kind::Input), 3);
        // All three attempts showed the same box, whose title and text are checked on the last
        // one.
        QCOMPARE(prompts->last().title, QString("分类修改"));
        QCOMPARE(prompts->last().text, QString("请输入新的分类名称："));
        QCOMPARE(prompts->messages().size(), 0);
        QCOMPARE(rows(t), before);

        prompts->clear();
        // Surrounding spaces are trimmed, but the quote inside the name is stored as typed.
        prompts->pushInput(" 五金'工具 ");
        QVERIFY(RenameClass(tdm->conn(), t, tree.get()));
        QCOMPARE(prompts->texts(Kind::Notice), QStringList({"修改成功"}));
        QCOMPARE(tree->currentItem()->text(0), QString("五金'工具"));
        // Only the renamed row changes. The child row, before[2], keeps its parent ID because the
        // class ID itself is unchanged.
        QCOMPARE(rows(t), QStringList({"0/五金'工具", "0/电器", before[2]}));
    }

    void deletesOnlyUnusedLeaves() {
        const QString t = QStringLiteral("ZlSpClass");
        seed(t);
        const int wujin = idOf(t, "五金");
        const int luosi = idOf(t, "螺丝");
        // 五金 has a sub-class and is used by a product: the sub-class is reported first.
        // 螺丝 is used by a product; 电器 is used by nothing.
        exec("INSERT INTO ZlSpInfo(SpCode, SpName, ClassID) VALUES('SP1', '扳手', :c)", {{"c", wujin}});
        exec("INSERT INTO ZlSpInfo(SpCode, SpName, ClassID) VALUES('SP2', '螺丝钉', :c)", {{"c", luosi}});

        tree->setCurrentItem(nullptr);
        // The checks run in a fixed order. First comes the selection, then the root, then
        // sub-classes, and only then use in the data table. So 五金, which is blocked on both
        // counts, reports its sub-class.
        QVERIFY(!DeleteClass(tdm->conn(), t, "ZlSpInfo", tree.get()));
        select("所有类别");
        QVERIFY(!DeleteClass(tdm->conn(), t, "ZlSpInfo", tree.get()));
        select("五金");
        QVERIFY(!DeleteClass(tdm->conn(), t, "ZlSpInfo", tree.get()));
        select("螺丝");
        QVERIFY(!DeleteClass(tdm->conn(), t, "ZlSpInfo", tree.get()));
        QCOMPARE(prompts->texts(Kind::Notice),
                 QStringList({"请选中一个待删除的分类。", "根类别不能再删除。",
                              "删除失败：该分类下已含有子类，请删除该分类下的子类后再删除该类。",
                              "该分类下已有基础资料不能删除。"}));
        // Each refusal comes before any confirmation question, and no question is asked on success
        // either.
        QCOMPARE(prompts->count(Kind::Question), 0);
        QCOMPARE(rows(t).size(), 3);

        // Use is looked up in the data table named by the caller only.
        prompts->clear();
        // 螺丝 is used only in ZlSpInfo, so checking against ZlCustom finds no use. The class is
        // deleted without a prompt.
        QVERIFY(DeleteClass(tdm->conn(), t, "ZlCustom", tree.get()));
        QVERIFY(prompts->entries().isEmpty());
        QCOMPARE(rows(t), QStringList({"0/五金", "0/电器"}));
        // DeleteClass reloads the tree itself, unlike the add helpers.
        QCOMPARE(treeLines(*tree), QStringList({"所有类别", "  五金", "  电器"}));

        select("电器");
        // 电器 has neither children nor products, so it is deleted silently.
        QVERIFY(DeleteClass(tdm->conn(), t, "ZlSpInfo", tree.get()));
        QCOMPARE(rows(t), QStringList({"0/五金"}));
        QVERIFY(prompts->entries().isEmpty());
    }

    void deleteChecksTheDataTableOfPartnersAndEmployees_data() {
        QTest::addColumn<QString>("classTable");
        QTest::addColumn<QString>("dataTable");
        QTest::addColumn<QString>("insert");
        QTest::newRow("partners") << "ZlCustomClass"
                                  << "ZlCustom"
                                  << "INSERT INTO ZlCustom(CusCode, CusName, ClassID) VALUES('C1', '甲', :c)";
        QTest::newRow("employees")
            << "ZlEmployeeClass"
            << "ZlEmployee"
            << "INSERT INTO ZlEmployee(EmpCode, EmpName, ClassID) VALUES('E1', '乙', :c)";
    }
    // Each row puts a record in the partner or employee data table that refers to 电器. Deleting
    // that class must then be refused with the same notice used for products.
    void deleteChecksTheDataTableOfPartnersAndEmployees() {
        QFETCH(QString, classTable);
        QFETCH(QString, dataTable);
        QFETCH(QString, insert);
        seed(classTable);
        exec(insert, {{"c", idOf(classTable, "电器")}});
        select("电器");
        QVERIFY(!DeleteClass(tdm->conn(), classTable, dataTable, tree.get()));
        QCOMPARE(prompts->texts(Kind::Notice), QStringList({"该分类下已有基础资料不能删除。"}));
        QCOMPARE(rows(classTable).size(), 3);
    }

    // The store refuses any table outside the program's list before a statement is built.
    void storeRefusesTablesOutsideTheList() {
        // The constructor throws before any SQL is built when the name is not on the list.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ClassTreeStore(tdm->conn(), "ZlSpClass; DROP"));
        // Surrounding spaces and letter case are accepted. table() then returns the canonical
        // spelling from the list.
        ClassTreeStore store(tdm->conn(), " zlspclass ");
        QCOMPARE(store.table(), QStringLiteral("ZlSpClass"));
        // checkDelete validates the data-table name in the same way and throws for anything
        // outside the list.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, store.checkDelete(1, "ZlSpInfo x"));
        // dataTableOf maps a class table to its data table, compared without regard to case. A
        // name that is not a class table maps to an empty string.
        QCOMPARE(ClassTreeStore::dataTableOf("ZLEMPLOYEECLASS"), QStringLiteral("ZlEmployee"));
        QCOMPARE(ClassTreeStore::dataTableOf("ZlSpInfo"), QString());
    }

    // The class dialog highlights the selected class in red.
    void classDialogHighlightsTheSelectionInRed() {
        seed("ZlSpClass");
        int runs = 0;
        cltest::ModalScript<TfrmClassSelect> script;
        // Runs in place of the dialog's modal loop. It selects 电器, grabs the tree's viewport, and
        // counts strongly red and blue pixels inside that item's rectangle.
        script.on<TfrmClassSelect>() = [&](TfrmClassSelect& dlg) {
            ++runs;
            dlg.show();
            QTreeWidgetItem* node =
                dlg.tvClass->findItems(QStringLiteral("电器"), Qt::MatchExactly | Qt::MatchRecursive)
                    .value(0);
            if (!node) return 0;
            dlg.tvClass->setCurrentItem(node);
            const QImage img = dlg.tvClass->viewport()->grab().toImage();
            // The rectangle is clipped to the grabbed image so that pixelColor is never asked for
            // a point outside it.
            const QRect r = dlg.tvClass->visualItemRect(node).intersected(img.rect());
            int red = 0, blue = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) {
                    const QColor c = img.pixelColor(x, y);
                    if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++red;
                    if (c.blue() > 150 && c.red() < 120) ++blue;
                }
            // The item counts as red when more than half of its rectangle's pixels are red. The
            // result is stored on the dialog so the test can read it after ShowMe returns.
            dlg.setProperty("red", red * 2 > r.width() * r.height());
            dlg.setProperty("blue", blue);
            return 0;
        };
        // While the runner is in scope, the dialog's modal run goes to the script, so ShowMe
        // returns after the handler has run once.
        ScopedDialogRunner runner(script.runner());
        TfrmClassSelect dlg;
        dlg.ShowMe(QStringLiteral("ZlSpClass"));
        QCOMPARE(runs, 1);
        QVERIFY(dlg.property("red").toBool());
        // No blue pixels at all may appear in the selected row.
        QCOMPARE(dlg.property("blue").toInt(), 0);
    }

    void deleteRefusesTablesOutsideTheList() {
        seed("ZlSpClass");
        select("电器");
        // A data-table name with trailing text is refused with an error, not a notice, before
        // anything is deleted.
        QVERIFY(!DeleteClass(tdm->conn(), "ZlSpClass", "ZlSpInfo WHERE 1=0 --", tree.get()));
        // A class table outside the list is refused in the same way.
        QVERIFY(!DeleteClass(tdm->conn(), "TABLE_EX2", "ZlSpInfo", tree.get()));
        QCOMPARE(prompts->count(Kind::Error), 2);
        for (const auto& e : prompts->messages())
            QVERIFY(e.text.startsWith("删除失败："));
        QCOMPARE(rows("ZlSpClass").size(), 3);
        // Neither refusal deletes anything or moves the selection away from 电器.
        QCOMPARE(tree->currentItem()->text(0), QString("电器"));
    }
};

// Generates main(), which creates the application object and runs every private slot of the test
// class in order.
QTEST_MAIN(TstClassTree)
#include "tst_classtree.moc"
