/*
 * Main window of a session, with pages kept as tabs. Each page kind has at most one page, tracked
 * in m_slots under its lower-cased kind, and the home page comes first. The menu bar is built from
 * the MainMenu table, and each entry runs through runMenuEntry. That method first tries the
 * shell's own commands, then PageRegistry pages and actions, then the help defaults. Closing the
 * window or all pages collects visible TfrmBase windows (top-level ones deepest first, then tabs
 * from last to first). Each window is asked, and closing happens only after every one has agreed.
 * The first paint triggers a one-time stock warning and the start tips. runMainWindow runs the
 * event loop and restarts the program once the window is destroyed.
 */
#include "app/shell/UnitMain.h"
#include "app/shell/ApplicationPages.h"
#include "ui/ModalRunner.h"

#include "app/forms/base/RightsApply.h"
#include "app/forms/base/UnitBaseForm.h"
#include "app/queries/QueryPages.h"
#include "app/shell/Startup.h"
#include "app/shell/Unit_UI.h"
#include "core/Prompter.h"
#include "core/SysSet.h"
#include "data/ProgramDirHome.h"
#include "data/UnitDm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The home page's slot.
const QString HomeKind = QStringLiteral("TfrmUI");

// The operating manual on the web.

// The main menu. Level 0 opens a drop-down, level 1 is an entry of it, level 2 an entry of the
// submenu that the level-1 entry just above it opens; "-" is a separator line.
struct MenuItem {
    // 0, 1 or 2, as explained above the struct.
    int level;
    // The object name given to the menu or action, matched case-insensitively by menuEntry and
    // runMenuEntry; "-" marks a separator.
    const char* name;
    // Null only for separators.
    const char* caption;
};
// Row order carries the tree: each level-2 row belongs to the nearest level-1 row above it.
const MenuItem MainMenu[] = {
    {0, "mnuSystem", "系统管理"},
    {1, "mmSysSet", "系统参数设置"},
    {1, "mmOperMan", "操作员管理"},
    {1, "mmModWenTi", "修改密码提示问题"},
    {1, "mmModPas", "修改我的登陆密码"},
    {1, "-", nullptr},
    {1, "mmBackup", "备份当前账套"},
    {1, "mmRest", "恢复旧的账套"},
    {1, "-", nullptr},
    {1, "mmSQL", "SQL脚本维护工具"},
    {1, "mmClean", "清除系统数据"},
    {1, "-", nullptr},
    {1, "mmClose", "关闭所有页面"},
    {1, "N9", "重启软件"},
    {1, "mmLock", "锁定系统"},
    {1, "-", nullptr},
    {1, "mmOut", "退出系统"},

    {0, "mnuBaseInfo", "基础资料"},
    {1, "mmSpInfo", "商品资料管理"},
    {1, "mmCustom", "客户资料管理"},
    {1, "mmEmp", "员工资料管理"},
    {1, "mmCkInfo", "仓库设置管理"},
    {1, "-", nullptr},
    {1, "mmColor", "商品颜色管理"},
    {1, "mmPinPai", "商品品牌管理"},
    {1, "mmSpKG", "规格型号管理"},
    {1, "mmDW", "计量单位管理"},
    {1, "mmMoneyType", "结算方式管理"},
    {1, "mmOutType", "出库类型管理"},
    {1, "mmInType", "入库类型管理"},

    {0, "mnuStock", "库存管理"},
    {1, "mmCKJH", "入库单据管理"},
    {1, "mmSXCH", "出库单据管理"},
    {1, "mmCKPD", "仓库盘点管理"},
    {1, "mmCKDB", "仓库调货管理"},
    {1, "-", nullptr},
    {1, "mmViewStock", "查看商品库存"},
    {1, "mmJXCSUM", "进出存汇总表"},
    {1, "mmJXCDetail", "库存出入明细表"},
    {1, "mmInOutDetailByUnit", "往来单位出入明细"},

    {0, "mnuDetail", "明细报表"},
    {1, "mmSXCHDetail", "出库单明细表"},
    {1, "mmCKJHDetail", "入库单明细表"},
    {1, "mmKCPDDetail", "仓库盘点明细表"},
    {1, "mmCKDBDetail", "仓库调货明细表"},

    {0, "mnuReport", "统计报表"},
    {1, "mmCKCount", "入库单据统计"},
    {1, "mmXSCount", "出库单据统计"},
    {1, "-", nullptr},
    {1, "mmYs", "应收款项统计"},
    {1, "mmYf", "应付款项统计"},
    {1, "-", nullptr},
    {1, "mmSpLR", "出库商品利润明细"},
    {1, "mmBillLR", "整张出库单利润统计"},
    {1, "-", nullptr},
    {1, "mmDaySaleReport", "每日商品出库统计"},
    {2, "N5", "按整单统计"},
    {2, "N6", "按商品统计"},
    {1, "mmMonthSaleReport", "每月商品出库统计"},
    {2, "N10", "按整单统计"},
    {2, "N13", "按商品统计"},
    {1, "mmYearSaleReport", "年终商品出库统计"},
    {2, "N19", "按整单统计"},
    {2, "N21", "按商品统计"},
    {1, "-", nullptr},
    {1, "mmkhsum", "按往来单位统计出库"},
    {1, "mmEmpSum", "按经手人统计出库"},

    {0, "mnuHelp", "系统帮助"},
    {1, "mmHelp", "操作说明"},
    {1, "mmAbout", "关于..."},
};

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A status panel: asks for its designed width and gives way when the window is narrower.
class StatusPanel : public QLabel {
public:
    // width is the preferred width. A minimum of -1 keeps the panel as wide as its text, while 40
    // lets it shrink to 40 pixels.
    StatusPanel(int width, int minimum) : m_width(width), m_minimum(minimum) {
        setFrameShape(QFrame::NoFrame);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override { return QSize(m_width, QLabel::sizeHint().height()); }
    QSize minimumSizeHint() const override {
        return QSize(m_minimum < 0 ? QLabel::sizeHint().width() : m_minimum,
                     QLabel::minimumSizeHint().height());
    }

private:
    int m_width;
    int m_minimum; // -1: the text's width
};

} // namespace

