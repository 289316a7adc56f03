/*
 * Runs a master-data list page with a class tree on its left. The constructor builds the tree and
 * its pop-up menu, and routes the tree, class, import and initials actions through guarded(). A
 * tree node becomes a ListCondition, the page's listQuery turns it into a statement, and showList
 * opens that statement, stores it in m_list and clears m_kept. Codes saved by the edit dialogs
 * collect in m_kept. reloadList reopens m_list widened by withKeptRows, so those rows stay listed
 * until the next fresh listing.
 */
#include "app/forms/base/UnitBaseClassTreeListPage.h"

#include "app/forms/base/ClassTree.h"
#include "app/forms/base/PageRegistry.h"
#include "app/forms/base/UnitBaseBaseInfoInputForm.h"
#include "app/forms/base/Unit_ClassSelect.h"
#include "core/Prompter.h"
#include "data/UnitDm.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

TfrmBaseClassTreeListPage::TfrmBaseClassTreeListPage(Setup setup, QWidget* parent)
    : TfrmBaseBaseInfoLeftManager(parent), m_setup(std::move(setup)) {
    setObjectName(m_setup.objectName);
    setWindowTitle(m_setup.title);
    setCaptionTable(m_setup.captionTable);
    setModuleName(m_setup.moduleName);

    tvClass = new QTreeWidget(this);
    tvClass->setObjectName(QStringLiteral("tvClass"));
    tvClass->setHeaderHidden(true);
    tvClass->setIndentation(25);
    tvClass->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (!m_setup.treeHint.isEmpty()) tvClass->setToolTip(m_setup.treeHint);
    tvClass->setContextMenuPolicy(Qt::CustomContextMenu);
    TreePopup = new QMenu(this);
    TreePopup->setObjectName(QStringLiteral("TreePopup"));
    TreeRefresh = TreePopup->addAction(m_setup.treeRefreshText);
    TreeRefresh->setObjectName(m_setup.treeRefreshName);
    addLeftPane(tvClass, 200);

    // "打印" is the import button on these pages.
    btnPrint->setText(QStringLiteral("导入"));
    btnPrint->setVisible(true);
    btnPrint->setEnabled(true);
    // Drops every connection from btnPrint to this page made before, so a click runs only the
    // import handler connected below.
    disconnect(btnPrint, nullptr, this, nullptr);

    N9 = MoreMenu->addAction(QStringLiteral("生成拼音简码"));
    N9->setObjectName(QStringLiteral("N9"));

    DBGrid->dataModel()->setTextColorWhereFalse(m_setup.stateColumn, QColor(128, 128, 128));

    connect(tvClass, &QTreeWidget::currentItemChanged, this,
            [this] { guarded([this] { tvClassChange(); }); });
    connect(tvClass, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { TreePopup->popup(tvClass->viewport()->mapToGlobal(pos)); });
    connect(TreeRefresh, &QAction::triggered, this, [this] { guarded([this] { reloadTree(); }); });
    // A class added or changed elsewhere (an edit dialog's class chooser) shows up at once.
    connect(&cl::classTreeEvents(), &cl::ClassTreeEvents::changed, this, [this](const QString& table) {
        // Only when the call reports a reload is the list rebuilt, for whatever node is current in
        // the reloaded tree.
        if (cl::ReloadClassTreeFor(cl::dm().conn(), table, m_setup.classTable, tvClass))
            guarded([this] { tvClassChange(); });
    });
    connect(btnClass, &QToolButton::clicked, this, [this] { guarded([this] { btnClassClick(); }); });
    connect(btnPrint, &QToolButton::clicked, this, [this] { guarded([this] { btnImportClick(); }); });
    // Writing the initials of every row listed is a change: it needs the "修改" right.
    followButton(N9, btnMod, [this] { N9Click(); });
}

