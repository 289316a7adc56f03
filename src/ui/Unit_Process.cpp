/*
 * A small always-on-top progress window holding one centred, word-wrapped label in a raised frame.
 * The caller shows it with showCentered() and updates it with setText() during a long operation.
 * Both calls run pending events without user input, so the window repaints even though the caller
 * has not returned to the event loop.
 */
#include "ui/Unit_Process.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Paint and timer work runs; user input waits until the operation is over, so a click cannot
// start a second operation in the middle of the running one.
void processPending() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

TfrmProcess::TfrmProcess(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmProcess"));
    setWindowTitle(QStringLiteral("下载数据"));
    // The window shows without taking focus away from the window that started the operation.
    setAttribute(Qt::WA_ShowWithoutActivating);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFrameShadow(QFrame::Raised);

    Label1 = new QLabel(QStringLiteral("正在获取数据...请稍后！"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);

    auto* inner = new QVBoxLayout(Panel1);
    inner->setContentsMargins(12, 12, 12, 12);
    inner->addWidget(Label1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->addWidget(Panel1);

    // The size is fixed, so centerOnDesktop() always works with 380 by 90.
    setFixedSize(380, 90);
}

void TfrmProcess::centerOnDesktop() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // For an available area of 1920x1040 at the origin, the centre is (959, 519). Taking off (190,
    // 45) puts the top-left corner at (769, 474).
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void TfrmProcess::setText(const QString& text) {
    Label1->setText(text);
    // repaint() paints now rather than queueing the work. It is only called once the window is
    // shown, because a hidden label has nothing to paint.
    if (isVisible()) Label1->repaint();
    processPending();
}

QString TfrmProcess::text() const {
    return Label1->text();
}

void TfrmProcess::showCentered() {
    centerOnDesktop();
    show();
    raise();
    processPending();
}
