// The data initialisation window on a real account set, worked as a user does: the choice made
// from the keyboard, the question answered, the backup offered through the window's backup hook
// (a recording stand-in here for the program's menu backup), the tables cleared together only
// when a backup asked for was made, and the result per row.
#include "app/admin/AdminPages.h"
#include "app/admin/Unit_InitSys.h"
#include "app/forms/base/PageRegistry.h"
#include "core/ScriptedPrompter.h"
#include "support/WindowTest.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>
#include <utility>

using Kind = cl::ScriptedPrompter::Kind;

namespace {

QWidget* focused() {
    return QApplication::focusWidget();
}

void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(focused(), Qt::Key(key), mods);
}

bool showActive(QWidget& w) {
    w.show();
    QApplication::setActiveWindow(&w);
    return QTest::qWaitForWindowActive(&w);
}

const QStringList BusinessTables{"BUSBILL", "BUSBILL_2", "PDBILL",   "PDBILL_2",
                                 "DBBILL",  "DBBILL_2",  "STOCKINFO"};
const QStringList MasterTables{"ZLCKINFO", "ZLSPINFO", "ZLCUSTOM", "ZLEMPLOYEE"};

// Puts a stand-in for the program's backup in place for one test and the previous one back.
class ScopedBackup {
public:
    explicit ScopedBackup(TfrmInitSys::BackupRunner runner = {})
        : m_saved(std::exchange(TfrmInitSys::backupRunner(), std::move(runner))) {}
    ~ScopedBackup() { TfrmInitSys::backupRunner() = std::move(m_saved); }
    ScopedBackup(const ScopedBackup&) = delete;
    ScopedBackup& operator=(const ScopedBackup&) = delete;

private:
    TfrmInitSys::BackupRunner m_saved;
};

} // namespace

class TstInitWindow : public QObject, cltest::WindowTest<TfrmInitSys> {
    Q_OBJECT

    int typeRows = 0;

    int rows(const QString& table) { return session->count(QStringLiteral("SELECT COUNT(*) FROM ") + table); }
    bool untouched(const QStringList& tables) {
        for (const QString& t : tables)
            if (rows(t) != 1) return false;
        return rows(QStringLiteral("ZLTYPE")) == typeRows;
    }

private Q_SLOTS:
    void initTestCase() { cl::registerAdminPages(cl::PageRegistry::instance()); }
    // A fresh account set for every test: the window clears its tables.
    void init() {
        QVERIFY(openSession(QStringLiteral("初始化窗口")));
        beginTest(QStringLiteral("admin"));
        session->exec("INSERT INTO ZLTYPE (TYPENAME, \"TYPE\") VALUES ('红色', 1)");
        session->exec("INSERT INTO ZLCKINFO (CKNAME) VALUES ('一号仓')");
        session->exec("INSERT INTO ZLSPINFO (SPCODE, SPNAME) VALUES ('S00001', '扳手')");
        session->exec("INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME) VALUES ('K00001', '鸿运')");
        session->exec("INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME) VALUES ('E00001', '张三')");
        for (const char* h : {"BUSBILL", "PDBILL", "DBBILL"}) {
            session->exec(QStringLiteral("INSERT INTO %1 (BILLCODE) VALUES ('B1')").arg(QLatin1String(h)));
            session->exec(QStringLiteral("INSERT INTO %1_2 (BILLCODE, SH, SPCODE) VALUES ('B1', 1, 'S00001')")
                        .arg(QLatin1String(h)));
        }
        session->exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('一号仓', 'S00001', 5)");
        typeRows = rows(QStringLiteral("ZLTYPE"));
    }
    void cleanup() { closeSession(); }

