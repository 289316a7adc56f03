#pragma once
// Base64 of text (the stored LAN password) and the cloud access key.
#include <QString>

namespace cl {

// UTF-8 bytes of `text` in standard Base64 ("abc" -> "YWJj").
QString base64EncodeText(const QString& text);
// Inverse of base64EncodeText. Blanks and line breaks anywhere in the input are ignored.
// Text that is not Base64, or whose bytes are not UTF-8, gives an empty result and *ok false.
QString base64DecodeText(const QString& base64, bool* ok = nullptr);

// The cloud access key decoded: a Base64 text whose decoded form is a list of fields separated
// by blanks; the fourth field is the server host, the fifth the password of SYSDBA.
struct CloudKey {
    bool ok = false;
    QString host;
    QString password;
    QString error; // message for the user when !ok
};
CloudKey decodeCloudKey(const QString& ukey);

} // namespace cl
