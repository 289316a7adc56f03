/*
 * Creates an empty Firebird file test.fdb inside the fixture's own temporary folder.
 */
#include "support/TestDb.h"

namespace cltest {

TempDatabase::TempDatabase() {
    m_path = m_dir.filePath(QStringLiteral("test.fdb"));
    m_conn.create(params());
}

cl::db::ConnectParams TempDatabase::params() const {
    cl::db::ConnectParams p;
    p.database = m_path;
    return p;
}

} // namespace cltest
