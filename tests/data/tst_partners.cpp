// The partner and employee stores on a real account set: automatic codes, the dialogs' checks,
// in-use checks, code changes, the default handler and the unique-number message.
#include "core/IniFile.h"
#include "core/ScriptedPrompter.h"
#include "data/stores/Employees.h"
#include "data/stores/Partners.h"
#include "support/Session.h"

#include <QtTest>

using namespace cl;

namespace {
// Name of the account set that init opens a new cltest::Session on before each test function;
// cleanup drops that session again after it.
const QString kSet = QStringLiteral("往来测试");
}

// Qt Test fixture for the partner and employee stores: QtTest calls init before and cleanup after
// every private slot, so each test starts from a new session, the same seeded class rows and a new
// prompter.
class TstPartners : public QObject {
    Q_OBJECT

    std::unique_ptr<cltest::Session> session;
    // Recreated in init before the session and destroyed in cleanup after it, so it lives at least
    // as long as the session of each test.
    std::unique_ptr<ScriptedPrompter> prompts;

    // Runs raw SQL with named parameters through the session; the tests use it to seed rows the
    // stores never write themselves, such as bills, and to force column values before an update.
    void exec(const QString& sql, const QVariantMap& params = {}) { session->exec(sql, params); }
    // Returns the single value a query yields, as the session reports it; used to read one column
    // of one row after a store call.
    QVariant scalar(const QString& sql, const QVariantMap& params = {}) {
        return session->scalar(sql, params);
    }
    // Wraps the session's row count for COUNT(*) queries, so a test can prove which rows a store
    // call moved or kept.
    int count(const QString& sql, const QVariantMap& params = {}) { return session->count(sql, params); }
    // Collects one named column of every row as text, in the row set's own order, so both the
    // order and the content of a listing can be compared with one QStringList; a NULL value comes
    // out as an empty string.
    static QStringList column(const db::RowSet& rs, const char* name) {
        QStringList out;
        for (int i = 0; i < rs.rows.size(); ++i)
            out << rs.value(i, name).toString();
        return out;
    }
    // Builds a partner input that passes every check in checkInput; the number before the
    // parenthesis in the class text is the class id that ends up in CLASSID, as the 2)批发 case
    // below shows with CLASSID 2.
    static PartnerInput partner(const QString& code, const QString& name) {
        PartnerInput in;
        in.code = code;
        in.name = name;
        in.state = custext::StateInUse;
        in.classText = QStringLiteral("1)客户");
        return in;
    }
    // Builds an employee input that passes checkInput: a code, a name, a sex, the employed state,
    // class 1 and a fixed input date that the tests read back unchanged.
    static EmployeeInput employee(const QString& code, const QString& name) {
        EmployeeInput in;
        in.code = code;
        in.name = name;
        in.sex = emptext::SexMale;
        in.state = emptext::StateEmployed;
        in.classText = QStringLiteral("1)销售部");
        in.inDate = QDate(2024, 3, 15);
        return in;
    }

private Q_SLOTS:
    // The prompter is created before the session; if the connection failed, QVERIFY2 ends the test
    // here with the session's message. The class rows are inserted in a fixed order because later
    // tests refer to them by the ids 1, 2 and 3, with class 2 a child of class 1.
    void init() {
        prompts.reset(new ScriptedPrompter);
        session = std::make_unique<cltest::Session>(kSet);
        QVERIFY2(session->connected().ok(), qPrintable(session->connected().message));
        // This user name is what the stores write into OPERMAN, as the first partner test checks.
        session->dm().userName = QStringLiteral("张三");
        exec("INSERT INTO ZLCUSTOMCLASS (PARENTID, CLASSNAME) VALUES (0, '客户')");
        exec("INSERT INTO ZLCUSTOMCLASS (PARENTID, CLASSNAME) VALUES (1, '批发')");
        exec("INSERT INTO ZLCUSTOMCLASS (PARENTID, CLASSNAME) VALUES (0, '供应商')");
        exec("INSERT INTO ZLEMPLOYEECLASS (PARENTID, CLASSNAME) VALUES (0, '销售部')");
        exec("INSERT INTO ZLEMPLOYEECLASS (PARENTID, CLASSNAME) VALUES (0, '仓库')");
    }
    // Releases the session before the prompter, the reverse of the order init built them in.
    void cleanup() {
        session.reset();
        prompts.reset();
    }

