/*
 * Builds the home-page widget: a four-tab QTabWidget of picture buttons, drop-down menus and a
 * report list, each tagged with the name of a main-menu entry. Every click ends in runEntry. It
 * asks the lookup callback for the QAction of that name, refuses missing or disabled entries with
 * a message, and otherwise triggers the action. For the day, month and year sale reports it opens
 * popSale instead, whose two actions run the by-bill or by-product entry of the report remembered
 * in m_saleEntry. The starting tab comes from iDefaultUI when a data module exists, and close
 * requests are ignored.
 */
#include "app/shell/Unit_UI.h"

#include "app/forms/base/PageRegistry.h"
#include "core/Prompter.h"
#include "data/UnitDm.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor BaseColour(0x2E, 0x7D, 0x32);   // master data
const QColor StockColour(0x15, 0x65, 0xC0);  // bills and stock
const QColor QueryColour(0xEF, 0x6C, 0x00);  // queries and statistics
const QColor SystemColour(0x5E, 0x35, 0xB1); // administration

// A rounded tile with one character: the buttons' pictures.
QIcon tileIcon(QChar glyph, const QColor& colour) {
    // Draws a 48-pixel tile: a square inset by 2 pixels with 10-pixel rounded corners, shaded from
    // 25 percent lighter at the top to the given colour at the bottom, with the glyph centred on
    // it in 24-pixel bold white.
    const int size = 48;
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(2, 2, size - 4, size - 4), 10, 10);
    QLinearGradient fill(0, 0, 0, size);
    fill.setColorAt(0, colour.lighter(125));
    fill.setColorAt(1, colour);
    p.fillPath(path, fill);
    QFont f = p.font();
    f.setPixelSize(24);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString(glyph));
    return QIcon(pm);
}

} // namespace

// One button's table row: object name, UTF-8 caption and glyph, menu entry name (empty for buttons
// that only open a drop-down), and a pointer to one of the file's colour constants.
struct TfrmUI::ButtonDef {
    const char* name;
    const char* caption;
    const char* entry;
    const char* glyph;
    const QColor* colour;
};

