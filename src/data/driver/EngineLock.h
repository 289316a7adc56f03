#pragma once
// The embedded engine's lock folder and the first attach of a run.
//
// The engine keeps its lock files in one folder (FIREBIRD_LOCK, else the machine-wide
// /tmp/firebird). A program killed while the engine starts can leave that folder in a state that
// makes every later start wait; with a folder of the user's own, other users never wait on it.
// The first attach runs against a time limit, so such a wait ends with a message naming the
// folder instead of a window that never comes.
#include "data/ProgramDirHome.h"

#include <QString>

namespace cl::engine {

// Sets FIREBIRD_LOCK to the user's own folder ($XDG_RUNTIME_DIR/chenglan-fb, else
// ~/.cache/chenglan/firebird, made with mode 0700) unless the environment already names one.
// Call before the first attach. Returns the folder the engine will use.
QString useOwnLockFolder();

// The lock folder the engine uses in this process.
QString lockFolder();

// The time limit of the first attach: $CHENGLAN_ATTACH_TIMEOUT seconds, default 30.
int attachTimeoutSeconds();

// Attaches the catalogue of `dir` once and detaches (nothing to do when it does not exist yet),
// on a worker thread. False when the engine did not answer within `timeoutSeconds`: the worker is
// left waiting inside the client library, so the caller must end the process with std::_Exit (a
// normal exit would wait for it). An attach that fails is an answer: the caller's own attach
// reports it as it always does.
bool answersWithin(const ProgramDir& dir, int timeoutSeconds);

// "数据库引擎在N秒内没有响应…" naming the lock folder.
QString noAnswerMessage(int timeoutSeconds);

} // namespace cl::engine
