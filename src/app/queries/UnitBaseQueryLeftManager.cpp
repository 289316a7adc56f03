/*
 * A dated query page base. It adds a fixed-width left tab holding the start and end dates, named
 * filter pairs (check box plus combo) and the "生成报表" button. Subclasses register filters with
 * addFilter, then build their db::Select in RefreshRecord using applyDateRange, applyFilter and
 * filterPick, and open it with OpenQuery. m_filters maps each filter name to its widgets and is
 * the shared state those helpers read. StartQueryPage sets the current month as the range before
 * the first refresh.
 */
#include "app/queries/UnitBaseQueryLeftManager.h"

#include "app/forms/base/GridSupport.h"
#include "app/forms/base/UnitBaseForm.h"
#include "core/Prompter.h"
#include "data/driver/FbDatabase.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>

TfrmBaseQueryLeftManager::TfrmBaseQueryLeftManager(QWidget* parent) : TfrmBaseQueryManager(parent) {
    pgLeft = new QTabWidget(this);
    pgLeft->setObjectName(QStringLiteral("pgLeft"));
    pgLeft->setFixedWidth(230);
    tsLeft = new QWidget(pgLeft);
    tsLeft->setObjectName(QStringLiteral("tsLeft"));
    m_leftLayout = new QFormLayout(tsLeft);
    dDate1 = new QDateEdit(tsLeft);
    dDate1->setObjectName(QStringLiteral("dDate1"));
    dDate2 = new QDateEdit(tsLeft);
    dDate2->setObjectName(QStringLiteral("dDate2"));
    for (QDateEdit* d : {dDate1, dDate2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    m_leftLayout->addRow(QStringLiteral("开始日期 "), dDate1);
    m_leftLayout->addRow(QStringLiteral("结束日期 "), dDate2);
    btnCount = new QPushButton(QStringLiteral("生成报表"), tsLeft);
    btnCount->setObjectName(QStringLiteral("btnCount"));
    // The button is the last row; addFilter inserts above it, so it stays at the bottom.
    m_leftLayout->addRow(btnCount);
    pgLeft->addTab(tsLeft, QStringLiteral("查询信息"));
    bodyLayout()->insertWidget(0, pgLeft);
    // Rows whose ISSH field is false are drawn in red.
    DBGrid->dataModel()->setTextColorWhereFalse(QStringLiteral("ISSH"), QColor(255, 0, 0));
    connect(btnCount, &QPushButton::clicked, this, [this] { guarded([this] { RefreshRecord(); }); });
}

// Object names become "btn"+name and "cbb"+name. The combo stays editable, but choiceOnly swallows
// typed text. The combo is enabled only while its box is checked.
TfrmBaseQueryLeftManager::FilterPair TfrmBaseQueryLeftManager::addFilter(const QString& name,
                                                                         const QString& caption,
                                                                         std::function<QStringList()> fill,
                                                                         bool choiceOnly, bool checked) {
    FilterPair f;
    f.box = new QCheckBox(caption, tsLeft);
    f.box->setObjectName(QStringLiteral("btn") + name);
    f.box->setChecked(checked);
    f.combo = new TComboBox(tsLeft);
    f.combo->setObjectName(QStringLiteral("cbb") + name);
    f.combo->setEditable(true);
    f.combo->setTypingSwallowed(choiceOnly);
    if (fill) {
        TComboBox* combo = f.combo;
        // Refills on each drop-down. The shown text is saved and restored around the refill, so
        // reopening does not lose it. On a DbError the list stays empty but the text is kept.
        combo->setOnDropDown([combo, fill] {
            const QString text = combo->currentText();
            combo->clear();
            try {
                combo->addItems(fill());
            } catch (const cl::db::DbError& e) {
                cl::ShowErrorMsg(e.message());
            }
            combo->setEditText(text);
        });
    }
    f.combo->setEnabled(checked);
    QCheckBox* box = f.box;
    TComboBox* combo = f.combo;
    connect(box, &QCheckBox::toggled, combo, [combo](bool on) { combo->setEnabled(on); });
    m_leftLayout->insertRow(m_leftLayout->rowCount() - 1, f.box, f.combo);
    m_filters.insert(name, f);
    return f;
}

// An unknown name yields a pair without a box, so it returns empty just like an unchecked filter.
QString TfrmBaseQueryLeftManager::filterText(const QString& name) const {
    const FilterPair f = m_filters.value(name);
    if (!f.box || !f.box->isChecked()) return {};
    return f.combo->currentText().trimmed();
}

namespace {
constexpr const char* PickedCode = "clPickedCode";
constexpr const char* PickedText = "clPickedText";
} // namespace

// The code and text are kept as trimmed dynamic properties so they compare equal to filterText's
// trimmed result.
void TfrmBaseQueryLeftManager::setPicked(TComboBox* combo, const QString& code, const QString& text) {
    combo->setProperty(PickedCode, code.trimmed());
    combo->setProperty(PickedText, text.trimmed());
    combo->setEditText(text);
}

// The picked code counts only while the shown text still equals the text stored at pick time.
// Picking code C01 as "North" gives the pair (C01, "North"), but editing the text to "Nort" gives
// plain "Nort".
cl::queries::CodeOrText TfrmBaseQueryLeftManager::filterPick(const QString& name) const {
    const QString text = filterText(name);
    if (text.isEmpty()) return {};
    const TComboBox* combo = m_filters.value(name).combo;
    const QString code = combo->property(PickedCode).toString();
    if (!code.isEmpty() && combo->property(PickedText).toString() == text)
        return cl::queries::CodeOrText::picked(code, text);
    return text;
}

void TfrmBaseQueryLeftManager::applyFilter(cl::db::Select& query, const QString& name,
                                           const QString& column) const {
    const QString text = filterText(name);
    if (text.isEmpty()) return;
    // Prefixing the filter name gives each filter its own parameter: name "Depot" binds ":fDepot".
    const QString param = QStringLiteral("f") + name;
    query.where(column + QStringLiteral(" = :") + param, {{param, text}});
}

void TfrmBaseQueryLeftManager::applyDateRange(cl::db::Select& query, const QString& column) const {
    // The end bound is exclusive and one day past dDate2, so rows timestamped during the last day
    // still match. An end of the 31st becomes "< the 1st" of the next month.
    query.where(
        column + QStringLiteral(" >= :dDate1 AND ") + column + QStringLiteral(" < :dDate2"),
        {{QStringLiteral("dDate1"), dDate1->date()}, {QStringLiteral("dDate2"), dDate2->date().addDays(1)}});
}

// Returns false after showing the error with the caller's prefix.
bool TfrmBaseQueryLeftManager::OpenQuery(const cl::db::Select& query, const QString& errorPrefix) {
    try {
        OpenGridQuery(DBGrid, query);
        return true;
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(errorPrefix + e.message());
        return false;
    }
}

// The dates must be set before RefreshRecord, since the queries read them. Any std::exception from
// the first refresh is shown as an initialisation failure.
void TfrmBaseQueryLeftManager::StartQueryPage(const QDate& today) {
    dDate1->setDate(firstDayOf(today));
    dDate2->setDate(lastDayOf(today));
    try {
        RefreshRecord();
        startPageWithFirstScreen();
    } catch (const std::exception& e) {
        cl::ShowErrorMsg(QStringLiteral("初始化失败。") + QString::fromUtf8(e.what()));
    }
}
