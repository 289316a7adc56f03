#include "ui/ModalRunner.h"

#include <QDialog>

namespace cl {

namespace {
DialogRunner g_runner;
}

int runModal(QDialog& dialog) {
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
