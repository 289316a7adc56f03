/*
 * Draws the program's own frameless modal message box: a coloured title bar that drags the window,
 * a plain-text message, and up to three buttons. prepare fits the box to a message kind and text,
 * and prepareChoice adds a third button. The static execute and choose build a box, run it and
 * turn its result into an answer. OK ends with accept, the abort button with reject, and the No
 * button in choice mode with done(NoResult), so choice() can tell all three apart. The buttons
 * take no focus, so Enter and Escape always reach keyPressEvent.
 */
#include "ui/Unit_MsgDialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace {

const QColor kFace(0xFD, 0xFD, 0xFD);
const QColor kOutline(0x83, 0x83, 0x83);
const QColor kTitleBar(0xE1, 0xE1, 0xE1);
const QColor kTitleText(0x28, 0x28, 0x28);
const QColor kCloseText(0x41, 0x41, 0x41);
const QColor kErrorBar(0xFF, 0x1C, 0x1C);
const QColor kErrorText(0xFD, 0xFD, 0xFD);
const QColor kMsgText(0x19, 0x19, 0x19);

// The selector names the button's object name, so the style reaches only that one button and
// cannot cascade to other widgets.
QString flatButtonStyle(const char* name, const char* face, const char* hover) {
    return QStringLiteral("QPushButton#%1 { background-color: %2; color: #FFFFFF; border: none; }"
                          "QPushButton#%1:hover { background-color: %3; }")
        .arg(QLatin1String(name), QLatin1String(face), QLatin1String(hover));
}

// Both roles are set so that one helper colours labels, which use WindowText, and buttons, which
// use ButtonText.
void setTextColour(QWidget* w, const QColor& c) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, c);
    pal.setColor(QPalette::ButtonText, c);
    w->setPalette(pal);
}

// Only these three kinds show a single close button; every other kind asks a yes/no question with
// two buttons.
bool isOneButton(cl::MsgKind kind) {
    return kind == cl::MsgKind::Info || kind == cl::MsgKind::Warn || kind == cl::MsgKind::Error;
}

} // namespace

