// The list and edit form framework on a real account set, driven through a small list page over
// the warehouse table and a small edit dialog: Enter as Tab, the pop-up menu and its short cuts
// following the tool bar buttons, the search with bound keys, export read back from the file,
// column settings (captions stored, visibility kept through the layout file), damaged layouts,
// and the add / edit / view states of the edit dialog with its save flow.
#include "app/forms/base/GridSupport.h"
#include "app/forms/base/UnitBaseBaseInfoInputForm.h"
#include "app/forms/base/UnitBaseBaseInfoLeftManager.h"
#include "app/forms/base/Unit_SetColVisible.h"
#include "app/masterdata/Unit_EditCkInfo.h"
#include "app/masterdata/Unit_EditType.h"
#include "core/IniFile.h"
#include "core/ScriptedPrompter.h"
#include "data/driver/SelectQuery.h"
#include "data/UnitDm.h"
#include "support/ModalScript.h"
#include "support/ProgramFixture.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QXmlStreamReader>
#include <QtTest>
#include <memory>

using namespace cl;
using Kind = ScriptedPrompter::Kind;

namespace {

// The account set initTestCase creates and connects to.
const QString kSet = QStringLiteral("框架账套");

// A list page over the warehouses with two search fields that counts its record operations.
class TestPage : public TfrmBaseBaseInfoLeftManager {
public:
    explicit TestPage(QWidget* parent = nullptr) : TfrmBaseBaseInfoLeftManager(parent) {
        // The object name also names the grid layout file, GridDB/frmTestPage.db, and the caption
        // table is where column captions are read and stored.
        setObjectName(QStringLiteral("frmTestPage"));
        setWindowTitle(QStringLiteral(" 测试页 "));
        setCaptionTable(QStringLiteral("ZLCKINFO"));
        setModuleName(QStringLiteral("mmCkInfo"));
    }
    // These two fields are what the search field combo offers.
    void FillFieldList() override {
        AddField(QStringLiteral("CKNAME"), QStringLiteral("仓库名称"));
        AddField(QStringLiteral("CKMAN"), QStringLiteral("仓库员"));
    }
    // Record actions only count, so a test can see which action a button, menu item or short cut
    // started.
    void AddRecord() override { ++adds; }
    void EditRecord() override { ++edits; }
    void DelRecord() override { ++dels; }
    void ViewRecord() override { ++views; }
    void PrintRecord() override { ++prints; }
    void RefreshRecord(const QString& AWhere, const QVariantMap& AParams = {}) override {
        // The condition and its parameters are kept for the search tests; the key is bound by
        // whereClause, and rows come ordered by CKNAME.
        ++refreshes;
        lastWhere = AWhere;
        lastParams = AParams;
        OpenGridQuery(DBGrid, db::Select(QStringLiteral("*"), QStringLiteral("ZLCKINFO"))
                                  .whereClause(AWhere, AParams)
                                  .orderBy(QStringLiteral("CKNAME")));
    }
    QStringList names() const {
        // The CKNAME of each grid row, in the grid's order.
        QStringList out;
        for (int r = 0; r < DBGrid->dataModel()->rowCount(); ++r)
            out << DBGrid->dataModel()->value(r, QStringLiteral("CKNAME")).toString();
        return out;
    }
    // The grid column showing the named field.
    int column(const char* field) const { return DBGrid->columnOf(QLatin1String(field)); }

    int adds = 0, edits = 0, dels = 0, views = 0, prints = 0, refreshes = 0;
    QString lastWhere;
    QVariantMap lastParams;

protected:
    void FormShow() override {
        // An empty condition loads every warehouse before the page starts.
        RefreshRecord(QString());
        StartPage();
    }
};

// An edit dialog with one field of every kind the reset treats differently.
class TestDialog : public TfrmBaseBaseInfoInput {
public:
    explicit TestDialog(QWidget* parent = nullptr) : TfrmBaseBaseInfoInput(parent) {
        edtName = new QLineEdit(this);
        addFieldRow(QStringLiteral("名称"), edtName);
        edtPick = new TButtonedEdit(this);
        addFieldRow(QStringLiteral("选择"), edtPick);
        cbbKind = new TComboBox(this);
        cbbKind->addItems({QStringLiteral("甲"), QStringLiteral("乙")});
        addFieldRow(QStringLiteral("类型"), cbbKind);
        memo = new QPlainTextEdit(this);
        addFieldRow(QStringLiteral("说明"), memo);
        // A fixed date far in the past, so a reset to the current time can be told apart.
        date = new QDateTimeEdit(QDateTime(QDate(2001, 1, 1), QTime(0, 0)), this);
        addFieldRow(QStringLiteral("日期"), date);
    }
    bool CheckInput() override {
        // The scripted check result; checks are counted either way.
        ++checks;
        return checkResult;
    }
    bool InsertRecord() override {
        // Counted before the throw, so a failed write still counts as an attempt; a set failure
        // text is thrown as a database error.
        ++inserts;
        if (!failure.isEmpty()) throw db::DbError(failure);
        return writeResult;
    }
    bool UpdateRecord() override {
        ++updates;
        if (!failure.isEmpty()) throw db::DbError(failure);
        return writeResult;
    }
    void fill() {
        // edtCode comes from the base dialog; the date is set back to its fixed value.
        edtCode->setText("C1");
        edtName->setText("名");
        edtPick->setText("选中的");
        cbbKind->setCurrentIndex(1);
        memo->setPlainText("说明文字");
        date->setDateTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0)));
    }

    QLineEdit* edtName;
    TButtonedEdit* edtPick;
    TComboBox* cbbKind;
    QPlainTextEdit* memo;
    QDateTimeEdit* date;
    bool checkResult = true, writeResult = true;
    QString failure;
    int checks = 0, inserts = 0, updates = 0;
};

