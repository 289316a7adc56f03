/*
 * Shared layer of the account statistics pages. Panel rows go in just above the panel's last row.
 * The audit radio buttons re-run the query. Filter combos open a selection window instead of a
 * list when they drop down. The page also parses a class ID out of a class filter and sets up grid
 * columns. InitGridColumns applies only the lists stored by setColumns, so a page must call
 * setColumns before its grid columns are initialised.
 */
#include "app/statistics/AccountPageBase.h"

#include "app/forms/base/PageRegistry.h"
#include "app/forms/base/UnitBaseForm.h"
#include "app/forms/base/Unit_ClassSelect.h"
#include "app/masterdata/Unit_KgPinPaiColor.h"
#include "app/pickers/Unit_SelectCustom.h"
#include "app/pickers/Unit_SelectEmp.h"
#include "app/pickers/Unit_SelectSp.h"
#include "core/Prompter.h"
#include "data/driver/FbDatabase.h"
#include "ui/DataGrid.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using cl::accounts::AuditScope;

namespace {

// What a selection window hands back for a source: the text for the box and, for a partner or a
// product name, the code it stands for; an empty text when nothing was chosen.
struct Picked {
    // code stays empty for every source except a partner or a product name.
    QString code, text;
    // This constructor is implicit, so pickValue can return a bare QString (a name, model, brand…)
    // and it becomes a Picked with no code.
    Picked(const QString& t = {}) : text(t) {} // NOLINT: most sources give a text alone
    Picked(const QString& c, const QString& t) : code(c), text(t) {}
};

// Partner, employee and class each open their own window. Every product source shares one product
// selection and then keeps one field of the chosen product. A cancelled window gives an empty
// Picked.
Picked pickValue(QWidget* parent, TfrmAccountQueryPage::Source source) {
    using Source = TfrmAccountQueryPage::Source;
    switch (source) {
    case Source::Partner: {
        cl::pickers::PickedPartner partner;
        return TfrmSelectCustom::pick(parent, partner) ? Picked(partner.code, partner.name) : Picked();
    }
    case Source::Employee: {
        QString code, name;
        // The employee's code is dropped; only the name goes into the filter.
        return TfrmSelectEmp::pick(parent, code, name) ? name : QString();
    }
    case Source::SpClass:
        return TfrmClassSelect::Pick(parent, QStringLiteral("ZlSpClass"));
    default:
        break;
    }
    // Reached only by the six product sources, since the other three returned in the first switch.
    const cl::ProductPick pick = TfrmSelectSp::pick(parent, QString(), QString());
    if (!pick.chosen) return {};
    const cl::pickers::PickedProduct& p = pick.current;
    switch (source) {
    case Source::SpCode:
        return p.code;
    case Source::SpName:
        return Picked(p.code, p.name);
    case Source::SpKg:
        return p.model;
    case Source::SpPinPai:
        return p.brand;
    case Source::SpColor:
        return p.color;
    case Source::SpSn:
        return p.barcode;
    default:
        return {};
    }
}

// The combo asks `pick` when it drops down instead of showing a list (a combo without items shows
// none); a blank answer keeps the text.
void pickOnDropDown(TComboBox* combo, std::function<Picked()> pick) {
    combo->setOnDropDown([combo, pick = std::move(pick)] {
        // The text is saved before clear(), so it can be put back when the window is closed
        // without a choice.
        const QString text = combo->currentText();
        combo->clear();
        const Picked chosen = pick();
        // A whitespace-only answer counts as no choice; a real answer is stored trimmed, with its
        // code.
        if (chosen.text.trimmed().isEmpty())
            combo->setEditText(text);
        else
            TfrmBaseQueryLeftManager::setPicked(combo, chosen.code, chosen.text.trimmed());
    });
}

} // namespace

TfrmAccountQueryPage::TfrmAccountQueryPage(QWidget* parent) : TfrmBaseQueryLeftManager(parent) {
    // Both hidden and disabled, so no page built on this class offers the view button.
    btnView->setVisible(false);
    btnView->setEnabled(false);
}

cl::accounts::DateRange TfrmAccountQueryPage::range() const {
    return {dDate1->date(), dDate2->date()};
}

AuditScope TfrmAccountQueryPage::scope() const {
    // Each button pointer is checked first: on a page without the options all are null and the
    // result falls through to Audited.
    if (rbNoSh && rbNoSh->isChecked()) return AuditScope::Unaudited;
    if (rbAllSh && rbAllSh->isChecked()) return AuditScope::All;
    return AuditScope::Audited;
}

void TfrmAccountQueryPage::addPanelRow(const QString& label, QWidget* field) {
    // rowCount() - 1 inserts before the panel's last row, so that row stays at the bottom and each
    // new row lands below the ones added before it.
    leftLayout()->insertRow(leftLayout()->rowCount() - 1, label, field);
}

