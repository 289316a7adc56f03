/*
 * Builds the operator-rights page: a toolbar, the operator grid and a check-box tree of the
 * current operator's rights, side by side in a splitter. RefreshRecord fills m_rows and the grid
 * from the operator store, and buildRightsTree rebuilds the tree for selectedCode(), recording in
 * m_treeCode whose rights the tree shows. Grid rows match m_rows one to one, so the selection
 * helpers read code and name from m_rows rather than from the cells. Edit, delete, rights save,
 * check-all and clear-all each ask cl::manager_rules first and stop with its warning when it
 * returns a non-empty refusal.
 */
#include "app/admin/Unit_UserManager.h"

#include "app/admin/Unit_EditUser.h"
#include "app/forms/base/RightsApply.h"
#include "core/Prompter.h"
#include "data/UnitDm.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMetaMethod>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

// Item data role in column 0 that carries each rights node's mainKey; the save reads it back to
// pair every node with its check state.
constexpr int MainKeyRole = Qt::UserRole;

// A flat toolbar button, at least 30 pixels high, with a pointing-hand cursor; the caller adds it
// to the layout and connects it.
QPushButton* toolButton(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setFlat(true);
    b->setMinimumHeight(30);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

TfrmUserManager::TfrmUserManager(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmUserManager"));
    setWindowTitle(QStringLiteral("操作员权限管理"));

    auto* toolbar = new QFrame(this);
    toolbar->setObjectName(QStringLiteral("pnlTool"));
    toolbar->setFrameShape(QFrame::StyledPanel);
    auto* tools = new QHBoxLayout(toolbar);
    tools->setContentsMargins(4, 2, 4, 2);
    tools->setSpacing(2);
    btnAdd = toolButton(toolbar, "btnAdd", QStringLiteral("      新建      "));
    btnMod = toolButton(toolbar, "btnMod", QStringLiteral("修改"));
    btnDel = toolButton(toolbar, "btnDel", QStringLiteral("删除"));
    btnRefresh = toolButton(toolbar, "btnRefresh", QStringLiteral("刷新"));
    btnSaveRight = toolButton(toolbar, "btnSaveRight", QStringLiteral("保存权限"));
    btnSelectAll = toolButton(toolbar, "btnSelectAll", QStringLiteral("全选"));
    btnClearAll = toolButton(toolbar, "btnClearAll", QStringLiteral("全清"));
    btnExit = toolButton(toolbar, "btnExit", QStringLiteral("退出"));
    // All eight buttons share a minimum width of 64 and keep this order; the stretch added after
    // them keeps them packed to the left.
    for (QPushButton* b :
         {btnAdd, btnMod, btnDel, btnRefresh, btnSaveRight, btnSelectAll, btnClearAll, btnExit}) {
        b->setMinimumWidth(64);
        tools->addWidget(b);
    }
    tools->addStretch();

    // The column count comes from the Column enum, so ColumnCount must stay last there; ColNote
    // gets no fixed width because the last section stretches.
    grdUser = new QTableWidget(0, ColumnCount, this);
    grdUser->setObjectName(QStringLiteral("grdUser"));
    grdUser->setHorizontalHeaderLabels({QStringLiteral("操作员编码"), QStringLiteral("操作员名称"),
                                        QStringLiteral("状态"), QStringLiteral("描述说明")});
    // Read-only cells and single whole-row selection, so currentRow() alone identifies the
    // operator every action works on.
    grdUser->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdUser->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdUser->setSelectionMode(QAbstractItemView::SingleSelection);
    grdUser->setAlternatingRowColors(true);
    grdUser->verticalHeader()->setVisible(false);
    grdUser->horizontalHeader()->setStretchLastSection(true);
    grdUser->setColumnWidth(ColCode, 110);
    grdUser->setColumnWidth(ColName, 130);
    grdUser->setColumnWidth(ColState, 60);

    auto* rightsBox = new QGroupBox(QStringLiteral("操作员权限"), this);
    rbExpand = new QRadioButton(QStringLiteral("全部展开"), rightsBox);
    rbExpand->setObjectName(QStringLiteral("rbExpand"));
    rbCollapse = new QRadioButton(QStringLiteral("全部收缩"), rightsBox);
    rbCollapse->setObjectName(QStringLiteral("rbCollapse"));
    rbExpand->setChecked(true);
    tvRights = new QTreeWidget(rightsBox);
    tvRights->setObjectName(QStringLiteral("tvRights"));
    tvRights->setHeaderHidden(true);
    tvRights->setColumnCount(1);
    auto* choice = new QHBoxLayout;
    choice->addWidget(rbExpand);
    choice->addWidget(rbCollapse);
    choice->addStretch();
    auto* boxLayout = new QVBoxLayout(rightsBox);
    boxLayout->addLayout(choice);
    boxLayout->addWidget(tvRights);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(grdUser);
    splitter->addWidget(rightsBox);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);
    root->addWidget(toolbar);
    root->addWidget(splitter, 1);

    connect(btnAdd, &QPushButton::clicked, this, &TfrmUserManager::btnAddClick);
    connect(btnMod, &QPushButton::clicked, this, &TfrmUserManager::btnModClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmUserManager::btnDelClick);
    connect(btnRefresh, &QPushButton::clicked, this, &TfrmUserManager::RefreshRecord);
    connect(btnSaveRight, &QPushButton::clicked, this, &TfrmUserManager::btnSaveRightClick);
    connect(btnSelectAll, &QPushButton::clicked, this, &TfrmUserManager::btnSelectAllClick);
    connect(btnClearAll, &QPushButton::clicked, this, &TfrmUserManager::btnClearAllClick);
    connect(btnExit, &QPushButton::clicked, this, &TfrmUserManager::btnExitClick);
    // A double-click goes through btnModClick, so it meets the same refusal checks as the button.
    connect(grdUser, &QTableWidget::cellDoubleClicked, this, [this] { btnModClick(); });
    // The tree always shows the current operator's rights, however the row changed: saving
    // writes the tree to that operator.
    connect(grdUser, &QTableWidget::currentCellChanged, this, [this](int row, int, int previousRow, int) {
        // The signal also fires when only the column changes within the same row; that case keeps
        // the tree and any checks not yet saved.
        if (row == previousRow) return;
        buildRightsTree();
        // When a held mouse button caused the change, the cellClicked of that same click must not
        // rebuild a second time, so the flag tells it so; keyboard moves leave it false.
        m_builtByPress = QApplication::mouseButtons() != Qt::NoButton;
    });
    // A click rebuilds the tree too (dropping unchecked changes), once per click.
    connect(grdUser, &QTableWidget::cellClicked, this, [this] {
        // A click on the row that was already current rebuilds here; clearing the flag lets the
        // next click on it rebuild again.
        if (!m_builtByPress) buildRightsTree();
        m_builtByPress = false;
    });
    // Only rbExpand is connected: the two buttons are exclusive, so checking rbCollapse also
    // toggles rbExpand off and the tree collapses.
    connect(rbExpand, &QRadioButton::toggled, this, [this] { applyExpansion(); });

    // Initial load; it also selects the first operator and builds the tree for him.
    RefreshRecord();
}

