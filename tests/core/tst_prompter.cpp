/*
 * Tests the prompter layer. cl::prompter() returns the current process-wide prompter, and the free
 * helpers (ShowInfoMsg, AskYesNo, InputBox, ProgressScope and the rest) go through it.
 * Constructing a ScriptedPrompter makes it current, and destroying it restores the one before.
 * While current, it records each call as an entry and answers from queues filled by pushAnswer,
 * pushInput and pushFile. With none installed, the default prompter writes one line per message to
 * stderr and declines or cancels every request; captureStderr lets the tests check those lines on
 * Unix. init fails a test if an earlier test left a prompter installed.
 */
#include "core/Prompter.h"
#include "core/ScriptedPrompter.h"

#include <QTemporaryFile>
#include <QtTest>

#include <cstdio>
#include <stdexcept>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using cl::MsgKind;
using cl::ScriptedPrompter;
using Kind = ScriptedPrompter::Kind;

// Registering Kind lets it serve as a QTest data column.
Q_DECLARE_METATYPE(ScriptedPrompter::Kind)

namespace {

// Runs fn with stderr redirected into a temporary file and returns what was written.
template <typename Fn> QString captureStderr(Fn fn) {
#ifdef Q_OS_UNIX
    QTemporaryFile file;
    if (!file.open()) return QStringLiteral("<no temp file>");
    // Flushing first keeps output already buffered for stderr out of the capture.
    std::fflush(stderr);
    // dup keeps the real stderr descriptor, so it can be put back on descriptor 2 after fn runs.
    const int saved = dup(2);
    dup2(file.handle(), 2);
    fn();
    // This second flush pushes fn's buffered output into the file before the real stderr is
    // restored.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    // Reading starts from the beginning of the file, where the redirected output was written.
    file.seek(0);
    return QString::fromUtf8(file.readAll());
#else
    // Off Unix nothing is captured and the result is empty, so callers compare the text only under
    // Q_OS_UNIX.
    fn();
    return {};
#endif
}

// Maps a recorded Kind to the helper that produces it. Any other kind fails the running test,
// though QFAIL returns only from this function.
void callByKind(Kind kind, const QString& text) {
    switch (kind) {
    case Kind::Info:
        cl::ShowInfoMsg(text);
        break;
    case Kind::Warn:
        cl::ShowWarnMsg(text);
        break;
    case Kind::Error:
        cl::ShowErrorMsg(text);
        break;
    case Kind::Question:
        cl::AskYesNo(text);
        break;
    case Kind::Notice:
        cl::ShowNotice(text);
        break;
    default:
        QFAIL("not a message kind");
    }
}

} // namespace

