/*
 * Exercises the settings file layer. writeFirstRun fills a fresh ini file, and loadSysSettings and
 * loadServerSettings read it back with defaults for absent or unusable values.
 * loadOrCreateSysSettings writes only when the file is new, writeServiceKey stores a derived key,
 * and readDbType reads one value straight from a path. Each test writes its file bytes through put
 * into a QTemporaryDir, so nothing outside that directory is touched. Section and key names match
 * regardless of case, and an existing file is read without being completed with missing keys.
 */
#include "core/Defaults.h"
#include "core/IniFile.h"
#include "core/ServiceKey.h"
#include "core/SysSet.h"
#include "core/TextCodec.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace cl;

class TstSysSet : public QObject {
    Q_OBJECT

    static void put(const QString& path, const QByteArray& bytes) {
        // Truncate makes the given bytes replace whatever the file held; a failed open is recorded
        // by QVERIFY, which returns from put only.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

private Q_SLOTS:
    void firstRunWritesExactlyTheListedKeys() {
        QTemporaryDir dir;
        // The trailing slash matters: AutoDir is expected as prog + "Backup".
        const QString prog = dir.path() + "/";
        IniFile ini(prog + "SysSet.ini");
        QVERIFY(writeFirstRun(ini, prog));

        // CountSet is written as "0." on a first run, while the absent-key default checked later
        // is "0.00".
        const QMap<QString, QString> floatSet{{"PriceSet", "0.00"}, {"CountSet", "0."}, {"MoneySet", "0.00"}};
        const QMap<QString, QString> sys{{"DBType", "326"},          {"SavedPopPrint", "0"},
                                         {"SaveAndSh", "0"},         {"DefaultEmp", ""},
                                         {"DefaultCK", ""},          {"FontSize", "8"},
                                         {"MultiDB", "326"},         {"iPage", "0"},
                                         {"PageCount", "100"},       {"IfLogin", "0"},
                                         {"ManType", "0"},           {"AutoDir", prog + "Backup"},
                                         {"HelpTip", "0"},           {"AutoSpCode", "1"},
                                         {"AutoEmpCode", "1"},       {"AutoCusCode", "1"},
                                         {"LastLoginUser", "admin"}, {"iOutPriceInCos", "0"},
                                         {"iInPriceInCos", "0"},     {"iStockTip", "0"},
                                         {"iShowZero", "0"},         {"iShowWarning", "0"},
                                         {"iDefaultUI", "1"},        {"SpState", "0"}};
        const QMap<QString, QString> server{
            {"ServerIP", "127.0.0.1"}, {"LoginNetName", "SYSDBA"}, {"PWD", "OTQ3"}};

        // Sections must come out in this order, and check below requires each section's key set to
        // equal the expected one, so an extra key fails too.
        QCOMPARE(ini.sections(), (QStringList{"FloatSet", "SysSet", "Servercfg"}));
        // Both key lists are sorted, so key order within a section does not matter; the "<absent>"
        // fallback makes a missing key fail the value comparison.
        auto check = [&](const QString& section, const QMap<QString, QString>& expected) {
            QStringList keys = ini.keys(section);
            QStringList want = expected.keys();
            keys.sort();
            want.sort();
            QCOMPARE(keys, want);
            for (auto it = expected.begin(); it != expected.end(); ++it)
                QCOMPARE(ini.readString(section, it.key(), "<absent>"), it.value());
        };
        check("FloatSet", floatSet);
        check("SysSet", sys);
        check("Servercfg", server);
        // PWD is stored as base64 text; decoding it must give the built-in database password.
        QCOMPARE(base64DecodeText(ini.readString("Servercfg", "PWD")), QString(defaults::DatabasePassword));
    }

    void absentKeysGiveDefaults() {
        QTemporaryDir dir;
        // No program directory is passed to loadSysSettings here, yet AutoDir comes out as the ini
        // file's directory plus /Backup.
        IniFile ini(dir.filePath("SysSet.ini"));
        put(ini.path(), "[SysSet]\nFontSize=12\n");
        const SysSettings s = loadSysSettings(ini);
        QCOMPARE(s.fontSize, 12);
        // An absent CountSet reads as "0.00", unlike the first-run value "0.".
        QCOMPARE(s.countSet, QStringLiteral("0.00"));
        QCOMPARE(s.priceSet, QStringLiteral("0.00"));
        QCOMPARE(s.dbType, 326);
        QCOMPARE(s.iDefaultUI, 1);
        QCOMPARE(s.pageCount, 100);
        QVERIFY(s.autoSpCode && s.autoEmpCode && s.autoCusCode);
        QVERIFY(!s.sameSpName && !s.printfCloseFrm);
        QCOMPARE(s.lastLoginUser, QStringLiteral("admin"));
        QCOMPARE(s.printer, QStringLiteral("请选择打印机"));
        QCOMPARE(s.autoDir, dir.path() + "/Backup");
        QCOMPARE(s.serverIP, QStringLiteral("127.0.0.1"));
        // serverPort defaults to the string "9291", which is separate from servicePort, whose
        // default 9290 the servicePort test checks.
        QCOMPARE(s.serverPort, QStringLiteral("9291"));
        QCOMPARE(s.loginNetName, QStringLiteral("SYSDBA"));
        QCOMPARE(s.serverPassword, QString(defaults::DatabasePassword));
        QVERIFY(s.ukey.isEmpty());
        // An existing file is never completed with missing keys.
        QCOMPARE(ini.keys("SysSet"), QStringList{"FontSize"});
    }

    // The spellings the program uses for one entry all meet, whatever the file says.
    void spellingsMeet() {
        QTemporaryDir dir;
        IniFile ini(dir.filePath("SysSet.ini"));
        // Lower-case and upper-case section names and differently cased keys all feed the same
        // fields; FontSize=big is not a number.
        put(ini.path(), "[sysset]\nprintfClosefrm=1\nDefaultCk=总仓\niStockTip=1\nFontSize=big\n"
                        "[SERVERCFG]\nPWD=MTIz\n[floatset]\nCountSet=0.000\n");
        const SysSettings s = loadSysSettings(ini, "/prog");
        QVERIFY(s.printfCloseFrm);
        QVERIFY(s.iStockTip);
        QCOMPARE(s.defaultCK, QStringLiteral("总仓"));
        QCOMPARE(s.fontSize, 8); // not a number: default
        // PWD is decoded from base64 even under the upper-case section name.
        QCOMPARE(s.serverPassword, QStringLiteral("123"));
        QCOMPARE(s.countSet, QStringLiteral("0.000"));
        // The program directory passed here, "/prog", decides where AutoDir points.
        QCOMPARE(s.autoDir, QStringLiteral("/prog/Backup"));

        // The warehouse form writes DefaultCk: it replaces the same entry.
        QVERIFY(ini.writeString("SysSet", "DefaultCk", "分仓"));
        QCOMPARE(loadSysSettings(ini).defaultCK, QStringLiteral("分仓"));
        // Writing under a different spelling replaced the existing key instead of adding a second
        // one: one case-insensitive match remains.
        QCOMPARE(ini.keys("SysSet")
                     .filter(QRegularExpression("^defaultck$", QRegularExpression::CaseInsensitiveOption))
                     .size(),
                 1);
    }

    void badPasswordIsReported() {
        QTemporaryDir dir;
        IniFile ini(dir.filePath("SysSet.ini"));
        // "%%%" is not base64: the password is left empty and serverPasswordValid is false.
        put(ini.path(), "[Servercfg]\nPWD=%%%\n");
        const SysSettings s = loadSysSettings(ini);
        QVERIFY(!s.serverPasswordValid);
        QVERIFY(s.serverPassword.isEmpty());
    }

    void loadOrCreateOnlyCreates() {
        QTemporaryDir dir;
        const QString prog = dir.path() + "/";
        IniFile ini(prog + "SysSet.ini");
        // No file exists yet, so this call writes the first-run keys and returns their values.
        SysSettings s = loadOrCreateSysSettings(ini, prog);
        QCOMPARE(s.countSet, QStringLiteral("0.")); // first-run value, not the absent default
        QVERIFY(ini.contains("SysSet", "AutoSpCode"));

        // Once the file exists, the call only reads: DBType 929 is taken and no other key is
        // added.
        put(ini.path(), "[SysSet]\nDBType=929\n");
        s = loadOrCreateSysSettings(ini, prog);
        QCOMPARE(s.dbType, 929);
        QCOMPARE(ini.keys("SysSet"), QStringList{"DBType"});
    }

    void servicePort_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("expected");
        QTest::newRow("absent") << QByteArray("[Servercfg]\nServerIP=10.0.0.2\n") << 9290;
        // Spaces around the number are accepted.
        QTest::newRow("set") << QByteArray("[Servercfg]\nServicePort= 9300 \n") << 9300;
        QTest::newRow("not a number") << QByteArray("[Servercfg]\nServicePort=x\n") << 9290;
        // 70000 lies beyond the 16-bit port range and falls back to 9290, as zero does in the next
        // row.
        QTest::newRow("beyond the ports") << QByteArray("[Servercfg]\nServicePort=70000\n") << 9290;
        QTest::newRow("zero") << QByteArray("[Servercfg]\nServicePort=0\n") << 9290;
    }
    void servicePort() {
        QFETCH(QByteArray, file);
        QFETCH(int, expected);
        QTemporaryDir dir;
        IniFile ini(dir.filePath("SysSet.ini"));
        put(ini.path(), file);
        // Both loaders read ServicePort the same way.
        QCOMPARE(int(loadSysSettings(ini).servicePort), expected);
        QCOMPARE(int(loadServerSettings(ini).servicePort), expected);
    }

