#pragma once
// The house message box: a borderless window with its own title bar, the message, and flat
// "是"/"否" buttons (one "关闭" button for the information kinds; "是", "否" and "取消" for a
// question that may be put off).
//
//     bool yes = TfrmMsgDialog::execute(cl::MsgKind::Question, text, title, parent);
//     cl::Choice c = TfrmMsgDialog::choose(text, title, parent);
//
// prepare() builds and lays the box out without showing it, so it can be inspected or shown
// with open() instead of exec().
#include "core/Prompter.h"

#include <QDialog>
#include <QPoint>

class QLabel;
class QPushButton;
class QWidget;

class TfrmMsgDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 399;
    static constexpr int kMinHeight = 187;
    static constexpr int kTitleHeight = 29;
    static constexpr int kButtonWidth = 85;
    static constexpr int kButtonHeight = 31;
    static constexpr int kRightMargin = 20;
    static constexpr int kBottomMargin = 10;
    static constexpr int kButtonGap = 10;
    static constexpr QPoint kMsgPos{36, 56};

    explicit TfrmMsgDialog(QWidget* parent = nullptr);

    // Sets the texts, buttons and colours of the kind and sizes the box to the message.
    void prepare(cl::MsgKind kind, const QString& text, const QString& title);
    // The same for the question with "是", "否" and "取消" (Esc and "X" are 取消).
    void prepareChoice(const QString& text, const QString& title);
    cl::MsgKind kind() const { return m_kind; }
    // True when the box was closed with "是"/"关闭" or Enter.
    bool answer() const { return result() == QDialog::Accepted; }
    // The answer to the three-button question.
    cl::Choice choice() const;

    // Beeps, shows the box modally and returns the answer (true for the one-button kinds).
    static bool execute(cl::MsgKind kind, const QString& text, const QString& title,
                        QWidget* parent = nullptr);
    static cl::Choice choose(const QString& text, const QString& title, QWidget* parent = nullptr);

    QWidget* pnlTitle = nullptr;
    QLabel* lbTitle = nullptr;
    QPushButton* btnClose = nullptr;
    QLabel* lbMsg = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr; // "否"
    QPushButton* btnAbort = nullptr;  // "取消" of the three-button question

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutControls();
    void applyColours();

    static constexpr int NoResult = 2; // "否" of the three-button question

    cl::MsgKind m_kind = cl::MsgKind::Info;
    bool m_withAbort = false;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
