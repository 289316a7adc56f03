/*
 * Employee list page: a department tree on the left filters a grid of employees, and the toolbar
 * opens the edit dialog, delete, department maintenance, import and pinyin-code generation. Every
 * listing goes through refreshList. It asks EmployeeStore for a statement, splits it into head,
 * condition and order for OpenGridQuery, and keeps the condition in m_cond so the reload after a
 * dialog writes repeats the same filter. The current row is tracked by employee number: the number
 * is captured before each reload and reselected after it. FormShow loads the tree, and through it
 * the first list, before StartPage runs.
 */
#include "app/Unit_ZlEmployee.h"

#include "app/ClassTree.h"
#include "app/PageRegistry.h"
#include "app/Unit_ClassSelect.h"
#include "app/Unit_EditCustom.h"
#include "app/Unit_EditEmployee.h"
#include "core/Prompter.h"
#include "data/Employees.h"
#include "data/UnitDm.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Key column used to remember and reselect the current row, to count rows in the footer and to
// pair numbers with names for pinyin codes.
const QString kCode = QStringLiteral("EMPCODE");

// Splits a list statement into its head (before " WHERE "), its condition and its order.
struct StatementParts {
    QString head, where, order;
};
// Both searches are case-insensitive and take the first match. Example: "SELECT * FROM T WHERE
// A=:a ORDER BY B" gives head "SELECT * FROM T", where " WHERE A=:a" (keyword kept) and order "
// ORDER BY B". With no WHERE, the head runs up to ORDER BY and where is empty.
StatementParts splitList(const QString& sql) {
    StatementParts p;
    const int w = sql.indexOf(QLatin1String(" WHERE "), 0, Qt::CaseInsensitive);
    const int o = sql.indexOf(QLatin1String(" ORDER BY "), 0, Qt::CaseInsensitive);
    const int whereEnd = o < 0 ? sql.size() : o;
    p.head = w < 0 ? sql.left(whereEnd) : sql.left(w);
    p.where = w < 0 ? QString() : sql.mid(w, whereEnd - w);
    p.order = o < 0 ? QString() : sql.mid(o);
    return p;
}

} // namespace

TfrmZlEmployee::TfrmZlEmployee(QWidget* parent) : TfrmBaseBaseInfoLeftManager(parent) {
    setObjectName(QStringLiteral("frmZlEmployee"));
    setWindowTitle(QStringLiteral("员工资料管理"));
    setCaptionTable(QLatin1String(TableName));
    setModuleName(QLatin1String(ModuleName));

    tvClass = new QTreeWidget(this);
    tvClass->setObjectName(QStringLiteral("tvClass"));
    tvClass->setHeaderHidden(true);
    tvClass->setIndentation(25);
    tvClass->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvClass->setContextMenuPolicy(Qt::CustomContextMenu);
    TreePopup = new QMenu(this);
    TreePopup->setObjectName(QStringLiteral("TreePopup"));
    N16 = TreePopup->addAction(QStringLiteral("刷新类别"));
    N16->setObjectName(QStringLiteral("N16"));
    addLeftPane(tvClass, 200);

    // "打印" is the import button on this page.
    btnPrint->setText(QStringLiteral("导入"));
    btnPrint->setVisible(true);
    btnPrint->setEnabled(true);
    // Removes every earlier connection from btnPrint to this page, so a click reaches only the
    // import handler connected below.
    disconnect(btnPrint, nullptr, this, nullptr);

    N9 = MoreMenu->addAction(QStringLiteral("生成拼音简码"));
    N9->setObjectName(QStringLiteral("N9"));

    // Rows of employees who left are grey.
    DBGrid->dataModel()->setTextColorWhereFalse(QStringLiteral("EMPSTATE"), QColor(128, 128, 128));

    connect(tvClass, &QTreeWidget::currentItemChanged, this,
            [this] { guarded([this] { tvClassChange(); }); });
    connect(tvClass, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { TreePopup->popup(tvClass->viewport()->mapToGlobal(pos)); });
    connect(N16, &QAction::triggered, this, [this] { guarded([this] { reloadTree(); }); });
    connect(btnClass, &QToolButton::clicked, this, [this] { guarded([this] { btnClassClick(); }); });
    connect(btnPrint, &QToolButton::clicked, this, [this] { guarded([this] { btnImportClick(); }); });
    connect(N9, &QAction::triggered, this, [this] { guarded([this] { N9Click(); }); });
}

