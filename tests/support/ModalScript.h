#pragma once
// Works the modal windows of a window test as they are opened (through the modal-runner seam):
// the handler set for the window's class runs it, and every window run is noted as
// "class name:title". A window nobody expected (no handler for its class, or a class the script
// does not list) fails the running test at once and is noted in `unexpected`; it answers 0 so
// the code under test goes on. Any dialog class will do, the program's own windows and plain
// dialogs (preview, designer, page setup) alike. Header only, for the window tests.
//
//   cltest::ModalScript<TfrmSelectSp, TfrmReportPreview> script;
//   script.on<TfrmSelectSp>() = [](TfrmSelectSp& w) { ...; return 1; };
//   cl::ScopedDialogRunner runner(script.runner());   // for as long as the windows may open
#include "ui/ModalRunner.h"

#include <QDialog>
#include <QStringList>
#include <QtTest/QTest>
#include <functional>
#include <tuple>

namespace cltest {

template <class... Windows> class ModalScript {
public:
    // The handler of one of the window classes (empty: no handler).
    template <class W> std::function<int(W&)>& on() { return std::get<std::function<int(W&)>>(m_handlers); }

    // The modal runner: the first window class (in the order given) the window is one of decides.
    int run(QDialog& w) {
        const QString name = QString::fromLatin1(w.metaObject()->className()) + ":" + w.windowTitle();
        opened << name;
        int result = 0;
        if (!(runAs<Windows>(w, result) || ...)) refuse(name);
        return result;
    }

    // The script as the runner of the modal seam (the script must outlive its installation).
    cl::DialogRunner runner() {
        return [this](QDialog& w) { return run(w); };
    }

    QStringList opened;     // class name and title of each window run
    QStringList unexpected; // the windows among them that had no handler

private:
    template <class W> bool runAs(QDialog& w, int& result) {
        auto* window = qobject_cast<W*>(&w);
        if (!window) return false;
        const std::function<int(W&)>& handler = on<W>();
        if (!handler) {
            refuse(QString::fromLatin1(w.metaObject()->className()) + ":" + w.windowTitle());
            return true;
        }
        result = handler(*window);
        return true;
    }

    void refuse(const QString& name) {
        unexpected << name;
        QTest::qFail(qPrintable(QStringLiteral("unexpected modal window ") + name), __FILE__, __LINE__);
    }

    std::tuple<std::function<int(Windows&)>...> m_handlers;
};

} // namespace cltest
