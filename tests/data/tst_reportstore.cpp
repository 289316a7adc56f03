// The template store on a real account set: listing by kind and order with and without hidden
// templates, the bytes round trip (binary content included), rename, reorder, hide/show, delete,
// export to a file and reading a file back; the shipped templates in a new account set and
// their seeding into an account set that has none.
#include "core/ScriptedPrompter.h"
#include "data/sets/DefaultReports.h"
#include "data/stores/ReportStore.h"
#include "report/DefaultTemplates.h"
#include "report/ReportFile.h"
#include "support/Session.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace cl;

class TstReportStore : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedPrompter> prompts;
    std::unique_ptr<cltest::Session> session;

    static QStringList names(const QVector<ReportEntry>& list) {
        QStringList out;
        for (const ReportEntry& e : list)
            out << e.name;
        return out;
    }

private Q_SLOTS:
    void initTestCase() {
        prompts.reset(new ScriptedPrompter);
        session = std::make_unique<cltest::Session>(QStringLiteral("报表账套"));
        QVERIFY2(session->connected().ok(), qPrintable(session->connected().message));
    }
    void cleanupTestCase() {
        session.reset();
        prompts.reset();
    }

    // Runs first: a new account set comes from the template with the shipped templates in it.
    void newAccountSetHasTheShippedTemplates() {
        ReportStore store(session->dm().conn());
        const QVector<int> printed{0, 2, 3, 4, 5, 6, 7, 10, 12, 19, 20, 21, 22, 23, 25};
        for (int kind : printed)
            QVERIFY2(!store.list(kind, false).isEmpty(), qPrintable(QString::number(kind)));
        for (int kind : {1, 8, 9, 11, 13, 24})
            QVERIFY2(!store.hasAny(kind), qPrintable(QString::number(kind)));
        QCOMPARE(names(store.list(0, false)), QStringList{"出库单"});
        QCOMPARE(names(store.list(12, false)), QStringList{"入库单"});
        QCOMPARE(names(store.list(19, false)), QStringList{"盘点单"});
        QCOMPARE(names(store.list(20, false)), QStringList{"调拨单"});
        QCOMPARE(names(store.list(10, false)), QStringList({"条码标签（A4）", "条码标签（60×40）"}));
        QCOMPARE(names(store.list(21, false)), QStringList{"库存查询表"});
        QByteArray bytes;
        QVERIFY(store.load(QStringLiteral("库存查询表"), &bytes));
        QVERIFY(bytes.contains("\"chenglan-report\""));
        // Seeding again adds nothing to kinds that have templates.
        QCOMPARE(seedAllDefaultReports(session->dm().conn()), 0);
    }

    // An account set made before a kind had templates gets them on first use, under free names;
    // a kind whose templates are all hidden is left alone.
    void seedingAKindWithoutTemplates() {
        ReportStore store(session->dm().conn());
        session->exec(QStringLiteral("DELETE FROM REPORTS"));
        store.add(3, QStringLiteral("条码标签（A4）"), "x");
        store.add(21, QStringLiteral("隐藏的库存表"), "x", 1, false);
        QCOMPARE(seedDefaultReports(session->dm().conn(), 10), 2);
        QCOMPARE(names(store.list(10, false)), QStringList({"条码标签（A4） (默认)", "条码标签（60×40）"}));
        QCOMPARE(seedDefaultReports(session->dm().conn(), 10), 0);
        QCOMPARE(seedDefaultReports(session->dm().conn(), 21), 0);
        QCOMPARE(seedDefaultReports(session->dm().conn(), 8), 0); // a kind nothing prints
        QVERIFY(!store.hasAny(8));
    }

    // A set made by an earlier version holds that version's shipped outbound form: it is renewed
    // when the kind is printed, keeping its name, order and visibility; a copy somebody changed
    // and a template of another name are left as they are.
    void earlierShippedTemplatesAreRenewed() {
        QFile old(QStringLiteral(CHENGLAN_TEST_FILES "/outbound-1.0.clrpt"));
        QVERIFY(old.open(QIODevice::ReadOnly));
        const QByteArray earlier = old.readAll();
        QVERIFY(isEarlierShippedTemplate(earlier));
        QByteArray changed = earlier;
        changed.replace("出  库  单", "销  货  单");
        QVERIFY(!isEarlierShippedTemplate(changed));
        const QByteArray today = report::SaveTemplate(report::DefaultTemplatesOfKind(0).first());
        QVERIFY(!isEarlierShippedTemplate(today));

        ReportStore store(session->dm().conn());
        session->exec(QStringLiteral("DELETE FROM REPORTS"));
        store.add(0, QStringLiteral("出库单"), earlier, 3, false);
        store.add(0, QStringLiteral("出库单 (默认)"), changed, 1);
        store.add(0, QStringLiteral("我的出库单"), earlier, 2);
        QCOMPARE(seedDefaultReports(session->dm().conn(), 0), 1);
        QByteArray bytes;
        QVERIFY(store.load(QStringLiteral("出库单"), &bytes));
        QCOMPARE(bytes, today);
        QVERIFY(bytes.contains("[从表.SPNOTE]"));
        QVERIFY(store.load(QStringLiteral("出库单 (默认)"), &bytes));
        QCOMPARE(bytes, changed);
        QVERIFY(store.load(QStringLiteral("我的出库单"), &bytes));
        QCOMPARE(bytes, earlier);
        const QVector<ReportEntry> all = store.list(0, true);
        QCOMPARE(names(all), QStringList({"出库单 (默认)", "我的出库单", "出库单"}));
        QVERIFY(!all.last().visible);
        QCOMPARE(seedDefaultReports(session->dm().conn(), 0), 0);
    }

    void listingByKindOrderAndVisibility() {
        session->exec(QStringLiteral("DELETE FROM REPORTS"));
        ReportStore store(session->dm().conn());
        store.add(0, QStringLiteral("出库单B"), "b", 2);
        store.add(0, QStringLiteral("出库单A"), "a", 2);
        store.add(0, QStringLiteral("出库单C"), "c", 1);
        store.add(0, QStringLiteral("隐藏的"), "h", 0, false);
        store.add(12, QStringLiteral("入库单"), "i", 1);
        QCOMPARE(names(store.list(0, false)), QStringList({"出库单C", "出库单A", "出库单B"}));
        QCOMPARE(names(store.list(0, true)), QStringList({"隐藏的", "出库单C", "出库单A", "出库单B"}));
        QCOMPARE(names(store.list(12, false)), QStringList({"入库单"}));
        QVERIFY(store.list(19, true).isEmpty());
        QVERIFY(store.hasAny(0));
        QVERIFY(!store.hasAny(19));
        // Only hidden templates: none listed, but the kind is not empty.
        store.add(19, QStringLiteral("盘点隐藏"), "p", 1, false);
        QVERIFY(store.list(19, false).isEmpty());
        QVERIFY(store.hasAny(19));
        const ReportEntry hidden = store.list(0, true).first();
        QCOMPARE(hidden.visible, false);
        QCOMPARE(hidden.orderNo, 0);
        QCOMPARE(hidden.kind, 0);
        // Names are unique across kinds.
        QVERIFY_THROWS_EXCEPTION(db::DbError, store.add(12, QStringLiteral("出库单A"), "x"));
    }

    void bytesAndManagement() {
        session->exec(QStringLiteral("DELETE FROM REPORTS"));
        ReportStore store(session->dm().conn());
        QByteArray bytes;
        for (int i = 0; i < 70000; ++i)
            bytes.append(char(i % 256)); // larger than one blob segment
        store.add(0, QStringLiteral(" 格式一 "), bytes);
        QVERIFY(store.exists(QStringLiteral("格式一"))); // trimmed when added
        QByteArray back;
        QVERIFY(store.load(QStringLiteral("格式一"), &back));
        QCOMPARE(back, bytes);
        QVERIFY(!store.load(QStringLiteral("没有"), &back));

        QVERIFY(store.save(QStringLiteral("格式一"), "new"));
        QVERIFY(store.load(QStringLiteral("格式一"), &back));
        QCOMPARE(back, QByteArray("new"));
        QVERIFY(!store.save(QStringLiteral("没有"), "x"));

        // Rename: empty or the same name changes nothing; the new name is trimmed.
        QVERIFY(!store.rename(QStringLiteral("格式一"), QStringLiteral("  ")));
        QVERIFY(!store.rename(QStringLiteral("格式一"), QStringLiteral("格式一")));
        QVERIFY(store.rename(QStringLiteral("格式一"), QStringLiteral(" 格式二 ")));
        QVERIFY(!store.exists(QStringLiteral("格式一")));
        QVERIFY(store.load(QStringLiteral("格式二"), &back));
        QCOMPARE(back, QByteArray("new"));

        QVERIFY(store.setOrderNo(QStringLiteral("格式二"), 7));
        QVERIFY(store.setVisible(QStringLiteral("格式二"), false));
        QVERIFY(store.list(0, false).isEmpty());
        QCOMPARE(store.list(0, true).first().orderNo, 7);
        QVERIFY(store.setVisible(QStringLiteral("格式二"), true));
        QCOMPARE(names(store.list(0, false)), QStringList({"格式二"}));

        // Export writes the stored bytes; reading the file gives them back.
        QTemporaryDir tmp;
        const QString path = tmp.filePath(QStringLiteral("格式.clrpt"));
        QString error;
        QVERIFY2(store.exportFile(QStringLiteral("格式二"), path, &error), qPrintable(error));
        QByteArray file;
        QVERIFY(ReportStore::readFile(path, &file, &error));
        QCOMPARE(file, QByteArray("new"));
        QVERIFY(!store.exportFile(QStringLiteral("没有"), tmp.filePath("x"), &error));
        QVERIFY(!store.exportFile(QStringLiteral("格式二"), tmp.filePath("no/such/dir/x"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!ReportStore::readFile(tmp.filePath("missing"), &file, &error));

        QVERIFY(store.remove(QStringLiteral("格式二")));
        QVERIFY(!store.remove(QStringLiteral("格式二")));
        QVERIFY(!store.hasAny(0));
    }
};

QTEST_GUILESS_MAIN(TstReportStore)
#include "tst_reportstore.moc"
