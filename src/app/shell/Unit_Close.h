#pragma once
// The exit dialog: shown when the main window is about to close. "X" keeps the program open,
// "直接退出" lets it end, "备份退出" first runs the exit backup of the session's mode (while it
// runs the dialog shows "正在备份...请不要执行任何操作" and, for a download, a progress bar) and
// then lets the program end; a failed backup never blocks the exit.
#include "data/sets/Backup.h"

#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace cl {
class Tdm;
}

class TfrmClose : public QDialog {
    Q_OBJECT
public:
    TfrmClose(cl::Tdm& dm, QWidget* parent = nullptr);
    // Shows the dialog through cl::runModal; true when the program may end.
    static bool execute(cl::Tdm& dm, QWidget* parent = nullptr);

    void btnExitClick();
    void btnBackupExitClick();
    void btnCloseClick();
    bool mayClose() const { return m_mayClose; }

    // Where the backup reaches the directory service (tests use a free port), and a hook called
    // after every download step while the progress is on screen.
    cl::backup::SessionOptions options;
    std::function<void()> onProgressStep;

    QPushButton* btnExit = nullptr;
    QPushButton* btnBackupExit = nullptr;
    QPushButton* btnClose = nullptr;
    QLabel* lbBackup = nullptr;
    QProgressBar* pbBackup = nullptr;

private:
    cl::Tdm& m_dm;
    bool m_mayClose = false;
};

namespace cl {
// Makes the exit dialog the main window's close check.
void installExitDialog();
} // namespace cl
