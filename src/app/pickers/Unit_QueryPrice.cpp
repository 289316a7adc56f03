/*
 * The recent-price tool window. init stores the bill kind, the product code and the partner code,
 * then runs the first query. btnQueryClick lists the recentPrices rows for the period dtp1..dtp2,
 * titles the columns, fits them and makes the first row current. btnSelectClick turns the current
 * row's SPPRICE into plain decimal text in FstrPrice and accepts the window. pick wraps all of
 * this in one modal call and returns FstrPrice.
 */
#include "app/pickers/Unit_QueryPrice.h"
#include "app/forms/base/ListChoice.h"
#include "app/pickers/PickerGrid.h"

#include "app/forms/base/GridSupport.h"
#include "core/Common.h"
#include "core/Prompter.h"
#include "data/UnitDm.h"
#include "ui/DataGrid.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmQueryPrice::TfrmQueryPrice(QWidget* parent) : TfrmBase(parent) {
    setObjectName(QStringLiteral("frmQueryPrice"));
    setWindowTitle(QStringLiteral("近期价格比较"));
    // A tool window without the context-help button.
    setWindowFlags((windowFlags() | Qt::Tool) & ~Qt::WindowContextHelpButtonHint);
    // Enter does not walk the controls, so it reaches the grid's choice and the buttons' own
    // handling.
    setEnterMovesFocus(false);

    auto* root = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* lbFrom = new QLabel(QStringLiteral("从"), this);
    auto* lbTo = new QLabel(QStringLiteral("至"), this);
    dtp1 = new QDateEdit(this);
    dtp1->setObjectName(QStringLiteral("dtp1"));
    dtp2 = new QDateEdit(this);
    dtp2->setObjectName(QStringLiteral("dtp2"));
    for (QDateEdit* d : {dtp1, dtp2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    btnQuery = new QPushButton(QStringLiteral("查询"), this);
    btnQuery->setObjectName(QStringLiteral("btnQuery"));
    btnSelect = new QPushButton(QStringLiteral("选择价格"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    // Without auto-default, Enter in a date box does not silently press "查询" or "选择价格".
    for (QPushButton* b : {btnQuery, btnSelect})
        b->setAutoDefault(false);
    for (QWidget* w : std::initializer_list<QWidget*>{lbFrom, dtp1, lbTo, dtp2, btnQuery, btnSelect})
        bar->addWidget(w);
    bar->addStretch();
    root->addLayout(bar);
    DBGrid = new cl::DataGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    root->addWidget(DBGrid, 1);
    resize(520, 360);

    // The period starts as the whole current month: from the 1st through the month's last day. In
    // a 30-day month that is day 1 to day 30.
    const QDate today = QDate::currentDate();
    dtp1->setDate(QDate(today.year(), today.month(), 1));
    dtp2->setDate(cl::LastDayOfMonth(today));

    connect(btnQuery, &QPushButton::clicked, this, [this] { btnQueryClick(); });
    connect(btnSelect, &QPushButton::clicked, this, [this] { btnSelectClick(); });
    // A double click and the list-choice helper both lead to btnSelectClick, so every way of
    // choosing takes the same path and the same empty-list check.
    connect(DBGrid, &QAbstractItemView::doubleClicked, this, [this] { btnSelectClick(); });
    cl::chooseFromList(DBGrid, [this] { btnSelectClick(); });
}

void TfrmQueryPrice::init(const QString& billType, const QString& spCode, const QString& cusCode) {
    m_billType = billType;
    m_spCode = spCode;
    m_cusCode = cusCode;
    btnQueryClick();
}

// On a database error the notice is shown and false is returned before any captions or column
// fitting. On success the raw field names get their titles.
bool TfrmQueryPrice::btnQueryClick() {
    try {
        cl::loadQuery(cl::dm(), DBGrid,
                      cl::pickers::recentPrices(m_billType, m_spCode, m_cusCode, dtp1->date(), dtp2->date()));
    } catch (const cl::db::DbError& e) {
        cl::ShowNotice(QStringLiteral("查询近期价格失败：") + e.message());
        return false;
    }
    DBGrid->setCaption(QStringLiteral("BILLCODE"), QStringLiteral("单据编号"));
    DBGrid->setCaption(QStringLiteral("DDATE"), QStringLiteral("业务日期"));
    DBGrid->setCaption(QStringLiteral("BILLMAN"), QStringLiteral("经手人"));
    DBGrid->setCaption(QStringLiteral("SPPRICE"), QStringLiteral("单价"));
    // Columns are fitted again after every query, with no saved layout, so each new period's
    // values stay readable.
    cl::fitPickerColumns(DBGrid);
    if (DBGrid->dataModel()->rowCount() > 0) DBGrid->setCurrentIndex(DBGrid->model()->index(0, 0));
    return true;
}

// When there is nothing to choose, only a notice is shown; the window stays open and FstrPrice
// keeps its value.
void TfrmQueryPrice::btnSelectClick() {
    if (!DBGrid->isOpen() || DBGrid->dataModel()->rowCount() == 0) {
        cl::ShowNotice(QStringLiteral("没有数据可选择。"));
        return;
    }
    // With no current row, which currentRow reports as -1, the first row's price is taken.
    const int row = std::max(0, DBGrid->currentRow());
    const QVariant price = DBGrid->dataModel()->value(row, QStringLiteral("SPPRICE"));
    // A NULL price gives an empty result, which the caller cannot tell apart from no choice at
    // all.
    FstrPrice = price.isNull() ? QString() : cl::pickers::plainDecimal(cl::Decimal::fromVariant(price));
    DBGrid->closeDataSet();
    accept();
}

// The window lives on the stack. init queries before the window is shown, so it opens already
// listing. FstrPrice stays empty unless btnSelectClick set it.
QString TfrmQueryPrice::pick(QWidget* parent, const QString& billType, const QString& spCode,
                             const QString& cusCode) {
    TfrmQueryPrice frm(parent);
    frm.init(billType, spCode, cusCode);
    frm.ShowModal();
    return frm.FstrPrice;
}
