#pragma once
// Built-in values that several parts of the program rely on. Each has exactly one home here;
// code that needs one reads the constant instead of repeating the value.
#include <QLatin1String>

namespace cl::defaults {

// Password of the database user when nothing else is configured: the LAN password proposed
// on first run (stored Base64-encoded in SysSet.ini) and the password given to new account sets.
inline constexpr QLatin1String DatabasePassword("947");

} // namespace cl::defaults
