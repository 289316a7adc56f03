// Account-set rules on a real program folder: create, delete, change password, cloud filter.
#include "core/PasswordHash.h"
#include "data/sets/AccountSets.h"
#include "data/sets/SchemaBuilder.h"
#include "support/ProgramFixture.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace cl;

// Checks the account-set catalogue against a real program folder: creating, deleting, changing
// passwords, filtering by cloud key, splitting SQL scripts and the seed rows of the template.
// QtTest runs init before each test and cleanup after it, so every test starts on a fresh fixture
// folder with the shared catalogue reopened on it. Tests call the catalogue and compare each
// Outcome's kind and message text, then check files under data/ and the rows returned by list().
// Some tests write MUTILDBTABLE or ZLCUSTOM rows directly through the catalogue's connection to
// reproduce what other tools leave behind.
class TstAccountSets : public QObject {
    Q_OBJECT

    std::unique_ptr<cltest::ProgramFixture> fx;
    // One catalogue shared by all tests; it is reopened on each new fixture's directory in init
    // and closed in cleanup.
    AccountSetCatalogue cat;

    // Scans list() for an exact name match and falls back to a default-constructed row, so a
    // missing name yields a row that the catalogue calls then receive as it is.
    AccountSetRow row(const QString& name) {
        for (const AccountSetRow& r : cat.list())
            if (r.name == name) return r;
        return {};
    }

private Q_SLOTS:
    void init() {
        fx.reset(new cltest::ProgramFixture);
        // Opens the catalogue on the fixture's folder, so tests start with whatever rows that
        // folder's catalogue holds.
        cat.openLocal(fx->dir());
    }
    void cleanup() {
        // The catalogue is closed before the fixture is dropped, which is the reverse of the order
        // in init.
        cat.close();
        fx.reset();
    }

