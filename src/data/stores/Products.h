#pragma once
// The product master (ZlSpInfo) without widgets: the list query of the product page, the edit
// dialog's checks and writes, the code change across bill lines and stock rows, deletes with their
// in-use check and the batch operations of the page. The windows gather input, ask the questions
// named here and show the Outcome texts these functions return.
#include "data/stores/MasterData.h"

#include <QStringList>

namespace cl {

// ------------------------------------------------------------------ products

// Texts of the product windows that the windows show themselves (questions, prompts, empty list).
namespace sptext {
inline const QString NoProducts = QStringLiteral("当前没有商品记录。");
inline const QString NothingSelected = QStringLiteral("请选择需要操作的商品。");
inline const QString NothingSelectedToDelete = QStringLiteral("请选择需要删除的商品。");
inline const QString AskDelete = QStringLiteral("是否真的要删除当前选中的商品资料。");
inline const QString AskSelected = QStringLiteral("是否真的要操作当前选中的商品资料。");
inline const QString AskShown = QStringLiteral("是否执行批量操作，执行后将对当前表格中的数据进行设置。");
inline const QString AskShownClass = QStringLiteral("是否对当前表格中的商品批量设置分类？");
inline const QString LimitTitle = QStringLiteral("请输入一个数值");
inline const QString UpperLimitPrompt = QStringLiteral("请输入一个库存上限数值：");
inline const QString LowerLimitPrompt = QStringLiteral("请输入一个库存下限数值：");
inline const QString NotANumber = QStringLiteral("请输入一个合法的数值。");
inline const QString BatchSelection =
    QStringLiteral("多项选择后可以点击工具条的【更多】按钮执行批量操作菜单或批量删除");
inline const QString CodeChangeTitle = QStringLiteral("编码修改");
inline const QString CodeChangePrompt = QStringLiteral("请输入一个新的编码");
inline const QString StateInUse = QStringLiteral("启用");
inline const QString StateDisabled = QStringLiteral("停用");
} // namespace sptext

// The longest product code accepted when a code is entered or changed: stock rows keep product
// codes in 344 characters, and codes are meant to be short keys.
inline constexpr int ProductCodeMaxLength = 50;
// The longest name, model, unit, barcode, brand and colour: stock rows keep copies of
// them in 500 characters.
inline constexpr int ProductTextMaxLength = 500;

// The fields of the product edit dialog as text, the way the dialog shows them.
struct ProductInput {
    QString code;
    QString name;
    QString barcode;   // SPSN
    QString classText; // "ID)类别名称"
    QString state;     // sptext::StateInUse or sptext::StateDisabled
    QString model;     // SPKG
    QString brand;     // SPPINPAI
    QString color;     // SPCOLOR
    QString unit;      // SPDW
    QString inPrice;   // SPINPRICE, "成本单价"
    QString outPrice;  // SPOUTPRICE, "送货单价"
    QString upper;     // SPHI
    QString lower;     // SPLOW
    QString remark;    // SPNOTE
    QString imCode;    // filled by loadForEdit; writes compute it from the name
};

// Batch selection on: the selected rows; off: all rows the list shows.
enum class BatchMode { Selected, Shown };
enum class LimitKind { Upper, Lower };

struct DeleteReport {
    QStringList deleted;
    QStringList skipped;       // in use, not deleted
    QVector<Outcome> messages; // in order: the failure (error) if one ended the loop, then the
                               // in-use report (info) when codes were skipped
};

class ProductStore {
public:
    explicit ProductStore(Tdm& module);

    // Search fields of the page, in the order of its field list.
    static const QVector<SearchField>& searchFields();

    // ---- list page

    // All columns of ZLSPINFO, the condition, "SpState=true" as a further condition when
    // hideDisabled, ordered by SPCODE ascending.
    db::Select listQuery(const ListCondition& cond, bool hideDisabled);
    // The same with a condition the window built itself (" WHERE ...", its values in `params`);
    // a blank condition lists all rows.
    db::Select listQuery(const QString& where, const QVariantMap& params, bool hideDisabled);
    // Runs listQuery and fetches every row. Throws DbError.
    db::RowSet list(const ListCondition& cond, bool hideDisabled);
    // "不显示已停用商品" clicked: SpState in SysSet.ini and in memory. Then refresh with
    // ListCondition::all().
    void setHideDisabled(bool on);

