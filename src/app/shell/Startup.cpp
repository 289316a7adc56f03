/*
 * Carries out the start-up steps that Startup.h declares. A QLockFile per user keeps a second
 * instance out, and the CHENGLAN_RESTART environment mark lets a restarted process wait for that
 * lock. It also sets the locale, the tool-tip colour and duration and Qt's Chinese texts, and
 * warns about a small screen. The data module is connected with every exception turned into an
 * error box, after which a configuration window may follow. Updates are checked by comparing two
 * UpConfig.ini files and starting the updater detached. installQtTranslations and
 * applyDisplayConventions look for their earlier install among the application's children by
 * object name, so calling them again adds no second translator or filter.
 */
#include "app/shell/Startup.h"
#include "ui/ModalRunner.h"

#include "app/shell/Unit_NetConfig.h"
#include "app/shell/Unit_YunConfig.h"
#include "core/IniFile.h"
#include "core/Prompter.h"
#include "data/UnitDm.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QPalette>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QToolTip>
#include <QTranslator>
#include <QWidget>

namespace cl::startup {

// ------------------------------------------------------------------------------- single instance

InstanceLock::InstanceLock(const QString& lockFilePath) : m_path(lockFilePath), m_file(lockFilePath) {
    // Never treat a lock as stale because of its age: a long session keeps it. A lock whose
    // owner process has gone is still recognised as stale by QLockFile and taken over.
    m_file.setStaleLockTime(0);
}

// Destroying the object frees the lock, so a normal return from main lets the next start take it.
InstanceLock::~InstanceLock() {
    unlock();
}

// Both candidate folders belong to the current user, so each user gets a separate lock file named
// Name + ".lock".
QString InstanceLock::defaultPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
    return QDir(folder).filePath(QString(Name) + QStringLiteral(".lock"));
}

// An already held lock reports true without a new attempt. A negative wait becomes 0 because
// QLockFile::tryLock waits without limit for a negative timeout.
bool InstanceLock::tryLock(int waitMs) {
    if (m_file.isLocked()) return true;
    return m_file.tryLock(waitMs < 0 ? 0 : waitMs);
}

// Only a held lock is released, so the call in restartProgram followed by the one in the
// destructor does nothing the second time.
void InstanceLock::unlock() {
    if (m_file.isLocked()) m_file.unlock();
}

bool takeInstanceLock(InstanceLock& lock) {
    const bool restarting = qEnvironmentVariableIsSet(RestartVariable.data());
    // Programs this one starts later (the updater, another restart) must not inherit the mark.
    if (restarting) qunsetenv(RestartVariable.data());
    // A restarted process tries for up to RestartWaitMs (5000 ms). A normal start makes a single
    // attempt and, when it fails, shows the box and refuses.
    if (lock.tryLock(restarting ? RestartWaitMs : 0)) return true;
    ShowInfoMsg(QStringLiteral("应用程序已经运行。 "), QStringLiteral("友情提示"));
    return false;
}

bool restartProgram(InstanceLock& lock) {
    // The lock goes first so that the child can take it. The child gets the whole system
    // environment plus RestartVariable=1.
    lock.unlock();
    QProcess process;
    process.setProgram(QCoreApplication::applicationFilePath());
    process.setWorkingDirectory(QCoreApplication::applicationDirPath());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString(RestartVariable), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    // startDetached lets the new process outlive this one, which then goes on to exit.
    if (process.startDetached()) return true;
    // When the start fails this instance takes its lock back with one attempt; the outcome of that
    // attempt is not checked.
    lock.tryLock(0);
    return false;
}

// --------------------------------------------------------------------------- display conventions

namespace {

// Gives every widget that has not chosen its own duration the program's tool-tip duration,
// just before its tool tip is shown.
class ToolTipDuration : public QObject {
public:
    using QObject::QObject;
    // Only widgets whose duration is still Qt's default of -1 (automatic) are changed. Returning
    // false lets the ToolTip event carry on to the widget as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->toolTipDuration() < 0) w->setToolTipDuration(ToolTipDurationMs);
        }
        return false;
    }
};

} // namespace

