// Hostile text through the stores: quotes, '%', '_', '\', SQL keywords, parameter look-alikes,
// control characters and 10,000-character text, typed into every search box (master-data search
// bar, stock view, registers, pickers), given as an account-set, template or imported name. Every
// such input is literal data: no SQL error, no wildcard effect, stored and read back exactly, or
// refused with a clear message where a length or file-name rule applies.
#include "SheetFixtures.h"
#include "core/AccountSetName.h"
#include "data/sets/AccountSets.h"
#include "data/stores/Pickers.h"
#include "data/stores/Products.h"
#include "data/stores/ReportStore.h"
#include "data/bills/RegisterQueries.h"
#include "data/import/ImportStore.h"
#include "data/import/SheetReader.h"
#include "data/queries/StockQueries.h"
#include "support/Session.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace cl;

namespace {

const QString kSet = QStringLiteral("恶意输入");

struct Input {
    const char* what;
    QString text;
};

// The hostile texts, and decoys a wildcard or a broken quote would wrongly match.
QVector<Input> hostile() {
    return {
        {"single quotes", QStringLiteral("O'Brien''s 店")},
        {"double quotes", QStringLiteral("12\" \"钉子\"")},
        {"percent", QStringLiteral("50%")},
        {"percent alone", QStringLiteral("%")},
        {"underscore alone", QStringLiteral("_")},
        {"underscore inside", QStringLiteral("A_B")},
        {"backslash", QStringLiteral("C:\\目录\\%_")},
        {"statement", QStringLiteral("'; DROP TABLE ZLSPINFO; --")},
        {"always true", QStringLiteral("x' OR '1'='1")},
        {"keywords", QStringLiteral("SELECT * FROM RDB$DATABASE WHERE 1=1 UNION ALL SELECT NULL")},
        {"parameter look-alikes", QStringLiteral(":sKey ? :p1")},
        {"comment", QStringLiteral("/* 注释 */ -- 行")},
        {"control characters", QStringLiteral("a\tb\rc\nd") + QChar(0x01) + QChar(0x1f) + QChar(0x7f) + "e"},
        {"2,000 chinese (more bytes than a column holds)", QString(2000, QChar(0x957f))},
        {"long ascii", QString(10000, QLatin1Char('x'))},
        {"long chinese", QString(10000, QChar(0x957f))},
    };
}
const QStringList kDecoys = {"500", "5", "50", "AXB", "AB", "C:\\目录\\XY", "X", "xx", "OBrien", "长长"};

// The names a literal "contains" finds among `names` (the key trimmed, as the search bars do).
QStringList containing(const QStringList& names, const QString& key) {
    QStringList out;
    for (const QString& n : names)
        if (n.contains(key.trimmed())) out << n;
    out.sort();
    return out;
}

} // namespace

class TstHostileInput : public QObject {
    Q_OBJECT

    std::unique_ptr<cltest::Session> session;
    QTemporaryDir tmp;
    QStringList names; // product names (and bill notes) in the account set

