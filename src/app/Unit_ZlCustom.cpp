/*
 * Partner list page: a class tree on the left filters a grid of partners, and the toolbar opens
 * the edit dialog, delete, class maintenance, import and pinyin-code generation. Every listing
 * goes through refreshList. It asks PartnerStore for a statement, splits it into head, condition
 * and order for OpenGridQuery, and keeps the condition in m_cond so the reload after a dialog
 * writes repeats the same filter. The current row is tracked by partner code: the code is captured
 * before each reload and reselected after it. FormShow loads the tree, and through it the first
 * list, before StartPage runs.
 */
#include "app/Unit_ZlCustom.h"

#include "app/ClassTree.h"
#include "app/PageRegistry.h"
#include "app/Unit_ClassSelect.h"
#include "app/Unit_EditCustom.h"
#include "core/Prompter.h"
#include "data/Partners.h"
#include "data/UnitDm.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Key column used to remember and reselect the current row across reloads, to count rows in the
// footer and to pair codes with names for pinyin codes.
const QString kCode = QStringLiteral("CUSCODE");

// Splits a list statement into its head (before " WHERE "), its condition and its order.
struct StatementParts {
    QString head, where, order;
};
// Both searches are case-insensitive and take the first match. Example: "SELECT * FROM T WHERE
// A=:a ORDER BY B" gives head "SELECT * FROM T", where " WHERE A=:a" (keyword and leading space
// kept) and order " ORDER BY B". Without WHERE the head runs up to ORDER BY and where is empty;
// without ORDER BY the condition runs to the end.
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

TfrmZlCustom::TfrmZlCustom(QWidget* parent) : TfrmBaseBaseInfoLeftManager(parent) {
    setObjectName(QStringLiteral("frmZlCustom"));
    setWindowTitle(QStringLiteral("往来单位资料管理"));
    setCaptionTable(QLatin1String(TableName));
    setModuleName(QLatin1String(ModuleName));

    tvClass = new QTreeWidget(this);
    tvClass->setObjectName(QStringLiteral("tvClass"));
    tvClass->setHeaderHidden(true);
    tvClass->setIndentation(25);
    tvClass->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvClass->setToolTip(cl::custext::TreeHint);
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
    // Drops every connection from btnPrint to this page made before this point, so a click reaches
    // only the import handler connected below.
    disconnect(btnPrint, nullptr, this, nullptr);

    N9 = MoreMenu->addAction(QStringLiteral("生成拼音简码"));
    N9->setObjectName(QStringLiteral("N9"));

    // Rows of disabled partners are grey.
    DBGrid->dataModel()->setTextColorWhereFalse(QStringLiteral("CUSSTATE"), QColor(128, 128, 128));

    connect(tvClass, &QTreeWidget::currentItemChanged, this,
            [this] { guarded([this] { tvClassChange(); }); });
    connect(tvClass, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { TreePopup->popup(tvClass->viewport()->mapToGlobal(pos)); });
    connect(N16, &QAction::triggered, this, [this] { guarded([this] { reloadTree(); }); });
    connect(btnClass, &QToolButton::clicked, this, [this] { guarded([this] { btnClassClick(); }); });
    connect(btnPrint, &QToolButton::clicked, this, [this] { guarded([this] { btnImportClick(); }); });
    connect(N9, &QAction::triggered, this, [this] { guarded([this] { N9Click(); }); });
}

void TfrmZlCustom::InitGridColumns(cl::DataGrid* grid) {
    static const char* const columns[][2] = {
        {"CUSCODE", "编码"},       {"CUSNAME", "名称"},          {"CUSADDR", "联系地址"},
        {"CUSPHONE", "联系电话"},  {"CUSEMAIL", "电子邮箱"},     {"CUSURL", "公司网址"},
        {"CUSFAX", "传真号码"},    {"CUSNOTE", "备注说明"},      {"CUSBANK", "开户行名称"},
        {"CUSACCNO", "开户账号"},  {"CUSTAXNO", "税号"},         {"CUSSTATE", "状态"},
        {"INPUTDATE", "录入时间"}, {"LASTDATE", "最后修改时间"}, {"OPERMAN", "操作员"},
        {"CUSMAN", "联系人"},      {"IMCODE", "拼音简码"},
    };
    // The listed columns in this order; the others (class, amounts, spare columns) are not shown.
    QVector<bool> listed(grid->dataModel()->columnCount(), false);
    // Columns the result lacks (columnOf below 0) are skipped without using up a position.
    // Example: if CUSURL is missing, CUSFAX lands at position 5 instead of 6.
    int position = 0;
    for (const auto& c : columns) {
        const int column = grid->columnOf(QLatin1String(c[0]));
        if (column < 0) continue;
        grid->setCaption(QLatin1String(c[0]), QString::fromUtf8(c[1]));
        grid->moveColumnTo(column, position++);
        listed[column] = true;
    }
    // Every column not found in the table above stays false in listed and is hidden.
    for (int c = 0; c < listed.size(); ++c)
        grid->setColumnVisible(c, listed[c]);
    const int code = grid->columnOf(kCode);
    // The code column's footer shows the row count; this is skipped when the result has no code
    // column.
    if (code >= 0) grid->dataModel()->setFooter(code, cl::FooterKind::Count);
}