namespace {

// The report list of the stock tab, by row: caption and menu entry.
struct ReportRow {
    const char* caption;
    const char* entry;
};
// The row order is the list order: runReportRow maps a clicked row index back into this array, so
// the list built in buildStock and this table stay in step.
const ReportRow ReportRows[] = {
    {"入库单明细报表", "mmCKJHDetail"},
    {"出库单明细报表", "mmSXCHDetail"},
    {"入库单统计报表", "mmCKCount"},
    {"出库单统计报表", "mmXSCount"},
    {"商品利润明细报表", "mmSpLR"},
    {"整张出库单利润表", "mmBillLR"},
    {"每日商品出库统计", "mmDaySaleReport"},
    {"每月商品出库统计", "mmMonthSaleReport"},
    {"年终商品出库统计", "mmYearSaleReport"},
    {"按往来单位统计出库报表", "mmkhsum"},
    {"按经手人统计出库报表", "mmEmpSum"},
    {"应收款项统计报表", "mmYs"},
    {"应付款项统计报表", "mmYf"},
    {"库存出入明细报表", "mmJXCDetail"},
    {"库存进出汇总报表", "mmJXCSUM"},
    {"往来单位出入明细表", "mmInOutDetailByUnit"},
    {"库存盘点明细报表", "mmKCPDDetail"},
    {"仓库调货明细报表", "mmCKDBDetail"},
};

// The period reports: their entry and the entries of their two kinds (whole bill, by product).
struct PeriodReport {
    const char* entry;
    const char* byBill;
    const char* byProduct;
};
// runEntry never triggers the action of a period-report entry itself; it opens popSale, whose
// actions run the by-bill or by-product entry named in the matching row.
const PeriodReport PeriodReports[] = {
    {"mmDaySaleReport", "N5", "N6"},
    {"mmMonthSaleReport", "N10", "N13"},
    {"mmYearSaleReport", "N19", "N21"},
};

// Matches case-insensitively, so "mmdaysalereport" finds the daily row. It returns null for every
// other name, which runEntry treats as an ordinary entry.
const PeriodReport* periodReport(const QString& entry) {
    for (const PeriodReport& p : PeriodReports)
        if (entry.compare(QLatin1String(p.entry), Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

QGroupBox* group(const QString& title) {
    // The box has no parent until a layout adds it, which reparents it into the page.
    auto* box = new QGroupBox(title);
    box->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; }"));
    return box;
}

} // namespace

TfrmUI::TfrmUI(EntryLookup lookup, QWidget* parent) : QWidget(parent), m_lookup(std::move(lookup)) {
    setObjectName(QStringLiteral("frmUI"));
    setWindowTitle(QStringLiteral("软件首页"));
    // Flat buttons whose captions turn red under the mouse.
    setStyleSheet(
        QStringLiteral("QToolButton { border: 1px solid transparent; border-radius: 6px; padding: 4px; }"
                       "QToolButton:hover { color: #FF0000; background: #F3F6FA; border-color: #D5DEE8; }"
                       "QToolButton#lbHelp { color: #1565C0; text-decoration: underline; }"
                       "QToolButton#lbHelp:hover { color: #FF0000; background: transparent; "
                       "border-color: transparent; }"));

    // The tab order fixes the indices that tabForSetting returns: 0 快速入门, 1 基础信息, 2 库存管理, 3 系统管理.
    pcUI = new QTabWidget(this);
    pcUI->setObjectName(QStringLiteral("pcUI"));
    pcUI->addTab(buildQuickStart(), QStringLiteral("快速入门"));
    pcUI->addTab(buildBaseInfo(), QStringLiteral("基础信息"));
    pcUI->addTab(buildStock(), QStringLiteral("库存管理"));
    pcUI->addTab(buildSystem(), QStringLiteral("系统管理"));

    // One menu serves all three period reports. Its actions read m_saleEntry when triggered, so
    // they run the kind belonging to whichever report opened the menu last.
    popSale = new QMenu(this);
    popSale->setObjectName(QStringLiteral("popSale"));
    const auto addKind = [this](const QString& objectName, const QString& caption, bool byBill) {
        QAction* a = popSale->addAction(caption);
        a->setObjectName(objectName);
        connect(a, &QAction::triggered, this, [this, byBill] {
            // When m_saleEntry is not a period report, for example still empty before any popup,
            // the action does nothing.
            if (const PeriodReport* p = periodReport(m_saleEntry))
                runEntry(QLatin1String(byBill ? p->byBill : p->byProduct));
        });
    };
    addKind(QStringLiteral("popSaleByBill"), QStringLiteral("按整单统计"), true);
    addKind(QStringLiteral("popSaleByProduct"), QStringLiteral("按商品统计"), false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(pcUI);

    // Without a data module the tab at index 1 is shown, the same fallback tabForSetting uses.
    const int setting = cl::hasDm() ? cl::dm().settings().iDefaultUI : 1;
    pcUI->setCurrentIndex(tabForSetting(setting));
}

QString TfrmUI::refusalText() {
    return QStringLiteral("没有该功能的操作权限，请在系统管理-操作员选项分配操作权限。");
}

int TfrmUI::tabForSetting(int iDefaultUI) {
    // Any value outside 0..3, for example -1 or 7, selects tab 1.
    return iDefaultUI >= 0 && iDefaultUI <= 3 ? iDefaultUI : 1;
}

bool TfrmUI::runEntry(const QString& name) {
    // A missing lookup callback counts as a missing entry. The function returns true only when an
    // enabled entry was triggered or its sale popup was opened.
    QAction* entry = m_lookup ? m_lookup(name) : nullptr;
    if (!entry) {
        cl::ShowErrorMsg(cl::PageRegistry::openFailedText(cl::PageRegistry::notAvailableReason()));
        return false;
    }
    // A disabled action is answered with refusalText instead of being triggered; the enabled check
    // also comes before the sale popup.
    if (!entry->isEnabled()) {
        cl::ShowErrorMsg(refusalText(), QStringLiteral("错误提示"));
        return false;
    }
    if (periodReport(name))
        showSalePopup(name);
    else
        entry->trigger();
    return true;
}

void TfrmUI::runReportRow(int row) {
    // Ignores rows outside the table, such as the -1 that row() returns for an item not in the
    // list.
    if (row < 0 || row >= int(std::size(ReportRows))) return;
    runEntry(QLatin1String(ReportRows[row].entry));
}

void TfrmUI::showSalePopup(const QString& entry) {
    // Stored before the menu opens so that popSale's actions can find the report.
    m_saleEntry = entry;
    popSale->popup(QCursor::pos());
}

void TfrmUI::closeEvent(QCloseEvent* event) {
    // The home page stays as long as the main window.
    event->ignore();
}

QToolButton* TfrmUI::addButton(QWidget* owner, const ButtonDef& def) {
    // Caption and glyph are decoded as UTF-8 and the entry as Latin-1. The entry is also stored as
    // the menuEntry property.
    const QString entry = QLatin1String(def.entry);
    auto* b = new QToolButton(owner);
    b->setObjectName(QLatin1String(def.name));
    b->setText(QString::fromUtf8(def.caption));
    b->setIcon(tileIcon(QString::fromUtf8(def.glyph).at(0), *def.colour));
    b->setIconSize(QSize(48, 48));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setFixedSize(128, 92);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoRaise(true);
    b->setProperty("menuEntry", entry);
    // Only a non-empty entry gets a click handler; buttons with an empty entry get their drop-down
    // menu from the caller.
    if (!entry.isEmpty()) connect(b, &QToolButton::clicked, this, [this, entry] { runEntry(entry); });
    return b;
}

QGridLayout* TfrmUI::buttonGrid(QWidget* box, std::initializer_list<ButtonDef> defs) {
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(12, 8, 12, 8);
    grid->setSpacing(8);
    int i = 0;
    for (const ButtonDef& d : defs) {
        // Fills three columns row by row: the fifth definition, i = 4, lands at row 1, column 1.
        grid->addWidget(addButton(box, d), i / 3, i % 3);
        ++i;
    }
    return grid;
}

QAction* TfrmUI::addPopupEntry(QMenu* menu, const QString& caption, const QString& entry) {
    QAction* a = menu->addAction(caption);
    // The object name drops the entry's first two characters, so "mmYs" becomes "popYs". An entry
    // listed in several menus gives actions with the same object name.
    a->setObjectName(QStringLiteral("pop") + entry.mid(2));
    a->setProperty("menuEntry", entry);
    connect(a, &QAction::triggered, this, [this, entry] { runEntry(entry); });
    return a;
}

namespace {

QHBoxLayout* buttonRow(QGroupBox* box) {
    // Same margins and spacing as buttonGrid, so single-row groups line up with the grid groups.
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    return row;
}

} // namespace

QWidget* TfrmUI::buildQuickStart() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsQuickStart"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(8);

    const auto addGroup = [&](const QString& title, std::initializer_list<ButtonDef> defs) {
        QGroupBox* box = group(title);
        QHBoxLayout* row = buttonRow(box);
        for (const ButtonDef& d : defs)
            row->addWidget(addButton(box, d));
        // The trailing stretch keeps each group's buttons packed to the left.
        row->addStretch();
        layout->addWidget(box);
    };
    addGroup(QStringLiteral("第1步：建立基础资料"),
             {{"btnQuickSpInfo", "1.录商品资料", "mmSpInfo", "商", &BaseColour},
              {"btnQuickCustom", "2.录往来单位资料", "mmCustom", "客", &BaseColour},
              {"btnQuickEmp", "3.录职员资料", "mmEmp", "员", &BaseColour},
              {"btnQuickCkInfo", "4.仓库设置", "mmCkInfo", "仓", &BaseColour}});
    addGroup(QStringLiteral("第2步：开出入库单据"),
             {{"btnQuickCKJH", "1.录入库单", "mmCKJH", "入", &StockColour},
              {"btnQuickSXCH", "2.录出库单", "mmSXCH", "出", &StockColour}});
    addGroup(QStringLiteral("第3步：查询统计数据"),
             {{"btnQuickViewStock", "查库存数据", "mmViewStock", "存", &QueryColour},
              {"btnQuickYs", "应收款查询", "mmYs", "收", &QueryColour},
              {"btnQuickYf", "应付款查询", "mmYf", "付", &QueryColour},
              {"btnQuickSXCHDetail", "查出库明细", "mmSXCHDetail", "出", &QueryColour},
              {"btnQuickCKJHDetail", "查入库明细", "mmCKJHDetail", "入", &QueryColour},
              {"btnQuickSpLR", "查利润", "mmSpLR", "利", &QueryColour}});

    auto* help = new QToolButton(page);
    // A plain tool button that the widget's style sheet makes look like a link through the object
    // name lbHelp; it runs the help entry through runEntry like the picture buttons.
    help->setObjectName(QStringLiteral("lbHelp"));
    help->setText(QStringLiteral("点这里看详细操作教程"));
    help->setCursor(Qt::PointingHandCursor);
    help->setAutoRaise(true);
    help->setProperty("menuEntry", QStringLiteral("mmHelp"));
    connect(help, &QToolButton::clicked, this, [this] { runEntry(QStringLiteral("mmHelp")); });
    layout->addWidget(help, 0, Qt::AlignLeft);
    layout->addStretch();
    return page;
}

QWidget* TfrmUI::buildBaseInfo() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsBaseInfo"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 10, 16, 10);
    QGroupBox* box = group(QStringLiteral("基础资料"));
    QHBoxLayout* row = buttonRow(box);
    const ButtonDef defs[] = {{"btnBaseSpInfo", "商品管理", "mmSpInfo", "商", &BaseColour},
                              {"btnBaseCustom", "往来单位资料", "mmCustom", "客", &BaseColour},
                              {"btnBaseEmp", "职员资料", "mmEmp", "员", &BaseColour},
                              {"btnBaseCkInfo", "仓库设置", "mmCkInfo", "仓", &BaseColour}};
    for (const ButtonDef& d : defs)
        row->addWidget(addButton(box, d));

    // With an empty entry the button gets no click handler and only opens popType; InstantPopup
    // shows the menu on press without a separate arrow.
    QToolButton* type = addButton(box, {"btnType", "类型设置", "", "类", &BaseColour});
    popType = new QMenu(this);
    popType->setObjectName(QStringLiteral("popType"));
    // ReportRow is reused here simply as a caption and entry pair.
    const ReportRow types[] = {{"商品颜色设置", "mmColor"},     {"品牌名称设置", "mmPinPai"},
                               {"计量单位设置", "mmDW"},        {"规格型号设置", "mmSpKG"},
                               {"结算方式设置", "mmMoneyType"}, {"出库类型设置", "mmOutType"},
                               {"入库类型设置", "mmInType"}};
    for (const ReportRow& t : types)
        addPopupEntry(popType, QString::fromUtf8(t.caption), QLatin1String(t.entry));
    type->setMenu(popType);
    type->setPopupMode(QToolButton::InstantPopup);
    row->addWidget(type);
    row->addStretch();
    layout->addWidget(box);
    layout->addStretch();
    return page;
}

QWidget* TfrmUI::buildStock() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsStock"));
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(16);

