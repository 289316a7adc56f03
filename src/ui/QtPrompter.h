#pragma once
// The program's prompter: the house message box, an input box, the toolkit's file and folder
// dialogs, and the progress window with the wait cursor.
#include "core/Prompter.h"

#include <QPointer>

#include "ui/Unit_Process.h"

class QtPrompter final : public cl::Prompter {
public:
    QtPrompter() = default;
    ~QtPrompter() override;
    QtPrompter(const QtPrompter&) = delete;
    QtPrompter& operator=(const QtPrompter&) = delete;

    // Installs the one program-wide instance; called once at start after the QApplication exists.
    // It is taken out again when the QApplication goes.
    static void install();

    bool message(cl::MsgKind kind, const QString& text, const QString& title) override;
    cl::Choice choose(const QString& text, const QString& title) override;
    bool input(const QString& title, const QString& prompt, QString& value, bool password = false) override;
    QString openFile(const QString& title, const QString& dir, const QString& filter) override;
    QString saveFile(const QString& title, const QString& dir, const QString& filter) override;
    QString folder(const QString& title, const QString& dir) override;
    bool openUrl(const QUrl& url) override;
    void progressShow(const QString& text) override;
    void progressText(const QString& text) override;
    void progressHide() override;

    // The progress window while it is up, else null.
    TfrmProcess* progressWindow() const { return m_progress; }

private:
    QPointer<TfrmProcess> m_progress;
    bool m_waitCursor = false;
};
