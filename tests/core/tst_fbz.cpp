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

    // The length field cannot describe 4 GiB: such a source is refused before anything is
    // read or written, with a message that says why.
    void fourGigabytesRefused() {
        HugeDevice huge(qint64(1) << 32);
        QByteArray out;
        QBuffer sink(&out);
        sink.open(QIODevice::WriteOnly);
        QString error;
        QVERIFY(!fbz::pack(huge, sink, &error));
        QVERIFY2(error.contains(QStringLiteral("4 GB")), qPrintable(error));
        QCOMPARE(huge.reads, 0);
        QVERIFY(out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstFbz)
#include "tst_fbz.moc"
