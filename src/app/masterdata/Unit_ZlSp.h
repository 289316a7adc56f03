#pragma once
// "商品资料管理": the product list page. A class tree on the left narrows the list to one class
// and its sub-classes, the search bar to a column, and "不显示已停用商品" hides disabled products.
// With "批量选择" on, rows carry check boxes and the batch operations of the "更多" menu and the
// delete act on the checked rows; otherwise they act on the current row (delete) or on every row
// listed (the batch operations).
//
// The page gathers input and asks the questions; the product store (data/stores/Products.h) reads and
// writes and words the results. Rights module "mmSpInfo", captions of table ZLSPINFO, layout
// file frmZlSp.
#include "app/forms/base/UnitBaseClassTreeListPage.h"

#include "data/stores/Products.h"

#include <optional>

class QCheckBox;
class QRadioButton;

class TfrmZlSp : public TfrmBaseClassTreeListPage {
    Q_OBJECT
public:
    static constexpr const char* ModuleName = "mmSpInfo";
    static constexpr const char* TableName = "ZLSPINFO";
    static constexpr const char* ClassTable = "ZlSpClass";
    // The product import (ProductImportWindow) and the barcode labels (BarcodeLabelsWindow) are
    // registry actions; until one is registered its button says that the function is not
    // available yet.

    explicit TfrmZlSp(QWidget* parent = nullptr);

    // Batch selection on: the checked rows after one question (a product in use is skipped and
    // named); off: the current row (the base's delete).
    void DelRecord() override;
    // "生成拼音简码": the initials of every row listed, then the first row is current.
    void N9Click() override;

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
    void btnPrintBarCodeClick();

    // Batch selection on: the codes of the checked rows, top to bottom.
    QStringList checkedCodes() const;
    // The codes of every row listed, first to last (rows not fetched yet are read first).
    QStringList shownCodes() const;

    QFrame* Panel3 = nullptr; // the row of the controls below
    QPushButton* btnPrintBarCode = nullptr;
    QCheckBox* CheckBox1 = nullptr;       // "批量选择"
    QCheckBox* btnState = nullptr;        // "不显示已停用商品"
    QRadioButton* RadioButton1 = nullptr; // "全选"
    QRadioButton* RadioButton2 = nullptr; // "全清"
    QMenu* N10 = nullptr;                 // "批量操作"
    QAction* N11 = nullptr;               // disable the listed / checked products
    QAction* N15 = nullptr;               // enable them
    QAction* N16 = nullptr;               // upper limit
    QAction* N17 = nullptr;               // lower limit
    QAction* N18 = nullptr;               // class

protected:
    // The list with the disabled filter when it is on.
    cl::db::Select listQuery(const cl::ListCondition& cond) override;
    const QVector<cl::SearchField>& searchFields() const override;
    cl::Outcome checkDelete(const QString& code) override;
    cl::WriteResult removeRecord(const QString& code) override;
    cl::WriteResult generateImCodes(const QVector<QPair<QString, QString>>& rows) override;
    std::unique_ptr<TfrmBaseBaseInfoInput> createEditDialog() override;
    void FormShow() override;

private:
    bool batchSelection() const;
    // Batch mode of the page, and the codes it works on after the mode's question: checked
    // rows (none: says so) or every row listed. nullopt: stop.
    std::optional<QStringList> batchCodes(cl::BatchMode mode, const QString& shownQuestion) const;
    // Shows the result of a batch write; in the shown mode the first row becomes current.
    void finishBatch(const cl::WriteResult& r, cl::BatchMode mode);
};

namespace cl {
// The page as the main menu opens it (registered under TfrmZlSp::ModuleName).
QWidget* createProductPage(QWidget* parent);
} // namespace cl