// One member of a zip file, through the unzip program.
QByteArray unzipMember(const QString& zip, const QString& member) {
    QProcess p;
    // unzip -p writes the member to standard output; waitForFinished is capped at 30 seconds, and
    // a failed run gives an empty array.
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, member});
    p.waitForFinished(30000);
    return p.readAllStandardOutput();
}

// The cell texts of the first worksheet of an .xlsx file, row by row.
QVector<QStringList> readCells(const QString& path) {
    // Each si element starts a new shared string and every t inside it is appended, so text split
    // into several runs is joined; the index is the order of appearance.
    QStringList shared;
    QXmlStreamReader strings(unzipMember(path, "xl/sharedStrings.xml"));
    while (!strings.atEnd()) {
        strings.readNext();
        if (strings.isStartElement() && strings.name() == QLatin1String("si")) shared << QString();
        if (strings.isStartElement() && strings.name() == QLatin1String("t"))
            shared.last() += strings.readElementText();
    }
    // Each row element starts a new list; a c element records its t attribute, and a v value of
    // type "s" is looked up as a shared string index, any other value kept as written. A cell with
    // no v adds nothing to its row.
    QVector<QStringList> rows;
    QXmlStreamReader sheet(unzipMember(path, "xl/worksheets/sheet1.xml"));
    QString type;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (!sheet.isStartElement()) continue;
        if (sheet.name() == QLatin1String("row"))
            rows.append(QStringList());
        else if (sheet.name() == QLatin1String("c"))
            type = sheet.attributes().value("t").toString();
        else if (sheet.name() == QLatin1String("v")) {
            const QString v = sheet.readElementText();
            rows.last() << (type == QLatin1String("s") ? shared.value(v.toInt()) : v);
        }
    }
    return rows;
}

QTreeWidgetItem* rowOf(TfrmSetCol& dlg, const QString& field) {
    // Rows are matched on the hidden field column, not the caption; nullptr when no row shows that
    // field.
    for (int i = 0; i < dlg.lView->topLevelItemCount(); ++i)
        if (dlg.lView->topLevelItem(i)->text(TfrmSetCol::ColField) == field)
            return dlg.lView->topLevelItem(i);
    return nullptr;
}

} // namespace

// One program folder and data module serve the whole run; a fresh prompter is made for each test,
// and cleanup fails the test if any prompt was left unscripted.
class TstBaseForms : public QObject {
    Q_OBJECT

    std::unique_ptr<cltest::ProgramFixture> fx;
    std::unique_ptr<Tdm> tdm;
    std::unique_ptr<ScriptedPrompter> prompts;
    QTemporaryDir tmp;

    // Runs a statement on the account set; the query result is not used.
    void exec(const QString& sql, const QVariantMap& params = {}) {
        db::Query q(tdm->conn());
        q.exec(sql, params);
    }
    std::unique_ptr<TestPage> shownPage() {
        // Showing the page runs FormShow, which loads the grid; the caller owns the page.
        auto page = std::make_unique<TestPage>();
        page->resize(900, 500);
        page->show();
        return page;
    }
    // Where a form's grid layout is kept, under the program folder.
    QString layoutFile(const QString& name) const { return fx->path() + "GridDB/" + name + ".db"; }

private Q_SLOTS:
    void initTestCase() {
        // Prompts during setup go to this prompter, which is dropped at the end of the function.
        ScriptedPrompter quiet;
        fx.reset(new cltest::ProgramFixture);
        fx->addAccountSet(kSet);
        tdm.reset(new Tdm(fx->dir()));
        QVERIFY(tdm->connect(sysset::DbTypeLocal, kSet, QString()).ok());
        // The data module is installed globally and given a signed-in user for the forms.
        setDm(tdm.get());
        tdm->userCode = QStringLiteral("admin");
        tdm->userName = QStringLiteral("管理员");
        // readCells needs the unzip program to read exported files back.
        QVERIFY2(!QStandardPaths::findExecutable("unzip").isEmpty(), "unzip is needed to read .xlsx back");
    }
    void cleanupTestCase() {
        // The global pointer is cleared before the data module it points to is destroyed.
        setDm(nullptr);
        tdm.reset();
        fx.reset();
    }
    void init() {
        prompts.reset(new ScriptedPrompter);
        // Three warehouses each test: one holds an apostrophe for the quoting cases, and two start
        // with the same character for the partial-match case.
        exec("DELETE FROM ZLCKINFO");
        for (const char* n : {"甲'仓", "乙仓", "甲仓二"})
            exec("INSERT INTO ZLCKINFO (CKNAME, CKMAN, ADDR) VALUES (:n, '老王', '东路')",
                 {{"n", QString::fromUtf8(n)}});
        // Layout files from earlier tests are removed, so each page starts with the default
        // layout.
        QDir(fx->path() + "GridDB").removeRecursively();
    }
    void cleanup() {
        // Every prompt the test caused must have been scripted or checked.
        QCOMPARE(prompts->unscriptedCount(), 0);
        prompts.reset();
    }

