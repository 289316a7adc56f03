/*
 * Builds the list page's frame: the tool bar from the shared page tool bar helper, a horizontal
 * splitter holding the grid area, the grid's pop-up menu and the drop-down more menu. Each pop-up
 * item is created through m_followers and tied to its tool bar button. Buttons and menu items
 * therefore end in the same virtual record operations, which are empty here and overridden by
 * pages. Clicks and most menu actions run through guards that report escaping failures, and only
 * the first showEvent calls FormShow.
 */
#include "app/forms/base/UnitBaseBaseInfoManagerForm.h"

#include "app/forms/base/ToolBarHelpers.h"
#include "app/forms/base/Unit_SetColVisible.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

TfrmBaseBaseInfoManager::TfrmBaseBaseInfoManager(QWidget* parent) : TfrmBaseManager(parent) {
    const cl::PageToolBar tools = cl::makePageToolBar(this);
    QVBoxLayout* root = tools.root;
    ttBar = tools.bar;
    m_toolLayout = tools.buttons;
    btnClass = makeToolButton(ttBar, "btnClass", QStringLiteral(" 分类操作 "), QStyle::SP_DirIcon);
    btnAdd = makeToolButton(ttBar, "btnAdd", QStringLiteral("       新增       "), QStyle::SP_FileIcon);
    btnMod = makeToolButton(ttBar, "btnMod", QStringLiteral("修改"), QStyle::SP_FileDialogDetailedView);
    btnDel = makeToolButton(ttBar, "btnDel", QStringLiteral("删除"), QStyle::SP_TrashIcon);
    btnView = makeToolButton(ttBar, "btnView", QStringLiteral("查看"), QStyle::SP_FileDialogContentsView);
    btnRefresh = makeToolButton(ttBar, "btnRefresh", QStringLiteral("刷新"), QStyle::SP_BrowserReload);
    btnExcel = makeToolButton(ttBar, "btnExcel", QStringLiteral("导出"), QStyle::SP_DialogSaveButton);
    btnPrint = makeToolButton(ttBar, "btnPrint", QStringLiteral("打印"), QStyle::SP_FileDialogListView);
    btnSet = makeToolButton(ttBar, "btnSet", QStringLiteral("更多"), QStyle::SP_FileDialogInfoView);
    btnClose = makeToolButton(ttBar, "btnClose", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);
    // This list sets the tool bar order; the stretch after it keeps the buttons packed to the
    // left.
    for (QToolButton* b :
         {btnClass, btnAdd, btnMod, btnDel, btnView, btnRefresh, btnExcel, btnPrint, btnSet, btnClose})
        m_toolLayout->addWidget(b);
    m_toolLayout->addStretch();
    // Because menu items follow their buttons, N4 stays inert until a page shows btnView.
    btnView->setVisible(false);
    btnPrint->setVisible(false);
    // btnPrint is both hidden and disabled, so a page must do both to make it, and N7, usable.
    btnPrint->setEnabled(false);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* panelLayout = new QHBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    m_splMain = new QSplitter(Qt::Horizontal, Panel1);
    m_splMain->setObjectName(QStringLiteral("splMain"));
    m_splMain->setChildrenCollapsible(false);
    panelLayout->addWidget(m_splMain);
    // The grid area starts as the splitter's only widget; addLeftPane later inserts before it,
    // making it index 1.
    m_gridArea = new QWidget(m_splMain);
    m_gridAreaLayout = new QVBoxLayout(m_gridArea);
    m_gridAreaLayout->setContentsMargins(0, 0, 0, 0);
    m_gridAreaLayout->setSpacing(0);
    DBGrid = new cl::DataGrid(m_gridArea);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setFooterVisible(true);
    DBGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_gridAreaLayout->addWidget(DBGrid);
    m_splMain->addWidget(m_gridArea);
    root->addWidget(Panel1, 1);
    setMainGrid(DBGrid);
    applyFontSize(DBGrid);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    // addMenuItem registers the item with m_followers against btnAdd, so Ctrl+A does nothing while
    // btnAdd is disabled or hidden.
    N1 = addMenuItem("N1", QStringLiteral("新增记录"), QKeySequence(Qt::CTRL | Qt::Key_A), btnAdd,
                     [this] { AddRecord(); });
    N2 = addMenuItem("N2", QStringLiteral("修改记录"), QKeySequence(Qt::CTRL | Qt::Key_M), btnMod,
                     [this] { EditRecord(); });
    N3 = addMenuItem("N3", QStringLiteral("删除记当"), QKeySequence(Qt::CTRL | Qt::Key_D), btnDel,
                     [this] { DelRecord(); });
    N4 = addMenuItem("N4", QStringLiteral("查看记录"), {}, btnView, [this] { ViewRecord(); });
    // An empty condition with the default empty parameters asks for all records.
    N5 = addMenuItem("N5", QStringLiteral("刷新记录"), {}, btnRefresh, [this] { RefreshRecord(QString()); });
    PopupMenu->addSeparator();
    N6 = addMenuItem("N6", QStringLiteral("导出EXCEL文件"), QKeySequence(Qt::CTRL | Qt::Key_E), btnExcel,
                     [this] { btnExcelClick(); });
    N7 = addMenuItem("N7", QStringLiteral("打印报表"), {}, btnPrint, [this] { PrintRecord(); });
    // Hidden alongside btnPrint.
    N7->setVisible(false);
    PopupMenu->addSeparator();
    N12 = addMenuItem("N12", QStringLiteral("关闭当前窗口"), {}, btnClose, [this] { close(); });
    // For a scroll area the requested position is in viewport coordinates, hence mapping through
    // the viewport.
    connect(DBGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu->popup(DBGrid->viewport()->mapToGlobal(pos)); });

    const cl::MoreMenuItems more = cl::makeMoreMenu(this, "N8", btnSet);
    MoreMenu = more.menu;
    N8 = more.columns;
    mmDefault = more.defaults;
    connect(N8, &QAction::triggered, this, [this] { guarded([this] { N8Click(); }); });
    connect(mmDefault, &QAction::triggered, this, [this] { guarded([this] { mmDefaultClick(); }); });
    // Watching both menus lets items that follow buttons refresh their enabled look when either
    // menu opens, including items pages append to MoreMenu.
    m_followers.watch(PopupMenu);
    m_followers.watch(MoreMenu);

    // Unlike the menu items, these clicks are not filtered by runIfUsable; a disabled or hidden
    // button simply cannot be clicked.
    cl::onClickGuarded(btnAdd, this, [this] { AddRecord(); });
    cl::onClickGuarded(btnMod, this, [this] { EditRecord(); });
    cl::onClickGuarded(btnDel, this, [this] { DelRecord(); });
    cl::onClickGuarded(btnView, this, [this] { ViewRecord(); });
    cl::onClickGuarded(btnRefresh, this, [this] { RefreshRecord(QString()); });
    cl::onClickGuarded(btnExcel, this, [this] { btnExcelClick(); });
    cl::onClickGuarded(btnPrint, this, [this] { PrintRecord(); });
    // Close needs no guard, since QWidget::close runs no record operation of this class.
    connect(btnClose, &QToolButton::clicked, this, &QWidget::close);
    // A double click goes through the same usability rule, so hiding or disabling btnMod also
    // blocks editing from the grid.
    connect(DBGrid, &QAbstractItemView::doubleClicked, this,
            [this] { runIfUsable(btnMod, [this] { EditRecord(); }); });
}

