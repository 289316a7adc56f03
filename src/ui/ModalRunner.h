#pragma once
// The one place where a window is shown modally. The program runs it with exec(); a test installs
// a runner that works the window and returns its result, so no test ever waits on a modal window.
#include <functional>

class QDialog;

namespace cl {

using DialogRunner = std::function<int(QDialog& dialog)>;

// Shows the dialog modally through the installed runner, or exec() when none is installed.
int runModal(QDialog& dialog);

// Installs a runner for its lifetime and puts the previous one back afterwards.
class ScopedDialogRunner {
public:
    explicit ScopedDialogRunner(DialogRunner runner);
    ~ScopedDialogRunner();
    // Runs the dialog as it would have been run without this scope (the runner installed before
    // it, or exec()); for runners that work only some dialogs.
    int runPrevious(QDialog& dialog) const;
    ScopedDialogRunner(const ScopedDialogRunner&) = delete;
    ScopedDialogRunner& operator=(const ScopedDialogRunner&) = delete;

private:
    DialogRunner m_previous;
};

} // namespace cl
