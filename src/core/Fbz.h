#pragma once
// The packed backup format (".fbz"), readable by every installation:
//
//   bytes 0..3  the unpacked length, unsigned 32-bit little-endian
//   bytes 4..   the unpacked bytes as one zlib stream (header and Adler-32 checksum), level 9
//
// Packing and unpacking work as streams with a small fixed buffer, so a database of any size
// up to the format's limit is never held in memory. The length field cannot describe 4 GiB or
// more: such a file is refused before anything is written.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QIODevice;

namespace cl::fbz {

// Largest unpacked size the length field can describe.
inline constexpr quint64 MaxUnpackedSize = 0xFFFFFFFFull;

// Packs all of `in` (read to its end; its size must be known: a file or a buffer) into `out`.
// False with *error set when `in` is empty, is 4 GiB or larger, cannot be read or `out` cannot
// be written; `out` may then hold a partial result that the caller discards.
bool pack(QIODevice& in, QIODevice& out, QString* error = nullptr);

// Unpacks `in` into `out`. False with *error set when the length field is missing or zero,
// the stream is damaged, ends early, holds more bytes than the length field says, has bytes
// after its end, or `out` cannot be written.
bool unpack(QIODevice& in, QIODevice& out, QString* error = nullptr);

// The unpacked length a packed file declares (first four bytes); false when it has fewer.
bool declaredSize(QIODevice& in, quint32* size);

// In-memory forms: the buffer is replaced by its packed or unpacked form. An empty buffer, or
// one that does not unpack, gives false and leaves the buffer unchanged.
bool packStream(QByteArray& buffer, QString* error = nullptr);
bool unpackStream(QByteArray& buffer, QString* error = nullptr);

// File forms; the target is written in place (callers that replace a file write to a
// temporary name first).
bool packFile(const QString& source, const QString& target, QString* error = nullptr);
bool unpackFile(const QString& source, const QString& target, QString* error = nullptr);

} // namespace cl::fbz
