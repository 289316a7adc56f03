/*
 * Records each prompt as an Entry and answers from three queues: questions from m_answers, input
 * boxes from m_inputs, and file and folder prompts from m_files. Construction installs the object
 * as the prompter and the destructor restores the one it displaced, so instances must be destroyed
 * in reverse order of creation. Queries such as count, texts and last only read the recorded list,
 * and clear empties both the list and the queues.
 */
#include "core/ScriptedPrompter.h"

namespace cl {

// setPrompter runs in the member initialiser, so the object is already active once construction
// finishes.
ScriptedPrompter::ScriptedPrompter() : m_previous(setPrompter(this)) {}

ScriptedPrompter::~ScriptedPrompter() {
    setPrompter(m_previous);
}

void ScriptedPrompter::pushAnswer(bool yes) {
    m_answers.enqueue(yes ? Choice::Yes : Choice::No);
}

void ScriptedPrompter::pushChoice(Choice choice) {
    m_answers.enqueue(choice);
}

void ScriptedPrompter::pushInput(const QString& value) {
    m_inputs.enqueue(value);
}

void ScriptedPrompter::pushInputCancel() {
    // A nullopt in the input queue stands for a cancel, which keeps it distinct from confirming an
    // empty text.
    m_inputs.enqueue(std::nullopt);
}

void ScriptedPrompter::pushFile(const QString& path) {
    m_files.enqueue(path);
}

QList<ScriptedPrompter::Entry> ScriptedPrompter::messages() const {
    QList<Entry> out;
    for (const Entry& e : m_entries)
        if (e.kind <= Kind::Notice) out.append(e);
    return out;
}

const ScriptedPrompter::Entry& ScriptedPrompter::last() const {
    // A static default Entry, so the returned reference stays valid when nothing was recorded.
    static const Entry none;
    return m_entries.isEmpty() ? none : m_entries.constLast();
}

int ScriptedPrompter::count(Kind kind) const {
    int n = 0;
    for (const Entry& e : m_entries)
        n += e.kind == kind ? 1 : 0;
    return n;
}

int ScriptedPrompter::unscriptedCount() const {
    int n = 0;
    for (const Entry& e : m_entries)
        n += e.unscripted ? 1 : 0;
    return n;
}

QStringList ScriptedPrompter::texts(Kind kind) const {
    QStringList out;
    for (const Entry& e : m_entries)
        if (e.kind == kind) out.append(e.text);
    return out;
}

QStringList ScriptedPrompter::progressTexts() const {
    QStringList out;
    for (const Entry& e : m_entries)
        if (e.kind == Kind::ProgressShow || e.kind == Kind::ProgressText) out.append(e.text);
    return out;
}

int ScriptedPrompter::pendingScripts() const {
    // A test can check that this is 0 to confirm that every scripted answer was consumed.
    return int(m_answers.size() + m_inputs.size() + m_files.size());
}

// m_progressVisible and the URL setting are left as they are.
void ScriptedPrompter::clear() {
    m_entries.clear();
    m_answers.clear();
    m_inputs.clear();
    m_files.clear();
}

ScriptedPrompter::Kind ScriptedPrompter::kindOf(MsgKind kind) {
    switch (kind) {
    case MsgKind::Info:
        return Kind::Info;
    case MsgKind::Warn:
        return Kind::Warn;
    case MsgKind::Error:
        return Kind::Error;
    case MsgKind::Question:
    case MsgKind::QuestionNo:
        return Kind::Question;
    case MsgKind::Notice:
        return Kind::Notice;
    }
    // Reached only for a value outside the enumerators.
    return Kind::Info;
}

const char* ScriptedPrompter::kindName(Kind kind) {
    switch (kind) {
    case Kind::Info:
        return "info";
    case Kind::Warn:
        return "warn";
    case Kind::Error:
        return "error";
    case Kind::Question:
        return "question";
    case Kind::Notice:
        return "notice";
    case Kind::Input:
        return "input";
    case Kind::OpenFile:
        return "open-file";
    case Kind::SaveFile:
        return "save-file";
    case Kind::Folder:
        return "folder";
    case Kind::OpenUrl:
        return "open-url";
    case Kind::ProgressShow:
        return "progress-show";
    case Kind::ProgressText:
        return "progress-text";
    case Kind::ProgressHide:
        return "progress-hide";
    }
    return "?";
}

bool ScriptedPrompter::message(MsgKind kind, const QString& text, const QString& title) {
    Entry e;
    e.kind = kindOf(kind);
    e.title = title;
    e.text = text;
    // Both question kinds are recorded as Kind::Question; defaultNo keeps which of the two was
    // asked.
    e.defaultNo = kind == MsgKind::QuestionNo;
    if (kind == MsgKind::Question || kind == MsgKind::QuestionNo) {
        // With nothing queued the answer stays false, so an unscripted question answers no; a
        // queued Cancel also gives false, so a yes/no question takes a cancel as no.
        if (m_answers.isEmpty())
            e.unscripted = true;
        else
            e.answer = m_answers.dequeue() == Choice::Yes;
        e.choice = e.answer ? Choice::Yes : Choice::No;
    } else {
        // The one-button kinds and the notice only need closing; their answer is not used.
        e.answer = true;
    }
    m_entries.append(e);
    return e.answer;
}

Choice ScriptedPrompter::choose(const QString& text, const QString& title) {
    Entry e;
    e.kind = Kind::Question;
    e.title = title;
    e.text = text;
    e.cancelable = true;
    // With nothing queued, choice keeps its default Cancel, so an unscripted three-button question
    // is cancelled.
    if (m_answers.isEmpty())
        e.unscripted = true;
    else
        e.choice = m_answers.dequeue();
    e.answer = e.choice == Choice::Yes;
    m_entries.append(e);
    return e.choice;
}

bool ScriptedPrompter::input(const QString& title, const QString& prompt, QString& value, bool password) {
    Entry e;
    e.kind = Kind::Input;
    e.title = title;
    e.text = prompt;
    e.password = password;
    // An unscripted input or a queued cancel leaves answer false and value empty, and the caller's
    // value is overwritten with that empty text.
    if (m_inputs.isEmpty()) {
        e.unscripted = true;
    } else if (std::optional<QString> v = m_inputs.dequeue()) {
        e.answer = true;
        e.value = *v;
    }
    value = e.value;
    m_entries.append(e);
    return e.answer;
}

QString ScriptedPrompter::nextFile(Entry& e) {
    if (m_files.isEmpty())
        e.unscripted = true;
    else
        e.value = m_files.dequeue();
    // An empty queued path counts as a cancel, the same as an unscripted prompt.
    e.answer = !e.value.isEmpty();
    m_entries.append(e);
    return e.value;
}

QString ScriptedPrompter::openFile(const QString& title, const QString& dir, const QString& filter) {
    Entry e;
    e.kind = Kind::OpenFile;
    e.title = title;
    e.text = dir;
    e.filter = filter;
    return nextFile(e);
}

QString ScriptedPrompter::saveFile(const QString& title, const QString& dir, const QString& filter) {
    Entry e;
    e.kind = Kind::SaveFile;
    e.title = title;
    e.text = dir;
    e.filter = filter;
    return nextFile(e);
}

QString ScriptedPrompter::folder(const QString& title, const QString& dir) {
    Entry e;
    e.kind = Kind::Folder;
    e.title = title;
    e.text = dir;
    return nextFile(e);
}

bool ScriptedPrompter::openUrl(const QUrl& url) {
    Entry e;
    e.kind = Kind::OpenUrl;
    e.text = url.toString();
    // No queue is consumed: every URL gets the same answer, the one set by setUrlsOpen.
    e.answer = m_urlsOpen;
    m_entries.append(e);
    return e.answer;
}

void ScriptedPrompter::progressShow(const QString& text) {
    Entry e;
    e.kind = Kind::ProgressShow;
    e.text = text;
    m_entries.append(e);
    // Only the visibility flag is kept; nested shows are not counted here, since ProgressScope
    // already calls show only for the outermost scope.
    m_progressVisible = true;
}

void ScriptedPrompter::progressText(const QString& text) {
    Entry e;
    e.kind = Kind::ProgressText;
    e.text = text;
    m_entries.append(e);
}

void ScriptedPrompter::progressHide() {
    Entry e;
    e.kind = Kind::ProgressHide;
    m_entries.append(e);
    m_progressVisible = false;
}

} // namespace cl
