// Windows that close give back what they made: the inbound register opened as a page of the main
// window, a new bill opened from it and closed, the page closed, a hundred times over on a real
// account set; the objects alive (counted through Qt's object hooks) and the heap in use do not
// grow from round to round.
#include "app/bills/UnitBaseBillForm.h"
#include "app/shell/UnitMain.h"
#include "core/ScriptedPrompter.h"
#include "support/LiveObjects.h"
#include "support/Session.h"
#include "ui/ModalRunner.h"

#include <QDialog>
#include <malloc.h>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {

void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

class TstWindowSoak : public QObject {
    Q_OBJECT

    std::unique_ptr<cltest::Session> session;

private Q_SLOTS:
    void initTestCase() {
        cl::ScriptedPrompter quiet;
        session = std::make_unique<cltest::Session>(QStringLiteral("反复开关账套"));
        QVERIFY(session->connected().ok());
        session->signInAs(QStringLiteral("admin"), QStringLiteral("管理员"));
    }
    void cleanupTestCase() { session.reset(); }

    void openAndCloseLeavesNothing() {
        cl::ScriptedPrompter prompts;
        int billWindows = 0;
        cl::ScopedDialogRunner runner([&](QDialog& d) {
            if (qobject_cast<TfrmBaseBillForm*>(&d)) ++billWindows;
            d.show();
            QCoreApplication::processEvents();
            return int(QDialog::Rejected);
        });
        TfrmMain w;
        w.resize(1024, 768);
        w.show();
        cltest::LiveObjects live;
        auto round = [&] {
            QWidget* page = w.ShowMPIForm(QStringLiteral("mmCKJH"));
            QVERIFY(page);
            settle();
            auto* add = page->findChild<QToolButton*>(QStringLiteral("btnAdd"));
            QVERIFY(add);
            add->click();
            settle();
            page->close();
            settle();
        };
        // The first rounds make what lives for the whole session (styles, fonts, icons).
        for (int i = 0; i < 3; ++i)
            round();
        const QSet<QObject*> before = live.snapshot();
        // Fifty rounds, then fifty more: what is left after a hundred is no more than after fifty
        // (the toolkit keeps a few objects of its own, such as gesture states, but a bounded few).
        for (int i = 0; i < 50; ++i) {
            round();
            if (QTest::currentTestFailed()) return;
        }
        const QStringList afterFifty = live.newSince(before);
        const int countAfterFifty = live.count();
        const size_t heapAfterFifty = mallinfo2().uordblks;
        for (int i = 0; i < 50; ++i) {
            round();
            if (QTest::currentTestFailed()) return;
        }
        QCOMPARE(billWindows, 103);
        QCOMPARE(w.MainPage->count(), 1);
        const QStringList afterHundred = live.newSince(before);
        QVERIFY2(live.count() <= countAfterFifty,
                 qPrintable(QStringLiteral("after 50 rounds:\n") + afterFifty.join('\n') +
                            QStringLiteral("\nafter 100 rounds:\n") + afterHundred.join('\n')));
        QVERIFY2(afterHundred.size() <= 2, qPrintable(afterHundred.join('\n')));
        // And the heap: fifty more rounds hold a few kilobytes a round at most (the toolkit's
        // style caches); a fresh icon per tool button held over 40 KB a round in the pixmap cache.
        const qint64 grown = qint64(mallinfo2().uordblks) - qint64(heapAfterFifty);
        qInfo() << "heap growth over 50 rounds:" << grown << "bytes";
        QVERIFY2(grown < 50 * 8192, qPrintable(QString::number(grown)));
    }
};

QTEST_MAIN(TstWindowSoak)
#include "tst_windowsoak.moc"
