/*
 * Sales report page built from a Setup that fixes the period (day, month, year), whole bills or
 * products, an optional chart and an optional print action. The constructor adds a period list and
 * filter pairs to the left panel. When the setup asks for it, the grid and a horizontal bar chart
 * share a splitter. The dates are then set to the current month or year and the first query runs.
 * RefreshRecord turns the panel into a SalesFilter and opens the bill or product statement under a
 * wait cursor. updateChart then redraws the bars from the loaded rows. The class filter keeps its
 * ID in m_classId and drops it once the typed text differs from the picked text.
 */
#include "app/statistics/UnitBaseSaleReport.h"

#include "app/forms/base/PageRegistry.h"
#include "app/forms/base/UnitBaseForm.h"
#include "app/forms/base/Unit_ClassSelect.h"
#include "app/masterdata/Unit_KgPinPaiColor.h"
#include "app/pickers/Unit_SelectCustom.h"
#include "app/pickers/Unit_SelectEmp.h"
#include "app/pickers/Unit_SelectSp.h"
#include "core/Prompter.h"
#include "data/UnitDm.h"
#include "data/stores/TypeLists.h"
#include "data/totals/MovementTotals.h"
#include "ui/DataGrid.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCursor>
#include <QDateEdit>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QSplitter>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

using cl::sales::Period;

