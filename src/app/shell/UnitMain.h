#pragma once
// The main window of a session: the main menu (every entry named by the module name that rights
// refer to), the page tabs with one slot per window kind, the status bar, the checks run once
// after the first paint (stock warning, start tips), restart and exit.
//
// What a menu entry opens comes from the PageRegistry; the shell commands (close all pages,
// restart, exit) belong to the window itself.
#include "app/forms/base/PageRegistry.h"

#include <QDialog>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QTabWidget;
class TfrmBase;
#include "app/shell/Unit_UI.h"

namespace cl {
class Tdm;
namespace startup {
class InstanceLock;
}
} // namespace cl

class TfrmMain : public QMainWindow {
    Q_OBJECT

public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // "澄岚库存管理软件 1.0 - 【company】"
    static QString titleFor(const QString& companyName);
    // The title for the company details in memory (after a window of the menu has run, so that
    // a saved company name shows at once).
    void refreshTitle();
    static QString version4(); // the program's four-part version
    static QString version2(); // major.minor

    // The main-menu entry of that name (case-insensitive), or nullptr.
    QAction* menuEntry(const QString& name) const;
    // What choosing an entry does: a registered page opens in its slot, a registered action
    // runs, an entry with nothing registered shows "打开窗体失败。该功能尚未提供。".
    void runMenuEntry(const QString& name);

    // Opens the page of a window kind in its slot, or brings the open one to the front.
    // The registry's factory for `kind` is used unless one is given. Returns the page, or
    // nullptr when it could not be created (the error box has been shown).
    QWidget* ShowMPIForm(const QString& kind);
    QWidget* ShowMPIForm(const QString& kind, const cl::PageRegistry::PageFactory& factory);
    // Removes the page's tab and slot and frees the page. Pages that close themselves get
    // here on their own (their close is watched).
    void CloseMPISheet(QWidget* page);
    // The open page of a kind, or nullptr.
    QWidget* page(const QString& kind) const;

    // "关闭所有页面": every open window and page holding unsaved work asks first (the window on
    // top first); 取消 on any of them keeps everything open (false). Then the windows open over
    // the main window close, and every page from the last tab to the first.
    bool closeAllPages();
    // "重启软件": closes the window (the exit check runs); when it closed, restartRequested()
    // tells the caller to start the program again.
    void restart();
    bool restartRequested() const { return m_restartRequested; }

    // The checks of the first paint; run once (later calls do nothing).
    void afterFirstPaint();
    bool firstPaintDone() const { return m_firstPaintDone; }

    // The user manual shipped with the program ("操作说明"): manual/index.html in the program's
    // folder, opened through the prompt seam.
    static QString manualFile();

    QTabWidget* MainPage = nullptr;
    TfrmUI* homePage() const { return m_home; }
    QLabel* statusPanel(int index) const; // 0..5

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenu();
    void buildStatusBar();
    void showStockWarning();
    void showStartTips();
    void showManual();
    void showAbout();
    // The program's windows that may hold unsaved work: those shown over the main window, the
    // top one first, then the pages from the last tab to the first.
    QList<QPointer<TfrmBase>> openWindows() const;
    // Asks each window in turn; false at the first that is to stay.
    static bool letWindowsGo(const QList<QPointer<TfrmBase>>& windows);
    // Closes the windows that agreed and every page.
    void closeAgreedWindows(const QList<QPointer<TfrmBase>>& windows);

    QHash<QString, QPointer<QWidget>> m_slots; // kind (lower case) -> open page
    QPointer<TfrmUI> m_home;
    QVector<QLabel*> m_panels;
    QWidget* m_closingPage = nullptr;
    bool m_firstPaintDone = false;
    bool m_firstPaintQueued = false;
    bool m_restartRequested = false;
};

// The start-tips window "提示".
class TfrmStartTips : public QDialog {
    Q_OBJECT
public:
    explicit TfrmStartTips(QWidget* parent = nullptr);
    QCheckBox* cbxNoTip = nullptr; // "以后不再提示这个窗口"
};

// Runs the session after a successful login: creates the main window maximised and runs the
// event loop until it closes. When the operator chose "重启软件", the database is disconnected
// and the program started again (the single-instance lock is handed over). Returns the exit code.
int runMainWindow(cl::Tdm& session, cl::startup::InstanceLock& lock);