class TestPrompter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        // setPrompter(nullptr) returns the prompter installed before it; anything but null means a
        // ScriptedPrompter outlived its test.
        QVERIFY2(cl::setPrompter(nullptr) == nullptr, "a previous test left a prompter installed");
    }

    void defaultPrompterWritesAndDeclines_data() {
        // The kind is an int column because it also indexes titles. Info, Warn and Error return
        // true; Question and Notice return false.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<QString>("line");
        QTest::newRow("info") << int(MsgKind::Info) << true << QStringLiteral("[info] 友情提示: 已保存");
        QTest::newRow("warn") << int(MsgKind::Warn) << true << QStringLiteral("[warn] 系统警告: 已保存");
        QTest::newRow("error") << int(MsgKind::Error) << true << QStringLiteral("[error] 错误提示: 已保存");
        QTest::newRow("question") << int(MsgKind::Question) << false
                                  << QStringLiteral("[question] 系统询问: 已保存");
        QTest::newRow("notice") << int(MsgKind::Notice) << false
                                << QStringLiteral("[notice] 友情提示: 已保存");
    }
    void defaultPrompterWritesAndDeclines() {
        QFETCH(int, kind);
        QFETCH(bool, expected);
        QFETCH(QString, line);
        // The array is indexed by the int value of MsgKind, so its order must follow the enum's
        // values.
        static const QString titles[] = {QStringLiteral("友情提示"), QStringLiteral("系统警告"),
                                         QStringLiteral("错误提示"), QStringLiteral("系统询问"),
                                         QStringLiteral("友情提示")};
        // Starting from the opposite of the expected value makes a passing comparison depend on
        // what message returned.
        bool answer = !expected;
        const QString out = captureStderr(
            [&] { answer = cl::prompter().message(MsgKind(kind), QStringLiteral("已保存"), titles[kind]); });
        QCOMPARE(answer, expected);
#ifdef Q_OS_UNIX
        // The default prompter writes "[kind] title: text" followed by one newline.
        QCOMPARE(out, line + QLatin1Char('\n'));
#endif
    }

    void defaultPrompterCancelsInputsAndFiles() {
        // The captured text is discarded. Without a desktop, every request is cancelled: InputBox
        // gives an empty string, input returns false and clears the preset value, and the dialogs
        // return empty paths. A progress scope must still build and change its text without
        // failing.
        captureStderr([] {
            QCOMPARE(cl::InputBox(QStringLiteral("输入"), QStringLiteral("密码"), QStringLiteral("preset")),
                     QString());
            QString value = QStringLiteral("preset");
            QVERIFY(!cl::prompter().input(QStringLiteral("输入"), QStringLiteral("密码"), value, true));
            QVERIFY(value.isEmpty());
            QVERIFY(cl::prompter().openFile(QStringLiteral("打开"), QStringLiteral("/tmp"), {}).isEmpty());
            QVERIFY(cl::prompter().saveFile(QStringLiteral("保存"), QStringLiteral("/tmp"), {}).isEmpty());
            QVERIFY(cl::prompter().folder(QStringLiteral("目录"), QStringLiteral("/tmp")).isEmpty());
            // Nothing can open a page or file without a desktop.
            QVERIFY(!cl::prompter().openUrl(QUrl::fromLocalFile(QStringLiteral("/tmp/x.html"))));
            cl::ProgressScope progress(QStringLiteral("正在导出数据"));
            progress.setText(QStringLiteral("第二步"));
        });
    }

    void messagesRecordedWithHouseTitles_data() {
        // Each helper supplies a fixed title per kind, and Info and Notice share the same one.
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("title");
        QTest::newRow("info") << Kind::Info << QStringLiteral("友情提示");
        QTest::newRow("warn") << Kind::Warn << QStringLiteral("系统警告");
        QTest::newRow("error") << Kind::Error << QStringLiteral("错误提示");
        QTest::newRow("question") << Kind::Question << QStringLiteral("系统询问");
        QTest::newRow("notice") << Kind::Notice << QStringLiteral("友情提示");
    }
    void messagesRecordedWithHouseTitles() {
        QFETCH(Kind, kind);
        QFETCH(QString, title);
        // Constructing prompts makes it current, so the free helpers called by callByKind record
        // into it.
        ScriptedPrompter prompts;
        callByKind(kind, QStringLiteral("保存失败：表被锁定"));
        QCOMPARE(prompts.entries().size(), 1);
        QCOMPARE(prompts.last().kind, kind);
        QCOMPARE(prompts.last().title, title);
        QCOMPARE(prompts.last().text, QStringLiteral("保存失败：表被锁定"));
        QCOMPARE(prompts.count(kind), 1);
        QCOMPARE(prompts.messages().size(), 1);
        // Only a question needs an answer; the others are complete without a script.
        QCOMPARE(prompts.unscriptedCount(), kind == Kind::Question ? 1 : 0);
    }

    void questionsAnsweredInScriptOrder() {
        ScriptedPrompter prompts;
        // Answers are queued in order and only questions consume them. The notice and the info
        // message in between take nothing.
        prompts.pushAnswer(true);
        prompts.pushAnswer(false);
        cl::ShowNotice(QStringLiteral("通知")); // a notice does not consume an answer
        QCOMPARE(cl::AskYesNo(QStringLiteral("一")), true);
        cl::ShowInfoMsg(QStringLiteral("中间"));
        QCOMPARE(cl::AskYesNo(QStringLiteral("二"), QStringLiteral("自定义")), false);
        QCOMPARE(prompts.pendingScripts(), 0);
        QCOMPARE(prompts.unscriptedCount(), 0);
        // With the queue empty, the question returns false and is marked unscripted.
        QCOMPARE(cl::AskYesNo(QStringLiteral("三")), false);
        QCOMPARE(prompts.unscriptedCount(), 1);
        QVERIFY(prompts.last().unscripted);
        QCOMPARE(prompts.texts(Kind::Question),
                 QStringList({QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")}));
        // Entries run notice, first question, info, second question, third question, so index 3 is
        // the second question with its custom title. All five are messages.
        QCOMPARE(prompts.entries().at(3).title, QStringLiteral("自定义"));
        QCOMPARE(prompts.messages().size(), 5);

        prompts.pushAnswer(true);
        // clear drops both the recorded entries and any pending answers. last() on an empty record
        // then gives a default entry, with kind Info and empty text.
        prompts.clear();
        QVERIFY(prompts.entries().isEmpty());
        QCOMPARE(prompts.pendingScripts(), 0);
        QCOMPARE(prompts.last().kind, Kind::Info); // empty entry, no crash
        QVERIFY(prompts.last().text.isEmpty());
    }

    void inputsAndFilesFromScript() {
        ScriptedPrompter prompts;
        // Input scripts are consumed in order. A cancel makes input return false with the value
        // cleared. An empty string is an accepted answer, so input returns true with an empty
        // value. A fourth, unscripted call returns an empty string.
        prompts.pushInput(QStringLiteral("新账套"));
        prompts.pushInputCancel();
        prompts.pushInput(QString());
        QCOMPARE(cl::InputBox(QStringLiteral("新建"), QStringLiteral("账套名称"), QStringLiteral("默认")),
                 QStringLiteral("新账套"));
        QString value = QStringLiteral("默认");
        QVERIFY(!cl::prompter().input(QStringLiteral("验证"), QStringLiteral("密码"), value, true));
        QVERIFY(value.isEmpty());
        QVERIFY(prompts.last().password);
        QVERIFY(!prompts.last().unscripted);
        QVERIFY(cl::prompter().input(QStringLiteral("新建"), QStringLiteral("空"), value));
        QVERIFY(value.isEmpty());
        QCOMPARE(cl::InputBox(QStringLiteral("新建"), QStringLiteral("未安排")), QString());
        QVERIFY(prompts.last().unscripted);
        QCOMPARE(prompts.count(Kind::Input), 4);
        // An input entry's text is the prompt, the second argument, not the title.
        QCOMPARE(prompts.entries().at(0).text, QStringLiteral("账套名称"));

        // One file queue serves openFile, saveFile and folder, in call order. An empty string is a
        // scripted cancel: the answer is false but the entry is not unscripted. The fourth call
        // finds the queue empty, and that unscripted folder call plus the earlier InputBox give
        // the count of 2.
        prompts.pushFile(QStringLiteral("/tmp/商品.xls"));
        prompts.pushFile(QString());
        prompts.pushFile(QStringLiteral("/tmp/backup"));
        QCOMPARE(cl::prompter().openFile(QStringLiteral("导入"), QStringLiteral("/tmp"),
                                         QStringLiteral("Excel (*.xls)")),
                 QStringLiteral("/tmp/商品.xls"));
        QCOMPARE(prompts.last().filter, QStringLiteral("Excel (*.xls)"));
        // For file dialogs, the entry's text records the starting directory.
        QCOMPARE(prompts.last().text, QStringLiteral("/tmp"));
        QVERIFY(cl::prompter().saveFile(QStringLiteral("导出"), {}, {}).isEmpty());
        QVERIFY(!prompts.last().answer);
        QVERIFY(!prompts.last().unscripted);
        QCOMPARE(cl::prompter().folder(QStringLiteral("备份到"), {}), QStringLiteral("/tmp/backup"));
        QVERIFY(cl::prompter().folder(QStringLiteral("备份到"), {}).isEmpty());
        QVERIFY(prompts.last().unscripted);
        QCOMPARE(prompts.count(Kind::OpenFile), 1);
        QCOMPARE(prompts.count(Kind::SaveFile), 1);
        QCOMPARE(prompts.count(Kind::Folder), 2);
        QCOMPARE(prompts.unscriptedCount(), 2);
    }

    // Opening a URL asks the user nothing: it is recorded, succeeds, and fails when told to.
    void openedUrlsRecorded() {
        ScriptedPrompter prompts;
        const QUrl manual = QUrl::fromLocalFile(QStringLiteral("/opt/程序/manual/index.html"));
        QVERIFY(cl::prompter().openUrl(manual));
        // URLs open successfully until setUrlsOpen(false); they use no script and are not counted
        // as messages.
        prompts.setUrlsOpen(false);
        QVERIFY(!cl::prompter().openUrl(QUrl(QStringLiteral("https://example.org/"))));
        QCOMPARE(prompts.count(Kind::OpenUrl), 2);
        QCOMPARE(prompts.entries().at(0).text, manual.toString());
        QVERIFY(prompts.entries().at(0).answer);
        QVERIFY(!prompts.last().answer);
        QCOMPARE(prompts.unscriptedCount(), 0);
        QVERIFY(prompts.messages().isEmpty());
    }

    void installsAndRestoresLikeAScope() {
        cl::Prompter* const fallback = &cl::prompter();
        {
            ScriptedPrompter outer;
            // The newest ScriptedPrompter shadows the outer one and hands control back to it when
            // destroyed.
            QCOMPARE(&cl::prompter(), static_cast<cl::Prompter*>(&outer));
            {
                ScriptedPrompter inner;
                inner.pushAnswer(true);
                QVERIFY(cl::AskYesNo(QStringLiteral("内层")));
                QCOMPARE(inner.count(Kind::Question), 1);
            }
            QCOMPARE(&cl::prompter(), static_cast<cl::Prompter*>(&outer));
            // The outer prompter has no queued answers, so its question returns false and is
            // recorded only there.
            QVERIFY(!cl::AskYesNo(QStringLiteral("外层")));
            QCOMPARE(outer.texts(Kind::Question), QStringList{QStringLiteral("外层")});
        }
        QCOMPARE(&cl::prompter(), fallback);
    }

    void progressScopeShowsAndHides() {
        ScriptedPrompter prompts;
        {
            // Only the outermost scope shows the window. A nested scope adds its text to
            // progressTexts, and the single hide comes when the outermost scope ends.
            cl::ProgressScope progress(QStringLiteral("正在连接到账套..."));
            QVERIFY(prompts.progressVisible());
            progress.setText(QStringLiteral("正在载入软件环境信息..."));
            {
                // A nested operation only changes the text of the window already up.
                cl::ProgressScope inner(QStringLiteral("正在导出数据"));
            }
            QVERIFY(prompts.progressVisible());
        }
        QVERIFY(!prompts.progressVisible());
        QCOMPARE(prompts.progressTexts(),
                 QStringList({QStringLiteral("正在连接到账套..."), QStringLiteral("正在载入软件环境信息..."),
                              QStringLiteral("正在导出数据")}));
        QCOMPARE(prompts.count(Kind::ProgressShow), 1);
        QCOMPARE(prompts.count(Kind::ProgressHide), 1);

        prompts.clear();
        // Stack unwinding destroys the scope when the exception is thrown, and that alone must
        // hide the window.
        try {
            cl::ProgressScope progress(QStringLiteral("正在备份"));
            throw std::runtime_error("disk full");
        } catch (const std::runtime_error&) {
        }
        QVERIFY(!prompts.progressVisible());
        QCOMPARE(prompts.count(Kind::ProgressHide), 1);
    }
};

// The main function creates no GUI application, so no real dialogs can appear.
QTEST_GUILESS_MAIN(TestPrompter)
#include "tst_prompter.moc"
