/*
 * Exercises the IniFile reader and writer against real files in a temporary directory. Each test
 * writes raw bytes with put, opens an IniFile on the path, and checks its reads, the results of
 * its writes and the exact bytes left on disk through contents. Qt runs init before every test
 * function and it empties the directory, so each test starts with no file. The cases cover
 * case-insensitive lookup, rewrites in place, writes that reach the disk at once even with two
 * objects on one file, number and flag parsing, encodings, unreadable and binary files, whole-file
 * replacement, batched updates, refused names and values, and key removal.
 */
#include "core/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using cl::IniFile;

class TstIniFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString& name = QStringLiteral("SysSet.ini")) const { return m_dir.filePath(name); }
    // On failure QVERIFY returns only from put, so the failure is recorded but the calling test
    // keeps running.
    void put(const QByteArray& bytes, const QString& name = QStringLiteral("SysSet.ini")) {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // A file that cannot be opened gives an empty array, so comparing against a missing file sees
    // empty bytes.
    QByteArray contents(const QString& name = QStringLiteral("SysSet.ini")) const {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    // The listing includes hidden files and subdirectories because unreadableFileIsLeftAlone
    // leaves a directory named SysSet.ini behind, and later tests need that path free.
    void init() {
        for (const QString& f :
             QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFileInfo fi(m_dir.filePath(f));
            if (fi.isDir())
                QDir(fi.filePath()).removeRecursively();
            else
                QFile::remove(fi.filePath());
        }
    }

    // Section and key names match whatever their case. The DefaultCk value has blanks on both
    // sides and reads back without them. A lookup in a section the file lacks returns the default
    // given.
    void caseInsensitiveNames() {
        put("[sysset]\nprintfClosefrm = 1\nDefaultCk= 仓库一 \n[FLOATSET]\nCountSet=0.000\n");
        IniFile ini(path());
        QCOMPARE(ini.readBool("SysSet", "printfclosefrm", false), true);
        QCOMPARE(ini.readBool("Sysset", "PRINTFCLOSEFRM", false), true);
        QCOMPARE(ini.readString("SysSet", "DefaultCK"), QStringLiteral("仓库一"));
        QCOMPARE(ini.readString("FloatSet", "countset"), QStringLiteral("0.000"));
        QCOMPARE(ini.readString("Servercfg", "CountSet", "x"), QStringLiteral("x")); // other section
    }

    // A rewrite keeps the entry's spelling, its place, other sections and comments.
    void rewriteKeepsSpellingAndComments() {
        // The expected bytes show three rules. The existing printfClosefrm line is rewritten where
        // it stands, with its own spelling. The new DefaultCK goes after the last entry of
        // [sysset] and before its blank line. FloatSet is new, so it is appended at the end after
        // a blank line, spelled as in the call.
        put("; settings\n[sysset]\nprintfClosefrm=0\n# note\nFontSize=8\n\n[Servercfg]\nServerIP=1.2.3.4\n");
        IniFile ini(path());
        QVERIFY(ini.writeBool("SysSet", "printfclosefrm", true));
        QVERIFY(ini.writeString("SYSSET", "DefaultCK", "总仓"));
        QVERIFY(ini.writeString("FloatSet", "PriceSet", "0.00"));
        QCOMPARE(contents(), QByteArray("; settings\n[sysset]\nprintfClosefrm=1\n# note\nFontSize=8\n"
                                        "DefaultCK=总仓\n\n[Servercfg]\nServerIP=1.2.3.4\n\n"
                                        "[FloatSet]\nPriceSet=0.00\n"));
        // sections() lists names as the file spells them, in file order.
        QCOMPARE(ini.sections(), (QStringList{"sysset", "Servercfg", "FloatSet"}));
    }

    void writeReachesDiskAtOnce() {
        IniFile a(path());
        QVERIFY(!a.exists());
        QCOMPARE(a.readInt("SysSet", "DBType", 326), 326); // missing file: defaults
        // The first write creates the file, and a fresh object on the same path then reads the
        // value back.
        QVERIFY(a.writeInt("SysSet", "DBType", 929));
        QVERIFY(a.exists());
        QCOMPARE(IniFile(path()).readInt("sysset", "dbtype", 326), 929);

        // Two objects on one file: neither write loses the other's.
        IniFile b(path());
        // a and b write in turn, and afterwards each sees the other's keys. So each write must
        // start from what is on disk rather than from that object's own earlier copy.
        QVERIFY(b.writeString("SysSet", "FontSize", "9"));
        QVERIFY(a.writeString("SysSet", "Printer", "P1"));
        QVERIFY(b.writeString("SysSet", "IME", "拼音"));
        QVERIFY(a.writeString("SysSet", "Printer", "P2"));
        QCOMPARE(b.readString("SysSet", "Printer"), QStringLiteral("P2"));
        QCOMPARE(a.readString("SysSet", "IME"), QStringLiteral("拼音"));
        QCOMPARE(IniFile(path()).readInt("SysSet", "FontSize", 0), 9);
        QCOMPARE(IniFile(path()).readInt("SysSet", "DBType", 0), 929);
    }

    // readInt falls back to the default 77 for text, decimals, empty values and values outside int
    // range. readBool gives false only for "0" and "false". Every other row gives true, which is
    // also the default passed in, so these rows cannot tell a parsed true from the default.
    void numbersAndFlags_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("asInt");
        QTest::addColumn<bool>("asBool");
        QTest::newRow("zero") << "0" << 0 << false;
        QTest::newRow("one") << "1" << 1 << true;
        QTest::newRow("blanks") << "  12 " << 12 << true;
        QTest::newRow("negative") << "-3" << -3 << true;
        QTest::newRow("text") << "abc" << 77 << true;
        QTest::newRow("decimal") << "1.5" << 77 << true;
        QTest::newRow("empty") << "" << 77 << true;
        QTest::newRow("overflow") << "99999999999" << 77 << true;
        QTest::newRow("false word") << "false" << 77 << false;
    }
    void numbersAndFlags() {
        QFETCH(QString, stored);
        QFETCH(int, asInt);
        QFETCH(bool, asBool);
        // The stored value is spliced into the file as raw UTF-8 after "v=".
        put("[SysSet]\nv=" + stored.toUtf8() + "\n");
        IniFile ini(path());
        QCOMPARE(ini.readInt("SysSet", "v", 77), asInt);
        QCOMPARE(ini.readBool("SysSet", "v", true), asBool);
    }

    void encodings() {
        // BOM and CRLF are accepted and kept.
        put("\xEF\xBB\xBF[SysSet]\r\nDefaultEmp=张三\r\n");
        IniFile ini(path());
        QCOMPARE(ini.readString("SysSet", "DefaultEmp"), QStringLiteral("张三"));
        QVERIFY(ini.writeString("SysSet", "FontSize", "9"));
        QCOMPARE(contents(), QByteArray("\xEF\xBB\xBF[SysSet]\r\nDefaultEmp=张三\r\nFontSize=9\r\n"));

        // A GBK file is read as such and rewritten as UTF-8 with the same text.
        put("[SysSet]\nDefaultEmp=\xd5\xc5\xc8\xfd\n", "gbk.ini");
        // encoding() reports Gbk once the file is read. The expected bytes after the write are the
        // UTF-8 source literal, so the rewrite changes the encoding but not the text.
        IniFile gbk(path("gbk.ini"));
        QCOMPARE(gbk.readString("SysSet", "DefaultEmp"), QStringLiteral("张三"));
        QCOMPARE(gbk.encoding(), IniFile::Encoding::Gbk);
        QVERIFY(gbk.writeInt("SysSet", "FontSize", 10));
        QCOMPARE(contents("gbk.ini"), QByteArray("[SysSet]\nDefaultEmp=张三\nFontSize=10\n"));
    }

    // A file that cannot be opened reads as empty and is never replaced.
    void unreadableFileIsLeftAlone() {
        // A directory in place of the file makes exists() true while opening fails. Reads then
        // give defaults, the write is refused with a message, and the directory stays.
        QVERIFY(QDir(m_dir.path()).mkdir("SysSet.ini"));
        IniFile ini(path());
        QVERIFY(ini.exists());
        QCOMPARE(ini.state(), IniFile::State::Unreadable);
        QCOMPARE(ini.readInt("SysSet", "DBType", 326), 326);
        QVERIFY(!ini.writeInt("SysSet", "DBType", 929));
        QVERIFY(!ini.errorString().isEmpty());
        QVERIFY(QFileInfo(path()).isDir());
    }

    // Binary content reads as empty; the first write keeps a copy and starts a clean file.
    void garbageFile() {
        QByteArray junk("[SysSet]\nDBType=929\n");
        // The explicit length is needed because the bytes start with a zero byte, which would end
        // a plain C string.
        junk += QByteArray("\x00\x01\xff\xfe garbage", 13);
        put(junk);
        IniFile ini(path());
        QCOMPARE(ini.state(), IniFile::State::Garbage);
        QCOMPARE(ini.readInt("SysSet", "DBType", 326), 326);
        // The file holds readable lines before the binary bytes, yet DBType is not read. The write
        // starts a file with only the new key, and SysSet.ini.bad holds the old bytes unchanged.
        QVERIFY(ini.writeInt("SysSet", "FontSize", 9));
        QCOMPARE(contents(), QByteArray("[SysSet]\nFontSize=9\n"));
        QCOMPARE(contents("SysSet.ini.bad"), junk);
    }

    // Every write replaces the file whole; no temporary files are left beside it.
    void atomicWritesLeaveNoTemporaries() {
        // A file already named SysSet.ini.tmp must survive all 50 writes, and afterwards only the
        // two files may remain in the directory.
        put("x", "SysSet.ini.tmp"); // someone else's file with a likely temp name stays untouched
        IniFile ini(path());
        // Keys cycle over K0 to K6. The last write to K0 is i = 49, since 49 % 7 is 0, so seven
        // keys remain and K0 reads 49.
        for (int i = 0; i < 50; ++i)
            QVERIFY(ini.writeInt("SysSet", QStringLiteral("K%1").arg(i % 7), i));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"SysSet.ini", "SysSet.ini.tmp"}));
        QCOMPARE(contents("SysSet.ini.tmp"), QByteArray("x"));
        QCOMPARE(IniFile(path()).keys("SysSet").size(), 7);
        QCOMPARE(IniFile(path()).readInt("SysSet", "K0", -1), 49);
    }

    void batchWritesOnce() {
        IniFile ini(path());
        // Between beginUpdate and endUpdate, writes stay in memory. Reads see them with any name
        // case, and endUpdate writes both sections once, separated by a blank line.
        ini.beginUpdate();
        QVERIFY(ini.writeString("A", "x", "1"));
        QVERIFY(ini.writeString("B", "y", "2"));
        QCOMPARE(ini.readString("a", "X"), QStringLiteral("1"));
        QVERIFY(!QFile::exists(path())); // nothing on disk until the group ends
        QVERIFY(ini.endUpdate());
        QCOMPARE(contents(), QByteArray("[A]\nx=1\n\n[B]\ny=2\n"));
    }

    // Names and values that would break the line structure are refused, not written.
    void refusesInjection_data() {
        // Each row puts a line break, "=", "]" or a blank-only name where it would change the
        // file's line structure. The write must fail, set an error string and create no file.
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("value with line break") << "SysSet"
                                               << "UKEY"
                                               << "abc\n[SysSet]\nDBType=5";
        QTest::newRow("key with =") << "SysSet"
                                    << "a=b"
                                    << "1";
        QTest::newRow("section with ]") << "Sys]Set"
                                        << "a"
                                        << "1";
        QTest::newRow("empty key") << "SysSet"
                                   << " "
                                   << "1";
    }
    void refusesInjection() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        IniFile ini(path());
        QVERIFY(!ini.writeString(section, key, value));
        QVERIFY(!ini.errorString().isEmpty());
        QVERIFY(!QFile::exists(path()));
    }

    void removeKey() {
        put("[SysSet]\na=1\nB=2\n");
        IniFile ini(path());
        // Section and key are matched without regard to case, so only the B=2 line is dropped.
        QVERIFY(ini.removeKey("sysset", "b"));
        QCOMPARE(contents(), QByteArray("[SysSet]\na=1\n"));
    }
};

// The main function creates no GUI application, since the tests need only files.
QTEST_GUILESS_MAIN(TstIniFile)
#include "tst_inifile.moc"