QString TfrmUserManager::sessionCode() const {
    // Without the data module there is no session, and the rules receive an empty code.
    return cl::hasDm() ? cl::dm().userCode : QString();
}

QString TfrmUserManager::selectedCode() const {
    const int row = grdUser->currentRow();
    // Checked against m_rows, so with no current row (-1) or a row beyond m_rows the result is
    // empty.
    return row >= 0 && row < m_rows.size() ? m_rows[row].code : QString();
}

QString TfrmUserManager::selectedName() const {
    const int row = grdUser->currentRow();
    return row >= 0 && row < m_rows.size() ? m_rows[row].name : QString();
}

void TfrmUserManager::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Module rights are applied only on the first show; every show still rebuilds the tree,
    // discarding checks that were not saved.
    if (!m_rightsApplied) {
        m_rightsApplied = true;
        if (cl::hasDm()) cl::ModuleIfTrue(cl::dm(), QLatin1String(ModuleName), this);
    }
    buildRightsTree();
}

void TfrmUserManager::RefreshRecord() {
    // Taken before reloading so the same operator stays current when he is still in the list.
    const QString keep = selectedCode();
    QVector<cl::OperatorInfo> rows;
    try {
        // Without the data module nothing is loaded and the grid keeps what it shows; a database
        // error does the same after showing its message.
        if (!cl::hasDm()) return;
        rows = cl::OperatorStore(cl::dm().conn()).operators();
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(e.message());
        return;
    }
    {
        // Signals are blocked so that clearing and refilling does not fire currentCellChanged for
        // each change and rebuild the tree repeatedly; the single rebuild follows the block.
        const QSignalBlocker block(grdUser);
        m_rows = rows;
        // Sizing to 0 first drops every old item before the grid is sized to the new count.
        grdUser->setRowCount(0);
        grdUser->setRowCount(m_rows.size());
        for (int i = 0; i < m_rows.size(); ++i) {
            const cl::OperatorInfo& r = m_rows[i];
            const QStringList cells{r.code, r.name, QString::number(r.useState), r.note};
            for (int c = 0; c < ColumnCount; ++c)
                grdUser->setItem(i, c, new QTableWidgetItem(cells[c]));
        }
        // The current row is the kept code's row, else the first row, else none; e.g. a kept code
        // missing from three rows gives row 0, and an empty list gives (-1, -1).
        int current = m_rows.isEmpty() ? -1 : 0;
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].code == keep) current = i;
        grdUser->setCurrentCell(current, current < 0 ? -1 : 0);
    }
    // Needed here because the blocked signal did not rebuild for the new current row.
    buildRightsTree();
}

