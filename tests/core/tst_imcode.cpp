#include "core/IMCode.h"

#include <QStringEncoder>
#include <QtTest>

#include <iconv.h>

using namespace cl;

class TstIMCode : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void walk_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("expected");

        // The documented examples.
        QTest::newRow("商品") << "商品" << 2 << 255 << "SP";
        QTest::newRow("仓库A-1: hyphen dropped") << "仓库A-1" << 2 << 255 << "CKA1";
        QTest::newRow("①号: circled digit") << "①号" << 2 << 255 << "1H";
        QTest::newRow("full-width ａｂ stays small") << "ａｂ" << 2 << 255 << "ab";
        QTest::newRow("traditional 測試") << "測試" << 2 << 255 << "CS";
        QTest::newRow("whole syllables") << "商品" << 3 << 255 << "SHANGPIN";

        // Ordinary names, simplified and traditional, from all three GBK hanzi areas.
        QTest::newRow("address") << "北京市朝阳区" << 2 << 255 << "BJSCYQ";
        QTest::newRow("product with model") << "螺丝刀 M6x30" << 2 << 255 << "LSDM6X30";
        QTest::newRow("person") << "张三丰" << 2 << 255 << "ZSF";
        QTest::newRow("traditional, GBK/4 area") << "倉庫獎品" << 2 << 255 << "CKJP";
        QTest::newRow("multi-reading: by code position") << "行长重了" << 2 << 255 << "XCZL";
        // First-level GB2312 characters take the reading by which that standard orders them.
        QTest::newRow("长城") << "长城" << 2 << 255 << "CC";
        QTest::newRow("长沙") << "长沙" << 2 << 255 << "CS";
        QTest::newRow("厦门") << "厦门" << 2 << 255 << "XM";
        QTest::newRow("长城 whole") << "长城" << 3 << 255 << "CHANGCHENG";

        // Flags.
        QTest::newRow("0: initials, unknowns dropped") << "A、B兙" << 0 << 255 << "AB";
        QTest::newRow("2: unknown double-byte marked") << "A、B兙" << 2 << 255 << "A?B?";
        QTest::newRow("1: whole syllables, no mark") << "仓、库" << 1 << 255 << "CANGKU";
        QTest::newRow("3: whole syllables, marked") << "仓、库" << 3 << 255 << "CANG?KU";
        QTest::newRow("lower-case ASCII upper-cased") << "abc xyz" << 2 << 255 << "ABCXYZ";
        QTest::newRow("4: every single byte kept") << "a-b c!" << 4 << 255 << "A-B C!";
        QTest::newRow("4: full-width punctuation kept as is") << "（ａ＃１）" << 4 << 255 << "(a#1)";
        QTest::newRow("0: full-width punctuation dropped") << "（ａ＃１）" << 0 << 255 << "a1";
        QTest::newRow("6: name with blanks") << "仓库 A-1" << 6 << 255 << "CK A-1";
        QTest::newRow("7: everything") << "商品 ①θ" << 7 << 255 << "SHANGPIN 1TH";
        QTest::newRow("negative flags") << "商品" << -1 << 255 << "";
        QTest::newRow("only ASCII punctuation") << "-/.,;:()" << 2 << 255 << "";
        QTest::newRow("empty") << "" << 2 << 255 << "";

        // Row 0xA2: the number each symbol shows.
        QTest::newRow("small roman, dotted, parenthesised") << "ⅰⅹ⒈⒛⑴⒇" << 2 << 255 << "110120120";
        QTest::newRow("circled, ideographic, roman") << "⑩㈠㈩Ⅰ" << 0 << 255 << "101101";
        QTest::newRow("roman twelve") << "Ⅻ" << 2 << 255 << "12";

        // Row 0xA6: Greek letters in Latin, capital and small alike, always upper case.
        QTest::newRow("greek small") << "αβγ" << 2 << 255 << "ABG";
        QTest::newRow("greek capital") << "ΘΦΧΨΩ" << 2 << 255 << "THPHCHPSO";
        QTest::newRow("row 0xA6 outside the alphabet") << "︵x" << 2 << 255 << "?X";
        QTest::newRow("row 0xA6 outside, no mark") << "︵x" << 0 << 255 << "X";

        // Characters GBK cannot represent become one '?' byte: dropped unless flag 4 keeps it.
        QTest::newRow("emoji and hangul dropped") << "A😀한B" << 2 << 255 << "AB";
        QTest::newRow("emoji kept as one ?") << "A😀B" << 4 << 255 << "A?B";
        QTest::newRow("outside the BMP, CJK ext B") << QString::fromUcs4(U"\U00020000商") << 6 << 255 << "?S";
        QTest::newRow("euro sign") << "€5" << 2 << 255 << "5";
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "品" << 6 << 255 << "?P";

        // The maximum length cuts at the end, also inside a syllable or a table entry.
        QTest::newRow("cut to 255") << QString(300, QChar(u'商')) << 2 << 255 << QString(255, 'S');
        QTest::newRow("cut inside a syllable") << "商品" << 1 << 7 << "SHANGPI";
        QTest::newRow("cut inside a number") << "⒛" << 2 << 1 << "2";
        QTest::newRow("cut inside a greek entry") << "θ" << 2 << 1 << "T";
        QTest::newRow("zero length") << "商品" << 2 << 0 << "";
        QTest::newRow("negative length") << "商品" << 2 << -5 << "";
    }

    void walk() {
        QFETCH(QString, text);
        QFETCH(int, flags);
        QFETCH(int, maxLength);
        QFETCH(QString, expected);
        QCOMPARE(GetPinyinCode(text, flags, maxLength), expected);
    }

    // Byte sequences that no conversion of a text produces but the walk must still handle.
    void rawBytes_data() {
        QTest::addColumn<QByteArray>("gbk");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("expected");
        QTest::newRow("商 as bytes") << QByteArray("\xC9\xCC") << 2 << "S";
        QTest::newRow("lead before a byte below 0x40") << QByteArray("\xC9\x31") << 2 << "1";
        QTest::newRow("same, flag 4") << QByteArray("\xC9\x31") << 4 << "?1";
        QTest::newRow("lead at the end") << QByteArray("A\xC9") << 6 << "A?";
        QTest::newRow("trail 0x7F has no character") << QByteArray("\xB0\x7F") << 2 << "?";
        QTest::newRow("trail 0xFF") << QByteArray("\xB0\xFF") << 2 << "?";
        QTest::newRow("lead 0xFF") << QByteArray("\xFF\x41") << 2 << "?";
        QTest::newRow("row 0xA2 below 0xA1") << QByteArray("\xA2\x50") << 2 << "?";
        QTest::newRow("row 0xA2 empty position") << QByteArray("\xA2\xAB") << 2 << "";
        QTest::newRow("row 0xA3 below 0xA1") << QByteArray("\xA3\x80") << 6 << "?";
        QTest::newRow("full-width digit") << QByteArray("\xA3\xB7") << 0 << "7";
        QTest::newRow("greek between the ranges") << QByteArray("\xA6\xB9\xA6\xC0") << 2 << "??";
        QTest::newRow("greek last small") << QByteArray("\xA6\xD8") << 2 << "O";
        QTest::newRow("greek after the small letters") << QByteArray("\xA6\xD9") << 0 << "";
        QTest::newRow("trail 0x40 of the last lead") << QByteArray("\xFE\x40") << 0 << "W";
    }

    void rawBytes() {
        QFETCH(QByteArray, gbk);
        QFETCH(int, flags);
        QFETCH(QString, expected);
        QCOMPARE(pinyinCodeFromGbk(gbk, flags, 255), expected);
    }

    void gbkConversion() {
        QCOMPARE(toGbk(QStringLiteral("商品A")), QByteArray("\xC9\xCC\xC6\xB7"
                                                            "A"));
        QCOMPARE(toGbk(QStringLiteral("測試")), QByteArray("\x9C\x79\xD4\x87"));
        QCOMPARE(toGbk(QStringLiteral("①ａΑα")), QByteArray("\xA2\xD9\xA3\xE1\xA6\xA1\xA6\xC1"));
        QCOMPARE(toGbk(QString::fromUcs4(U"\U0001F600x")), QByteArray("?x")); // one byte per character
        QCOMPARE(toGbk(QStringLiteral("€")), QByteArray("?"));
    }

    // The conversion table against the system's own GBK converter (ICU), code point by code point,
    // and every one of the 20,902 ideographs U+4E00..U+9FA5 that GBK holds has a syllable.
    void wholeCharacterSet() {
        QStringEncoder icu("GBK", QStringConverter::Flag::Stateless);
        // Qt is built with ICU wherever the install script installs it: without the converter
        // there is nothing to compare against, and that is a failure, not a pass.
        QVERIFY2(icu.isValid(), "the system's GBK converter (Qt with ICU) is not available");
        int compared = 0;
        for (char32_t u = 0x80; u <= 0xFFFF; ++u) {
            if (u >= 0xD800 && u <= 0xDFFF) continue;
            const QString s = QString(QChar(char16_t(u)));
            const QByteArray ours = toGbk(s);
            QVERIFY(ours == "?" || (ours.size() == 2 && uchar(ours[0]) >= 0x81 && uchar(ours[1]) >= 0x40 &&
                                    uchar(ours[1]) != 0x7F && uchar(ours[1]) != 0xFF));
            const QByteArray theirs = icu.encode(s);
            // ICU also maps the euro sign (0x80) and the private-use area (user-defined rows), and
            // drops invisible characters (zero-width space, byte order mark) without a trace.
            if (ours == "?" && (theirs == "\x80" || theirs.isEmpty() || (u >= 0xE000 && u <= 0xF8FF)))
                continue;
            if (ours != theirs)
                QFAIL(qPrintable(
                    QStringLiteral("U+%1: %2 vs ICU %3")
                        .arg(uint(u), 4, 16, QChar('0'))
                        .arg(QString::fromLatin1(ours.toHex()), QString::fromLatin1(theirs.toHex()))));
            ++compared;
        }
        QVERIFY(compared > 50000);

        int withoutReading = 0;
        for (char16_t u = 0x4E00; u <= 0x9FA5; ++u) {
            const QString one = GetPinyinCode(QString(QChar(u)), 1, 255);
            if (one.isEmpty()) {
                ++withoutReading;
                continue;
            }
            QVERIFY2(one.size() <= 6, qPrintable(one));
            for (QChar c : one)
                QVERIFY2(c >= 'A' && c <= 'Z', qPrintable(one));
        }
        // A handful of characters (units such as 兙 "decagram") have no Mandarin reading recorded.
        QVERIFY2(withoutReading <= 20, qPrintable(QString::number(withoutReading)));
    }

    // The 3,755 first-level characters of GB2312 (rows 16 to 55, bytes B0A1..D7F9) are ordered by
    // pinyin, so each one's initial follows from which initial's range its code falls into. The
    // characters come from the system's GB2312 converter (iconv), not from the program's tables.
    void level1InitialsFollowCodePosition() {
        struct Boundary {
            int code;
            char initial;
        };
        static const Boundary boundaries[] = {
            {0xB0A1, 'A'}, {0xB0C5, 'B'}, {0xB2C1, 'C'}, {0xB4EE, 'D'}, {0xB6EA, 'E'}, {0xB7A2, 'F'},
            {0xB8C1, 'G'}, {0xB9FE, 'H'}, {0xBBF7, 'J'}, {0xBFA6, 'K'}, {0xC0AC, 'L'}, {0xC2E8, 'M'},
            {0xC4C3, 'N'}, {0xC5B6, 'O'}, {0xC5BE, 'P'}, {0xC6DA, 'Q'}, {0xC8BB, 'R'}, {0xC8F6, 'S'},
            {0xCBFA, 'T'}, {0xCDDA, 'W'}, {0xCEF4, 'X'}, {0xD1B9, 'Y'}, {0xD4D1, 'Z'}};
        // The boundary table names the characters 啊 芭 擦 … 匝.
        const QString names = QStringLiteral("啊芭擦搭蛾发噶哈击喀垃妈拿哦啪期然撒塌挖昔压匝");

        iconv_t cd = iconv_open("UTF-8", "GB2312");
        QVERIFY2(cd != iconv_t(-1), "the system has no GB2312 converter");
        auto decode = [cd](int code) {
            char in[2] = {char(code >> 8), char(code & 0xFF)};
            char out[8] = {};
            char* inp = in;
            char* outp = out;
            size_t inLeft = 2, outLeft = sizeof out;
            if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == size_t(-1)) return QString();
            return QString::fromUtf8(out, int(outp - out));
        };

        for (int i = 0; i < int(std::size(boundaries)); ++i)
            QCOMPARE(decode(boundaries[i].code), names.mid(i, 1));

        int checked = 0;
        QStringList wrong;
        for (int lead = 0xB0; lead <= 0xD7; ++lead) {
            for (int trail = 0xA1; trail <= 0xFE; ++trail) {
                const int code = (lead << 8) | trail;
                if (code > 0xD7F9) break;
                const QString ch = decode(code);
                QVERIFY2(ch.size() == 1, qPrintable(QString::number(code, 16)));
                char expected = 0;
                for (const Boundary& b : boundaries)
                    if (code >= b.code) expected = b.initial;
                const QString got = GetPinyinCode(ch, 2, 255);
                if (got != QString(QLatin1Char(expected)))
                    wrong << QStringLiteral("%1 %2: %3, expected %4")
                                 .arg(ch, QString::number(code, 16).toUpper(), got,
                                      QString(QLatin1Char(expected)));
                ++checked;
            }
        }
        iconv_close(cd);
        QCOMPARE(checked, 3755);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    void imCodeOfName() {
        QCOMPARE(imCodeOf(QStringLiteral(" 仓库 A-1 ")), QStringLiteral("CKA1"));
        QCOMPARE(imCodeOf(QString(400, QChar(u'品'))).size(), 255);
    }
};

QTEST_GUILESS_MAIN(TstIMCode)
#include "tst_imcode.moc"