    // ---------------------------------------------------------------- partners

    void partnerAddWithAutomaticCode() {
        // The store works on the session's data module, so settings, the ini file and the
        // connection it changes are the ones the asserts below read.
        PartnerStore store(session->dm());
        // The typed code and the padded texts show two rules at once: with automatic codes on the
        // typed code is ignored, and name and contact are stored trimmed.
        PartnerInput in = partner("K99999", " 华联商场 ");
        in.man = " 王五 ";
        in.classText = "2)批发";
        // The second argument turns automatic codes on; on an empty table the first number drawn
        // is K00001, not the K99999 that was typed.
        WriteResult r = store.insert(in, true);
        QVERIFY2(r.done, qPrintable(r.message.text));
        QCOMPARE(r.code, QString("K00001"));
        // Two partners may share a name.
        r = store.insert(partner("X1", "华联商场"), false);
        // A second partner with the same name and a typed code is accepted: names need not be
        // unique.
        QVERIFY(r.done);
        // Reusing the code X1 is refused, with a message carrying the 提示： prefix rather than a
        // plain error.
        r = store.insert(partner("X1", "别家"), false);
        QVERIFY(!r.done);
        QVERIFY(r.message.text.startsWith("提示："));

        // Reads the stored row back directly to see what insert wrote beyond what WriteResult
        // reports.
        const db::RowSet rs =
            db::Query::select(session->dm().conn(), "SELECT * FROM ZLCUSTOM WHERE CUSCODE='K00001'");
        QCOMPARE(rs.value(0, "CUSNAME").toString(), QString("华联商场"));
        QCOMPARE(rs.value(0, "CUSMAN").toString(), QString("王五"));
        // The pinyin initials come from the trimmed name, one letter for each of its four
        // characters.
        QCOMPARE(rs.value(0, "IMCODE").toString(), QString("HLSC"));
        QCOMPARE(rs.value(0, "CLASSID").toInt(), 2);
        // The receivable and payable amounts start at zero; the next check shows they are a stored
        // zero and not NULL.
        QCOMPARE(rs.value(0, "YSMONEY").value<Decimal>(), Decimal());
        QCOMPARE(rs.value(0, "YFMONEY").value<Decimal>(), Decimal());
        QVERIFY(!rs.value(0, "YSMONEY").isNull());
        QCOMPARE(rs.value(0, "OPERMAN").toString(), QString("张三"));

        // An update keeps the amounts and the creation time.
        exec("UPDATE ZLCUSTOM SET YSMONEY=150, INPUTDATE='2020-01-01 00:00:00' WHERE CUSCODE='K00001'");
        // loadForEdit gives an empty optional for an unknown code; for a stored one it rebuilds
        // the class text in the same id)name form the dialog sends back.
        std::optional<PartnerInput> e = store.loadForEdit("K00001");
        QVERIFY(e);
        QCOMPARE(e->classText, QString("2)批发"));
        e->name = "华联超市";
        e->state = custext::StateDisabled;
        // The update writes only the fields of the input: the amount and the creation time forced
        // by the UPDATE above must survive it.
        QVERIFY(store.update("K00001", *e).done);
        const db::RowSet after =
            db::Query::select(session->dm().conn(), "SELECT * FROM ZLCUSTOM WHERE CUSCODE='K00001'");
        // Decimal renders four places, so the 150 written by hand reads back as 150.0000.
        QCOMPARE(after.value(0, "YSMONEY").value<Decimal>().toString(), QString("150.0000"));
        QCOMPARE(after.value(0, "INPUTDATE").toString(), QString("2020-01-01 00:00:00"));
        // The disabled state is stored as a false CUSSTATE.
        QCOMPARE(after.value(0, "CUSSTATE").toBool(), false);
        // The initials are worked out again from the new name on update, not kept from the insert.
        QCOMPARE(after.value(0, "IMCODE").toString(), QString("HLCS"));

        // Switching automatic codes off writes 0 under SysSet/AutoCusCode in the ini file, and
        // autoCode reads the same setting back.
        store.setAutoCode(false);
        QCOMPARE(session->dm().ini().readString("SysSet", "AutoCusCode"), QString("0"));
        QVERIFY(!store.autoCode());
    }

