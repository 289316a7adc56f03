#pragma once
// The checks and file steps of a restore: whether the account set is in use, whether a
// candidate database is whole, and replacing a file so that a crash leaves the old or the new
// one with its mode and owner.
#include <QString>

namespace cl::db {
class Connection;
}

namespace cl::backup {

// Why the account-set file `fdb` must not be replaced now, or empty. With `own` open on it,
// every other attachment counts; without, the file is attached here for the check (an attach
// refused because another process or server holds the file counts as in use; any other failure
// does not: a damaged set is what a restore repairs).
QString inUseRefusal(const QString& fdb, db::Connection* own);

// The size of a database file against its own header: the page size of the header page, a
// whole number of pages, and at least the pages its first page inventory says are allocated
// (a truncated copy has fewer). False with the reason.
bool sizeMatchesHeader(const QString& fdb, QString* error);

// Removes the temporary files a killed restore left in `dataDir` (account-set name + ".FDB" +
// ".restore" + process id + "_" + digits, the process no longer running); returns how many.
int removeRestoreLeftovers(const QString& dataDir);

// Gives `to` the mode and (where the process may) the owner and group of `from`.
bool copyModeAndOwner(const QString& from, const QString& to, QString* error);

// Replaces `target` by `source` in one step (the old file stays until the rename succeeds).
bool replaceFile(const QString& source, const QString& target, QString* error);

// Writes a file's data, or a folder's entries, to the disk.
bool syncFile(const QString& path, QString* error);
void syncFolder(const QString& dir);

} // namespace cl::backup
