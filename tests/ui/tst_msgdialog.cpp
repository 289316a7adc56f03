/*
 * Tests the frameless message box TfrmMsgDialog, the progress window TfrmProcess and the
 * QtPrompter that routes cl:: prompts to those windows. Most tests build a box and call prepare or
 * prepareChoice with a kind, message and title. They then check its geometry, palettes, grabbed
 * pixels and which buttons are visible, or drive it with keys and clicks and read answer() or
 * choice(). Calls that block in their own modal loop (execute, AskYesNo, input and file dialogs)
 * get their actions queued beforehand on zero-delay timers, plus a later timer that rejects
 * whatever is still open. Several tests prepare one box twice to show that an earlier kind leaves
 * nothing behind.
 */
#include "core/Prompter.h"
#include "ui/QtPrompter.h"
#include "ui/Unit_MsgDialog.h"
#include "ui/Unit_Process.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

using cl::MsgKind;

// Registering MsgKind with the meta-type system lets it serve as a QFETCH column type in the
// data-driven tests below.
Q_DECLARE_METATYPE(cl::MsgKind)

namespace {

// Grabs the widget as it is rendered right now, so QTRY_COMPARE can call this again and again
// until a hover repaint lands.
QColor pixel(QWidget* w, QPoint at) {
    return w->grab().toImage().pixelColor(at);
}

// Runs act on the modal message box as soon as the event loop of exec() is running. A second
// timer rejects any box still up, so a failing test cannot hang.
void whenBoxUp(std::function<void(TfrmMsgDialog*)> act) {
    // A zero-delay timer fires only once control reaches an event loop, which here is the modal
    // loop of the call under test, so by then the active modal widget is the box. If that widget
    // is not a TfrmMsgDialog, act is skipped and the later timer ends the wait.
    QTimer::singleShot(0, [act] {
        if (auto* box = qobject_cast<TfrmMsgDialog*>(QApplication::activeModalWidget())) act(box);
    });
    // All top-level widgets are scanned rather than only the active modal one, so a box that lost
    // modal focus is still closed.
    QTimer::singleShot(3000, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<TfrmMsgDialog*>(w); box && box->isVisible()) box->reject();
    });
}

// Twelve lines joined by newlines make the label taller and wider than the minimum box leaves room
// for, which longMessageGrowsTheBox checks before relying on it.
const QString kLongMessage = [] {
    QStringList lines;
    for (int i = 0; i < 12; ++i)
        lines << QStringLiteral("第%1行：商品编码 SP%1 的库存数量已低于下限，请及时补货。").arg(i + 1);
    return lines.join(QLatin1Char('\n'));
}();

} // namespace

class TestMsgDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each expected child is looked up by object name, and the name doubles as the failure
    // message.
    void controlsCarryTheirNames() {
        TfrmMsgDialog box;
        for (const char* name : {"pnlTitle", "lbTitle", "btnClose", "lbMsg", "btnOK", "btnCancel"})
            QVERIFY2(box.findChild<QWidget*>(QLatin1String(name)), name);
        QVERIFY(box.windowFlags() & Qt::FramelessWindowHint);
    }

    // A one-line message leaves the box at its minimum 399x187, with the message at (36,56) under
    // a 29-pixel title bar.
    void shortMessageGivesMinimumBox() {
        TfrmMsgDialog box;
        box.prepare(MsgKind::Info, QStringLiteral("保存成功！"), QStringLiteral("友情提示"));
        QCOMPARE(box.size(), QSize(399, 187));
        QCOMPARE(box.lbMsg->pos(), QPoint(36, 56));
        QCOMPARE(box.lbMsg->text(), QStringLiteral("保存成功！"));
        QCOMPARE(box.lbTitle->text(), QStringLiteral("友情提示"));
        QCOMPARE(box.pnlTitle->height(), 29);
        QCOMPARE(box.lbMsg->font().pointSize(), 9);
    }

    void longMessageGrowsTheBox() {
        TfrmMsgDialog box;
        box.prepare(MsgKind::Question, kLongMessage, QStringLiteral("系统询问"));
        const QSize label = box.lbMsg->size();
        // Growth only shows once the label exceeds 87 (187-100) in height and 279 (399-120) in
        // width; otherwise the next comparison would only test the minimum size.
        QVERIFY2(label.height() > 187 - 100 && label.width() > 399 - 120,
                 "fixture too small to grow the box");
        // The box wraps the label with fixed margins, e.g. a 400x200 label gives a 520x300 box.
        QCOMPARE(box.size(), label + QSize(120, 100));
        QCOMPARE(box.lbMsg->pos(), QPoint(36, 56));
        // The buttons stay below the message and inside the box, bottom right.
        for (QPushButton* b : {box.btnOK, box.btnCancel}) {
            QCOMPARE(b->size(), QSize(85, 31));
            QVERIFY(b->geometry().top() >= box.lbMsg->geometry().bottom());
            QVERIFY(box.rect().contains(b->geometry()));
        }
        // right() + 1 is one past the last pixel, so Cancel ends exactly 20 pixels inside the
        // right edge.
        QCOMPARE(box.btnCancel->geometry().right() + 1, box.width() - 20);
        // Markup in a message is shown as typed.
        box.prepare(MsgKind::Info, QStringLiteral("<b>名称</b>"), QStringLiteral("友情提示"));
        QCOMPARE(box.lbMsg->textFormat(), Qt::PlainText);
        // Preparing a short message after the long one brings the box back to the minimum, so
        // prepare does not keep an earlier larger size.
        QCOMPARE(box.size(), QSize(399, 187));
    }

    // One-button kinds show only OK labelled 关闭; the two-button kinds show 是 and 否.
    void buttonsPerKind_data() {
        QTest::addColumn<MsgKind>("kind");
        QTest::addColumn<bool>("oneButton");
        QTest::newRow("info") << MsgKind::Info << true;
        QTest::newRow("warn") << MsgKind::Warn << true;
        QTest::newRow("error") << MsgKind::Error << true;
        QTest::newRow("question") << MsgKind::Question << false;
        QTest::newRow("notice") << MsgKind::Notice << false;
        QTest::newRow("default-no question") << MsgKind::QuestionNo << false;
    }
    void buttonsPerKind() {
        QFETCH(MsgKind, kind);
        QFETCH(bool, oneButton);
        TfrmMsgDialog box;
        // A previous two-button use of the same box must not leak into the next kind.
        box.prepare(MsgKind::Question, QStringLiteral("先问"), QStringLiteral("系统询问"));
        box.prepare(kind, QStringLiteral("删除后不能恢复"), QStringLiteral("标题"));
        // isVisibleTo is used because the box is never shown, so plain isVisible would be false
        // for every button.
        QCOMPARE(box.btnCancel->isVisibleTo(&box), !oneButton);
        QCOMPARE(box.btnOK->text(), oneButton ? QStringLiteral("关闭") : QStringLiteral("是"));
        // Cancel keeps its text even while hidden.
        QCOMPARE(box.btnCancel->text(), QStringLiteral("否"));
        const QRect ok = box.btnOK->geometry();
        QCOMPARE(ok.size(), QSize(85, 31));
        if (oneButton) {
            // With a single button, OK takes the bottom-right slot that Cancel fills otherwise.
            QCOMPARE(ok.right() + 1, box.width() - 20);
        } else {
            QCOMPARE(box.btnCancel->y(), ok.y());
            QVERIFY(box.btnCancel->x() > ok.right());
            QCOMPARE(box.btnCancel->geometry().right() + 1, box.width() - 20);
        }
        // The title-bar close button must carry the pointing-hand cursor as well.
        for (QPushButton* b : {box.btnOK, box.btnCancel, box.btnClose})
            QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
    }

    // Only Error changes the title bar and its text colour; Info and Question share the same pair.
    void coloursAsPainted_data() {
        QTest::addColumn<MsgKind>("kind");
        QTest::addColumn<QColor>("bar");
        QTest::addColumn<QColor>("titleText");
        QTest::newRow("info") << MsgKind::Info << QColor(0xE1E1E1) << QColor(0x282828);
        QTest::newRow("question") << MsgKind::Question << QColor(0xE1E1E1) << QColor(0x282828);
        QTest::newRow("error") << MsgKind::Error << QColor(0xFF1C1C) << QColor(0xFDFDFD);
    }
    void coloursAsPainted() {
        QFETCH(MsgKind, kind);
        QFETCH(QColor, bar);
        QFETCH(QColor, titleText);
        TfrmMsgDialog box;
        // Preparing Error first shows that a later kind repaints the bar instead of keeping the
        // error colours.
        box.prepare(MsgKind::Error, QStringLiteral("先报错"), QStringLiteral("错误提示"));
        box.prepare(kind, QStringLiteral("内容"), QStringLiteral("标题"));
        const QImage img = box.grab().toImage();
        // Rows 2 and 28 lie inside the 29-pixel title bar, and row 31 lies just below it.
        QCOMPARE(img.pixelColor(box.width() / 2, 2), bar);
        QCOMPARE(img.pixelColor(box.width() / 2, 28), bar);
        QCOMPARE(img.pixelColor(box.width() / 2, 31), QColor(0xFDFDFD)); // face below the bar
        // The middle of the left edge and the bottom-right corner both sample the one-pixel
        // outline.
        QCOMPARE(img.pixelColor(0, box.height() / 2), QColor(0x838383)); // outline
        QCOMPARE(img.pixelColor(box.width() - 1, box.height() - 1), QColor(0x838383));
        const QRect ok = box.btnOK->geometry();
        // The (2,2) offset samples the button face clear of its border.
        QCOMPARE(img.pixelColor(ok.topLeft() + QPoint(2, 2)), QColor(0x77B8F9));
        QCOMPARE(box.lbTitle->palette().color(QPalette::WindowText), titleText);
        QCOMPARE(box.btnClose->palette().color(QPalette::ButtonText),
                 kind == MsgKind::Error ? QColor(0xFDFDFD) : QColor(0x414141));
        QCOMPARE(box.lbMsg->palette().color(QPalette::WindowText), QColor(0x191919));
        if (kind == MsgKind::Question) {
            QCOMPARE(img.pixelColor(box.btnCancel->geometry().topLeft() + QPoint(2, 2)), QColor(0xD1D1D1));
            // Hover colours need a real exposed window for mouseMove to reach, and QTRY_COMPARE
            // retries until the repaint has happened.
            box.show();
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            QTest::mouseMove(box.btnOK);
            QTRY_COMPARE(pixel(box.btnOK, QPoint(2, 2)), QColor(0x238CF5));
            QTest::mouseMove(box.btnCancel);
            QTRY_COMPARE(pixel(box.btnCancel, QPoint(2, 2)), QColor(0x9C9C9C));
            // Moving onto Cancel must return OK to its resting colour.
            QCOMPARE(pixel(box.btnOK, QPoint(2, 2)), QColor(0x77B8F9));
            box.hide();
        }
    }

    // Return, keypad Enter and 是 answer yes; Escape, the title-bar X and 否 answer no.
    void answersInQuestionBox_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("yes");
        QTest::newRow("Enter") << "enter" << true;
        QTest::newRow("keypad Enter") << "keypad" << true;
        QTest::newRow("是") << "ok" << true;
        QTest::newRow("Escape") << "escape" << false;
        QTest::newRow("X") << "close" << false;
        QTest::newRow("否") << "cancel" << false;
    }
    void answersInQuestionBox() {
        QFETCH(QString, action);
        QFETCH(bool, yes);
        TfrmMsgDialog box;
        box.prepare(MsgKind::Question, QStringLiteral("确定要删除吗？"), QStringLiteral("系统询问"));
        // open() shows the box without blocking, so keys and clicks can be sent straight after it.
        box.open();
        QVERIFY(box.isVisible());
        if (action == QLatin1String("enter"))
            QTest::keyClick(&box, Qt::Key_Return);
        else if (action == QLatin1String("keypad"))
            QTest::keyClick(&box, Qt::Key_Enter, Qt::KeypadModifier);
        else if (action == QLatin1String("escape"))
            QTest::keyClick(&box, Qt::Key_Escape);
        else if (action == QLatin1String("ok"))
            QTest::mouseClick(box.btnOK, Qt::LeftButton);
        else if (action == QLatin1String("close"))
            QTest::mouseClick(box.btnClose, Qt::LeftButton);
        else
            QTest::mouseClick(box.btnCancel, Qt::LeftButton);
        // Every listed action must also close the box.
        QVERIFY(!box.isVisible());
        QCOMPARE(box.answer(), yes);
    }

    // The question that may be put off: 是 否 取消 from left to right at the bottom right, and
    // each way of answering it; a later two-button use of the box hides 取消 again.
    void answersInThreeButtonBox_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("choice");
        // Choice values are stored as int so they fit a plain column; Escape and X map to Cancel
        // rather than No.
        QTest::newRow("Enter") << "enter" << int(cl::Choice::Yes);
        QTest::newRow("是") << "ok" << int(cl::Choice::Yes);
        QTest::newRow("否") << "no" << int(cl::Choice::No);
        QTest::newRow("取消") << "abort" << int(cl::Choice::Cancel);
        QTest::newRow("Escape") << "escape" << int(cl::Choice::Cancel);
        QTest::newRow("X") << "close" << int(cl::Choice::Cancel);
    }
    void answersInThreeButtonBox() {
        QFETCH(QString, action);
        QFETCH(int, choice);
        TfrmMsgDialog box;
        box.prepareChoice(QStringLiteral("单据尚未保存，是否保存？"), QStringLiteral("系统询问"));
        QVERIFY(box.btnAbort->isVisibleTo(&box));
        QCOMPARE(box.btnAbort->text(), QStringLiteral("取消"));
        QCOMPARE(box.btnAbort->geometry().right() + 1, box.width() - 20);
        // Strict less-than checks that the three buttons run left to right without overlapping.
        QVERIFY(box.btnCancel->geometry().right() < box.btnAbort->x());
        QVERIFY(box.btnOK->geometry().right() < box.btnCancel->x());
        QCOMPARE(box.btnOK->y(), box.btnAbort->y());
        box.open();
        if (action == QLatin1String("enter"))
            QTest::keyClick(&box, Qt::Key_Return);
        else if (action == QLatin1String("escape"))
            QTest::keyClick(&box, Qt::Key_Escape);
        else if (action == QLatin1String("ok"))
            QTest::mouseClick(box.btnOK, Qt::LeftButton);
        else if (action == QLatin1String("no"))
            QTest::mouseClick(box.btnCancel, Qt::LeftButton);
        else if (action == QLatin1String("abort"))
            QTest::mouseClick(box.btnAbort, Qt::LeftButton);
        else
            QTest::mouseClick(box.btnClose, Qt::LeftButton);
        QVERIFY(!box.isVisible());
        QCOMPARE(int(box.choice()), choice);
        // Going back to a two-button kind must hide 取消 and return 否 to the right-edge slot.
        box.prepare(MsgKind::Question, QStringLiteral("确定要删除吗？"), QStringLiteral("系统询问"));
        QVERIFY(!box.btnAbort->isVisibleTo(&box));
        QCOMPARE(box.btnCancel->geometry().right() + 1, box.width() - 20);
    }

    // Return on QuestionNo yields false, and Escape on an Error box still yields true.
    void executeBlocksUntilAnswered_data() {
        QTest::addColumn<MsgKind>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("expected");
        QTest::newRow("question Enter") << MsgKind::Question << int(Qt::Key_Return) << true;
        QTest::newRow("question Escape") << MsgKind::Question << int(Qt::Key_Escape) << false;
        QTest::newRow("default-no question Enter") << MsgKind::QuestionNo << int(Qt::Key_Return) << false;
        QTest::newRow("error Escape") << MsgKind::Error << int(Qt::Key_Escape) << true;
    }
    void executeBlocksUntilAnswered() {
        QFETCH(MsgKind, kind);
        QFETCH(int, key);
        QFETCH(bool, expected);
        bool seen = false;
        // Checking kind and message proves the box answered is the one execute built; seen stays
        // false if no box ever appears.
        whenBoxUp([&](TfrmMsgDialog* box) {
            seen = box->kind() == kind && box->lbMsg->text() == QStringLiteral("保存失败：磁盘已满");
            QTest::keyClick(box, Qt::Key(key));
        });
        // execute is static and only returns after the queued key closes its box.
        QCOMPARE(TfrmMsgDialog::execute(kind, QStringLiteral("保存失败：磁盘已满"), QStringLiteral("标题")),
                 expected);
        QVERIFY(seen);
    }

    // The press, move and release go straight to the title panel with matching local and global
    // points, and the box must move by the global delta (40,25).
    void titleBarDragsTheBox() {
        TfrmMsgDialog box;
        box.prepare(MsgKind::Info, QStringLiteral("拖动"), QStringLiteral("友情提示"));
        box.open();
        const QPoint start = box.pos();
        const QPoint local(60, 10);
        const QPoint global = box.pnlTitle->mapToGlobal(local);
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(box.pnlTitle, &press);
        // During the drag the move carries no button of its own but holds LeftButton in the
        // buttons state.
        QMouseEvent move(QEvent::MouseMove, local + QPoint(40, 25), global + QPoint(40, 25), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box.pnlTitle, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, local + QPoint(40, 25), global + QPoint(40, 25),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(box.pnlTitle, &release);
        QCOMPARE(box.pos(), start + QPoint(40, 25));
        box.reject();
    }

    // showCentered shows the window non-modal in the middle of the primary screen's available
    // area, within one pixel for odd sizes.
    void progressWindow() {
        TfrmProcess w;
        QCOMPARE(w.windowTitle(), QStringLiteral("下载数据"));
        QCOMPARE(w.Label1->text(), QStringLiteral("正在获取数据...请稍后！"));
        QCOMPARE(w.Label1->objectName(), QStringLiteral("Label1"));
        // The label sits inside Panel1, not directly in the window.
        QCOMPARE(w.Label1->parentWidget(), static_cast<QWidget*>(w.Panel1));
        w.showCentered();
        QVERIFY(w.isVisible());
        QVERIFY(!w.isModal());
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(qAbs(w.geometry().center().x() - area.center().x()) <= 1);
        QVERIFY(qAbs(w.geometry().center().y() - area.center().y()) <= 1);
        w.setText(QStringLiteral("正在导出数据，请稍等。请不要执行任何操作..."));
        QCOMPARE(w.text(), QStringLiteral("正在导出数据，请稍等。请不要执行任何操作..."));
    }

    void qtPrompterProgressAndMessages() {
        QtPrompter p;
        // The previous prompter is kept so it can be put back at the end of the test.
        cl::Prompter* previous = cl::setPrompter(&p);
        {
            // While the scope lives, the progress window is up and a wait cursor is overridden;
            // leaving the scope must remove both.
            cl::ProgressScope progress(QStringLiteral("正在连接到账套..."));
            QVERIFY(p.progressWindow() && p.progressWindow()->isVisible());
            QCOMPARE(p.progressWindow()->text(), QStringLiteral("正在连接到账套..."));
            QVERIFY(QApplication::overrideCursor());
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            progress.setText(QStringLiteral("正在载入软件环境信息..."));
            QCOMPARE(p.progressWindow()->text(), QStringLiteral("正在载入软件环境信息..."));

            // A question asked while the window is up gets the normal cursor back.
            Qt::CursorShape during = Qt::WaitCursor;
            whenBoxUp([&](TfrmMsgDialog* box) {
                during = QApplication::overrideCursor()->shape();
                QTest::mouseClick(box->btnOK, Qt::LeftButton);
            });
            QVERIFY(cl::AskYesNo(QStringLiteral("是否继续？")));
            QCOMPARE(during, Qt::ArrowCursor);
            // Once the question is answered, the wait cursor comes back for the rest of the scope.
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        QVERIFY(!p.progressWindow());
        QVERIFY(!QApplication::overrideCursor());

        // Escape on AskYesNo, with no progress scope open, answers false.
        whenBoxUp([](TfrmMsgDialog* box) { QTest::keyClick(box, Qt::Key_Escape); });
        QVERIFY(!cl::AskYesNo(QStringLiteral("是否继续？")));

        // The input dialog is found through its first line edit; asking with the last argument
        // true must give Password echo, and Return accepts.
        QTimer::singleShot(0, [] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                if (auto* edit = w->findChild<QLineEdit*>()) {
                    QCOMPARE(edit->echoMode(), QLineEdit::Password);
                    edit->setText(QStringLiteral("secret"));
                }
                QTest::keyClick(w, Qt::Key_Return);
            }
        });
        QString value;
        QVERIFY(p.input(QStringLiteral("验证"), QStringLiteral("请输入密码"), value, true));
        QCOMPARE(value, QStringLiteral("secret"));

        // Escape cancels InputBox, which then returns an empty string rather than the default it
        // was given.
        QTimer::singleShot(0, [] {
            if (QWidget* w = QApplication::activeModalWidget()) QTest::keyClick(w, Qt::Key_Escape);
        });
        QCOMPARE(cl::InputBox(QStringLiteral("新建"), QStringLiteral("名称"), QStringLiteral("默认")),
                 QString());
        cl::setPrompter(previous);
    }

    // The save dialog opens in the folder it is given and leaves an existing file to the caller:
    // it does not ask itself whether to replace it.
    void qtPrompterSaveDialogDoesNotAskToReplace() {
        // The file is created empty and closed at the end of the inner block, before the dialog
        // sees it.
        QTemporaryDir dir;
        const QString existing = dir.filePath(QStringLiteral("已有.xlsx"));
        {
            QFile f(existing);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QtPrompter p;
        // The timers are children of guard, so they are destroyed with it when the test returns
        // instead of firing into a later test.
        QObject guard; // the timers die with the test
        bool noConfirm = false;
        QString shownDir;
        int asked = 0;
        // The first timer records the dialog's options and folder, then arms a 500 ms watch that
        // counts and rejects any message box popping up after the file is accepted.
        QTimer::singleShot(0, &guard, [&] {
            auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dlg) return;
            noConfirm = dlg->testOption(QFileDialog::DontConfirmOverwrite);
            shownDir = dlg->directory().absolutePath();
            QTimer::singleShot(500, &guard, [&] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    ++asked;
                    box->reject();
                }
            });
            dlg->selectFile(existing);
            static_cast<QDialog*>(dlg)->accept(); // QFileDialog::accept, through the public slot
        });
        // A 5000 ms backstop rejects any dialog still open, so saveFile returns even if a step
        // above went wrong.
        QTimer::singleShot(5000, &guard, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
        });
        const QString chosen =
            p.saveFile(QStringLiteral("导出EXCEL"), dir.path(), QStringLiteral("Excel (*.xlsx)"));
        QVERIFY(noConfirm);
        QCOMPARE(shownDir, QDir(dir.path()).absolutePath());
        // Zero means no replace question appeared within 500 ms of accepting the existing file.
        QCOMPARE(asked, 0);
        QCOMPARE(chosen, existing);
    }
};

// QTEST_MAIN builds the QApplication the widgets need and runs every private slot in order; the
// moc include is needed because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestMsgDialog)
#include "tst_msgdialog.moc"