    // K1 is stored first so that the duplicate-code case has something to clash with.
    void partnerCheckInput() {
        PartnerStore store(session->dm());
        QVERIFY(store.insert(partner("K1", "甲"), false).done);
        // warning and field are what the dialog would show and focus; question is a confirmation
        // the user must accept before saving; an empty value means none.
        struct Case {
            const char* name;
            std::function<void(PartnerInput&)> change;
            bool adding;
            QString warning;
            InputField field;
            QString question;
        };
        // Most cases also blank the field checked next, so a case passes only if the checks run in
        // order code, name, state, class and stop at the first failure.
        const Case cases[] = {
            {"code",
             [](PartnerInput& i) {
                 // A code of only spaces counts as empty: the check trims before testing.
                 i.code = " ";
                 i.name.clear();
             },
             true,
             "编码不能为空。",
             InputField::Code,
             {}},
            {"name",
             [](PartnerInput& i) {
                 i.name = " ";
                 i.state.clear();
             },
             true,
             "名称不能为空。",
             InputField::Name,
             {}},
            {"state",
             [](PartnerInput& i) {
                 // Clearing the class as well shows that the state is checked before the class.
                 i.state.clear();
                 i.classText.clear();
             },
             true,
             "使用状态不能为空。",
             InputField::State,
             {}},
            {"class",
             [](PartnerInput& i) { i.classText = " "; },
             true,
             "所属分类不能为空。",
             InputField::Class,
             {}},
            {"exists",
             [](PartnerInput& i) { i.code = " K1"; },
             true,
             "系统已存在相同的编码，请重新录入。",
             InputField::Code,
             {}},
            {"exists, editing", [](PartnerInput& i) { i.code = "K1"; }, false, {}, InputField::None, {}},
            {"disabled",
             [](PartnerInput& i) { i.state = custext::StateDisabled; },
             true,
             {},
             InputField::None,
             "是否要停用该信息？停用后在业务单据中将不能使用本信息，继续吗？"},
        };
        // Every case starts from a new valid K2 input, so a change made by one case never leaks
        // into the next; the case name is the failure message.
        for (const Case& c : cases) {
            PartnerInput in = partner("K2", "乙");
            c.change(in);
            // The second argument selects adding: only then is an existing code refused, so
            // editing K1 passes and a padded " K1" is trimmed before the lookup.
            const InputCheck check = store.checkInput(in, c.adding);
            QVERIFY2(check.warning == c.warning, c.name);
            QVERIFY2(check.field == c.field, c.name);
            QVERIFY2(check.question == c.question, c.name);
        }
    }

