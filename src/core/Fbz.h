#pragma once
// The packed backup format (".fbz") in two forms.
//
// The short form, for everything below 4 GiB and readable by every installation:
//   bytes 0..3   the unpacked length (1 or more), unsigned 32-bit little-endian
//   bytes 4..    the unpacked bytes as one zlib stream (header and Adler-32 checksum), level 9
//
// The long form, for 4 GiB or more, which the short form's length field cannot describe:
//   bytes 0..3   zero (a length the short form never has: older readers refuse the file as
//                damaged instead of misreading it)
//   bytes 4..7   "CL64"
//   bytes 8..15  the unpacked length, unsigned 64-bit little-endian
//   bytes 16..   the zlib stream, as in the short form
//
// Packing and unpacking work as streams with a small fixed buffer, so a database of any size is
// never held in memory.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QIODevice;

namespace cl::fbz {

// Largest unpacked size the short form's length field can describe; larger sources are packed
// in the long form. Tests pass a lower limit to pack() to reach the long form with small data.
inline constexpr quint64 MaxShortSize = 0xFFFFFFFFull;

// The header that pack() writes for `size` unpacked bytes (4 bytes short, 16 long).
QByteArray header(quint64 size, quint64 shortLimit = MaxShortSize);

// Packs all of `in` (read to its end; its size must be known: a file or a buffer) into `out`,
// in the short form up to `shortLimit` bytes, else in the long form. False with *error set when
// `in` is empty, cannot be read or `out` cannot be written; `out` may then hold a partial result
// that the caller discards.
bool pack(QIODevice& in, QIODevice& out, QString* error = nullptr, quint64 shortLimit = MaxShortSize);

// Unpacks `in` (either form) into `out`. False with *error set when the header is missing,
// incomplete or declares no bytes, the stream is damaged, ends early, holds more bytes than the
// header says, has bytes after its end, or `out` cannot be written.
bool unpack(QIODevice& in, QIODevice& out, QString* error = nullptr);

// Reads the header of a packed file: the unpacked length it declares; false when the header is
// incomplete or declares no bytes (a zero short length without the long form's mark).
bool declaredSize(QIODevice& in, quint64* size);

// In-memory forms: the buffer is replaced by its packed or unpacked form. An empty buffer, or
// one that does not unpack, gives false and leaves the buffer unchanged.
bool packStream(QByteArray& buffer, QString* error = nullptr);
bool unpackStream(QByteArray& buffer, QString* error = nullptr);

// File forms; the target is written in place (callers that replace a file write to a
// temporary name first).
bool packFile(const QString& source, const QString& target, QString* error = nullptr,
              quint64 shortLimit = MaxShortSize);
bool unpackFile(const QString& source, const QString& target, QString* error = nullptr);

} // namespace cl::fbz
