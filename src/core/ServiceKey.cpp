/*
 * Implements the shared-key challenge-response: derive makes K with HMAC-SHA256, toStored and
 * fromStored convert K to and from prefixed hex, newNonce makes the challenge, proof computes the
 * response and sameProof compares it.
 */
#include "core/ServiceKey.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace cl::servicekey {

QByteArray derive(const QString& typed) {
    const QString key = typed.trimmed();
    if (key.isEmpty()) return {};
    return QMessageAuthenticationCode::hash(key.toUtf8(), QByteArrayLiteral("chenglan-service-key"),
                                            QCryptographicHash::Sha256);
}

QString toStored(const QString& typed) {
    const QByteArray k = derive(typed);
    if (k.isEmpty()) return {};
    return StoredPrefix + QString::fromLatin1(k.toHex());
}

QByteArray fromStored(const QString& stored) {
    const QString s = stored.trimmed();
    if (!s.startsWith(StoredPrefix)) return derive(s);
    const QString hex = s.mid(StoredPrefix.size());
    // The 32 bytes of K give exactly 64 hex digits; any other length or a non-hex digit gives an
    // empty key rather than a partial one.
    if (hex.size() != 64) return {};
    for (const QChar c : hex)
        if (!c.isDigit() && !(c >= QLatin1Char('a') && c <= QLatin1Char('f')) &&
            !(c >= QLatin1Char('A') && c <= QLatin1Char('F')))
            return {};
    return QByteArray::fromHex(hex.toLatin1());
}

QByteArray newNonce() {
    quint32 words[4];
    // Four 32-bit words make 16 random bytes, which toHex turns into 32 hex digits.
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

QByteArray proof(const QByteArray& key, const QByteArray& requestLine, const QByteArray& nonce) {
    return QMessageAuthenticationCode::hash(requestLine + '\n' + nonce, key, QCryptographicHash::Sha256)
        .toHex();
}

bool sameProof(const QByteArray& expected, const QByteArray& received) {
    // An empty expected proof, as an empty key gives, never matches, not even an empty received
    // one.
    if (expected.size() != received.size() || expected.isEmpty()) return false;
    unsigned char diff = 0;
    for (int i = 0; i < expected.size(); ++i)
        diff |= static_cast<unsigned char>(expected[i] ^ received[i]);
    return diff == 0;
}

} // namespace cl::servicekey
