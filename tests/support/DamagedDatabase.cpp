/*
 * Builds faulty copies of a database file's bytes, leaving the input untouched.
 */
#include "DamagedDatabase.h"

#include <QList>

namespace cltest {

QByteArray truncatedDatabase(const QByteArray& fdb) {
    // For a 1000-byte file this keeps the first 600 bytes.
    return fdb.left(fdb.size() * 6 / 10);
}

QByteArray damagedDataPages(const QByteArray& fdb) {
    QByteArray bytes = fdb;
    // The page size is read as a little-endian 16-bit value from bytes 16 and 17.
    const int pageSize = uchar(bytes[16]) | uchar(bytes[17]) << 8;
    QList<int> dataPages; // page type 5, relation id (at 20) of a user table (128 and above)
    for (int p = 0; p < bytes.size() / pageSize; ++p)
        if (bytes[p * pageSize] == 5 &&
            (uchar(bytes[p * pageSize + 20]) | uchar(bytes[p * pageSize + 21]) << 8) >= 128)
            dataPages << p;
    if (dataPages.size() < 3) return {};
    // With ten matching pages, mid(5, 3) picks pages 5, 6 and 7, and in each one bytes 24 to 87
    // (64 bytes) are overwritten.
    for (int p : dataPages.mid(dataPages.size() / 2, 3))
        for (int i = 24; i < 88; ++i)
            bytes[p * pageSize + i] = char(0xEE);
    return bytes;
}

} // namespace cltest
