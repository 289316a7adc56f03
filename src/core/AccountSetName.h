#pragma once
// Checks on account-set names. The name becomes a file name (data/ + name + ".FDB"), so it has
// to be one plain file name: nothing that reaches another folder or that a file system refuses.
#include <QString>

namespace cl {

inline constexpr int MaxAccountSetNameLength = 100;

// False for: empty; longer than 100 characters; leading or trailing blanks; '/', '\\', ':' or
// any of < > " | ? *; "..", a leading '.', a trailing '.'; control and format characters;
// reserved device names (CON, NUL, COM1, ...). Chinese and ordinary punctuation are fine.
bool isSafeFileName(const QString& name);

// The name of the template every account set is copied from ("ZIZIDO.FDB" in any case).
bool isBuiltInName(const QString& name);

} // namespace cl
