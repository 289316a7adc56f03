#pragma once
// "库存查看": the stock rows (quantity and average cost per warehouse and product) with the
// product's limits, state and note, filtered by product class (tree on the left), warehouse and
// one product column; footer sums of quantity and value; code, name, model, unit, warehouse,
// quantity, cost and value on the first screen; an alert summary and the warning list;
// and the maintenance commands of the "更多" menu, each governed by its own right under the
// module "mmViewStock":
//   N3 cost by hand, N4 cost from the preset purchase price, N5 cost from the last inbound price,
//   N6 batch (N7 preset price, N8 last inbound price) over all listed rows,
//   N10 quantities recomputed from the audited bills, N11 delete a stock row no bill refers to.
// The commands do not reload the list; their messages ask the operator to press "刷新".
#include "app/queries/UnitBaseQueryManager.h"

#include "data/queries/StockQueries.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TComboBox;

class TfrmViewStock : public TfrmBaseQueryNotLeftManager {
    Q_OBJECT
public:
    explicit TfrmViewStock(QWidget* parent = nullptr);

    // Loads the list narrowed by `filter` (the iShowZero and SpState settings are added here).
    // Failures propagate.
    void LoadStock(cl::stock::StockFilter filter);

    void RefreshRecord() override; // all stock rows
    void PrintRecord() override;

    void tvSpClassSelect(QTreeWidgetItem* node);
    void btnSearchClick();
    void cbbStockSelect();
    void N3Click();
    void N4Click();
    void N5Click();
    void N7Click();
    void N8Click();
    void N10Click();
    void N11Click();
    void N12Click();
    void N13Click();

    // The current row's stock key (trimmed), or empty members when there is none.
    cl::stock::StockKey currentKey() const;
    // Every listed row's key, in list order.
    QVector<cl::stock::StockKey> listedKeys() const;
    // The alert counts of the listed rows.
    cl::stock::AlertCounts alertCounts() const;

    QTreeWidget* tvSpClass = nullptr;
    TComboBox* cbbStock = nullptr;
    TComboBox* cbbField = nullptr;
    QLineEdit* edtKey = nullptr;
    QCheckBox* cbxLike = nullptr;
    QPushButton* btnSearch = nullptr;
    QLineEdit* edtQty = nullptr;
    QToolButton* btnTip = nullptr;
    QMenu* StockTip = nullptr;
    QAction* N12 = nullptr;
    QAction* N13 = nullptr;
    QAction* N3 = nullptr;
    QAction* N4 = nullptr;
    QAction* N5 = nullptr;
    QMenu* N6 = nullptr;
    QAction* N7 = nullptr;
    QAction* N8 = nullptr;
    QAction* N10 = nullptr;
    QAction* N11 = nullptr;
    QFrame* pnlTip = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;

    static QColor quantityColor() { return QColor(255, 217, 255); }
    static QColor priceColor() { return QColor(255, 255, 217); }
    static QColor moneyColor() { return QColor(233, 210, 255); }

protected:
    void InitGridColumns(cl::DataGrid* grid) override;
    void showEvent(QShowEvent* event) override;

private:
    cl::DataGridModel::CellColors cellColors(int row, int column) const;
    void loadShowingError(const cl::stock::StockFilter& filter);
    bool requireRow(const QString& message);
    bool m_shown = false;
};
