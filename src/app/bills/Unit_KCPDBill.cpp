/*
 * Implements the warehouse stock-take bill on the base bill form, adding a warehouse combo in the
 * header and an import from a stock-taking terminal. The import has two steps: N5Click shows
 * TfrmExportInPD, then applyImport turns the returned sheet into bill rows through
 * importedLineCells. importedLineCells looks each barcode up among the products that have a stock
 * row in the chosen warehouse. The grid is cleared and written cell by cell inside a Filling
 * scope; only afterwards is each filled row recalculated from its counted column. CheckBill
 * requires the code, the handler, the warehouse and complete lines.
 */
#include "app/bills/Unit_KCPDBill.h"

#include "app/bills/Unit_ExportInPD.h"
#include "app/forms/base/UnitBaseInputForm.h"
#include "core/LenientNumber.h"
#include "core/Prompter.h"
#include "core/SysSet.h"
#include "data/driver/FbDatabase.h"
#include "data/UnitDm.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

using namespace cl;
using namespace cl::billform;

const QString TfrmKCPDBill::IncompleteLinesText =
    QStringLiteral("表格中的商品资料填写不完整。如：本次盘点数量等商品信息");

namespace {

// Grid columns this file uses: product code, name, book quantity, counted quantity and difference.
constexpr int ColCode = 1, ColName = 2, ColBook = 8, ColCounted = 9, ColDiff = 10;

// Turns a database value into trimmed text, with NULL becoming an empty string.
QString text(const QVariant& v) {
    return v.isNull() ? QString() : v.toString().trimmed();
}

} // namespace

namespace cl::billform {

QVector<QMap<int, QString>> importedLineCells(db::Connection& conn, const QString& warehouse,
                                              const QVector<terminal::CountRow>& rows, int billRows) {
    QVector<QMap<int, QString>> out;
    QMap<QString, int> lineOf; // product code -> the bill row that counts it
    // Import rows beyond the bill grid's row count are dropped.
    const int n = std::min<int>(int(rows.size()), billRows);
    for (int r = 0; r < n; ++r) {
        const QString barcode = rows.at(r).barcode.trimmed();
        QMap<int, QString> cells;
        if (!barcode.isEmpty()) {
            // The barcode is matched against SpSn, and the stock row must belong to the named
            // warehouse. When several products match, the lowest SpCode is used, because the rows
            // are ordered by it and row 0 is read.
            const db::RowSet found = db::Query::select(
                conn,
                QStringLiteral("SELECT a.SpCode, a.SpPinPai, a.SpSN, a.SpName, a.SpColor, a.Spkg, a.SpDW, "
                               "a.SpNote, b.SpQty FROM ZlSpInfo a, StockInfo b WHERE a.SpCode=b.SpCode "
                               "AND a.SpSn=:sCode AND b.CKNAME=:CKNAME ORDER BY a.SpCode"),
                {{"sCode", barcode}, {"CKNAME", warehouse.trimmed()}});
            if (!found.rows.isEmpty()) {
                cells[1] = text(found.value(0, "SPCODE"));
                cells[2] = text(found.value(0, "SPNAME"));
                cells[3] = text(found.value(0, "SPKG"));
                cells[4] = text(found.value(0, "SPDW"));
                cells[5] = text(found.value(0, "SPSN"));
                cells[6] = text(found.value(0, "SPPINPAI"));
                cells[7] = text(found.value(0, "SPCOLOR"));
                const QVariant qty = found.value(0, "SPQTY");
                // Column 8 is the book quantity at import time; a NULL quantity is formatted from
                // a default-constructed Decimal.
                cells[8] = pickers::plainDecimal(qty.isNull() ? Decimal() : Decimal::fromVariant(qty));
                // Column 9 takes the file's quantity as typed, trimmed. Column 10, the difference,
                // is left for calculateRow.
                cells[9] = rows.at(r).quantity.trimmed();
                cells[11] = text(found.value(0, "SPNOTE"));
                // A product counted on several rows of the file is one line: the first row's,
                // with the quantities added up; its later rows stay empty.
                const auto first = lineOf.constFind(cells[1]);
                if (first != lineOf.constEnd()) {
                    QMap<int, QString>& line = out[*first];
                    // Example: if import rows 2 and 5 both match code A001 with quantities 3 and
                    // 4, bill row 2 ends with 7 in column 9 and bill row 5 stays empty.
                    line[9] = BillLines::valueText(lenientDecimal(line[9]) + lenientDecimal(cells[9]));
                    cells.clear();
                } else {
                    lineOf.insert(cells[1], r);
                }
            }
        }
        // Empty maps are appended too, so that out[r] always belongs to import row r.
        out << cells;
    }
    return out;
}

} // namespace cl::billform

TfrmKCPDBill::TfrmKCPDBill(QWidget* parent)
    : TfrmBaseBillForm(BillKind::StockTake, QStringLiteral("frmKCPDBill"), parent) {
    buildControls();
}

TfrmKCPDBill::~TfrmKCPDBill() = default;

