#pragma once
// Salted hashes for account-set passwords, so the catalogue does not hold them in plain text.
// A hash is self-describing text: "$cl1$" + 32 hex digits of salt + "$" + 64 hex digits of an
// iterated SHA-256. Values stored before hashing was introduced are plain text and still verify.
#include <QString>

namespace cl {

// Hash of the trimmed password with a fresh random salt.
QString hashPassword(const QString& plain);
// True when the trimmed `plain` matches `stored`: by hash when `stored` is one of ours,
// otherwise by comparing both trimmed texts.
bool verifyPassword(const QString& plain, const QString& stored);
bool isHashed(const QString& stored);

} // namespace cl