TfrmBaseBaseInfoManager::~TfrmBaseBaseInfoManager() = default;

QAction* TfrmBaseBaseInfoManager::addMenuItem(const char* name, const QString& caption,
                                              const QKeySequence& shortcut, QAbstractButton* button,
                                              const std::function<void()>& action) {
    return m_followers.addItem(PopupMenu, name, caption, shortcut, button, action);
}

void TfrmBaseBaseInfoManager::followButton(QAction* item, QAbstractButton* button,
                                           const std::function<void()>& action) {
    m_followers.follow(item, button, action);
}

void TfrmBaseBaseInfoManager::updateMenuItemStates() {
    m_followers.updateStates();
}

QAction* TfrmBaseBaseInfoManager::menuItemFor(QAbstractButton* button) const {
    return m_followers.itemFor(button);
}

bool TfrmBaseBaseInfoManager::runIfUsable(QAbstractButton* button, const std::function<void()>& action) {
    return cl::runIfUsable(this, button, action);
}

void TfrmBaseBaseInfoManager::guarded(const std::function<void()>& action) {
    cl::runGuarded(action);
}

// Empty defaults; the buttons, menu items and double click already call these, so a page only
// overrides them.
void TfrmBaseBaseInfoManager::AddRecord() {}
void TfrmBaseBaseInfoManager::EditRecord() {}
void TfrmBaseBaseInfoManager::DelRecord() {}
void TfrmBaseBaseInfoManager::ViewRecord() {}
void TfrmBaseBaseInfoManager::RefreshRecord(const QString&, const QVariantMap&) {}
void TfrmBaseBaseInfoManager::PrintRecord() {}

void TfrmBaseBaseInfoManager::btnExcelClick() {
    // The export is named from the page caption without surrounding spaces.
    ToExcel(DBGrid, windowTitle().trimmed());
}

void TfrmBaseBaseInfoManager::N8Click() {
    TfrmSetCol::ShowMe(DBGrid, captionTable(), objectName(), true, this);
}

void TfrmBaseBaseInfoManager::mmDefaultClick() {
    RestoreDefaultWidths(DBGrid);
}

void TfrmBaseBaseInfoManager::FormShow() {}

// The base handler runs first; m_shown is set before FormShow, so a failing or re-entrant FormShow
// never runs again on later shows.
void TfrmBaseBaseInfoManager::showEvent(QShowEvent* event) {
    TfrmBaseManager::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    guarded([this] { FormShow(); });
}

// Inserting at 0 puts the pane left of the grid area. The stretch factors let only the grid area
// grow when the page resizes.
void TfrmBaseBaseInfoManager::addLeftPane(QWidget* pane, int width) {
    m_splMain->insertWidget(0, pane);
    m_splMain->setStretchFactor(0, 0);
    m_splMain->setStretchFactor(1, 1);
    // For example, a page 1000 wide with width 200 gives {200, 800}; a page 500 wide gives {200,
    // 400}, since the grid area gets at least 400.
    m_splMain->setSizes({width, qMax(400, this->width() - width)});
}
