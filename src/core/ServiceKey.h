#pragma once
// The shared key of the directory service: "bak" and "DBK" are answered only to a client that
// proves it knows the key, without ever sending it.
//
// Both sides work with the derived key K = HMAC-SHA256(key: "chenglan-service-key",
// message: the key as typed, trimmed, UTF-8). The service derives K from its own setting; the
// client stores K (not the key as typed) in SysSet.ini, so the phrase an administrator chose is
// never readable there. The exchange on the wire (one connection):
//
//   client: "bak" + name   (or "DBK" + name)
//   server: "NONCE " + 32 hex digits (16 random bytes, fresh for this request)
//   client: "AUTH " + 64 hex digits = HMAC-SHA256(K, request line + "\n" + nonce hex)
//   server: the request's own reply, or a refusal line starting with "拒绝：" and the close
//
// The proof covers the request line, so it cannot be used for another account set or command,
// and the nonce is used once.
#include <QByteArray>
#include <QString>

namespace cl::servicekey {

inline constexpr QLatin1String NoncePrefix("NONCE ");
inline constexpr QLatin1String AuthPrefix("AUTH ");
// How a derived key is written to SysSet.ini: this prefix and 64 hex digits.
inline constexpr QLatin1String StoredPrefix("hmac1:");

// K for a key as typed (trimmed first); empty for an empty key.
QByteArray derive(const QString& typed);

// The text to store for a key as typed: StoredPrefix + hex of K; empty for an empty key.
QString toStored(const QString& typed);

// K from a stored value. A value without StoredPrefix is a key written by hand and is derived
// here; a malformed stored value gives an empty key.
QByteArray fromStored(const QString& stored);

// A fresh nonce: 32 lower-case hex digits.
QByteArray newNonce();

// The proof for a request line and a nonce, as 64 lower-case hex digits.
QByteArray proof(const QByteArray& key, const QByteArray& requestLine, const QByteArray& nonce);

// Compares a received proof with the expected one in time independent of where they differ.
bool sameProof(const QByteArray& expected, const QByteArray& received);

} // namespace cl::servicekey