    // From the menu entry, keyboard only: Space on the first choice, Alt+Y to start; the question
    // names the tables, the backup is declined, business data goes and master data stays.
    void businessDataFromTheMenuByKeyboard() {
        int backups = 0;
        ScopedBackup backup([&](QWidget*) {
            ++backups;
            return true;
        });
        QStringList states;
        dialogs->on<TfrmInitSys>() = [&](TfrmInitSys& frm) {
            if (!showActive(frm)) return -1;
            if (frm.height() != TfrmInitSys::CompactHeight || frm.lvTables->isVisible()) return -2;
            if (focused() != frm.rbBusiness) return -3;
            press(Qt::Key_Space);
            if (frm.checkedTables() != BusinessTables) return -4;
            prompts->pushAnswer(true);  // go on
            prompts->pushAnswer(false); // no backup
            press(Qt::Key_Y, Qt::AltModifier);
            // A mnemonic presses its button a moment later, as a click shown on screen.
            if (!QTest::qWaitFor([&] { return prompts->count(Kind::Info) > 0; })) return -5;
            for (int r = 0; r < frm.lvTables->rowCount(); ++r)
                states << frm.lvTables->item(r, TfrmInitSys::ColTable)->text() + "=" +
                              frm.lvTables->item(r, TfrmInitSys::ColState)->text();
            frm.reject();
            return frm.result();
        };
        cl::PageRegistry::instance().named(QStringLiteral("mmClean")).action(nullptr);

        QCOMPARE(dialogs->opened, QStringList{QStringLiteral("TfrmInitSys:系统初始化")});
        const QStringList questions = prompts->texts(Kind::Question);
        QCOMPARE(questions.size(), 2);
        QVERIFY(questions[0].startsWith(QStringLiteral("是否真的要执行此操作，数据将不能再恢复，继续吗？")));
        for (const QString& t : BusinessTables)
            QVERIFY2(questions[0].contains(t), qPrintable(t));
        QVERIFY(!questions[0].contains(QStringLiteral("ZlSpInfo")));
        QVERIFY(questions[1].contains(QStringLiteral("备份")));
        QCOMPARE(backups, 0);

        for (const QString& t : BusinessTables)
            QCOMPARE(rows(t), 0);
        QVERIFY(untouched(MasterTables));
        QCOMPARE(states.size(), 15);
        for (const QString& st : states) {
            const QString table = st.section('=', 0, 0);
            QCOMPARE(st.section('=', 1),
                     BusinessTables.contains(table) ? QStringLiteral("已清除") : QString());
        }
        QCOMPARE(prompts->last().kind, Kind::Info);
        QVERIFY(prompts->last().text.contains(QStringLiteral("STOCKINFO")));
        const QString log = session->text(QStringLiteral("SELECT FIELD04 FROM TABLE_EX2"));
        QVERIFY2(log.startsWith(QStringLiteral("执行了数据初始化清除操作")), qPrintable(log));
        QCOMPARE(prompts->unscriptedCount(), 0);
    }

    // The backup is offered when the program provides one, after the question and before any
    // table is touched; yes runs it, no does not, and without one nothing is offered. A backup
    // asked for that was not made (cancelled or failed) stops everything: nothing is cleared and
    // nothing is logged.
    void backupOffer_data() {
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("made");
        QTest::newRow("accepted, made") << true << true << true;
        QTest::newRow("accepted, not made") << true << true << false;
        QTest::newRow("declined") << true << false << false;
        QTest::newRow("no backup offered") << false << false << false;
    }
    void backupOffer() {
        QFETCH(bool, available);
        QFETCH(bool, accept);
        QFETCH(bool, made);
        QStringList seen; // what the backup found when it ran
        ScopedBackup backup(available ? TfrmInitSys::BackupRunner([&](QWidget* over) {
            seen << QString::number(rows("BUSBILL"));
            seen << (over ? over->objectName() : "");
            return made;
        })
                                      : TfrmInitSys::BackupRunner());
        TfrmInitSys frm;
        frm.rbAll->click();
        QCOMPARE(frm.checkedTables().size(), 15);
        prompts->pushAnswer(true);
        if (available) prompts->pushAnswer(accept);
        frm.btnStart->click();

        QCOMPARE(prompts->count(Kind::Question), available ? 2 : 1);
        QCOMPARE(seen, accept ? (QStringList{"1", "frmInitSys"}) : QStringList());
        QCOMPARE(prompts->unscriptedCount(), 0);
        const bool stopped = accept && !made;
        if (stopped) {
            QCOMPARE(prompts->last().kind, Kind::Warn);
            QCOMPARE(prompts->last().text, QStringLiteral("备份没有完成，数据未清除。"));
            QCOMPARE(prompts->count(Kind::Info), 0);
            QVERIFY(untouched(BusinessTables + MasterTables));
            for (const QString& t : BusinessTables + MasterTables)
                QCOMPARE(frm.stateOf(t), QString());
            QCOMPARE(rows(QStringLiteral("TABLE_EX2")), 0);
        } else {
            QCOMPARE(prompts->last().kind, Kind::Info);
            for (const QString& t : BusinessTables + MasterTables)
                QCOMPARE(rows(t), 0);
            QCOMPARE(frm.stateOf(QStringLiteral("ZlSpInfo")), QStringLiteral("已清除"));
            QCOMPARE(rows(QStringLiteral("TABLE_EX2")), 1);
        }
    }

    // Declining the question, or starting with nothing ticked, changes nothing.
    void nothingHappensWithoutConsent() {
        int backups = 0;
        ScopedBackup backup([&](QWidget*) {
            ++backups;
            return true;
        });
        TfrmInitSys frm;
        frm.btnStart->click();
        QCOMPARE(prompts->last().kind, Kind::Warn);
        QCOMPARE(prompts->last().text, QStringLiteral("至少要选中一个项目。"));
        QCOMPARE(prompts->count(Kind::Question), 0);

        frm.rbAll->click();
        prompts->pushAnswer(false);
        frm.btnStart->click();
        QCOMPARE(prompts->count(Kind::Question), 1);
        QCOMPARE(backups, 0);
        QVERIFY(untouched(BusinessTables + MasterTables));
        QCOMPARE(frm.stateOf(QStringLiteral("BUSBILL")), QString());
        QCOMPARE(rows(QStringLiteral("TABLE_EX2")), 0);
    }