void TfrmZlEmployee::InitGridColumns(cl::DataGrid* grid) {
    static const char* const columns[][2] = {
        {"EMPCODE", "工号"},      {"EMPNAME", "姓名"},       {"EMPSEX", "性别"},
        {"EMPPHONE", "联系电话"}, {"EMPADDR", "联系地址"},   {"EMPINDATE", "入职日期"},
        {"EMPNOTE", "备注说明"},  {"EMPSTATE", "在职状态"},  {"OPERMAN", "操作员"},
        {"IMCODE", "拼音简码"},   {"INPUTDATE", "录入时间"}, {"LASTDATE", "最后修改时间"},
    };
    // The listed columns in this order; the department ID is not shown.
    QVector<bool> listed(grid->dataModel()->columnCount(), false);
    // Columns the result lacks are skipped without using up a position. Example: if EMPSEX is
    // missing, EMPPHONE takes position 2 instead of 3.
    int position = 0;
    for (const auto& c : columns) {
        const int column = grid->columnOf(QLatin1String(c[0]));
        if (column < 0) continue;
        grid->setCaption(QLatin1String(c[0]), QString::fromUtf8(c[1]));
        grid->moveColumnTo(column, position++);
        listed[column] = true;
    }
    // Columns not named in the table above are hidden.
    for (int c = 0; c < listed.size(); ++c)
        grid->setColumnVisible(c, listed[c]);
    const int code = grid->columnOf(kCode);
    // The employee-number column's footer counts rows; this is skipped when the column is absent.
    if (code >= 0) grid->dataModel()->setFooter(code, cl::FooterKind::Count);
}

void TfrmZlEmployee::FormShow() {
    // The tree must be filled first, because its reload opens the first list through
    // tvClassChange.
    reloadTree();
    StartPage();
}

void TfrmZlEmployee::reloadTree() {
    {
        // Blocks currentItemChanged while the tree is filled, so the list is not reopened for each
        // intermediate selection.
        const QSignalBlocker block(tvClass);
        cl::LoadClassTree(QLatin1String(ClassTable), tvClass);
    }
    // Runs once after loading, in place of the blocked signal.
    tvClassChange();
}

void TfrmZlEmployee::tvClassChange() {
    const QTreeWidgetItem* node = tvClass->currentItem();
    // A missing node or an id of 0 or less lists every employee instead of one department.
    const int id = cl::ClassIdOf(node);
    refreshList(id > 0 ? cl::ListCondition::ofClass(id) : cl::ListCondition::all());
}

bool TfrmZlEmployee::refreshList(const cl::ListCondition& cond) {
    // Captured before the grid reopens, so the same employee can be reselected afterwards.
    const QString keep = currentCode();
    try {
        const cl::SqlText s = cl::EmployeeStore().listSql(cond);
        const StatementParts p = splitList(s.sql);
        OpenGridQuery(DBGrid, p.head, p.where, s.params, p.order);
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(e.message());
        return false;
    }
    // Stored only after a successful open, so a failing condition is not reused by later
    // refreshes.
    m_cond = cond;
    if (!keep.isEmpty()) SelectRow(DBGrid, kCode, keep);
    return true;
}

void TfrmZlEmployee::RefreshRecord(const QString& AWhere, const QVariantMap& AParams) {
    // A blank condition goes through refreshList. Otherwise the all-employees statement keeps its
    // head and order, and the caller's condition and parameters replace its condition.
    if (AWhere.trimmed().isEmpty()) {
        refreshList(cl::ListCondition::all());
        return;
    }
    const QString keep = currentCode();
    try {
        const StatementParts p = splitList(cl::EmployeeStore().listSql(cl::ListCondition::all()).sql);
        OpenGridQuery(DBGrid, p.head, AWhere, AParams, p.order);
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(e.message());
        return;
    }
    // The all-employees condition is stored, so the reload after a later dialog write lists every
    // employee rather than AWhere.
    m_cond = cl::ListCondition::all();
    if (!keep.isEmpty()) SelectRow(DBGrid, kCode, keep);
}

void TfrmZlEmployee::FillFieldList() {
    for (const cl::SearchField& f : cl::EmployeeStore::searchFields())
        AddField(f.column, f.caption);
}

void TfrmZlEmployee::BuildSearch(const QString& AFieldName, const QString& AKey, bool AExact) {
    refreshList(cl::ListCondition::search(AFieldName, AKey, AExact));
}

bool TfrmZlEmployee::hasRows() const {
    return DBGrid->isOpen() && DBGrid->dataModel()->rowCount() > 0;
}