// --------------------------------------------------------------------------------------- window

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
    // The page registry is filled before any menu entry or the home page looks it up.
    cl::ensureApplicationPages();
    setObjectName(QStringLiteral("frmMain"));
    refreshTitle();
    // The size equals MinimumScreen; runMainWindow then shows the window maximized anyway.
    resize(1024, 768);

    MainPage = new QTabWidget(this);
    MainPage->setObjectName(QStringLiteral("MainPage"));
    MainPage->setDocumentMode(true);
    MainPage->tabBar()->setExpanding(false);
    MainPage->tabBar()->setUsesScrollButtons(true);
    MainPage->setStyleSheet(QStringLiteral("QTabBar::tab { height: 22px; padding: 0 12px; }"));
    // The strip is hidden while the home page is the only page (the home page is always first).
    MainPage->setTabBarAutoHide(true);
    // The tab bar's events come to eventFilter, which turns a double click into closing a page.
    MainPage->tabBar()->installEventFilter(this);
    // Switching tabs gives the keyboard focus to the newly current page.
    connect(MainPage, &QTabWidget::currentChanged, this, [this](int index) {
        if (QWidget* w = MainPage->widget(index)) w->setFocus();
    });
    setCentralWidget(MainPage);

    buildMenu();
    buildStatusBar();
    // MenuPop receives the menu bar only after buildMenu has created its actions, and only when a
    // data module exists.
    if (cl::hasDm()) MenuPop(cl::dm(), menuBar());

    // Opened through ShowMPIForm, the home page takes slot "tfrmui" and the first tab. Its
    // callback resolves entry names to this window's menu actions.
    m_home = static_cast<TfrmUI*>(ShowMPIForm(HomeKind, [this](QWidget* parent) {
        return new TfrmUI([this](const QString& name) { return menuEntry(name); }, parent);
    }));
}

