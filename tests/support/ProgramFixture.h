#pragma once
// A program directory in a temporary folder with the template and catalogue built from the
// schema scripts (built once per test process, then copied), optionally with account sets.
#include "data/ProgramDir.h"

#include <QString>
#include <QTemporaryDir>

namespace cltest {

class ProgramFixture {
public:
    ProgramFixture();
    cl::ProgramDir dir() const { return cl::ProgramDir(m_dir.path()); }
    QString path() const { return m_dir.path() + '/'; }
    // Creates an account set through the catalogue rules (copy of the template + catalogue row).
    void addAccountSet(const QString& name, const QString& note = {});

private:
    QTemporaryDir m_dir;
};

} // namespace cltest
