/*
 * A plain dialog that lists the in-service employees from ZlEmployee in a two-column read-only
 * table, with no class tree or search. The constructor builds the table and buttons, wires OK and
 * a double click to btnOKClick and Cancel to reject, then loads the rows. btnOKClick copies the
 * current row's code and name and accepts; pick runs the dialog through runModal and reads the
 * result back.
 */
#include "app/pickers/Unit_SelectEmpStandIn.h"
#include "ui/ModalRunner.h"

#include "core/Prompter.h"
#include "data/UnitDm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmSelectEmpStandIn::TfrmSelectEmpStandIn(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSelectEmp"));
    setWindowTitle(QStringLiteral("员工选择"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // Two columns, matching the two columns the query selects; rows are added by loadEmployees.
    grdEmp = new QTableWidget(0, 2, this);
    grdEmp->setObjectName(QStringLiteral("grdEmp"));
    grdEmp->setHorizontalHeaderLabels({QStringLiteral("工号"), QStringLiteral("姓名")});
    // Read-only with single whole-row selection, so currentRow() identifies exactly one employee.
    grdEmp->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdEmp->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdEmp->setSelectionMode(QAbstractItemView::SingleSelection);
    grdEmp->verticalHeader()->setVisible(false);
    grdEmp->horizontalHeader()->setStretchLastSection(true);
    grdEmp->setAlternatingRowColors(true);

    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* root = new QVBoxLayout(this);
    root->addWidget(grdEmp);
    root->addLayout(buttons);
    resize(420, 360);

    connect(btnOK, &QPushButton::clicked, this, &TfrmSelectEmpStandIn::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(grdEmp, &QTableWidget::cellDoubleClicked, this, [this] { btnOKClick(); });
    loadEmployees();
}

void TfrmSelectEmpStandIn::loadEmployees() {
    // Cleared first so a reload does not keep old rows; without a data module the table stays
    // empty.
    grdEmp->setRowCount(0);
    if (!cl::hasDm()) return;
    try {
        // COALESCE counts a null EmpState as in service; rows come back ordered by code.
        const cl::db::RowSet rs = cl::db::Query::select(
            cl::dm().conn(),
            QStringLiteral("SELECT EmpCode, EmpName FROM ZlEmployee WHERE COALESCE(EmpState, TRUE) "
                           "= TRUE ORDER BY EmpCode"));
        grdEmp->setRowCount(rs.rows.size());
        for (int i = 0; i < rs.rows.size(); ++i)
            for (int c = 0; c < 2; ++c)
                grdEmp->setItem(i, c, new QTableWidgetItem(rs.rows[i][c].toString().trimmed()));
        // The first row is made current so OK works without a click.
        if (!rs.rows.isEmpty()) grdEmp->setCurrentCell(0, 0);
    } catch (const cl::db::DbError& e) {
        // A failing select throws before setRowCount, so the table stays empty and only the
        // message is shown.
        cl::ShowErrorMsg(e.message());
    }
}

// With no current row nothing happens and the dialog stays open.
void TfrmSelectEmpStandIn::btnOKClick() {
    const int row = grdEmp->currentRow();
    if (row < 0) return;
    m_code = grdEmp->item(row, 0)->text();
    m_name = grdEmp->item(row, 1)->text();
    m_selected = true;
    accept();
}

// Returns false on Cancel or close; code and name are then left unchanged.
bool TfrmSelectEmpStandIn::pick(QWidget* parent, QString& code, QString& name) {
    TfrmSelectEmpStandIn frm(parent);
    cl::runModal(frm);
    if (!frm.isSelect()) return false;
    code = frm.empCode();
    name = frm.empName();
    return true;
}