// The frameless flag removes the system title bar; pnlTitle, paintEvent and eventFilter stand in
// for it.
TfrmMsgDialog::TfrmMsgDialog(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmMsgDialog"));
    setModal(true);
    QFont f = font();
    f.setPointSize(9);
    setFont(f);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, kFace);
    setPalette(pal);
    setAutoFillBackground(false); // paintEvent draws the face and the outline

    pnlTitle = new QWidget(this);
    pnlTitle->setObjectName(QStringLiteral("pnlTitle"));
    pnlTitle->setAutoFillBackground(true);
    // The panel and the label are both filtered, so a press anywhere on the title bar starts a
    // drag.
    pnlTitle->installEventFilter(this);

    lbTitle = new QLabel(pnlTitle);
    lbTitle->setObjectName(QStringLiteral("lbTitle"));
    lbTitle->setTextFormat(Qt::PlainText);
    lbTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lbTitle->installEventFilter(this);

    btnClose = new QPushButton(QStringLiteral("X"), pnlTitle);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setFlat(true);
    btnClose->setFocusPolicy(Qt::NoFocus);
    btnClose->setAutoDefault(false);
    btnClose->setCursor(Qt::PointingHandCursor);
    btnClose->setStyleSheet(
        QStringLiteral("QPushButton#btnClose { background: transparent; border: none; }"));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    lbMsg = new QLabel(this);
    lbMsg->setObjectName(QStringLiteral("lbMsg"));
    lbMsg->setTextFormat(Qt::PlainText); // messages carry user data; never interpret it as markup
    lbMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextColour(lbMsg, kMsgText);

    btnOK = new QPushButton(QStringLiteral("是"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("否"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnAbort = new QPushButton(QStringLiteral("取消"), this);
    btnAbort->setObjectName(QStringLiteral("btnAbort"));
    btnAbort->setStyleSheet(flatButtonStyle("btnAbort", "#D1D1D1", "#9C9C9C"));
    for (QPushButton* b : {btnOK, btnCancel, btnAbort}) {
        b->setFixedSize(kButtonWidth, kButtonHeight);
        b->setFocusPolicy(Qt::NoFocus); // Enter and Escape always go to the box itself
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
    }
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    // With the abort button shown, No needs a result distinct from reject, which abort and Escape
    // already use; otherwise No simply rejects.
    connect(btnCancel, &QPushButton::clicked, this, [this] { m_withAbort ? done(NoResult) : reject(); });
    connect(btnAbort, &QPushButton::clicked, this, &QDialog::reject);

    // Puts a newly built box into a consistent state before any caller prepares it.
    prepare(cl::MsgKind::Info, QString(), QString());
}

// Resets everything a previous prepare or prepareChoice set, including the abort button and the
// result, so one box can be prepared again.
void TfrmMsgDialog::prepare(cl::MsgKind kind, const QString& text, const QString& title) {
    m_kind = kind;
    m_withAbort = false;
    btnAbort->setVisible(false);
    setResult(0);
    setWindowTitle(title);
    lbTitle->setText(title);

    const bool one = isOneButton(kind);
    btnOK->setText(one ? QStringLiteral("关闭") : QStringLiteral("是"));
    btnCancel->setVisible(!one);
    btnCancel->setText(QStringLiteral("否"));
    // The default answer's button is the highlighted one.
    const bool no = kind == cl::MsgKind::QuestionNo;
    btnOK->setStyleSheet(no ? flatButtonStyle("btnOK", "#D1D1D1", "#9C9C9C")
                            : flatButtonStyle("btnOK", "#77B8F9", "#238CF5"));
    btnCancel->setStyleSheet(no ? flatButtonStyle("btnCancel", "#77B8F9", "#238CF5")
                                : flatButtonStyle("btnCancel", "#D1D1D1", "#9C9C9C"));
    applyColours();

    lbMsg->setWordWrap(false);
    lbMsg->setText(text);
    // The hint is taken unwrapped first, so a message shorter than the screen keeps its natural
    // line breaks.
    QSize label = lbMsg->sizeHint();
    // A line wider than the screen would push the buttons out of sight: wrap it instead.
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // 120 is the horizontal margin around the message, the same amount that is added to the
        // label width below. On a screen 1920 pixels wide, lines wrap at 1800.
        const int maxLabelWidth = screen->availableGeometry().width() - 120;
        if (maxLabelWidth > kMinWidth - 120 && label.width() > maxLabelWidth) {
            lbMsg->setWordWrap(true);
            label = QSize(maxLabelWidth, lbMsg->heightForWidth(maxLabelWidth));
        }
    }
    lbMsg->setGeometry(QRect(kMsgPos, label));

    // A 300×40 label gives max(kMinWidth, 420) × max(kMinHeight, 140): the text plus its margins,
    // but never smaller than the minimum box.
    const QSize box(qMax(kMinWidth, label.width() + 120), qMax(kMinHeight, label.height() + 100));
    setFixedSize(box);
    layoutControls();

    // Centre over the calling window, or on the screen when there is none.
    QRect area;
    if (parentWidget() && parentWidget()->window()->isVisible())
        area = parentWidget()->window()->frameGeometry();
    else if (screen)
        area = screen->availableGeometry();
    if (area.isValid()) move(area.center() - QPoint(box.width() / 2, box.height() / 2));
}

// Question gives OK and Cancel; the abort button is added afterwards and the layout redone,
// because prepare laid out without it.
void TfrmMsgDialog::prepareChoice(const QString& text, const QString& title) {
    prepare(cl::MsgKind::Question, text, title);
    m_withAbort = true;
    btnAbort->setVisible(true);
    layoutControls();
}

// Accept gives Yes and NoResult gives No; reject from abort, Escape or the close button gives
// Cancel.
cl::Choice TfrmMsgDialog::choice() const {
    if (result() == QDialog::Accepted) return cl::Choice::Yes;
    if (m_withAbort && result() == NoResult) return cl::Choice::No;
    return cl::Choice::Cancel;
}

void TfrmMsgDialog::applyColours() {
    const bool error = m_kind == cl::MsgKind::Error;
    QPalette pal = pnlTitle->palette();
    pal.setColor(QPalette::Window, error ? kErrorBar : kTitleBar);
    pnlTitle->setPalette(pal);
    setTextColour(lbTitle, error ? kErrorText : kTitleText);
    setTextColour(btnClose, error ? kErrorText : kCloseText);
}

void TfrmMsgDialog::layoutControls() {
    const int w = width();
    const int h = height();
    // The panel sits inside the one-pixel outline.
    pnlTitle->setGeometry(1, 1, w - 2, kTitleHeight);
    // The close button is a square as tall as the title bar at its right end, and the title stops
    // short of it.
    btnClose->setGeometry(pnlTitle->width() - kTitleHeight, 0, kTitleHeight, kTitleHeight);
    lbTitle->setGeometry(10, 0, qMax(0, btnClose->x() - 10), kTitleHeight);

    const int y = h - kBottomMargin - kButtonHeight;
    const int right = w - kRightMargin - kButtonWidth;
    int x = right;
    // Buttons are placed right to left, so abort sits rightmost, then No, then OK. isVisibleTo is
    // used because the box is laid out before it is shown.
    for (QPushButton* b : {btnAbort, btnCancel, btnOK}) {
        if (!b->isVisibleTo(this)) continue;
        b->move(x, y);
        x -= kButtonGap + kButtonWidth;
    }
}

bool TfrmMsgDialog::execute(cl::MsgKind kind, const QString& text, const QString& title, QWidget* parent) {
    TfrmMsgDialog dlg(parent);
    dlg.prepare(kind, text, title);
    const bool yes = dlg.exec() == QDialog::Accepted;
    // One-button boxes always report true, whether they were closed with the button, Escape or the
    // close cross.
    return isOneButton(kind) ? true : yes;
}

cl::Choice TfrmMsgDialog::choose(const QString& text, const QString& title, QWidget* parent) {
    TfrmMsgDialog dlg(parent);
    dlg.prepareChoice(text, title);
    dlg.exec();
    return dlg.choice();
}

void TfrmMsgDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kFace);
    p.setPen(kOutline);
    // The rectangle is shrunk by one pixel so that its right and bottom edges fall inside the
    // widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TfrmMsgDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // For QuestionNo the default answer is No, so Enter rejects.
        if (m_kind == cl::MsgKind::QuestionNo)
            reject();
        else
            accept();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TfrmMsgDialog::showEvent(QShowEvent* event) {
    // Beeps only when the program shows the box, not when the window system re-shows it, for
    // example after a restore.
    if (!event->spontaneous()) QApplication::beep();
    QDialog::showEvent(event);
    // Activation and focus go to the dialog itself, because no button takes focus, so keystrokes
    // reach keyPressEvent.
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

void TfrmMsgDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layoutControls();
}

bool TfrmMsgDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pnlTitle || watched == lbTitle) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::LeftButton) {
                m_dragging = true;
                // The grab point is kept relative to the frame's corner, so the window moves with
                // the cursor without jumping.
                m_dragOffset = me->globalPosition().toPoint() - frameGeometry().topLeft();
                return true;
            }
            break;
        }
        case QEvent::MouseMove:
            if (m_dragging) {
                move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - m_dragOffset);
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (m_dragging) {
                m_dragging = false;
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
