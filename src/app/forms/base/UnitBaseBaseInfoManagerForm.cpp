#include "app/forms/base/UnitBaseBaseInfoManagerForm.h"

#include "app/forms/base/Unit_SetColVisible.h"
#include "core/Prompter.h"
#include "data/FbDatabase.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

TfrmBaseBaseInfoManager::TfrmBaseBaseInfoManager(QWidget* parent) : TfrmBaseManager(parent) {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    ttBar = new QFrame(this);
    ttBar->setObjectName(QStringLiteral("ttBar"));
    ttBar->setFrameShape(QFrame::StyledPanel);
    m_toolLayout = new QHBoxLayout(ttBar);
    m_toolLayout->setContentsMargins(2, 2, 2, 2);
    m_toolLayout->setSpacing(0);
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
    for (QToolButton* b :
         {btnClass, btnAdd, btnMod, btnDel, btnView, btnRefresh, btnExcel, btnPrint, btnSet, btnClose})
        m_toolLayout->addWidget(b);
    m_toolLayout->addStretch();
    btnView->setVisible(false);
    btnPrint->setVisible(false);
    btnPrint->setEnabled(false);
    root->addWidget(ttBar);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* panelLayout = new QHBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    m_splMain = new QSplitter(Qt::Horizontal, Panel1);
    m_splMain->setObjectName(QStringLiteral("splMain"));
    m_splMain->setChildrenCollapsible(false);
    panelLayout->addWidget(m_splMain);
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
    N1 = addMenuItem("N1", QStringLiteral("新增记录"), QKeySequence(Qt::CTRL | Qt::Key_A), btnAdd,
                     [this] { AddRecord(); });
    N2 = addMenuItem("N2", QStringLiteral("修改记录"), QKeySequence(Qt::CTRL | Qt::Key_M), btnMod,
                     [this] { EditRecord(); });
    N3 = addMenuItem("N3", QStringLiteral("删除记当"), QKeySequence(Qt::CTRL | Qt::Key_D), btnDel,
                     [this] { DelRecord(); });
    N4 = addMenuItem("N4", QStringLiteral("查看记录"), {}, btnView, [this] { ViewRecord(); });
    N5 = addMenuItem("N5", QStringLiteral("刷新记录"), {}, btnRefresh, [this] { RefreshRecord(QString()); });
    PopupMenu->addSeparator();
    N6 = addMenuItem("N6", QStringLiteral("导出EXCEL文件"), QKeySequence(Qt::CTRL | Qt::Key_E), btnExcel,
                     [this] { btnExcelClick(); });
    N7 = addMenuItem("N7", QStringLiteral("打印报表"), {}, btnPrint, [this] { PrintRecord(); });
    N7->setVisible(false);
    PopupMenu->addSeparator();
    N12 = addMenuItem("N12", QStringLiteral("关闭当前窗口"), {}, btnClose, [this] { close(); });
    connect(DBGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu->popup(DBGrid->viewport()->mapToGlobal(pos)); });

    MoreMenu = new QMenu(this);
    MoreMenu->setObjectName(QStringLiteral("MoreMenu"));
    N8 = MoreMenu->addAction(QStringLiteral("表格列设置"));
    N8->setObjectName(QStringLiteral("N8"));
    mmDefault = MoreMenu->addAction(QStringLiteral("恢复默认表格列宽度"));
    mmDefault->setObjectName(QStringLiteral("mmDefault"));
    connect(N8, &QAction::triggered, this, [this] { guarded([this] { N8Click(); }); });
    connect(mmDefault, &QAction::triggered, this, [this] { guarded([this] { mmDefaultClick(); }); });
    // While a menu is open its items show whether they act; closed, they are all enabled again so
    // that the short cuts reach runIfUsable, which decides at the moment they are used.
    for (QMenu* menu : {PopupMenu, MoreMenu}) {
        connect(menu, &QMenu::aboutToShow, this, &TfrmBaseBaseInfoManager::updateMenuItemStates);
        connect(menu, &QMenu::aboutToHide, this, [this] {
            for (QAction* a : m_followers.keys())
                a->setEnabled(true);
        });
    }
    btnSet->setMenu(MoreMenu);
    btnSet->setPopupMode(QToolButton::InstantPopup);

    connect(btnAdd, &QToolButton::clicked, this, [this] { guarded([this] { AddRecord(); }); });
    connect(btnMod, &QToolButton::clicked, this, [this] { guarded([this] { EditRecord(); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { guarded([this] { DelRecord(); }); });
    connect(btnView, &QToolButton::clicked, this, [this] { guarded([this] { ViewRecord(); }); });
    connect(btnRefresh, &QToolButton::clicked, this,
            [this] { guarded([this] { RefreshRecord(QString()); }); });
    connect(btnExcel, &QToolButton::clicked, this, [this] { guarded([this] { btnExcelClick(); }); });
    connect(btnPrint, &QToolButton::clicked, this, [this] { guarded([this] { PrintRecord(); }); });
    connect(btnClose, &QToolButton::clicked, this, &QWidget::close);
    connect(DBGrid, &QAbstractItemView::doubleClicked, this,
            [this] { runIfUsable(btnMod, [this] { EditRecord(); }); });
}

TfrmBaseBaseInfoManager::~TfrmBaseBaseInfoManager() = default;

QAction* TfrmBaseBaseInfoManager::addMenuItem(const char* name, const QString& caption,
                                              const QKeySequence& shortcut, QAbstractButton* button,
                                              const std::function<void()>& action) {
    QAction* a = PopupMenu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcut);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a); // the short cut works anywhere in the page
    }
    followButton(a, button, action);
    m_menuItems.insert(button, a);
    return a;
}