    QStringList column(const db::Select& q, const QString& col) {
        const db::RowSet rs = db::Query::select(session->dm().conn(), q.sql(), q.params());
        QStringList out;
        const int c = rs.indexOf(col);
        for (const auto& r : rs.rows)
            out << r.value(c).toString();
        out.sort();
        return out;
    }

private Q_SLOTS:
    void initTestCase() {
        session = std::make_unique<cltest::Session>(kSet);
        QVERIFY2(session->connected().ok(), qPrintable(session->connected().message));
        // One product, one stock row and one outbound bill per text that fits its column.
        int i = 0;
        QStringList all = kDecoys;
        for (const Input& in : hostile())
            if (in.text.size() <= 300) all << in.text;
        for (const QString& name : all) {
            const QString code = QStringLiteral("H%1").arg(++i, 3, 10, QLatin1Char('0'));
            session->exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE) VALUES (:c, :n, TRUE)",
                          {{"c", code}, {"n", name}});
            session->exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY) VALUES ('主仓', :c, :n, 1)",
                          {{"c", code}, {"n", name}});
            session->exec("INSERT INTO BUSBILL (BILLCODE, BILLTYPE, DDATE, BILLNOTE, ISSH) "
                          "VALUES (:c, 'CK', '2024-05-01', :n, FALSE)",
                          {{"c", "CK.20240501-" + code}, {"n", name}});
            names << name;
        }
        // Stored exactly: quotes, controls and all.
        for (int k = 0; k < names.size(); ++k)
            QCOMPARE(session->text("SELECT SPNAME FROM ZLSPINFO WHERE SPCODE=:c",
                                   {{"c", QStringLiteral("H%1").arg(k + 1, 3, 10, QLatin1Char('0'))}}),
                     names[k].trimmed());
    }
    void cleanupTestCase() { session.reset(); }

    void searches_data() {
        QTest::addColumn<QString>("key");
        for (const Input& in : hostile())
            QTest::newRow(in.what) << in.text;
    }
    // Each search box finds exactly the rows holding the text, whatever it is.
    void searches() {
        QFETCH(QString, key);
        const QStringList expected = containing(names, key);
        Tdm& dm = session->dm();
        try {
            ProductStore products(dm);
            QCOMPARE(column(products.listQuery(ListCondition::search("SpName", key, false), false), "SPNAME"),
                     expected);
            const QStringList exact =
                names.contains(key.trimmed()) ? QStringList{key.trimmed()} : QStringList{};
            QCOMPARE(column(products.listQuery(ListCondition::search("SpName", key, true), false), "SPNAME"),
                     exact);

            stock::StockFilter f;
            f.searchField = QStringLiteral("商品名称");
            f.searchText = key;
            QCOMPARE(column(stock::stockListQuery(f), "SPNAME"), expected);
            f.exact = true;
            QCOMPARE(column(stock::stockListQuery(f), "SPNAME"), exact);

            bills::RegisterCriteria c;
            c.begin = QDate(2024, 1, 1);
            c.end = QDate(2024, 12, 31);
            c.fieldName = "BILLNOTE";
            c.fieldValue = key;
            c.like = true;
            QCOMPARE(column(bills::registerQuery(BillKind::Outbound, c, {"BILLNOTE"}), "BILLNOTE"), expected);
            c.like = false;
            QCOMPARE(column(bills::registerQuery(BillKind::Outbound, c, {"BILLNOTE"}), "BILLNOTE"), exact);

            QCOMPARE(column(pickers::productList(dm.conn(), pickers::PickerFilter::search(key)), "SPNAME"),
                     expected);
            // A bill line's code cell: typed text, and a scanned barcode (no product has one).
            QCOMPARE(column(pickers::productsMatchingTyped(key), "SPNAME"), expected);
            QCOMPARE(column(pickers::productsWithBarcode(key), "SPNAME"), QStringList());
        } catch (const db::DbError& e) {
            QFAIL(qPrintable("SQL error: " + e.message()));
        }
    }

    // Account-set names become file names: a name is created and listed back exactly, or refused
    // with the name rule's message before anything is made. Notes are stored as given.
    void accountSetNames() {
        cltest::ProgramFixture fx;
        const ProgramDir dir = fx.dir();
        AccountSetCatalogue cat;
        cat.openLocal(dir);
        int made = 0;
        for (const Input& in : hostile()) {
            const QString name = in.text;
            const Outcome o = cat.create(dir, name, QStringLiteral("备注 ") + name.left(900));
            if (!isSafeFileName(name.trimmed()) || name.trimmed().isEmpty()) {
                QVERIFY2(!o.ok() && !o.text.isEmpty(), in.what);
                QVERIFY2(o.text == QStringLiteral("请输入账套名称，请使用数字或字母。"), qPrintable(o.text));
                continue;
            }
            QVERIFY2(o.ok(), qPrintable(QString(in.what) + ": " + o.text));
            ++made;
            bool listed = false;
            for (const AccountSetRow& r : cat.list())
                if (r.name == name.trimmed()) {
                    listed = true;
                    QCOMPARE(r.note, (QStringLiteral("备注 ") + name.left(900)).trimmed());
                }
            QVERIFY2(listed, in.what);
            QVERIFY(QFile::exists(dir.accountSetFile(name.trimmed())));
        }
        QVERIFY(made >= 5);
        QCOMPARE(cat.list().size(), made);
        // A note longer than the catalogue keeps is refused with the reason, and nothing is made.
        const Outcome o = cat.create(dir, "长备注", QString(10000, QChar(0x957f)));
        QVERIFY(!o.ok());
        QVERIFY2(o.text.contains(QStringLiteral("备注")) && o.text.contains(QStringLiteral("1000")),
                 qPrintable(o.text));
        QVERIFY(!QFile::exists(dir.accountSetFile("长备注")));
        QCOMPARE(cat.list().size(), made);
    }

    // Template names: stored, found, loaded and renamed exactly; a name longer than the table keeps
    // is refused with the reason, and looking one up simply finds nothing.
    void templateNames() {
        ReportStore store(session->dm().conn());
        const QByteArray bytes("<template/>");
        int order = 0;
        for (const Input& in : hostile()) {
            const QString name = in.text.trimmed();
            if (name.size() > ReportStore::MaxNameLength) {
                try {
                    store.add(reportkind::Outbound, in.text, bytes);
                    QFAIL("a name longer than the limit was stored");
                } catch (const db::DbError& e) {
                    QCOMPARE(e.message(),
                             QStringLiteral("报表名称不能超过%1个字符。").arg(ReportStore::MaxNameLength));
                }
                QVERIFY(!store.exists(in.text));
                QByteArray none;
                QVERIFY(!store.load(in.text, &none));
                QVERIFY(!store.rename(in.text, "x"));
                QVERIFY_THROWS_EXCEPTION(db::DbError, store.rename("x", in.text));
                continue;
            }
            store.add(reportkind::Outbound, in.text, bytes, ++order);
            QVERIFY2(store.exists(name), in.what);
            QByteArray back;
            QVERIFY(store.load(name, &back));
            QCOMPARE(back, bytes);
            QVERIFY(store.rename(name, name + "（改）"));
            QVERIFY(store.exists(name + "（改）"));
            QVERIFY(!store.exists(name));
        }
        QStringList listed;
        for (const ReportEntry& e : store.list(reportkind::Outbound, true))
            listed << e.name;
        for (const Input& in : hostile())
            if (in.text.trimmed().size() <= ReportStore::MaxNameLength)
                QVERIFY2(listed.contains(in.text.trimmed() + "（改）"), in.what);
    }

    // An imported workbook with such names: the whole sheet is checked; the long ones are refused
    // cell by cell with the limit, the rest go in and read back exactly.
    void importFile() {
        // A workbook is XML: it carries tabs and line feeds, but not the other control characters
        // (nor a lone carriage return, which XML reads as a line feed).
        const QString path = tmp.path() + "/恶意.xlsx";
        const auto write = [&](const QVector<QVector<QVariant>>& rows) {
            QFile::remove(path);
            return fixture::writeXlsx(path, {{"Sheet1", fixture::gridXml(rows)}});
        };
        QVector<QVector<QVariant>> rows = {{"商品编码", "商品名称", "备注说明"}};
        int i = 0;
        for (const Input& in : hostile()) {
            QString text = in.text;
            text.remove(QChar(0x01)).remove(QChar(0x1f)).remove(QLatin1Char('\r'));
            rows.append({QStringLiteral("I%1").arg(++i), text, text});
        }
        QVERIFY(write(rows));
        session->exec("INSERT INTO ZLSPCLASS (PARENTID, CLASSNAME) VALUES (0, '导入')");
        const int classId = session->scalar("SELECT MAX(ID) FROM ZLSPCLASS").toInt();
        const sheet::Sheet sh = sheet::Workbook::open(path)->read(0);
        const import::Mapping mapping = import::mapByHeaders(import::Target::Products, sh.columns);
        const import::Choices choices{classId, import::text::StateInUse, {}};
        import::Plan plan = import::check(session->dm(), import::Target::Products, sh, mapping, choices);
        // Only the 10,000-character cells are refused, each with the limit.
        int longCells = 0;
        for (const Input& in : hostile())
            if (in.text.size() > 1000) longCells += 2;
        QCOMPARE(int(plan.errors.size()), longCells);
        for (const auto& e : plan.errors)
            QVERIFY2(e.reason.startsWith(QStringLiteral("超过")), qPrintable(e.reason));
        // Without them the sheet goes in whole.
        rows.erase(std::remove_if(rows.begin() + 1, rows.end(),
                                  [](const QVector<QVariant>& r) { return r[1].toString().size() > 1000; }),
                   rows.end());
        QVERIFY(write(rows));
        const sheet::Sheet ok = sheet::Workbook::open(path)->read(0);
        plan = import::check(session->dm(), import::Target::Products, ok, mapping, choices);
        QVERIFY2(plan.ok(), qPrintable(plan.errorReport()));
        const import::Result r = import::run(session->dm(), plan);
        QVERIFY2(r.done, qPrintable(r.message));
        for (int k = 1; k < rows.size(); ++k) {
            const QString code = rows[k][0].toString();
            QCOMPARE(session->text("SELECT SPNAME FROM ZLSPINFO WHERE SPCODE=:c", {{"c", code}}),
                     rows[k][1].toString().trimmed());
            QCOMPARE(session->text("SELECT SPNOTE FROM ZLSPINFO WHERE SPCODE=:c", {{"c", code}}),
                     rows[k][2].toString().trimmed());
        }
    }
};

QTEST_GUILESS_MAIN(TstHostileInput)
#include "tst_hostileinput.moc"
