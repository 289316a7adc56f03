/*
 * Converts between raw bytes and the .fbz layout as streams. pack writes the header from header()
 * and then deflates the input in 256 KiB chunks. unpack checks the header through declaredSize and
 * inflates while counting output against the declared length. The buffer and file wrappers open
 * devices around these two; the buffer forms write into a separate result, and the file forms
 * remove the target on failure. Failures go through setError, which returns false, so each step
 * bails out with one return.
 */
#include "core/Fbz.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <cstring>
#include <zlib.h>

namespace cl::fbz {

namespace {

constexpr int kChunk = 256 * 1024;
constexpr char kLongMark[4] = {'C', 'L', '6', '4'};

// Little-endian: the loop starts at the last byte and shifts left, so bytes 10 00 00 00 read as
// 16.
quint64 readLe(const char* bytes, int count) {
    quint64 v = 0;
    for (int i = count - 1; i >= 0; --i)
        v = (v << 8) | quint8(bytes[i]);
    return v;
}

// A null error pointer is allowed; the constant false lets callers write return setError(...).
bool setError(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

bool writeAll(QIODevice& out, const char* data, qint64 size, QString* error) {
    // write may accept fewer bytes than asked, so the rest is retried; a return of 0 counts as
    // failure because it would otherwise loop forever.
    while (size > 0) {
        const qint64 n = out.write(data, size);
        if (n <= 0) return setError(error, QStringLiteral("写入文件失败：") + out.errorString());
        data += n;
        size -= n;
    }
    return true;
}

struct Deflater {
    z_stream z{};
    bool ok = false;
    Deflater() { ok = deflateInit(&z, 9) == Z_OK; }
    ~Deflater() {
        if (ok) deflateEnd(&z);
    }
};

struct Inflater {
    z_stream z{};
    bool ok = false;
    Inflater() { ok = inflateInit(&z) == Z_OK; }
    ~Inflater() {
        if (ok) inflateEnd(&z);
    }
};

} // namespace

QByteArray header(quint64 size, quint64 shortLimit) {
    QByteArray h;
    auto appendLe = [&h](quint64 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            h.append(char((value >> (8 * i)) & 0xFF));
    };
    // Size 5 gives 05 00 00 00. Above the limit the header is four zero bytes, the mark and an
    // eight-byte length, 16 bytes in all; pack never asks for size 0, which a reader refuses.
    if (size <= qMin(shortLimit, MaxShortSize)) {
        appendLe(size, 4);
    } else {
        appendLe(0, 4);
        h.append(kLongMark, 4);
        appendLe(size, 8);
    }
    return h;
}

bool pack(QIODevice& in, QIODevice& out, QString* error, quint64 shortLimit) {
    // Only the bytes from the current position to the end are packed, and exactly that many are
    // read, even if the device grows meanwhile.
    const qint64 total = in.size() - in.pos();
    if (total <= 0) return setError(error, QStringLiteral("要压缩的数据为空。"));
    const QByteArray head = header(quint64(total), shortLimit);
    if (!writeAll(out, head.constData(), head.size(), error)) return false;

    Deflater d;
    if (!d.ok) return setError(error, QStringLiteral("压缩初始化失败。"));
    QByteArray inBuf(kChunk, Qt::Uninitialized);
    QByteArray outBuf(kChunk, Qt::Uninitialized);
    qint64 read = 0;
    int flush = Z_NO_FLUSH;
    do {
        const qint64 n = in.read(inBuf.data(), qMin<qint64>(kChunk, total - read));
        if (n < 0) return setError(error, QStringLiteral("读取数据失败：") + in.errorString());
        // A device that ends before the counted size would otherwise keep returning 0 and loop
        // forever without finishing the stream.
        if (n == 0 && read < total) return setError(error, QStringLiteral("数据在压缩过程中变短了。"));
        read += n;
        // Z_FINISH goes with the chunk that reaches the counted total, which also ends the outer
        // loop.
        flush = read >= total ? Z_FINISH : Z_NO_FLUSH;
        d.z.next_in = reinterpret_cast<Bytef*>(inBuf.data());
        d.z.avail_in = uInt(n);
        do {
            d.z.next_out = reinterpret_cast<Bytef*>(outBuf.data());
            d.z.avail_out = uInt(kChunk);
            const int rc = deflate(&d.z, flush);
            if (rc == Z_STREAM_ERROR) return setError(error, QStringLiteral("压缩失败。"));
            const qint64 produced = kChunk - d.z.avail_out;
            if (!writeAll(out, outBuf.constData(), produced, error)) return false;
        } while (d.z.avail_out == 0);
    } while (flush != Z_FINISH);
    return true;
}

bool declaredSize(QIODevice& in, quint64* size) {
    char head[12];
    if (in.read(head, 4) != 4) return false;
    *size = readLe(head, 4);
    if (*size != 0) return true;
    // A zero short length leads to the long form: the head buffer is reused for the mark and the
    // 64-bit length, and a zero length there is refused too.
    if (in.read(head, 12) != 12 || memcmp(head, kLongMark, 4) != 0) return false;
    *size = readLe(head + 4, 8);
    return *size != 0;
}

bool unpack(QIODevice& in, QIODevice& out, QString* error) {
    const QString damaged = QStringLiteral("备份文件已损坏或不完整。");
    quint64 expected = 0;
    if (!declaredSize(in, &expected)) return setError(error, damaged);

    Inflater f;
    if (!f.ok) return setError(error, QStringLiteral("解压初始化失败。"));
    QByteArray inBuf(kChunk, Qt::Uninitialized);
    QByteArray outBuf(kChunk, Qt::Uninitialized);
    quint64 produced = 0;
    for (;;) {
        if (f.z.avail_in == 0) {
            const qint64 n = in.read(inBuf.data(), kChunk);
            if (n < 0) return setError(error, QStringLiteral("读取备份文件失败：") + in.errorString());
            if (n == 0) return setError(error, damaged); // the stream ends early
            f.z.next_in = reinterpret_cast<Bytef*>(inBuf.data());
            f.z.avail_in = uInt(n);
        }
        f.z.next_out = reinterpret_cast<Bytef*>(outBuf.data());
        f.z.avail_out = uInt(kChunk);
        const int rc = inflate(&f.z, Z_NO_FLUSH);
        // Z_BUF_ERROR only reports that no progress was possible in this call; the loop continues
        // and reads more input.
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return setError(error, damaged);
        const qint64 got = kChunk - f.z.avail_out;
        produced += quint64(got);
        // Checked before writing, so output beyond the declared length never reaches `out`.
        if (produced > expected) return setError(error, damaged);
        if (!writeAll(out, outBuf.constData(), got, error)) return false;
        if (rc == Z_STREAM_END) break;
    }
    // Bytes after the stream: the file is not what its length field describes.
    char probe;
    if (f.z.avail_in > 0 || in.read(&probe, 1) == 1) return setError(error, damaged);
    // A stream that ended cleanly but short of the header's length is also refused.
    if (produced != expected) return setError(error, damaged);
    return true;
}

bool packStream(QByteArray& buffer, QString* error) {
    if (buffer.isEmpty()) return setError(error, QStringLiteral("要压缩的数据为空。"));
    QBuffer in(&buffer);
    in.open(QIODevice::ReadOnly);
    QByteArray result;
    QBuffer out(&result);
    out.open(QIODevice::WriteOnly);
    if (!pack(in, out, error)) return false;
    // Replaced only after pack succeeded; on failure the input buffer is untouched.
    buffer = result;
    return true;
}

bool unpackStream(QByteArray& buffer, QString* error) {
    if (buffer.isEmpty()) return setError(error, QStringLiteral("备份文件已损坏或不完整。"));
    QBuffer in(&buffer);
    in.open(QIODevice::ReadOnly);
    QByteArray result;
    QBuffer out(&result);
    out.open(QIODevice::WriteOnly);
    if (!unpack(in, out, error)) return false;
    buffer = result;
    return true;
}

bool packFile(const QString& source, const QString& target, QString* error, quint64 shortLimit) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return setError(error, QStringLiteral("打不开文件 %1：%2").arg(source, in.errorString()));
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return setError(error, QStringLiteral("不能写入文件 %1：%2").arg(target, out.errorString()));
    const bool ok = pack(in, out, error, shortLimit) && out.flush();
    out.close();
    if (!ok) {
        out.remove();
        return false;
    }
    // A write error can also surface while close writes the remaining data; the partial target is
    // removed either way.
    if (out.error() != QFileDevice::NoError) {
        out.remove();
        return setError(error, QStringLiteral("写入文件失败：") + out.errorString());
    }
    return true;
}

bool unpackFile(const QString& source, const QString& target, QString* error) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return setError(error, QStringLiteral("打不开文件 %1：%2").arg(source, in.errorString()));
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return setError(error, QStringLiteral("不能写入文件 %1：%2").arg(target, out.errorString()));
    const bool ok = unpack(in, out, error) && out.flush();
    out.close();
    if (!ok || out.error() != QFileDevice::NoError) {
        out.remove();
        // If ok is still true, unpack succeeded but the file failed on close, so the write error
        // is set here; otherwise unpack already set it.
        if (ok) return setError(error, QStringLiteral("写入文件失败：") + out.errorString());
        return false;
    }
    return true;
}

} // namespace cl::fbz
