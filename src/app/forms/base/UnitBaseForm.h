#pragma once
// The base of every window of the program (list pages and dialogs alike):
//   - Enter pressed anywhere in the window moves the focus to the next control, as Tab does
//     (a focused push or tool button is pressed instead); a window can switch this off;
//   - every push and tool button shows the hand cursor;
//   - a window shown on its own opens centred over the window it belongs to (the toolkit's
//     dialog placement over the parent's window);
//   - modal showing goes through one seam (ShowModal), so that tests can drive a dialog without
//     blocking on it.
//
// Also here: TComboBox, the combo box of the program's windows, which can rebuild its items each
// time it drops down and can refuse typed keys, so that its text only comes from a choice.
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

    // Shows the window modally and returns its result (exec(), unless a runner is installed).
    int ShowModal();

    // How ShowModal runs a window: tests install a runner that works the window and returns a
    // result instead of entering a modal loop. Returns the previous runner (empty: exec()).
    using ModalRunner = std::function<int(TfrmBase& window)>;
    static ModalRunner setModalRunner(ModalRunner runner);

    // Gives every push and tool button of the window the hand cursor (also done on every show).
    void applyHandCursors();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool m_enterMovesFocus = true;
};

// Installs a modal runner while it lives and puts the previous one back afterwards.
class ScopedModalRunner {
public:
    explicit ScopedModalRunner(TfrmBase::ModalRunner runner)
        : m_previous(TfrmBase::setModalRunner(std::move(runner))) {}
    ~ScopedModalRunner() { TfrmBase::setModalRunner(std::move(m_previous)); }
    ScopedModalRunner(const ScopedModalRunner&) = delete;
    ScopedModalRunner& operator=(const ScopedModalRunner&) = delete;

private:
    TfrmBase::ModalRunner m_previous;
};

// A combo box that can rebuild its list on every drop-down and swallow typed characters.
class TComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBox(QWidget* parent = nullptr);

    // Called right before the list drops down (the items may be replaced there).
    void setOnDropDown(std::function<void()> fill) { m_onDropDown = std::move(fill); }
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
    bool m_swallowTyping = false;
    bool m_swallowKeys = false;
};