QString TfrmZlEmployee::currentCode() const {
    const int row = DBGrid->currentRow();
    // A closed grid or a row below 0 gives an empty number, which callers treat as nothing to
    // reselect.
    if (!DBGrid->isOpen() || row < 0) return {};
    return DBGrid->dataModel()->value(row, kCode).toString().trimmed();
}

void TfrmZlEmployee::runDialog(const std::function<void(TfrmEditEmployee&)>& operation) {
    // Defaults to the row that was current before the dialog; an add reselects that same row.
    QString select = currentCode();
    bool changed = false;
    try {
        // The dialog exists only inside the try block and is gone before the list reloads.
        TfrmEditEmployee dlg(this);
        dlg.setSourceGrid(DBGrid);
        operation(dlg);
        changed = dlg.dataChanged();
        // An edit may change the employee number, so the new number is reselected.
        if (changed && dlg.FOpt == otEdit) select = dlg.editedCode();
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(cl::PageRegistry::openFailedText(e.message()));
    } catch (const std::exception& e) {
        cl::ShowErrorMsg(cl::PageRegistry::openFailedText(QString::fromUtf8(e.what())));
    }
    // Reloads with m_cond only when the dialog reported written data; reselection is skipped if
    // the reload fails or no number is known.
    if (changed && refreshList(m_cond) && !select.isEmpty()) SelectRow(DBGrid, kCode, select);
}

void TfrmZlEmployee::AddRecord() {
    runDialog([](TfrmEditEmployee& dlg) { dlg.AddRecord(); });
}

void TfrmZlEmployee::EditRecord() {
    if (!hasRows()) {
        cl::ShowWarnMsg(cl::emptext::NoRecords);
        return;
    }
    const QString code = currentCode();
    // The number is read before the dialog opens and captured by value.
    runDialog([code](TfrmEditEmployee& dlg) { dlg.EditRecord(code); });
}

void TfrmZlEmployee::DelRecord() {
    if (!hasRows()) {
        cl::ShowWarnMsg(cl::emptext::NoRecords);
        return;
    }
    // Bills keep the handler's name, so an employee named on bills may go.
    const QString code = currentCode();
    // The user confirms first; remove then decides whether the row goes, and its message is shown
    // either way.
    if (!cl::AskYesNo(cl::emptext::AskDelete)) return;
    const cl::WriteResult r = cl::EmployeeStore().remove(code);
    cl::ShowOutcome(r.message);
    if (!r.done) return;
    // Read before the reload. Example: deleting index 5 of 6 rows leaves 5, and qBound(0, 5, 4)
    // selects index 4.
    const int row = DBGrid->currentRow();
    if (!refreshList(m_cond)) return;
    // The row that took the deleted one's place becomes current.
    const int rows = DBGrid->dataModel()->rowCount();
    if (rows > 0) DBGrid->selectRow(qBound(0, row, rows - 1));
}

void TfrmZlEmployee::ViewRecord() {}

void TfrmZlEmployee::btnClassClick() {
    // The tree reloads whatever the department dialog returned, which also lists the employees
    // again.
    TfrmClassSelect::Pick(this, QLatin1String(ClassTable));
    reloadTree();
}

void TfrmZlEmployee::btnImportClick() {
    const cl::PageRegistry::Action import = cl::PageRegistry::instance().action(QLatin1String(ImportWindow));
    // With no registered import window, the error is shown and no reload happens.
    if (!import) {
        cl::ShowErrorMsg(cl::PageRegistry::openFailedText(cl::PageRegistry::notAvailableReason()));
        return;
    }
    try {
        import(this);
    } catch (const std::exception& e) {
        cl::ShowErrorMsg(cl::PageRegistry::openFailedText(QString::fromUtf8(e.what())));
    }
    // Runs even when the import threw, listing every employee again.
    RefreshRecord(QString());
}

void TfrmZlEmployee::N9Click() {
    QVector<QPair<QString, QString>> rows;
    if (DBGrid->isOpen()) {
        cl::DataGridModel* m = DBGrid->dataModel();
        // Pairs are read after fetchAll, over every row the model then holds; a closed grid sends
        // an empty list.
        m->fetchAll();
        rows.reserve(m->rowCount());
        for (int r = 0; r < m->rowCount(); ++r)
            rows.append({m->value(r, kCode).toString(), m->value(r, QStringLiteral("EMPNAME")).toString()});
    }
    cl::ShowOutcome(cl::EmployeeStore().generateImCodes(rows).message);
}

namespace cl {
// Builds the page with the given parent; as with any QObject, a non-null parent takes ownership.
QWidget* createEmployeePage(QWidget* parent) {
    return new TfrmZlEmployee(parent);
}
} // namespace cl
