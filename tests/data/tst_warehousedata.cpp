// Warehouses, type lists and stored column captions on a real account set: where a warehouse
// counts as used, the rename across bills and stock in one transaction, type-list rows by kind,
// and caption rows kept apart by table, field and flag.
#include "core/ScriptedPrompter.h"
#include "data/stores/FieldCaptions.h"
#include "data/stores/TypeLists.h"
#include "data/UnitDm.h"
#include "data/stores/Warehouses.h"
#include "support/Session.h"

#include <QtTest>

using namespace cl;

namespace {

// Account set opened by the session and opened again by the fresh Tdm at the end of the caption
// test, so both read the same data.
const QString kSet = QStringLiteral("仓库账套");

// The warehouse name in every place a bill or stock row keeps one.
struct Place {
    // Table whose rows keep a warehouse name.
    const char* table;
    // Column in that table holding the name; DBBILL appears twice because a transfer names both
    // its in and out warehouse.
    const char* column;
};
// Five places; usedByEveryBillAndStockColumn_data loops over exactly five indexes, so that loop
// bound must change with this list.
const Place kPlaces[] = {{"BUSBILL", "CKNAME"},
                         {"PDBILL", "CKNAME"},
                         {"DBBILL", "INCK"},
                         {"DBBILL", "OUTCK"},
                         {"STOCKINFO", "CKNAME"}};

} // namespace

// One session serves the whole test case; init empties the bill, stock and warehouse tables before
// each test function and each data row.
class TstWarehouseData : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedPrompter> prompts;
    // Created in initTestCase after the prompter and reset in cleanupTestCase.
    std::unique_ptr<cltest::Session> session;
    // Never reset by init, so each row put in gets a distinct code across the whole run: the first
    // call gives "X1", the third "X3".
    int serial = 0;

    db::Connection& conn() { return session->dm().conn(); }
    void exec(const QString& sql, const QVariantMap& params = {}) { session->exec(sql, params); }
    int count(const QString& sql, const QVariantMap& params = {}) { return session->count(sql, params); }
    // One row naming `name` in a place (the other warehouse column of a transfer names "其他").
    void putIn(const Place& p, const QString& name) {
        // Pre-increment makes the first code "X1", not "X0".
        const QString code = QStringLiteral("X%1").arg(++serial);
        const QString table = QLatin1String(p.table);
        // STOCKINFO is keyed by SPCODE rather than BILLCODE, and a DBBILL row fills its other
        // warehouse column with "其他" so that column never holds the tested name.
        if (table == QLatin1String("STOCKINFO"))
            exec("INSERT INTO STOCKINFO (CKNAME, SPCODE) VALUES (:sName, :sCode)",
                 {{"sName", name}, {"sCode", code}});
        else if (table == QLatin1String("DBBILL"))
            exec(QStringLiteral("INSERT INTO DBBILL (BILLCODE, %1, %2) VALUES (:sCode, :sName, '其他')")
                     .arg(QLatin1String(p.column),
                          QLatin1String(p.column) == QLatin1String("INCK") ? "OUTCK" : "INCK"),
                 {{"sName", name}, {"sCode", code}});
        else
            exec(QStringLiteral("INSERT INTO %1 (BILLCODE, CKNAME) VALUES (:sCode, :sName)").arg(table),
                 {{"sName", name}, {"sCode", code}});
    }
    // Exact-match count of one name in one place; table and column come from kPlaces, only the
    // name is bound.
    int placeCount(const Place& p, const QString& name) {
        return count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=:sName")
                         .arg(QLatin1String(p.table), QLatin1String(p.column)),
                     {{"sName", name}});
    }
    // Fixed contact fields for every stored warehouse; addr carries surrounding spaces so the
    // tests can see the store trim it to "一号路".
    Warehouse warehouse(const QString& name) {
        Warehouse w;
        w.name = name;
        w.addr = QStringLiteral(" 一号路 ");
        w.man = QStringLiteral("老王");
        w.phone = QStringLiteral("123");
        w.note = QStringLiteral("备注");
        return w;
    }