void TfrmKCPDBill::buildControls() {
    lbTitle->setText(QStringLiteral("仓库盘点单"));
    setWindowTitle(QStringLiteral("新建盘点单"));
    lbEmp->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    lbStock = new QLabel(QStringLiteral("盘点仓库"), this);
    lbStock->setObjectName(QStringLiteral("lbStock"));
    lbStock->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbStock->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    cbbStock = new TComboBox(this);
    cbbStock->setObjectName(QStringLiteral("cbbStock"));
    // Fills the combo with the warehouses before any header is loaded into it.
    setupWarehouseCombo(cbbStock);
    headerLayout->addWidget(lbStock, 1, 0);
    headerLayout->addWidget(cbbStock, 1, 1);
    // The stock-take bill has no money totals, so the footer panel is hidden.
    pnlFooter->hide(); // no totals

    N5 = new QAction(QStringLiteral("从盘点机中导入"), this);
    N5->setObjectName(QStringLiteral("N5"));
    pmMore->addAction(N5);
    connect(N5, &QAction::triggered, this, [this] { N5Click(); });
}

QString TfrmKCPDBill::productWarehouse() const {
    return cbbStock->currentText().trimmed();
}

bool TfrmKCPDBill::NewBill() {
    setWindowTitle(QStringLiteral("新建盘点单"));
    // The base form prepares the new bill first. Only then is the default warehouse chosen; an
    // exception there is shown in the error box and makes NewBill fail.
    if (!TfrmBaseBillForm::NewBill()) return false;
    try {
        chooseDefaultWarehouse(cbbStock);
        return true;
    } catch (const std::exception& e) {
        ShowErrorMsg(QString::fromUtf8(e.what()));
        return false;
    }
}

void TfrmKCPDBill::LoadHeader(const QVariantMap& h) {
    setWindowTitle(m_state.mode == BillMode::View ? QStringLiteral("查看盘点单")
                                                  : QStringLiteral("编辑盘点单"));
    loadCommonHeader(h);
    // The warehouse list is refilled before the stored name is selected in it.
    FillCkInfo(cbbStock);
    showStoredWarehouse(cbbStock, textValue(h, "CKNAME"));
    edtNote->setText(textValue(h, "BILLNOTE"));
}

void TfrmKCPDBill::BillHeader(QVariantMap& h) const {
    // The warehouse is the only header field this bill adds to the common ones.
    h.insert("CKNAME", productWarehouse());
}

bool TfrmKCPDBill::CheckBill() {
    if (!checkCodeAndHandler()) return false;
    if (productWarehouse().isEmpty()) {
        ShowWarnMsg(QStringLiteral("请选择仓库"));
        cbbStock->showPopup();
        return false;
    }
    // Lines are checked on the name, book, counted and difference columns, and a failure shows the
    // shared IncompleteLinesText.
    return checkLinesComplete({ColName, ColBook, ColCounted, ColDiff}, IncompleteLinesText);
}

// ------------------------------------------------------------------ terminal import

void TfrmKCPDBill::N5Click() {
    // View mode cannot import. A warehouse is required because the lookup only finds products that
    // have stock there.
    if (m_state.mode == BillMode::View) return;
    if (productWarehouse().isEmpty()) {
        ShowNotice(QStringLiteral("请选择盘点仓库。"));
        cbbStock->showPopup();
        return;
    }
    // The warning only informs; the operator cancels by closing the dialog without pressing
    // "生成盘点".
    ShowNotice(QStringLiteral("提示：导入盘点机数据将会覆盖当前表格数据。"));
    TfrmExportInPD dlg(this);
    dlg.ShowModal();
    // The bill changes only when the dialog was closed through "生成盘点".
    if (!dlg.iFlag) return;
    applyImport(dlg.sheet());
}

void TfrmKCPDBill::applyImport(const terminal::CountSheet& sheet) {
    QVector<QMap<int, QString>> cells;
    try {
        // The lookup finishes before the grid is touched, so a database failure leaves the current
        // lines as they were.
        cells = importedLineCells(dm().conn(), productWarehouse(), sheet.rows(), strGrid->lines().rowCount());
    } catch (const db::DbError& e) {
        ShowErrorMsg(e.message());
        return;
    } catch (const std::exception& e) {
        ShowErrorMsg(QString::fromUtf8(e.what()));
        return;
    }
    {
        // Filling is held for the grid writes only; the recalculation below runs after it has gone
        // out of scope.
        const Filling filling(this);
        // Every existing line is removed, so an import replaces the bill's lines instead of adding
        // to them.
        strGrid->clearLines();
        for (int r = 0; r < cells.size(); ++r)
            for (auto it = cells.at(r).begin(); it != cells.at(r).end(); ++it)
                strGrid->setCell(r, it.key(), it.value());
    }
    // Only non-empty rows are recalculated from their counted column; rows left empty by a missing
    // product or a merged duplicate are skipped.
    for (int r = 0; r < cells.size(); ++r)
        if (!cells.at(r).isEmpty()) calculateRow(r, ColCounted);
}
