/*
 * Helpers shared by the picture groups. A file-scope output folder and failure count are kept
 * between calls, and `check` adds to that count. `save` grabs a widget into that folder and prints
 * the path only when the write succeeds. `shoot` and `onScreen` show the widget and wait 50 ms so
 * it paints before `save`. `openSession` returns null when the account set cannot be opened;
 * otherwise it signs in as admin.
 */
#include "Shots.h"

using namespace cl;

namespace shots {

namespace {
QString g_out;    // the output folder
int g_failed = 0; // pictures not written or steps that went wrong
} // namespace

void setOutputFolder(const QString& folder) {
    g_out = folder;
}

int failures() {
    return g_failed;
}

bool check(bool ok, const char* what) {
    if (!ok) {
        ++g_failed;
        std::fprintf(stderr, "chenglan_shots: %s\n", what);
    }
    return ok;
}

void save(QWidget& w, const QString& name) {
    const QString file = g_out + QLatin1Char('/') + name;
    // QPixmap::save picks the image format from the file suffix, so each name must end in a known
    // one such as .png.
    if (check(w.grab().save(file), qPrintable(QStringLiteral("cannot write ") + file)))
        std::printf("%s\n", qPrintable(file));
}

void shoot(QWidget& w, const QString& name) {
    w.show();
    QTest::qWait(50);
    save(w, name);
}

std::unique_ptr<cltest::Session> openSession(const QString& name) {
    auto session = std::make_unique<cltest::Session>(name);
    if (!check(session->connected().ok(), "cannot open the sample account set")) return nullptr;
    session->signInAs(QStringLiteral("admin"), QStringLiteral("管理员"));
    SysSettings& s = session->dm().settings();
    s.helpTip = false;
    s.iShowWarning = false;
    return session;
}

void onScreen(QWidget& w, const QString& name) {
    QWidget screen;
    screen.setFixedSize(1024, 768);
    screen.setStyleSheet(QStringLiteral("background:#3A6EA5;"));
    w.setParent(&screen, Qt::Widget);
    w.setStyleSheet(QStringLiteral("background:palette(window);"));
    // This centres the window on the 1024x768 area. For example, an 800x600 window lands at (112,
    // 84).
    w.move((1024 - w.width()) / 2, (768 - w.height()) / 2);
    screen.show();
    w.show();
    QTest::qWait(50);
    save(screen, name);
    // The window is detached before `screen` goes out of scope, since a Qt parent deletes its
    // children when it is destroyed.
    w.setParent(nullptr);
}

} // namespace shots