void TfrmUserManager::buildRightsTree() {
    const QString code = selectedCode();
    QVector<cl::RightsNode> nodes;
    // With no operator, nodes stay empty, so the tree is cleared and m_treeCode becomes empty.
    if (!code.isEmpty()) {
        try {
            cl::ProgressScope progress(QStringLiteral("正在获取数据...请稍后！"));
            nodes = cl::OperatorStore(cl::dm().conn()).rightsTree(code);
        } catch (const cl::db::DbError& e) {
            cl::ShowErrorMsg(e.message());
            return; // the tree stays as it was, still tied to its own operator
        }
    }
    tvRights->clear();
    m_treeCode = code;
    QVector<QTreeWidgetItem*> items;
    items.reserve(nodes.size());
    // Each node's parent must come before it: n.parent indexes items made earlier, and a negative
    // parent makes a top-level item; e.g. A(-1), B(0), C(1) nests C under B under A.
    for (const cl::RightsNode& n : nodes) {
        QTreeWidgetItem* item =
            n.parent < 0 ? new QTreeWidgetItem(tvRights) : new QTreeWidgetItem(items[n.parent]);
        item->setText(0, n.text);
        item->setData(0, MainKeyRole, n.mainKey);
        // Each node has its own plain check box with no tristate, so checking a parent changes
        // none of its children.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, n.granted ? Qt::Checked : Qt::Unchecked);
        items.append(item);
    }
    // The rebuilt tree follows whichever radio button is checked.
    applyExpansion();
}

void TfrmUserManager::applyExpansion() {
    if (rbExpand->isChecked())
        tvRights->expandAll();
    else
        tvRights->collapseAll();
}

