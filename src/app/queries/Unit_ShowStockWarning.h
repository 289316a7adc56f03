#pragma once
// "库存警报簿": the rows of the data module's last stock-limit check (products in use whose stock
// in a warehouse is below a non-zero lower or above a non-zero upper limit), with export.
#include "app/forms/base/UnitBaseForm.h"

#include "ui/DataGrid.h"

class QPushButton;

class TfrmShowStockWarning : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmShowStockWarning(QWidget* parent = nullptr);

    // Shows the session's stock warning rows (the grid keeps its saved layout).
    void LoadRows();
    void btnExcelClick();

    cl::DataGrid* dbgWarning = nullptr;
    QPushButton* btnExcel = nullptr;

protected:
    void done(int result) override;
};
