#pragma once
// Business partners (ZlCustom, customers and suppliers in one table) without widgets: the list
// query of the partner page, the edit dialog's checks and writes, the code change and deletes.
// The windows ask the questions named here and show the Outcome texts returned.
#include "data/stores/MasterData.h"

namespace cl {

namespace custext {
inline const QString NoRecordsToEdit = QStringLiteral("当前没有往来单位资料记录。");
inline const QString NoRecordsToDelete = QStringLiteral("当前没有记录。");
inline const QString NoRecordsForImCode = QStringLiteral("当前没有往来单位记录。");
inline const QString AskDelete = QStringLiteral("是否真的要删除当前选中的信息。");
inline const QString CodeChangeTitle = QStringLiteral("编码修改");
inline const QString CodeChangePrompt = QStringLiteral("请输入一个新的编码");
inline const QString TreeHint = QStringLiteral("右键可进行类别的操作：新增、修改等");
inline const QString StateInUse = QStringLiteral("启用");
inline const QString StateDisabled = QStringLiteral("停用");
} // namespace custext

// The fields of the partner edit dialog as text.
struct PartnerInput {
    QString code;
    QString name;
    QString state;     // custext::StateInUse or custext::StateDisabled
    QString classText; // "ID)类别名称"
    QString man;       // CUSMAN, contact person
    QString phone;
    QString fax;
    QString email;
    QString addr;
    QString url;
    QString bank;
    QString accNo;
    QString taxNo;
    QString remark; // CUSNOTE
    QString imCode; // filled by loadForEdit; writes compute it from the name
};

class PartnerStore {
public:
    explicit PartnerStore(Tdm& module);

    static const QVector<SearchField>& searchFields();

    // All columns of ZLCUSTOM, the condition, ordered by CUSCODE ascending.
    db::Select listQuery(const ListCondition& cond);
    db::RowSet list(const ListCondition& cond); // throws DbError

    // True when a bill header names the partner.
    bool isInUse(const QString& code);
    // In use: warning "该往来单位已经开始使用，不能删除，如不使用请修改为停用状态。"; else Ok (then
    // ask custext::AskDelete and call remove).
    Outcome checkDelete(const QString& code);
    // Failure: error "删除失败。错误信息：" + error text.
    WriteResult remove(const QString& code);

    // "生成拼音简码" over the rows shown (code, name): info "生成拼音简码成功。刷新后可看到效果";
    // no rows: warning custext::NoRecordsForImCode; failure: info "错误:" + text.
    WriteResult generateImCodes(const QVector<QPair<QString, QString>>& rows);

    // "自动编码" clicked: AutoCusCode in SysSet.ini and in memory.
    void setAutoCode(bool on);
    bool autoCode() const;
    // A fresh automatic code "K" + five digits, or empty (the data module has shown why).
    QString freshCode();
    std::optional<PartnerInput> loadForEdit(const QString& code);
    // The dialog's checks in order; the question when the state is "停用".
    InputCheck checkInput(const PartnerInput& in, bool adding);
    // YsMoney and YfMoney start at 0. With autoCode the code is drawn again now. Failure: warning
    // "提示：" + error text.
    WriteResult insert(const PartnerInput& in, bool autoCode);
    // Keeps InputDate, YsMoney and YfMoney. Failure: warning "提示：" + error text.
    WriteResult update(const QString& code, const PartnerInput& in);
    // Blank answer: nothing. Existing code: warning "系统已存在该编码，请输入另一个。". Then bill
    // headers and the partner change in one transaction: info "编码修改成功，刷新往来单位资料窗口将会
    // 看到已修改的编码。" (done; the dialog closes), or info "错误：" + error text.
    WriteResult changeCode(const QString& oldCode, const QString& answer);

private:
    Tdm& m_dm;
};

} // namespace cl