    void partnerInUseDeleteAndCodeChange() {
        PartnerStore store(session->dm());
        QVERIFY(store.insert(partner("K1", "甲"), false).done);
        QVERIFY(store.insert(partner("K2", "乙"), false).done);
        QVERIFY(store.insert(partner("K3", "丙"), false).done);
        // Two bills that name K1 are enough to mark it in use; K2 and K3 stay unreferenced.
        exec("INSERT INTO BUSBILL (BILLCODE, CUSCODE, BILLTYPE) VALUES ('CK.20240315-00001', 'K1', 'CK')");
        exec("INSERT INTO BUSBILL (BILLCODE, CUSCODE, BILLTYPE) VALUES ('RK.20240315-00001', 'K1', 'RK')");
        QVERIFY(store.isInUse("K1"));
        // checkDelete refuses a partner in use with a message pointing to the disabled state
        // instead; K2, unused, comes back Ok and can be removed.
        QCOMPARE(store.checkDelete("K1").text,
                 QString("该往来单位已经开始使用，不能删除，如不使用请修改为停用状态。"));
        QCOMPARE(store.checkDelete("K2").kind, Outcome::Ok);
        QVERIFY(store.remove("K2").done);

        // A new code that another partner holds is refused, and the bills still carry K1, so the
        // refusal wrote nothing.
        WriteResult r = store.changeCode("K1", "K3");
        QVERIFY(!r.done);
        QCOMPARE(r.message.text, QString("系统已存在该编码，请输入另一个。"));
        QCOMPARE(count("SELECT COUNT(*) FROM BUSBILL WHERE CUSCODE='K1'"), 2);
        // A blank new code is refused with no message at all, the same as the user cancelling the
        // prompt.
        r = store.changeCode("K1", " ");
        QVERIFY(!r.done);
        QVERIFY(r.message.text.isEmpty());
        // The new code is trimmed to K-01; the partner row and both bills move to it and no row
        // keeps K1.
        r = store.changeCode("K1", " K-01 ");
        QVERIFY(r.done);
        QCOMPARE(r.message.text, QString("编码修改成功，刷新往来单位资料窗口将会看到已修改的编码。"));
        QCOMPARE(count("SELECT COUNT(*) FROM BUSBILL WHERE CUSCODE='K-01'"), 2);
        QCOMPARE(count("SELECT COUNT(*) FROM ZLCUSTOM WHERE CUSCODE='K-01'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM ZLCUSTOM WHERE CUSCODE='K1'"), 0);
        // An old code that no partner has fails with a message carrying the 错误： prefix.
        r = store.changeCode("GONE", "K-02");
        QVERIFY(!r.done);
        QVERIFY(r.message.text.startsWith("错误："));
    }

    void partnerListAndPinyin() {
        PartnerStore store(session->dm());
        // K1 uses class 1 from partner(); K2 goes into class 2, a child of class 1, and K3 into
        // class 3, a separate root.
        QVERIFY(store.insert(partner("K1", "甲商店"), false).done);
        PartnerInput wholesale = partner("K2", "乙批发");
        wholesale.classText = "2)批发";
        wholesale.phone = "0571-1234";
        QVERIFY(store.insert(wholesale, false).done);
        PartnerInput supplier = partner("K3", "丙工厂");
        supplier.classText = "3)供应商";
        QVERIFY(store.insert(supplier, false).done);

        // The unfiltered list comes back in code order.
        QCOMPARE(column(store.list(ListCondition::all()), "CUSCODE"), (QStringList{"K1", "K2", "K3"}));
        // A class filter takes in the whole subtree: class 1 lists K2 through its child class 2,
        // while K3 in class 3 stays out.
        QCOMPARE(column(store.list(ListCondition::ofClass(1)), "CUSCODE"), (QStringList{"K1", "K2"}));
        QCOMPARE(column(store.list(ListCondition::ofClass(3)), "CUSCODE"), QStringList{"K3"});
        // A search that is not exact matches a part of the field, here the tail of the phone
        // number.
        QCOMPARE(column(store.list(ListCondition::search("CusPhone", "1234", false)), "CUSCODE"),
                 QStringList{"K2"});
        // Initials are matched in either case: the lowercase key finds the stored uppercase
        // initials of K3.
        QCOMPARE(column(store.list(ListCondition::search("IMCode", "gc", false)), "CUSCODE"),
                 QStringList{"K3"});
        // A search on the receivable amount column raises db::DbError instead of returning rows.
        QVERIFY_THROWS_EXCEPTION(db::DbError, store.list(ListCondition::search("YSMONEY", "0", true)));

        // With every initials value cleared, only the rows passed to generateImCodes get new
        // initials; K2 stays NULL, which column turns into an empty string.
        exec("UPDATE ZLCUSTOM SET IMCODE=NULL");
        WriteResult r = store.generateImCodes({{"K1", "甲商店"}, {"K3", "丙工厂"}});
        QCOMPARE(r.message.text, QString("生成拼音简码成功。刷新后可看到效果"));
        QCOMPARE(
            column(db::Query::select(session->dm().conn(), "SELECT IMCODE FROM ZLCUSTOM ORDER BY CUSCODE"),
                   "IMCODE"),
            (QStringList{"JSD", "", "BGC"}));
        // An empty list is reported as a warning, as if the page showed no partners.
        r = store.generateImCodes({});
        QCOMPARE(r.message.kind, Outcome::Warn);
        QCOMPARE(r.message.text, QString("当前没有往来单位记录。"));
    }

