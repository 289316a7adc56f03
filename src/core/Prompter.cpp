/*
 * Routes every prompt through one replaceable Prompter: prompter() reads the installed one
 * atomically or falls back to a stderr writer, and setPrompter swaps in a new one and hands back
 * the one it replaced. The Show and Ask helpers and InputBox only pick a message kind and forward
 * to it. ProgressScope objects share a depth counter so that nested scopes drive a single progress
 * window, shown by the first scope and hidden by the last one to go.
 */
#include "core/Prompter.h"

#include <atomic>
#include <cstdio>

namespace cl {

namespace {

const char* kindName(MsgKind kind) {
    switch (kind) {
    case MsgKind::Info:
        return "info";
    case MsgKind::Warn:
        return "warn";
    case MsgKind::Error:
        return "error";
    case MsgKind::Question:
    case MsgKind::QuestionNo:
        return "question";
    case MsgKind::Notice:
        return "notice";
    }
    return "message";
}

// Each prompt becomes one line such as "[warn] title: text", flushed at once so it is not held in
// a buffer.
void writeLine(const char* kind, const QString& title, const QString& text) {
    const QByteArray line =
        QStringLiteral("[%1] %2: %3\n").arg(QString::fromLatin1(kind), title, text).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

// Used while no window toolkit is installed (tools, services run headless, tests that install
// nothing): everything is written to stderr, and whatever asks for a decision gets "no".
class StderrPrompter final : public Prompter {
public:
    bool message(MsgKind kind, const QString& text, const QString& title) override {
        writeLine(kindName(kind), title, text);
        // One-button kinds report closed (true); questions and the notice report false, so every
        // yes/no question answers no.
        return kind != MsgKind::Question && kind != MsgKind::QuestionNo && kind != MsgKind::Notice;
    }
    // Nothing is given up without an answer: the caller stays where it is.
    Choice choose(const QString& text, const QString& title) override {
        writeLine("question", title, text);
        return Choice::Cancel;
    }
    bool input(const QString& title, const QString& prompt, QString& value, bool) override {
        writeLine("input", title, prompt);
        value.clear();
        return false;
    }
    QString openFile(const QString& title, const QString& dir, const QString&) override {
        writeLine("file", title, dir);
        return {};
    }
    QString saveFile(const QString& title, const QString& dir, const QString&) override {
        writeLine("file", title, dir);
        return {};
    }
    QString folder(const QString& title, const QString& dir) override {
        writeLine("folder", title, dir);
        return {};
    }
    bool openUrl(const QUrl& url) override {
        writeLine("open", QString(), url.toString());
        return false;
    }
    void progressShow(const QString&) override {}
    void progressText(const QString&) override {}
    void progressHide() override {}
};

// A function-local static, so the fallback exists from its first use whatever the order of static
// initialisation.
StderrPrompter& fallback() {
    static StderrPrompter p;
    return p;
}

std::atomic<Prompter*> g_installed{nullptr};

// Nested progress scopes share one window: the outermost shows and hides it, inner ones only
// change its text.
int g_progressDepth = 0;

} // namespace

Prompter& prompter() {
    Prompter* p = g_installed.load();
    return p ? *p : fallback();
}

Prompter* setPrompter(Prompter* p) {
    return g_installed.exchange(p);
}

ProgressScope::ProgressScope(const QString& text) {
    // A depth of 0 before this scope means it is the outermost one and shows the window; a nested
    // scope only replaces the text, and that text stays after the nested scope ends.
    if (g_progressDepth++ == 0)
        prompter().progressShow(text);
    else
        prompter().progressText(text);
}

ProgressScope::~ProgressScope() {
    // Only the scope that brings the depth back to 0 hides the window.
    if (--g_progressDepth > 0) return;
    try {
        prompter().progressHide();
    } catch (...) {
        // Hiding a window must never turn an unwinding failure into a termination.
    }
}

void ProgressScope::setText(const QString& text) {
    prompter().progressText(text);
}

void ShowInfoMsg(const QString& text, const QString& title) {
    prompter().message(MsgKind::Info, text, title);
}

void ShowWarnMsg(const QString& text, const QString& title) {
    prompter().message(MsgKind::Warn, text, title);
}

void ShowErrorMsg(const QString& text, const QString& title) {
    prompter().message(MsgKind::Error, text, title);
}

bool AskYesNo(const QString& text, const QString& title) {
    return prompter().message(MsgKind::Question, text, title);
}

bool AskYesNoDefaultNo(const QString& text, const QString& title) {
    return prompter().message(MsgKind::QuestionNo, text, title);
}

void ShowNotice(const QString& text, const QString& title) {
    prompter().message(MsgKind::Notice, text, title);
}

Choice AskYesNoCancel(const QString& text, const QString& title) {
    return prompter().choose(text, title);
}

QString InputBox(const QString& title, const QString& prompt, const QString& defaultValue) {
    QString value = defaultValue;
    // A cancelled input returns the empty text even when a default was given, so a caller cannot
    // tell a cancel from a confirmed empty entry.
    if (!prompter().input(title, prompt, value)) return {};
    return value;
}

} // namespace cl
