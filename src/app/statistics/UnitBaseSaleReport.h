#pragma once
// The base of the six period sales pages: outbound bills summed per day, month or year, per
// product line or per whole bill, over the date range of the left panel and its filters; the
// daily and monthly pages draw the period totals as a bar chart beside the grid.
//
// Filters (check box btn<Name> and combo cbb<Name>; a filter counts while its box is checked and
// its combo holds a text):
//   per product: Unit (partner picker), Man (employee picker), MoneyType (type list 7), ShType
//     (type list 11), SpCode, SpName, SpKg (combo "cbbkg"), PinPai, Color, Sn (product picker:
//     the chosen product's column), Class (class dialog; typing discarded, the picked class kept
//     as its ID), Sh ("未审核" / "已审核", typing discarded);
//   per bill: Unit, Man, Sh.
// Opening a combo of a picker runs the picker; closing it without a choice leaves the combo as
// it was. The period list (cbbMonth or cbbYear) only moves the dates; "生成报表" runs the query.
// The audit filter is off at opening: audited and unaudited bills are counted alike.
//
// "打印" (per-product pages) runs the list report registered under the page's print action
// (PrintDaySale, PrintMonthSale, PrintYearSale) with the page; the report reads the pickers' dates
// and the grid.
#include "app/forms/base/PageKey.h"
#include "app/queries/UnitBaseQueryLeftManager.h"

#include "data/queries/SalesQueries.h"

#include <optional>

class QBarCategoryAxis;
class QBarSet;
class QChart;
class QChartView;
class QHorizontalBarSeries;
class QSplitter;
class QValueAxis;

class TfrmBaseSaleReport : public TfrmBaseQueryLeftManager {
    Q_OBJECT
public:
    struct Setup {
        QString objectName; // the component name: grid layout file
        QString caption;    // the page's title
        cl::sales::Period period = cl::sales::Period::Day;
        bool byBill = false;        // whole-bill sums instead of product lines
        QString module;             // rights module (the menu entry the page hangs under)
        QString errorPrefix;        // before the text of a failed query
        QString dateTitle;          // title of the period column
        QString qtyTitle;           // title of the quantity column (per product)
        std::optional<cl::PageKey> printAction; // list report of "打印" (PrintActions.h); none: no print
        bool keysDiscarded = false; // partner and handler combos take no typing
        bool chart = false;         // the period totals as bars beside the grid
    };

    void RefreshRecord() override;
    void PrintRecord() override;

    // The filter the left panel stands for now.
    cl::sales::SalesFilter currentFilter() const;
    // Moves the dates to an item of the period list (cbbMonth or cbbYear); unknown items do nothing.
    void choosePeriod(const QString& item);
    // The bars the chart shows (empty when the page has none or the last query failed).
    const cl::sales::ChartBars& chartBars() const { return m_bars; }
    // The class picked into cbbClass, while the combo still shows it.
    std::optional<int> pickedClass() const { return m_classId; }

    const Setup& setup() const { return m_setup; }

    TComboBox* cbbMonth = nullptr; // "月份选择" (monthly pages)
    TComboBox* cbbYear = nullptr;  // "年份选择" (yearly pages)
    QSplitter* splChart = nullptr;
    QChartView* chartView = nullptr;

    // The amount the chart sums: SPMONEY per product, BILLMONEY per bill.
    QString chartColumn() const;

protected:
    TfrmBaseSaleReport(const Setup& setup, QWidget* parent);
    void InitGridColumns(cl::DataGrid* grid) override;

private:
    void addFilters();
    // `pick` gives the text for the box and, for a partner or a product name, the code it stands for.
    void addPickerFilter(const QString& name, const QString& caption,
                         std::function<cl::queries::CodeOrText()> pick, bool choiceOnly);
    void addPeriodList();
    void openPage();
    void buildChart();
    void updateChart(bool loaded);

    Setup m_setup;
    std::optional<int> m_classId;
    QString m_classText;
    cl::sales::ChartBars m_bars;
    QChart* m_chart = nullptr;
    QHorizontalBarSeries* m_series = nullptr;
    QBarSet* m_set = nullptr;
    QBarCategoryAxis* m_periods = nullptr;
    QValueAxis* m_amounts = nullptr;
};
