/*
 * Handles start-up: the command-line options that end the program early, choosing and exporting
 * the program directory, and waiting for the database engine, which ends the process when the
 * engine does not answer. When an environment variable names a file, an optional hook saves the
 * first window shown as a PNG and closes it.
 */
#include "app/shell/StartOptions.h"

#include "core/Prompter.h"
#include "data/driver/EngineLock.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace cl::startup {

namespace {

const char* const Usage =
    "用法：chenglan [--home 目录]\n"
    "澄岚库存管理软件。\n"
    "\n"
    "  --home 目录   程序目录（SysSet.ini、data/、GridDB/、Backup/）；也可由环境变量 CHENGLAN_HOME 指定。\n"
    "                未指定时：程序所在目录可写（编译目录）则用它，否则用 ~/.local/share/chenglan\n"
    "                （$XDG_DATA_HOME/chenglan），首次启动时建立账套模板和账套管理文件。\n"
    "  --help        显示本说明\n"
    "  --version     显示版本\n";

} // namespace

// Returns 0 after printing help or the version, 2 for a --home with no value or an empty one, and
// -1 to let start-up continue. The value after --home is not skipped, so "--home --help" prints
// the help.
int handleCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (!std::strcmp(a, "--version")) {
            std::printf("chenglan %s\n", CHENGLAN_VERSION);
            return 0;
        }
        if (!std::strcmp(a, "--home") && (i + 1 >= argc || !*argv[i + 1])) {
            std::fputs(Usage, stderr);
            return 2;
        }
    }
    return -1;
}

ProgramDir setUpProgramDir(const QStringList& arguments) {
    // The program name is dropped before the home option is taken from the remaining arguments.
    QStringList args = arguments.mid(1);
    QString home;
    takeHomeOption(args, &home);
    const ProgramDir dir = programDirOfThisRun(home);
    // The chosen directory is exported through the environment so that code running later finds
    // the same home.
    qputenv(HomeVariable, QFile::encodeName(dir.path()));
    QString failed;
    // A folder that cannot be created only produces a warning, and start-up goes on with the
    // directory as it is.
    if (!makeProgramFolders(dir, &failed))
        ShowWarnMsg(QStringLiteral("不能建立程序目录中的文件夹：") + QDir::toNativeSeparators(failed));
    return dir;
}

void startEngineOrEnd(const ProgramDir& dir) {
    const int seconds = engine::attachTimeoutSeconds();
    // When the engine answers within the timeout the function returns; otherwise the process ends
    // below.
    if (engine::answersWithin(dir, seconds)) return;
    const QString message = engine::noAnswerMessage(seconds);
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    ShowErrorMsg(message);
    // Output is flushed by hand because _Exit skips the normal flushing, atexit handlers and
    // destructors.
    std::fflush(nullptr);
    // The worker still waits inside the client library: a normal exit would wait with it.
    std::_Exit(1);
}

namespace {

class ScreenshotHook : public QObject {
public:
    ScreenshotHook(const QString& file, QObject* parent) : QObject(parent), m_file(file) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the first widget that is a top-level window is considered; the filter returns
        // false, so every event still reaches its target.
        if (m_taken || event->type() != QEvent::Show || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow()) return false;
        QPointer<QWidget> window(widget);
        // The half-second delay lets the window lay out and paint before it is grabbed; QPointer
        // turns null if the window is destroyed meanwhile.
        QTimer::singleShot(500, this, [this, window] {
            // A window gone or hidden again by then (a helper shown for a moment) is not the one.
            if (m_taken || !window || !window->isVisible()) return;
            m_taken = true;
            const bool saved = window->grab().save(m_file, "PNG");
            std::printf("%s %s %dx%d\n", saved ? "screenshot" : "screenshot-failed",
                        window->objectName().toUtf8().constData(), window->width(), window->height());
            std::fflush(stdout);
            // The shown window is closed after the capture; the printed line records whether the
            // file was saved.
            window->close();
        });
        return false;
    }

private:
    QString m_file;
    bool m_taken = false;
};

} // namespace

void installScreenshotHook(QApplication& app) {
    const QString file = qEnvironmentVariable("CHENGLAN_SCREENSHOT");
    if (file.isEmpty()) return;
    // The application owns the hook, so it lives as long as the event filter stays installed.
    app.installEventFilter(new ScreenshotHook(file, &app));
}

} // namespace cl::startup