    // The service key is stored derived, never as typed, in a file only its owner reads; a key
    // written by hand still works.
    void serviceKeyIsNotStoredInTheClear() {
        QTemporaryDir dir;
        IniFile ini(dir.filePath("SysSet.ini"));
        put(ini.path(), "[Servercfg]\nServerIP=10.0.0.2\n");
        // Leading and trailing spaces are dropped before deriving, as the comparison on stored
        // shows.
        QVERIFY(writeServiceKey(ini, QStringLiteral(" 澄岚 secret ")));
        QFile f(ini.path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY2(!text.contains("secret") && text.contains("ServiceKey=hmac1:"), text.constData());
        // None of the group or other permission bits may be set after the key is written.
        QCOMPARE(QFile::permissions(ini.path()) & 0x0077, QFileDevice::Permissions()); // group, others
        const QString stored = loadSysSettings(ini).serviceKey;
        // The stored form is the 6-character prefix "hmac1:" followed by 64 hex digits, the 32
        // bytes of an HMAC-SHA256.
        QCOMPARE(stored.size(), 6 + 64);
        QCOMPARE(servicekey::fromStored(stored), servicekey::derive(QStringLiteral("澄岚 secret")));
        // A value without the prefix is taken as a key typed by hand and derived on read; the
        // prefix followed by non-hex text gives an empty key.
        QCOMPARE(servicekey::fromStored(QStringLiteral("澄岚 secret")), servicekey::derive(QStringLiteral("澄岚 secret")));
        QVERIFY(servicekey::fromStored(QStringLiteral("hmac1:zz")).isEmpty());
        // HMAC-SHA256 with the fixed label as key, worked out with another tool:
        // printf 'k' | openssl dgst -sha256 -hmac chenglan-service-key
        QCOMPARE(servicekey::derive(QStringLiteral("k")).toHex(), QByteArray("3a72f9ebb0f569cd69e401644bb77d7d6b3994f7798892d28643aff233f4f247"));
        // Writing an empty key clears it.
        QVERIFY(writeServiceKey(ini, QString()));
        QVERIFY(loadSysSettings(ini).serviceKey.isEmpty());
    }

    void dbType_data() {
        QTest::addColumn<QByteArray>("file"); // empty: no file at all
        QTest::addColumn<int>("expected");
        QTest::newRow("no file") << QByteArray() << 326;
        // DBType under a section other than SysSet is ignored.
        QTest::newRow("no section") << QByteArray("[Servercfg]\nDBType=929\n") << 326;
        QTest::newRow("no key") << QByteArray("[SysSet]\nFontSize=9\n") << 326;
        QTest::newRow("lan, lower-case section") << QByteArray("[sysset]\ndbtype=929\n") << 929;
        // An unknown numeric mode is returned as is; only a non-numeric value falls back to 326.
        QTest::newRow("unknown mode kept") << QByteArray("[SysSet]\nDBType=5\n") << 5;
        QTest::newRow("not a number") << QByteArray("[SysSet]\nDBType=lan\n") << 326;
    }
    void dbType() {
        QFETCH(QByteArray, file);
        QFETCH(int, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath("SysSet.ini");
        // For the no-file row nothing is written, so readDbType gets a path that does not exist.
        if (!file.isEmpty()) put(path, file);
        QCOMPARE(readDbType(path), expected);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TstSysSet)
#include "tst_sysset.moc"
