#pragma once
// Faults put into a database file's bytes, as a failing disk or an interrupted copy leaves them.
#include <QByteArray>

namespace cltest {

// The first 60 % of the file.
QByteArray truncatedDatabase(const QByteArray& fdb);

// The file whole, with three data pages of user tables (from the middle of those there are)
// overwritten after their page header; empty when the file has fewer than three.
QByteArray damagedDataPages(const QByteArray& fdb);

} // namespace cltest
