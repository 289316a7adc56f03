/*
 * Gives each fixture its own program directory holding copies of the template and catalogue files.
 * Those files are built only once per process, into a shared temporary directory. Account sets are
 * added through the catalogue, and every failure throws.
 */
#include "support/ProgramFixture.h"

#include "data/sets/AccountSets.h"
#include "data/sets/SchemaBuilder.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace cltest {

namespace {

// The data files are built once per process and copied for every fixture.
const cl::ProgramDir& builtOnce() {
    // These statics last until the process ends, and the lambda runs ensureDataFiles only on the
    // first call.
    static QTemporaryDir dir;
    static cl::ProgramDir program(dir.path());
    static bool built = [] {
        cl::ensureDataFiles(program);
        return true;
    }();
    (void)built;
    return program;
}

} // namespace

ProgramFixture::ProgramFixture() {
    const cl::ProgramDir& source = builtOnce();
    const cl::ProgramDir target = dir();
    // The data folder is made first, since QFile::copy does not create missing folders.
    QDir().mkpath(target.dataDir());
    if (!QFile::copy(source.templateFile(), target.templateFile()) ||
        !QFile::copy(source.catalogueFile(), target.catalogueFile()))
        throw std::runtime_error("cannot copy the built data files");
}

void ProgramFixture::addAccountSet(const QString& name, const QString& note) {
    cl::AccountSetCatalogue cat;
    cat.openLocal(dir());
    const cl::Outcome o = cat.create(dir(), name, note);
    if (!o.ok()) throw std::runtime_error(o.text.toStdString());
}

} // namespace cltest
