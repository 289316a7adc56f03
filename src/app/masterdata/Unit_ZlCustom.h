#pragma once
// "往来单位资料管理": the partner list page (customers and suppliers), with the partner class tree
// (ZlCustomClass) on the left and the search bar above the grid. Rights module "mmCustom",
// captions of table ZLCUSTOM, layout file frmZlCustom.
#include "app/forms/base/UnitBaseClassTreeListPage.h"

class TfrmZlCustom : public TfrmBaseClassTreeListPage {
    Q_OBJECT
public:
    static constexpr const char* ModuleName = "mmCustom";
    static constexpr const char* TableName = "ZLCUSTOM";
    static constexpr const char* ClassTable = "ZlCustomClass";

    explicit TfrmZlCustom(QWidget* parent = nullptr);

protected:
    cl::db::Select listQuery(const cl::ListCondition& cond) override;
    const QVector<cl::SearchField>& searchFields() const override;
    // A partner named on a bill may not go.
    cl::Outcome checkDelete(const QString& code) override;
    cl::WriteResult removeRecord(const QString& code) override;
    cl::WriteResult generateImCodes(const QVector<QPair<QString, QString>>& rows) override;
    std::unique_ptr<TfrmBaseBaseInfoInput> createEditDialog() override;
};

namespace cl {
// The page the main window shows for "mmCustom".
QWidget* createPartnerPage(QWidget* parent);
} // namespace cl
