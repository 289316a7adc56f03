/*
 * Builds the shared query page and wires it. The constructor lays out a tool bar, a body row
 * holding the result grid and the More menu. It routes every button and menu handler through
 * guarded, so a database or decimal failure becomes an error box. View, export and print first
 * check hasRows and warn on an empty grid; refresh calls RefreshRecord directly. The three page
 * operations are empty here. A page's first-screen columns are moved left by placeFirstScreen
 * during column setup. startPageWithFirstScreen sizes them after StartPage, but only when no saved
 * layout file existed beforehand.
 */
#include "app/queries/UnitBaseQueryManager.h"

#include "app/forms/base/GridSupport.h"
#include "app/forms/base/ToolBarHelpers.h"
#include "app/forms/base/Unit_SetColVisible.h"
#include "core/Decimal.h"
#include "core/Prompter.h"
#include "data/driver/FbDatabase.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

TfrmBaseQueryManager::TfrmBaseQueryManager(QWidget* parent) : TfrmBaseManager(parent) {
    const cl::PageToolBar tools = cl::makePageToolBar(this);
    QVBoxLayout* root = tools.root;
    ttBar = tools.bar;
    m_toolLayout = tools.buttons;
    btnView = makeToolButton(ttBar, "btnView", QStringLiteral("      查看      "),
                             QStyle::SP_FileDialogContentsView);
    btnRefresh =
        makeToolButton(ttBar, "btnRefresh", QStringLiteral("      刷新      "), QStyle::SP_BrowserReload);
    btnExcel = makeToolButton(ttBar, "btnExcel", QStringLiteral("导出"), QStyle::SP_DialogSaveButton);
    btnPrint = makeToolButton(ttBar, "btnPrint", QStringLiteral("打印"), QStyle::SP_FileDialogListView);
    btnSet = makeToolButton(ttBar, "btnSet", QStringLiteral("更多"), QStyle::SP_FileDialogInfoView);
    btnClose = makeToolButton(ttBar, "btnClose", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);
    // The loop's order is the buttons' order on the bar.
    for (QToolButton* b : {btnView, btnRefresh, btnExcel, btnPrint, btnSet, btnClose})
        m_toolLayout->addWidget(b);
    // The stretch must stay the last item: addToolButton inserts at count() - 1, just before it,
    // so pages' extra buttons follow "退出" and everything stays left-aligned.
    m_toolLayout->addStretch();

    auto* bodyWidget = new QWidget(this);
    // m_body is the row behind bodyLayout(): panels a page adds there sit beside gridArea, which
    // takes the remaining width through its stretch factor 1.
    m_body = new QHBoxLayout(bodyWidget);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(2);
    auto* gridArea = new QWidget(bodyWidget);
    m_top = new QVBoxLayout(gridArea);
    m_top->setContentsMargins(0, 0, 0, 0);
    m_top->setSpacing(2);
    DBGrid = new cl::DataGrid(gridArea);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setFooterVisible(true);
    DBGrid->setAlternateColor(cl::DataGrid::defaultAlternateColor());
    // Stretch 1 lets the grid take the height left over by rows a page adds to m_top
    // (topLayout()).
    m_top->addWidget(DBGrid, 1);
    m_body->addWidget(gridArea, 1);
    root->addWidget(bodyWidget, 1);
    setMainGrid(DBGrid);
    applyFontSize(DBGrid);

    const cl::MoreMenuItems more = cl::makeMoreMenu(this, "N1", btnSet);
    MoreMenu = more.menu;
    N1 = more.columns;
    mmDefault = more.defaults;
    // The menu actions go through guarded like the buttons; only btnClose below is connected
    // without it.
    connect(N1, &QAction::triggered, this, [this] { guarded([this] { N1Click(); }); });
    connect(mmDefault, &QAction::triggered, this, [this] { guarded([this] { mmDefaultClick(); }); });

    connect(btnView, &QToolButton::clicked, this, [this] { guarded([this] { btnViewClick(); }); });
    connect(btnRefresh, &QToolButton::clicked, this, [this] { guarded([this] { btnRefreshClick(); }); });
    connect(btnExcel, &QToolButton::clicked, this, [this] { guarded([this] { btnExcelClick(); }); });
    connect(btnPrint, &QToolButton::clicked, this, [this] { guarded([this] { btnPrintClick(); }); });
    connect(btnClose, &QToolButton::clicked, this, &QWidget::close);
    // A double click does nothing while btnView is disabled, so pages that disable the view button
    // also lose the double-click action.
    connect(DBGrid, &QAbstractItemView::doubleClicked, this, [this] {
        if (btnView->isEnabled()) guarded([this] { btnViewClick(); });
    });
}

