/*
 * Implements PartnerStore over ZLCUSTOM through the data module Tdm. partnerList shapes the list
 * query for the shared masterdata helpers. isInUse checks BUSBILL before a delete. Insert and
 * update take every bound value from partnerValues, so both writes store the same trimmed fields,
 * class id, stamp, operator and pinyin code. The dialog is expected to call checkInput before
 * insert or update, and the page checkDelete before remove. Database errors come back as
 * WriteResult or Outcome messages instead of escaping, except from list.
 */
#include "data/stores/Partners.h"

#include "core/Common.h"
#include "core/IMCode.h"
#include "core/SysSet.h"

namespace cl {

namespace {

using masterdata::classIdFromText;

// The list page reads every column; the class table serves the class-tree condition. The fields
// pointer targets the function-local static of searchFields, so it stays valid after this copy is
// returned.
masterdata::ListPage partnerList() {
    masterdata::ListPage s;
    s.columns = QStringLiteral("*");
    s.from = QStringLiteral("ZLCUSTOM");
    s.classTable = QStringLiteral("ZlCustomClass");
    s.order = QStringLiteral("CUSCODE ASC");
    s.fields = &PartnerStore::searchFields();
    return s;
}

// Throws DbError when the class text does not parse, so a bad class stops a write before any SQL
// runs. INPUTDATE is written only by insert; update binds sTime to LASTDATE alone. IMCODE is
// recomputed from the trimmed name, so PartnerInput::imCode never reaches the table. bState is
// true only when the trimmed state equals custext::StateInUse; any other text stores false.
QVariantMap partnerValues(Tdm& dm, const PartnerInput& in) {
    const std::optional<int> classId = classIdFromText(in.classText);
    if (!classId) throw db::DbError(QStringLiteral("“%1”不是有效的类别。").arg(in.classText.trimmed()));
    return {
        {"sName", in.name.trimmed()},
        {"sMan", in.man.trimmed()},
        {"sPhone", in.phone.trimmed()},
        {"sAddr", in.addr.trimmed()},
        {"sFax", in.fax.trimmed()},
        {"sEmail", in.email.trimmed()},
        {"iClass", *classId},
        {"sUrl", in.url.trimmed()},
        {"sBank", in.bank.trimmed()},
        {"sAccNo", in.accNo.trimmed()},
        {"sTaxNo", in.taxNo.trimmed()},
        {"sNote", in.remark.trimmed()},
        {"bState", in.state.trimmed() == custext::StateInUse},
        {"sTime", nowStamp()},
        {"sOper", dm.userName},
        {"sIMCode", imCodeOf(in.name.trimmed())},
    };
}

} // namespace

PartnerStore::PartnerStore(Tdm& module) : m_dm(module) {}

// Built once on first call. Every caller, including partnerList's pointer, shares this one vector.
const QVector<SearchField>& PartnerStore::searchFields() {
    static const QVector<SearchField> fields{
        {"CusCode", "编码"},      {"CusName", "名称"},      {"CusMan", "联系人"},   {"CusAddr", "联系地址"},
        {"CusPhone", "联系电话"}, {"CusEmail", "电子邮箱"}, {"CusUrl", "公司网址"}, {"CusFax", "传真号码"},
        {"CusBank", "开户行"},    {"CusAccNo", "帐号"},     {"CusTaxNo", "税号"},   {"IMCode", "拼音简码"},
        {"CUSNOTE", "备注说明"},
    };
    return fields;
}

db::Select PartnerStore::listQuery(const ListCondition& cond) {
    return masterdata::listQuery(m_dm.conn(), partnerList(), cond);
}

db::RowSet PartnerStore::list(const ListCondition& cond) {
    return masterdata::listRows(m_dm.conn(), listQuery(cond));
}

// FIRST 1 stops at the first bill header naming the code. The scalar is null when no row matches,
// so null means not in use.
bool PartnerStore::isInUse(const QString& code) {
    return !db::Query::scalar(m_dm.conn(),
                              QStringLiteral("SELECT FIRST 1 1 FROM BUSBILL WHERE CUSCODE=:sCode"),
                              {{"sCode", code}})
                .isNull();
}

// The lambda defers the BUSBILL query until masterdata::checkDelete asks for it.
Outcome PartnerStore::checkDelete(const QString& code) {
    return masterdata::checkDelete(
        [&] { return isInUse(code); },
        QStringLiteral("该往来单位已经开始使用，不能删除，如不使用请修改为停用状态。"));
}

WriteResult PartnerStore::remove(const QString& code) {
    return masterdata::removeByCode(m_dm.conn(), QStringLiteral("DELETE FROM ZLCUSTOM WHERE CUSCODE=:sCode"),
                                    code);
}

WriteResult PartnerStore::generateImCodes(const QVector<QPair<QString, QString>>& rows) {
    return masterdata::writeImCodes(
        m_dm.conn(), QStringLiteral("update zlcustom set imcode=:p1 where cuscode=:p2"), rows,
        custext::NoRecordsForImCode, QStringLiteral("生成拼音简码成功。刷新后可看到效果"));
}

// Writes both the ini file and the running settings, so the stored flag and the one autoCode()
// reads agree without rereading the file.
void PartnerStore::setAutoCode(bool on) {
    m_dm.ini().writeBool(sysset::SectionSys, sysset::AutoCusCode, on);
    m_dm.settings().autoCusCode = on;
}

bool PartnerStore::autoCode() const {
    return m_dm.settings().autoCusCode;
}

QString PartnerStore::freshCode() {
    return m_dm.GetAutoCode(QStringLiteral("ZlCustom"), QStringLiteral("CusCode"), QStringLiteral("K"));
}

// Returns nullopt when the code matches no row. A null CLASSID leaves classText empty, and
// checkInput refuses an empty class, so such a partner must be given a class before it can be
// saved.
std::optional<PartnerInput> PartnerStore::loadForEdit(const QString& code) {
    const db::RowSet rs = db::Query::select(
        m_dm.conn(), QStringLiteral("SELECT * FROM ZLCUSTOM WHERE CUSCODE=:sCode"), {{"sCode", code}});
    if (rs.rows.isEmpty()) return std::nullopt;
    auto text = [&](const char* col) { return rs.value(0, col).toString().trimmed(); };
    PartnerInput in;
    in.code = text("CUSCODE");
    in.name = text("CUSNAME");
    in.state = rs.value(0, "CUSSTATE").toBool() ? custext::StateInUse : custext::StateDisabled;
    const QVariant cls = rs.value(0, "CLASSID");
    if (!cls.isNull())
        in.classText = m_dm.GetZlClassCodeAndName(QStringLiteral("ZlCustomClass"), cls.toInt());
    in.man = text("CUSMAN");
    in.phone = text("CUSPHONE");
    in.fax = text("CUSFAX");
    in.email = text("CUSEMAIL");
    in.addr = text("CUSADDR");
    in.url = text("CUSURL");
    in.bank = text("CUSBANK");
    in.accNo = text("CUSACCNO");
    in.taxNo = text("CUSTAXNO");
    in.remark = text("CUSNOTE");
    in.imCode = text("IMCODE");
    return in;
}

// The checks run in the order code, name, state, class, then the duplicate code. The first failure
// wins, and its field gets the focus. The duplicate check runs only when adding, because an edit
// keeps its own code. A disabled state is not refused: it only fills the question for the dialog
// to confirm.
InputCheck PartnerStore::checkInput(const PartnerInput& in, bool adding) {
    if (in.code.trimmed().isEmpty())
        return InputCheck::refuse(QStringLiteral("编码不能为空。"), InputField::Code);
    if (in.name.trimmed().isEmpty())
        return InputCheck::refuse(QStringLiteral("名称不能为空。"), InputField::Name);
    if (in.state.trimmed().isEmpty())
        return InputCheck::refuse(QStringLiteral("使用状态不能为空。"), InputField::State);
    if (in.classText.trimmed().isEmpty())
        return InputCheck::refuse(QStringLiteral("所属分类不能为空。"), InputField::Class);
    if (adding && m_dm.HaveValue(QStringLiteral("ZlCustom"), QStringLiteral("CusCode"), in.code))
        return InputCheck::refuse(QStringLiteral("系统已存在相同的编码，请重新录入。"), InputField::Code);
    InputCheck ok;
    if (in.state.trimmed() == custext::StateDisabled)
        ok.question = QStringLiteral("是否要停用该信息？停用后在业务单据中将不能使用本信息，继续吗？");
    return ok;
}

// The SQL binds :sTime to both INPUTDATE and LASTDATE, and :nZero to both YSMONEY and YFMONEY. The
// first lambda fills values with the zero Decimal added. The writer lambda adds the code it is
// handed and runs the insert. An empty code throws before any SQL runs.
WriteResult PartnerStore::insert(const PartnerInput& in, bool autoCode) {
    const QString sql = QStringLiteral(
        "INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSMAN, CUSPHONE, CUSADDR, CUSFAX, CUSEMAIL, CLASSID, "
        "CUSURL, "
        "CUSBANK, CUSACCNO, CUSTAXNO, CUSNOTE, CUSSTATE, INPUTDATE, LASTDATE, YSMONEY, YFMONEY, OPERMAN, "
        "IMCODE) VALUES (:sCode, :sName, :sMan, :sPhone, :sAddr, :sFax, :sEmail, :iClass, :sUrl, :sBank, "
        ":sAccNo, :sTaxNo, :sNote, :bState, :sTime, :sTime, :nZero, :nZero, :sOper, :sIMCode)");
    QVariantMap values;
    return masterdata::insertWithCode(
        [&] {
            values = partnerValues(m_dm, in);
            values.insert(QStringLiteral("nZero"), QVariant::fromValue(Decimal()));
        },
        autoCode, in.code, [this] { return freshCode(); },
        [&](const QString& code) {
            if (code.isEmpty()) throw db::DbError(QStringLiteral("编码不能为空。"));
            values.insert(QStringLiteral("sCode"), code);
            db::Query q(m_dm.conn());
            q.exec(sql, values);
        });
}

// Two failures reach the catch as the same warning: partnerValues' class error and a zero row
// count. A zero count means no row had this code, for example one deleted from another window.
WriteResult PartnerStore::update(const QString& code, const PartnerInput& in) {
    WriteResult r;
    try {
        QVariantMap values = partnerValues(m_dm, in);
        values.insert(QStringLiteral("sCode"), code);
        db::Query q(m_dm.conn());
        const int n = q.exec(
            QStringLiteral(
                "UPDATE ZLCUSTOM SET CUSNAME=:sName, CUSMAN=:sMan, CUSPHONE=:sPhone, CUSADDR=:sAddr, "
                "CUSFAX=:sFax, CUSEMAIL=:sEmail, CLASSID=:iClass, CUSURL=:sUrl, CUSBANK=:sBank, "
                "CUSACCNO=:sAccNo, CUSTAXNO=:sTaxNo, CUSNOTE=:sNote, CUSSTATE=:bState, LASTDATE=:sTime, "
                "OPERMAN=:sOper, IMCODE=:sIMCode WHERE CUSCODE=:sCode"),
            values);
        if (n == 0) throw db::DbError(QStringLiteral("往来单位“%1”已不存在，请刷新后再修改。").arg(code));
        r.done = true;
        r.code = code;
    } catch (const db::DbError& e) {
        r.message = Outcome::warn(QStringLiteral("提示：") + e.message());
    }
    return r;
}

// BUSBILL is listed as referencing the code, so bill headers are rewritten together with the
// partner row. missingText takes the old code as %1.
WriteResult PartnerStore::changeCode(const QString& oldCode, const QString& answer) {
    masterdata::CodeChange change;
    change.table = QStringLiteral("ZlCustom");
    change.column = QStringLiteral("CusCode");
    change.referencing = {QStringLiteral("BUSBILL")};
    change.missingText = QStringLiteral("往来单位“%1”已不存在。");
    change.doneText = QStringLiteral("编码修改成功，刷新往来单位资料窗口将会看到已修改的编码。");
    return masterdata::changeCode(m_dm, change, oldCode, answer);
}

} // namespace cl
