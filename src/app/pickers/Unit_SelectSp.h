#pragma once
// "商品选择", the product picker of the bill windows.
//
//   ProductPick p = TfrmSelectSp::pick(this, "CK", warehouse);        // the product button
//   if (p.chosen) fill(p.selected);                                   // ticked rows, list order
//
//   // a scanned barcode shared by several products, or a code typed into a line:
//   auto q = cl::pickers::productsWithBarcode(barcode);               // or productsMatchingTyped
//   ProductPick p = TfrmSelectSp::pickFrom(this, "CK", warehouse, q); // scan mode
//   if (p.chosen) fillOne(p.current);                                 // a barcode takes the current row
//
// The list shows active products; rows are ticked in the row indicator (several at once). The
// bill type decides the price column shown: the preset outbound price for "CK", the preset
// inbound price for "RK", "DB" and "PD", neither for any other type. With a warehouse, a click on
// a row shows the product's stock there ("0" when it has none).
//
// "       选择       ", a double click or Enter in the grid (Enter ticks the current row first):
// on an empty list warning "没有商品信息。"; otherwise, when no row is ticked, the current row is
// ticked; then the window closes with the choice. "全选" / "全清" tick / clear every row (warning
// "没有商品信息。" on an empty list). "新增" needs the product list's right (mmSpInfo).
#include "app/pickers/Unit_SelectBase.h"

class QLabel;

namespace cl {
// What the product picker hands back.
struct ProductPick {
    bool chosen = false;                      // FIsSelect
    QVector<pickers::PickedProduct> selected; // the ticked rows in list order (one at least when chosen)
    pickers::PickedProduct current;           // the grid's current row when chosen
};
} // namespace cl

class TfrmSelectSp : public TfrmSelectBase {
    Q_OBJECT
public:
    explicit TfrmSelectSp(QWidget* parent = nullptr);

    // Shows the picker with every active product for a bill type and a warehouse (empty: no
    // stock shown) and returns the choice.
    static cl::ProductPick pick(QWidget* parent, const QString& billType, const QString& ckName);
    // Scan mode: shows the products `preloaded` selects instead (its rows as given). A query
    // failure is shown as an error and returns no choice.
    static cl::ProductPick pickFrom(QWidget* parent, const QString& billType, const QString& ckName,
                                    const cl::db::Select& preloaded);

    // Prepares the window for a bill type: class tree (root selected), the products of the root
    // unless in scan mode, the layout, the stock labels and the price columns. Does not show.
    void ShowSpInfo(const QString& billType);
    // Scan mode: lists `preloaded` and keeps it when ShowSpInfo runs.
    bool loadScanned(const cl::db::Select& preloaded);
    // The choice after the window closed.
    cl::ProductPick choice() const;

    void btnSelectClick() override;
    void btnAllClick();
    void btnCleanClick();
    // A click on a grid row: the stock of its product in FCKName.
    void showStock(int row);

    QString FBillType;
    QString FCKName;
    bool bIsSnScan = false;

    QToolButton* btnAll = nullptr;   // "全选"
    QToolButton* btnClean = nullptr; // "全清"
    QLabel* lbStock = nullptr;       // "当前仓库该商品库存数量："
    QLabel* lbQty = nullptr;         // the quantity

protected:
    cl::db::Select listQuery(const cl::pickers::PickerFilter& filter) override;
    bool showsProgress() const override { return true; }
    bool eventFilter(QObject* watched, QEvent* event) override;
};
