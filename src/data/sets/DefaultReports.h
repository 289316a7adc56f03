#pragma once
// The print templates every account set starts with. They are written into the account-set
// template when it is built, so new account sets have them at once; account sets made before a
// kind had templates get them the first time that kind is printed.
//
// A template the program shipped earlier and nobody has changed since (its stored file is still
// byte for byte the one an earlier version wrote) is replaced by today's when its kind is
// printed; its name, order and visibility stay. A template anybody designed or edited is never
// touched.
#include "data/driver/FbDatabase.h"

#include <QByteArray>

namespace cl {

// Adds the shipped templates of a report kind when the account set holds no template of that
// kind at all (hidden ones count: an operator who hid them wants them hidden). A name another
// kind already uses gets " (默认)" (then " (默认2)", ...) appended. When the kind has templates,
// replaces those still equal to an earlier version's shipped one instead. Returns how many were
// added or replaced.
int seedDefaultReports(db::Connection& conn, int kind);

// The same for every kind some window prints; returns how many were added or replaced.
int seedAllDefaultReports(db::Connection& conn);

// True when the bytes are a template file an earlier version shipped, unchanged.
bool isEarlierShippedTemplate(const QByteArray& bytes);

} // namespace cl