    // True when the code appears in BusBill_2, PDBill_2, DBBill_2 or StockInfo.
    bool isInUse(const QString& code);

    // Delete with batch selection off: warning when in use, else Ok (then ask sptext::AskDelete
    // and call remove).
    Outcome checkDelete(const QString& code);
    // Failure: error "删除失败。错误信息：" + error text.
    WriteResult remove(const QString& code);
    // Delete with batch selection on, after sptext::AskDelete: codes in selection order; in-use
    // codes are skipped; the first failure ends the loop. An empty list gives the info
    // sptext::NothingSelectedToDelete.
    DeleteReport removeSelected(const QStringList& codes);

    // Batch operations. Window order: no rows shown: warning sptext::NoProducts. Selected mode: no
    // row selected: info sptext::NothingSelected; question sptext::AskSelected. Shown mode:
    // question sptext::AskShown (class: sptext::AskShownClass). For the limits the question
    // sptext::AskShown and the input box (sptext::LimitTitle, Upper/LowerLimitPrompt, empty
    // default; a cancelled box passes an empty answer) come first in both modes; the class is
    // chosen in the class dialog first. `codes`: the selected codes, or the codes of all rows
    // shown, first to last. Selected mode: info "修改成功，请点击刷新按钮" or error
    // "修改失败。错误信息：" + text; shown mode: info "已设置成功, 请刷新数据" or info "错误:" + text.
    WriteResult setState(bool inUse, BatchMode mode, const QStringList& codes);
    // An answer that is not a number: error sptext::NotANumber and nothing is written.
    WriteResult setLimit(LimitKind kind, BatchMode mode, const QString& answer, const QStringList& codes);
    // A blank class text (no class chosen) does nothing.
    WriteResult setClass(const QString& classText, BatchMode mode, const QStringList& codes);
    // The limit answer read as an amount with four decimals (trimmed); nullopt when not a number.
    static std::optional<Decimal> parseLimitAnswer(const QString& answer);

    // "生成拼音简码" over the rows shown (code, name).
    WriteResult generateImCodes(const QVector<QPair<QString, QString>>& rows);

    // ---- edit dialog

    // "自动编码" clicked: AutoSpCode in SysSet.ini and in memory.
    void setAutoCode(bool on);
    bool autoCode() const;
    // A fresh automatic code "S" + five digits; empty when the rule fails (the data module has
    // then shown its own message).
    QString freshCode();
    // The row as the dialog shows it: class as "ID)名称", prices and limits in the display
    // formats, state as "启用"/"停用". nullopt when the code does not exist.
    std::optional<ProductInput> loadForEdit(const QString& code);
    // The checks before a save, in the dialog's order; blank prices and limits are set to 0 in
    // their display formats. `adding`: the dialog adds a new product.
    InputCheck checkInput(ProductInput& in, bool adding);
    // Inserts the product. With autoCode the code is drawn again now (and again when another user
    // took it meanwhile), else in.code trimmed. Failure: warning "提示：" + error text.
    WriteResult insert(const ProductInput& in, bool autoCode);
    // Updates the product `code` and, in the same transaction, the description copied into its
    // stock rows. Failure: warning "提示：" + error text; nothing is written.
    WriteResult update(const QString& code, const ProductInput& in);
    // "修改编码" with the input box's answer: blank does nothing; an existing code or one that is
    // too long is refused before anything is written; otherwise bill lines, stock rows and the
    // product change in one transaction. Success: info "编码修改成功，刷新商品资料窗口将会看到已修改
    // 的编码。" (done, code = new code; the dialog closes). Failure: info "错误：" + error text.
    WriteResult changeCode(const QString& oldCode, const QString& answer);

private:
    WriteResult runBatch(const QString& selectedSql, const QString& shownSql, const QVariant& value,
                         BatchMode mode, const QStringList& codes);
    Tdm& m_dm;
};

} // namespace cl