void TfrmBaseBaseInfoManager::followButton(QAction* item, QAbstractButton* button,
                                           const std::function<void()>& action) {
    connect(item, &QAction::triggered, this, [this, button, action] { runIfUsable(button, action); });
    m_followers.insert(item, button);
}

void TfrmBaseBaseInfoManager::updateMenuItemStates() {
    for (auto it = m_followers.cbegin(); it != m_followers.cend(); ++it)
        it.key()->setEnabled(it.value() && it.value()->isEnabled() && it.value()->isVisibleTo(this));
}

QAction* TfrmBaseBaseInfoManager::menuItemFor(QAbstractButton* button) const {
    return m_menuItems.value(button);
}

bool TfrmBaseBaseInfoManager::runIfUsable(QAbstractButton* button, const std::function<void()>& action) {
    if (!button || !button->isEnabled() || !button->isVisibleTo(this)) return false;
    guarded(action);
    return true;
}

void TfrmBaseBaseInfoManager::guarded(const std::function<void()>& action) {
    try {
        action();
    } catch (const cl::db::DbError& e) {
        cl::ShowErrorMsg(e.message());
    } catch (const std::exception& e) {
        cl::ShowErrorMsg(QString::fromUtf8(e.what()));
    }
}

void TfrmBaseBaseInfoManager::AddRecord() {}
void TfrmBaseBaseInfoManager::EditRecord() {}
void TfrmBaseBaseInfoManager::DelRecord() {}
void TfrmBaseBaseInfoManager::ViewRecord() {}
void TfrmBaseBaseInfoManager::RefreshRecord(const QString&, const QVariantMap&) {}
void TfrmBaseBaseInfoManager::PrintRecord() {}

void TfrmBaseBaseInfoManager::btnExcelClick() {
    ToExcel(DBGrid, windowTitle().trimmed());
}

void TfrmBaseBaseInfoManager::N8Click() {
    TfrmSetCol::ShowMe(DBGrid, captionTable(), objectName(), true, this);
}

void TfrmBaseBaseInfoManager::mmDefaultClick() {
    RestoreDefaultWidths(DBGrid);
}

void TfrmBaseBaseInfoManager::FormShow() {}

void TfrmBaseBaseInfoManager::showEvent(QShowEvent* event) {
    TfrmBaseManager::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    guarded([this] { FormShow(); });
}

void TfrmBaseBaseInfoManager::addLeftPane(QWidget* pane, int width) {
    m_splMain->insertWidget(0, pane);
    m_splMain->setStretchFactor(0, 0);
    m_splMain->setStretchFactor(1, 1);
    m_splMain->setSizes({width, qMax(400, this->width() - width)});
}
