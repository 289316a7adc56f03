/*
 * Checks which account-set names may become file names. The rows accept Chinese text, punctuation,
 * inner dots and up to 100 characters. They refuse empty or longer names, path parts, leading
 * blanks or dots and trailing dots. Control characters, Windows-forbidden characters, device names
 * with or without an extension, bidi overrides and lone surrogates are refused too. A second test
 * finds the built-in database file name in any letter case, but only as the whole name with its
 * .FDB extension.
 */
#include "core/AccountSetName.h"

#include <QtTest>

using namespace cl;

class TstAccountSetName : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fileName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("chinese") << "测试账套" << true;
        QTest::newRow("punctuation") << "公司-2024_(A) 分店" << true;
        QTest::newRow("template base name") << "ziZido" << true; // refused later: its file exists
        QTest::newRow("inner dot") << "a.b" << true;
        // 100 characters pass and 101 fail, so the limit includes 100 itself.
        QTest::newRow("exactly 100") << QString(100, QChar(0x8D26)) << true;
        // A valid surrogate pair passes, where the lone surrogate at the end of the list fails.
        QTest::newRow("emoji pair") << QString::fromUtf8("店\xF0\x9F\x98\x80") << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("101 long") << QString(101, QLatin1Char('a')) << false;
        QTest::newRow("parent") << "../x" << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("inner dot dot") << "a..b" << false;
        QTest::newRow("hidden") << ".x" << false;
        QTest::newRow("trailing dot") << "x." << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("drive") << "c:x" << false;
        QTest::newRow("control") << "con\x01" << false;
        QTest::newRow("delete") << "a\x7f" << false;
        QTest::newRow("newline") << "a\nb" << false;
        QTest::newRow("windows forbidden") << "a<b>|?*\"" << false;
        QTest::newRow("question") << "a?" << false;
        QTest::newRow("device") << "CON" << false;
        QTest::newRow("device with extension") << "nul.txt" << false;
        QTest::newRow("leading blank") << " a" << false;
        QTest::newRow("bidi override") << QString::fromUtf8("a\u202Eb") << false;
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << false;
    }
    void fileName() {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(isSafeFileName(name), safe);
    }

    void builtIn() {
        for (const char* n : {"ZIZIDO.FDB", "ziZido.FDB", "zizido.fdb"})
            QVERIFY2(isBuiltInName(n), n);
        for (const char* n : {"ziZido", "ZIZIDO.FDB2", "my ZIZIDO.FDB"})
            QVERIFY2(!isBuiltInName(n), n);
    }
};

QTEST_GUILESS_MAIN(TstAccountSetName)
#include "tst_accountsetname.moc"