void TfrmBaseQueryManager::ViewRecord() {}
void TfrmBaseQueryManager::RefreshRecord() {}
void TfrmBaseQueryManager::PrintRecord() {}

bool TfrmBaseQueryManager::hasRows() const {
    // The row count is only asked for once the grid reports an open dataset.
    return DBGrid->isOpen() && DBGrid->dataModel()->rowCount() > 0;
}

void TfrmBaseQueryManager::btnViewClick() {
    if (!hasRows()) {
        cl::ShowWarnMsg(QStringLiteral("没有数据可查看。"));
        return;
    }
    ViewRecord();
}

void TfrmBaseQueryManager::btnRefreshClick() {
    RefreshRecord();
}

void TfrmBaseQueryManager::btnExcelClick() {
    if (!hasRows()) {
        cl::ShowWarnMsg(QStringLiteral("没有数据可导出。"));
        return;
    }
    ToExcel(DBGrid, exportSheetName());
}

void TfrmBaseQueryManager::btnPrintClick() {
    if (!hasRows()) {
        cl::ShowWarnMsg(QStringLiteral("没有数据可打印。"));
        return;
    }
    PrintRecord();
}

void TfrmBaseQueryManager::N1Click() {
    TfrmSetCol::ShowMe(DBGrid, captionTable(), layoutName(), false, this);
}

void TfrmBaseQueryManager::mmDefaultClick() {
    RestoreDefaultWidths(DBGrid);
}

void TfrmBaseQueryManager::placeFirstScreen(cl::DataGrid* grid) const {
    // position advances only for fields found in the grid. For example, with first screen A, B, C
    // and B absent, A moves to 0 and C to 1, leaving no gap.
    int position = 0;
    for (const FirstScreenColumn& c : m_firstScreen) {
        const int column = grid->columnOf(QLatin1String(c.field));
        if (column >= 0) grid->moveColumnTo(column, position++);
    }
}

void TfrmBaseQueryManager::startPageWithFirstScreen() {
    // Whether a saved layout exists is decided before StartPage runs. Without a data module the
    // path stays empty and the page counts as having no saved layout.
    const QString layout = cl::hasDm() ? cl::GridLayoutFile(cl::dm(), layoutName()) : QString();
    const bool saved = !layout.isEmpty() && QFileInfo::exists(layout);
    StartPage();
    // Widths are left alone when a saved layout existed, when the grid did not open, or when the
    // page set no first screen.
    if (saved || !DBGrid->isOpen() || m_firstScreen.isEmpty()) return;
    QVector<int> first;
    for (const FirstScreenColumn& c : m_firstScreen) {
        const int column = DBGrid->columnOf(QLatin1String(c.field));
        if (column < 0) continue;
        // A hidden first-screen column is still recorded, so the cap below never applies to it;
        // only visible ones get their first-screen width here.
        first << column;
        if (DBGrid->isColumnVisible(column))
            DBGrid->setColumnWidth(column, DBGrid->widthWithSample(column, c.width));
    }
    // Only visible columns outside the first screen that are wider than OtherColumnsWidth are
    // narrowed. A 240-wide column becomes widthWithSample(column, 150); a 100-wide one keeps its
    // width.
    for (int column = 0; column < DBGrid->dataModel()->columnCount(); ++column)
        if (!first.contains(column) && DBGrid->isColumnVisible(column) &&
            DBGrid->columnWidth(column) > OtherColumnsWidth)
            DBGrid->setColumnWidth(column, DBGrid->widthWithSample(column, OtherColumnsWidth));
}

void TfrmBaseQueryManager::addToolButton(QToolButton* button) {
    m_toolLayout->insertWidget(m_toolLayout->count() - 1, button);
}

void TfrmBaseQueryManager::guarded(const std::function<void()>& work) {
    // Only DbError and DecimalError are caught; any other exception leaves the handler.
    try {
        work();
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(e.message());
    } catch (const cl::DecimalError& e) {
        cl::ShowErrorMsg(QString::fromUtf8(e.what()));
    }
}
