#include "data/ProgramDir.h"

#include <QCoreApplication>

namespace cl {

ProgramDir::ProgramDir(const QString& dir) : m_dir(dir) {
    if (!m_dir.endsWith('/')) m_dir += '/';
}

ProgramDir ProgramDir::ofApplication() {
    return ProgramDir(QCoreApplication::applicationDirPath());
}

} // namespace cl
