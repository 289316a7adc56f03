/*
 * A warehouse list page built on the base page that has no class tree. The constructor sets the
 * captions table and the rights module and hides the class button, and InitGridColumns titles the
 * columns. RefreshRecord runs the warehouse query and puts the cursor back on the warehouse name
 * that was current. Add and edit go through runDialog, which runs a TfrmEditCkInfo against the
 * grid and reloads only when the dialog reports a change. Deletion refuses warehouses in use, asks
 * for confirmation, removes the warehouse and keeps the cursor at the same row index.
 */
#include "app/masterdata/Unit_ZlCkInfo.h"

#include "app/forms/base/PageRegistry.h"
#include "app/masterdata/Unit_EditCkInfo.h"
#include "core/Prompter.h"
#include "data/UnitDm.h"
#include "data/stores/Warehouses.h"
#include "ui/DataGrid.h"

#include <QLineEdit>
#include <QToolButton>

TfrmZlCkInfo::TfrmZlCkInfo(QWidget* parent) : TfrmBaseBaseInfoNotLeftManager(parent) {
    setObjectName(QStringLiteral("frmZlCkInfo"));
    setWindowTitle(QStringLiteral("仓库设置"));
    setCaptionTable(QLatin1String(TableName));
    setModuleName(QLatin1String(ModuleName));
    // Warehouses have no classes, so the class button is hidden.
    btnClass->setVisible(false);
}

void TfrmZlCkInfo::InitGridColumns(cl::DataGrid* grid) {
    static const char* const titles[][2] = {
        {"CKNAME", "仓库名称"},    {"ADDR", "所在位置"},         {"CKMAN", "仓库员"},
        {"CKPHONE", "联系电话"},   {"CKSTATE", "使用状态"},      {"CKNOTE", "备注说明"},
        {"INPUTDATE", "录入时间"}, {"LASTDATE", "最后修改时间"}, {"OPERMAN", "操作员"},
    };
    // Captions are keyed by the database column name.
    for (const auto& t : titles)
        grid->setCaption(QLatin1String(t[0]), QString::fromUtf8(t[1]));
    // The footer counts the warehouses listed.
    const int name = grid->columnOf(QStringLiteral("CKNAME"));
    if (name >= 0) grid->dataModel()->setFooter(name, cl::FooterKind::Count);
}

void TfrmZlCkInfo::FormShow() {
    // An empty where clause lists every warehouse before StartPage runs.
    RefreshRecord(QString());
    StartPage();
}

void TfrmZlCkInfo::RefreshRecord(const QString& AWhere, const QVariantMap& AParams) {
    // The name is taken before the query replaces the rows. It is empty when no row is current,
    // and then nothing is reselected.
    const QString keep = currentName();
    try {
        OpenGridQuery(DBGrid, cl::WarehouseStore::listQuery().whereClause(AWhere, AParams));
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(e.message());
        return;
    }
    // Reselecting by CKNAME rather than by row index keeps the same warehouse current even if the
    // rows come back in a different order.
    if (!keep.isEmpty()) SelectRow(DBGrid, QStringLiteral("CKNAME"), keep);
}

bool TfrmZlCkInfo::hasRows() const {
    return DBGrid->isOpen() && DBGrid->dataModel()->rowCount() > 0;
}

QString TfrmZlCkInfo::currentName() const {
    const int row = DBGrid->currentRow();
    // Unlike hasRows, this only needs an open list and a current row.
    if (!DBGrid->isOpen() || row < 0) return {};
    return DBGrid->dataModel()->value(row, QStringLiteral("CKNAME")).toString().trimmed();
}

void TfrmZlCkInfo::runDialog(const std::function<void(TfrmEditCkInfo&)>& operation) {
    // By default the warehouse that was current is selected again. After an edit that wrote, the
    // edited name is taken from edtCode instead, so a renamed warehouse is still found.
    QString select = currentName();
    bool changed = false;
    try {
        TfrmEditCkInfo dlg(this);
        dlg.setSourceGrid(DBGrid);
        operation(dlg);
        // If the operation throws, changed stays false and no refresh follows.
        changed = dlg.dataChanged();
        if (changed && dlg.FOpt == otEdit) select = dlg.edtCode->text().trimmed();
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(cl::PageRegistry::openFailedText(e.message()));
    } catch (const std::exception& e) {
        cl::ShowErrorMsg(cl::PageRegistry::openFailedText(QString::fromUtf8(e.what())));
    }
    if (changed) {
        RefreshRecord(QString());
        if (!select.isEmpty()) SelectRow(DBGrid, QStringLiteral("CKNAME"), select);
    }
}

void TfrmZlCkInfo::AddRecord() {
    runDialog([](TfrmEditCkInfo& dlg) { dlg.AddRecord(); });
}

void TfrmZlCkInfo::EditRecord() {
    if (!hasRows()) {
        cl::ShowWarnMsg(QStringLiteral("当前没有仓库信息。"));
        return;
    }
    const QString name = currentName();
    // The name is captured by value when the edit starts.
    runDialog([name](TfrmEditCkInfo& dlg) { dlg.EditRecord(name); });
}

void TfrmZlCkInfo::DelRecord() {
    if (!hasRows()) {
        cl::ShowWarnMsg(QStringLiteral("当前没有仓库信息。"));
        return;
    }
    const QString name = currentName();
    try {
        cl::WarehouseStore store(cl::dm().conn());
        // A warehouse that is in use is refused before the confirmation question is asked.
        if (store.isUsed(name)) {
            cl::ShowWarnMsg(QStringLiteral("该仓库已使用，不有删除"));
            return;
        }
        if (!cl::AskYesNo(QStringLiteral("是否真的要删除该仓库资料。"))) return;
        store.remove(name);
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(QStringLiteral("删除失败。错误信息：") + e.message());
        return;
    }
    // The row is read after removal but before the refresh. Deleting the last of 5 rows (index 4)
    // leaves 4 rows, so qMin(4, 3) selects index 3.
    const int row = DBGrid->currentRow();
    RefreshRecord(QString());
    // The row that took the deleted one's place becomes current.
    const int rows = DBGrid->dataModel()->rowCount();
    if (rows > 0) DBGrid->selectRow(qMin(row, rows - 1));
}

void TfrmZlCkInfo::ViewRecord() {}