TfrmMain::~TfrmMain() = default;

QString TfrmMain::version4() {
    QStringList parts = QStringLiteral(CHENGLAN_VERSION).split('.');
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    return parts.mid(0, 4).join('.');
}

QString TfrmMain::version2() {
    return version4().section('.', 0, 1);
}

QString TfrmMain::titleFor(const QString& companyName) {
    // For company "X" this gives the title, then " 1.2 - 【X】". Without a company the brackets stay
    // empty.
    return cl::startup::ApplicationTitle + QLatin1Char(' ') + version2() + QStringLiteral(" - 【") +
           companyName + QStringLiteral("】");
}

void TfrmMain::refreshTitle() {
    setWindowTitle(titleFor(cl::hasDm() ? cl::dm().company().name : QString()));
}

void TfrmMain::buildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    QMenu* dropDown = nullptr;
    QMenu* submenu = nullptr;
    const int count = int(std::size(MainMenu));
    for (int i = 0; i < count; ++i) {
        const MenuItem& item = MainMenu[i];
        const QString name = QLatin1String(item.name);
        const QString caption = item.caption ? QString::fromUtf8(item.caption) : QString();
        if (item.level == 0) {
            dropDown = bar->addMenu(caption);
            dropDown->setObjectName(name);
            dropDown->menuAction()->setObjectName(name);
            // Each new drop-down forgets the previous submenu, so level-2 rows never reach back
            // into another drop-down.
            submenu = nullptr;
            continue;
        }
        QMenu* owner = item.level == 2 ? submenu : dropDown;
        // Rows before the first drop-down, or level-2 rows with no submenu open above them, are
        // skipped.
        if (!owner) continue;
        if (name == QLatin1String("-")) {
            owner->addSeparator();
            continue;
        }
        // A level-1 row becomes a submenu exactly when the next row is level 2. For example,
        // mmDaySaleReport followed by N5 gets a submenu and no triggered action.
        const bool opensSubmenu = item.level == 1 && i + 1 < count && MainMenu[i + 1].level == 2;
        if (opensSubmenu) {
            submenu = owner->addMenu(caption);
            submenu->setObjectName(name);
            submenu->menuAction()->setObjectName(name);
            continue;
        }
        auto* action = new QAction(caption, owner);
        action->setObjectName(name);
        owner->addAction(action);
        // name is captured by value, so each action keeps its own entry name.
        connect(action, &QAction::triggered, this, [this, name] { runMenuEntry(name); });
    }
}

void TfrmMain::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("sbMain"));
    bar->setSizeGripEnabled(false);
    // Without a data module the panels show empty names and "单机版", because local is then true.
    const cl::Tdm* session = cl::hasDm() ? &cl::dm() : nullptr;
    const QString setName = session ? session->accountSetName : QString();
    const QString userCode = session ? session->userCode : QString();
    const QString userName = session ? session->userName : QString();
    const bool local = !session || session->settings().dbType == cl::sysset::DbTypeLocal;
    struct Panel {
        int width;
        int minimum;
        QString text;
    };
    const Panel panels[] = {
        {200, -1, QStringLiteral("当前帐套：") + setName},
        {220, -1, QStringLiteral("操作员：[") + userCode + QStringLiteral("]") + userName},
        {220, 40, QStringLiteral("技术支持：请联系您的软件供应商")},
        {220, 40, QStringLiteral("使用帮助：系统帮助 → 操作说明")},
        {230, -1, QStringLiteral("程序版本：") + version4()},
        {100, -1, local ? QStringLiteral("单机版") : QStringLiteral("网络版")},
    };
    int n = 0;
    for (const Panel& p : panels) {
        auto* label = new StatusPanel(p.width, p.minimum);
        // The object names run sbPanel1 to sbPanel6, while statusPanel takes the 0-based index
        // into m_panels.
        label->setObjectName(QStringLiteral("sbPanel%1").arg(++n));
        label->setText(p.text);
        bar->addWidget(label);
        m_panels.append(label);
    }
}

