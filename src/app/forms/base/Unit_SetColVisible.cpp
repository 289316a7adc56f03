/*
 * Implements the column settings dialog: Prepare lists each offered grid column in the grid's
 * visual order with its visibility, caption and field name, and remembers the grid, table, edit
 * flag and caption flag. The dialog edits only its own list until btnSaveClick asks for
 * confirmation. It then applies each row's check state to the grid columns with a matching caption
 * and, when editing is allowed and a table and data module are present, stores each caption under
 * table, field and flag. ShowMe runs Prepare and the modal loop on a stack instance.
 */
#include "app/forms/base/Unit_SetColVisible.h"

#include "core/Prompter.h"
#include "data/stores/FieldCaptions.h"
#include "data/UnitDm.h"
#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

TfrmSetCol::TfrmSetCol(QWidget* parent) : TfrmBase(parent) {
    setObjectName(QStringLiteral("frmSetCol"));
    setWindowTitle(QStringLiteral("表格列设置"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* root = new QHBoxLayout(this);
    root->setSizeConstraint(QLayout::SetFixedSize);
    lView = new QTreeWidget(this);
    lView->setObjectName(QStringLiteral("lView"));
    lView->setColumnCount(3);
    lView->setHeaderLabels({QStringLiteral("是否显示"), QStringLiteral("列名"), QStringLiteral("系统字段")});
    lView->setRootIsDecorated(false);
    lView->setSelectionBehavior(QAbstractItemView::SelectRows);
    lView->setSelectionMode(QAbstractItemView::SingleSelection);
    lView->setAllColumnsShowFocus(true);
    // An item rule takes over the drawing of items, selection included: without the selected
    // colours the caption of the selected row would be drawn in the highlight's text colour on
    // the plain background.
    lView->setStyleSheet(QStringLiteral("QTreeWidget::item { border-bottom: 1px solid #d8d8d8; }"
                                        "QTreeWidget::item:selected { background: palette(highlight);"
                                        " color: palette(highlighted-text); }"));
    lView->setColumnWidth(ColShow, 60);
    lView->setColumnWidth(ColName, 220);
    // The field column stays hidden; it only carries the field name used when saving.
    lView->setColumnHidden(ColField, true);
    lView->header()->setStretchLastSection(false);
    lView->setFixedSize(300, 380);
    root->addWidget(lView);

    auto* side = new QVBoxLayout;
    btnSave = new QPushButton(QStringLiteral("保存设置(&S)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setStyleSheet(QStringLiteral("color: red;"));
    btnCancel = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnEditName = new QPushButton(QStringLiteral("更改名称"), this);
    btnEditName->setObjectName(QStringLiteral("btnEditName"));
    btnSelectAll = new QPushButton(QStringLiteral("全选"), this);
    btnSelectAll->setObjectName(QStringLiteral("btnSelectAll"));
    btnClean = new QPushButton(QStringLiteral("全不选"), this);
    btnClean->setObjectName(QStringLiteral("btnClean"));
    for (QPushButton* b : {btnSave, btnCancel, btnEditName, btnSelectAll, btnClean}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(100);
        side->addWidget(b);
    }
    side->addStretch();
    root->addLayout(side);

    connect(btnSave, &QPushButton::clicked, this, &TfrmSetCol::btnSaveClick);
    // Closing applies nothing from the list.
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(btnEditName, &QPushButton::clicked, this, &TfrmSetCol::btnEditNameClick);
    connect(btnSelectAll, &QPushButton::clicked, this, &TfrmSetCol::btnSelectAllClick);
    connect(btnClean, &QPushButton::clicked, this, &TfrmSetCol::btnCleanClick);
}

QString TfrmSetCol::flagFor(const QString& formName) {
    // Trimmed and lower-cased, so " frmSXCH" gives "SXCH"; any other name gives an empty flag.
    const QString name = formName.trimmed().toLower();
    if (name == QLatin1String("frmsxch")) return QStringLiteral("SXCH");
    if (name == QLatin1String("frmckjh")) return QStringLiteral("CKJH");
    return {};
}

bool TfrmSetCol::Prepare(cl::DataGrid* dbgrid, const QString& fTableName, const QString& fFormName,
                         bool isEdit) {
    if (!dbgrid) return false;
    FisEdit = isEdit;
    gGrid = dbgrid;
    FTableName = fTableName.trimmed();
    // The rename button appears only when captions may be edited, matching the store check in
    // btnSaveClick.
    btnEditName->setVisible(isEdit);
    lView->clear();
    // One row per column the page offers, in the order the grid shows them.
    const int n = dbgrid->dataModel()->columnCount();
    QVector<int> order(n);
    for (int c = 0; c < n; ++c)
        order[c] = c;
    // Sorting by visualPosition lists columns as the user sees them: columns 0, 1 and 2 at
    // positions 2, 0 and 1 give the order 1, 2, 0.
    std::sort(order.begin(), order.end(),
              [dbgrid](int a, int b) { return dbgrid->visualPosition(a) < dbgrid->visualPosition(b); });
    for (int c : order) {
        // Columns not offered get no row in the list.
        if (!dbgrid->isColumnOffered(c)) continue; // not the page's to show
        auto* item = new QTreeWidgetItem(lView);
        item->setCheckState(ColShow, dbgrid->isColumnVisible(c) ? Qt::Checked : Qt::Unchecked);
        item->setText(ColName, dbgrid->caption(c));
        item->setText(ColField, dbgrid->fieldName(c));
    }
    FFlag = flagFor(fFormName);
    return true;
}

void TfrmSetCol::ShowMe(cl::DataGrid* dbgrid, const QString& fTableName, const QString& fFormName,
                        bool isEdit, QWidget* parent) {
    if (!dbgrid) return;
    TfrmSetCol frm(parent);
    frm.Prepare(dbgrid, fTableName, fFormName, isEdit);
    frm.ShowModal();
}

void TfrmSetCol::btnEditNameClick() {
    QTreeWidgetItem* item = lView->currentItem();
    // An item can be current without being selected, so both are required.
    if (!item || !item->isSelected()) {
        cl::ShowInfoMsg(QStringLiteral("请选择表格中需要修改的名称。"));
        return;
    }
    const QString answer =
        cl::InputBox(QStringLiteral("更改名称"), QStringLiteral("请输入列名："), item->text(ColName))
            .trimmed();
    // A blank answer keeps the old caption; the new text is only stored on save.
    if (!answer.isEmpty()) item->setText(ColName, answer);
}

void TfrmSetCol::btnSelectAllClick() {
    for (int i = 0; i < lView->topLevelItemCount(); ++i)
        lView->topLevelItem(i)->setCheckState(ColShow, Qt::Checked);
}

void TfrmSetCol::btnCleanClick() {
    for (int i = 0; i < lView->topLevelItemCount(); ++i)
        lView->topLevelItem(i)->setCheckState(ColShow, Qt::Unchecked);
}

void TfrmSetCol::btnSaveClick() {
    if (!cl::AskYesNo(QStringLiteral("确定要设置当前的列参数吗？"))) return;
    // Decided once before the loop: storing needs editing allowed, a table named and a data module
    // present.
    const bool store = FisEdit && !FTableName.isEmpty() && cl::hasDm();
    try {
        for (int i = 0; i < lView->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = lView->topLevelItem(i);
            const QString caption = item->text(ColName).trimmed();
            const bool shown = item->checkState(ColShow) == Qt::Checked;
            if (gGrid) {
                for (int c = 0; c < gGrid->dataModel()->columnCount(); ++c)
                    if (gGrid->caption(c).trimmed() == caption) gGrid->setColumnVisible(c, shown);
            }
            // The stored caption is the trimmed text; the flag keeps the frmSXCH and frmCKJH
            // captions of one table apart.
            if (store) cl::SaveFieldCaption(cl::dm(), FTableName, item->text(ColField), caption, FFlag);
        }
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(QStringLiteral("保存失败：") + e.message());
        return;
    }
    cl::ShowInfoMsg(QStringLiteral("设置成功,下次进入该窗口后生效。"));
    // accept ends the modal loop that ShowMe started.
    accept();
}