// Columns named in Setup.columns and found in the grid are captioned and moved to positions 0, 1,
// 2 in listed order; a name not found is skipped and uses no position, so {CUSCODE, missing,
// CUSNAME} puts CUSCODE at 0 and CUSNAME at 1.
void TfrmBaseClassTreeListPage::InitGridColumns(cl::DataGrid* grid) {
    QVector<bool> listed(grid->dataModel()->columnCount(), false);
    int position = 0;
    for (const auto& [name, title] : m_setup.columns) {
        const int column = grid->columnOf(QLatin1String(name));
        if (column < 0) continue;
        grid->setCaption(QLatin1String(name), QString::fromUtf8(title));
        grid->moveColumnTo(column, position++);
        listed[column] = true;
    }
    // Every column not listed above is both hidden and withheld from the grid's column offer.
    for (int c = 0; c < listed.size(); ++c) {
        grid->setColumnOffered(c, listed[c]);
        grid->setColumnVisible(c, listed[c]);
    }
    const int code = grid->columnOf(m_setup.codeColumn);
    if (code >= 0) grid->dataModel()->setFooter(code, cl::FooterKind::Count);
}

void TfrmBaseClassTreeListPage::FormShow() {
    reloadTree();
    StartPage();
}

void TfrmBaseClassTreeListPage::reloadTree() {
    {
        // Blocks currentItemChanged while the tree fills, so the list is not re-read for each
        // item; the single tvClassChange below lists for the node current after the load.
        const QSignalBlocker block(tvClass);
        cl::LoadClassTree(cl::dm().conn(), m_setup.classTable, tvClass);
    }
    tvClassChange();
}

void TfrmBaseClassTreeListPage::tvClassChange() {
    const QTreeWidgetItem* node = tvClass->currentItem();
    const int id = cl::ClassIdOf(node);
    // An id above zero lists that class; an id of zero or less lists every row.
    refreshList(id > 0 ? cl::ListCondition::ofClass(id) : cl::ListCondition::all());
}

bool TfrmBaseClassTreeListPage::refreshList(const cl::ListCondition& cond) {
    cl::db::Select query;
    try {
        // listQuery can throw; the error is shown and the grid, m_list and m_kept stay as they
        // were.
        query = listQuery(cond);
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(e.message());
        return false;
    }
    return showList(query);
}

bool TfrmBaseClassTreeListPage::showList(const cl::db::Select& query) {
    // Read before the grid is reopened, because reopening loses the current row.
    const QString keep = currentCode();
    try {
        OpenGridQuery(DBGrid, query);
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(e.message());
        return false;
    }
    // m_list and m_kept change only after a successful open, so a failed read leaves the previous
    // statement for reloadList.
    m_list = query;
    m_kept.clear();
    if (!keep.isEmpty()) SelectRow(DBGrid, m_setup.codeColumn, keep);
    return true;
}

bool TfrmBaseClassTreeListPage::reloadList(const QString& select) {
    const QString keep = select.isEmpty() ? currentCode() : select;
    try {
        OpenGridQuery(DBGrid,
                      cl::withKeptRows(m_list.isEmpty() ? listQuery(cl::ListCondition::all()) : m_list,
                                       m_setup.codeColumn, m_kept));
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(e.message());
        return false;
    }
    if (!keep.isEmpty()) selectCode(keep);
    return true;
}

bool TfrmBaseClassTreeListPage::selectCode(const QString& code) {
    if (!DBGrid->isOpen()) return false;
    cl::DataGridModel* m = DBGrid->dataModel();
    const int column = m->columnOf(m_setup.codeColumn);
    const QString wanted = code.trimmed();
    bool found = false;
    // When r reaches the rows fetched so far, another batch is pulled in; the scan ends on a
    // match, when nothing more can be fetched, or at once if the code column is absent.
    for (int r = 0; column >= 0 && !found; ++r) {
        if (r >= m->rowCount()) {
            if (!m->canFetchMore(QModelIndex())) break;
            m->fetchMore(QModelIndex());
            if (r >= m->rowCount()) break;
        }
        found = m->value(r, column).toString().trimmed() == wanted;
    }
    // Runs even without a match, after the scan has loaded the matching row if there is one.
    SelectRow(DBGrid, m_setup.codeColumn, wanted);
    return found;
}