QLabel* TfrmMain::statusPanel(int index) const {
    // An index outside 0–5 gives nullptr.
    return m_panels.value(index);
}

QAction* TfrmMain::menuEntry(const QString& name) const {
    // The search covers every QAction under the menu bar, including the menuActions that buildMenu
    // named, so drop-down and submenu names match too. The first match wins.
    const QList<QAction*> actions = menuBar()->findChildren<QAction*>();
    for (QAction* a : actions)
        if (sameName(a->objectName(), name)) return a;
    return nullptr;
}

void TfrmMain::runMenuEntry(const QString& name) {
    // The shell's own commands.
    if (sameName(name, QStringLiteral("mmClose"))) {
        closeAllPages();
        return;
    }
    // Restart, exit and close-all are decided here, before the registry, so a registered entry of
    // the same name never reaches them.
    if (sameName(name, QStringLiteral("N9"))) return restart();
    if (sameName(name, QStringLiteral("mmOut"))) {
        close();
        return;
    }
    // The entry's name is the one its menu action carries (and the rights tables store).
    const cl::PageRegistry::Entry entry = cl::PageRegistry::instance().named(name);
    if (entry.page) {
        ShowMPIForm(name, entry.page);
        return;
    }
    // An entry carrying both a page and an action opens only the page.
    if (const cl::PageRegistry::Action& action = entry.action) {
        try {
            action(this);
        } catch (const cl::db::DbError& e) {
            cl::ShowErrorMsg(cl::PageRegistry::openFailedText(e.message()));
        } catch (const std::exception& e) {
            cl::ShowErrorMsg(cl::PageRegistry::openFailedText(QString::fromUtf8(e.what())));
        }
        // The settings window may have saved another company name.
        refreshTitle();
        return;
    }
    // Defaults of the help menu until a window of their own is registered.
    if (sameName(name, QStringLiteral("mmHelp"))) return showManual();
    if (sameName(name, QStringLiteral("mmAbout"))) return showAbout();
    cl::ShowErrorMsg(cl::PageRegistry::openFailedText(cl::PageRegistry::notAvailableReason()));
}

// ---------------------------------------------------------------------------------------- pages

QWidget* TfrmMain::ShowMPIForm(const QString& kind) {
    return ShowMPIForm(kind, cl::PageRegistry::instance().named(kind).page);
}

QWidget* TfrmMain::ShowMPIForm(const QString& kind, const cl::PageRegistry::PageFactory& factory) {
    // The key is lower-cased, so kinds differ only in case share one page. operator[] creates an
    // empty entry for a new kind, and a failed open leaves it empty. An entry whose page was
    // deleted is null, so the page is created again.
    QPointer<QWidget>& slot = m_slots[kind.toLower()];
    if (!slot) {
        if (!factory) {
            cl::ShowErrorMsg(cl::PageRegistry::openFailedText(cl::PageRegistry::notAvailableReason()));
            return nullptr;
        }
        QWidget* w = nullptr;
        try {
            w = factory(MainPage);
        } catch (const cl::db::DbError& e) {
            cl::ShowErrorMsg(cl::PageRegistry::openFailedText(e.message()));
            return nullptr;
        } catch (const std::exception& e) {
            cl::ShowErrorMsg(cl::PageRegistry::openFailedText(QString::fromUtf8(e.what())));
            return nullptr;
        }
        if (!w) {
            cl::ShowErrorMsg(cl::PageRegistry::openFailedText(cl::PageRegistry::notAvailableReason()));
            return nullptr;
        }
        // A page built as a top-level window is turned into a plain widget so that it can live
        // inside a tab.
        w->setWindowFlags(Qt::Widget);
        w->setProperty("pageKind", kind);
        // The page's Close events pass through eventFilter first.
        w->installEventFilter(this);
        MainPage->addTab(w, w->windowTitle().trimmed());
        // The tab text follows later title changes; the page was looked up by pointer, since tab
        // indexes shift.
        connect(w, &QWidget::windowTitleChanged, this, [this, w](const QString& title) {
            const int index = MainPage->indexOf(w);
            if (index >= 0) MainPage->setTabText(index, title.trimmed());
        });
        slot = w;
    }
    MainPage->setCurrentWidget(slot);
    // An existing page is brought forward rather than created a second time.
    slot->show();
    slot->setFocus();
    return slot;
}

