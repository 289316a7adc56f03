#pragma once
// "往来单位资料管理": the partner list page (customers and suppliers), with the partner class tree
// (ZlCustomClass) on the left and the search bar above the grid. Rights module "mmCustom",
// captions of table ZLCUSTOM, layout file frmZlCustom.
#include "app/UnitBaseBaseInfoLeftManager.h"

#include "data/Products.h"

#include <functional>

class QTreeWidget;
class TfrmEditCustom;

class TfrmZlCustom : public TfrmBaseBaseInfoLeftManager {
    Q_OBJECT
public:
    static constexpr const char* ModuleName = "mmCustom";
    static constexpr const char* TableName = "ZLCUSTOM";
    static constexpr const char* ClassTable = "ZlCustomClass";
    // The registry entry of the partner import window that "导入" opens.
    static constexpr const char* ImportWindow = "TfrmExcelToCustom";

    explicit TfrmZlCustom(QWidget* parent = nullptr);

    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void ViewRecord() override; // not offered: does nothing
    // A blank condition lists every partner; otherwise the condition (with its bound values).
    void RefreshRecord(const QString& AWhere, const QVariantMap& AParams = {}) override;
    void FillFieldList() override;
    void BuildSearch(const QString& AFieldName, const QString& AKey, bool AExact) override;

    // Lists the partners the condition selects (the last condition is kept for the refresh
    // after a dialog wrote). False when the list could not be read (the error was shown).
    bool refreshList(const cl::ListCondition& cond);
    // Fills the class tree again; the root is selected and every partner listed.
    void reloadTree();
    // The tree's current node changed: its class and sub-classes, or all for the root.
    void tvClassChange();
    // "分类操作": the class dialog on the partner classes, then the tree again.
    void btnClassClick();
    // "导入": the partner import window, then all partners again.
    void btnImportClick();
    // "生成拼音简码" over every partner listed.
    void N9Click();

    // The partner code of the grid's current row (trimmed; empty when there is none).
    QString currentCode() const;

    QTreeWidget* tvClass = nullptr;
    QMenu* TreePopup = nullptr;
    QAction* N16 = nullptr; // "刷新类别"
    QAction* N9 = nullptr;  // "生成拼音简码"

protected:
    void FormShow() override;
    void InitGridColumns(cl::DataGrid* grid) override;

private:
    bool hasRows() const;
    void runDialog(const std::function<void(TfrmEditCustom&)>& operation);

    cl::ListCondition m_cond;
};

namespace cl {
// The page the main window shows for "mmCustom".
QWidget* createPartnerPage(QWidget* parent);
} // namespace cl
