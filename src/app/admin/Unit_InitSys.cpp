/*
 * Builds the system-initialization dialog: two radio choices preset the check marks of a table
 * list built from cl::datainit::tables(), and "高级选项>>" shows or hides that list while switching
 * the window between its two fixed heights. The check marks on the ColTable items are the only
 * selection state; checkedTables reads them in row order. btnStartClick widens that list with
 * cl::datainit::withBillPartners, confirms with the user, optionally runs the installed backup
 * runner, then passes the list to cl::datainit::clearTables. The state column is blanked before
 * each run and refilled per table from the returned outcome.
 */
#include "app/admin/Unit_InitSys.h"

#include "core/Prompter.h"
#include "data/sets/DataInit.h"
#include "data/UnitDm.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Grey, indented caption placed under a radio button to explain what that choice clears.
QLabel* noteLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color:#808080; margin-left:22px;"));
    return l;
}

} // namespace

// A function-local static, so every dialog instance shares one runner created on first use; it
// starts empty, which btnStartClick reads as "no backup offered".
TfrmInitSys::BackupRunner& TfrmInitSys::backupRunner() {
    static BackupRunner runner;
    return runner;
}

TfrmInitSys::TfrmInitSys(QWidget* parent) : TfrmBase(parent) {
    setObjectName(QStringLiteral("frmInitSys"));
    setWindowTitle(QStringLiteral("系统初始化"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    rbBusiness = new QRadioButton(QStringLiteral("清空业务数据，保留基础资料"), this);
    rbBusiness->setObjectName(QStringLiteral("rbBusiness"));
    rbAll = new QRadioButton(QStringLiteral("清空系统所有数据"), this);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    auto* choices = new QButtonGroup(this);
    choices->addButton(rbBusiness);
    choices->addButton(rbAll);

    btnStart = new QPushButton(QStringLiteral("开始清除(&Y)"), this);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnMore = new QPushButton(QStringLiteral("高级选项>>"), this);
    btnMore->setObjectName(QStringLiteral("btnMore"));
    for (QPushButton* b : {btnStart, btnMore}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(95);
    }

    auto* top = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->addWidget(rbBusiness);
    texts->addWidget(
        noteLabel(QStringLiteral("说明：此项操作会清空销售送货单、收款单等，只保留基础资料信息"), this));
    texts->addSpacing(8);
    texts->addWidget(rbAll);
    texts->addWidget(noteLabel(QStringLiteral("说明：此项操作将清空所有系统数据，操作前请谨慎"), this));
    top->addLayout(texts, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(btnStart);
    side->addWidget(btnMore);
    side->addStretch();
    top->addLayout(side);

    m_advancedPart = new QWidget(this);
    // One row per table from cl::datainit::tables(), in that order; the check mark sits on the
    // ColTable item, and ColState stays empty until a clearing run fills it.
    lvTables = new QTableWidget(0, ColumnCount, m_advancedPart);
    lvTables->setObjectName(QStringLiteral("lvTables"));
    lvTables->setHorizontalHeaderLabels(
        {QStringLiteral("表"), QStringLiteral("表名描述"), QStringLiteral("状态")});
    lvTables->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvTables->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvTables->verticalHeader()->setVisible(false);
    // Tab leaves the list (the arrow keys walk it), so "全选" and "全不选" stay in reach.
    lvTables->setTabKeyNavigation(false);
    lvTables->verticalHeader()->setDefaultSectionSize(22);
    lvTables->setColumnWidth(ColTable, 150);
    lvTables->setColumnWidth(ColDescription, 200);
    lvTables->horizontalHeader()->setStretchLastSection(true);
    for (const cl::InitTable& t : cl::datainit::tables()) {
        const int row = lvTables->rowCount();
        lvTables->insertRow(row);
        auto* item = new QTableWidgetItem(t.table);
        // No edit flag but user-checkable, so the check box is the only part of a row the user can
        // change.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        lvTables->setItem(row, ColTable, item);
        lvTables->setItem(row, ColDescription, new QTableWidgetItem(t.description));
        lvTables->setItem(row, ColState, new QTableWidgetItem(QString()));
    }
    rbCheckAll = new QRadioButton(QStringLiteral("全选"), m_advancedPart);
    rbCheckAll->setObjectName(QStringLiteral("rbCheckAll"));
    rbCheckNone = new QRadioButton(QStringLiteral("全不选"), m_advancedPart);
    rbCheckNone->setObjectName(QStringLiteral("rbCheckNone"));
    auto* checkRow = new QHBoxLayout;
    checkRow->addWidget(rbCheckAll);
    checkRow->addWidget(rbCheckNone);
    checkRow->addStretch();
    auto* adv = new QVBoxLayout(m_advancedPart);
    adv->setContentsMargins(0, 0, 0, 0);
    adv->addWidget(lvTables, 1);
    adv->addLayout(checkRow);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(16, 14, 16, 10);
    root->addLayout(top);
    root->addWidget(m_advancedPart, 1);
    setFixedWidth(560);
    // Starts compact: the table list is hidden and the height is CompactHeight, with the width
    // already fixed at 560.
    setAdvanced(false);

    connect(btnMore, &QPushButton::clicked, this, [this] { setAdvanced(!m_advanced); });
    connect(btnStart, &QPushButton::clicked, this, &TfrmInitSys::btnStartClick);
    connect(rbCheckAll, &QRadioButton::clicked, this, [this] { checkAll(true); });
    connect(rbCheckNone, &QRadioButton::clicked, this, [this] { checkAll(false); });
    // clicked fires even when the button is already checked, so pressing a choice again resets the
    // check marks to its preset after manual changes in the list.
    connect(rbBusiness, &QRadioButton::clicked, this, &TfrmInitSys::chooseBusinessData);
    connect(rbAll, &QRadioButton::clicked, this, &TfrmInitSys::chooseAllData);
}

void TfrmInitSys::execute(QWidget* parent) {
    TfrmInitSys frm(parent);
    cl::runModal(frm);
}

// Both heights are fixed rather than minimums, so the user cannot resize the window between the
// two layouts.
void TfrmInitSys::setAdvanced(bool on) {
    m_advanced = on;
    m_advancedPart->setVisible(on);
    btnMore->setText(on ? QStringLiteral("<<高级选项") : QStringLiteral("高级选项>>"));
    setFixedHeight(on ? FullHeight : CompactHeight);
}

// Linear, case-insensitive search on the table name; -1 when no row matches, which setChecked
// treats as nothing to do and stateOf as an empty state.
int TfrmInitSys::rowOf(const QString& table) const {
    for (int r = 0; r < lvTables->rowCount(); ++r)
        if (lvTables->item(r, ColTable)->text().compare(table, Qt::CaseInsensitive) == 0) return r;
    return -1;
}

void TfrmInitSys::checkAll(bool on) {
    for (int r = 0; r < lvTables->rowCount(); ++r)
        lvTables->item(r, ColTable)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TfrmInitSys::setChecked(const QString& table, bool on) {
    const int r = rowOf(table);
    if (r >= 0) lvTables->item(r, ColTable)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Unchecks every row first, so the result is exactly the business tables; names without a row are
// skipped by setChecked.
void TfrmInitSys::chooseBusinessData() {
    checkAll(false);
    for (const QString& t : cl::datainit::businessTables())
        setChecked(t, true);
}

void TfrmInitSys::chooseAllData() {
    checkAll(true);
}

QStringList TfrmInitSys::checkedTables() const {
    QStringList out;
    for (int r = 0; r < lvTables->rowCount(); ++r)
        if (lvTables->item(r, ColTable)->checkState() == Qt::Checked)
            out << lvTables->item(r, ColTable)->text();
    return out;
}

QString TfrmInitSys::stateOf(const QString& table) const {
    const int r = rowOf(table);
    return r >= 0 ? lvTables->item(r, ColState)->text() : QString();
}

void TfrmInitSys::btnStartClick() {
    // The ticked tables are widened by withBillPartners before anything else, so both the
    // confirmation text and the clearing use the widened list. Only an empty result after widening
    // is refused.
    const QStringList tables = cl::datainit::withBillPartners(checkedTables());
    if (tables.isEmpty()) {
        cl::ShowWarnMsg(QStringLiteral("至少要选中一个项目。"));
        return;
    }
    QStringList lines;
    for (const QString& t : tables)
        lines << QStringLiteral("  %1（%2）").arg(t, cl::datainit::descriptionOf(t));
    // Answering no returns before any backup or clearing, and the state column keeps its previous
    // contents.
    if (!cl::AskYesNo(
            QStringLiteral("是否真的要执行此操作，数据将不能再恢复，继续吗？\n将清空以下数据表：\n") +
            lines.join(QLatin1Char('\n'))))
        return;
    // A backup first, when the program offers one. Asked for and not made (cancelled or failed),
    // nothing is cleared.
    if (const BackupRunner backup = backupRunner()) {
        // Answering no to the backup question skips the backup and goes on to clear; answering yes
        // and getting false from the runner stops here.
        if (cl::AskYesNo(QStringLiteral("清除前是否先备份当前账套？")) && !backup(this)) {
            cl::ShowWarnMsg(QStringLiteral("备份没有完成，数据未清除。"));
            return;
        }
    }
    // Blanked first so that no row keeps the result of an earlier run.
    for (int r = 0; r < lvTables->rowCount(); ++r)
        lvTables->item(r, ColState)->setText(QString());
    cl::datainit::Outcome out;
    {
        // The block limits the progress object's lifetime to the clearing call, before the results
        // are written.
        cl::ProgressScope progress(QStringLiteral("正在清除数据，请稍候..."));
        out = cl::datainit::clearTables(cl::dm(), tables);
    }
    // A widened table may have no row and is skipped. On failure, the failed table shows 已失败 and
    // the rest 未清除; e.g. tables A, B, C with failedTable B give A 未清除, B 已失败, C 未清除.
    for (const QString& t : tables) {
        const int r = rowOf(t);
        if (r < 0) continue;
        const bool failedHere = !out.ok && t.compare(out.failedTable, Qt::CaseInsensitive) == 0;
        lvTables->item(r, ColState)
            ->setText(out.ok ? QStringLiteral("已清除")
                             : (failedHere ? QStringLiteral("已失败") : QStringLiteral("未清除")));
    }
    if (out.ok) {
        cl::ShowInfoMsg(QStringLiteral("数据初始化完成，已清空以下数据表：\n") +
                        out.cleared.join(QStringLiteral("、")));
    } else {
        // The table name prefix is added only when the outcome names one; otherwise just the error
        // text follows.
        cl::ShowErrorMsg(QStringLiteral("数据初始化失败，所有数据均未清除。\n") +
                         (out.failedTable.isEmpty() ? QString() : out.failedTable + QStringLiteral("：")) +
                         out.error);
    }
}
