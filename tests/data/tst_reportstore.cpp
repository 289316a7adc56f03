// The template store on a real account set: listing by kind and order with and without hidden
// templates, the bytes round trip (binary content included), rename, reorder, hide/show, delete,
// export to a file and reading a file back.
#include "core/ScriptedPrompter.h"
#include "data/ReportStore.h"
#include "support/Session.h"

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
    void init() { session->exec(QStringLiteral("DELETE FROM REPORTS")); }
    void cleanupTestCase() {
        session.reset();
        prompts.reset();
    }

    void listingByKindOrderAndVisibility() {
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