// Qt's own translations folder is searched before the "translations" folder beside the executable,
// and the first existing file wins.
QString qtTranslationFile() {
    const QString name = QStringLiteral("qtbase_zh_CN.qm");
    const QStringList folders{
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))};
    for (const QString& folder : folders) {
        const QString file = QDir(folder).filePath(name);
        if (QFileInfo(file).isFile()) return file;
    }
    return {};
}

bool installQtTranslations(QApplication& app) {
    static const char* const translatorName = "clQtTranslations";
    // A child with this object name means an earlier call already installed the translator, so the
    // call returns true without loading it again.
    for (QObject* child : app.children())
        if (child->objectName() == QLatin1String(translatorName)) return true;
    const QString file = qtTranslationFile();
    if (file.isEmpty()) return false;
    auto* translator = new QTranslator(&app);
    translator->setObjectName(QLatin1String(translatorName));
    // When loading or installing fails the translator is deleted, which leaves no child with the
    // name, so a later call tries again.
    if (!translator->load(file) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

void applyDisplayConventions(QApplication& app) {
    // The program's name as the desktop knows it. Not the display name: Qt would append that to
    // every window title, and the main window's title already starts with it.
    QCoreApplication::setApplicationName(ApplicationTitle);
    installQtTranslations(app);

    // Chinese (China): ',' groups thousands and '.' marks decimals. Dates and times are always
    // formatted with DateFormat/TimeFormat, never with the locale's own formats.
    QLocale locale(QLocale::Chinese, QLocale::China);
    // Clearing every number option keeps group separators on, so for example 1234567 is written
    // "1,234,567".
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    QLocale::setDefault(locale);

    QPalette tips = QToolTip::palette();
    // The red text is set in every colour group, so tool tips are red in active and inactive
    // windows alike.
    tips.setColor(QPalette::All, QPalette::ToolTipText, QColor(0xFF, 0x00, 0x00));
    QToolTip::setPalette(tips);

    static const char* const filterName = "clToolTipDuration";
    // The same object-name guard stops a second call from stacking another filter; the settings
    // above are simply applied again.
    for (QObject* child : app.children())
        if (child->objectName() == QLatin1String(filterName)) return;
    auto* filter = new ToolTipDuration(&app);
    filter->setObjectName(QLatin1String(filterName));
    app.installEventFilter(filter);
}

// ---------------------------------------------------------------------------------- small screen

bool isSmallScreen(const QSize& screen) {
    // A single dimension below 1024×768 is enough: 1366×720 counts as small because 720 < 768.
    return screen.width() < MinimumScreen.width() || screen.height() < MinimumScreen.height();
}

void smallScreenNotice(const QSize& screen) {
    if (!isSmallScreen(screen)) return;
    ShowInfoMsg(QStringLiteral("您的显示器分辨率较小,为了软件显示效果更佳，建议使用高于该分辨率的显示器"),
                QStringLiteral("友情提示"));
}

QSize primaryScreenSize() {
    // Without a primary screen the result is QSize() with -1 for both width and height, which
    // isSmallScreen reports as small.
    if (QScreen* screen = QGuiApplication::primaryScreen()) return screen->size();
    return {};
}

// ------------------------------------------------------------------------- configuration windows

void showConfigWindow(ConfigWindow which, const cl::ProgramDir& dir) {
    // The window lives on the stack, and runModal returns only once the user has closed it.
    switch (which) {
    case ConfigWindow::None:
        return;
    case ConfigWindow::NetConfig: {
        TfrmNetConfig frm(dir);
        cl::runModal(frm);
        return;
    }
    case ConfigWindow::YunConfig: {
        TfrmYunConfig frm(dir);
        cl::runModal(frm);
        return;
    }
    }
}

// ----------------------------------------------------------------------------------- data module

bool connectAccountSet(cl::Tdm& dm, int dbType, const QString& accountSetName, const QString& serverFolder) {
    cl::ConnectOutcome connected;
    try {
        // Both DbError and any other std::exception are turned into an EndProgram outcome carrying
        // the message, so no exception leaves this function.
        connected = dm.connect(dbType, accountSetName, serverFolder);
    } catch (const cl::db::DbError& e) {
        connected.next = cl::ConnectOutcome::EndProgram;
        connected.message = e.message();
    } catch (const std::exception& e) {
        connected.next = cl::ConnectOutcome::EndProgram;
        connected.message = QString::fromUtf8(e.what());
    }
    if (connected.ok()) return true;
    // The connection is closed before any box appears, whatever the outcome says next.
    dm.conn().close();
    ShowErrorMsg(connected.message);
    // Only the two configuration outcomes open a window. In every case the result is false, and
    // the program ends.
    switch (connected.next) {
    case cl::ConnectOutcome::ShowNetConfig:
        showConfigWindow(ConfigWindow::NetConfig, dm.programDir());
        break;
    case cl::ConnectOutcome::ShowYunConfig:
        showConfigWindow(ConfigWindow::YunConfig, dm.programDir());
        break;
    default:
        break;
    }
    return false;
}

// ---------------------------------------------------------------------------------- update check

namespace {

// The entries of one section as "key=value" with the key in upper case.
QSet<QString> sectionEntries(const IniFile& ini, const QString& section) {
    QSet<QString> entries;
    for (const QString& key : ini.keys(section))
        entries.insert(key.toUpper() + QLatin1Char('=') + ini.readString(section, key));
    return entries;
}

} // namespace

bool updateRequired(const cl::ProgramDir& dir) {
    const QString downloaded = dir.path() + UpdateFolder + QLatin1Char('/') + UpdateIniName;
    const QString installed = dir.path() + UpdateIniName;
    if (!QFileInfo(downloaded).isFile()) return false;
    const IniFile fresh(downloaded);
    // A missing or zero ifupdata2 means no update, whatever section zeve holds.
    if (fresh.readInt(QStringLiteral("info"), QStringLiteral("ifupdata2"), 0) == 0) return false;
    if (!QFileInfo(installed).isFile()) return true;
    const QString zeve = QStringLiteral("zeve");
    const QSet<QString> have = sectionEntries(IniFile(installed), zeve);
    // Only entries of the downloaded file are checked. For example, installed {VER=1} against
    // downloaded {VER=2} is required because "VER=2" is missing, while extra installed entries
    // never matter.
    for (const QString& entry : sectionEntries(fresh, zeve))
        if (!have.contains(entry)) return true;
    return false;
}

bool startUpdater(const cl::ProgramDir& dir, const QString& argument) {
    const QString program = dir.updaterProgram();
    if (!QFileInfo(program).isFile()) return false;
    QProcess process;
    process.setProgram(program);
    process.setArguments({argument});
    process.setWorkingDirectory(dir.path());
    // The detached updater gets the null device as input, and the program directory as working
    // directory.
    process.setStandardInputFile(QProcess::nullDevice());
    return process.startDetached();
}

UpdateResult runUpdateCheck(const cl::ProgramDir& dir, int waitMs) {
    // The pause, 200 ms by default, happens only when the "down" updater actually started, and it
    // blocks the calling thread. The check then reads whatever the updater has written by that
    // time.
    if (startUpdater(dir, QStringLiteral("down")) && waitMs > 0) QThread::msleep(ulong(waitMs));
    if (!updateRequired(dir)) return UpdateResult::Continue;
    // EndProgram is returned only when the installing updater really started.
    return startUpdater(dir, QStringLiteral("zeve")) ? UpdateResult::EndProgram : UpdateResult::Continue;
}

} // namespace cl::startup