void TfrmUserManager::setAllChecks(bool checked) {
    // The iterator visits every item at every depth, collapsed ones included.
    for (QTreeWidgetItemIterator it(tvRights); *it; ++it)
        (*it)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void TfrmUserManager::btnAddClick() {
    if (TfrmEditUser::execute(this)) RefreshRecord();
}

void TfrmUserManager::btnModClick() {
    // The rules also receive whether a row is current, so they can refuse when nothing is
    // selected.
    const QString refusal = cl::manager_rules::refuseEdit(sessionCode(), selectedCode(),
                                                          grdUser->currentRow() >= 0 && !m_rows.isEmpty());
    if (!refusal.isEmpty()) {
        cl::ShowWarnMsg(refusal);
        return;
    }
    if (TfrmEditUser::execute(this, selectedCode())) RefreshRecord();
}

void TfrmUserManager::btnDelClick() {
    const QString code = selectedCode(), name = selectedName();
    // Whether a code exists stands in for whether an operator is selected.
    const QString refusal = cl::manager_rules::refuseDelete(sessionCode(), code, !code.isEmpty());
    if (!refusal.isEmpty()) {
        cl::ShowWarnMsg(refusal);
        return;
    }
    // Deleted only after the operator confirms with the name shown.
    if (!cl::AskYesNo(QStringLiteral("确定要从系统中删除操作员：") + name + QStringLiteral(" 吗？"))) return;
    try {
        cl::OperatorStore(cl::dm().conn()).remove(code);
    } catch (const cl::db::DbError&) {
        // A store failure shows a fixed retry message rather than the database text, and the grid
        // is reloaded only after a successful delete.
        cl::ShowErrorMsg(QStringLiteral("删除失败，请重试。"));
        return;
    }
    cl::ShowNotice(QStringLiteral("已成功删除该操作员。"));
    RefreshRecord();
}

void TfrmUserManager::btnSaveRightClick() {
    const QString code = selectedCode();
    if (code.isEmpty()) {
        cl::ShowWarnMsg(QStringLiteral("请选中表格中的操作员。"));
        return;
    }
    const QString refusal = cl::manager_rules::refuseSaveRights(sessionCode(), code);
    if (!refusal.isEmpty()) {
        cl::ShowWarnMsg(refusal);
        return;
    }
    if (!cl::AskYesNo(QStringLiteral("确定要更改操作员：") + selectedName() + QStringLiteral(" 的权限吗？")))
        return;
    // When the tree belongs to another operator, it is rebuilt first, so the checks come from the
    // store for the selected operator; the save goes to m_treeCode, whoever the tree was built
    // for.
    if (m_treeCode != code) buildRightsTree();
    QVector<cl::RightsGrant> grants;
    // One grant per node, parents included and unchecked ones too, so the save covers the whole
    // tree.
    for (QTreeWidgetItemIterator it(tvRights); *it; ++it)
        grants.append({(*it)->data(0, MainKeyRole).toInt(), (*it)->checkState(0) == Qt::Checked});
    try {
        cl::OperatorStore(cl::dm().conn()).saveRights(m_treeCode, grants);
    } catch (const cl::db::DbError&) {
        cl::ShowErrorMsg(QStringLiteral("保存操作员权限失败，请重试。"));
        return;
    }
    cl::ShowNotice(QStringLiteral("操作员权限已分配成功，该操作员在下次登陆系统后设置方可生效。"));
}

void TfrmUserManager::btnSelectAllClick() {
    const QString refusal = cl::manager_rules::refuseCheckAll(sessionCode(), selectedCode());
    if (!refusal.isEmpty()) {
        cl::ShowWarnMsg(refusal);
        return;
    }
    setAllChecks(true);
}

void TfrmUserManager::btnClearAllClick() {
    const QString refusal = cl::manager_rules::refuseClearAll(sessionCode(), selectedCode());
    if (!refusal.isEmpty()) {
        cl::ShowWarnMsg(refusal);
        return;
    }
    setAllChecks(false);
}

void TfrmUserManager::btnExitClick() {
    // Any receiver connected to closeRequested at the time of the click takes over closing;
    // otherwise the widget closes itself.
    if (isSignalConnected(QMetaMethod::fromSignal(&TfrmUserManager::closeRequested)))
        Q_EMIT closeRequested();
    else
        close();
}