    // ---------------------------------------------------------------- employees

    void employeeAddWithAutomaticCodeAndDefaultHandler() {
        // The stores read and write the default handler through the session's settings, so a test
        // can seed it and observe changes directly.
        EmployeeStore store(session->dm());
        session->dm().settings().defaultEmp = "旧人";
        EmployeeInput in = employee("E99999", " 李四 ");
        in.remark = " 多行\n备注 ";
        // Arguments after the input: automatic code on, default-handler box off; the typed E99999
        // gives way to E00001.
        WriteResult r = store.insert(in, true, false);
        QVERIFY2(r.done, qPrintable(r.message.text));
        QCOMPARE(r.code, QString("E00001"));
        QCOMPARE(session->dm().settings().defaultEmp, QString("旧人")); // unchecked never clears it

        const db::RowSet rs =
            db::Query::select(session->dm().conn(), "SELECT * FROM ZLEMPLOYEE WHERE EMPCODE='E00001'");
        QCOMPARE(rs.value(0, "EMPNAME").toString(), QString("李四"));
        // The input date is stored as given by employee().
        QCOMPARE(rs.value(0, "EMPINDATE").toDate(), QDate(2024, 3, 15));
        // The employed state is stored as a true EMPSTATE.
        QCOMPARE(rs.value(0, "EMPSTATE").toBool(), true);
        // The remark is trimmed only at its ends; the line break inside it is kept.
        QCOMPARE(rs.value(0, "EMPNOTE").toString(), QString("多行\n备注"));
        QCOMPARE(rs.value(0, "IMCODE").toString(), QString("LS"));

        // With the default box checked, a successful insert makes this employee the default
        // handler, both in the settings and under SysSet/DefaultEmp in the ini file.
        r = store.insert(employee("E7", "王五"), false, true);
        QVERIFY(r.done);
        QCOMPARE(session->dm().settings().defaultEmp, QString("王五"));
        QCOMPARE(session->dm().ini().readString("SysSet", "DefaultEmp"), QString("王五"));

        // A failed save does not make anyone the default handler.
        r = store.insert(employee("E7", "赵六"), false, true);
        QVERIFY(!r.done);
        // The same code E7 is refused with a 提示： message, and the checks below show the default
        // handler was left as it was.
        QVERIFY(r.message.text.startsWith("提示："));
        QCOMPARE(session->dm().settings().defaultEmp, QString("王五"));

        std::optional<EmployeeInput> e = store.loadForEdit("E7");
        QVERIFY(e);
        // isDefault is derived on load from whether the employee's name equals the current default
        // handler.
        QVERIFY(e->isDefault);
        QCOMPARE(e->classText, QString("1)销售部"));
        QCOMPARE(e->inDate, QDate(2024, 3, 15));
        // Renaming the default handler with the box checked stores the new name ...
        e->name = "王五一";
        QVERIFY(store.update("E7", *e, true).done);
        QCOMPARE(session->dm().ini().readString("SysSet", "DefaultEmp"), QString("王五一"));
        // ... with the box unchecked the setting keeps the old one.
        e->name = "王五二";
        QVERIFY(store.update("E7", *e, false).done);
        QCOMPARE(session->dm().settings().defaultEmp, QString("王五一"));
        // isDefaultHandler compares against the stored setting only, and trims the name it is
        // given first, so the padded old name matches while the new one does not.
        QVERIFY(!store.isDefaultHandler("王五二"));
        QVERIFY(store.isDefaultHandler(" 王五一 "));

        // The employee store keeps its automatic-code flag under its own key, SysSet/AutoEmpCode.
        store.setAutoCode(false);
        QCOMPARE(session->dm().ini().readString("SysSet", "AutoEmpCode"), QString("0"));
    }

