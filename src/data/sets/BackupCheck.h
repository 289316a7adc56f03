#pragma once
// The test of a packed backup that a shop runs on its backups: is it whole, does it open as an
// account set, does the engine's full validation pass, and what does it hold.
#include <QString>
#include <QtGlobal>

namespace cl::backup {

struct SetCounts {
    qint64 bills = 0; // bill headers of every kind
    qint64 lines = 0; // their lines
    qint64 products = 0;
    qint64 stockRows = 0; // warehouse/product quantities
};

// Unpacks `fbz` into a new temporary folder (under TMPDIR), checks the copy as a restore checks
// its candidate (size against its own header, opens as an account set, full validation) and
// counts what it holds. The folder is removed in every case. False with the reason.
bool checkBackup(const QString& fbz, SetCounts* counts, QString* error = nullptr);

} // namespace cl::backup
