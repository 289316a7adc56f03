#include "core/PasswordHash.h"

#include <QtTest>

using namespace cl;

class TstPasswordHash : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void passwordHash() {
        const QString h1 = hashPassword("秘密 123");
        const QString h2 = hashPassword("秘密 123");
        QVERIFY(isHashed(h1));
        QVERIFY(h1 != h2); // fresh salt each time
        QVERIFY(!h1.contains(QStringLiteral("秘密"))); // the plain text is not kept
        QVERIFY(verifyPassword("秘密 123", h1));
        QVERIFY(verifyPassword("  秘密 123 ", h2)); // input is trimmed
        QVERIFY(!verifyPassword("秘密 124", h1));
        QVERIFY(!verifyPassword("", h1));
        QVERIFY(verifyPassword("", hashPassword("")));
    }

    // Values stored in plain text before hashing came in still verify, both sides trimmed.
    void plainLegacyValues() {
        QVERIFY(!isHashed("abc"));
        QVERIFY(verifyPassword("abc", " abc "));
        QVERIFY(!verifyPassword("ab", "abc"));
        QVERIFY(verifyPassword("", ""));
        QVERIFY(!verifyPassword("", "abc"));
        // Something that looks like a hash but is not well formed is plain text.
        QVERIFY(!isHashed("$cl1$zz$00"));
        QVERIFY(verifyPassword("$cl1$zz$00", "$cl1$zz$00"));
    }
};

QTEST_GUILESS_MAIN(TstPasswordHash)
#include "tst_passwordhash.moc"
