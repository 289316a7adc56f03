#pragma once
// "商品资料管理": the product list page. A class tree on the left narrows the list to one class
// and its sub-classes, the search bar to a column, and "不显示已停用商品" hides disabled products.
// With "批量选择" on, rows carry check boxes and the batch operations of the "更多" menu and the
// delete act on the checked rows; otherwise they act on the current row (delete) or on every row
// listed (the batch operations).
//
// The page gathers input and asks the questions; the product store (data/Products.h) reads and
// writes and words the results. Rights module "mmSpInfo", captions of table ZLSPINFO, layout
// file frmZlSp.
#include "app/forms/base/UnitBaseBaseInfoLeftManager.h"

#include "data/Products.h"

#include <functional>

class QCheckBox;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class TfrmEditSp;

class TfrmZlSp : public TfrmBaseBaseInfoLeftManager {
    Q_OBJECT
public:
    static constexpr const char* ModuleName = "mmSpInfo";
    static constexpr const char* TableName = "ZLSPINFO";
    static constexpr const char* ClassTable = "ZlSpClass";
    // Registry actions (PageRegistry) of the windows the page opens but does not own: the product
    // import and the barcode labels. Until a window is registered under its name the button
    // says that the function is not available yet.
    static constexpr const char* ImportWindow = "TfrmExcelToSp";
    static constexpr const char* BarcodeWindow = "TfrmPrintBarCode";

    explicit TfrmZlSp(QWidget* parent = nullptr);

    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void ViewRecord() override; // not offered
    // A blank condition lists all products (the refresh button); otherwise the condition is run
    // as given (values bound from AParams). The disabled filter and the order always apply.
    void RefreshRecord(const QString& AWhere, const QVariantMap& AParams = {}) override;
    void PrintRecord() override; // "导入": the product import, then the whole list
    void FillFieldList() override;
    void BuildSearch(const QString& AFieldName, const QString& AKey, bool AExact) override;

    // Lists the products that match a condition (also what the class tree and the search do);
    // the current product stays current when it is still listed. Failures are shown.
    void refreshList(const cl::ListCondition& cond);

    // Batch operations ("更多" > "批量操作") and "生成拼音简码".
    void SetGoodsState(bool state);
    void SetLimit(cl::LimitKind kind);
    void SetGoodsClass();
    void MakeImCodes();
    // True when the product is used by a bill line or a stock row.
    bool CheckGoodsUse(const QString& sCode);

    // The disabled filter clicked / batch selection switched / "全选", "全清".
    void btnStateClick();
    void CheckBox1Click();
    void RadioButton1Click();
    void RadioButton2Click();
    // The class tree's selection changed.
    void tvClassChange(QTreeWidgetItem* node);
    // The class dialog (btnClass) and the reload of the tree ("刷新商品类别").
    void btnClassClick();
    void N20Click();
    void btnPrintBarCodeClick();

    // The code of the grid's current row as stored (empty when there is none).
    QString currentCode() const;
    // Batch selection on: the codes of the checked rows, top to bottom.
    QStringList checkedCodes() const;
    // The codes of every row listed, first to last (rows not fetched yet are read first).
    QStringList shownCodes() const;

    QTreeWidget* tvClass = nullptr;
    QMenu* ClassMenu = nullptr;
    QAction* N20 = nullptr;   // "刷新商品类别"
    QFrame* Panel3 = nullptr; // the row of the controls below
    QPushButton* btnPrintBarCode = nullptr;
    QCheckBox* CheckBox1 = nullptr;       // "批量选择"
    QCheckBox* btnState = nullptr;        // "不显示已停用商品"
    QRadioButton* RadioButton1 = nullptr; // "全选"
    QRadioButton* RadioButton2 = nullptr; // "全清"
    QAction* N9 = nullptr;                // "生成拼音简码"
    QMenu* N10 = nullptr;                 // "批量操作"
    QAction* N11 = nullptr;               // disable the listed / checked products
    QAction* N15 = nullptr;               // enable them
    QAction* N16 = nullptr;               // upper limit
    QAction* N17 = nullptr;               // lower limit
    QAction* N18 = nullptr;               // class

protected:
    void FormShow() override;
    void InitGridColumns(cl::DataGrid* grid) override;

private:
    bool hasRows() const;
    // Fills the class tree (selecting its root lists every product).
    bool loadTree();
    bool batchSelection() const;
    // The codes a batch operation works on, by mode; in the selected mode an empty selection
    // says so and gives nullopt.
    // Batch mode of the page, and the codes it works on after the mode's question: checked
    // rows (none: says so) or every row listed. nullopt: stop.
    std::optional<QStringList> batchCodes(cl::BatchMode mode, const QString& shownQuestion) const;
    // Shows the result of a batch write; in the shown mode the first row becomes current.
    void finishBatch(const cl::WriteResult& r, cl::BatchMode mode);
    // Shows a list statement; `select`: the code to make current (else the current one stays).
    void showList(const cl::db::Select& query, const QString& select = {});
    void runDialog(const std::function<void(TfrmEditSp&)>& operation);
    bool runRegistered(const char* name);

    cl::db::Select m_lastList; // the statement shown, run again after the dialog wrote
};

namespace cl {
// The page as the main menu opens it (registered under TfrmZlSp::ModuleName).
QWidget* createProductPage(QWidget* parent);
} // namespace cl