    QGroupBox* box = group(QStringLiteral("库存管理"));
    QGridLayout* grid =
        buttonGrid(box, {{"btnStockCKJH", "入库单管理", "mmCKJH", "入", &StockColour},
                         {"btnStockSXCH", "出库单管理", "mmSXCH", "出", &StockColour},
                         {"btnStockCKPD", "仓库盘点单", "mmCKPD", "盘", &StockColour},
                         {"btnStockCKDB", "仓库调货单", "mmCKDB", "调", &StockColour},
                         {"btnStockViewStock", "查看库存", "mmViewStock", "存", &StockColour}});
    // Like btnType, this button has no entry of its own and only opens popQuery.
    QToolButton* query = addButton(box, {"btnQuery", "查询统计", "", "统", &QueryColour});
    popQuery = new QMenu(this);
    popQuery->setObjectName(QStringLiteral("popQuery"));
    addPopupEntry(popQuery, QStringLiteral("商品出入库明细表"), QStringLiteral("mmJXCDetail"));
    addPopupEntry(popQuery, QStringLiteral("往来单位出入明细表"), QStringLiteral("mmInOutDetailByUnit"));
    addPopupEntry(popQuery, QStringLiteral("商品进出存汇总表"), QStringLiteral("mmJXCSUM"));
    addPopupEntry(popQuery, QStringLiteral("商品利润明细"), QStringLiteral("mmSpLR"));
    addPopupEntry(popQuery, QStringLiteral("整张出库单利润"), QStringLiteral("mmBillLR"));
    popQuery->addSeparator();
    QMenu* details = popQuery->addMenu(QStringLiteral("相关明细报表"));
    details->setObjectName(QStringLiteral("popDetails"));
    addPopupEntry(details, QStringLiteral("出库单据明细表"), QStringLiteral("mmSXCHDetail"));
    addPopupEntry(details, QStringLiteral("入库单据明细表"), QStringLiteral("mmCKJHDetail"));
    addPopupEntry(details, QStringLiteral("仓库盘点明细表"), QStringLiteral("mmKCPDDetail"));
    addPopupEntry(details, QStringLiteral("仓库调货明细表"), QStringLiteral("mmCKDBDetail"));
    QMenu* counts = popQuery->addMenu(QStringLiteral("相关统计报表"));
    counts->setObjectName(QStringLiteral("popCounts"));
    const ReportRow countRows[] = {{"应付款项统计", "mmYf"},
                                   {"应收款项统计", "mmYs"},
                                   {"入库单据统计", "mmCKCount"},
                                   {"出库单据统计", "mmXSCount"},
                                   {"每日商品出库统计", "mmDaySaleReport"},
                                   {"每月商品出库统计", "mmMonthSaleReport"},
                                   {"年终商品出库统计", "mmYearSaleReport"},
                                   {"按往来单位统计出库", "mmkhsum"},
                                   {"按经手人统计出库", "mmEmpSum"}};
    for (const ReportRow& r : countRows)
        addPopupEntry(counts, QString::fromUtf8(r.caption), QLatin1String(r.entry));
    query->setMenu(popQuery);
    query->setPopupMode(QToolButton::InstantPopup);
    // Cell (1, 2) is the sixth cell, left free after the five grid buttons. The stretch on row 2
    // and column 3 keeps the buttons packed at the top left.
    grid->addWidget(query, 1, 2);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(3, 1);
    // The stretch factors 3 and 2 share the tab's width between the buttons and the report list.
    layout->addWidget(box, 3);

