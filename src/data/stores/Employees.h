#pragma once
// Employees (ZlEmployee, the handlers named on bills) without widgets: the list query of the
// employee page, the edit dialog's checks and writes, the default handler and deletes. The windows
// ask the questions named here and show the Outcome texts returned.
#include "data/stores/MasterData.h"

#include <QDate>

namespace cl {

namespace emptext {
inline const QString NoRecords = QStringLiteral("当前没有员工记录。"); // edit and delete
inline const QString NoRecordsForImCode = QStringLiteral("当前没有职员记录。");
inline const QString AskDelete = QStringLiteral("是否真的要删除该员工资料。");
inline const QString SexMale = QStringLiteral("男性");
inline const QString SexFemale = QStringLiteral("女性");
inline const QString StateEmployed = QStringLiteral("在职");
inline const QString StateLeft = QStringLiteral("离职");
} // namespace emptext

// The fields of the employee edit dialog.
struct EmployeeInput {
    QString code;
    QString name;
    QString sex;       // emptext::SexMale or emptext::SexFemale
    QString state;     // emptext::StateEmployed or emptext::StateLeft
    QString classText; // department, "ID)部门名称"
    QDate inDate;      // joining date (time of day is not kept)
    QString phone;
    QString addr;
    QString remark;
    QString imCode;         // filled by loadForEdit; writes compute it from the name
    bool isDefault = false; // loadForEdit: the trimmed name equals the setting DefaultEmp
};

class EmployeeStore {
public:
    explicit EmployeeStore(Tdm& module);

    static const QVector<SearchField>& searchFields();

    // All columns of ZLEMPLOYEE, the condition, ordered by EMPCODE ascending. A search
    // on EmpState matches the key against "在职"/"离职" (also "是"/"否", "true"/"false", as the
    // grid may show them) and lists the states it matches.
    db::Select listQuery(const ListCondition& cond);
    db::RowSet list(const ListCondition& cond); // throws DbError

    // No use check: bills keep the handler's name. Ask emptext::AskDelete first. Failure: error
    // "删除失败。错误信息：" + error text.
    WriteResult remove(const QString& code);

    // "生成拼音简码" over the rows shown (code, name): info "生成拼音简码成功。刷新数据后可看到效果";
    // no rows: warning emptext::NoRecordsForImCode; failure: info "错误:" + text.
    WriteResult generateImCodes(const QVector<QPair<QString, QString>>& rows);

    // "工号自动编码" clicked: AutoEmpCode in SysSet.ini and in memory.
    void setAutoCode(bool on);
    bool autoCode() const;
    // A fresh automatic number "E" + five digits, or empty (the data module has shown why).
    QString freshCode();

    // The default handler: true when the trimmed name equals the trimmed setting DefaultEmp.
    bool isDefaultHandler(const QString& name) const;
    // Writes the trimmed name to DefaultEmp in SysSet.ini and in memory.
    void setDefaultHandler(const QString& name);

    std::optional<EmployeeInput> loadForEdit(const QString& code);
    InputCheck checkInput(const EmployeeInput& in, bool adding);
    // With autoCode the number is drawn again now. After the row is saved, makeDefault ("设为单据
    // 的默认经手人" checked) makes the employee the default handler; unchecked never clears it.
    // Failure: warning "提示：" + error text.
    WriteResult insert(const EmployeeInput& in, bool autoCode, bool makeDefault);
    // Updates the employee `code`, renaming it to in.code. A number that exists already: warning
    // "系统已存在相同工号，请重新输入。"; other failures: warning "错误信息：" + error text.
    WriteResult update(const QString& code, const EmployeeInput& in, bool makeDefault);

private:
    static db::Select stateSearch(db::Connection& conn, const QString& key, bool exact);
    Tdm& m_dm;
};

} // namespace cl