    // The advanced view by keyboard: Enter on "高级选项>>", the list ticked with Space, Alt+Y.
    // Ticking only the lines of a bill kind clears its headers as well.
    void advancedListByKeyboard() {
        ScopedBackup noBackup;
        TfrmInitSys frm;
        QVERIFY(showActive(frm));
        frm.btnMore->setFocus();
        press(Qt::Key_Return);
        QVERIFY(frm.isAdvanced());
        QCOMPARE(frm.height(), int(TfrmInitSys::FullHeight));
        QVERIFY(frm.lvTables->isVisible());
        QCOMPARE(frm.btnMore->text(), QStringLiteral("<<高级选项"));
        QCOMPARE(frm.lvTables->rowCount(), 15);
        QCOMPARE(frm.checkedTables(), QStringList{});

        // Tab walks the controls in the order they are laid out and leaves the list again (each
        // pair of choices is one stop); Enter on a choice moves on as Tab does.
        frm.rbBusiness->setFocus();
        QStringList chain;
        for (int i = 0; i < 6; ++i) {
            chain << focused()->objectName();
            press(Qt::Key_Tab);
        }
        QCOMPARE(chain,
                 (QStringList{"rbBusiness", "btnStart", "btnMore", "lvTables", "rbCheckAll", "rbBusiness"}));
        press(Qt::Key_Return);
        QCOMPARE(focused(), frm.btnStart);
        QCOMPARE(frm.checkedTables(), QStringList{});

        // Into the list from the keyboard: the first row is current, the arrow keys walk it and
        // Space ticks the row.
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        QCOMPARE(focused(), frm.lvTables);
        QCOMPARE(frm.lvTables->currentRow(), 0);
        for (int i = 0; i < 9; ++i)
            press(Qt::Key_Down);
        QCOMPARE(frm.lvTables->currentRow(), 9);
        press(Qt::Key_Space);
        QCOMPARE(frm.checkedTables(), QStringList{"BUSBILL_2"});

        // "全选" and "全不选" from the keyboard.
        frm.rbCheckAll->setFocus();
        press(Qt::Key_Space);
        QCOMPARE(frm.checkedTables().size(), 15);
        frm.rbCheckNone->setFocus();
        press(Qt::Key_Space);
        QCOMPARE(frm.checkedTables(), QStringList{});
        frm.setChecked(QStringLiteral("BUSBILL_2"), true);

        prompts->pushAnswer(true);
        press(Qt::Key_Y, Qt::AltModifier);
        QTRY_COMPARE(prompts->count(Kind::Info), 1);
        QCOMPARE(prompts->count(Kind::Question), 1);
        QCOMPARE(rows("BUSBILL"), 0);
        QCOMPARE(rows("BUSBILL_2"), 0);
        QCOMPARE(frm.stateOf(QStringLiteral("BUSBILL")), QStringLiteral("已清除"));
        QCOMPARE(frm.stateOf(QStringLiteral("BUSBILL_2")), QStringLiteral("已清除"));
        QCOMPARE(frm.stateOf(QStringLiteral("PDBILL")), QString());
        QVERIFY(
            untouched(MasterTables + QStringList{"PDBILL", "PDBILL_2", "DBBILL", "DBBILL_2", "STOCKINFO"}));

        press(Qt::Key_Escape);
        QVERIFY(!frm.isVisible());
    }

    // A table the database refuses: that row says so, the others were not cleared, nothing changed.
    void failureLeavesEverything() {
        ScopedBackup noBackup;
        session->exec(QStringLiteral("DROP TABLE STOCKINFO"));
        TfrmInitSys frm;
        frm.rbBusiness->click();
        prompts->pushAnswer(true);
        frm.btnStart->click();
        QCOMPARE(frm.stateOf(QStringLiteral("STOCKINFO")), QStringLiteral("已失败"));
        QCOMPARE(frm.stateOf(QStringLiteral("BUSBILL")), QStringLiteral("未清除"));
        QCOMPARE(frm.stateOf(QStringLiteral("ZlSpInfo")), QString());
        QCOMPARE(prompts->last().kind, Kind::Error);
        QVERIFY(prompts->last().text.contains(QStringLiteral("STOCKINFO")));
        QVERIFY(untouched(MasterTables + QStringList{"BUSBILL", "BUSBILL_2", "PDBILL", "DBBILL_2"}));
        QCOMPARE(rows(QStringLiteral("TABLE_EX2")), 0);
    }
};

QTEST_MAIN(TstInitWindow)
#include "tst_initwindow.moc"
