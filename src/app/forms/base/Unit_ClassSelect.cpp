/*
 * Implements the class picker dialog: ShowMe loads the class tree of the table in FTableName and
 * runs modally, and btnYesClick fills FClass before accepting, which Pick returns once the dialog
 * has closed. The add, rename and delete buttons hand the connection, table and tree to the
 * class-tree helpers and then call ReloadTree, which restores the current class by its ID. The
 * root node cannot be chosen, and delete acts only for a class table with a known master table.
 */
#include "app/forms/base/Unit_ClassSelect.h"
#include "app/forms/base/ListChoice.h"

#include "app/forms/base/ClassTree.h"
#include "core/Prompter.h"
#include "data/UnitDm.h"
#include "data/stores/ClassTrees.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

TfrmClassSelect::TfrmClassSelect(QWidget* parent) : TfrmBase(parent) {
    setObjectName(QStringLiteral("frmClassSelect"));
    setWindowTitle(QStringLiteral("选择"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* root = new QHBoxLayout(this);
    // SetFixedSize sizes the dialog to its layout and prevents resizing; together with the fixed
    // 280 by 380 tree the dialog keeps one size.
    root->setSizeConstraint(QLayout::SetFixedSize);
    tvClass = new QTreeWidget(this);
    tvClass->setObjectName(QStringLiteral("tvClass"));
    tvClass->setHeaderHidden(true);
    tvClass->setIndentation(25);
    tvClass->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The selected class is highlighted in red. The item rule of the style sheet takes over the
    // drawing of items, so the selection's colours are given there too (a palette would be
    // ignored and the style's blue highlight shown).
    tvClass->setStyleSheet(
        QStringLiteral("QTreeView::item { height: 22px; }"
                       "QTreeView::item:selected { color: #ffffff; background: #ff0000; }"));
    tvClass->setFixedSize(280, 380);
    root->addWidget(tvClass);

    auto* side = new QVBoxLayout;
    btnYes = new QPushButton(QStringLiteral("选择分类"), this);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnRootAdd = new QPushButton(QStringLiteral("新增同级分类"), this);
    btnRootAdd->setObjectName(QStringLiteral("btnRootAdd"));
    btnSubAdd = new QPushButton(QStringLiteral("新增下级分类"), this);
    btnSubAdd->setObjectName(QStringLiteral("btnSubAdd"));
    BitBtn1 = new QPushButton(QStringLiteral("修改当前分类"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    btnNo = new QPushButton(QStringLiteral("删除当前分类"), this);
    btnNo->setObjectName(QStringLiteral("btnNo"));
    // With autoDefault off, a focused button does not become the dialog's default, so Enter does
    // not press it implicitly.
    for (QPushButton* b : {btnYes, btnRootAdd, btnSubAdd, BitBtn1, btnNo}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(110);
        side->addWidget(b);
    }
    side->addStretch();
    root->addLayout(side);

    connect(btnYes, &QPushButton::clicked, this, &TfrmClassSelect::btnYesClick);
    connect(tvClass, &QTreeWidget::itemDoubleClicked, this, &TfrmClassSelect::btnYesClick);
    // chooseFromList gives the tree a third route into btnYesClick besides the button and a double
    // click.
    cl::chooseFromList(tvClass, [this] { btnYesClick(); });
    connect(btnRootAdd, &QPushButton::clicked, this, &TfrmClassSelect::btnRootAddClick);
    connect(btnSubAdd, &QPushButton::clicked, this, &TfrmClassSelect::btnSubAddClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmClassSelect::BitBtn1Click);
    connect(btnNo, &QPushButton::clicked, this, &TfrmClassSelect::btnNoClick);
}

void TfrmClassSelect::ShowMe(const QString& ClassTableName) {
    FTableName = ClassTableName;
    cl::LoadClassTree(cl::dm().conn(), FTableName, tvClass);
    ShowModal();
}

// The dialog lives on the stack and ShowMe blocks in the modal loop, so GetClass reads the result
// after it closes; empty when the dialog was closed without a choice.
QString TfrmClassSelect::Pick(QWidget* parent, const QString& classTableName) {
    TfrmClassSelect frm(parent);
    frm.ShowMe(classTableName);
    return frm.GetClass();
}

QString TfrmClassSelect::masterTableOf(const QString& classTable) {
    return cl::ClassTreeStore::dataTableOf(classTable);
}

void TfrmClassSelect::ReloadTree() {
    // The ID is read before reloading because the reload replaces the items; an ID of 0 or less
    // leaves nothing to restore.
    const int selected = cl::ClassIdOf(tvClass->currentItem());
    cl::LoadClassTree(cl::dm().conn(), FTableName, tvClass);
    if (selected <= 0) return;
    for (QTreeWidgetItemIterator it(tvClass); *it; ++it) {
        // The root is skipped even when its ID matches; the first other match becomes current.
        if (cl::ClassIdOf(*it) == selected && !cl::IsClassTreeRoot(*it)) {
            tvClass->setCurrentItem(*it);
            break;
        }
    }
}

void TfrmClassSelect::btnYesClick() {
    QTreeWidgetItem* node = tvClass->currentItem();
    // An item with empty text counts as no selection.
    if (!node || node->text(0).isEmpty()) {
        cl::ShowNotice(QStringLiteral("还没有选中类别，请点击列表中选中一个类别再点此按钮。"));
        return;
    }
    if (cl::IsClassTreeRoot(node)) {
        cl::ShowNotice(QStringLiteral("最顶级类别为系统默认，不能选择。"));
        return;
    }
    // For example, class 12 named Shoes gives "12)Shoes".
    FClass = QString::number(cl::ClassIdOf(node)) + QLatin1Char(')') + node->text(0);
    accept();
}

void TfrmClassSelect::btnRootAddClick() {
    // The helpers take the whole tree and the table; each change is followed by a full reload.
    cl::AddSiblingClass(cl::dm().conn(), FTableName, tvClass);
    ReloadTree();
}

void TfrmClassSelect::btnSubAddClick() {
    cl::AddChildClass(cl::dm().conn(), FTableName, tvClass);
    ReloadTree();
}

void TfrmClassSelect::BitBtn1Click() {
    cl::RenameClass(cl::dm().conn(), FTableName, tvClass);
    ReloadTree();
}

void TfrmClassSelect::btnNoClick() {
    // Tables without a master table make delete do nothing, without even asking; the master table
    // is passed on to DeleteClass.
    const QString master = masterTableOf(FTableName);
    if (master.isEmpty()) return;
    if (!cl::AskYesNo(QStringLiteral("是否删除当前选中的类别？"))) return;
    cl::DeleteClass(cl::dm().conn(), FTableName, master, tvClass);
    ReloadTree();
}