    QGroupBox* reports = group(QStringLiteral("统计报表"));
    auto* reportsLayout = new QVBoxLayout(reports);
    reportsLayout->setContentsMargins(8, 8, 8, 8);
    lstReport = new QListWidget(reports);
    lstReport->setObjectName(QStringLiteral("lstReport"));
    lstReport->setStyleSheet(QStringLiteral("QListWidget::item { height: 25px; padding-left: 6px; }"
                                            "QListWidget::item:hover { color: #FF0000; }"));
    lstReport->setCursor(Qt::PointingHandCursor);
    lstReport->setUniformItemSizes(true);
    for (const ReportRow& r : ReportRows) {
        auto* item = new QListWidgetItem(QString::fromUtf8(r.caption), lstReport);
        item->setSizeHint(QSize(0, 25));
        // The click handler goes by row index; this stored name is not read by the code here.
        item->setData(Qt::UserRole, QLatin1String(r.entry));
    }
    connect(lstReport, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { runReportRow(lstReport->row(item)); });
    reportsLayout->addWidget(lstReport);
    layout->addWidget(reports, 2);
    return page;
}

QWidget* TfrmUI::buildSystem() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsSystem"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 10, 16, 10);
    QGroupBox* box = group(QStringLiteral("系统管理"));
    // Six buttons fill exactly two rows of three; the stretch on column 3 keeps them to the left.
    QGridLayout* grid = buttonGrid(box, {{"btnSysSysSet", "系统设置", "mmSysSet", "设", &SystemColour},
                                         {"btnSysOperMan", "操作员", "mmOperMan", "员", &SystemColour},
                                         {"btnSysModPas", "修改密码", "mmModPas", "密", &SystemColour},
                                         {"btnSysBackup", "备份数据", "mmBackup", "备", &SystemColour},
                                         {"btnSysRest", "恢复数据", "mmRest", "恢", &SystemColour},
                                         {"btnSysClean", "清除数据", "mmClean", "清", &SystemColour}});
    grid->setColumnStretch(3, 1);
    layout->addWidget(box);
    layout->addStretch();
    return page;
}
