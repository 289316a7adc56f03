#pragma once
// What the movement reports and the bill line reports add to the left panel of a dated query
// page: filter pairs whose combos are filled by the selection dialogs (product, employee,
// partner, type list, product class), a warehouse combo filled from the warehouse list, and the
// audit-state options "状态选项".
//
// A combo filled by a dialog opens the dialog when it drops down; a dialog closed without a
// choice leaves the combo as it was (the class dialog empties it). The texts stay editable unless
// the filter says otherwise, so a value can also be typed.
#include "app/queries/UnitBaseQueryLeftManager.h"

#include "data/queries/InOutQueries.h"

class QGroupBox;
class QRadioButton;

namespace cl::queries {

// Which field of the chosen product a product filter takes.
enum class ProductField { Code, Name, Model, Color, Brand, Barcode };

class ReportFilterPanel {
public:
    explicit ReportFilterPanel(TfrmBaseQueryLeftManager* page) : m_page(page) {}

    // Filter pair "name" filled by the product picker with one field of the chosen product.
    void addProductFilter(const QString& name, const QString& caption, ProductField field);
    // Filled by the employee picker with the employee's name.
    void addEmployeeFilter(const QString& name, const QString& caption);
    // Filled by the partner picker with the partner's name.
    void addPartnerFilter(const QString& name, const QString& caption);
    // Filled by the type-list window of `kind` with the chosen name.
    void addTypeFilter(const QString& name, const QString& caption, int kind);
    // Filled by the product class dialog with "ID)name"; typing discarded.
    void addClassFilter(const QString& name, const QString& caption);
    // Choices from the warehouse list on drop-down; typing discarded.
    void addWarehouseFilter(const QString& name, const QString& caption);

    // The group "状态选项" with RadioButton1 "统计已审核单据" (checked), RadioButton2
    // "统计未审核单据" and RadioButton3 "统计全部单据"; a click on one re-runs the report.
    QGroupBox* addAuditOptions();
    cl::inout::AuditFilter auditFilter() const;

    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;

private:
    TfrmBaseQueryLeftManager* m_page;
};

} // namespace cl::queries
