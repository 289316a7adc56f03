/*
 * Checks a packed backup by unpacking it into a QTemporaryDir, running the same size, account-set
 * and full-validation checks a restore uses, and counting its rows with one query.
 */
#include "data/sets/BackupCheck.h"

#include "core/Fbz.h"
#include "data/driver/FbDatabase.h"
#include "data/sets/Backup.h"
#include "data/sets/BackupCandidate.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace cl::backup {

namespace {

bool setError(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

} // namespace

bool checkBackup(const QString& fbz, SetCounts* counts, QString* error) {
    if (!QFileInfo(fbz).isFile()) return setError(error, QStringLiteral("备份文件不存在：") + fbz);
    QTemporaryDir dir;
    if (!dir.isValid()) return setError(error, QStringLiteral("不能建立临时文件夹：") + dir.errorString());
    const QString fdb = dir.filePath(QStringLiteral("check.fdb"));
    // Each check stops at the first failure and leaves its reason in *error; the temporary folder
    // goes with `dir` on every return.
    if (!fbz::unpackFile(fbz, fdb, error)) return false;
    if (!sizeMatchesHeader(fdb, error) || !isAccountSetFile(fdb, error)) return false;
    try {
        serviceValidate(fdb);
        db::Connection conn;
        db::ConnectParams p;
        p.database = fdb;
        conn.open(p);
        db::Query q(conn);
        // One row from RDB$DATABASE carries four counts: the three bill header tables summed,
        // their three line tables summed, the products and the stock rows.
        q.exec(QStringLiteral("SELECT (SELECT COUNT(*) FROM BUSBILL) + (SELECT COUNT(*) FROM DBBILL) + "
                              "(SELECT COUNT(*) FROM PDBILL), "
                              "(SELECT COUNT(*) FROM BUSBILL_2) + (SELECT COUNT(*) FROM DBBILL_2) + "
                              "(SELECT COUNT(*) FROM PDBILL_2), "
                              "(SELECT COUNT(*) FROM ZLSPINFO), (SELECT COUNT(*) FROM STOCKINFO) "
                              "FROM RDB$DATABASE"));
        q.next();
        // `counts` is written without a null check, so callers must pass one.
        counts->bills = q.value(0).toLongLong();
        counts->lines = q.value(1).toLongLong();
        counts->products = q.value(2).toLongLong();
        counts->stockRows = q.value(3).toLongLong();
        q.close();
    } catch (const db::DbError& e) {
        return setError(error, e.message());
    }
    return true;
}

} // namespace cl::backup
