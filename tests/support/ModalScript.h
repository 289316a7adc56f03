#pragma once
// Works the modal windows of a window test as they are opened (through the modal-runner seam):
// the handler set for the window's class runs it, a window without one returns 0 at once, and
// every window run is noted as "class name:title". Header only, for the window tests.
#include "app/forms/base/UnitBaseForm.h"

#include <QStringList>
#include <functional>
#include <tuple>

namespace cltest {

template <class... Windows> class ModalScript {
public:
    // The handler of one of the window classes (empty: no handler).
    template <class W> std::function<int(W&)>& on() { return std::get<std::function<int(W&)>>(m_handlers); }

    // The modal runner: the first window class (in the order given) the window is one of decides.
    int run(TfrmBase& w) {
        opened << QString::fromLatin1(w.metaObject()->className()) + ":" + w.windowTitle();
        int result = 0;
        (runAs<Windows>(w, result) || ...);
        return result;
    }

    QStringList opened; // class name and title of each window run

private:
    template <class W> bool runAs(TfrmBase& w, int& result) {
        auto* window = qobject_cast<W*>(&w);
        if (!window) return false;
        const std::function<int(W&)>& handler = on<W>();
        result = handler ? handler(*window) : 0;
        return true;
    }

    std::tuple<std::function<int(Windows&)>...> m_handlers;
};

} // namespace cltest
