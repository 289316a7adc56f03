#pragma once
// Which program directory a run uses, one rule for the program and chenglan-admin.
//
// The program directory (SysSet.ini, data/, GridDB/, Backup/) is the folder of the executable as
// long as that folder can hold it: a build tree or a copy the user owns. An installed program
// (/usr/bin) keeps it in the user's data folder instead, made at the first start.
#include "data/ProgramDir.h"

#include <QString>
#include <QStringList>

namespace cl {

// The environment variable that names the program directory.
inline constexpr const char* HomeVariable = "CHENGLAN_HOME";

// The program directory of this run: `homeOption` (--home DIR) when given, else $CHENGLAN_HOME,
// else the executable's folder when this user may write there and it is not a system folder,
// else $XDG_DATA_HOME/chenglan (~/.local/share/chenglan).
ProgramDir programDirOfThisRun(const QString& homeOption = {});

// The rule itself, on given facts; `dataHome` is the user's data folder ($XDG_DATA_HOME).
QString chooseProgramHome(const QString& homeOption, const QString& envHome, const QString& appDir,
                          bool appDirWritable, const QString& dataHome);

// Takes "--home DIR" or "--home=DIR" out of `args` into `home`; false when the option has no
// folder.
bool takeHomeOption(QStringList& args, QString* home);

// Creates the program directory and its default folders (data, grid layouts, backups) where
// missing. False, naming the folder in `failed`, when one cannot be made.
bool makeProgramFolders(const ProgramDir& dir, QString* failed = nullptr);

// A file shipped with the program (the manual): beside the executable in a build tree, or in
// ../share/chenglan when installed; the path beside the executable when neither exists.
QString shippedFile(const QString& relative);

} // namespace cl
