#pragma once
// Test fixtures on real embedded Firebird files in a temporary folder.
#include "data/driver/FbDatabase.h"

#include <QTemporaryDir>
#include <memory>

namespace cltest {

// A fresh, empty database file in its own temporary folder.
class TempDatabase {
public:
    TempDatabase();
    cl::db::Connection& conn() { return m_conn; }
    QString path() const { return m_path; }
    QString dir() const { return m_dir.path(); }
    cl::db::ConnectParams params() const;

private:
    QTemporaryDir m_dir;
    QString m_path;
    cl::db::Connection m_conn;
};

} // namespace cltest
