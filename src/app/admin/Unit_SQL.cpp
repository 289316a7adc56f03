/*
 * A resizable window with a monospaced command editor above a result grid in a vertical splitter.
 * btnExecClick refuses blank text and dispatches on the radio buttons: query mode puts the rows
 * returned by cl::SqlConsole::query into the grid, and update mode calls SqlConsole::update with
 * two confirmation callbacks. Each run makes a fresh SqlConsole on the current session, and both
 * paths catch SqlConsoleRefusal and DbError and show them as warnings, leaving the command text in
 * place for correction.
 */
#include "app/admin/Unit_SQL.h"

#include "app/forms/base/GridSupport.h"
#include "core/Prompter.h"
#include "data/stores/SqlConsole.h"
#include "data/UnitDm.h"
#include "ui/DataGrid.h"
#include "ui/WidgetHelpers.h"

#include <QButtonGroup>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

TfrmSQL::TfrmSQL(QWidget* parent) : TfrmBase(parent) {
    setObjectName(QStringLiteral("frmSQL"));
    setWindowTitle(QStringLiteral("SQL脚本维护工具"));
    // Adds a maximize button, since long result sets need room.
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowMaximizeButtonHint);
    // Enter starts a new line of the command.
    setEnterMovesFocus(false);

    mmSQL = new QPlainTextEdit(this);
    mmSQL->setObjectName(QStringLiteral("mmSQL"));
    mmSQL->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // No wrapping, so long statements scroll sideways and keep their line layout.
    mmSQL->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab leaves the command for the controls beside it, so the window works from the keyboard.
    mmSQL->setTabChangesFocus(true);

    auto* kind = new QGroupBox(QStringLiteral("命令类型"), this);
    rbQuery = new QRadioButton(QStringLiteral("查询命令"), kind);
    rbQuery->setObjectName(QStringLiteral("rbQuery"));
    rbUpdate = new QRadioButton(QStringLiteral("更新命令"), kind);
    rbUpdate->setObjectName(QStringLiteral("rbUpdate"));
    // Update mode is the default; a query must be chosen explicitly.
    rbUpdate->setChecked(true);
    auto* kindLayout = new QVBoxLayout(kind);
    kindLayout->addWidget(rbQuery);
    kindLayout->addWidget(rbUpdate);

    btnExec = new QPushButton(QStringLiteral("执行"), this);
    btnExec->setObjectName(QStringLiteral("btnExec"));
    btnLoad = new QPushButton(QStringLiteral("载入SQL文件"), this);
    btnLoad->setObjectName(QStringLiteral("btnLoad"));
    btnClear = new QPushButton(QStringLiteral("清空命令"), this);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    btnExit = new QPushButton(QStringLiteral("退出"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    auto* side = new QVBoxLayout;
    side->addWidget(kind);
    // Enter on a focused button presses it; Enter in the command field stays a new line (no
    // button is the default while the focus is elsewhere).
    for (QPushButton* b : {btnExec, btnLoad, btnClear, btnExit}) {
        // Each of the four buttons is auto-default, so it becomes the Enter target only while it
        // has the focus.
        b->setAutoDefault(true);
        b->setMinimumWidth(100);
        side->addWidget(b);
    }
    side->addStretch();

    auto* topPart = new QWidget(this);
    auto* top = new QHBoxLayout(topPart);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(mmSQL, 1);
    top->addLayout(side);

    DBGrid1 = new cl::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(topPart);
    splitter->addWidget(DBGrid1);
    // The grid gets three parts of the height to the editor's two.
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    root->addWidget(splitter);
    resize(800, 600);

    connect(btnExec, &QPushButton::clicked, this, &TfrmSQL::btnExecClick);
    connect(btnLoad, &QPushButton::clicked, this, &TfrmSQL::btnLoadClick);
    connect(btnClear, &QPushButton::clicked, this, &TfrmSQL::btnClearClick);
    connect(btnExit, &QPushButton::clicked, this, &TfrmSQL::btnExitClick);
}

void TfrmSQL::execute(QWidget* parent) {
    TfrmSQL frm(parent);
    cl::runModal(frm);
}

void TfrmSQL::btnExecClick() {
    // Trimmed only for this test, so whitespace-only text counts as empty; the console receives
    // the text exactly as typed.
    if (mmSQL->toPlainText().trimmed().isEmpty()) {
        cl::ShowWarnMsg(QStringLiteral("SQL命令不能为空。"));
        mmSQL->setFocus();
        return;
    }
    if (rbQuery->isChecked())
        runQuery();
    else
        runUpdate();
}

void TfrmSQL::runQuery() {
    // The same session drives the console and showRowSet, so the grid is bound to the connection
    // that ran the query.
    cl::Tdm& session = cl::dm();
    cl::SqlConsole console(session);
    try {
        cl::db::RowSet rows = console.query(mmSQL->toPlainText());
        // The rows are moved into the grid; WidenGridColumns runs afterwards, once the columns
        // exist.
        cl::showRowSet(session, DBGrid1, std::move(rows));
        cl::WidenGridColumns(DBGrid1);
    } catch (const cl::SqlConsoleRefusal& r) {
        cl::ShowWarnMsg(r.text());
    } catch (const cl::db::DbError& e) {
        cl::ShowWarnMsg(QStringLiteral("查询失败：") + e.message());
    }
}

void TfrmSQL::runUpdate() {
    cl::SqlConsole console(cl::dm());
    try {
        // The first callback receives the affected row count after the statement has run and
        // decides whether to commit; the second is shown a reason text and decides whether to run
        // at all. The result's committed and ran flags pick one of three messages.
        const cl::SqlConsole::UpdateResult r = console.update(
            mmSQL->toPlainText(),
            [](int rows) {
                return cl::AskYesNo(QStringLiteral("命令已执行，共影响 %1 行数据。确认提交？").arg(rows));
            },
            [](const QString& reason) {
                return cl::AskYesNo(reason + QStringLiteral("\n确定要执行吗？"));
            });
        if (r.committed)
            cl::ShowInfoMsg(QStringLiteral("更新成功。"));
        else if (!r.ran)
            cl::ShowInfoMsg(QStringLiteral("已取消，命令没有执行。"));
        else
            cl::ShowInfoMsg(QStringLiteral("已取消，数据没有更改。"));
    } catch (const cl::SqlConsoleRefusal& r) {
        cl::ShowWarnMsg(r.text());
    } catch (const cl::db::DbError& e) {
        cl::ShowWarnMsg(QStringLiteral("更新失败：") + e.message());
    }
}

void TfrmSQL::btnLoadClick() {
    const QString path = cl::prompter().openFile(QStringLiteral("载入SQL文件"), QString(),
                                                 QStringLiteral("*.txt (*.txt);;*.sql (*.sql)"));
    // An empty path means the file dialog was cancelled; the editor is left as it was.
    if (path.isEmpty()) return;
    QString text, error;
    // loadScript fills either the text or the error; on failure the current command is kept.
    if (!cl::SqlConsole::loadScript(path, &text, &error)) {
        cl::ShowWarnMsg(error);
        return;
    }
    // Replaces the whole command rather than appending to it.
    mmSQL->setPlainText(text);
}

void TfrmSQL::btnClearClick() {
    mmSQL->clear();
    mmSQL->setFocus();
}

void TfrmSQL::btnExitClick() {
    // The grid's data set is closed before the dialog is rejected.
    DBGrid1->closeDataSet();
    reject();
}
