#pragma once
// Fills the program's page registry with the windows of every folder, once. The main window calls
// it when it is created, so every menu entry with a window is reachable from then on. The shell
// registers its own dialogs and the backup commands under the keys below.
#include "app/forms/base/PageKey.h"

namespace cl {
class PageRegistry;
void registerApplicationPages(PageRegistry& registry);
void ensureApplicationPages();

inline constexpr PageKey PasswordQuestionEntry{"mmModWenTi"};
inline constexpr PageKey PasswordEntry{"mmModPas"};
inline constexpr PageKey LockEntry{"mmLock"};
inline constexpr PageKey BackupEntry{"mmBackup"};
inline constexpr PageKey RestoreEntry{"mmRest"};
} // namespace cl
