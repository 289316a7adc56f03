#pragma once
// "仓库盘点单", the stock-take bill: for one warehouse, per product, the book quantity when the line
// was filled (系统库存), the counted quantity (实际库存) and their difference (损溢数量 = counted -
// book). PDBILL / PDBILL_2, numbers "PD.". Its audit (through the bill store) changes each
// product's stock by the line's difference, whatever the stock is by then; costs stay.
//
//   TfrmKCPDBill bill(parent);
//   bill.AddRecord();              // or EditRecord(number) / ViewRecord(number)
//
// Lines come from the product picker, a typed code, the barcode box (a product already on the
// bill counts one more; a new line starts with an empty counted cell) or a stock-taking terminal
// file ("更多" -> "从盘点机中导入", the window TfrmExportInPD), which replaces every line: import
// row r becomes bill row r when its barcode belongs to a product with a stock row in the
// warehouse, else bill row r stays empty.
#include "app/bills/UnitBaseBillForm.h"
#include "core/TerminalFile.h"

namespace cl {
namespace db {
class Connection;
}
namespace billform {
// The bill rows an import makes: for each import row (at most `billRows`), the cells of the
// product whose barcode it is and that has a stock row in `warehouse` (columns 1 to 9 and 11:
// product columns, the stock quantity as plain text, the imported quantity, the product note);
// an empty map when there is none or the row has no barcode.
QVector<QMap<int, QString>> importedLineCells(db::Connection& conn, const QString& warehouse,
                                              const QVector<terminal::CountRow>& rows, int billRows);
} // namespace billform
} // namespace cl

class TfrmKCPDBill : public TfrmBaseBillForm {
    Q_OBJECT
public:
    explicit TfrmKCPDBill(QWidget* parent = nullptr);
    ~TfrmKCPDBill() override;

    static const QString IncompleteLinesText;

    void N5Click(); // "从盘点机中导入"
    // The rows of a finished import over the emptied grid, then recompute.
    void applyImport(const cl::terminal::CountSheet& sheet);

    QLabel* lbStock = nullptr;
    TComboBox* cbbStock = nullptr; // "盘点仓库"
    QAction* N5 = nullptr;

protected:
    bool CheckBill() override;
    bool NewBill() override;
    QString moduleName() const override { return QStringLiteral("mmCKPD"); }
    void BillHeader(QVariantMap& header) const override;
    void LoadHeader(const QVariantMap& header) override;
    QString productWarehouse() const override;
    TComboBox* productWarehouseCombo() const override { return cbbStock; }

private:
    void buildControls();
};
