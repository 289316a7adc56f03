#include "data/ProgramDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace cl {

ProgramDir::ProgramDir(const QString& dir) : m_dir(dir) {
    if (!m_dir.endsWith('/')) m_dir += '/';
}

ProgramDir ProgramDir::ofApplication() {
    return ProgramDir(QCoreApplication::applicationDirPath());
}

QStringList ProgramDir::catalogueNames() {
    return {QStringLiteral("Mutildb.FDB"), QStringLiteral("MUTILDB.FDB"), QStringLiteral("mutildb.fdb")};
}

QString ProgramDir::catalogueFile() const {
    // On a file system that tells case apart the catalogue may sit under the LAN name (a server's
    // data folder) or the local one; both are the same catalogue, never a second, empty one.
    const QString data = dataDir();
    for (const QString& name : catalogueNames())
        if (QFile::exists(data + name)) return data + name;
    const QStringList files = QDir(data).entryList(QDir::Files);
    for (const QString& f : files)
        if (f.compare(catalogueNames().constFirst(), Qt::CaseInsensitive) == 0) return data + f;
    return data + QStringLiteral("MUTILDB.FDB");
}

} // namespace cl
