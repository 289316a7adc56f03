/*
 * Adds filter pairs and audit-state options to a TfrmBaseQueryLeftManager page. Each add method
 * creates the pair through the page's addFilter, then installs an on-pick callback that runs a
 * selection dialog and writes the result into the combo. The callbacks capture only the combo and
 * page, never the panel. The radio buttons, however, are panel members, so the panel must live as
 * long as auditFilter is called.
 */
#include "app/queries/ReportFilterPanel.h"

#include "app/forms/base/UnitBaseForm.h"
#include "app/forms/base/Unit_ClassSelect.h"
#include "app/masterdata/Unit_KgPinPaiColor.h"
#include "app/pickers/Unit_SelectCustom.h"
#include "app/pickers/Unit_SelectEmp.h"
#include "app/pickers/Unit_SelectSp.h"
#include "data/UnitDm.h"
#include "data/queries/StockQueries.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace cl::queries {

namespace {

// Barcode reaches the return after the switch through its break, and so does any value outside the
// enum.
QString fieldOf(const pickers::PickedProduct& p, ProductField field) {
    switch (field) {
    case ProductField::Code:
        return p.code;
    case ProductField::Name:
        return p.name;
    case ProductField::Model:
        return p.model;
    case ProductField::Color:
        return p.color;
    case ProductField::Brand:
        return p.brand;
    case ProductField::Barcode:
        break;
    }
    return p.barcode;
}

} // namespace

void ReportFilterPanel::addProductFilter(const QString& name, const QString& caption, ProductField field) {
    TComboBox* combo = m_page->addFilter(name, caption).combo;
    QWidget* page = m_page;
    // Only the Name field stores the product code with the text, so filterPick can match it by
    // code. Other fields store an empty code and filter by text.
    combo->setOnPick([combo, page, field] {
        const ProductPick p = TfrmSelectSp::pick(page, QString(), QString());
        // A chosen name stands for the product itself (matched by its code).
        if (p.chosen)
            TfrmBaseQueryLeftManager::setPicked(combo, field == ProductField::Name ? p.current.code : QString(),
                                                fieldOf(p.current, field));
    });
}

void ReportFilterPanel::addEmployeeFilter(const QString& name, const QString& caption) {
    TComboBox* combo = m_page->addFilter(name, caption).combo;
    QWidget* page = m_page;
    combo->setOnPick([combo, page] {
        QString code, employee;
        // The employee code is discarded and only the name is written.
        if (TfrmSelectEmp::pick(page, code, employee)) combo->setEditText(employee);
    });
}

void ReportFilterPanel::addPartnerFilter(const QString& name, const QString& caption) {
    TComboBox* combo = m_page->addFilter(name, caption).combo;
    QWidget* page = m_page;
    combo->setOnPick([combo, page] {
        pickers::PickedPartner partner;
        // setPicked keeps the partner code with the name, so filterPick yields the code while the
        // shown name is untouched.
        if (TfrmSelectCustom::pick(page, partner))
            TfrmBaseQueryLeftManager::setPicked(combo, partner.code, partner.name);
    });
}

void ReportFilterPanel::addTypeFilter(const QString& name, const QString& caption, int kind) {
    TComboBox* combo = m_page->addFilter(name, caption).combo;
    QWidget* page = m_page;
    combo->setOnPick([combo, page, kind] {
        // An empty result leaves the combo unchanged.
        const QString chosen = TfrmGroup::Pick(page, kind);
        if (!chosen.isEmpty()) combo->setEditText(chosen);
    });
}

void ReportFilterPanel::addClassFilter(const QString& name, const QString& caption) {
    // Typing is discarded and there is no fill list. Whatever Pick returns is written, an empty
    // result included.
    TComboBox* combo = m_page->addFilter(name, caption, {}, true).combo;
    QWidget* page = m_page;
    combo->setOnPick(
        [combo, page] { combo->setEditText(TfrmClassSelect::Pick(page, QStringLiteral("ZlSpClass"))); });
}

void ReportFilterPanel::addWarehouseFilter(const QString& name, const QString& caption) {
    // The warehouse list is re-read from the database on every drop-down.
    m_page->addFilter(
        name, caption, [] { return stock::warehouseNames(dm()); }, true);
}

QGroupBox* ReportFilterPanel::addAuditOptions() {
    auto* box = new QGroupBox(QStringLiteral("状态选项"), m_page->tsLeft);
    box->setObjectName(QStringLiteral("gbState"));
    auto* col = new QVBoxLayout(box);
    RadioButton1 = new QRadioButton(QStringLiteral("统计已审核单据"), box);
    RadioButton2 = new QRadioButton(QStringLiteral("统计未审核单据"), box);
    RadioButton3 = new QRadioButton(QStringLiteral("统计全部单据"), box);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    // Audited is the initial choice, matching auditFilter's fallback.
    RadioButton1->setChecked(true);
    TfrmBaseQueryLeftManager* page = m_page;
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3}) {
        col->addWidget(r);
        // The click goes through btnCount, so it takes the same guarded refresh path as the
        // button.
        QObject::connect(r, &QRadioButton::clicked, page, [page] { page->btnCount->click(); });
    }
    // Below the filters, above "生成报表".
    auto* form = qobject_cast<QFormLayout*>(m_page->tsLeft->layout());
    // Inserted above the last row, "生成报表". Filters added later also insert above that row, so they
    // land below this box; call order decides the layout.
    form->insertRow(form->rowCount() - 1, box);
    return box;
}

// Before addAuditOptions runs, all buttons are null and the result is Audited.
inout::AuditFilter ReportFilterPanel::auditFilter() const {
    if (RadioButton2 && RadioButton2->isChecked()) return inout::AuditFilter::Unaudited;
    if (RadioButton3 && RadioButton3->isChecked()) return inout::AuditFilter::All;
    return inout::AuditFilter::Audited;
}

} // namespace cl::queries