    void enterMovesTheFocusLikeTab() {
        auto page = shownPage();
        // Focus only moves as expected once the page is the active window.
        QApplication::setActiveWindow(page.get());
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
        page->edtKey->setFocus();
        QTest::keyClick(page->edtKey, Qt::Key_Return);
        // Return and keypad Enter both move the focus as Tab does: key edit, exact-match box,
        // search button; from the field combo, on to the key edit.
        QCOMPARE(QApplication::focusWidget(), page->cbxLike);
        QTest::keyClick(page->cbxLike, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(QApplication::focusWidget(), page->btnSearch);
        page->cbbField->setFocus();
        QTest::keyClick(page->cbbField, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), page->edtKey);
    }

    void dialogEnterOrder() {
        // A dialog: the fields in the order they are laid out; a focused button is pressed.
        TfrmEditCkInfo dlg;
        int result = 0;
        // The script runs when the dialog is shown modally; QCOMPARE cannot return a value here,
        // so each negative result marks the step that went wrong.
        cltest::ModalScript<TfrmEditCkInfo> script;
        script.on<TfrmEditCkInfo>() = [&result](TfrmEditCkInfo& dlg) {
            dlg.show();
            QApplication::setActiveWindow(&dlg);
            if (!QTest::qWaitForWindowActive(&dlg)) return result = -1;
            QList<QWidget*> visited;
            dlg.edtCode->setFocus();
            // Five presses from edtCode must pass through the five fields in layout order and end
            // on edtNote.
            for (int i = 0; i < 5; ++i) {
                visited << QApplication::focusWidget();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            }
            const QList<QWidget*> expected{dlg.edtCode, dlg.edtAddr, dlg.edtMan, dlg.edtPhone, dlg.cbbState};
            if (visited != expected) return result = -2;
            if (QApplication::focusWidget() != dlg.edtNote) return result = -3;
            dlg.btnClose->setFocus();
            // Return on a focused button presses it; pressing btnClose hides the dialog.
            QTest::keyClick(dlg.btnClose, Qt::Key_Return);
            return result = dlg.isVisible() ? -4 : 1;
        };
        // Installs the script for the modal run that AddRecord starts.
        ScopedDialogRunner outer(script.runner());
        dlg.AddRecord();
        QCOMPARE(result, 1);

        // The type dialog saves on Enter instead.
        TfrmEditType type;
        // The type number the saved row is counted under; after saving, the name is cleared and
        // keeps the focus for the next entry.
        type.FType = 9;
        type.show();
        QApplication::setActiveWindow(&type);
        QVERIFY(QTest::qWaitForWindowActive(&type));
        type.edtName->setText(QStringLiteral("车号一"));
        type.edtName->setFocus();
        QTest::keyClick(type.edtName, Qt::Key_Return);
        QCOMPARE(prompts->last().text, QStringLiteral("保存成功，可继续录入下笔记录。"));
        QCOMPARE(QApplication::focusWidget(), type.edtName);
        QCOMPARE(type.edtName->text(), QString());
        QCOMPARE(db::Query::scalar(tdm->conn(), "SELECT COUNT(*) FROM ZLTYPE WHERE \"TYPE\"=9").toInt(), 1);
    }