    void employeeCheckInput() {
        EmployeeStore store(session->dm());
        // E1 is stored first so that the duplicate-number case has something to clash with.
        QVERIFY(store.insert(employee("E1", "甲"), false, false).done);
        struct Case {
            const char* name;
            std::function<void(EmployeeInput&)> change;
            bool adding;
            QString warning;
            InputField field;
        };
        // As with partners, each case also blanks the next field; here the order is code, name,
        // sex, class, state, so class comes before state.
        const Case cases[] = {
            {"number",
             [](EmployeeInput& i) {
                 i.code = " ";
                 i.name.clear();
             },
             true, "工号不能为空。", InputField::Code},
            {"name",
             [](EmployeeInput& i) {
                 i.name = " ";
                 i.sex.clear();
             },
             true, "姓名不能为空。", InputField::Name},
            {"sex",
             [](EmployeeInput& i) {
                 i.sex.clear();
                 i.classText.clear();
             },
             true, "请选择性别。", InputField::Sex},
            {"department",
             [](EmployeeInput& i) {
                 i.classText = " ";
                 i.state.clear();
             },
             true, "请选择所属分类。", InputField::Class},
            {"state", [](EmployeeInput& i) { i.state.clear(); }, true, "请选择职员状态。", InputField::State},
            {"exists", [](EmployeeInput& i) { i.code = "E1 "; }, true, "系统已存在相同的工号。",
             InputField::Code},
            {"exists, editing", [](EmployeeInput& i) { i.code = "E1"; }, false, {}, InputField::None},
            {"left", [](EmployeeInput& i) { i.state = emptext::StateLeft; }, true, {}, InputField::None},
        };
        // Every case starts from a new valid E2 input; the case name is the failure message.
        for (const Case& c : cases) {
            EmployeeInput in = employee("E2", "乙");
            c.change(in);
            const InputCheck check = store.checkInput(in, c.adding);
            QVERIFY2(check.warning == c.warning, c.name);
            QVERIFY2(check.field == c.field, c.name);
            // The employee check never asks a question, even for the left state, unlike the
            // partner check for the disabled state.
            QVERIFY(check.question.isEmpty());
        }
    }

