/*
 * Carries out the program's prompts as Qt dialogs, and the progress window with its wait cursor.
 * Each prompt picks its parent with dialogParent. While it is open, the arrow cursor is pushed
 * over any wait cursor. install sets up one static instance. A post routine closes the progress
 * window and unregisters the instance before the QApplication goes, because widgets must not
 * outlive it.
 */
#include "ui/QtPrompter.h"

#include "ui/Unit_MsgDialog.h"
#include "ui/Unit_Process.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>

namespace {

// A modal box that is already open comes first, so a prompt raised from inside a dialog stacks
// above it rather than behind it on the main window.
QWidget* dialogParent() {
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    return QApplication::activeWindow();
}

// While the progress window has the wait cursor up, a prompt shows the normal arrow.
class NormalCursor {
public:
    // Qt's override cursors form a stack, so pushing the arrow and popping it on destruction
    // leaves the wait cursor beneath untouched.
    explicit NormalCursor(bool active) : m_active(active) {
        if (m_active) QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~NormalCursor() {
        if (m_active) QApplication::restoreOverrideCursor();
    }
    NormalCursor(const NormalCursor&) = delete;
    NormalCursor& operator=(const NormalCursor&) = delete;

private:
    bool m_active;
};

QtPrompter* g_instance = nullptr;

// Runs as a Qt post routine while the QApplication is being destroyed. It releases the progress
// window and wait cursor. It clears the prompter only if this instance is still the one installed,
// so a prompter set later by other code is kept.
void uninstallAtExit() {
    if (!g_instance) return;
    g_instance->progressHide();
    if (&cl::prompter() == g_instance) cl::setPrompter(nullptr);
}

} // namespace

QtPrompter::~QtPrompter() {
    // Widgets may only be deleted while the application object still exists.
    if (QCoreApplication::instance()) progressHide();
}

void QtPrompter::install() {
    static QtPrompter instance;
    // The post routine is registered on the first call only; later calls just install the same
    // instance again.
    if (!g_instance) {
        g_instance = &instance;
        qAddPostRoutine(uninstallAtExit);
    }
    cl::setPrompter(&instance);
}

bool QtPrompter::message(cl::MsgKind kind, const QString& text, const QString& title) {
    NormalCursor arrow(m_waitCursor);
    return TfrmMsgDialog::execute(kind, text, title, dialogParent());
}

cl::Choice QtPrompter::choose(const QString& text, const QString& title) {
    NormalCursor arrow(m_waitCursor);
    return TfrmMsgDialog::choose(text, title, dialogParent());
}

bool QtPrompter::input(const QString& title, const QString& prompt, QString& value, bool password) {
    NormalCursor arrow(m_waitCursor);
    QInputDialog dlg(dialogParent());
    dlg.setObjectName(QStringLiteral("frmInputBox"));
    dlg.setWindowTitle(title);
    dlg.setLabelText(prompt);
    dlg.setInputMode(QInputDialog::TextInput);
    dlg.setTextEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    dlg.setTextValue(value);
    dlg.setOkButtonText(QStringLiteral("确定"));
    dlg.setCancelButtonText(QStringLiteral("取消"));
    // On cancel the caller's value is emptied as well as false being returned, so no prefilled
    // text can be taken for an answer.
    if (dlg.exec() != QDialog::Accepted) {
        value.clear();
        return false;
    }
    value = dlg.textValue();
    return true;
}

QString QtPrompter::openFile(const QString& title, const QString& dir, const QString& filter) {
    NormalCursor arrow(m_waitCursor);
    return QFileDialog::getOpenFileName(dialogParent(), title, dir, filter);
}

QString QtPrompter::saveFile(const QString& title, const QString& dir, const QString& filter) {
    NormalCursor arrow(m_waitCursor);
    // The caller checks for an existing file itself; the dialog must not ask a second time.
    return QFileDialog::getSaveFileName(dialogParent(), title, dir, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString QtPrompter::folder(const QString& title, const QString& dir) {
    NormalCursor arrow(m_waitCursor);
    return QFileDialog::getExistingDirectory(dialogParent(), title, dir);
}

bool QtPrompter::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

void QtPrompter::progressShow(const QString& text) {
    // The window is created once and reused by later calls until progressHide.
    if (!m_progress) {
        m_progress = new TfrmProcess;
        m_progress->setAttribute(Qt::WA_DeleteOnClose);
    }
    // The flag keeps repeated calls from pushing the wait cursor more than once, so the single
    // restore in progressHide balances it.
    if (!m_waitCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_waitCursor = true;
    }
    m_progress->showCentered();
    m_progress->setText(text);
}

// Text for a window that is not up opens it, so callers need not call progressShow first.
void QtPrompter::progressText(const QString& text) {
    if (!m_progress) {
        progressShow(text);
        return;
    }
    m_progress->setText(text);
}

void QtPrompter::progressHide() {
    if (m_progress) {
        m_progress->hide();
        // The QPointer becomes null when the widget is deleted, so the next progressShow creates a
        // fresh window.
        delete m_progress.data();
    }
    if (m_waitCursor) {
        QApplication::restoreOverrideCursor();
        m_waitCursor = false;
    }
}
