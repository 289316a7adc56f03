#pragma once
// Where the program's files live, relative to the program directory (injectable for tests).
#include "core/SysSet.h"

#include <QString>
#include <QStringList>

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
    // The catalogue of data/: the file that is there under one of catalogueNames() (in that
    // order), else under any other mix of case, else data/MUTILDB.FDB, the name a new one gets.
    // A server's clients open the same file by trying catalogueNames() in the same order.
    QString catalogueFile() const;
    // The catalogue's names, the LAN name first: "Mutildb.FDB", "MUTILDB.FDB", "mutildb.fdb".
    static QStringList catalogueNames();
    QString templateFile() const { return dataDir() + "ziZido.FDB"; }
    QString accountSetFile(const QString& name) const { return dataDir() + name + ".FDB"; }
    QString gridDbDir() const { return m_dir + "GridDB/"; }
    QString backupDir() const { return m_dir + "Backup"; }
    QString updaterProgram() const { return m_dir + "qzUpdataApp.exe"; }

private:
    QString m_dir;
};

} // namespace cl
