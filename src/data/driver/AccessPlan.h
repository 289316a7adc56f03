#pragma once
// The access plan the server chose for a statement, as Firebird explains it (the indexes it walks,
// NATURAL for a table read in full). For checks that a statement uses an index, and for the
// benchmarks that print the plan beside a figure.
#include <QString>
#include <QVariantMap>

namespace cl::db {

class Connection;

// Runs `sql` with `params` once on `conn`, fetches its first row and reads the plan back from the
// monitoring tables while the statement is open; "(not reported)" when the server gave none.
QString accessPlan(Connection& conn, const QString& sql, const QVariantMap& params = {});

} // namespace cl::db
