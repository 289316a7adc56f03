/*
 * Builds and checks self-describing password hashes: hashPassword draws a random salt and writes
 * the tag, hex salt and hex digest, while verifyPassword recognises that form through isHashed,
 * splits out salt and digest, and recomputes the digest to compare.
 */
#include "PasswordHash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <iterator>

namespace cl {

namespace {

const QLatin1String Tag("$cl1$");
constexpr int SaltBytes = 16;
constexpr int Rounds = 10000;

QByteArray digest(const QByteArray& salt, const QString& plain) {
    // The first hash covers the salt plus the trimmed password; each of the remaining Rounds - 1
    // rounds rehashes the previous digest followed by the salt, so hashing and verifying must use
    // the same count.
    QByteArray h = QCryptographicHash::hash(salt + plain.trimmed().toUtf8(), QCryptographicHash::Sha256);
    for (int i = 1; i < Rounds; ++i)
        h = QCryptographicHash::hash(h + salt, QCryptographicHash::Sha256);
    return h;
}

// ORs every byte difference together, so the loop runs the whole length whatever the position of
// the first mismatch.
bool equalInConstantTime(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

bool isHashed(const QString& stored) {
    static const QRegularExpression form(QStringLiteral("^\\$cl1\\$[0-9a-f]{32}\\$[0-9a-f]{64}$"));
    return form.match(stored.trimmed()).hasMatch();
}

QString hashPassword(const QString& plain) {
    quint32 words[SaltBytes / 4];
    QRandomGenerator::system()->generate(std::begin(words), std::end(words));
    const QByteArray salt(reinterpret_cast<const char*>(words), SaltBytes);
    return Tag + QString::fromLatin1(salt.toHex()) + QLatin1Char('$') +
           QString::fromLatin1(digest(salt, plain).toHex());
}

bool verifyPassword(const QString& plain, const QString& stored) {
    const QString s = stored.trimmed();
    if (!isHashed(s)) return plain.trimmed() == s;
    const QStringList parts = s.mid(Tag.size()).split(QLatin1Char('$'));
    const QByteArray salt = QByteArray::fromHex(parts.at(0).toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts.at(1).toLatin1());
    return equalInConstantTime(digest(salt, plain), expected);
}

} // namespace cl