void TfrmZlCustom::FormShow() {
    // The tree must be filled first, because its reload also opens the first list through
    // tvClassChange.
    reloadTree();
    StartPage();
}

void TfrmZlCustom::reloadTree() {
    {
        // While the tree is filled, its currentItemChanged signal is blocked, so the list is not
        // reopened for each intermediate selection.
        const QSignalBlocker block(tvClass);
        cl::LoadClassTree(QLatin1String(ClassTable), tvClass);
    }
    // Runs once after loading, because the blocked signal did not trigger it.
    tvClassChange();
}

void TfrmZlCustom::tvClassChange() {
    const QTreeWidgetItem* node = tvClass->currentItem();
    // A missing node or an id of 0 or less lists every partner instead of one class.
    const int id = cl::ClassIdOf(node);
    refreshList(id > 0 ? cl::ListCondition::ofClass(id) : cl::ListCondition::all());
}

bool TfrmZlCustom::refreshList(const cl::ListCondition& cond) {
    // Captured before the grid reopens, so the same partner can be reselected after the reload.
    const QString keep = currentCode();
    try {
        const cl::SqlText s = cl::PartnerStore().listSql(cond);
        const StatementParts p = splitList(s.sql);
        OpenGridQuery(DBGrid, p.head, p.where, s.params, p.order);
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(e.message());
        return false;
    }
    // Stored only after a successful open, so a condition that failed is never repeated by later
    // refreshes.
    m_cond = cond;
    if (!keep.isEmpty()) SelectRow(DBGrid, kCode, keep);
    return true;
}

void TfrmZlCustom::RefreshRecord(const QString& AWhere, const QVariantMap& AParams) {
    // A blank or whitespace-only condition goes through refreshList. Otherwise the head and order
    // of the all-partners statement are kept, and the caller's condition and parameters replace
    // its condition.
    if (AWhere.trimmed().isEmpty()) {
        refreshList(cl::ListCondition::all());
        return;
    }
    const QString keep = currentCode();
    try {
        const StatementParts p = splitList(cl::PartnerStore().listSql(cl::ListCondition::all()).sql);
        OpenGridQuery(DBGrid, p.head, AWhere, AParams, p.order);
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(e.message());
        return;
    }
    // m_cond becomes the all-partners condition, so the reload after a later dialog write lists
    // every partner rather than AWhere.
    m_cond = cl::ListCondition::all();
    if (!keep.isEmpty()) SelectRow(DBGrid, kCode, keep);
}

void TfrmZlCustom::FillFieldList() {
    for (const cl::SearchField& f : cl::PartnerStore::searchFields())
        AddField(f.column, f.caption);
}

void TfrmZlCustom::BuildSearch(const QString& AFieldName, const QString& AKey, bool AExact) {
    refreshList(cl::ListCondition::search(AFieldName, AKey, AExact));
}

bool TfrmZlCustom::hasRows() const {
    return DBGrid->isOpen() && DBGrid->dataModel()->rowCount() > 0;
}

QString TfrmZlCustom::currentCode() const {
    const int row = DBGrid->currentRow();
    // A closed grid or no current row (row below 0) gives an empty code, which callers treat as
    // nothing to reselect.
    if (!DBGrid->isOpen() || row < 0) return {};
    return DBGrid->dataModel()->value(row, kCode).toString().trimmed();
}

