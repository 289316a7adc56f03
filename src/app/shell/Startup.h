#pragma once
// The steps the program takes between launch and the login window, as separate functions so
// that each can be run on its own (the entry in main.cpp calls them in order).
//
//   1  single instance       InstanceLock, takeInstanceLock
//   2  display conventions   applyDisplayConventions (title, tool tips, formats, Qt's texts)
//   3  small-screen notice   isSmallScreen, smallScreenNotice
//   4  program directory     setUpProgramDir (StartOptions.h: --home, CHENGLAN_HOME, data home)
//   5  connection mode       cl::readDbType(dir.iniFile())
//   6  account-set window    TfrmSelectDB (Unit_MultiDB.h), showConfigWindow after a failure
//   7  data module           connectAccountSet (cl::Tdm::connect, error box, configuration window)
//   8  update check          runUpdateCheck, updateRequired
#include "data/ProgramDir.h"

#include <QLatin1String>
#include <QLockFile>
#include <QSize>
#include <QString>

class QApplication;

namespace cl {
class Tdm;
}

namespace cl::startup {

inline const QString ApplicationTitle = QStringLiteral("澄岚库存管理软件");

// Display conventions of the whole program. Qt has no process-wide date and time formats that
// every widget honours, so the formats are kept here for the code that formats dates and money.
inline constexpr QLatin1String DateFormat("yyyy-MM-dd");
inline constexpr QLatin1String TimeFormat("hh:mm:ss");
inline constexpr QLatin1String DateTimeFormat("yyyy-MM-dd hh:mm:ss");
inline const QString CurrencySymbol = QStringLiteral("￥");
inline constexpr int ToolTipDurationMs = 10000;

// The screen size below which start-up advises a larger display.
inline constexpr QSize MinimumScreen(1024, 768);

// --- 1. Single instance -------------------------------------------------------------------------

// The lock "raVIVez": a lock file in the user's runtime folder (the home folder when there is
// none) that holds the owner's process id. Being per user, it keeps a second copy out of the
// user's own desktop session without keeping another user of the computer from working. A lock left behind by
// a process that no longer runs (a crash, a kill) is taken over at once, so nothing can keep the program from
// starting for good. The lock is released when the object goes (also on a normal return from main).
class InstanceLock {
public:
    static constexpr QLatin1String Name{"raVIVez"};

    explicit InstanceLock(const QString& lockFilePath = defaultPath());
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Tries to take the lock, waiting up to waitMs (0: one attempt only).
    bool tryLock(int waitMs = 0);
    void unlock();
    bool isLocked() const { return m_file.isLocked(); }
    QString path() const { return m_path; }

    static QString defaultPath();

private:
    QString m_path;
    QLockFile m_file;
};

// Set in the environment of a program started by restartProgram(): the new process waits a
// few seconds for the old one to let go of the lock instead of refusing to start.
inline constexpr QLatin1String RestartVariable("CHENGLAN_RESTART");
inline constexpr int RestartWaitMs = 5000;

// Step 1: takes the lock; when another instance holds it, shows "应用程序已经运行。 " and returns
// false (the program then ends). A restarted program (see RestartVariable) waits for the lock.
bool takeInstanceLock(InstanceLock& lock);

// Releases the lock and starts the program again. Returns false when the new process could not
// be started (the lock is then taken back).
bool restartProgram(InstanceLock& lock);

// --- 2. Display conventions ---------------------------------------------------------------------

// The application title (the display name the desktop shows for the program), the number locale
// (',' thousands, '.' decimals), red tool-tip text, tool tips that stay visible for
// ToolTipDurationMs, and Qt's own texts (file dialogs, the context menu of text boxes) in Chinese.
void applyDisplayConventions(QApplication& app);

// Installs Qt's Chinese translation (qtbase_zh_CN.qm from Qt's translations folder, else from
// the folder "translations" of the program directory) once; false when no file was found.
bool installQtTranslations(QApplication& app);
// The .qm file installQtTranslations loads, or empty when there is none.
QString qtTranslationFile();

// --- 3. Small screen ----------------------------------------------------------------------------

// True when the screen is narrower than 1024 or lower than 768 pixels.
bool isSmallScreen(const QSize& screen);
// Shows the information box for a small screen; start-up goes on either way.
void smallScreenNotice(const QSize& screen);
// The size of the primary screen (an empty size when there is none).
QSize primaryScreenSize();

// --- 6, 7. Configuration windows after a failed connection ---------------------------------------

enum class ConfigWindow { None, NetConfig, YunConfig };
// Shows the server or cloud configuration window modally (nothing for None).
void showConfigWindow(ConfigWindow which, const cl::ProgramDir& dir);

// --- 7. Data module -----------------------------------------------------------------------------

// The exit status of a start-up that ended on an error (a refused instance or a window closed
// by the user still ends with 0).
inline constexpr int StartupFailed = 1;

// Step 7: connects the data module to the chosen account set and loads its settings. On failure
// shows the error box with the reason (the database's own message included), then in LAN and
// cloud mode the configuration window, and returns false: the program ends. Never throws a
// database error, also not for a file that opens but is no account set.
bool connectAccountSet(cl::Tdm& dm, int dbType, const QString& accountSetName, const QString& serverFolder);

// --- 8. Update check ----------------------------------------------------------------------------

inline constexpr QLatin1String UpdateFolder("UpdataTmp");
inline constexpr QLatin1String UpdateIniName("UpConfig.ini");

// True when the updater has left a newer configuration: UpdataTmp/UpConfig.ini exists, its key
// ifupdata2 of section info is not 0, and either UpConfig.ini of the program directory is
// missing or section zeve of the downloaded file holds an entry that section zeve of the
// installed file does not hold (keys compared without regard to case, values exactly).
bool updateRequired(const cl::ProgramDir& dir);

// Starts the updater of the program directory with one argument. False when it is missing or
// could not be started; nothing is shown.
bool startUpdater(const cl::ProgramDir& dir, const QString& argument);

enum class UpdateResult { Continue, EndProgram };
// Step 8: starts the updater with "down", gives it waitMs, then, when an update is required,
// starts it with "zeve" and asks for the end of the program. When the updater cannot be
// started for the install, start-up goes on rather than ending with nothing installed.
UpdateResult runUpdateCheck(const cl::ProgramDir& dir, int waitMs = 200);

} // namespace cl::startup