QWidget* TfrmMain::page(const QString& kind) const {
    // nullptr when the kind was never opened or its page has gone.
    return m_slots.value(kind.toLower());
}

void TfrmMain::CloseMPISheet(QWidget* pageWidget) {
    if (!pageWidget) return;
    for (int i = MainPage->count() - 1; i >= 0; --i) {
        if (MainPage->widget(i) != pageWidget) continue;
        MainPage->removeTab(i);
        // The tab to the left becomes current. When the first tab is removed, QTabWidget chooses
        // the new current tab itself.
        if (i > 0) {
            MainPage->setCurrentIndex(i - 1);
            if (QWidget* w = MainPage->currentWidget()) w->setFocus();
        }
        break;
    }
    for (auto it = m_slots.begin(); it != m_slots.end();) {
        // Besides this page's entries, slots left null by deleted pages or failed opens are
        // dropped.
        if (it.value() == pageWidget || it.value().isNull())
            it = m_slots.erase(it);
        else
            ++it;
    }
    pageWidget->removeEventFilter(this);
    // deleteLater, because this is reached from inside the page's close event and an immediate
    // delete would destroy the object still handling it.
    pageWidget->deleteLater();
}

QList<QPointer<TfrmBase>> TfrmMain::openWindows() const {
    // The length of the parent chain of a widget, counting the widget itself.
    const auto depth = [](const QWidget* w) {
        int d = 0;
        for (; w; w = w->parentWidget())
            ++d;
        return d;
    };
    QList<TfrmBase*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TfrmBase*>(w); f && f->isVisible()) shown << f;
    // A window opened over another is its child: the deeper one is on top.
    std::stable_sort(shown.begin(), shown.end(),
                     [&](const TfrmBase* a, const TfrmBase* b) { return depth(a) > depth(b); });
    QList<QPointer<TfrmBase>> windows(shown.begin(), shown.end());
    // Tab pages follow the top-level windows, from the last tab back to the first.
    for (int i = MainPage->count() - 1; i >= 0; --i)
        if (auto* f = qobject_cast<TfrmBase*>(MainPage->widget(i))) windows << f;
    return windows;
}

bool TfrmMain::letWindowsGo(const QList<QPointer<TfrmBase>>& windows) {
    for (const QPointer<TfrmBase>& w : windows)
        if (w && !w->askToLeave()) {
            w->raise();
            return false;
        }
    return true;
}

void TfrmMain::closeAgreedWindows(const QList<QPointer<TfrmBase>>& windows) {
    for (const QPointer<TfrmBase>& w : windows)
        if (w && w->isWindow()) w->closeAgreed();
    // The loop counts backwards because each accepted close removes its tab, which would shift the
    // later indexes.
    for (int i = MainPage->count() - 1; i >= 0; --i) {
        QWidget* w = MainPage->widget(i);
        if (auto* f = qobject_cast<TfrmBase*>(w))
            f->closeAgreed();
        else if (w)
            w->close();
    }
}