    void employeeNumberChangeAndDelete() {
        EmployeeStore store(session->dm());
        QVERIFY(store.insert(employee("E1", "甲"), false, false).done);
        QVERIFY(store.insert(employee("E2", "乙"), false, false).done);
        // The number is changed by typing: an existing one is refused by the database.
        EmployeeInput in = *store.loadForEdit("E2");
        in.code = "E1";
        in.name = "乙改";
        // The number is changed through update itself: the clash with E1 comes back as a warning
        // and the name stays unchanged, so nothing of the update was kept.
        WriteResult r = store.update("E2", in, false);
        QVERIFY(!r.done);
        QCOMPARE(r.message.kind, Outcome::Warn);
        QCOMPARE(r.message.text, QString("系统已存在相同工号，请重新输入。"));
        QCOMPARE(scalar("SELECT EMPNAME FROM ZLEMPLOYEE WHERE EMPCODE='E2'").toString(), QString("乙"));
        // A padded new number is trimmed; r.code reports the number the row now has and the list
        // shows E2 gone.
        in.code = " E3 ";
        r = store.update("E2", in, false);
        QVERIFY(r.done);
        QCOMPARE(r.code, QString("E3"));
        QCOMPARE(column(store.list(ListCondition::all()), "EMPCODE"), (QStringList{"E1", "E3"}));
        // An old number that no employee has fails, with the 错误信息： prefix rather than the partner
        // store's 错误：.
        r = store.update("GONE", in, false);
        QVERIFY(!r.done);
        QVERIFY(r.message.text.startsWith("错误信息："));

        // A handler named on bills can be deleted; the bills keep the name.
        exec("INSERT INTO BUSBILL (BILLCODE, BILLMAN, BILLTYPE) VALUES ('CK.20240315-00001', '甲', 'CK')");
        // Unlike a partner named on bills, a handler named on a bill does not block the delete.
        QVERIFY(store.remove("E1").done);
        QCOMPARE(scalar("SELECT BILLMAN FROM BUSBILL").toString(), QString("甲"));

        in = employee("E4", "丁");
        in.classText = "2)仓库";
        QVERIFY(store.insert(in, false, false).done);
        QCOMPARE(column(store.list(ListCondition::ofClass(2)), "EMPCODE"), QStringList{"E4"});
        // EmpName searches match a part of the name: 乙 finds the renamed E3.
        QCOMPARE(column(store.list(ListCondition::search("EmpName", "乙", false)), "EMPCODE"),
                 QStringList{"E3"});
        // Initials come from the name passed in the pair, not from the stored one: 丁一 gives DY
        // although the row holds 丁.
        WriteResult p = store.generateImCodes({{"E4", "丁一"}});
        QCOMPARE(p.message.text, QString("生成拼音简码成功。刷新数据后可看到效果"));
        QCOMPARE(scalar("SELECT IMCODE FROM ZLEMPLOYEE WHERE EMPCODE='E4'").toString(), QString("DY"));
        // An empty list is answered with the no-employees message instead of a write.
        QCOMPARE(store.generateImCodes({}).message.text, QString("当前没有职员记录。"));
    }

    // The state is a Boolean: a search on it matches the key against the words of each state
    // instead of handing text to the database, which would refuse the comparison.
    void employeeStateSearch() {
        // E1 stays employed and E2 is stored as left, one row for each Boolean value.
        EmployeeStore store(session->dm());
        QVERIFY(store.insert(employee("E1", "甲"), false, false).done);
        EmployeeInput gone = employee("E2", "乙");
        gone.state = emptext::StateLeft;
        QVERIFY(store.insert(gone, false, false).done);
        // Each tuple gives a key, whether the match is exact, and the codes expected: a part like
        // 职 matches both state names unless exact, TRUE and 否 are matched too, a quote matches
        // nothing without breaking the query, and padding is trimmed.
        const QList<std::tuple<QString, bool, QStringList>> cases = {
            {"在职", false, {"E1"}}, {"离职", true, {"E2"}}, {"职", false, {"E1", "E2"}},
            {"职", true, {}},        {"在", false, {"E1"}},  {"TRUE", true, {"E1"}},
            {"否", true, {"E2"}},    {"x'y", false, {}},     {" 离职 ", false, {"E2"}},
        };
        // Each key goes through the same list path the page uses, with no class filter.
        for (const auto& [key, exact, codes] : cases) {
            const QStringList got =
                column(store.list(ListCondition::search("EMPSTATE", key, exact)), "EMPCODE");
            // The failure message shows the key with the codes actually listed, so a wrong match
            // names its case.
            QVERIFY2(got == codes, qPrintable(key + ": " + got.join(',')));
        }
    }
};

// Runs the fixture with a non-GUI Qt application, as nothing here needs widgets.
QTEST_GUILESS_MAIN(TstPartners)
#include "tst_partners.moc"
