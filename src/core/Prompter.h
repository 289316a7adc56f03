#pragma once
// The one seam through which every message box, input box, file or folder dialog and the
// progress window are shown. It lives in core so that services without widgets (the data module)
// can report through it. The program installs the Qt implementation (ui/QtPrompter); tests install
// ScriptedPrompter (core/ScriptedPrompter), which records what would have been shown and answers
// from a script, so no test ever blocks on a modal window. With nothing installed, messages go
// to stderr and questions answer no.
#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

namespace cl {

// QuestionNo is a question whose default answer (Enter) is "否": for questions where going on
// is the risky choice.
enum class MsgKind { Info, Warn, Error, Question, Notice, QuestionNo };

// The answer to a question with "是", "否" and "取消" (Enter: 是; Esc and the box's close: 取消).
enum class Choice { Yes, No, Cancel };

class Prompter {
public:
    virtual ~Prompter() = default;
    // Shows a message box of the given kind; returns true for "是"/Enter (always true for the
    // one-button kinds once closed).
    virtual bool message(MsgKind kind, const QString& text, const QString& title) = 0;
    // A question with the three buttons "是", "否" and "取消".
    virtual Choice choose(const QString& text, const QString& title) = 0;
    // Input box; returns false when cancelled (value then holds the empty text).
    virtual bool input(const QString& title, const QString& prompt, QString& value,
                       bool password = false) = 0;
    // File dialogs; empty result when cancelled. The save dialog does not ask about a file that
    // exists: the caller decides what happens to it (and says so in the program's own words).
    virtual QString openFile(const QString& title, const QString& dir, const QString& filter) = 0;
    virtual QString saveFile(const QString& title, const QString& dir, const QString& filter) = 0;
    virtual QString folder(const QString& title, const QString& dir) = 0;

    // Hands a web address or a local file (file: URL) to the desktop's default application;
    // false when nothing could open it.
    virtual bool openUrl(const QUrl& url) = 0;

    // Progress window: shown centred, not modal, with the given text; the text can change while
    // it is up; pending window messages are processed on every call so that it paints.
    virtual void progressShow(const QString& text) = 0;
    virtual void progressText(const QString& text) = 0;
    virtual void progressHide() = 0;
};

// Shows the progress window for the lifetime of the object (also when an exception leaves).
class ProgressScope {
public:
    explicit ProgressScope(const QString& text);
    ~ProgressScope();
    void setText(const QString& text);
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
};

// The prompter in use (the real one unless a test installed another). Never null.
Prompter& prompter();
// Installs p (not owned) and returns the previous one; nullptr restores the real one.
Prompter* setPrompter(Prompter* p);

// The five kinds under their house names.
void ShowInfoMsg(const QString& text, const QString& title = QStringLiteral("友情提示"));
void ShowWarnMsg(const QString& text, const QString& title = QStringLiteral("系统警告"));
void ShowErrorMsg(const QString& text, const QString& title = QStringLiteral("错误提示"));
bool AskYesNo(const QString& text, const QString& title = QStringLiteral("系统询问"));
// The same question with "否" as its default answer.
bool AskYesNoDefaultNo(const QString& text, const QString& title = QStringLiteral("系统询问"));
void ShowNotice(const QString& text, const QString& title = QStringLiteral("友情提示"));
// The question with "是", "否" and "取消".
Choice AskYesNoCancel(const QString& text, const QString& title = QStringLiteral("系统询问"));
// Input box through the seam: returns the entered text, or empty when cancelled.
QString InputBox(const QString& title, const QString& prompt, const QString& defaultValue = {});

} // namespace cl