void TfrmBaseClassTreeListPage::RefreshRecord(const QString& AWhere, const QVariantMap& AParams) {
    // A blank condition lists afresh through refreshList; otherwise AWhere and its AParams are
    // added to the all-rows statement and shown afresh.
    if (AWhere.trimmed().isEmpty()) {
        refreshList(cl::ListCondition::all());
        return;
    }
    cl::db::Select query;
    try {
        query = listQuery(cl::ListCondition::all()).whereClause(AWhere, AParams);
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(e.message());
        return;
    }
    showList(query);
}

void TfrmBaseClassTreeListPage::FillFieldList() {
    for (const cl::SearchField& f : searchFields())
        AddField(f.column, f.caption);
}

void TfrmBaseClassTreeListPage::BuildSearch(const QString& AFieldName, const QString& AKey, bool AExact) {
    refreshList(cl::ListCondition::search(AFieldName, AKey, AExact));
}

bool TfrmBaseClassTreeListPage::hasRows() const {
    return DBGrid->isOpen() && DBGrid->dataModel()->rowCount() > 0;
}

QString TfrmBaseClassTreeListPage::currentCode() const {
    const int row = DBGrid->currentRow();
    if (!DBGrid->isOpen() || row < 0) return {};
    return DBGrid->dataModel()->value(row, m_setup.codeColumn).toString().trimmed();
}

void TfrmBaseClassTreeListPage::recordSaved(const QString& code) {
    if (code.isEmpty()) return;
    // Removing before appending moves a code saved again to the end, so withKeptRows, which keeps
    // the newest 500, counts it as new.
    m_kept.removeAll(code);
    m_kept.append(code);
    reloadList(code);
}

void TfrmBaseClassTreeListPage::runDialog(const std::function<void(TfrmBaseBaseInfoInput&)>& operation) {
    // The current code is reselected unless the dialog reports a saved or renamed code.
    QString select = currentCode();
    bool changed = false;
    try {
        // The dialog lives only for this block, and its recordSaved connection ends with it.
        const std::unique_ptr<TfrmBaseBaseInfoInput> dlg = createEditDialog();
        dlg->setSourceGrid(DBGrid);
        // Each record saved is listed while the dialog is still open.
        connect(dlg.get(), &TfrmBaseBaseInfoInput::recordSaved, this,
                [this](const QString& code) { recordSaved(code); });
        operation(*dlg);
        changed = dlg->dataChanged();
        if (!dlg->savedCode().isEmpty()) select = dlg->savedCode();
        // A code change renames the record edited: it is kept under its new code.
        if (changed && dlg->FOpt == otEdit && !dlg->editedCode().isEmpty()) {
            select = dlg->editedCode();
            if (!m_kept.contains(select)) m_kept.append(select);
        }
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(cl::PageRegistry::openFailedText(e.message()));
    } catch (const std::exception& e) {
        cl::ShowErrorMsg(cl::PageRegistry::openFailedText(QString::fromUtf8(e.what())));
    }
    // Nothing is reloaded when the dialog changed nothing or the operation threw before changed
    // was set.
    if (changed) reloadList(select);
}

void TfrmBaseClassTreeListPage::AddRecord() {
    runDialog([](TfrmBaseBaseInfoInput& dlg) { dlg.AddRecord(); });
}

void TfrmBaseClassTreeListPage::EditRecord() {
    if (!hasRows()) {
        cl::ShowWarnMsg(m_setup.noRecordsToEdit);
        return;
    }
    const QString code = currentCode();
    runDialog([code](TfrmBaseBaseInfoInput& dlg) { dlg.EditRecord(code); });
}

cl::Outcome TfrmBaseClassTreeListPage::checkDelete(const QString&) {
    return {};
}