    // Each pop-up item acts only while its button is enabled and visible, also by short cut.
    void popupFollowsItsButton() {
        auto page = shownPage();
        QApplication::setActiveWindow(page.get());
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
        page->DBGrid->setFocus();
        // Each case pairs a tool button with its menu item, a pointer to the counter it should
        // raise, and its short cut; Key_unknown means no short cut is tried.
        struct Case {
            QToolButton* button;
            QAction* item;
            int TestPage::*counter;
            Qt::Key key;
        };
        const Case cases[] = {{page->btnAdd, page->N1, &TestPage::adds, Qt::Key_A},
                              {page->btnMod, page->N2, &TestPage::edits, Qt::Key_M},
                              {page->btnDel, page->N3, &TestPage::dels, Qt::Key_D},
                              {page->btnView, page->N4, &TestPage::views, Qt::Key_unknown},
                              {page->btnPrint, page->N7, &TestPage::prints, Qt::Key_unknown}};
        for (const Case& c : cases) {
            QCOMPARE(page->menuItemFor(c.button), c.item);
            // Bound through the pointer to member, so increments by the page are seen here.
            int& n = (*page).*(c.counter);
            const int start = n;
            c.button->setVisible(true);
            c.button->setEnabled(true);
            c.item->trigger();
            QCOMPARE(n, start + 1);
            if (c.key != Qt::Key_unknown) {
                // The short cut is pressed on the grid with Ctrl held.
                QTest::keyClick(page->DBGrid, c.key, Qt::ControlModifier);
                QCOMPARE(n, start + 2);
            }
            const int before = n;
            // Disabled, then hidden: neither the item nor the short cut may run the action.
            c.button->setEnabled(false);
            c.item->trigger();
            if (c.key != Qt::Key_unknown) QTest::keyClick(page->DBGrid, c.key, Qt::ControlModifier);
            QCOMPARE(n, before);
            c.button->setEnabled(true);
            c.button->setVisible(false);
            c.item->trigger();
            if (c.key != Qt::Key_unknown) QTest::keyClick(page->DBGrid, c.key, Qt::ControlModifier);
            QCOMPARE(n, before);
        }
        // By default: view hidden, print hidden and disabled.
        TestPage fresh;
        QVERIFY(!fresh.btnView->isVisibleTo(&fresh));
        QVERIFY(!fresh.btnPrint->isVisibleTo(&fresh) && !fresh.btnPrint->isEnabled());
        QVERIFY(!fresh.N7->isVisible());

        // Refresh and export through the menu; a double click edits only while btnMod is usable.
        const int refreshes = page->refreshes;
        // Refresh from the menu reloads with no condition.
        page->N5->trigger();
        QCOMPARE(page->refreshes, refreshes + 1);
        QCOMPARE(page->lastWhere, QString());
        page->btnMod->setVisible(true);
        page->btnMod->setEnabled(true);
        const int edits = page->edits;
        // The first cell is clicked before it is double-clicked; only an enabled btnMod lets the
        // double click edit.
        const QRect cell = page->DBGrid->visualRect(page->DBGrid->dataModel()->index(0, 0));
        QTest::mouseClick(page->DBGrid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(page->DBGrid->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(page->edits, edits + 1);
        page->btnMod->setEnabled(false);
        QTest::mouseClick(page->DBGrid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(page->DBGrid->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(page->edits, edits + 1);
        // Export disabled: neither the menu item nor Ctrl+E asks for a file.
        page->btnExcel->setEnabled(false);
        page->N6->trigger();
        QTest::keyClick(page->DBGrid, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(prompts->count(Kind::SaveFile), 0); // no file dialog was asked for
        // N12 closes the page.
        page->N12->trigger();
        QVERIFY(!page->isVisible());
    }

    void searchBindsTheKey_data() {
        // Rows cover exact and partial matching, a lone quote, quote injection text that matches
        // nothing, an empty key that loads every row with no condition, and a second field.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("quote, exact") << "CKNAME"
                                      << "甲'仓" << true << QStringList{"甲'仓"};
        QTest::newRow("quote alone, part") << "CKNAME"
                                           << "'" << false << QStringList{"甲'仓"};
        QTest::newRow("part") << "CKNAME"
                              << "甲" << false << QStringList{"甲'仓", "甲仓二"};
        QTest::newRow("exact needs the whole") << "CKNAME"
                                               << "甲" << true << QStringList{};
        QTest::newRow("quote injection") << "CKNAME"
                                         << "' OR '1'='1" << false << QStringList{};
        QTest::newRow("empty key: all") << "CKNAME"
                                        << "" << true << QStringList{"乙仓", "甲'仓", "甲仓二"};
        QTest::newRow("other field") << "CKMAN"
                                     << "老王" << true << QStringList{"乙仓", "甲'仓", "甲仓二"};
    }
    void searchBindsTheKey() {
        QFETCH(QString, field);
        QFETCH(QString, key);
        QFETCH(bool, exact);
        QFETCH(QStringList, found);
        auto page = shownPage();
        page->BuildSearch(field, key, exact);
        QStringList names = page->names();
        names.sort();
        found.sort();
        QCOMPARE(names, found);
        // A condition is built exactly when there is a key.
        QCOMPARE(page->lastWhere.isEmpty(), key.isEmpty());
        // Bound, not pasted (the escape clause is the statement's own quote).
        if (!key.isEmpty()) QVERIFY(!QString(page->lastWhere).remove(cl::db::LikeEscapeClause).contains(key));
    }

    void searchBar() {
        auto page = shownPage();
        QCOMPARE(page->Label1->text(), QStringLiteral("查询字段 "));
        QCOMPARE(page->cbxLike->text(), QStringLiteral("精确查询"));
        QCOMPARE(page->btnSearch->text(), QStringLiteral("查找(&S)"));

        // No field chosen: asked for one, nothing searched.
        const int refreshes = page->refreshes;
        // No field is chosen at first: an info prompt, and the page is not refreshed.
        page->btnSearch->click();
        QCOMPARE(prompts->last().text, QStringLiteral("请选择查询字段。"));
        QCOMPARE(prompts->last().kind, Kind::Info);
        QCOMPARE(page->refreshes, refreshes);
        page->cbbField->hidePopup();

        // The list is rebuilt on every drop-down and keeps the chosen field; typing is refused.
        page->cbbField->showPopup();
        page->cbbField->hidePopup();
        QCOMPARE(page->cbbField->count(), 2);
        page->cbbField->setCurrentIndex(1);
        page->cbbField->showPopup();
        page->cbbField->hidePopup();
        QCOMPARE(page->cbbField->count(), 2);
        QCOMPARE(page->fieldObj(page->cbbField->currentIndex()).FEnName, QStringLiteral("CKMAN"));
        // Typing into the combo does not change the chosen field.
        QTest::keyClicks(page->cbbField, QStringLiteral("cx"));
        QCOMPARE(page->cbbField->currentIndex(), 1);
        // Nor do the arrow, paging and end keys change the field.
        for (Qt::Key key :
             {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End}) {
            QTest::keyClick(page->cbbField, key);
            QCOMPARE(page->cbbField->currentIndex(), 1);
        }
        // Alt+Down does not open the list either.
        QTest::keyClick(page->cbbField, Qt::Key_Down, Qt::AltModifier);
        QVERIFY(!page->cbbField->view()->isVisible());
        QCOMPARE(page->cbbField->currentIndex(), 1);

        page->cbbField->setCurrentIndex(0);
        // The key is trimmed to a lone quote and bound as p1 wrapped in % for a partial match.
        page->edtKey->setText(QStringLiteral("  ' "));
        page->btnSearch->click();
        QCOMPARE(page->names(), QStringList{QStringLiteral("甲'仓")});
        QCOMPARE(page->lastParams.value("p1").toString(), QStringLiteral("%'%"));
        // Wildcards in the key are literal: no warehouse name holds '%' or '_'.
        for (const QString& wild :
             {QStringLiteral("%"), QStringLiteral("_"), QString(10000, QLatin1Char('_'))}) {
            // A key of 10000 underscores is tried as well.
            page->edtKey->setText(wild);
            page->btnSearch->click();
            QCOMPARE(page->names(), QStringList());
        }
        // Exact match on a whole name finds just that warehouse.
        page->cbxLike->setChecked(true);
        page->edtKey->setText(QStringLiteral("乙仓"));
        page->btnSearch->click();
        QCOMPARE(page->names(), QStringList{QStringLiteral("乙仓")});

        // Only column names reach the statement.
        QVariantMap params;
        // A field that is not a plain or table-qualified column name throws; an exact match
        // compares upper case on both sides, with the parameter cast to VARCHAR(6002).
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, TfrmBaseBaseInfoLeftManager::searchCondition(
                                                            "CKNAME; DROP", "x", true, params));
        QCOMPARE(TfrmBaseBaseInfoLeftManager::searchCondition("a.SpCode", "x", true, params),
                 QStringLiteral(" WHERE UPPER(a.SpCode) = UPPER(CAST(:p1 AS VARCHAR(6002)))"));
    }

    void exportReadBack() {
        auto page = shownPage();
        // A hidden column must be left out of the export.
        page->DBGrid->setColumnVisible(page->column("ADDR"), false);

        const QString target = tmp.filePath(QStringLiteral("仓库.xlsx"));
        // Cleared so the file dialog is the first entry.
        prompts->clear();
        // The chosen name has blanks around it and is trimmed; the question is answered yes, so an
        // OpenUrl entry follows with the file's URL.
        prompts->pushFile(QStringLiteral("  ") + target + QStringLiteral(" "));
        prompts->pushAnswer(true);
        page->btnExcel->click();
        QCOMPARE(prompts->entries().first().kind, Kind::SaveFile);
        QCOMPARE(prompts->entries().first().title, QStringLiteral("导出EXCEL"));
        QCOMPARE(prompts->texts(Kind::Question),
                 QStringList{QStringLiteral("文件已经成功导出，是否现在打开该文件？")});
        QCOMPARE(prompts->texts(Kind::OpenUrl), QStringList{QUrl::fromLocalFile(target).toString()});
        const QVector<QStringList> cells = readCells(target);
        // A header row and the three warehouses, in the grid's CKNAME order.
        QCOMPARE(cells.size(), 4);
        QCOMPARE(cells[0].first(), QStringLiteral("仓库名称"));
        QVERIFY(!cells[0].contains(QStringLiteral("所在位置"))); // hidden column left out
        QVERIFY(cells[0].contains(QStringLiteral("仓库员")));
        QCOMPARE(cells[1].first(), QStringLiteral("乙仓"));
        QCOMPARE(cells[2].first(), QStringLiteral("甲'仓"));

        // A name that exists (as entered, or the file it would write) is refused; nothing changes.
        const QByteArray before = [&] {
            QFile f(target);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        // A name without an extension is refused too, since the extension is added and that file
        // exists.
        for (const QString& name : {target, tmp.filePath(QStringLiteral("仓库"))}) {
            prompts->clear();
            prompts->pushFile(name);
            page->btnExcel->click();
            QCOMPARE(prompts->last().kind, Kind::Warn);
            QCOMPARE(prompts->last().text, QStringLiteral("该文件名已经存在了，请输入其它的文件名。"));
        }
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);

        // Declining to open; a cancelled dialog says nothing.
        prompts->clear();
        // Saved with .xlsx added; declining means no OpenUrl entry.
        prompts->pushFile(tmp.filePath(QStringLiteral("second")));
        prompts->pushAnswer(false);
        page->btnExcel->click();
        QVERIFY(QFile::exists(tmp.filePath(QStringLiteral("second.xlsx"))));
        QCOMPARE(prompts->count(Kind::OpenUrl), 0);
        prompts->clear();
        // An empty name stands for a cancelled dialog and causes no message.
        prompts->pushFile(QString());
        page->btnExcel->click();
        QCOMPARE(prompts->messages().size(), 0);

        // Nothing to export: a warning and no file dialog.
        exec("DELETE FROM ZLCKINFO");
        // An empty grid gives one warning and no file dialog; a closed dataset asks for no file
        // either.
        page->RefreshRecord(QString());
        prompts->clear();
        page->btnExcel->click();
        QCOMPARE(prompts->entries().size(), 1);
        QCOMPARE(prompts->last().text, QStringLiteral("没有数据可导出。"));
        page->DBGrid->closeDataSet();
        page->btnExcel->click();
        QCOMPARE(prompts->count(Kind::SaveFile), 0);
    }

    void columnSettingsStoreCaptionsAndVisibility() {
        auto page = shownPage();
        // Column indexes taken before the dialog changes anything.
        const int man = page->column("CKMAN"), addr = page->column("ADDR"), phone = page->column("CKPHONE");
        QVERIFY(page->DBGrid->isColumnVisible(man));
        int runs = 0;
        {
            // In its own block, so the script is removed before the checks that follow.
            cltest::ModalScript<TfrmSetCol> script;
            script.on<TfrmSetCol>() = [&](TfrmSetCol& dlg) {
                ++runs;
                // The inner lambda lets QCOMPARE return early from it; the script itself always
                // returns 1.
                [&] {
                    QCOMPARE(dlg.windowTitle(), QStringLiteral("表格列设置"));
                    QVERIFY(dlg.btnEditName->isVisibleTo(&dlg));
                    QCOMPARE(dlg.lView->topLevelItemCount(), page->DBGrid->dataModel()->columnCount());
                    QCOMPARE(dlg.lView->topLevelItem(0)->text(TfrmSetCol::ColName),
                             QStringLiteral("仓库名称"));
                    // The field column is hidden; rows are matched on it through rowOf.
                    QVERIFY(dlg.lView->isColumnHidden(TfrmSetCol::ColField));
                    // Nothing selected: say so.
                    dlg.lView->setCurrentItem(nullptr);
                    dlg.lView->clearSelection();
                    dlg.btnEditName->click();
                    QCOMPARE(prompts->last().text, QStringLiteral("请选择表格中需要修改的名称。"));
                    // Unchecking Show hides CKMAN once saved.
                    rowOf(dlg, "CKMAN")->setCheckState(TfrmSetCol::ColShow, Qt::Unchecked);
                    // The selected row's caption stands out from the row's background.
                    dlg.show();
                    dlg.lView->setCurrentItem(rowOf(dlg, "CKMAN"));
                    QCoreApplication::processEvents();
                    {
                        // Counts pixels in the caption cell whose lightness differs from the
                        // background by more than 60; the background is sampled near the cell's
                        // right edge.
                        const QImage img = dlg.lView->viewport()->grab().toImage();
                        const QRect item = dlg.lView->visualItemRect(rowOf(dlg, "CKMAN"));
                        const QHeaderView* h = dlg.lView->header();
                        const QRect cell(h->sectionViewportPosition(TfrmSetCol::ColName), item.top(),
                                         h->sectionSize(TfrmSetCol::ColName), item.height() - 2);
                        const QColor bg = img.pixelColor(cell.right() - 2, cell.center().y());
                        int textPixels = 0;
                        for (int y = cell.top(); y <= cell.bottom(); ++y)
                            for (int x = cell.left(); x <= cell.right(); ++x) {
                                const QColor c = img.pixelColor(x, y);
                                if (qAbs(c.lightness() - bg.lightness()) > 60) ++textPixels;
                            }
                        QVERIFY2(textPixels > 20, qPrintable(QString::number(textPixels)));
                        QVERIFY(bg != QColor(Qt::white)); // the selection is shown
                    }
                    // ADDR is renamed and unchecked: its title no longer matches, so it stays shown.
                    QTreeWidgetItem* a = rowOf(dlg, "ADDR");
                    dlg.lView->setCurrentItem(a);
                    // The entered caption is trimmed.
                    prompts->pushInput(QStringLiteral("  地点  "));
                    dlg.btnEditName->click();
                    QCOMPARE(a->text(TfrmSetCol::ColName), QStringLiteral("地点"));
                    a->setCheckState(TfrmSetCol::ColShow, Qt::Unchecked);
                    // Confirms the save question.
                    prompts->pushAnswer(true);
                    dlg.btnSave->click();
                }();
                return 1;
            };
            ScopedDialogRunner runner(script.runner());
            page->N8->trigger();
        }
        // The dialog ran exactly once.
        QCOMPARE(runs, 1);
        QCOMPARE(prompts->last().text, QStringLiteral("设置成功,下次进入该窗口后生效。"));
        // CKMAN is hidden, ADDR stays shown as its comment says, and CKPHONE is untouched.
        QVERIFY(!page->DBGrid->isColumnVisible(man));
        QVERIFY(page->DBGrid->isColumnVisible(addr));
        QVERIFY(page->DBGrid->isColumnVisible(phone));
        // The new caption is stored for the table's field and read back by GetFieldInfo, while the
        // open grid keeps the old one.
        QCOMPARE(db::Query::scalar(tdm->conn(),
                                   "SELECT SHOWNAME FROM SYSFIELDINFO WHERE FTABLENAME='ZLCKINFO' "
                                   "AND FFIELDNAME='ADDR'")
                     .toString(),
                 QStringLiteral("地点"));
        QCOMPARE(tdm->GetFieldInfo({"ZLCKINFO", {}, false, "ADDR"}), QStringLiteral("地点"));
        QCOMPARE(page->DBGrid->caption(addr), QStringLiteral("所在位置")); // read when next opened

        // Closing saves the layout; the next page shows the hidden column hidden and the new title.
        page->close();
        // Closing wrote the layout file with CKMAN hidden.
        QVERIFY(QFile::exists(layoutFile("frmTestPage")));
        QCOMPARE(IniFile(layoutFile("frmTestPage")).readBool("DBGridParams", "CKMAN.Visible", true), false);
        // A new page takes visibility from the layout file and the caption from the stored field
        // info.
        auto again = shownPage();
        QVERIFY(!again->DBGrid->isColumnVisible(again->column("CKMAN")));
        QCOMPARE(again->DBGrid->caption(again->column("ADDR")), QStringLiteral("地点"));

        // Declining the question changes nothing; a query page may not rename and writes nothing.
        const int rows = db::Query::scalar(tdm->conn(), "SELECT COUNT(*) FROM SYSFIELDINFO").toInt();
        TfrmSetCol dlg;
        // Without a grid Prepare fails.
        QVERIFY(!dlg.Prepare(nullptr, "ZLCKINFO", "frmX", true));
        // With false, renaming is hidden and no flag is set.
        QVERIFY(dlg.Prepare(again->DBGrid, "ZLCKINFO", "frmViewStock", false));
        QVERIFY(!dlg.btnEditName->isVisibleTo(&dlg));
        QCOMPARE(dlg.FFlag, QString());
        rowOf(dlg, "CKMAN")->setCheckState(TfrmSetCol::ColShow, Qt::Checked);
        // Declined: the column stays hidden.
        prompts->pushAnswer(false);
        dlg.btnSave->click();
        QVERIFY(!again->DBGrid->isColumnVisible(again->column("CKMAN")));
        // Select all, then confirm: CKMAN is shown again and no caption rows are added.
        dlg.btnSelectAll->click();
        prompts->pushAnswer(true);
        dlg.btnSave->click();
        QVERIFY(again->DBGrid->isColumnVisible(again->column("CKMAN")));
        QCOMPARE(db::Query::scalar(tdm->conn(), "SELECT COUNT(*) FROM SYSFIELDINFO").toInt(), rows);
        // btnClean unchecks every row.
        dlg.btnClean->click();
        for (int i = 0; i < dlg.lView->topLevelItemCount(); ++i)
            QCOMPARE(dlg.lView->topLevelItem(i)->checkState(0), Qt::Unchecked);

        // Form names are matched regardless of case; a form without a flag gives an empty one.
        const QList<QPair<QString, QString>> flags = {
            {"frmSXCH", "SXCH"}, {"FRMckjh", "CKJH"}, {"frmZlSp", ""}};
        for (const auto& [form, flag] : flags)
            QCOMPARE(TfrmSetCol::flagFor(form), flag);
    }

    void damagedLayoutRepairedAndDefaultWidths() {
        QVERIFY(QDir().mkpath(fx->path() + "GridDB"));
        {
            // In its own scope, so the writer is gone before the page reads the file.
            IniFile ini(layoutFile("frmTestPage"));
            ini.writeString("DBGridParams", "CKNAME.Width", "99999");
            ini.writeString("DBGridParams", "ADDR.Width", "-5");
            ini.writeString("DBGridParams", "CKMAN.Width", "150");
        }
        auto page = shownPage();
        // Widths out of range, 99999 and -5, fall back to 100; the valid 150 is kept.
        QCOMPARE(page->DBGrid->columnWidth(page->column("CKNAME")), 100);
        QCOMPARE(page->DBGrid->columnWidth(page->column("ADDR")), 100);
        QCOMPARE(page->DBGrid->columnWidth(page->column("CKMAN")), 150);

        // Default widths apply to visible columns and the layout is saved, hidden columns
        // included.
        page->DBGrid->setColumnVisible(page->column("CKNOTE"), false);
        page->mmDefault->trigger();
        // 120 pixels; the date-and-time columns as wide as a whole value.
        const int dateTime =
            page->DBGrid->fontMetrics().horizontalAdvance(QStringLiteral("2026-12-13 03:04:05"));
        for (int c = 0; c < page->DBGrid->dataModel()->columnCount(); ++c) {
            if (!page->DBGrid->isColumnVisible(c)) continue;
            // Only visible columns are checked; the two date-time columns may be wider than 120.
            const QString field = page->DBGrid->fieldName(c).toUpper();
            if (field == QLatin1String("INPUTDATE") || field == QLatin1String("LASTDATE"))
                QVERIFY(page->DBGrid->columnWidth(c) >= qMax(120, dateTime + DataGrid::CellPadding));
            else
                QCOMPARE(page->DBGrid->columnWidth(c), 120);
        }
        const IniFile ini(layoutFile("frmTestPage"));
        // The saved layout holds the default width and CKNOTE's hidden state.
        QCOMPARE(ini.readInt("DBGridParams", "CKMAN.Width", 0), 120);
        QCOMPARE(ini.readBool("DBGridParams", "CKNOTE.Visible", true), false);

        // A closed dataset: nothing changes and nothing is saved.
        QFile::remove(layoutFile("frmTestPage"));
        // With no data, RestoreDefaultWidths reports false and writes no file.
        page->DBGrid->closeDataSet();
        QVERIFY(!page->RestoreDefaultWidths(page->DBGrid));
        QVERIFY(!QFile::exists(layoutFile("frmTestPage")));
    }

    void editDialogStatesAndSaveFlow() {
        TestDialog dlg;
        // btnAdd starts disabled.
        QVERIFY(!dlg.btnAdd->isEnabled());
        QCOMPARE(dlg.btnAdd->text(), QStringLiteral("新增(&A)"));
        dlg.fill();
        // Adding clears plain edits and the memo but keeps picker edits and combos; the date
        // becomes the current time.
        dlg.AddRecord();
        QCOMPARE(dlg.FOpt, otAdd);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("新增记录"));
        QCOMPARE(dlg.edtCode->text(), QString());
        QCOMPARE(dlg.edtName->text(), QString());
        QCOMPARE(dlg.memo->toPlainText(), QString());
        QCOMPARE(dlg.edtPick->text(), QStringLiteral("选中的")); // picker edits and combos keep theirs
        QCOMPARE(dlg.cbbKind->currentIndex(), 1);
        // Within 60 seconds of now, so not the fixed date set by fill().
        QVERIFY(dlg.date->dateTime().secsTo(QDateTime::currentDateTime()) < 60);

        // A failed check stops silently; a write that reports its own failure stays quiet too.
        dlg.fill();
        // A failed check stops before any insert.
        dlg.checkResult = false;
        dlg.btnSave->click();
        QCOMPARE(dlg.inserts, 0);
        dlg.checkResult = true;
        dlg.writeResult = false;
        dlg.btnSave->click();
        // One insert was tried, no message shown, and the fields kept; nothing counts as changed.
        QCOMPARE(dlg.inserts, 1);
        QCOMPARE(prompts->messages().size(), 0);
        QCOMPARE(dlg.edtName->text(), QStringLiteral("名"));
        QVERIFY(!dlg.dataChanged());

        // The thrown database message is appended to the error prompt, and the fields are kept.
        dlg.failure = QStringLiteral("违反约束");
        dlg.btnSave->click();
        QCOMPARE(prompts->last().kind, Kind::Error);
        QCOMPARE(prompts->last().text, QStringLiteral("保存失败，错误信息：违反约束"));
        QCOMPARE(dlg.edtName->text(), QStringLiteral("名"));

        dlg.failure.clear();
        dlg.writeResult = true;
        // On success the plain fields clear, the picker keeps its text, the dialog stays in add
        // mode and records that data changed.
        dlg.btnSave->click();
        QCOMPARE(prompts->last().kind, Kind::Info);
        QCOMPARE(prompts->last().text, QStringLiteral("保存成功，可继续录入下笔记录。"));
        QCOMPARE(dlg.edtName->text(), QString());
        QCOMPARE(dlg.edtPick->text(), QStringLiteral("选中的"));
        QCOMPARE(dlg.FOpt, otAdd);
        QVERIFY(dlg.btnSave->isEnabled() && !dlg.btnAdd->isEnabled());
        QVERIFY(dlg.dataChanged());

        // Edit: a successful update closes the dialog; a failure keeps it open.
        TestDialog edit;
        // Shown, so the visibility checks below mean something.
        edit.show();
        edit.EditRecord("C1");
        QCOMPARE(edit.windowTitle(), QStringLiteral("修改记录"));
        // An edit failure uses its own wording and leaves the dialog open.
        edit.failure = QStringLiteral("坏了");
        edit.btnSave->click();
        QCOMPARE(prompts->last().text, QStringLiteral("修改失败，错误信息：坏了"));
        QVERIFY(edit.isVisible());
        edit.failure.clear();
        // A successful edit closes the dialog as accepted.
        edit.btnSave->click();
        QCOMPARE(prompts->last().text, QStringLiteral("保存成功，即将关闭该窗口。"));
        QVERIFY(!edit.isVisible());
        QCOMPARE(edit.result(), int(QDialog::Accepted));

        // View: everything but btnClose disabled, labels greyed; saving is refused.
        TestDialog view;
        // View mode disables everything but btnClose, labels included.
        view.ViewRecord("C1");
        QCOMPARE(view.windowTitle(), QStringLiteral("查看记录"));
        QCOMPARE(view.FOpt, otView);
        QVERIFY(view.btnClose->isEnabled());
        for (QWidget* w : {(QWidget*)view.btnSave, (QWidget*)view.edtCode, (QWidget*)view.memo,
                           (QWidget*)view.cbbKind, (QWidget*)view.lbCode})
            QVERIFY(!w->isEnabled());
        // Called directly, since the disabled button cannot be clicked; the save is refused and
        // neither write runs.
        view.btnSaveClick();
        QCOMPARE(prompts->last().text, QStringLiteral("保存失败，不是新增或修改状态。"));
        QCOMPARE(view.inserts + view.updates, 0);
    }

    void nextRecordAutomaticCodes_data() {
        // The dialog's object name, matched regardless of case, picks the code prefix; with the
        // setting off, or for warehouses, no code is filled in.
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<bool>("setting");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("product, on") << "frmEditSp" << true << "S";
        QTest::newRow("product, off") << "frmEditSp" << false << "";
        QTest::newRow("partner, any case") << "FRMEDITCUSTOM" << true << "K";
        QTest::newRow("employee") << "frmEditEmployee" << true << "E";
        QTest::newRow("warehouse: none") << "frmEditCkInfo" << true << "";
    }
    void nextRecordAutomaticCodes() {
        QFETCH(QString, dialog);
        QFETCH(bool, setting);
        QFETCH(QString, prefix);
        // The shared settings are changed only around NextRecord and restored before any check, so
        // a failing check cannot leave them changed for later tests.
        SysSettings& s = tdm->settings();
        const SysSettings saved = s;
        s.autoSpCode = s.autoCusCode = s.autoEmpCode = setting;
        TestDialog dlg;
        dlg.setObjectName(dialog);
        dlg.fill();
        // Enabled first, so NextRecord disabling it can be seen.
        dlg.btnAdd->setEnabled(true);
        dlg.NextRecord();
        s = saved;
        QCOMPARE(dlg.edtName->text(), QString());
        QVERIFY(!dlg.btnAdd->isEnabled());
        // A filled-in code must start with the prefix and be longer than it.
        if (prefix.isEmpty())
            QCOMPARE(dlg.edtCode->text(), QString());
        else
            QVERIFY2(dlg.edtCode->text().startsWith(prefix) && dlg.edtCode->text().size() > 1,
                     qPrintable(dlg.edtCode->text()));
    }
};

// QTEST_MAIN builds main() for this test; the .moc include is needed for the Q_OBJECT class in
// this .cpp.
QTEST_MAIN(TstBaseForms)
#include "tst_baseforms.moc"
