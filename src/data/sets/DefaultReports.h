#pragma once
// The print templates every account set starts with. They are written into the account-set
// template when it is built, so new account sets have them at once; account sets made before a
// kind had templates get them the first time that kind is printed.
#include "data/driver/FbDatabase.h"

namespace cl {

// Adds the shipped templates of a report kind when the account set holds no template of that
// kind at all (hidden ones count: an operator who hid them wants them hidden). A name another
// kind already uses gets " (默认)" (then " (默认2)", ...) appended. Returns how many were added.
int seedDefaultReports(db::Connection& conn, int kind);

// The same for every kind some window prints; returns how many were added.
int seedAllDefaultReports(db::Connection& conn);

} // namespace cl