void TfrmZlCustom::runDialog(const std::function<void(TfrmEditCustom&)>& operation) {
    // Defaults to the row that was current before the dialog; after an add, that same row is the
    // one reselected.
    QString select = currentCode();
    bool changed = false;
    try {
        // The dialog is local to the try block, so it is destroyed before the list reloads.
        TfrmEditCustom dlg(this);
        dlg.setSourceGrid(DBGrid);
        operation(dlg);
        changed = dlg.dataChanged();
        // An edit may change the code, so the edited code is reselected instead of the old one.
        if (changed && dlg.FOpt == otEdit) select = dlg.editedCode();
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(cl::PageRegistry::openFailedText(e.message()));
    } catch (const std::exception& e) {
        cl::ShowErrorMsg(cl::PageRegistry::openFailedText(QString::fromUtf8(e.what())));
    }
    // Nothing reloads unless the dialog reported written data. The reload repeats m_cond, and
    // reselection is skipped when the reload fails or no code is known.
    if (changed && refreshList(m_cond) && !select.isEmpty()) SelectRow(DBGrid, kCode, select);
}

void TfrmZlCustom::AddRecord() {
    runDialog([](TfrmEditCustom& dlg) { dlg.AddRecord(); });
}

void TfrmZlCustom::EditRecord() {
    if (!hasRows()) {
        cl::ShowWarnMsg(cl::custext::NoRecordsToEdit);
        return;
    }
    const QString code = currentCode();
    // The code is read before the dialog opens and captured by value.
    runDialog([code](TfrmEditCustom& dlg) { dlg.EditRecord(code); });
}

void TfrmZlCustom::DelRecord() {
    if (!hasRows()) {
        cl::ShowWarnMsg(cl::custext::NoRecordsToDelete);
        return;
    }
    const QString code = currentCode();
    cl::PartnerStore store;
    // The store is asked first; a refusal is shown and the user is never asked to confirm.
    const cl::Outcome check = store.checkDelete(code);
    if (check.kind != cl::Outcome::Ok) {
        cl::ShowOutcome(check);
        return;
    }
    if (!cl::AskYesNo(cl::custext::AskDelete)) return;
    const cl::WriteResult r = store.remove(code);
    cl::ShowOutcome(r.message);
    if (!r.done) return;
    // The row index is read before the reload to keep the user's place. Example: deleting the last
    // of 6 rows (index 5) leaves 5 rows, and qBound(0, 5, 4) selects index 4.
    const int row = DBGrid->currentRow();
    if (!refreshList(m_cond)) return;
    // The row that took the deleted one's place becomes current.
    const int rows = DBGrid->dataModel()->rowCount();
    if (rows > 0) DBGrid->selectRow(qBound(0, row, rows - 1));
}

void TfrmZlCustom::ViewRecord() {}

void TfrmZlCustom::btnClassClick() {
    // The tree reloads whatever the class dialog returned, and this lists the partners again as
    // well.
    TfrmClassSelect::Pick(this, QLatin1String(ClassTable));
    reloadTree();
}

void TfrmZlCustom::btnImportClick() {
    const cl::PageRegistry::Action import = cl::PageRegistry::instance().action(QLatin1String(ImportWindow));
    // An import window missing from the registry shows the error and skips the reload.
    if (!import) {
        cl::ShowErrorMsg(cl::PageRegistry::openFailedText(cl::PageRegistry::notAvailableReason()));
        return;
    }
    try {
        import(this);
    } catch (const std::exception& e) {
        cl::ShowErrorMsg(cl::PageRegistry::openFailedText(QString::fromUtf8(e.what())));
    }
    // Runs even when the import threw, listing all partners again.
    RefreshRecord(QString());
}

void TfrmZlCustom::N9Click() {
    QVector<QPair<QString, QString>> rows;
    if (DBGrid->isOpen()) {
        cl::DataGridModel* m = DBGrid->dataModel();
        // Values are read after fetchAll, over every row the model then holds; a closed grid sends
        // an empty list to the store.
        m->fetchAll();
        rows.reserve(m->rowCount());
        for (int r = 0; r < m->rowCount(); ++r)
            rows.append({m->value(r, kCode).toString(), m->value(r, QStringLiteral("CUSNAME")).toString()});
    }
    cl::ShowOutcome(cl::PartnerStore().generateImCodes(rows).message);
}

namespace cl {
// Builds the page with the given parent; as with any QObject, a non-null parent takes ownership.
QWidget* createPartnerPage(QWidget* parent) {
    return new TfrmZlCustom(parent);
}
} // namespace cl
