#pragma once
// What the count, summary, receivable, payable and profit pages share on top of the query page
// with a date range: the audit-state options "状态选项", filter pairs whose value comes from a
// selection window (partner, employee, product, type list, product class), a notice line on the
// left panel, the titles, number kinds and footer sums of the grid's columns, and opening the
// page's statement with its own failure message.
#include "app/forms/base/PageKey.h"
#include "app/queries/UnitBaseQueryLeftManager.h"

#include "data/queries/AccountQueries.h"

#include <QVector>

class QGroupBox;
class QLabel;
class QRadioButton;

class TfrmAccountQueryPage : public TfrmBaseQueryLeftManager {
    Q_OBJECT
public:
    explicit TfrmAccountQueryPage(QWidget* parent = nullptr);

    // The dates of the pickers.
    cl::accounts::DateRange range() const;
    // The chosen audit state; audited bills only on pages without the options.
    cl::accounts::AuditScope scope() const;

    // The options, when the page has them.
    QGroupBox* gbState = nullptr;
    QRadioButton* rbSh = nullptr;    // "统计已审核单据" (checked at first)
    QRadioButton* rbNoSh = nullptr;  // "统计未审核单据"
    QRadioButton* rbAllSh = nullptr; // "统计全部单据"

    // Where a filter's value comes from.
    enum class Source {
        Partner,  // partner selection: the partner's name
        Employee, // employee selection: the employee's name
        SpCode,   // product selection: the product's code, name, model, brand, colour or barcode
        SpName,
        SpKg,
        SpPinPai,
        SpColor,
        SpSn,
        SpClass, // class dialog of the products: "ID)name"
    };
    // Adds a filter pair whose combo asks the selection window when it drops down; a window
    // closed without a choice leaves the text as it was.
    FilterPair addPickerFilter(const QString& name, const QString& caption, Source source, bool choiceOnly);
    // Adds a filter pair whose combo asks the type-list window of `kind` when it drops down.
    FilterPair addTypeListFilter(const QString& name, const QString& caption, int kind);
    // The class ID of an active class filter ("12)螺丝" gives 12); empty when off or not a class.
    std::optional<int> filterClass(const QString& name) const;

    // Opens the statement in the grid; a failure shows `prefix` + the error text, as a warning
    // or an error, leaves the grid closed and returns false.
    bool openStatement(const cl::db::Select& query, const QString& prefix, bool asWarning = false);

protected:
    // Adds the options "状态选项" (clicking one re-runs the query) as the next row of the panel.
    void addAuditOptions();
    // Adds a line of text as the next row of the panel.
    QLabel* addNotice(const QString& text, const char* name);
    // Inserts a row above the filters (and above "生成报表").
    void addPanelRow(const QString& label, QWidget* field);
    void addPanelRow(QWidget* widget);

    // The grid's columns: titles by field, the fields shown with the amount format, the fields
    // with a footer sum and those shown with the quantity format. Used by InitGridColumns.
    struct ColumnSpec {
        const char* field;
        const char* title; // nullptr: keep the field's name
    };
    void setColumns(const QVector<ColumnSpec>& columns, const QStringList& moneyFields,
                    const QStringList& sumFields, const QStringList& quantityFields = {});
    void InitGridColumns(cl::DataGrid* grid) override;

    // Runs the page's report (a registered print action of PrintActions.h) with the two dates, or
    // says that printing is not available yet.
    void printReport(cl::PageKey printAction);

private:
    QVector<ColumnSpec> m_columns;
    QStringList m_moneyFields, m_sumFields, m_quantityFields;
};
