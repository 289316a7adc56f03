// The packed backup format: byte layout, round trips through memory and files, and the damaged
// or oversized inputs that must fail instead of producing a wrong file.
#include "core/Fbz.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace cl;

namespace {

QByteArray randomBytes(int n, quint32 seed) {
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    for (int i = 0; i < n; ++i)
        b[i] = char(gen.bounded(256));
    return b;
}

// A readable device that claims a size without holding the bytes (reads give zeros).
class HugeDevice : public QIODevice {
public:
    explicit HugeDevice(qint64 size) : m_size(size) { open(QIODevice::ReadOnly); }
    qint64 size() const override { return m_size; }
    bool isSequential() const override { return false; }
    qint64 reads = 0;

protected:
    qint64 readData(char* data, qint64 maxlen) override {
        ++reads;
        const qint64 n = qMin(maxlen, m_size - pos());
        memset(data, 0, size_t(n));
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 m_size;
};

QByteArray packed(const QByteArray& plain) {
    QByteArray b = plain;
    if (!fbz::packStream(b)) return {};
    return b;
}

} // namespace

class TstFbz : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data() {
        QTest::addColumn<QByteArray>("plain");
        QTest::newRow("one byte") << QByteArray("x");
        QTest::newRow("text") << QStringLiteral("澄岚库存 account set\n").toUtf8();
        QTest::newRow("random 100 KB") << randomBytes(100 * 1024, 1);
        // Larger than the working buffers in both directions, compressible and not.
        QTest::newRow("zeros 3 MB") << QByteArray(3 * 1024 * 1024, '\0');
        QTest::newRow("random 1.5 MB") << randomBytes(1536 * 1024, 2);
    }
    void roundTrip() {
        QFETCH(QByteArray, plain);
        QByteArray b = plain;
        QString error;
        QVERIFY2(fbz::packStream(b, &error), qPrintable(error));
        // Length little-endian, then a zlib header for the best compression level.
        const quint32 n = quint32(plain.size());
        QCOMPARE(quint8(b[0]), quint8(n & 0xFF));
        QCOMPARE(quint8(b[1]), quint8((n >> 8) & 0xFF));
        QCOMPARE(quint8(b[2]), quint8((n >> 16) & 0xFF));
        QCOMPARE(quint8(b[3]), quint8(n >> 24));
        QCOMPARE(quint8(b[4]), quint8(0x78));
        QCOMPARE(quint8(b[5]), quint8(0xDA));
        // Another zlib reader agrees (Qt's format is the same with the length big-endian).
        QByteArray other = b;
        std::swap(other[0], other[3]);
        std::swap(other[1], other[2]);
        QCOMPARE(qUncompress(other), plain);

        QVERIFY2(fbz::unpackStream(b, &error), qPrintable(error));
        QCOMPARE(b, plain);

        // The same bytes through files.
        QTemporaryDir dir;
        QFile src(dir.filePath("a.fdb"));
        QVERIFY(src.open(QIODevice::WriteOnly));
        src.write(plain);
        src.close();
        QVERIFY2(fbz::packFile(dir.filePath("a.fdb"), dir.filePath("a.fbz"), &error), qPrintable(error));
        QVERIFY2(fbz::unpackFile(dir.filePath("a.fbz"), dir.filePath("b.fdb"), &error), qPrintable(error));
        QFile back(dir.filePath("b.fdb"));
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(back.readAll(), plain);
    }

