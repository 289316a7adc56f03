/*
 * Provides Base64 helpers for text kept in the settings file, plus decoding of the cloud key into
 * a host and a password. Text is encoded as UTF-8 before Base64, and decoding checks each layer in
 * turn, reporting failure through `ok` and an empty string.
 */
#include "TextCodec.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringDecoder>

namespace cl {

QString base64EncodeText(const QString& text) {
    // Base64 output is ASCII, so the Latin-1 conversion loses nothing.
    return QString::fromLatin1(text.toUtf8().toBase64());
}

QString base64DecodeText(const QString& base64, bool* ok) {
    // `ok` starts as false so that every early return reports failure; it may be null.
    if (ok) *ok = false;
    QByteArray compact;
    compact.reserve(base64.size());
    for (QChar c : base64) {
        // Whitespace, including line breaks, is dropped before decoding, and any non-ASCII
        // character fails at once.
        if (c.isSpace()) continue;
        if (c.unicode() > 0x7F) return QString();
        compact.append(char(c.unicode()));
    }
    // Decoding is strict: an invalid Base64 character or bad padding fails instead of being
    // skipped.
    auto result = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return QString();
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(result.decoded);
    // Valid Base64 whose bytes are not UTF-8 also fails.
    if (utf8.hasError()) return QString();
    if (ok) *ok = true;
    return text;
}

CloudKey decodeCloudKey(const QString& ukey) {
    CloudKey key;
    const QString malformed = QStringLiteral("云端身份验证密匙格式不正确。");
    // A blank key gets its own message, distinct from the one for a malformed key.
    if (ukey.trimmed().isEmpty()) {
        key.error = QStringLiteral("没有设置云端身份验证密匙。");
        return key;
    }
    bool ok = false;
    const QString decoded = base64DecodeText(ukey, &ok);
    if (!ok) {
        key.error = malformed;
        return key;
    }
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList fields = decoded.split(blanks, Qt::SkipEmptyParts);
    // At least five whitespace-separated fields are required; the fourth is the host and the fifth
    // the password, so neither can contain blanks.
    if (fields.size() < 5) {
        key.error = malformed;
        return key;
    }
    // The host becomes part of the connection text "host/port:path"; a separator in it would
    // change the port or the database path.
    const QString host = fields.at(3);
    if (host.contains(QLatin1Char('/')) || host.contains(QLatin1Char('\\')) ||
        (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))) {
        key.error = malformed;
        return key;
    }
    key.ok = true;
    key.host = host;
    key.password = fields.at(4);
    return key;
}

} // namespace cl