namespace {

// The wait cursor while a query runs.
struct WaitCursor {
    // The destructor restores the cursor, so it comes back even when the query throws.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// Year leaves the switch and reaches the last return, as does any value other than Day or Month.
QString periodWord(Period p) {
    switch (p) {
    case Period::Day:
        return QStringLiteral("按日");
    case Period::Month:
        return QStringLiteral("按月");
    case Period::Year:
        break;
    }
    return QStringLiteral("按年");
}

QString moneyText(cl::Decimal value) {
    // Without a data module there is no money format, so two decimals are used.
    return cl::hasDm() ? value.format(cl::dm().moneyFormat()) : value.toString(2);
}

} // namespace

TfrmBaseSaleReport::TfrmBaseSaleReport(const Setup& setup, QWidget* parent)
    : TfrmBaseQueryLeftManager(parent), m_setup(setup) {
    setObjectName(setup.objectName);
    setWindowTitle(setup.caption);
    setModuleName(setup.module);
    if (!setup.byBill) setCaptionTable(QStringLiteral("ZLSPINFO"));
    btnView->setVisible(false);
    btnView->setEnabled(false);
    // Shown only when the setup has a print action; PrintRecord also returns at once without one.
    btnPrint->setVisible(setup.printAction.has_value());

    addPeriodList();
    addFilters();

    if (setup.chart) {
        splChart = new QSplitter(Qt::Horizontal, this);
        splChart->setObjectName(QStringLiteral("splChart"));
        splChart->setChildrenCollapsible(false);
        // replaceWidget hands back the layout item that held the grid; it is deleted because the
        // splitter now fills that place, and addWidget below moves the grid into the splitter.
        delete topLayout()->replaceWidget(DBGrid, splChart);
        splChart->addWidget(DBGrid);
        // buildChart parents the chart view to splChart and creates chartView, so it must run
        // after the splitter exists and before chartView is added.
        buildChart();
        splChart->addWidget(chartView);
        // Grid and chart share extra width 3:2, starting at 540 and 250 pixels.
        splChart->setStretchFactor(0, 3);
        splChart->setStretchFactor(1, 2);
        splChart->setSizes({540, 250});
    }

    // Runs last, because the first RefreshRecord needs the filters and updateChart needs the
    // chart.
    openPage();
}

void TfrmBaseSaleReport::openPage() {
    const QDate today = QDate::currentDate();
    // Year pages cover the current year from 1 January to 31 December; day and month pages cover
    // the month that holds today.
    if (m_setup.period == Period::Year) {
        dDate1->setDate(QDate(today.year(), 1, 1));
        dDate2->setDate(QDate(today.year(), 12, 31));
    } else {
        dDate1->setDate(firstDayOf(today));
        dDate2->setDate(lastDayOf(today));
    }
    try {
        RefreshRecord();
        StartPage();
    } catch (const std::exception& e) {
        cl::ShowErrorMsg(QStringLiteral("初始化失败。") + QString::fromUtf8(e.what()));
    }
}

void TfrmBaseSaleReport::addPeriodList() {
    // Day pages have no period list, only the two dates.
    if (m_setup.period == Period::Day) return;
    const bool months = m_setup.period == Period::Month;
    auto* combo = new TComboBox(tsLeft);
    combo->setObjectName(months ? QStringLiteral("cbbMonth") : QStringLiteral("cbbYear"));
    combo->addItems(months ? cl::sales::monthChoices() : cl::sales::yearChoices());
    // Index 0 matches the range openPage sets, so list and dates agree at the start.
    combo->setCurrentIndex(0); // "本月" / "今年"
    combo->setTypingSwallowed(true);
    // textActivated fires only on the user's choice, not on setCurrentIndex above.
    connect(combo, &QComboBox::textActivated, this, [this](const QString& item) { choosePeriod(item); });
    leftLayout()->insertRow(
        2, new QLabel(months ? QStringLiteral("月份选择") : QStringLiteral("年份选择"), tsLeft), combo);
    (months ? cbbMonth : cbbYear) = combo;
}

void TfrmBaseSaleReport::choosePeriod(const QString& item) {
    const QDate today = QDate::currentDate();
    // The month choice also gets the current end date. An item that no rule knows gives no range,
    // and the dates stay as they are.
    const std::optional<cl::sales::DateRange> range =
        m_setup.period == Period::Month ? cl::sales::monthChoiceRange(item, today, dDate2->date())
                                        : cl::sales::yearChoiceRange(item, today);
    if (!range) return;
    dDate1->setDate(range->first);
    dDate2->setDate(range->second);
}

void TfrmBaseSaleReport::addPickerFilter(const QString& name, const QString& caption,
                                         std::function<cl::queries::CodeOrText()> pick, bool choiceOnly) {
    const FilterPair f = addFilter(name, caption, {}, choiceOnly);
    TComboBox* combo = f.combo;
    combo->setOnDropDown([combo, pick = std::move(pick)] {
        cl::queries::CodeOrText chosen;
        try {
            chosen = pick();
        } catch (const cl::db::DbError& e) {
            cl::ShowErrorMsg(e.message());
        }
        // A picker closed without a choice leaves the text as it was.
        if (!chosen.text.isEmpty()) setPicked(combo, chosen.code, chosen.text);
    });
}

void TfrmBaseSaleReport::addFilters() {
    // keysDiscarded makes only the partner and handler filters choice-only; the other filters
    // accept typing.
    const bool keys = m_setup.keysDiscarded;
    addPickerFilter(
        QStringLiteral("Unit"), m_setup.byBill ? QStringLiteral("客户名称") : QStringLiteral("单位名称"),
        [this] {
            cl::pickers::PickedPartner p;
            return TfrmSelectCustom::pick(this, p) ? cl::queries::CodeOrText::picked(p.code, p.name)
                                                   : cl::queries::CodeOrText();
        },
        keys);
    addPickerFilter(
        QStringLiteral("Man"), QStringLiteral("经手人"),
        [this] {
            QString code, name;
            return TfrmSelectEmp::pick(this, code, name) ? name : QString();
        },
        keys);
    // Whole-bill pages get only the partner, handler and audit filters.
    if (!m_setup.byBill) {
        addPickerFilter(
            QStringLiteral("MoneyType"), QStringLiteral("结算方式"),
            [this] { return TfrmGroup::Pick(this, int(cl::TypeKind::Settlement)); }, false);
        addPickerFilter(
            QStringLiteral("ShType"), QStringLiteral("出库类型"),
            [this] { return TfrmGroup::Pick(this, int(cl::TypeKind::OutboundType)); }, false);
        using Field = QString cl::pickers::PickedProduct::*;
        // Each product filter opens the same product window with "CK" and keeps one member of the
        // chosen product.
        const struct {
            const char* name;
            const char* caption;
            Field field;
        } products[] = {{"SpCode", "货品编码", &cl::pickers::PickedProduct::code},
                        {"SpName", "货品名称", &cl::pickers::PickedProduct::name},
                        {"SpKg", "货品规格", &cl::pickers::PickedProduct::model},
                        {"PinPai", "品牌名称", &cl::pickers::PickedProduct::brand},
                        {"Color", "颜色名称", &cl::pickers::PickedProduct::color},
                        {"Sn", "条形码", &cl::pickers::PickedProduct::barcode}};
        for (const auto& p : products) {
            // The member pointer is copied so the lambda captures it by value.
            const Field field = p.field;
            addPickerFilter(
                QLatin1String(p.name), QString::fromUtf8(p.caption),
                [this, field] {
                    const cl::ProductPick pick = TfrmSelectSp::pick(this, QStringLiteral("CK"), QString());
                    if (!pick.chosen) return cl::queries::CodeOrText();
                    // A chosen name stands for the product itself (matched by its code).
                    const QString text = (pick.current.*field).trimmed();
                    return field == &cl::pickers::PickedProduct::name
                               ? cl::queries::CodeOrText::picked(pick.current.code, text)
                               : cl::queries::CodeOrText(text);
                },
                false);
        }
        filter(QStringLiteral("SpKg")).combo->setObjectName(QStringLiteral("cbbkg"));

        // The class: only a picked class counts, kept as its ID; typing is discarded.
        const FilterPair cls = addFilter(QStringLiteral("Class"), QStringLiteral("商品类别"), {}, true);
        TComboBox* combo = cls.combo;
        combo->setOnDropDown([this, combo] {
            const QString chosen = TfrmClassSelect::Pick(this, QStringLiteral("ZlSpClass"));
            if (chosen.isEmpty()) return;
            m_classText = chosen;
            m_classId = cl::sales::classIdOf(chosen);
            combo->setEditText(chosen);
        });
        // Editing the text away from the picked one drops the ID. After picking "12)螺丝" the ID is
        // 12; typing over it resets the ID, and currentFilter then passes an empty class.
        connect(combo, &QComboBox::editTextChanged, this, [this](const QString& text) {
            if (text != m_classText) m_classId.reset();
        });
    }
    const FilterPair sh = addFilter(QStringLiteral("Sh"), QStringLiteral("审核状态"), {}, true);
    sh.combo->addItems(cl::sales::AuditChoices);
    // No audit state is chosen at first, and the box starts blank.
    sh.combo->setCurrentIndex(-1);
    sh.combo->setEditText(QString());
}

cl::sales::SalesFilter TfrmBaseSaleReport::currentFilter() const {
    cl::sales::SalesFilter f;
    f.from = dDate1->date();
    f.to = dDate2->date();
    f.partner = filterPick(QStringLiteral("Unit"));
    f.handler = filterText(QStringLiteral("Man"));
    if (!m_setup.byBill) {
        f.moneyType = filterText(QStringLiteral("MoneyType"));
        f.outType = filterText(QStringLiteral("ShType"));
        f.spCode = filterText(QStringLiteral("SpCode"));
        f.spName = filterPick(QStringLiteral("SpName"));
        f.spKg = filterText(QStringLiteral("SpKg"));
        f.spPinPai = filterText(QStringLiteral("PinPai"));
        f.spColor = filterText(QStringLiteral("Color"));
        f.spSn = filterText(QStringLiteral("Sn"));
        // The ID is only passed on while the class box has text, so a cleared box means no class
        // filter.
        if (!filterText(QStringLiteral("Class")).isEmpty()) f.classId = m_classId;
    }
    f.audited = cl::sales::auditedChoice(filterText(QStringLiteral("Sh")));
    // Totals are only used by product pages, and only when the connection reports them usable.
    f.fromTotals = !m_setup.byBill && cl::totals::usable(cl::dm().conn());
    return f;
}

void TfrmBaseSaleReport::RefreshRecord() {
    const cl::sales::SalesFilter f = currentFilter();
    const cl::db::Select query = m_setup.byBill ? cl::sales::billSalesQuery(m_setup.period, f)
                                                : cl::sales::productSalesQuery(m_setup.period, f);
    bool loaded = false;
    {
        WaitCursor wait;
        loaded = OpenQuery(query, m_setup.errorPrefix);
    }
    updateChart(loaded);
}

void TfrmBaseSaleReport::PrintRecord() {
    if (!m_setup.printAction) return;
    if (const cl::PageRegistry::Action print = cl::PageRegistry::instance().action(*m_setup.printAction)) {
        print(this);
        return;
    }
    cl::ShowErrorMsg(cl::PageRegistry::openFailedText(cl::PageRegistry::notAvailableReason()));
}

QString TfrmBaseSaleReport::chartColumn() const {
    // The amount the bars show: the bill total on whole-bill pages, the product total on product
    // pages.
    return m_setup.byBill ? QStringLiteral("BILLMONEY") : QStringLiteral("SPMONEY");
}

void TfrmBaseSaleReport::InitGridColumns(cl::DataGrid* grid) {
    cl::DataGridModel* m = grid->dataModel();
    // Fields the statement lacks are skipped. Summed columns also get the money format.
    const auto column = [&](const char* field, const QString& title, bool sum) {
        const int c = m->columnOf(QLatin1String(field));
        if (c < 0) return;
        grid->setCaption(QLatin1String(field), title);
        if (sum) {
            m->setFooter(c, cl::FooterKind::Sum);
            m->setColumnKind(c, cl::GridValueKind::Money);
        }
    };
    column("DDATE", m_setup.dateTitle, false);
    if (m_setup.byBill) {
        column("BILLMONEY", QStringLiteral("单据总金额"), true);
        column("YHMONEY", QStringLiteral("优惠总金额"), true);
        column("YSMONEY", QStringLiteral("应收总金额"), true);
        column("GETEDMONEY", QStringLiteral("已收总金额"), true);
        return;
    }
    column("SPCODE", QStringLiteral("商品编码"), false);
    column("SPNAME", QStringLiteral("商品名称"), false);
    column("SPKG", QStringLiteral("规格型号"), false);
    column("SPDW", QStringLiteral("计量单位"), false);
    column("SPPINPAI", QStringLiteral("品牌名称"), false);
    column("SPCOLOR", QStringLiteral("颜色名称"), false);
    column("SPSN", QStringLiteral("条形码"), false);
    // The quantity shows with the amount format too.
    column("SPQTY", m_setup.qtyTitle, true);
    column("SPMONEY", QStringLiteral("商品总金额"), true);
}

void TfrmBaseSaleReport::buildChart() {
    m_chart = new QChart;
    m_chart->legend()->hide();
    m_chart->setMargins(QMargins(2, 2, 2, 2));
    m_chart->setBackgroundRoundness(0);
    m_set = new QBarSet(m_setup.byBill ? QStringLiteral("单据总金额") : QStringLiteral("商品总金额"));
    m_series = new QHorizontalBarSeries;
    m_series->setObjectName(QStringLiteral("barSeries"));
    // Each bar fills 0.7 of its category band.
    m_series->setBarWidth(0.7);
    m_series->append(m_set);
    m_chart->addSeries(m_series);
    m_periods = new QBarCategoryAxis;
    m_periods->setTruncateLabels(false);
    QFont small = m_periods->labelsFont();
    small.setPointSize(8);
    m_periods->setLabelsFont(small);
    m_chart->addAxis(m_periods, Qt::AlignLeft);
    m_series->attachAxis(m_periods);
    m_amounts = new QValueAxis;
    m_amounts->setTickCount(4);
    // Whole numbers on the amount axis; the exact amount shows in the hover tip.
    m_amounts->setLabelFormat(QStringLiteral("%.0f"));
    m_amounts->setLabelsFont(small);
    m_chart->addAxis(m_amounts, Qt::AlignBottom);
    m_series->attachAxis(m_amounts);
    connect(m_set, &QBarSet::hovered, this, [this](bool on, int index) {
        // The bars run last period first (see updateChart).
        const int i = int(m_bars.labels.size()) - 1 - index;
        if (!on || i < 0 || i >= m_bars.labels.size()) {
            QToolTip::hideText();
            return;
        }
        QToolTip::showText(QCursor::pos(),
                           m_bars.labels.at(i) + QStringLiteral("：") + moneyText(m_bars.values.at(i)));
    });
    chartView = new QChartView(m_chart, splChart);
    chartView->setObjectName(QStringLiteral("chartView"));
    chartView->setRenderHint(QPainter::Antialiasing);
    chartView->setMinimumWidth(220);
}

void TfrmBaseSaleReport::updateChart(bool loaded) {
    // Pages without a chart have no m_chart and stop here.
    if (!m_chart) return;
    // Cleared first, so a failed load or a closed grid shows an empty chart rather than old bars.
    m_bars = {};
    if (loaded && DBGrid->isOpen()) {
        cl::DataGridModel* m = DBGrid->dataModel();
        // Fetches every row, so the bars cover the whole result and not only the rows fetched so
        // far.
        m->fetchAll();
        QVector<cl::sales::PeriodAmount> rows;
        rows.reserve(m->rowCount());
        const int period = m->columnOf(QStringLiteral("DDATE"));
        const int amount = m->columnOf(chartColumn());
        // If either column is missing, rows stays empty and chartBars receives no rows.
        if (period >= 0 && amount >= 0)
            for (int r = 0; r < m->rowCount(); ++r)
                rows.append({m->value(r, period), m->value(r, amount)});
        m_bars = cl::sales::chartBars(rows, m_setup.period, dDate1->date(), dDate2->date());
    }

    m_set->remove(0, m_set->count());
    m_periods->clear();
    // Empty chart: plain title without a total, a 0..1 axis and a slightly wider right margin.
    if (m_bars.labels.isEmpty()) {
        m_chart->setTitle(m_set->label());
        m_amounts->setRange(0, 1);
        m_chart->setMargins(QMargins(2, 2, 8, 2));
        return;
    }
    m_chart->setTitle(m_set->label() + QStringLiteral("（") + periodWord(m_bars.period) +
                      QStringLiteral("）  合计 ") + moneyText(m_bars.total()));
    // Horizontal bars are laid out from the bottom up: the periods go in last first, so that the
    // first period is drawn at the top.
    QStringList labels;
    QList<qreal> values;
    // Both bounds start at 0, so zero is always on the axis: amounts 300 and 500 give 0..500, and
    // −200 alone gives −200..0.
    double low = 0, high = 0;
    for (int i = int(m_bars.labels.size()) - 1; i >= 0; --i) {
        const double x = m_bars.values.at(i).toDouble();
        labels << m_bars.labels.at(i);
        values << x;
        low = qMin(low, x);
        high = qMax(high, x);
    }
    m_periods->append(labels);
    m_set->append(values);
    // With all amounts zero, low equals high, and low + 1 keeps the range from collapsing: 0..1.
    m_amounts->setRange(low, high > low ? high : low + 1);
    m_amounts->applyNiceNumbers();
    // The amount labels are centred on their ticks, the last one on the plot's right edge: the
    // right margin leaves room for its right half (else "1000" is cut to "10").
    const QFontMetrics metrics(m_amounts->labelsFont());
    // Half the width of the largest label plus 4 pixels, at least 2, once applyNiceNumbers has
    // fixed the maximum.
    const int half = metrics.horizontalAdvance(QString::number(m_amounts->max(), 'f', 0)) / 2 + 4;
    m_chart->setMargins(QMargins(2, 2, qMax(2, half), 2));
}