void TfrmAccountQueryPage::addPanelRow(QWidget* widget) {
    leftLayout()->insertRow(leftLayout()->rowCount() - 1, widget);
}

void TfrmAccountQueryPage::addAuditOptions() {
    gbState = new QGroupBox(QStringLiteral("状态选项"), tsLeft);
    gbState->setObjectName(QStringLiteral("gbState"));
    auto* box = new QVBoxLayout(gbState);
    box->setContentsMargins(6, 4, 6, 4);
    auto option = [this, box](const char* name, const QString& caption) {
        auto* rb = new QRadioButton(caption, gbState);
        rb->setObjectName(QLatin1String(name));
        box->addWidget(rb);
        // Each option re-runs the query through guarded(), whatever the page's RefreshRecord does.
        connect(rb, &QRadioButton::clicked, this, [this] { guarded([this] { RefreshRecord(); }); });
        return rb;
    };
    rbSh = option("rbSh", QStringLiteral("统计已审核单据"));
    rbNoSh = option("rbNoSh", QStringLiteral("统计未审核单据"));
    rbAllSh = option("rbAllSh", QStringLiteral("统计全部单据"));
    // Starting on rbSh makes scope() return Audited until the user picks another option.
    rbSh->setChecked(true);
    addPanelRow(gbState);
}

QLabel* TfrmAccountQueryPage::addNotice(const QString& text, const char* name) {
    auto* label = new QLabel(text, tsLeft);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    addPanelRow(label);
    return label;
}

TfrmBaseQueryLeftManager::FilterPair TfrmAccountQueryPage::addPickerFilter(const QString& name,
                                                                           const QString& caption,
                                                                           Source source, bool choiceOnly) {
    const FilterPair f = addFilter(name, caption, {}, choiceOnly);
    pickOnDropDown(f.combo, [this, source] { return pickValue(this, source); });
    return f;
}

TfrmBaseQueryLeftManager::FilterPair
TfrmAccountQueryPage::addTypeListFilter(const QString& name, const QString& caption, int kind) {
    const FilterPair f = addFilter(name, caption);
    pickOnDropDown(f.combo, [this, kind] { return Picked(TfrmGroup::Pick(this, kind)); });
    return f;
}

// Takes the text before the first ')' as an integer. "12)螺丝" gives 12. ")x" has its cut at 0 and
// gives nothing. "abc)x" fails toInt and gives nothing. Text with no ')' gives indexOf −1 and also
// nothing.
std::optional<int> TfrmAccountQueryPage::filterClass(const QString& name) const {
    const QString text = filterText(name);
    const int cut = text.indexOf(QLatin1Char(')'));
    if (cut <= 0) return std::nullopt;
    bool ok = false;
    const int id = text.left(cut).trimmed().toInt(&ok);
    return ok ? std::optional<int>(id) : std::nullopt;
}

bool TfrmAccountQueryPage::openStatement(const cl::db::Select& query, const QString& prefix, bool asWarning) {
    try {
        OpenGridQuery(DBGrid, query);
        return true;
    } catch (const cl::db::DbError& e) {
        if (asWarning)
            cl::ShowWarnMsg(prefix + e.message());
        else
            cl::ShowErrorMsg(prefix + e.message());
        return false;
    }
}

void TfrmAccountQueryPage::setColumns(const QVector<ColumnSpec>& columns, const QStringList& moneyFields,
                                      const QStringList& sumFields, const QStringList& quantityFields) {
    m_columns = columns;
    m_quantityFields = quantityFields;
    m_moneyFields = moneyFields;
    m_sumFields = sumFields;
}

void TfrmAccountQueryPage::InitGridColumns(cl::DataGrid* grid) {
    cl::DataGridModel* m = grid->dataModel();
    for (const ColumnSpec& c : m_columns)
        if (c.title) grid->setCaption(QLatin1String(c.field), QString::fromUtf8(c.title));
    for (const QString& f : m_moneyFields) {
        // Fields the opened statement lacks give −1 and are skipped, so one column list can serve
        // statements with fewer fields.
        const int col = m->columnOf(f);
        if (col >= 0) m->setColumnKind(col, cl::GridValueKind::Money);
    }
    for (const QString& f : m_quantityFields) {
        const int col = m->columnOf(f);
        if (col >= 0) m->setColumnKind(col, cl::GridValueKind::Quantity);
    }
    for (const QString& f : m_sumFields) {
        const int col = m->columnOf(f);
        if (col >= 0) m->setFooter(col, cl::FooterKind::Sum);
    }
}

void TfrmAccountQueryPage::printReport(cl::PageKey printAction) {
    // The registered print action gets this page, from which it reads the dates; with none
    // registered, the "not available" message is shown.
    if (const cl::PageRegistry::Action print = cl::PageRegistry::instance().action(printAction)) {
        print(this);
        return;
    }
    cl::ShowErrorMsg(cl::PageRegistry::openFailedText(cl::PageRegistry::notAvailableReason()));
}