    void emptyCannotBePacked() {
        QByteArray b;
        QString error;
        QVERIFY(!fbz::packStream(b, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(b.isEmpty());
        QTemporaryDir dir;
        QFile f(dir.filePath("empty.fdb"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(!fbz::packFile(f.fileName(), dir.filePath("empty.fbz")));
        QVERIFY(!QFile::exists(dir.filePath("empty.fbz")));
    }

    void damaged_data() {
        QTest::addColumn<QByteArray>("file");
        const QByteArray plain = randomBytes(200 * 1024, 3) + QByteArray(100 * 1024, 'a');
        const QByteArray good = packed(plain);
        auto withLength = [&](quint32 n) {
            QByteArray b = good;
            b[0] = char(n & 0xFF);
            b[1] = char((n >> 8) & 0xFF);
            b[2] = char((n >> 16) & 0xFF);
            b[3] = char(n >> 24);
            return b;
        };
        QByteArray flipped = good;
        flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x55);
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("three bytes") << good.left(3);
        QTest::newRow("length only") << good.left(4);
        QTest::newRow("length zero") << withLength(0);
        QTest::newRow("length one more") << withLength(quint32(plain.size() + 1));
        QTest::newRow("length one less") << withLength(quint32(plain.size() - 1));
        QTest::newRow("truncated stream") << good.left(good.size() / 2);
        QTest::newRow("checksum cut off") << good.left(good.size() - 2);
        QTest::newRow("flipped byte") << flipped;
        QTest::newRow("bytes after the stream") << good + QByteArray("xyz");
        QTest::newRow("not zlib") << QByteArray("\x05\x00\x00\x00hello", 9);
    }
    void damaged() {
        QFETCH(QByteArray, file);
        QByteArray b = file;
        QString error;
        QVERIFY(!fbz::unpackStream(b, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(b, file); // unchanged on failure

        QTemporaryDir dir;
        QFile f(dir.filePath("bad.fbz"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
        f.close();
        QVERIFY(!fbz::unpackFile(f.fileName(), dir.filePath("bad.fdb")));
        QVERIFY2(!QFile::exists(dir.filePath("bad.fdb")), "a partial result is left behind");
    }

    // The header for a size: the short form up to 4 GiB - 1 byte exactly as before, the long
    // form from 4 GiB on (and above a lowered limit).
    void headers_data() {
        QTest::addColumn<quint64>("size");
        QTest::addColumn<quint64>("limit");
        QTest::addColumn<QByteArray>("expected");
        const quint64 max = fbz::MaxShortSize;
        QTest::newRow("one byte") << quint64(1) << max << QByteArray::fromHex("01000000");
        QTest::newRow("0x01020304") << quint64(0x01020304) << max << QByteArray::fromHex("04030201");
        QTest::newRow("4 GiB - 1") << quint64(0xFFFFFFFF) << max << QByteArray::fromHex("ffffffff");
        QTest::newRow("4 GiB") << (quint64(1) << 32) << max
                               << QByteArray::fromHex("00000000"
                                                      "434c3634"
                                                      "0000000001000000");
        QTest::newRow("4.5 GB") << quint64(4500000000) << max
                                << QByteArray::fromHex("00000000"
                                                       "434c3634"
                                                       "008d380c01000000");
        QTest::newRow("at a lowered limit")
            << quint64(1000) << quint64(1000) << QByteArray::fromHex("e8030000");
        QTest::newRow("above a lowered limit") << quint64(1001) << quint64(1000)
                                               << QByteArray::fromHex("00000000"
                                                                      "434c3634"
                                                                      "e903000000000000");
        QTest::newRow("a limit above the field's") << (quint64(1) << 32) << (quint64(1) << 40)
                                                   << QByteArray::fromHex("00000000"
                                                                          "434c3634"
                                                                          "0000000001000000");
    }
    void headers() {
        QFETCH(quint64, size);
        QFETCH(quint64, limit);
        QFETCH(QByteArray, expected);
        QCOMPARE(fbz::header(size, limit).toHex(), expected.toHex());
        QBuffer in(&expected);
        in.open(QIODevice::ReadOnly);
        quint64 declared = 0;
        QVERIFY(fbz::declaredSize(in, &declared));
        QCOMPARE(declared, size);
    }

    // A small set packs byte for byte as before: a sample packed by the short form.
    void shortFormUnchanged() {
        QByteArray b("abcabcabc");
        QVERIFY(fbz::packStream(b));
        QCOMPARE(b.toHex(), QByteArray("0900000078da4b4c4a4e042300113d0373"));
        QVERIFY(fbz::unpackStream(b));
        QCOMPARE(b, QByteArray("abcabcabc"));
    }

    // Above the limit (lowered here, 4 GiB in use) the long form is written; files and memory
    // read it back, and a reader of the short form only (which takes the first four bytes as
    // the length) finds a zero length and refuses it.
    void longFormRoundTrip() {
        const QByteArray plain = randomBytes(300 * 1024, 4) + QByteArray(600 * 1024, 'z');
        QTemporaryDir dir;
        const QString src = dir.filePath("big.fdb"), fbzFile = dir.filePath("big.fbz"),
                      back = dir.filePath("back.fdb");
        QFile f(src);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(plain);
        f.close();
        QString error;
        QVERIFY2(fbz::packFile(src, fbzFile, &error, 64 * 1024), qPrintable(error));
        QFile packedFile(fbzFile);
        QVERIFY(packedFile.open(QIODevice::ReadOnly));
        const QByteArray bytes = packedFile.readAll();
        QCOMPARE(bytes.left(16).toHex(), fbz::header(quint64(plain.size()), 0).toHex());
        QCOMPARE(bytes.left(8), QByteArray("\0\0\0\0CL64", 8));
        QCOMPARE(quint8(bytes[16]), quint8(0x78)); // the zlib stream follows
        QVERIFY2(fbz::unpackFile(fbzFile, back, &error), qPrintable(error));
        QFile r(back);
        QVERIFY(r.open(QIODevice::ReadOnly));
        QCOMPARE(r.readAll(), plain);
        QByteArray inMemory = bytes;
        QVERIFY(fbz::unpackStream(inMemory));
        QCOMPARE(inMemory, plain);

        // The zlib stream after a bare zero length: what the long form is to a short-form reader.
        QByteArray asOld = QByteArray(4, '\0') + bytes.mid(16);
        QVERIFY(!fbz::unpackStream(asOld, &error));
    }

    // The long form's header damaged: no mark, a zero length, cut short, a length that does not
    // match the stream.
    void longFormDamaged_data() {
        QTest::addColumn<QByteArray>("file");
        QByteArray plain(5000, 'q'), good;
        QBuffer in(&plain), out(&good);
        in.open(QIODevice::ReadOnly);
        out.open(QIODevice::WriteOnly);
        QVERIFY(fbz::pack(in, out, nullptr, 0));
        auto patched = [&](int at, const QByteArray& bytes) {
            return QByteArray(good).replace(at, bytes.size(), bytes);
        };
        QTest::newRow("other mark") << patched(4, "CL65");
        QTest::newRow("length zero") << patched(8, QByteArray(8, '\0'));
        QTest::newRow("length one more") << patched(8, QByteArray::fromHex("8913000000000000"));
        QTest::newRow("length above 4 GiB") << patched(12, QByteArray::fromHex("01"));
        QTest::newRow("header cut") << good.left(12);
        QTest::newRow("header only") << good.left(16);
    }
    void longFormDamaged() {
        QFETCH(QByteArray, file);
        QByteArray b = file;
        QString error;
        QVERIFY(!fbz::unpackStream(b, &error));
        QVERIFY(!error.isEmpty());
    }

    // A source of 4 GiB or more is packed in the long form; only its header is looked at here
    // (the rest is 4 GiB of zeros through zlib).
    void fourGigabytesTakeTheLongForm() {
        HugeDevice huge((qint64(1) << 32) + 5);
        class HeadOnly : public QIODevice {
        public:
            HeadOnly() { open(QIODevice::WriteOnly); }
            QByteArray head;

        protected:
            qint64 readData(char*, qint64) override { return -1; }
            qint64 writeData(const char* d, qint64 n) override {
                head.append(d, int(qMin<qint64>(n, 16)));
                return head.size() >= 16 ? -1 : n; // stop the packing after the header
            }
        } sink;
        QString error;
        QVERIFY(!fbz::pack(huge, sink, &error));
        QCOMPARE(sink.head.toHex(), QByteArray("00000000434c36340500000001000000"));
        QCOMPARE(huge.reads, 0);
    }
};

QTEST_GUILESS_MAIN(TstFbz)
#include "tst_fbz.moc"
