#pragma once
// "仓库设置": the warehouse list page (no search bar, no class tree). Rights module "mmCkInfo",
// captions of table ZLCKINFO, layout file frmZlCkInfo.
#include "app/forms/base/UnitBaseBaseInfoManagerForm.h"

#include <functional>

class TfrmEditCkInfo;

class TfrmZlCkInfo : public TfrmBaseBaseInfoNotLeftManager {
    Q_OBJECT
public:
    static constexpr const char* ModuleName = "mmCkInfo";
    static constexpr const char* TableName = "ZLCKINFO";

    explicit TfrmZlCkInfo(QWidget* parent = nullptr);

    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void ViewRecord() override; // not offered: does nothing
    void RefreshRecord(const QString& AWhere, const QVariantMap& AParams = {}) override;

    // The warehouse name of the grid's current row (trimmed; empty when there is none).
    QString currentName() const;

protected:
    void FormShow() override;
    void InitGridColumns(cl::DataGrid* grid) override;

private:
    bool hasRows() const;
    // Creates the dialog for one operation, runs it and refreshes the list when it wrote.
    void runDialog(const std::function<void(TfrmEditCkInfo&)>& operation);
};
