#pragma once
// The base of every window of the program (list pages and dialogs alike):
//   - Enter pressed anywhere in the window moves the focus to the next control, as Tab does
//     (a focused push or tool button is pressed instead); a window can switch this off;
//   - every push and tool button shows the hand cursor;
//   - a window shown on its own opens centred over the window it belongs to (the toolkit's
//     dialog placement over the parent's window);
//   - a window holding unsaved work is asked before it closes, whichever way it is closed (its
//     own close button, Esc, the title bar, or the main window closing it);
//   - modal showing goes through the program's one seam (cl::runModal), so that tests can drive a
//     dialog without blocking on it.
//
// Also here: TComboBox, the combo box of the program's windows, which can rebuild its items each
// time it drops down and can refuse typed keys, so that its text only comes from a choice.
#include "ui/ModalRunner.h"

#include <QComboBox>
#include <QDialog>
#include <functional>

class TfrmBase : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBase(QWidget* parent = nullptr);
    ~TfrmBase() override;

    // Enter moves the focus on (the default). A dialog that acts on Enter itself switches it off.
    void setEnterMovesFocus(bool on) { m_enterMovesFocus = on; }
    bool enterMovesFocus() const { return m_enterMovesFocus; }

    // Shows the window modally and returns its result (cl::runModal).
    int ShowModal();

    using ModalRunner = std::function<int(TfrmBase& window)>;

    // Gives every push and tool button of the window the hand cursor (also done on every show).
    void applyHandCursors();

    // Unsaved work: a window holding some asks whether to save it, let it go or stay. True when
    // the window may close now (nothing unsaved, saved, or let go). The base holds none.
    virtual bool askToLeave() { return true; }
    // Closes the window once askToLeave() has agreed, without asking again.
    void closeAgreed();

protected:
    // Every close ends here: asks askToLeave() first (unless it has agreed already); a window
    // that is to stay stays.
    void done(int result) override;
    // askToLeave() unless it has agreed already for the close under way.
    bool confirmLeave();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool m_enterMovesFocus = true;
    bool m_leaveAgreed = false;
};

// A runner of the program's one modal seam (cl::ScopedDialogRunner) for the program's own
// windows, installed while it lives: it works every TfrmBase shown modally and leaves any other
// dialog to the runner installed before it.
class ScopedModalRunner {
public:
    explicit ScopedModalRunner(TfrmBase::ModalRunner runner)
        : m_scope([this, runner = std::move(runner)](QDialog& dialog) {
              if (auto* window = qobject_cast<TfrmBase*>(&dialog)) return runner(*window);
              return m_scope.runPrevious(dialog);
          }) {}

private:
    cl::ScopedDialogRunner m_scope;
};

// A combo box that can rebuild its list on every drop-down and swallow typed characters.
class TComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBox(QWidget* parent = nullptr);

    // Called right before the list drops down (the items may be replaced there).
    void setOnDropDown(std::function<void()> fill) { m_onDropDown = std::move(fill); }
    // A combo filled by a selection dialog: dropping down runs `pick` instead of showing the list.
    void setOnPick(std::function<void()> pick) { m_onPick = std::move(pick); }
    // Typed characters are discarded (navigation keys and Enter still work).
    void setTypingSwallowed(bool on) { m_swallowTyping = on; }
    bool typingSwallowed() const { return m_swallowTyping; }
    // Every key but Enter is discarded, arrows and paging included: the choice changes only
    // through the drop-down list (a field chooser that must not change under the keyboard).
    void setKeysSwallowed(bool on) { m_swallowKeys = on; }
    bool keysSwallowed() const { return m_swallowKeys; }

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> m_onDropDown;
    std::function<void()> m_onPick;
    bool m_swallowTyping = false;
    bool m_swallowKeys = false;
};
