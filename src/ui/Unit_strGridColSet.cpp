/*
 * A modal dialog that lists the grid's columns with a check mark each, filled once from the grid's
 * titles and layout widths through columnChoices(). choices() reads the ticks back in list order.
 * save() turns them into new layout widths with applyColumnChoices() after a yes/no question and
 * writes them to the grid. setShown() and the public widget pointers let a caller tick entries
 * without clicking.
 */
#include "ui/Unit_strGridColSet.h"

#include "core/Prompter.h"
#include "ui/BillGrid.h"
#include "ui/ModalRunner.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace cl;

TfrmstrGridColSet::TfrmstrGridColSet(BillGrid* grid, QWidget* parent) : QDialog(parent), m_grid(grid) {
    setObjectName(QStringLiteral("frmstrGridColSet"));
    setWindowTitle(QStringLiteral("表格列设置"));
    resize(300, 400);

    lvColumns = new QTreeWidget(this);
    lvColumns->setObjectName(QStringLiteral("lvColumns"));
    lvColumns->setColumnCount(2);
    lvColumns->setHeaderLabels({QStringLiteral("是否显示"), QStringLiteral("列名")});
    lvColumns->setRootIsDecorated(false);
    lvColumns->setUniformRowHeights(true);
    // Section 0 only holds the check box, so it gets a fixed 80 pixels and the title column takes
    // the rest.
    lvColumns->header()->resizeSection(0, 80);

    btnSave = new QPushButton(QStringLiteral("保存设置"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lvColumns);
    layout->addLayout(buttons);

    connect(btnSave, &QPushButton::clicked, this, &TfrmstrGridColSet::save);
    // Closing only rejects the dialog, so the grid is left as it was and ShowME returns false.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    fill();
}

bool TfrmstrGridColSet::ShowME(BillGrid* grid) {
    if (!grid) return false;
    // A null grid returns false without any dialog. Otherwise the dialog is parented to the grid's
    // top-level window so it stays above that window.
    TfrmstrGridColSet frm(grid, grid->window());
    return runModal(frm) == QDialog::Accepted;
}

void TfrmstrGridColSet::fill() {
    // The list is cleared first, so calling fill again does not add each column twice.
    lvColumns->clear();
    if (!m_grid) return;
    const QStringList titles = m_grid->lineModel()->titles();
    for (const ColumnChoice& choice : columnChoices(titles, m_grid->layoutWidths())) {
        auto* item = new QTreeWidgetItem(lvColumns);
        // The flags leave out ItemIsEditable, so the titles cannot be changed. choices() and
        // setShown() match on those titles.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(0, choice.shown ? Qt::Checked : Qt::Unchecked);
        item->setText(1, choice.title);
    }
}

QVector<ColumnChoice> TfrmstrGridColSet::choices() const {
    QVector<ColumnChoice> out;
    for (int i = 0; i < lvColumns->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lvColumns->topLevelItem(i);
        out.append({item->text(1), item->checkState(0) == Qt::Checked});
    }
    return out;
}

bool TfrmstrGridColSet::setShown(const QString& title, bool shown) {
    for (int i = 0; i < lvColumns->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvColumns->topLevelItem(i);
        // Only the first entry with the title is changed, so a repeated title leaves the later
        // entries as they are.
        if (item->text(1) != title) continue;
        item->setCheckState(0, shown ? Qt::Checked : Qt::Unchecked);
        return true;
    }
    return false;
}

void TfrmstrGridColSet::save() {
    // Answering no returns here with the dialog still open and the grid unchanged.
    if (!AskYesNo(QStringLiteral("确定要设置当前表格列参数吗？"))) return;
    if (m_grid)
        m_grid->setLayoutWidths(
            applyColumnChoices(m_grid->lineModel()->titles(), m_grid->layoutWidths(), choices()));
    ShowNotice(QStringLiteral("设置成功。"));
    // Accepting makes runModal report Accepted, which is what makes ShowME return true.
    accept();
}
