#pragma once
// "打印条码标签": the products to label, each with its number of labels ("打印份数", edited in the
// grid), printed through the report window with the label templates (report kind 10).
//
// "添加商品(&A)" opens the product picker; every ticked product with a barcode is added with one
// label (a product without a barcode is skipped; the same product may be added twice).
// "清空商品(&C)" empties the list. "打印条码(&P)" on an empty list warns "没有数据可打印，请点击
// 上面的【添加商品】按钮加入需要打印的商品。"; otherwise each product is repeated as many times as
// it has labels, in list order, and the report window opens on those rows.
#include "app/forms/base/UnitBaseForm.h"
#include "app/printing/BarcodeLabels.h"
#include "data/stores/Pickers.h"

class QPushButton;
class QTableWidget;

namespace cl::printing {

class TfrmPrintBarCode : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmPrintBarCode(QWidget* parent = nullptr);

    void btnAddClick();
    void btnClearClick();
    void btnPrintClick();
    // Adds the products that have a barcode, one label each; returns how many were added.
    int addProducts(const QVector<pickers::PickedProduct>& products);
    // Sets the number of labels of a row, as typed into the grid.
    void setCopies(int row, int copies);

    const QVector<LabelItem>& items() const { return m_items; }

    QTableWidget* DBGrid = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void showItems();
    QVector<LabelItem> m_items;
    bool m_filling = false;
};

} // namespace cl::printing
