/*
 * Shows the data module's stock warning rows in a fixed-size dialog, with a red hint above the
 * grid and an export button below it. The constructor builds the widgets and then calls LoadRows.
 * LoadRows copies from the session's warning row set only the columns named in kColumns, in that
 * order, shows them, sets their captions and restores the column layout saved under the dialog's
 * object name. done saves that layout again before the dialog closes.
 */
#include "app/queries/Unit_ShowStockWarning.h"

#include "app/forms/base/GridExport.h"
#include "app/forms/base/GridSupport.h"
#include "app/forms/base/UnitBaseManagerForm.h"
#include "core/Prompter.h"
#include "data/UnitDm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Pairs of {field, caption} in the order the grid shows them; a field the source row set lacks is
// left out of the grid.
const char* const kColumns[][2] = {{"CKNAME", "仓库名称"}, {"SPCODE", "商品编码"}, {"SPNAME", "商品名称"},
                                   {"SPKG", "规格型号"},   {"SPDW", "计量单位"},   {"SPCOLOR", "颜色"},
                                   {"SPPINPAI", "品牌"},   {"SPSN", "条形码"},     {"SPLOW", "库存下限"},
                                   {"SPHI", "库存上限"},   {"SPQTY", "库存数量"}};

} // namespace

TfrmShowStockWarning::TfrmShowStockWarning(QWidget* parent) : TfrmBase(parent) {
    setObjectName(QStringLiteral("frmShowStockWarning"));
    setWindowTitle(QStringLiteral("库存警报簿"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(900, 480);
    auto* layout = new QVBoxLayout(this);
    auto* hint =
        new QLabel(QStringLiteral("提示：在【系统管理】-【系统参数设置】中可以取消该窗口的显示 "), this);
    hint->setObjectName(QStringLiteral("lblHint"));
    hint->setStyleSheet(QStringLiteral("color: red;"));
    layout->addWidget(hint);
    dbgWarning = new cl::DataGrid(this);
    dbgWarning->setObjectName(QStringLiteral("dbgWarning"));
    dbgWarning->setAlternateColor(QColor(247, 247, 247));
    layout->addWidget(dbgWarning, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnExcel = new QPushButton(QStringLiteral("导出EXCEL(&E)"), this);
    btnExcel->setObjectName(QStringLiteral("btnExcel"));
    buttons->addWidget(btnExcel);
    layout->addLayout(buttons);
    connect(btnExcel, &QPushButton::clicked, this, &TfrmShowStockWarning::btnExcelClick);
    LoadRows();
}

void TfrmShowStockWarning::LoadRows() {
    // Without a data module the grid is never filled, and export then reports that there is
    // nothing to export.
    if (!cl::hasDm()) return;
    cl::Tdm& session = cl::dm();
    if (session.settings().fontSize > 0) dbgWarning->setFontSize(session.settings().fontSize);
    const cl::db::RowSet& source = session.warningRows();
    // The columns in the order the list shows them.
    cl::db::RowSet rows;
    // For each kept column, from holds its index in source; if the source lacks SPCOLOR, from has
    // ten entries and each copied row has ten values.
    QVector<int> from;
    for (const auto& c : kColumns) {
        const int i = source.indexOf(QLatin1String(c[0]));
        if (i < 0) continue;
        from << i;
        rows.columns << source.columns[i];
    }
    rows.rows.reserve(source.rows.size());
    for (const auto& r : source.rows) {
        QVector<QVariant> row;
        for (int i : from)
            row << r.value(i);
        rows.rows << row;
    }
    cl::showRowSet(session, dbgWarning, rows);
    // Captions are set by field name after showRowSet has built the columns, and before the saved
    // layout is applied.
    for (const auto& c : kColumns)
        dbgWarning->setCaption(QLatin1String(c[0]), QString::fromUtf8(c[1]));
    cl::GetDBGridCol(session, objectName(), dbgWarning);
}

void TfrmShowStockWarning::btnExcelClick() {
    // A closed grid and an open grid with zero rows both get the same warning, so the export
    // dialog is only offered when there is data.
    if (!dbgWarning->isOpen() || dbgWarning->dataModel()->rowCount() == 0) {
        cl::ShowWarnMsg(QStringLiteral("没有数据可导出。"));
        return;
    }
    cl::ExportGridAsking(dbgWarning, QStringLiteral("StockWarning"), TfrmBaseManager::exportDialogTitle(),
                         TfrmBaseManager::exportDialogFilter());
}

// The layout save is tried first; any exception it throws is swallowed so that closing the dialog
// always goes on to TfrmBase::done.
void TfrmShowStockWarning::done(int result) {
    try {
        cl::SaveDBGridCol(cl::dm(), objectName(), dbgWarning);
    } catch (...) {
        // a layout that cannot be saved is not worth a message
    }
    TfrmBase::done(result);
}
