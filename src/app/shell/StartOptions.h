#pragma once
// What the program settles before its first window: the command line, the program directory of
// this run, the embedded engine's first attach, and the screenshot hook of the package test.
#include "data/ProgramDirHome.h"

class QApplication;

namespace cl::startup {

// --help and --version print to stdout; a --home without a folder prints the usage to stderr. Returns the
// exit status then, or -1 when the program goes on. Runs before the application object, so it needs no
// display.
int handleCommandLine(int argc, char** argv);

// The program directory of this run (--home DIR, $CHENGLAN_HOME, the program's own folder when
// writable, else the user's data folder), with its default folders made. It is put into
// CHENGLAN_HOME, so a restart of the program finds the same one.
ProgramDir setUpProgramDir(const QStringList& arguments);

// Attaches the catalogue once within the time limit; when the engine does not answer, shows the
// message naming its lock folder and ends the process.
void startEngineOrEnd(const ProgramDir& dir);

// With CHENGLAN_SCREENSHOT=FILE, the first window shown is saved to FILE (PNG) once painted, its
// object name and size printed to stdout, and closed; a closed account-set window ends the program.
void installScreenshotHook(QApplication& app);

} // namespace cl::startup
