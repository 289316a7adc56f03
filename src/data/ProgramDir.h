#pragma once
// Where the program's files live, relative to the program directory (injectable for tests).
#include "core/SysSet.h"

#include <QString>

namespace cl {

class ProgramDir {
public:
    // dir: the program directory; a trailing '/' is appended when missing.
    explicit ProgramDir(const QString& dir);
    // The directory of the running executable.
    static ProgramDir ofApplication();

    QString path() const { return m_dir; } // with trailing '/'
    QString iniFile() const { return m_dir + sysset::FileName; }
    QString dataDir() const { return m_dir + "data/"; }
    QString catalogueFile() const { return dataDir() + "MUTILDB.FDB"; }
    QString templateFile() const { return dataDir() + "ziZido.FDB"; }
    QString accountSetFile(const QString& name) const { return dataDir() + name + ".FDB"; }
    QString gridDbDir() const { return m_dir + "GridDB/"; }
    QString backupDir() const { return m_dir + "Backup"; }
    QString updaterProgram() const { return m_dir + "qzUpdataApp.exe"; }

private:
    QString m_dir;
};

} // namespace cl
