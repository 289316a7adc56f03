// Every page of the main menu opened in a 1024×768 main window on a real account set: the window
// keeps its size (no page asks for more room than the screen has), every visible column title is
// shown whole, and a full bill number fits its column in the registers.
#include "app/forms/base/PageRegistry.h"
#include "app/shell/UnitMain.h"
#include "core/ScriptedPrompter.h"
#include "support/Session.h"
#include "ui/DataGrid.h"
#include "ui/ModalRunner.h"

#include <QAction>
#include <QDate>
#include <QDialog>
#include <QHeaderView>
#include <QMenuBar>
#include <QStyle>
#include <QTabWidget>
#include <QtTest>
#include <memory>

namespace {

const QString kSet = QStringLiteral("屏幕账套");

// The titles of the visible sections of a visible horizontal header that are narrower than their
// text (the style elides them), as "title (width < needed)".
QStringList elidedTitles(const QHeaderView* header) {
    QStringList out;
    if (!header->isVisible() || header->orientation() != Qt::Horizontal || !header->model()) return out;
    const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i)) continue;
        const QString title = header->model()->headerData(i, Qt::Horizontal).toString();
        const int needed = header->fontMetrics().horizontalAdvance(title) + margin;
        if (header->sectionSize(i) < needed)
            out << QStringLiteral("%1 (%2 < %3)").arg(title).arg(header->sectionSize(i)).arg(needed);
    }
    return out;
}

// The bill numbers of a grid that do not fit their column.
QStringList cutBillNumbers(const cl::DataGrid* grid) {
    QStringList out;
    const int column = grid->columnOf(QStringLiteral("BILLCODE"));
    if (!grid->isVisible() || column < 0 || !grid->isColumnVisible(column)) return out;
    for (int row = 0; row < grid->dataModel()->rowCount(); ++row) {
        const QString code = grid->model()->index(row, column).data().toString();
        const int needed = grid->fontMetrics().horizontalAdvance(code) + cl::DataGrid::CellPadding;
        if (grid->columnWidth(column) < needed)
            out << QStringLiteral("%1 (%2 < %3)").arg(code).arg(grid->columnWidth(column)).arg(needed);
    }
    return out;
}

// The widest parts of a page (what asks for the width), for the failure message.
QString widestParts(const QWidget* page) {
    QStringList parts;
    for (const QWidget* w : page->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->minimumSizeHint().width() < 700) continue;
        parts << QStringLiteral("%1/%2 %3").arg(QLatin1String(w->metaObject()->className()), w->objectName())
                     .arg(w->minimumSizeHint().width());
    }
    return parts.isEmpty() ? QString() : QStringLiteral(" [") + parts.join(QStringLiteral(", ")) + ']';
}

} // namespace

class TstScreenFit : public QObject {
    Q_OBJECT

    std::unique_ptr<cltest::Session> session;

private Q_SLOTS:
    void initTestCase() {
        cl::ScriptedPrompter quiet;
        session = std::make_unique<cltest::Session>(kSet);
        QVERIFY(session->connected().ok());
        session->signInAs(QStringLiteral("admin"), QStringLiteral("管理员"));
        // One bill of each kind this month, so that the registers show a full bill number.
        const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        const QVariantMap today{{QStringLiteral("d"), QDate::currentDate()}};
        for (const char* kind : {"RK", "CK"})
            session->exec(QStringLiteral("INSERT INTO BUSBILL (BILLCODE, DDATE, BILLTYPE, ISSH, CUSNAME, BILLMAN) "
                                         "VALUES ('%1.%2-00001', :d, '%1', FALSE, '甲公司', '张三')")
                              .arg(QLatin1String(kind), day),
                          today);
        session->exec(QStringLiteral("INSERT INTO DBBILL (BILLCODE, DDATE, ISSH) VALUES ('DB.%1-00001', :d, FALSE)")
                          .arg(day),
                      today);
        session->exec(QStringLiteral("INSERT INTO PDBILL (BILLCODE, DDATE, ISSH) VALUES ('PD.%1-00001', :d, FALSE)")
                          .arg(day),
                      today);
    }
    void cleanupTestCase() { session.reset(); }

    void everyPageFitsTheScreen() {
        cl::ScriptedPrompter prompts;
        QStringList dialogs;
        cl::ScopedDialogRunner runner([&](QDialog& d) {
            dialogs << d.windowTitle();
            return int(QDialog::Rejected);
        });
        TfrmMain w;
        w.resize(1024, 768);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        QStringList pages, problems;
        for (QAction* entry : w.menuBar()->findChildren<QAction*>()) {
            const QString name = entry->objectName();
            if (name.isEmpty() || !cl::PageRegistry::instance().named(name).page || pages.contains(name))
                continue;
            pages << name;
            QWidget* page = w.ShowMPIForm(name);
            if (!page) {
                problems << name + QStringLiteral(": not opened");
                continue;
            }
            QCoreApplication::processEvents();
            const QString title = name + QStringLiteral(" ") + page->windowTitle();
            if (w.width() > 1024 || w.height() > 768 || w.minimumSizeHint().width() > 1024 ||
                w.minimumSizeHint().height() > 768)
                problems << QStringLiteral("%1: window %2×%3, at least %4×%5")
                                .arg(title)
                                .arg(w.width())
                                .arg(w.height())
                                .arg(w.minimumSizeHint().width())
                                .arg(w.minimumSizeHint().height()) +
                            widestParts(page);
            for (const QHeaderView* header : page->findChildren<QHeaderView*>())
                for (const QString& cut : elidedTitles(header))
                    problems << title + QStringLiteral(": title ") + cut;
            for (const cl::DataGrid* grid : page->findChildren<cl::DataGrid*>())
                for (const QString& cut : cutBillNumbers(grid))
                    problems << title + QStringLiteral(": bill number ") + cut;
            page->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            w.resize(1024, 768);
        }
        QVERIFY2(pages.size() >= 30, qPrintable(pages.join(' ')));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        QCOMPARE(w.MainPage->count(), 1);
    }
};

QTEST_MAIN(TstScreenFit)
#include "tst_screenfit.moc"
