/*
 * Implements EmployeeStore's reads and writes of ZLEMPLOYEE on top of the shared masterdata
 * helpers. employeeList() describes the list for those helpers, and listQuery() sends a search on
 * EmpState to stateSearch() because that column is Boolean. Writes build their parameters through
 * employeeValues(), which turns the department text into a class ID and stamps the operator, the
 * time and IMCODE. The automatic-code switch and the default handler are written both to the ini
 * file and to the in-memory settings, so later reads see the change at once.
 */
#include "data/stores/Employees.h"

#include "core/Common.h"
#include "core/IMCode.h"
#include "core/SysSet.h"

namespace cl {

namespace {

using masterdata::classIdFromText;

masterdata::ListPage employeeList() {
    masterdata::ListPage s;
    s.columns = QStringLiteral("*");
    s.from = QStringLiteral("ZLEMPLOYEE");
    s.classTable = QStringLiteral("ZlEmployeeClass");
    s.order = QStringLiteral("EMPCODE ASC");
    s.fields = &EmployeeStore::searchFields();
    return s;
}

QVariantMap employeeValues(Tdm& dm, const EmployeeInput& in) {
    // Throws before any statement runs when the class text gives no ID.
    const std::optional<int> classId = classIdFromText(in.classText);
    if (!classId) throw db::DbError(QStringLiteral("“%1”不是有效的部门。").arg(in.classText.trimmed()));
    return {
        {"iClass", *classId},
        {"sCode", in.code.trimmed()},
        {"sName", in.name.trimmed()},
        {"sSex", in.sex.trimmed()},
        {"sPhone", in.phone.trimmed()},
        {"sAddr", in.addr.trimmed()},
        {"dIn", in.inDate.isValid() ? QVariant(in.inDate) : QVariant()},
        {"bState", in.state.trimmed() == emptext::StateEmployed},
        {"sNote", in.remark.trimmed()},
        {"sOper", dm.userName},
        {"sTime", nowStamp()},
        {"sIMCode", imCodeOf(in.name.trimmed())},
    };
}

} // namespace

EmployeeStore::EmployeeStore(Tdm& module) : m_dm(module) {}

const QVector<SearchField>& EmployeeStore::searchFields() {
    static const QVector<SearchField> fields{
        {"EmpCode", "工号"},     {"EmpName", "姓名"},      {"EmpSex", "性别"},     {"EmpPhone", "联系电话"},
        {"EmpAddr", "联系地址"}, {"EmpState", "职员状态"}, {"IMCode", "拼音简码"}, {"EmpNote", "备注说明"},
    };
    return fields;
}

db::Select EmployeeStore::listQuery(const ListCondition& cond) {
    // Only a non-empty search on EmpState (any case, surrounding spaces ignored) takes the Boolean
    // path. Every other condition uses the generic list query.
    if (cond.kind == ListCondition::Search && !cond.key.trimmed().isEmpty() &&
        cond.field.trimmed().compare(QLatin1String("EmpState"), Qt::CaseInsensitive) == 0)
        return stateSearch(m_dm.conn(), cond.key, cond.exact);
    return masterdata::listQuery(m_dm.conn(), employeeList(), cond);
}

db::Select EmployeeStore::stateSearch(db::Connection& conn, const QString& key, bool exact) {
    // EMPSTATE is a Boolean, which the database cannot compare with text: the key is matched
    // against the words the state is known by, and the states it matches are listed.
    const QString k = key.trimmed();
    const auto matches = [&](const QStringList& words) {
        for (const QString& w : words)
            if (exact ? w.compare(k, Qt::CaseInsensitive) == 0 : w.contains(k, Qt::CaseInsensitive))
                return true;
        return false;
    };
    // Non-exact key "e" is contained in both "true" and "false", so both flags are set. Exact key
    // "TRUE" compares case-insensitively and sets only employed.
    const bool employed = matches({emptext::StateEmployed, QStringLiteral("是"), QStringLiteral("true")});
    const bool left = matches({emptext::StateLeft, QStringLiteral("否"), QStringLiteral("false")});
    db::Select q = masterdata::listQuery(conn, employeeList(), ListCondition::all());
    // Both matched lists every row with a state, one matched filters on it, and none matched gives
    // 1=0, so the list is empty rather than unfiltered.
    if (employed && left)
        q.where(QStringLiteral("EMPSTATE IS NOT NULL"));
    else if (employed || left)
        q.where(QStringLiteral("EMPSTATE = :bState"), {{QStringLiteral("bState"), employed}});
    else
        q.where(QStringLiteral("1=0"));
    return q;
}

db::RowSet EmployeeStore::list(const ListCondition& cond) {
    return masterdata::listRows(m_dm.conn(), listQuery(cond));
}

WriteResult EmployeeStore::remove(const QString& code) {
    return masterdata::removeByCode(m_dm.conn(),
                                    QStringLiteral("DELETE FROM ZLEMPLOYEE WHERE EMPCODE=:sCode"), code);
}

WriteResult EmployeeStore::generateImCodes(const QVector<QPair<QString, QString>>& rows) {
    return masterdata::writeImCodes(
        m_dm.conn(), QStringLiteral("update zlemployee set imcode=:p1 where empcode=:p2"), rows,
        emptext::NoRecordsForImCode, QStringLiteral("生成拼音简码成功。刷新数据后可看到效果"));
}

void EmployeeStore::setAutoCode(bool on) {
    // The ini file keeps the switch for later sessions; the settings field makes it apply at once.
    m_dm.ini().writeBool(sysset::SectionSys, sysset::AutoEmpCode, on);
    m_dm.settings().autoEmpCode = on;
}

bool EmployeeStore::autoCode() const {
    return m_dm.settings().autoEmpCode;
}

QString EmployeeStore::freshCode() {
    return m_dm.GetAutoCode(QStringLiteral("ZlEmployee"), QStringLiteral("EmpCode"), QStringLiteral("E"));
}

bool EmployeeStore::isDefaultHandler(const QString& name) const {
    // Both sides are trimmed, so padding on either name does not matter.
    return name.trimmed() == m_dm.settings().defaultEmp.trimmed();
}

void EmployeeStore::setDefaultHandler(const QString& name) {
    m_dm.ini().writeString(sysset::SectionSys, sysset::DefaultEmp, name.trimmed());
    m_dm.settings().defaultEmp = name.trimmed();
}

std::optional<EmployeeInput> EmployeeStore::loadForEdit(const QString& code) {
    const db::RowSet rs = db::Query::select(
        m_dm.conn(), QStringLiteral("SELECT * FROM ZLEMPLOYEE WHERE EMPCODE=:sCode"), {{"sCode", code}});
    if (rs.rows.isEmpty()) return std::nullopt;
    // Text fields are trimmed on load, so padding stored in the table does not reach the form.
    auto text = [&](const char* col) { return rs.value(0, col).toString().trimmed(); };
    EmployeeInput in;
    in.code = text("EMPCODE");
    in.name = text("EMPNAME");
    in.sex = text("EMPSEX");
    // A null EMPSTATE reads as false through toBool and loads as the left state.
    in.state = rs.value(0, "EMPSTATE").toBool() ? emptext::StateEmployed : emptext::StateLeft;
    const QVariant cls = rs.value(0, "CLASSID");
    // A null CLASSID leaves classText empty, which checkInput then refuses.
    if (!cls.isNull())
        in.classText = m_dm.GetZlClassCodeAndName(QStringLiteral("ZlEmployeeClass"), cls.toInt());
    in.inDate = rs.value(0, "EMPINDATE").toDate();
    in.phone = text("EMPPHONE");
    in.addr = text("EMPADDR");
    in.remark = text("EMPNOTE");
    in.imCode = text("IMCODE");
    // Judged by name, not code, so every employee with the default's name shows as default.
    in.isDefault = isDefaultHandler(in.name);
    return in;
}

// Checks run in a fixed order, and the first failure names its field. The duplicate lookup runs
// only when adding; an update to a code already taken is caught as a unique violation in update().
InputCheck EmployeeStore::checkInput(const EmployeeInput& in, bool adding) {
    if (in.code.trimmed().isEmpty())
        return InputCheck::refuse(QStringLiteral("工号不能为空。"), InputField::Code);
    if (in.name.trimmed().isEmpty())
        return InputCheck::refuse(QStringLiteral("姓名不能为空。"), InputField::Name);
    if (in.sex.trimmed().isEmpty())
        return InputCheck::refuse(QStringLiteral("请选择性别。"), InputField::Sex);
    if (in.classText.trimmed().isEmpty())
        return InputCheck::refuse(QStringLiteral("请选择所属分类。"), InputField::Class);
    if (in.state.trimmed().isEmpty())
        return InputCheck::refuse(QStringLiteral("请选择职员状态。"), InputField::State);
    if (adding && m_dm.HaveValue(QStringLiteral("ZlEmployee"), QStringLiteral("EmpCode"), in.code))
        return InputCheck::refuse(QStringLiteral("系统已存在相同的工号。"), InputField::Code);
    return {};
}

WriteResult EmployeeStore::insert(const EmployeeInput& in, bool autoCode, bool makeDefault) {
    const QString sql = QStringLiteral(
        "INSERT INTO ZLEMPLOYEE (CLASSID, EMPCODE, EMPNAME, EMPSEX, EMPPHONE, EMPADDR, EMPINDATE, "
        "EMPSTATE, "
        "EMPNOTE, OPERMAN, INPUTDATE, LASTDATE, IMCODE) VALUES (:iClass, :sCode, :sName, :sSex, :sPhone, "
        ":sAddr, :dIn, :bState, :sNote, :sOper, :sTime, :sTime, :sIMCode)");
    QVariantMap values;
    // The helper receives a callback that fills values, the auto flag, the typed code, freshCode()
    // as the generator, and a writer that binds the chosen code as sCode before the INSERT.
    const WriteResult r = masterdata::insertWithCode(
        [&] { values = employeeValues(m_dm, in); }, autoCode, in.code, [this] { return freshCode(); },
        [&](const QString& code) {
            // An empty chosen code is refused here, before the INSERT.
            if (code.isEmpty()) throw db::DbError(QStringLiteral("工号不能为空。"));
            values.insert(QStringLiteral("sCode"), code);
            db::Query q(m_dm.conn());
            q.exec(sql, values);
        });
    // The default handler changes only after a successful insert.
    if (r.done && makeDefault) setDefaultHandler(in.name);
    return r;
}

WriteResult EmployeeStore::update(const QString& code, const EmployeeInput& in, bool makeDefault) {
    WriteResult r;
    try {
        if (in.code.trimmed().isEmpty()) throw db::DbError(QStringLiteral("工号不能为空。"));
        QVariantMap values = employeeValues(m_dm, in);
        // The row is found by its code from before the edit, so the same UPDATE can also change
        // EMPCODE.
        values.insert(QStringLiteral("sOld"), code);
        db::Query q(m_dm.conn());
        const int n =
            q.exec(QStringLiteral(
                       "UPDATE ZLEMPLOYEE SET CLASSID=:iClass, EMPCODE=:sCode, EMPNAME=:sName, EMPSEX=:sSex, "
                       "EMPPHONE=:sPhone, EMPADDR=:sAddr, EMPINDATE=:dIn, EMPSTATE=:bState, EMPNOTE=:sNote, "
                       "OPERMAN=:sOper, LASTDATE=:sTime, IMCODE=:sIMCode WHERE EMPCODE=:sOld"),
                   values);
        // Zero rows means no row has the old code any more; the catch below turns this into a
        // warning.
        if (n == 0) throw db::DbError(QStringLiteral("员工“%1”已不存在，请刷新后再修改。").arg(code));
        r.done = true;
        r.code = in.code.trimmed();
    } catch (const db::DbError& e) {
        // Both kinds of failure return a warning without setting done; a unique violation gets its
        // own text.
        r.message = e.isUniqueViolation() ? Outcome::warn(QStringLiteral("系统已存在相同工号，请重新输入。"))
                                          : Outcome::warn(QStringLiteral("错误信息：") + e.message());
        return r;
    }
    // Reached only when the UPDATE changed a row.
    if (makeDefault) setDefaultHandler(in.name);
    return r;
}

} // namespace cl
