#include "ui/ModalRunner.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

namespace cl {

namespace {
DialogRunner g_runner;

// The control that had the focus before a dialog opened gets it back when the dialog has closed,
// in its window made active again (the toolkit leaves no window active when the dialog's own
// parent is not the window that opened it).
class FocusReturn {
public:
    FocusReturn() : m_focus(QApplication::focusWidget()), m_window(QApplication::activeWindow()) {
        if (m_focus) m_window = m_focus->window();
    }
    ~FocusReturn() {
        if (!m_window || !m_window->isVisible()) return;
        if (QApplication::activeModalWidget() && QApplication::activeModalWidget() != m_window) return;
        m_window->activateWindow();
        if (m_focus && m_focus->isVisible() && m_focus->isEnabled() && m_focus->window() == m_window)
            m_focus->setFocus(Qt::ActiveWindowFocusReason);
    }
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

private:
    QPointer<QWidget> m_focus;
    QPointer<QWidget> m_window;
};
} // namespace

int runModal(QDialog& dialog) {
    FocusReturn focusReturn;
    return g_runner ? g_runner(dialog) : dialog.exec();
}

ScopedDialogRunner::ScopedDialogRunner(DialogRunner runner) : m_previous(std::move(g_runner)) {
    g_runner = std::move(runner);
}

int ScopedDialogRunner::runPrevious(QDialog& dialog) const {
    return m_previous ? m_previous(dialog) : dialog.exec();
}

ScopedDialogRunner::~ScopedDialogRunner() {
    g_runner = std::move(m_previous);
}

} // namespace cl
