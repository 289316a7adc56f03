#pragma once
// The three movement reports, dated query pages over the four kinds of bill:
//
//   page                    caption               layout / rights module          print kind
//   TfrmInOutDetail         "库存出入明细报表"      frmInOutDetail / mmJXCDetail       22
//   TfrmInOutDetailByUnit   "往来单位出入库明细"    frmInOutDetailByUnit /             23
//                                                 mmInOutDetailByUnit
//   TfrmInOutSum            "进出存汇总"            frmInOutSum / mmJXCSUM             none
//
// Filters (check box + combo): 商品编码, 商品名称, 规格型号, 颜色名称, 品牌名称, 条形码 (from the
// product picker), 仓库选择 (warehouse list, typing discarded), 经手人 (employee picker, detail
// pages), 单位名称 (partner picker, by-partner page). The detail pages have the audit options
// "状态选项"; the summary takes audited bills only and says so ("未审核单据不在汇总范围"). "查看" is
// hidden on all three, "打印" on the summary. The summary opens on the product, its warehouse and
// the period's quantities (in, out, balance, stock now). The SQL lives in data/queries/InOutQueries.
#include "app/queries/ReportFilterPanel.h"
#include "app/queries/UnitBaseQueryLeftManager.h"

#include "data/queries/InOutQueries.h"

#include <initializer_list>
#include <utility>

class QLabel;

// What the three share: the product and warehouse filters and the filter values as one struct.
class TfrmMovementReport : public TfrmBaseQueryLeftManager {
    Q_OBJECT
public:
    explicit TfrmMovementReport(QWidget* parent = nullptr);
    // The page's filters, period and option as the query takes them.
    cl::inout::MovementFilter movementFilter() const;

    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;

protected:
    void addProductFilters();
    void addWarehouseFilter();
    void addHandlerFilter();
    void addAuditOptions();
    using Captions = std::initializer_list<std::pair<const char*, const char*>>;
    // Gives the grid's columns the captions of `captions` ({field, caption}) and footer sums under
    // `sums`.
    static void setupColumns(cl::DataGrid* grid, Captions captions, const QStringList& sums);

    cl::queries::ReportFilterPanel m_panel{this};
};

class TfrmInOutDetail : public TfrmMovementReport {
    Q_OBJECT
public:
    explicit TfrmInOutDetail(QWidget* parent = nullptr, const QDate& today = QDate::currentDate());
    void RefreshRecord() override;
    void PrintRecord() override;

protected:
    void InitGridColumns(cl::DataGrid* grid) override;
};

class TfrmInOutDetailByUnit : public TfrmMovementReport {
    Q_OBJECT
public:
    explicit TfrmInOutDetailByUnit(QWidget* parent = nullptr, const QDate& today = QDate::currentDate());
    void RefreshRecord() override;
    void PrintRecord() override;

protected:
    void InitGridColumns(cl::DataGrid* grid) override;
};

class TfrmInOutSum : public TfrmMovementReport {
    Q_OBJECT
public:
    explicit TfrmInOutSum(QWidget* parent = nullptr, const QDate& today = QDate::currentDate());
    void RefreshRecord() override;

    QLabel* lbHint = nullptr;

protected:
    void InitGridColumns(cl::DataGrid* grid) override;
};