private Q_SLOTS:
    // A failed connection stops the run here with the connection's own message instead of failing
    // every test later.
    void initTestCase() {
        prompts.reset(new ScriptedPrompter);
        session = std::make_unique<cltest::Session>(kSet);
        QVERIFY2(session->connected().ok(), qPrintable(session->connected().message));
    }
    // ZLTYPE and SYSFIELDINFO are not cleared, which is why the type-list and caption tests count
    // existing rows first.
    void init() {
        for (const char* t : {"BUSBILL", "PDBILL", "DBBILL", "STOCKINFO", "ZLCKINFO"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }
    // Resetting the session here closes the connection before the test object is destroyed.
    void cleanupTestCase() { session.reset(); }

    // The apostrophe in the name checks quoting; the padded copy passed to insert must be stored
    // and found trimmed.
    void insertUpdateLoadRemove() {
        WarehouseStore store(conn());
        const QString name = QStringLiteral("总仓'A");
        QVERIFY(!store.exists(name));
        store.insert(warehouse(QStringLiteral("  ") + name + QStringLiteral(" ")), QStringLiteral(" 管理员 "),
                     QStringLiteral("2024-05-01 08:00:00"));
        QVERIFY(store.exists(name));
        auto w = store.load(name);
        QVERIFY(w);
        QCOMPARE(w->name, name);
        QCOMPARE(w->addr, QStringLiteral("一号路"));
        // load reports a newly inserted warehouse as enabled.
        QVERIFY(w->state);
        QCOMPARE(w->operMan, QStringLiteral("管理员"));
        QCOMPARE(w->inputDate, QStringLiteral("2024-05-01 08:00:00"));
        // On insert the last-change date equals the input date.
        QCOMPARE(w->lastDate, w->inputDate);

        // The same name again is a key violation.
        try {
            // Inserting the same name again must throw a unique-key error rather than add a row.
            store.insert(warehouse(name), "x", "y");
            QFAIL("a second warehouse of the same name was stored");
        } catch (const db::DbError& e) {
            QVERIFY(e.isUniqueViolation());
        }

        Warehouse changed = warehouse(name);
        changed.state = false;
        changed.man = QStringLiteral("小李");
        // update returns the number of rows changed; it replaces state, contact, operator and last
        // date but keeps the input date.
        QCOMPARE(store.update(changed, QStringLiteral("二号"), QStringLiteral("2024-06-01 09:00:00")), 1);
        w = store.load(name);
        QCOMPARE(w->man, QStringLiteral("小李"));
        QVERIFY(!w->state);
        QCOMPARE(w->inputDate, QStringLiteral("2024-05-01 08:00:00"));
        QCOMPARE(w->lastDate, QStringLiteral("2024-06-01 09:00:00"));
        QCOMPARE(w->operMan, QStringLiteral("二号"));
        // Updating a name that is not stored changes 0 rows and does not throw.
        QCOMPARE(store.update(warehouse(QStringLiteral("没有")), "x", "y"), 0);

        QCOMPARE(store.remove(name), 1);
        QVERIFY(!store.load(name));

        // A name longer than the bill columns is refused before anything is written.
        QVERIFY_THROWS_EXCEPTION(db::DbError, store.insert(warehouse(QString(201, QChar(u'仓'))), "x", "y"));
        // The refused 201-character insert left ZLCKINFO empty; the earlier warehouse was already
        // removed.
        QCOMPARE(count("SELECT COUNT(*) FROM ZLCKINFO"), 0);
        // 200 characters is the longest accepted name, and isUsed handles it without error.
        store.insert(warehouse(QString(200, QChar(u'仓'))), "x", "y");
        QVERIFY(!store.isUsed(QString(200, QChar(u'仓'))));
    }

    // One data row per place, named like "BUSBILL.CKNAME", carrying its index into kPlaces.
    void usedByEveryBillAndStockColumn_data() {
        QTest::addColumn<int>("place");
        for (int i = 0; i < 5; ++i)
            QTest::newRow(QByteArray(kPlaces[i].table) + "." + kPlaces[i].column) << i;
    }
    // init empties ZLCKINFO before each data row, so inserting the same name again does not hit
    // the key.
    void usedByEveryBillAndStockColumn() {
        QFETCH(int, place);
        WarehouseStore store(conn());
        const QString name = QStringLiteral("二号仓'库");
        store.insert(warehouse(name), "x", "y");
        QVERIFY(!store.isUsed(name));
        putIn(kPlaces[place], name);
        QVERIFY(store.isUsed(name));
        // A prefix of the stored name does not count as used.
        QVERIFY(!store.isUsed(QStringLiteral("二号仓")));       // no partial match
        // A name longer than any bill column gives false rather than a database error.
        QVERIFY(!store.isUsed(QString(300, QLatin1Char('x')))); // longer than any bill column
    }

    // Each place gets two rows of the old name and one of another warehouse, so the rename is
    // shown to change only exact matches.
    void renameChangesEveryPlaceInOneTransaction() {
        WarehouseStore store(conn());
        const QString oldName = QStringLiteral("旧仓");
        const QString newName = QStringLiteral("新仓'甲");
        store.insert(warehouse(oldName), "x", "y");
        store.insert(warehouse(QStringLiteral("别的仓")), "x", "y");
        for (const Place& p : kPlaces) {
            putIn(p, oldName);
            putIn(p, oldName);
            putIn(p, QStringLiteral("别的仓"));
        }
        // Both names are padded; rename trims them before matching and writing.
        store.rename(QStringLiteral(" ") + oldName, newName + QStringLiteral(" "));
        for (const Place& p : kPlaces) {
            QCOMPARE(placeCount(p, oldName), 0);
            QCOMPARE(placeCount(p, newName), 2);
            QCOMPARE(placeCount(p, QStringLiteral("别的仓")), 1);
        }
        QVERIFY(!store.exists(oldName));
        // Only the name changed; the warehouse's other fields are untouched.
        QCOMPARE(store.load(newName)->man, QStringLiteral("老王")); // the row itself kept its values

        // A taken name fails on the list's key after the bills were changed: all of it rolls back.
        try {
            // Renaming onto an existing warehouse must throw a unique-key error.
            store.rename(newName, QStringLiteral("别的仓"));
            QFAIL("renamed onto an existing warehouse");
        } catch (const db::DbError& e) {
            QVERIFY(e.isUniqueViolation());
        }
        // The bill and stock rows still carry the new name, so the bill changes made before the
        // failure were undone with the rest.
        for (const Place& p : kPlaces) {
            QCOMPARE(placeCount(p, newName), 2);
            QCOMPARE(placeCount(p, QStringLiteral("别的仓")), 1);
        }
        QVERIFY(store.exists(newName));
    }

    // ZLTYPE is not emptied by init, so the kind-1 count is taken before inserting.
    void typeListsByKind() {
        TypeListStore store(conn());
        const int before = count("SELECT COUNT(*) FROM ZLTYPE WHERE \"TYPE\"=1");
        // insert returns the new row's ID and stores the name trimmed.
        const int a = store.insert(1, QStringLiteral(" 红'色 "));
        const int b = store.insert(1, QStringLiteral("红'色")); // duplicates are accepted
        // IDs are positive and grow with each insert.
        QVERIFY(a > 0 && b > a);
        store.insert(2, QStringLiteral("品牌甲"));
        // listSql filtered by iType lists only that kind, so the kind-2 row does not add to the
        // count.
        const db::RowSet rs = db::Query::select(conn(), TypeListStore::listSql(), {{"iType", 1}});
        QCOMPARE(rs.rows.size(), before + 2);
        // The test expects new rows at the end of the list, so row a is second to last.
        QCOMPARE(rs.value(rs.rows.size() - 2, "TYPENAME").toString(), QStringLiteral("红'色"));
        QCOMPARE(store.update(a, QStringLiteral("蓝")), 1);
        QCOMPARE(store.remove(b), 1);
        // Removing the same ID twice changes nothing the second time and does not throw.
        QCOMPARE(store.remove(b), 0);
        QCOMPARE(db::Query::scalar(conn(), "SELECT TYPENAME FROM ZLTYPE WHERE ID=:i", {{"i", a}}).toString(),
                 QStringLiteral("蓝"));

        // Kind 12 has no title and gives an empty string.
        const QList<QPair<int, QString>> titles = {
            {1, "商品颜色管理"},  {2, "商品品牌管理"}, {3, "规格型号管理"},
            {6, "计量单位管理"},  {7, "结算方式管理"}, {10, "入库类型管理"},
            {11, "出库类型管理"}, {8, "送货方式管理"}, {12, ""}};
        for (const auto& [kind, title] : titles)
            QCOMPARE(typeListTitle(kind), title);
    }

    void captionsKeptApartByTableFieldAndFlag() {
        // Lists a field's caption rows for one table, one row per flag, ordered by flag.
        auto rows = [this](const QString& table, const QString& field) {
            return db::Query::select(
                conn(),
                "SELECT SHOWNAME, FLAG FROM SYSFIELDINFO WHERE FTABLENAME=:t AND FFIELDNAME=:f "
                "ORDER BY FLAG",
                {{"t", table}, {"f", field}});
        };
        // An existing row (seeded) is changed, matched without regard to case.
        SaveFieldCaption(session->dm(), QStringLiteral("zlckinfo"), QStringLiteral("ckman"),
                         QStringLiteral(" 保管员 "), {});
        // The lookup returns the saved caption trimmed, though the save used lower-case table and
        // field names.
        QCOMPARE(session->dm().GetFieldInfo({"ZLCKINFO", {}, false, "CKMAN"}), QStringLiteral("保管员"));
        // Still one CKMAN row in any case: the save changed the seeded row instead of adding one.
        QCOMPARE(count("SELECT COUNT(*) FROM SYSFIELDINFO WHERE UPPER(FFIELDNAME)='CKMAN'"), 1);
        QCOMPARE(rows("zlckinfo", "ckman").value(0, "SHOWNAME").toString(), QStringLiteral("保管员"));

        // A new field gets a row; a second save changes it instead of adding one.
        SaveFieldCaption(session->dm(), "ZLCKINFO", "EXTRA", "附加", {});
        SaveFieldCaption(session->dm(), "ZLCKINFO", "EXTRA", "附加二", {});
        // The second save of EXTRA replaced the first row rather than adding another.
        QCOMPARE(rows("ZLCKINFO", "EXTRA").rows.size(), 1);
        QCOMPARE(session->dm().GetFieldInfo({"ZLCKINFO", {}, false, "EXTRA"}), QStringLiteral("附加二"));

        // Flagged rows of the bill registers are not touched by a save of another flag or none.
        const int sxch =
            count("SELECT COUNT(*) FROM SYSFIELDINFO WHERE FTABLENAME='BUSBILL' AND FLAG='SXCH'");
        // Seeded SXCH rows exist, so the unchanged count below shows something.
        QVERIFY(sxch > 0);
        // Saves with the CKJH flag and with no flag must leave the SXCH rows alone.
        SaveFieldCaption(session->dm(), "BUSBILL", "BILLCODE", "入库单号", "CKJH");
        SaveFieldCaption(session->dm(), "BUSBILL", "BILLCODE", "无标记", {});
        QCOMPARE(count("SELECT COUNT(*) FROM SYSFIELDINFO WHERE FTABLENAME='BUSBILL' AND FLAG='SXCH'"), sxch);
        QCOMPARE(session->dm().GetFieldInfo({"BUSBILL", "CKJH", true, "BILLCODE"}),
                 QStringLiteral("入库单号"));
        // An empty flag reads the caption saved with no flag.
        QCOMPARE(session->dm().GetFieldInfo({"BUSBILL", "", true, "BILLCODE"}), QStringLiteral("无标记"));
        // The SXCH flag does not fall back to the unflagged caption.
        QVERIFY(session->dm().GetFieldInfo({"BUSBILL", "SXCH", true, "BILLCODE"}) !=
                QStringLiteral("无标记"));

        // The in-memory copy matches what a fresh load reads.
        Tdm again(session->program().dir());
        // A second Tdm on the same program folder reads captions from the database rather than
        // from the session's memory.
        QVERIFY(again.connect(sysset::DbTypeLocal, kSet, QString()).ok());
        for (const auto& f : {CaptionFilter{"ZLCKINFO", {}, false, "CKMAN"},
                              CaptionFilter{"BUSBILL", "CKJH", true, "BILLCODE"},
                              CaptionFilter{"BUSBILL", "", true, "BILLCODE"}})
            QCOMPARE(again.GetFieldInfo(f), session->dm().GetFieldInfo(f));
    }
};

// Runs without a GUI application object.
QTEST_GUILESS_MAIN(TstWarehouseData)
#include "tst_warehousedata.moc"
