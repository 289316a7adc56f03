/*
 * Builds and runs the product master's statements on ZLSPINFO behind the product page and its edit
 * dialog, using the shared masterdata helpers for lists, deletes, inserts, IM codes and code
 * changes. Dialog text in a ProductInput is converted by productValues into one bound-value map,
 * which insert and update both write. Every batch operation on the page goes through runBatch, so
 * selected and shown modes share one prepared-statement path. Settings toggles write both
 * SysSet.ini and the in-memory settings of the Tdm, so both agree without a reload.
 */
#include "data/stores/Products.h"

#include "core/Common.h"
#include "core/IMCode.h"
#include "core/NumberText.h"
#include "core/SysSet.h"

namespace cl {

// ------------------------------------------------------------------ products

namespace {

using masterdata::classIdFromText;

// Shown by checkDelete when isInUse finds the code on bill lines or stock rows.
const QString kInUseMessage = QStringLiteral("该商品已经开始使用，不能删除，如不使用请修改为停用状态。");

// Parses a price or limit field; blank reads as 0. Throws DbError naming the text otherwise.
Decimal amountOf(const QString& text, const QString& format) {
    // Blank or whitespace-only text is accepted as zero, so optional prices and limits never block
    // a save.
    const QString t = text.trimmed();
    if (t.isEmpty()) return Decimal();
    const std::optional<Decimal> d = Decimal::parse(t);
    if (!d) throw db::DbError(QStringLiteral("“%1”不是合法的数值。").arg(t));
    // Rounds to the places the display format asks for; a negative answer (no places in the
    // format) falls back to Decimal::Places. For example, a price format with two places turns
    // "3.14159" into 3.14.
    const int places = Decimal::formatPlaces(format);
    return d->rounded(places < 0 ? Decimal::Places : places);
}

// Wraps a Decimal so it can sit in a QVariantMap of bound values.
QVariant dec(Decimal d) {
    return QVariant::fromValue(d);
}

// A NULL column reads as zero, so an empty stored price or limit is shown as 0.
Decimal decOf(const QVariant& v) {
    return v.isNull() ? Decimal() : Decimal::fromVariant(v);
}

// The product columns written by insert and update, bound from the dialog's fields.
QVariantMap productValues(Tdm& dm, const ProductInput& in) {
    // Resolves the class before any value is built, so a bad class text throws DbError and nothing
    // is written.
    const std::optional<int> classId = classIdFromText(in.classText);
    if (!classId) throw db::DbError(QStringLiteral("“%1”不是有效的类别。").arg(in.classText.trimmed()));
    // The IM code is always recomputed from the trimmed name, so in.imCode from loadForEdit is
    // never written back. sTime is bound to both INPUTDATE and LASTDATE by insert, and to LASTDATE
    // only by update.
    return {
        {"sSn", in.barcode.trimmed()},
        {"sName", in.name.trimmed()},
        {"sKg", in.model.trimmed()},
        {"sPinPai", in.brand.trimmed()},
        {"sColor", in.color.trimmed()},
        {"sDw", in.unit.trimmed()},
        {"sNote", in.remark.trimmed()},
        {"sIMCode", imCodeOf(in.name.trimmed())},
        {"iClass", *classId},
        {"nOut", dec(amountOf(in.outPrice, dm.priceFormat()))},
        {"nIn", dec(amountOf(in.inPrice, dm.priceFormat()))},
        {"nHi", dec(amountOf(in.upper, dm.countFormat()))},
        {"nLow", dec(amountOf(in.lower, dm.countFormat()))},
        {"bState", in.state.trimmed() == sptext::StateInUse},
        {"sTime", nowStamp()},
        {"sOper", dm.userName},
    };
}

// Shared by checkInput, insert and changeCode so all three refuse an over-long code with the same
// text.
QString codeTooLong() {
    return QStringLiteral("商品编码不能超过%1个字符。").arg(ProductCodeMaxLength);
}

// Describes the product page for masterdata::listQuery: all columns of ZLSPINFO, classes from
// ZlSpClass, ordered by code. fields points at the static vector of searchFields, so the pointer
// stays valid after this returns.
masterdata::ListPage productList() {
    masterdata::ListPage s;
    s.columns = QStringLiteral("*");
    s.from = QStringLiteral("ZLSPINFO");
    s.classTable = QStringLiteral("ZlSpClass");
    s.order = QStringLiteral("SPCODE ASC");
    s.fields = &ProductStore::searchFields();
    return s;
}

} // namespace

ProductStore::ProductStore(Tdm& module) : m_dm(module) {}

const QVector<SearchField>& ProductStore::searchFields() {
    static const QVector<SearchField> fields{
        {"SpCode", "商品编码"}, {"SpName", "商品名称"},   {"SpKg", "规格型号"},
        {"SpDW", "计量单位"},   {"SpPinPai", "品牌名称"}, {"SpColor", "颜色"},
        {"SpSn", "条形码"},     {"SpNote", "备注说明"},   {"IMCode", "拼音简码"},
    };
    return fields;
}

db::Select ProductStore::listQuery(const ListCondition& cond, bool hideDisabled) {
    db::Select q = masterdata::listQuery(m_dm.conn(), productList(), cond);
    // Added on top of the condition masterdata::listQuery built, so it narrows any class or search
    // filter rather than replacing it.
    if (hideDisabled) q.where(QStringLiteral("SpState=true"));
    return q;
}

db::Select ProductStore::listQuery(const QString& where, const QVariantMap& params, bool hideDisabled) {
    db::Select q = masterdata::listQuery(m_dm.conn(), productList(), ListCondition::all());
    // A blank condition is bound with no parameters, so stale values in params cannot be bound to
    // a statement that has no placeholders for them.
    q.whereClause(where, where.trimmed().isEmpty() ? QVariantMap() : params);
    if (hideDisabled) q.where(QStringLiteral("SpState=true"));
    return q;
}

db::RowSet ProductStore::list(const ListCondition& cond, bool hideDisabled) {
    return masterdata::listRows(m_dm.conn(), listQuery(cond, hideDisabled));
}

void ProductStore::setHideDisabled(bool on) {
    // Writes the ini file first and then the settings in memory, so the next listQuery call and
    // the next start both see the same value.
    m_dm.ini().writeBool(sysset::SectionSys, sysset::SpState, on);
    m_dm.settings().spState = on;
}

bool ProductStore::isInUse(const QString& code) {
    // The one-row system table RDB$DATABASE yields a row only when one of the EXISTS tests holds,
    // so a NULL scalar means the code is used nowhere. The same :sCode value is bound to all four
    // subqueries.
    return !db::Query::scalar(m_dm.conn(),
                              QStringLiteral("SELECT FIRST 1 1 FROM RDB$DATABASE WHERE "
                                             "EXISTS(SELECT 1 FROM BusBill_2 WHERE SpCode=:sCode) OR "
                                             "EXISTS(SELECT 1 FROM PDBill_2 WHERE SpCode=:sCode) OR "
                                             "EXISTS(SELECT 1 FROM DBBill_2 WHERE SpCode=:sCode) OR "
                                             "EXISTS(SELECT 1 FROM StockInfo WHERE SpCode=:sCode)"),
                              {{"sCode", code}})
                .isNull();
}

Outcome ProductStore::checkDelete(const QString& code) {
    return masterdata::checkDelete([&] { return isInUse(code); }, kInUseMessage);
}

WriteResult ProductStore::remove(const QString& code) {
    return masterdata::removeByCode(m_dm.conn(), QStringLiteral("DELETE FROM ZLSPINFO WHERE SPCODE=:sCode"),
                                    code);
}

// Each code is checked and then deleted on its own; codes deleted before a failure stay deleted,
// since no transaction spans the loop.
DeleteReport ProductStore::removeSelected(const QStringList& codes) {
    DeleteReport rep;
    if (codes.isEmpty()) {
        rep.messages.append(Outcome::success(sptext::NothingSelectedToDelete));
        return rep;
    }
    QString skippedList;
    for (const QString& code : codes) {
        try {
            // An in-use code is collected for the closing message and the loop goes on to the next
            // code.
            if (isInUse(code)) {
                rep.skipped << code;
                skippedList += code + ',';
                continue;
            }
        } catch (const db::DbError& e) {
            // A failing in-use check stops the whole loop, because without the check it is not
            // known whether deleting the code is allowed.
            rep.messages.append(Outcome::error(QStringLiteral("删除失败。错误信息：") + e.message()));
            break;
        }
        const WriteResult one = remove(code);
        // remove already put its error into the message, so it is passed on as it is.
        if (!one.done) {
            rep.messages.append(one.message);
            break;
        }
        rep.deleted << code;
    }
    // Added last, after any failure message; the joined list ends with a comma, e.g.
    // "S00001,S00002,".
    if (!skippedList.isEmpty())
        rep.messages.append(Outcome::success(QStringLiteral("商品编码：") + skippedList +
                                             QStringLiteral(" 已经在出入库单据中使用，不能删除。")));
    return rep;
}

WriteResult ProductStore::runBatch(const QString& selectedSql, const QString& shownSql, const QVariant& value,
                                   BatchMode mode, const QStringList& codes) {
    WriteResult r;
    // With nothing to act on, nothing is prepared; selected mode gives info and shown mode gives a
    // warning.
    if (codes.isEmpty()) {
        r.message = mode == BatchMode::Selected ? Outcome::success(sptext::NothingSelected)
                                                : Outcome::warn(sptext::NoProducts);
        return r;
    }
    try {
        db::Query q(m_dm.conn());
        QVector<QVector<QVariant>> rows;
        if (mode == BatchMode::Selected) {
            // One statement per block of codes, each code a bound value; the last block repeats
            // its last code so that every block runs the same prepared statement.
            const int chunk = std::min(int(codes.size()), 1000);
            QStringList names;
            for (int i = 0; i < chunk; ++i)
                names << QStringLiteral(":c%1").arg(i);
            // selectedSql ends with "IN (", so this completes it as "IN (:c0,:c1,...)"; the value
            // placeholder comes first in the statement and is the first entry of each row.
            q.prepare(selectedSql + names.join(',') + ')');
            for (int start = 0; start < codes.size(); start += chunk) {
                // Selected-mode codes are bound as they come, while shown-mode codes below are
                // trimmed first.
                QVector<QVariant> row{value};
                for (int i = 0; i < chunk; ++i)
                    row.append(codes[std::min(start + i, int(codes.size()) - 1)]);
                rows.append(row);
            }
        } else {
            // Shown mode binds one row of (value, code) per code against a single-row UPDATE.
            q.prepare(shownSql);
            rows.reserve(codes.size());
            for (const QString& code : codes)
                rows.append({value, code.trimmed()});
        }
        // One batch runs all rows of either mode; a DbError from prepare or execution is turned
        // into a message instead of escaping.
        q.execBatch(rows);
        r.done = true;
        r.message = mode == BatchMode::Selected ? Outcome::success(QStringLiteral("修改成功，请点击刷新按钮"))
                                                : Outcome::success(QStringLiteral("已设置成功, 请刷新数据"));
    } catch (const db::DbError& e) {
        // The two modes report errors with different severities and prefixes, as the header lists
        // them.
        r.message = mode == BatchMode::Selected
                        ? Outcome::error(QStringLiteral("修改失败。错误信息：") + e.message())
                        : Outcome::info(QStringLiteral("错误:") + e.message());
    }
    return r;
}

WriteResult ProductStore::setState(bool inUse, BatchMode mode, const QStringList& codes) {
    return runBatch(QStringLiteral("UPDATE ZLSPINFO SET SpState=:sState WHERE SPCODE IN ("),
                    QStringLiteral("update zlspinfo set SpState=:state where spcode=:p2"), inUse, mode,
                    codes);
}

std::optional<Decimal> ProductStore::parseLimitAnswer(const QString& answer) {
    // Only trims and parses; the number is passed to runBatch without rounding to the count
    // format.
    return Decimal::parse(answer.trimmed());
}

WriteResult ProductStore::setLimit(LimitKind kind, BatchMode mode, const QString& answer,
                                   const QStringList& codes) {
    const std::optional<Decimal> n = parseLimitAnswer(answer);
    // A non-numeric answer, including the empty answer of a cancelled input box, returns before
    // anything is prepared.
    if (!n) return {false, Outcome::error(sptext::NotANumber), {}};
    if (kind == LimitKind::Upper)
        return runBatch(QStringLiteral("UPDATE ZLSPINFO SET SpHI=:num WHERE SPCODE IN ("),
                        QStringLiteral("update zlspinfo set SpHi=:num where spcode=:p2"), dec(*n), mode,
                        codes);
    return runBatch(QStringLiteral("UPDATE ZLSPINFO SET SpLOW=:num WHERE SPCODE IN ("),
                    QStringLiteral("update zlspinfo set SpLow=:num where spcode=:p2"), dec(*n), mode, codes);
}

WriteResult ProductStore::setClass(const QString& classText, BatchMode mode, const QStringList& codes) {
    // A blank class text returns a default WriteResult, so the window shows nothing and writes
    // nothing.
    if (classText.trimmed().isEmpty()) return {};
    const std::optional<int> id = classIdFromText(classText);
    // Unlike amountOf in productValues, an invalid class here is reported as an error Outcome
    // rather than thrown.
    if (!id) return {false, Outcome::error(QStringLiteral("修改失败。错误信息：无效的类别。")), {}};
    return runBatch(QStringLiteral("UPDATE ZLSPINFO SET ClassID=:num WHERE SPCODE IN ("),
                    QStringLiteral("update zlspinfo set ClassID=:num where spcode=:p2"), *id, mode, codes);
}

WriteResult ProductStore::generateImCodes(const QVector<QPair<QString, QString>>& rows) {
    // rows carries (code, name) pairs; the helper computes the IM codes, binds them to :p1 and the
    // codes to :p2.
    return masterdata::writeImCodes(m_dm.conn(),
                                    QStringLiteral("update zlspinfo set imcode=:p1 where spcode=:p2"), rows,
                                    sptext::NoProducts, QStringLiteral("生成拼音简码成功, 请刷新数据"));
}

// ------------------------------------------------------------------ edit dialog

void ProductStore::setAutoCode(bool on) {
    // Same pattern as setHideDisabled: ini file first, then the settings in memory.
    m_dm.ini().writeBool(sysset::SectionSys, sysset::AutoSpCode, on);
    m_dm.settings().autoSpCode = on;
}

bool ProductStore::autoCode() const {
    return m_dm.settings().autoSpCode;
}

QString ProductStore::freshCode() {
    // Draws the next code for the table's SpCode column with the "S" prefix; the header notes it
    // is empty when the rule fails.
    return m_dm.GetAutoCode(QStringLiteral("ZlSpInfo"), QStringLiteral("SpCode"), QStringLiteral("S"));
}

std::optional<ProductInput> ProductStore::loadForEdit(const QString& code) {
    const db::RowSet rs = db::Query::select(
        m_dm.conn(), QStringLiteral("SELECT * FROM ZLSPINFO WHERE SPCODE=:sCode"), {{"sCode", code}});
    // A missing row yields nullopt so the dialog can tell a deleted product from a loaded one.
    if (rs.rows.isEmpty()) return std::nullopt;
    auto text = [&](const char* col) { return rs.value(0, col).toString().trimmed(); };
    ProductInput in;
    in.code = text("SPCODE");
    in.barcode = text("SPSN");
    in.name = text("SPNAME");
    in.model = text("SPKG");
    in.brand = text("SPPINPAI");
    in.color = text("SPCOLOR");
    const QVariant cls = rs.value(0, "CLASSID");
    // A NULL class leaves classText empty, which checkInput then refuses before any save.
    if (!cls.isNull()) in.classText = m_dm.GetZlClassCodeAndName(QStringLiteral("ZlSpClass"), cls.toInt());
    in.unit = text("SPDW");
    // Shown as stored: the edit box's text is saved back, so a rounded text would cut the value.
    auto price = [&](const char* col) {
        // Uses the display format's places for the text; the full stored value is kept by the
        // comparison in update.
        return numberText(decOf(rs.value(0, col)), NumberKind::Price, placesOfFormat(m_dm.priceFormat()));
    };
    auto count = [&](const char* col) {
        return numberText(decOf(rs.value(0, col)), NumberKind::Quantity, placesOfFormat(m_dm.countFormat()));
    };
    in.inPrice = price("SPINPRICE");
    in.outPrice = price("SPOUTPRICE");
    in.upper = count("SPHI");
    in.lower = count("SPLOW");
    in.remark = text("SPNOTE");
    in.imCode = text("IMCODE");
    // A stored boolean is turned into one of the two state texts the dialog's state field accepts.
    in.state = rs.value(0, "SPSTATE").toBool() ? sptext::StateInUse : sptext::StateDisabled;
    return in;
}

// The first failing check is returned with the field to focus; later checks do not run.
InputCheck ProductStore::checkInput(ProductInput& in, bool adding) {
    if (in.code.trimmed().isEmpty())
        return InputCheck::refuse(QStringLiteral("商品编码不能为空。"), InputField::Code);
    if (in.name.trimmed().isEmpty())
        return InputCheck::refuse(QStringLiteral("商品名称不能为空。"), InputField::Name);
    if (in.classText.trimmed().isEmpty())
        return InputCheck::refuse(QStringLiteral("该商品所属类别不能为空。"), InputField::Class);
    if (in.state.trimmed().isEmpty())
        return InputCheck::refuse(QStringLiteral("使用状态不能为空。"), InputField::State);
    // Blank numeric fields are rewritten in place as zero in their display format, so amountOf
    // later reads them as 0 either way.
    const QString zeroPrice = Decimal().format(m_dm.priceFormat());
    const QString zeroCount = Decimal().format(m_dm.countFormat());
    for (QString* f : {&in.inPrice, &in.outPrice})
        if (f->trimmed().isEmpty()) *f = zeroPrice;
    for (QString* f : {&in.upper, &in.lower})
        if (f->trimmed().isEmpty()) *f = zeroCount;
    // Uniqueness of the code and the optional name and model rules apply only when adding. The
    // name and model tests depend on the sameSpName and sameSpKg settings, and a blank model is
    // never tested.
    if (adding) {
        if (m_dm.HaveValue(QStringLiteral("ZlSpInfo"), QStringLiteral("SpCode"), in.code))
            return InputCheck::refuse(
                QStringLiteral("注：商品编号具有唯一性，不能重复。系统已存在了相同的商品资料"
                               "编码，请重新录入。"),
                InputField::Code);
        if (m_dm.settings().sameSpName &&
            m_dm.HaveValue(QStringLiteral("ZlSpInfo"), QStringLiteral("SpName"), in.name))
            return InputCheck::refuse(QStringLiteral("已存在相同商品名称， 不能录入。"), InputField::Name);
        if (m_dm.settings().sameSpKg && !in.model.trimmed().isEmpty() &&
            m_dm.HaveValue(QStringLiteral("ZlSpInfo"), QStringLiteral("SpKg"), in.model))
            return InputCheck::refuse(QStringLiteral("已存在相同商品规格， 不能录入。"), InputField::Model);
        // The code length is tested only when adding, so an existing over-long code can still be
        // saved; changing the code goes through changeCode with its own refuse rule.
        if (in.code.trimmed().size() > ProductCodeMaxLength)
            return InputCheck::refuse(codeTooLong(), InputField::Code);
    }
    // Stock rows keep copies of these in 500 characters.
    const struct {
        const QString* text;
        const char* caption;
        InputField field;
    } copies[] = {
        {&in.name, "商品名称", InputField::Name},   {&in.model, "商品规格", InputField::Model},
        {&in.unit, "计量单位", InputField::Unit},   {&in.barcode, "条形码", InputField::Barcode},
        {&in.brand, "品牌名称", InputField::Brand}, {&in.color, "商品颜色", InputField::Color},
    };
    // Checked on the trimmed texts, so surrounding spaces do not count towards
    // ProductTextMaxLength.
    for (const auto& c : copies)
        if (c.text->trimmed().size() > ProductTextMaxLength)
            return InputCheck::refuse(QStringLiteral("%1不能超过%2个字符。")
                                          .arg(QString::fromUtf8(c.caption))
                                          .arg(ProductTextMaxLength),
                                      c.field);
    InputCheck ok;
    // Not a refusal: the window asks this question and saves only when the user agrees.
    if (in.state.trimmed() == sptext::StateDisabled)
        ok.question =
            QStringLiteral("是否真的要停用该商品资料？停用后将不能在业务单据中使用本商品资料，继续吗？");
    return ok;
}

WriteResult ProductStore::insert(const ProductInput& in, bool autoCode) {
    const QString sql = QStringLiteral(
        "INSERT INTO ZLSPINFO (SPCODE, SPSN, SPNAME, SPKG, SPPINPAI, SPCOLOR, SPDW, SPNOTE, IMCODE, "
        "CLASSID, "
        "SPOUTPRICE, SPINPRICE, SPHI, SPLOW, SPSTATE, INPUTDATE, LASTDATE, OPERMAN) VALUES (:sCode, "
        ":sSn, "
        ":sName, :sKg, :sPinPai, :sColor, :sDw, :sNote, :sIMCode, :iClass, :nOut, :nIn, :nHi, :nLow, "
        ":bState, :sTime, :sTime, :sOper)");
    QVariantMap values;
    // The first callback builds the value map before any code is drawn. The last callback may run
    // again with a new code, and only the sCode entry of the map is replaced each time.
    return masterdata::insertWithCode([&] { values = productValues(m_dm, in); }, autoCode, in.code,
                                      [this] { return freshCode(); },
                                      [&](const QString& code) {
                                          // An empty code here means freshCode failed, so the
                                          // insert is refused instead of writing a product with an
                                          // empty key.
                                          if (code.isEmpty())
                                              throw db::DbError(QStringLiteral("商品编码不能为空。"));
                                          if (code.size() > ProductCodeMaxLength)
                                              throw db::DbError(codeTooLong());
                                          values.insert(QStringLiteral("sCode"), code);
                                          db::Query q(m_dm.conn());
                                          q.exec(sql, values);
                                      });
}

WriteResult ProductStore::update(const QString& code, const ProductInput& in) {
    WriteResult r;
    try {
        QVariantMap values = productValues(m_dm, in);
        values.insert(QStringLiteral("sCode"), code);
        // A field that still reads the stored value exactly keeps it: opening and saving a product
        // must not cut a price or limit held with more places than the display format.
        values.insert(QStringLiteral("xOut"), dec(amountOf(in.outPrice, QString())));
        values.insert(QStringLiteral("xIn"), dec(amountOf(in.inPrice, QString())));
        values.insert(QStringLiteral("xHi"), dec(amountOf(in.upper, QString())));
        values.insert(QStringLiteral("xLow"), dec(amountOf(in.lower, QString())));
        // Both UPDATEs share this unit of work; any throw before commit leaves both tables
        // unchanged.
        db::UnitOfWork tr(m_dm.conn());
        int n = 0;
        {
            db::Query q(m_dm.conn());
            n = q.exec(
                QStringLiteral("UPDATE ZLSPINFO SET SPSN=:sSn, SPNAME=:sName, SPKG=:sKg, SPPINPAI=:sPinPai, "
                               "SPCOLOR=:sColor, SPDW=:sDw, SPNOTE=:sNote, IMCODE=:sIMCode, CLASSID=:iClass, "
                               "SPOUTPRICE=IIF(SPOUTPRICE=:xOut, SPOUTPRICE, :nOut), "
                               "SPINPRICE=IIF(SPINPRICE=:xIn, SPINPRICE, :nIn), "
                               "SPHI=IIF(SPHI=:xHi, SPHI, :nHi), SPLOW=IIF(SPLOW=:xLow, SPLOW, :nLow), "
                               "SPSTATE=:bState, "
                               "LASTDATE=:sTime, OPERMAN=:sOper WHERE SPCODE=:sCode"),
                values);
        }
        // Zero rows means another user deleted the product since it was loaded; throwing here also
        // keeps the stock update from running.
        if (n == 0) throw db::DbError(QStringLiteral("商品资料“%1”已不存在，请刷新后再修改。").arg(code));
        {
            db::Query q(m_dm.conn());
            // The stock rows' copies are taken from the same trimmed values just written to
            // ZLSPINFO, so both tables hold the same description.
            q.exec(QStringLiteral("UPDATE STOCKINFO SET SPNAME=:SPNAME, SPKG=:SPKG, SPDW=:SPDW, SPSN=:SPSN, "
                                  "SPPINPAI=:SPPINPAI,SPCOLOR=:SPCOLOR WHERE SPCODE=:SPCODE"),
                   {{"SPNAME", values["sName"]},
                    {"SPKG", values["sKg"]},
                    {"SPDW", values["sDw"]},
                    {"SPSN", values["sSn"]},
                    {"SPPINPAI", values["sPinPai"]},
                    {"SPCOLOR", values["sColor"]},
                    {"SPCODE", code}});
        }
        // Commits only after both statements succeed; r.code reports the unchanged code back to
        // the window.
        tr.commit();
        r.done = true;
        r.code = code;
    } catch (const db::DbError& e) {
        r.message = Outcome::warn(QStringLiteral("提示：") + e.message());
    }
    return r;
}

WriteResult ProductStore::changeCode(const QString& oldCode, const QString& answer) {
    masterdata::CodeChange change;
    change.table = QStringLiteral("ZlSpInfo");
    change.column = QStringLiteral("SpCode");
    // The tables whose SpCode column is renamed together with the product row.
    change.referencing = {QStringLiteral("BUSBILL_2"), QStringLiteral("DBBILL_2"), QStringLiteral("PDBILL_2"),
                          QStringLiteral("STOCKINFO")};
    change.missingText = QStringLiteral("商品资料“%1”已不存在。");
    change.doneText = QStringLiteral("编码修改成功，刷新商品资料窗口将会看到已修改的编码。");
    // Returning an empty string accepts the new code; any other text is the refusal shown to the
    // user.
    change.refuse = [](const QString& newCode) {
        return newCode.size() > ProductCodeMaxLength ? codeTooLong() : QString();
    };
    return masterdata::changeCode(m_dm, change, oldCode, answer);
}

} // namespace cl