bool TfrmMain::closeAllPages() {
    const QList<QPointer<TfrmBase>> windows = openWindows();
    if (!letWindowsGo(windows)) return false;
    closeAgreedWindows(windows);
    return true;
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == MainPage->tabBar() && event->type() == QEvent::MouseButtonDblClick) {
        // A double click on the strip asks the active page to close.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            if (QWidget* w = MainPage->currentWidget()) w->close();
        return true;
    }
    // m_closingPage guards against re-entry. sendEvent calls this filter again for the same page,
    // and the guard lets that nested delivery reach the page itself.
    if (event->type() == QEvent::Close && watched != m_closingPage && watched->isWidgetType() &&
        MainPage->indexOf(static_cast<QWidget*>(watched)) >= 0) {
        // Let the page decide first; a page that accepts loses its tab and slot.
        auto* w = static_cast<QWidget*>(watched);
        m_closingPage = w;
        QCoreApplication::sendEvent(w, event);
        m_closingPage = nullptr;
        if (event->isAccepted()) CloseMPISheet(w);
        // true keeps the event from reaching the page a second time.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ------------------------------------------------------------------------------- after painting

bool TfrmMain::event(QEvent* event) {
    const bool result = QMainWindow::event(event);
    // One call is queued after the first paint. The single-shot timer runs it once painting has
    // finished, so the boxes appear over a drawn window.
    if (event->type() == QEvent::Paint && !m_firstPaintDone && !m_firstPaintQueued) {
        m_firstPaintQueued = true;
        QTimer::singleShot(0, this, [this] { afterFirstPaint(); });
    }
    return result;
}

void TfrmMain::afterFirstPaint() {
    if (m_firstPaintDone) return;
    m_firstPaintDone = true;
    if (!cl::hasDm()) return;
    cl::SysSettings& settings = cl::dm().settings();
    if (settings.iShowWarning) {
        // Only the in-memory setting changes here; nothing is written to the ini file.
        settings.iShowWarning = false; // offered once per run
        showStockWarning();
    }
    if (settings.helpTip) {
        // Cleared in memory for this run only; showStartTips writes to the ini file only when the
        // box is ticked.
        settings.helpTip = false;
        showStartTips();
    }
}

void TfrmMain::showStockWarning() {
    bool outside = false;
    cl::Tdm& session = cl::dm();
    try {
        // A database error during the check is logged and shown to nobody.
        outside = session.IfShowStockWarning();
    } catch (const cl::db::DbError& e) {
        session.WriteLog(QStringLiteral("库存报警检查失败：") + e.message());
        return;
    }
    if (!outside) return;
    // The warning window opens only when something lies outside the limits and the registry holds
    // an action for StockWarningWindow.
    if (const cl::PageRegistry::Action action = cl::PageRegistry::instance().action(cl::StockWarningWindow)) {
        try {
            action(this);
        } catch (const std::exception& e) {
            cl::ShowErrorMsg(cl::PageRegistry::openFailedText(QString::fromUtf8(e.what())));
        }
    }
}

void TfrmMain::showStartTips() {
    TfrmStartTips tips(this);
    cl::runModal(tips);
    // cbxNoTip is read after runModal has returned, while the dialog still exists on the stack.
    if (tips.cbxNoTip->isChecked()) {
        cl::Tdm& session = cl::dm();
        session.settings().helpTip = false;
        // The setting is saved as false in SectionSys; a failed write shows the ini's errorString.
        if (!session.ini().writeBool(cl::sysset::SectionSys, cl::sysset::HelpTip, false))
            cl::ShowErrorMsg(QStringLiteral("保存设置失败：") + session.ini().errorString());
    }
}

QString TfrmMain::manualFile() {
    return cl::shippedFile(QStringLiteral("manual/index.html"));
}

void TfrmMain::showManual() {
    const QString file = manualFile();
    if (!QFileInfo(file).isFile()) {
        cl::ShowErrorMsg(QStringLiteral("找不到操作说明文件：") + QDir::toNativeSeparators(file));
        return;
    }
    // When no program opens the file, the box shows where the manual is, using native separators.
    if (!cl::prompter().openUrl(QUrl::fromLocalFile(file)))
        cl::ShowErrorMsg(QStringLiteral("打开操作说明失败：没有找到可以打开网页的程序。操作说明文件在：") +
                         QDir::toNativeSeparators(file));
}

void TfrmMain::showAbout() {
    cl::ShowInfoMsg(cl::startup::ApplicationTitle + QStringLiteral("\n程序版本：") + version4(),
                    QStringLiteral("关于"));
}

// ------------------------------------------------------------------------------- restart, exit

void TfrmMain::restart() {
    // The flag is set before close() because closeEvent may clear it. A close that returns false
    // clears it here too.
    m_restartRequested = true;
    if (!close()) m_restartRequested = false;
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    // Unsaved work is asked about before the exit dialog, so that 取消 there or on a window keeps
    // the program as it was.
    const QList<QPointer<TfrmBase>> windows = openWindows();
    const cl::PageRegistry::CloseCheck& check = cl::PageRegistry::instance().closeCheck();
    // The registry's CloseCheck runs only after every window has agreed. A refusal from either
    // side leaves everything open and cancels any restart.
    if (!letWindowsGo(windows) || (check && !check(this))) {
        event->ignore();
        m_restartRequested = false;
        return;
    }
    // Windows close only after both checks have passed.
    closeAgreedWindows(windows);
    event->accept();
}

// ---------------------------------------------------------------------------------- start tips

TfrmStartTips::TfrmStartTips(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmStartTips"));
    setWindowTitle(QStringLiteral("提示"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 12);
    layout->setSpacing(6);
    const char* const steps[][2] = {
        {"第一步：设置好 基础资料", "录入商品、往来单位、员工和仓库，开单时直接选用。"},
        {"第二步：录出入库单据", "进货录入库单，发货录出库单；单据审核后库存自动增减。"},
        {"第三步：自动生成统计表", "库存、明细、应收应付和利润等报表由单据自动生成，随时查询。"},
        {"第四步：其它项设置", "在“系统管理”中设置系统参数、分配操作员权限并定期备份账套。"},
    };
    for (const auto& step : steps) {
        auto* title = new QLabel(QString::fromUtf8(step[0]), this);
        QFont f = title->font();
        f.setBold(true);
        title->setFont(f);
        title->setStyleSheet(QStringLiteral("color: #1565C0;"));
        auto* text = new QLabel(QString::fromUtf8(step[1]), this);
        text->setWordWrap(true);
        text->setContentsMargins(16, 0, 0, 6);
        layout->addWidget(title);
        layout->addWidget(text);
    }
    auto* bottom = new QHBoxLayout;
    // Public, so that showStartTips can read it after the dialog ends.
    cbxNoTip = new QCheckBox(QStringLiteral("以后不再提示这个窗口"), this);
    cbxNoTip->setObjectName(QStringLiteral("cbxNoTip"));
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(cbxNoTip);
    bottom->addStretch();
    bottom->addWidget(ok);
    layout->addSpacing(6);
    layout->addLayout(bottom);
    setMinimumWidth(460);
}

// ------------------------------------------------------------------------------------- session

int runMainWindow(cl::Tdm& session, cl::startup::InstanceLock& lock) {
    // The session becomes the global data module unless it already is.
    if (!cl::hasDm() || &cl::dm() != &session) cl::setDm(&session);
    int code = 0;
    bool restartWanted = false;
    {
        // The window sits in its own block, so it and its pages are destroyed before the
        // connection is closed. restartWanted is read while the window still exists.
        TfrmMain frmMain;
        frmMain.showMaximized();
        code = QApplication::exec();
        restartWanted = frmMain.restartRequested();
    }
    if (restartWanted) {
        // The new instance opens the same account set: let go of it first.
        session.conn().close();
        // restartProgram releases the lock before starting the new process. On failure it takes
        // the lock back, and the exit status from exec is returned either way.
        if (!cl::startup::restartProgram(lock))
            cl::ShowErrorMsg(QStringLiteral("重启软件失败：无法启动程序。"));
    }
    return code;
}
