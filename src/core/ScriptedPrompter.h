#pragma once
// Prompter for tests: records every prompt that would have been shown and answers from queues
// filled by the test. Installs itself while it lives and puts the previous prompter back when it
// goes, so a test only has to create one on the stack:
//
//     cl::ScriptedPrompter prompts;
//     prompts.pushAnswer(true);          // the next question is answered "是"
//     runSomething();
//     QCOMPARE(prompts.last().text, ...);
//
// A question, input or file prompt that arrives with nothing scripted answers no / cancel and is
// marked unscripted (a question with "取消" answers 取消), so a test can assert that it anticipated every prompt. Opening a URL asks
// nothing: it is recorded and succeeds unless the test says that nothing can open it.
#include "core/Prompter.h"

#include <QList>
#include <QQueue>
#include <optional>

namespace cl {

class ScriptedPrompter final : public Prompter {
public:
    enum class Kind {
        Info,
        Warn,
        Error,
        Question,
        Notice,
        Input,
        OpenFile,
        SaveFile,
        Folder,
        OpenUrl,
        ProgressShow,
        ProgressText,
        ProgressHide
    };

    struct Entry {
        Kind kind = Kind::Info;
        QString title;
        QString text;            // message text, input prompt, progress text, the start folder of a file
                                 // prompt, or the URL opened
        QString filter;          // file prompts only
        bool password = false;   // input prompts only
        bool answer = false;     // what message() / input() returned
        QString value;           // what an input or file prompt returned
        bool unscripted = false; // a decision was asked for and nothing was scripted
        bool defaultNo = false;  // a question whose default answer is "否"
        bool cancelable = false; // a question with "是", "否" and "取消"
        Choice choice = Choice::Cancel; // what choose() returned
    };

    ScriptedPrompter();
    ~ScriptedPrompter() override;
    ScriptedPrompter(const ScriptedPrompter&) = delete;
    ScriptedPrompter& operator=(const ScriptedPrompter&) = delete;

    // Scripts, consumed in order.
    void pushAnswer(bool yes);                         // questions (是 / 否)
    void pushChoice(Choice choice);                    // the same, 取消 too (a yes/no question
                                                       // takes 取消 as 否)
    void pushInput(const QString& value);              // input box confirmed with this text
    void pushInputCancel();                            // input box cancelled
    void pushFile(const QString& path);                // open/save/folder prompts; empty = cancelled
    void setUrlsOpen(bool open) { m_urlsOpen = open; } // whether openUrl succeeds (default yes)

    // What happened.
    const QList<Entry>& entries() const { return m_entries; }
    QList<Entry> messages() const; // the five message kinds only
    const Entry& last() const;     // an empty Entry when nothing was recorded
    int count(Kind kind) const;
    int unscriptedCount() const;
    QStringList texts(Kind kind) const;
    QStringList progressTexts() const; // texts passed to progressShow and progressText, in order
    bool progressVisible() const { return m_progressVisible; }
    int pendingScripts() const; // scripted answers not yet used
    void clear();               // forgets entries and unused scripts

    static Kind kindOf(MsgKind kind);
    static const char* kindName(Kind kind);

    // Prompter
    bool message(MsgKind kind, const QString& text, const QString& title) override;
    Choice choose(const QString& text, const QString& title) override;
    bool input(const QString& title, const QString& prompt, QString& value, bool password = false) override;
    QString openFile(const QString& title, const QString& dir, const QString& filter) override;
    QString saveFile(const QString& title, const QString& dir, const QString& filter) override;
    QString folder(const QString& title, const QString& dir) override;
    bool openUrl(const QUrl& url) override;
    void progressShow(const QString& text) override;
    void progressText(const QString& text) override;
    void progressHide() override;

private:
    QString nextFile(Entry& e);

    Prompter* m_previous = nullptr;
    QList<Entry> m_entries;
    QQueue<Choice> m_answers;
    QQueue<std::optional<QString>> m_inputs;
    QQueue<QString> m_files;
    bool m_progressVisible = false;
    bool m_urlsOpen = true;
};

} // namespace cl