void TfrmBaseClassTreeListPage::DelRecord() {
    if (!hasRows()) {
        cl::ShowWarnMsg(m_setup.noRecordsToDelete);
        return;
    }
    const QString code = currentCode();
    const cl::Outcome check = checkDelete(code);
    if (check.kind != cl::Outcome::Ok) {
        cl::ShowOutcome(check);
        return;
    }
    if (!cl::AskYesNo(m_setup.askDelete)) return;
    const cl::WriteResult r = removeRecord(code);
    cl::ShowOutcome(r.message);
    if (!r.done) return;
    // Captured before the reload; afterwards it is clamped, so deleting row 4 of 5 leaves 4 rows
    // and makes row 3 current.
    const int row = DBGrid->currentRow();
    // The deleted code must not be asked for again through the kept-codes list.
    m_kept.removeAll(code);
    if (!reloadList()) return;
    // The row that took the deleted one's place becomes current.
    const int rows = DBGrid->dataModel()->rowCount();
    if (rows > 0) DBGrid->selectRow(qBound(0, row, rows - 1));
}

void TfrmBaseClassTreeListPage::ViewRecord() {}

void TfrmBaseClassTreeListPage::btnClassClick() {
    // The tree is refilled whatever the class dialog returns.
    TfrmClassSelect::Pick(this, m_setup.classTable);
    reloadTree();
}

void TfrmBaseClassTreeListPage::btnImportClick() {
    // No action when the Setup names no import window or the registry returns none for it.
    const cl::PageRegistry::Action import = m_setup.importWindow
                                                ? cl::PageRegistry::instance().action(*m_setup.importWindow)
                                                : cl::PageRegistry::Action();
    if (!import) {
        cl::ShowErrorMsg(cl::PageRegistry::openFailedText(cl::PageRegistry::notAvailableReason()));
        return;
    }
    try {
        import(this);
    } catch (const std::exception& e) {
        cl::ShowErrorMsg(cl::PageRegistry::openFailedText(QString::fromUtf8(e.what())));
    }
    // Lists every row afresh even when the import threw.
    RefreshRecord(QString());
}

void TfrmBaseClassTreeListPage::N9Click() {
    QVector<QPair<QString, QString>> rows;
    if (DBGrid->isOpen()) {
        cl::DataGridModel* m = DBGrid->dataModel();
        // Fetches every remaining batch first, so the rows passed to generateImCodes are all
        // listed rows, not only those read so far.
        m->fetchAll();
        rows.reserve(m->rowCount());
        for (int r = 0; r < m->rowCount(); ++r)
            rows.append(
                {m->value(r, m_setup.codeColumn).toString(), m->value(r, m_setup.nameColumn).toString()});
    }
    // With the grid closed the store is called with no rows.
    cl::ShowOutcome(generateImCodes(rows).message);
}

cl::db::Select cl::withKeptRows(const db::Select& list, const QString& codeColumn, const QStringList& codes) {
    // With no codes nothing needs adding, and with no conditions the statement already selects
    // every row.
    if (codes.isEmpty() || list.conditions().isEmpty()) return list;
    // Few codes are saved between two listings; the newest count, and an IN list stays small.
    constexpr int kMaxKept = 500;
    // Only the last 500 codes are used: 620 codes give mid(120), codes 120 to 619.
    const QStringList kept = codes.mid(std::max(0, int(codes.size()) - kMaxKept));
    // Each kept code is bound as :kept_0, :kept_1 and so on, added to the list's own parameters.
    QVariantMap params = list.params();
    QStringList names;
    for (int i = 0; i < kept.size(); ++i) {
        const QString name = QStringLiteral("kept_%1").arg(i);
        names << QLatin1Char(':') + name;
        params.insert(name, kept[i]);
    }
    QStringList listed;
    for (const QString& c : list.conditions())
        listed << QLatin1Char('(') + c + QLatin1Char(')');
    db::Select q(list.columns(), list.from());
    // Conditions A and B with codes x and y give the alternatives "(A) AND (B)" and "codeColumn IN
    // (:kept_0,:kept_1)"; the columns, source and order of the list are kept.
    q.whereAny({listed.join(QStringLiteral(" AND ")),
                codeColumn + QStringLiteral(" IN (") + names.join(QLatin1Char(',')) + QLatin1Char(')')},
               params);
    q.orderBy(list.order());
    return q;
}