    // Each row gives a name to create, the expected Outcome kind as an int and the expected
    // message. Blank, path-like and control-character names all get the same name warning.
    // "ZIZIDO.FDB" (with extension) hits the built-in rule, while "ziZido" and "MUTILDB" (without
    // it) hit the already-exists rule.
    void createRules_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        const QString nameWarning = "请输入账套名称，请使用数字或字母。";
        QTest::newRow("empty") << "   " << int(Outcome::Warn) << nameWarning;
        QTest::newRow("built-in") << "ZIZIDO.FDB" << int(Outcome::Warn)
                                  << "该名称为系统内置账套，不能使用这个名称，请重新输入。";
        QTest::newRow("built-in mixed case")
            << "zIzIdO.fdb" << int(Outcome::Warn) << "该名称为系统内置账套，不能使用这个名称，请重新输入。";
        QTest::newRow("template exists")
            << "ziZido" << int(Outcome::Warn) << "该账套文件已存在，请重新输入。";
        QTest::newRow("catalogue exists")
            << "MUTILDB" << int(Outcome::Warn) << "该账套文件已存在，请重新输入。";
        // Names are told apart without regard to case, also where the file system keeps both.
        QTest::newRow("template in upper case")
            << "ZIZIDO" << int(Outcome::Warn) << "该账套文件已存在，请重新输入。";
        QTest::newRow("template in lower case")
            << " zizido " << int(Outcome::Warn) << "该账套文件已存在，请重新输入。";
        QTest::newRow("catalogue in lower case")
            << "mutildb" << int(Outcome::Warn) << "该账套文件已存在，请重新输入。";
        QTest::newRow("parent path") << "../outside" << int(Outcome::Warn) << nameWarning;
        QTest::newRow("absolute path") << "/tmp/x" << int(Outcome::Warn) << nameWarning;
        QTest::newRow("backslash") << "a\\b" << int(Outcome::Warn) << nameWarning;
        QTest::newRow("control char") << QString("a") + QChar(1) << int(Outcome::Warn) << nameWarning;
        QTest::newRow("chinese") << " 华东分公司 " << int(Outcome::Info) << "建立账套成功。";
    }
    // Every name is created with a note padded by spaces. On success the note comes back trimmed,
    // the date is today, the password is stored hashed and matches "947", the file exists and
    // exactly one row is listed.
    void createRules() {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(QString, text);
        const Outcome o = cat.create(fx->dir(), name, "  说明  ");
        QCOMPARE(int(o.kind), kind);
        QCOMPARE(o.text, text);
        // Counted before branching, so a failed create must leave the catalogue with no rows at
        // all.
        const int rows = cat.list().size();
        if (o.ok()) {
            const AccountSetRow r = row(name.trimmed());
            QCOMPARE(r.note, QString("说明"));
            QCOMPARE(r.date, QDate::currentDate());
            QVERIFY(isHashed(r.password));
            QVERIFY(verifyPassword("947", r.password));
            QVERIFY(QFile::exists(fx->dir().accountSetFile(name.trimmed())));
            QCOMPARE(rows, 1);
        } else {
            QCOMPARE(rows, 0);
            // Only the "../outside" row could produce this file; for every other row the check is
            // trivially true.
            QVERIFY(!QFile::exists(fx->path() + "outside.FDB"));
            // Nothing was copied beside the template and the catalogue.
            QCOMPARE(QDir(fx->dir().dataDir()).entryList(QDir::Files).size(), 2);
        }
    }

    // Each row first copies the template into data/ under existingFile. The rows show that a name
    // is refused when the file's stem matches it ignoring case and its extension is FDB in any
    // case, while a .bak file with the same stem does not block the name.
    void existingNameInAnotherCase_data() {
        QTest::addColumn<QString>("existingFile"); // in data/, as another tool or an older run left it
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        QTest::newRow("same case") << "Shop.FDB"
                                   << "Shop" << true;
        QTest::newRow("upper case") << "Shop.FDB"
                                    << "SHOP" << true;
        QTest::newRow("lower case") << "Shop.FDB"
                                    << "shop" << true;
        QTest::newRow("extension in lower case") << "shop.fdb"
                                                 << "Shop" << true;
        QTest::newRow("chinese and latin") << "华东Shop.FDB"
                                           << "华东SHOP" << true;
        QTest::newRow("other name") << "Shop.FDB"
                                    << "Shop2" << false;
        QTest::newRow("other extension") << "Shop.bak"
                                         << "Shop" << false;
    }
    void existingNameInAnotherCase() {
        QFETCH(QString, existingFile);
        QFETCH(QString, name);
        QFETCH(bool, refused);
        // Copying the template gives a real database file rather than an empty one under the
        // chosen file name.
        QVERIFY(QFile::copy(fx->dir().templateFile(), fx->dir().dataDir() + existingFile));
        const QStringList before = QDir(fx->dir().dataDir()).entryList(QDir::Files);
        const Outcome o = cat.create(fx->dir(), name, {});
        if (!refused) {
            QVERIFY2(o.ok(), qPrintable(o.text));
            QVERIFY(QFile::exists(fx->dir().accountSetFile(name)));
            return;
        }
        QCOMPARE(o.kind, Outcome::Warn);
        QCOMPARE(o.text, QString("该账套文件已存在，请重新输入。"));
        // A refusal must leave data/ exactly as it was before the call and add no catalogue row.
        QCOMPARE(QDir(fx->dir().dataDir()).entryList(QDir::Files), before);
        QVERIFY(cat.list().isEmpty());
    }

    // A catalogue row naming the template in any case (written by another tool) never deletes it.
    void templateIsNeverDeleted() {
        // The rows are written through the catalogue's own connection, so list() returns them like
        // any others.
        db::Query q(cat.connection());
        q.exec("INSERT INTO MUTILDBTABLE (DBNAME, DBPWD) VALUES ('ZIZIDO', '947')");
        q.exec("INSERT INTO MUTILDBTABLE (DBNAME, DBPWD) VALUES ('ziZido', '947')");
        for (const AccountSetRow& r : cat.list()) {
            // Each such row is reported as having no file, instead of resolving to the template
            // file.
            QCOMPARE(cat.checkDelete(fx->dir(), &r).text, QString("当前选中的账套文件不存在，删除失败。"));
            QCOMPARE(cat.remove(fx->dir(), r, "947").kind, Outcome::Error);
        }
        QVERIFY(QFile::exists(fx->dir().templateFile()));
    }

    void missingTemplateFailsWithoutARow() {
        QFile::remove(fx->dir().templateFile());
        const Outcome o = cat.create(fx->dir(), "新账套", {});
        QCOMPARE(o.kind, Outcome::Error);
        QCOMPARE(o.text, QString("建立账套失败。"));
        QVERIFY(cat.list().isEmpty());
    }

    // Covers checkDelete's three answers in order: a null row gives the no-account message, a
    // blank name gives the select-one message, and a real row passes.
    void deleteNeedsThePassword() {
        fx->addAccountSet("甲");
        QCOMPARE(cat.checkDelete(fx->dir(), nullptr).text, QString("当前没有账套信息。"));
        AccountSetRow r = row("甲");
        AccountSetRow blank = r;
        blank.name = " ";
        QCOMPARE(cat.checkDelete(fx->dir(), &blank).text, QString("请在列表中选择一个账套后点删除账套。"));
        QVERIFY(cat.checkDelete(fx->dir(), &r).ok());

        Outcome o = cat.remove(fx->dir(), r, ""); // a cancelled input box answers empty
        QCOMPARE(o.text, QString("您提供的账套密码不正确，不能删除。"));
        QVERIFY(QFile::exists(fx->dir().accountSetFile("甲")));
        // The answer is trimmed before checking, so " 947 " matches the default password and the
        // delete succeeds.
        o = cat.remove(fx->dir(), r, " 947 ");
        QVERIFY(o.ok());
        QVERIFY(!QFile::exists(fx->dir().accountSetFile("甲")));
        QVERIFY(cat.list().isEmpty());
        QCOMPARE(cat.checkDelete(fx->dir(), &r).text, QString("当前选中的账套文件不存在，删除失败。"));
    }

    void catalogueNameCannotReachOutside() {
        // A row written by another tool naming a path outside data/ never deletes that file.
        QFile outside(fx->path() + "victim.FDB");
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.close();
        db::Query q(cat.connection());
        q.exec("INSERT INTO MUTILDBTABLE (DBNAME, DBPWD) VALUES ('../victim', '947')");
        const AccountSetRow r = row("../victim");
        // The Error outcome together with the still-present file shows the path in the name was
        // not followed.
        QCOMPARE(cat.remove(fx->dir(), r, "947").kind, Outcome::Error);
        QVERIFY(QFile::exists(fx->path() + "victim.FDB"));
    }

    void changePassword() {
        fx->addAccountSet("乙");
        AccountSetRow r = row("乙");
        // Both new entries disagree here while the old password is right; the next call has
        // matching new entries and a wrong old one.
        QCOMPARE(cat.changePassword(r, "947", "new", "other").text,
                 QString("两次输入的新密码不一样，请重新输入。"));
        QCOMPARE(cat.changePassword(r, "946", "new", "new").text,
                 QString("输入的账套旧密码不正确，请重试。"));
        // New entries that differ only in outer spaces are accepted, so they are trimmed before
        // they are compared.
        QCOMPARE(cat.changePassword(r, "947", " 新密码 ", "新密码").text,
                 QString("该账套的新密码修改成功，请记住新密码。"));
        r = row("乙");
        // The password is reread from the catalogue; it must not contain the new text in plain
        // form.
        QVERIFY(!r.password.contains("新密码"));
        QCOMPARE(cat.remove(fx->dir(), r, "947").text, QString("您提供的账套密码不正确，不能删除。"));
        // An empty new password is accepted; then an empty answer deletes.
        QVERIFY(cat.changePassword(r, "新密码", "", "").ok());
        QVERIFY(cat.remove(fx->dir(), row("乙"), "").ok());
    }

    void plainPasswordFromAnotherToolIsAcceptedAndReplaced() {
        fx->addAccountSet("丙");
        db::Query q(cat.connection());
        // A plain stored value with spaces; the old password "947" still matches it, and the
        // change replaces it with a hash.
        q.exec("UPDATE MUTILDBTABLE SET DBPWD=' 947 ' WHERE DBNAME='丙'");
        AccountSetRow r = row("丙");
        QVERIFY(cat.changePassword(r, "947", "abc", "abc").ok());
        QVERIFY(isHashed(row("丙").password));
    }

    void cloudKeyFiltersRows() {
        db::Query q(cat.connection());
        q.exec("INSERT INTO ZLCUSTOM (IID, UKEY) VALUES (1, 'key-one')");
        q.exec("INSERT INTO ZLCUSTOM (IID, UKEY) VALUES (2, 'it''s key two')");
        q.exec("INSERT INTO MUTILDBTABLE (DBNAME, UID) VALUES ('a1', 1)");
        q.exec("INSERT INTO MUTILDBTABLE (DBNAME, UID) VALUES ('b1', 2)");
        q.exec("INSERT INTO MUTILDBTABLE (DBNAME, UID) VALUES ('b2', 2)");
        // list(key) keeps the MUTILDBTABLE rows whose UID equals the IID of the ZLCUSTOM row
        // carrying that UKEY, so "key-one" returns a1 and the quoted key returns b1 and b2.
        QCOMPARE(cat.list("key-one").size(), 1);
        QCOMPARE(cat.list("it's key two").size(), 2);
        // A key made of quote-and-OR text matches no row at all; with no key, all three rows are
        // listed.
        QCOMPARE(cat.list("x' OR '1'='1").size(), 0);
        QCOMPARE(cat.list().size(), 3);
    }

    void scriptsSplitIntoStatements() {
        // Five lines with a leading comment line and a final statement without a semicolon give
        // three statements. The middle one keeps its inner newline and loses its terminator.
        const QStringList s =
            splitSqlScript("-- note\nCREATE TABLE A (X INTEGER);\n\nINSERT INTO A\n VALUES (1);\n"
                           "INSERT INTO A VALUES (2)");
        QCOMPARE(s.size(), 3);
        QCOMPARE(s[1], QString("INSERT INTO A\n VALUES (1)"));
    }

    void templateHasTheSeedRows() {
        fx->addAccountSet("丁");
        // Opens the new account set's own file directly, apart from the catalogue connection, to
        // read its seeded tables.
        db::Connection c;
        db::ConnectParams p;
        p.database = fx->dir().accountSetFile("丁");
        c.open(p);
        QCOMPARE(db::Query::scalar(c, "SELECT COUNT(*) FROM ZLUSERINFO WHERE USERCODE='admin' AND USESTATE=1")
                     .toInt(),
                 1);
        QVERIFY(db::Query::scalar(c, "SELECT COUNT(*) FROM ZLFUNMODULE WHERE IFFORM=1").toInt() > 30);
        // Each named module must be present in ZLFUNMODULE; the name is used as the failure
        // message.
        for (const char* name :
             {"mmSXCH", "mmCKJH", "mmSpInfo", "mmViewStock", "btnAdd", "btnSH", "btnExcel"})
            QVERIFY2(
                db::Query::scalar(c, "SELECT COUNT(*) FROM ZLFUNMODULE WHERE MODULEENNAME=:n", {{"n", name}})
                        .toInt() > 0,
                name);
        QVERIFY(db::Query::scalar(c, "SELECT COUNT(*) FROM SYSFIELDINFO").toInt() > 100);
        // The class tables fill their key themselves.
        db::Query q(c);
        // RETURNING ID gives back the generated key, which must be positive because the insert
        // names no ID.
        q.exec("INSERT INTO ZLSPCLASS (PARENTID, CLASSNAME) VALUES (0, '工具') RETURNING ID");
        QVERIFY(q.next());
        QVERIFY(q.value(0).toInt() > 0);
        q.exec("INSERT INTO ZLCKINFO (CKNAME) VALUES ('主仓')");
        // Inserting the same warehouse name twice must raise a DbError with the unique-key
        // violation text, so CKNAME is keyed.
        try {
            q.exec("INSERT INTO ZLCKINFO (CKNAME) VALUES ('主仓')");
            QFAIL("duplicate warehouse accepted");
        } catch (const db::DbError& e) {
            QVERIFY(e.message().contains("violation of PRIMARY or UNIQUE KEY"));
        }
    }
};

QTEST_GUILESS_MAIN(TstAccountSets)
#include "tst_accountsets.moc"
