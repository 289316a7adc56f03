/*
 * Tests the text codec: the base64 text helpers must round-trip any text, skip line breaks and
 * blanks, and report failure through ok with an empty result. decodeCloudKey takes a base64 key of
 * blank-separated fields and must give host and password from the fourth and fifth fields,
 * refusing keys with fewer fields, undecodable text or a host that would alter a path, with an
 * error text set exactly when it fails.
 */
#include "core/Defaults.h"
#include "core/TextCodec.h"

#include <QtTest>

using namespace cl;

class TstTextCodec : public QObject {
    Q_OBJECT

    static QString keyOf(const QString& plain) { return base64EncodeText(plain); }

private Q_SLOTS:
    // The default database password must keep its fixed encoded form; a null string, Chinese text
    // and symbols with a tab must survive the round trip.
    void base64RoundTrip() {
        QCOMPARE(base64EncodeText(defaults::DatabasePassword), QStringLiteral("OTQ3"));
        for (const QString& s : {QString(), QStringLiteral("澄岚库存 管理"), QStringLiteral("p@ss=wörd\t")}) {
            bool ok = false;
            QCOMPARE(base64DecodeText(base64EncodeText(s), &ok), s);
            QVERIFY(ok);
        }
        // Line breaks and blanks inside the text, as pasted from mail.
        bool ok = false;
        // Blanks and CR LF anywhere in the input are skipped before decoding.
        QCOMPARE(base64DecodeText(" 5r6E\r\n5bKa \n", &ok), QStringLiteral("澄岚"));
        QVERIFY(ok);
    }

    // Three refusals: a character outside the base64 alphabet, a non-ASCII character, and valid
    // base64 whose bytes are not UTF-8.
    void base64Invalid_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("symbols") << "OT!3";
        QTest::newRow("non-ascii") << "OTQ3中";
        QTest::newRow("not utf-8") << "/w==";
    }
    void base64Invalid() {
        QFETCH(QString, text);
        // ok starts true so the test proves the call sets it false.
        bool ok = true;
        QCOMPARE(base64DecodeText(text, &ok), QString());
        QVERIFY(!ok);
    }

    void cloudKey_data() {
        QTest::addColumn<QString>("ukey");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("password");
        QTest::newRow("five fields") << keyOf("u1 客户 x yun.example.com s3cret") << true << "yun.example.com"
                                     << "s3cret";
        QTest::newRow("runs of blanks, extra field")
            << keyOf("  a  b\tc\n10.0.0.5   pw  more ") << true << "10.0.0.5"
            << "pw";
        // Inserts CR LF at position 8 of the encoded key, as a wrapped paste would; the fields
        // must still come out.
        QTest::newRow("line breaks in the stored key") <<
            [] {
                QString k = keyOf("a b c host.cn pwd");
                k.insert(8, "\r\n");
                return k;
            }() << true << "host.cn"
                                                       << "pwd";
        QTest::newRow("four fields") << keyOf("a b c host.cn") << false << ""
                                     << "";
        QTest::newRow("empty") << "" << false << ""
                               << "";
        QTest::newRow("not base64") << "@@@" << false << ""
                                    << "";
        // A host holding a slash and colon is refused whole, host and password left empty.
        QTest::newRow("host changes the path") << keyOf("a b c evil/1:/x pwd") << false << ""
                                               << "";
    }
    void cloudKey() {
        QFETCH(QString, ukey);
        QFETCH(bool, ok);
        QFETCH(QString, host);
        QFETCH(QString, password);
        const CloudKey k = decodeCloudKey(ukey);
        QCOMPARE(k.ok, ok);
        QCOMPARE(k.host, host);
        QCOMPARE(k.password, password);
        QCOMPARE(k.error.isEmpty(), ok);
    }

    // Four fields are one short, and give the format error text.
    void malformedKeyMessage() {
        QCOMPARE(decodeCloudKey(keyOf("a b c d")).error, QStringLiteral("云端身份验证密匙格式不正确。"));
    }
};

QTEST_GUILESS_MAIN(TstTextCodec)
#include "tst_textcodec.moc"
