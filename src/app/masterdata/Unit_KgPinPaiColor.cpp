/*
 * A modal picker and editor for the names of one kind of type-list entry. ShowME (or Pick, which
 * wraps it) stores the kind in FTableType, loads that kind's list and runs the window modally.
 * Choosing a row copies its trimmed TYPENAME into FClassName and accepts. Add and modify open a
 * TfrmEditType bound to the grid, and delete removes the entry by ID through TypeListStore. Each
 * of these three reloads the list afterwards with LoadList, which tries to keep the cursor at the
 * same row index.
 */
#include "app/masterdata/Unit_KgPinPaiColor.h"
#include "app/forms/base/ListChoice.h"

#include "app/forms/base/GridSupport.h"
#include "app/forms/base/PageRegistry.h"
#include "app/masterdata/Unit_EditType.h"
#include "core/Prompter.h"
#include "data/stores/TypeLists.h"
#include "data/UnitDm.h"
#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

TfrmGroup::TfrmGroup(QWidget* parent) : TfrmBase(parent) {
    setObjectName(QStringLiteral("frmGroup"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* root = new QHBoxLayout(this);
    // With a fixed size constraint the window takes exactly the size of its contents (the fixed
    // 300×360 grid plus the button column) and cannot be resized.
    root->setSizeConstraint(QLayout::SetFixedSize);
    DBGrid = new cl::DataGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setFixedSize(300, 360);
    DBGrid->setTitleHeight(23);
    DBGrid->verticalHeader()->setVisible(true); // the row indicator
    DBGrid->verticalHeader()->setDefaultSectionSize(23);
    root->addWidget(DBGrid);

    auto* side = new QVBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("选择(&S)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    btnAdd = new QPushButton(QStringLiteral("新增(&A)"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnMod = new QPushButton(QStringLiteral("修改(&M)"), this);
    btnMod->setObjectName(QStringLiteral("btnMod"));
    btnDel = new QPushButton(QStringLiteral("删除(&D)"), this);
    btnDel->setObjectName(QStringLiteral("btnDel"));
    btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // autoDefault is off so that Enter is not taken by whichever button has focus.
    for (QPushButton* b : {BitBtn1, btnAdd, btnMod, btnDel, btnClose}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
        side->addWidget(b);
    }
    side->addStretch();
    root->addLayout(side);

    connect(BitBtn1, &QPushButton::clicked, this, &TfrmGroup::BitBtn1Click);
    connect(DBGrid, &QAbstractItemView::doubleClicked, this, &TfrmGroup::BitBtn1Click);
    // The grid's list-choice hookup leads to the same selection as the button and the double
    // click.
    cl::chooseFromList(DBGrid, [this] { BitBtn1Click(); });
    connect(btnAdd, &QPushButton::clicked, this, &TfrmGroup::btnAddClick);
    connect(btnMod, &QPushButton::clicked, this, &TfrmGroup::btnModClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmGroup::btnDelClick);
    // Closing leaves FClassName untouched, so Pick returns an empty name unless a row was chosen
    // first.
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

TfrmGroup::~TfrmGroup() {
    // The data set is closed here, before the grid is destroyed along with its parent window.
    DBGrid->closeDataSet();
}

void TfrmGroup::LoadList() {
    // The row is kept by index, not by ID, so after a reload the cursor lands on whatever row now
    // has that position.
    const int row = DBGrid->currentRow();
    try {
        // The query binds iType to FTableType, so only entries of the current kind are listed. On
        // a database error the message is shown, and the column setup and reselection are skipped.
        cl::loadQuery(cl::dm(), DBGrid, cl::TypeListStore::listSql(),
                      {{QStringLiteral("iType"), FTableType}});
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(e.message());
        return;
    }
    // A negative column index means the query has no such column, and the matching step is
    // skipped.
    const int id = DBGrid->columnOf(QStringLiteral("ID"));
    const int type = DBGrid->columnOf(QStringLiteral("TYPE"));
    const int name = DBGrid->columnOf(QStringLiteral("TYPENAME"));
    if (id >= 0) DBGrid->setColumnVisible(id, false);
    if (type >= 0) DBGrid->setColumnVisible(type, false);
    if (name >= 0) {
        DBGrid->setCaption(QStringLiteral("TYPENAME"), QStringLiteral("名称"));
        DBGrid->setColumnWidth(name, 260);
    }
    const int rows = DBGrid->dataModel()->rowCount();
    // The old row is clamped into the new range. With row 5 remembered and 3 rows left, row 2
    // becomes current, and a remembered -1 becomes 0. The column used is TYPENAME, or 0 when it is
    // absent.
    if (rows > 0)
        DBGrid->setCurrentIndex(DBGrid->dataModel()->index(qBound(0, row, rows - 1), qMax(name, 0)));
}

void TfrmGroup::ShowME(int kind) {
    // FTableType must be set before LoadList, because the query binds it.
    FTableType = kind;
    setWindowTitle(cl::typeListTitle(kind));
    // Any list left open from an earlier ShowME is closed, so the new kind loads fresh.
    DBGrid->closeDataSet();
    LoadList();
    ShowModal();
}

QString TfrmGroup::Pick(QWidget* parent, int kind) {
    // The window lives on the stack; its FClassName is read after the modal run ends and before
    // the window is destroyed.
    TfrmGroup frm(parent);
    frm.ShowME(kind);
    return frm.FClassName;
}

bool TfrmGroup::hasRows() const {
    return DBGrid->isOpen() && DBGrid->dataModel()->rowCount() > 0;
}

int TfrmGroup::currentId() const {
    const int row = DBGrid->currentRow();
    // Returns -1 when there is no open list, no rows or no current row.
    if (!hasRows() || row < 0) return -1;
    return DBGrid->dataModel()->value(row, QStringLiteral("ID")).toInt();
}

void TfrmGroup::BitBtn1Click() {
    const int row = DBGrid->currentRow();
    if (!hasRows() || row < 0) return;
    const QString name = DBGrid->dataModel()->value(row, QStringLiteral("TYPENAME")).toString().trimmed();
    // A blank name is never chosen, and the window stays open.
    if (name.isEmpty()) return;
    FClassName = name;
    accept();
}

void TfrmGroup::btnAddClick() {
    try {
        // The dialog gets the current kind and the source grid before AddRecord runs.
        TfrmEditType dlg(this);
        dlg.FType = FTableType;
        dlg.setSourceGrid(DBGrid);
        dlg.AddRecord();
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(cl::PageRegistry::openFailedText(e.message()));
    } catch (const std::exception& e) {
        cl::ShowErrorMsg(cl::PageRegistry::openFailedText(QString::fromUtf8(e.what())));
    }
    // The list is reloaded even when the dialog failed or wrote nothing.
    LoadList();
}

void TfrmGroup::btnModClick() {
    if (!hasRows()) {
        cl::ShowWarnMsg(QStringLiteral("当前没有数据。"));
        return;
    }
    try {
        TfrmEditType dlg(this);
        dlg.FType = FTableType;
        dlg.setSourceGrid(DBGrid);
        // The current ID is passed to the dialog as text.
        dlg.EditRecord(QString::number(currentId()));
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(cl::PageRegistry::openFailedText(e.message()));
    } catch (const std::exception& e) {
        cl::ShowErrorMsg(cl::PageRegistry::openFailedText(QString::fromUtf8(e.what())));
    }
    LoadList();
}

void TfrmGroup::btnDelClick() {
    // The question comes first; if no row is current afterwards, nothing is removed.
    if (!cl::AskYesNo(QStringLiteral("确定要删除选中的项目吗？"))) return;
    const int id = currentId();
    if (id < 0) return;
    try {
        // A removal error is shown, and the list is reloaded either way.
        cl::TypeListStore(cl::dm().conn()).remove(id);
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(e.message());
    }
    LoadList();
}
