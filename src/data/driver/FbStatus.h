#pragma once
// The client library's status vectors as the layer's errors, for the data layer's sources that
// call the client library directly (the driver itself and the backup services).
#include "data/driver/FbDatabase.h"

#include <ibase.h>

namespace cl::db::fb {

constexpr short kDialect = SQL_DIALECT_V6;

// Firebird's own message text of a failed call, one line per entry of the status vector.
QString statusText(const ISC_STATUS* status);
// Throws the failure in `status` as a DbError with its SQL and engine codes.
[[noreturn]] void raise(const ISC_STATUS* status);
// Throws when `status` reports a failure.
void check(const ISC_STATUS* status);

} // namespace cl::db::fb
