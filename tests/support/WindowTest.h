#pragma once
// The set-up every window test repeats, as a base of the test class: one session on a fresh
// account set for the whole test program, and for each test function a prompter that records
// every message (answering only what the test scripted), a modal script for the windows the test
// expects (any other window fails the test), the administrator signed in, and no start tips or
// stock warnings popping up on their own.
//
//   class TstProducts : public QObject, cltest::WindowTest<TfrmEditSp, TfrmClassSelect> {
//       void initTestCase() { QVERIFY(openSession(kSet)); }
//       void cleanupTestCase() { closeSession(); }
//       void init() { ...rows...; beginTest(); ...settings of this test...; }
//       void cleanup() { endTest(); QCOMPARE(prompts->unscriptedCount(), 0); }
//       ... dialogs->on<TfrmEditSp>() = [&](TfrmEditSp& d) { ...; return 1; };
//   };
//
// Header only.
#include "core/ScriptedPrompter.h"
#include "support/ModalScript.h"
#include "support/Session.h"
#include "ui/ModalRunner.h"

#include <QDir>
#include <memory>

namespace cltest {

template <class... Windows> class WindowTest {
protected:
    using Script = ModalScript<Windows...>;

    // Opens the session (the messages of opening it are dropped); true when it is connected.
    bool openSession(const QString& accountSet) {
        cl::ScriptedPrompter quiet;
        session = std::make_unique<Session>(accountSet);
        return session->connected().ok();
    }
    void closeSession() {
        endTest();
        prompts.reset();
        session.reset();
    }

    // The start of a test function: a fresh prompter and script, the script installed as the
    // modal runner, the operator signed in, the options that open windows by themselves off.
    void beginTest(const QString& operatorName = QStringLiteral("管理员")) {
        endTest();
        // The old prompter goes first: each one puts back the prompter it found when it came.
        prompts.reset();
        prompts = std::make_unique<cl::ScriptedPrompter>();
        dialogs = std::make_unique<Script>();
        m_runner = std::make_unique<cl::ScopedDialogRunner>(dialogs->runner());
        session->signInAs(QStringLiteral("admin"), operatorName);
        cl::SysSettings& s = session->dm().settings();
        s.helpTip = false;
        s.iShowWarning = false;
    }
    // The end of a test function: the runner and the script go; the prompter stays for the
    // test's last look at it until the next beginTest().
    void endTest() {
        m_runner.reset();
        dialogs.reset();
    }

    // Forgets the grid layouts that earlier test functions saved.
    void forgetGridLayouts() { QDir(session->program().path() + "GridDB").removeRecursively(); }

    std::unique_ptr<Session> session;
    std::unique_ptr<cl::ScriptedPrompter> prompts;
    std::unique_ptr<Script> dialogs;

private:
    std::unique_ptr<cl::ScopedDialogRunner> m_runner;
};

} // namespace cltest
