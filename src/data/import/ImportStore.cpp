/*
 * Defines the spreadsheet fields that can be imported as products, partners or employees, and
 * turns a read sheet into rows for a single insert statement per target. mapByHeaders() guesses a
 * column for each field from the first-row titles, checkChoices() demands the code and name
 * columns and the form's choices, check() validates every row into a Plan, and run() inserts the
 * Plan in one transaction. fields(), insertSql() and paramsOf() must stay in step: field 0 is the
 * code, field 1 is the name, and paramsOf() lists the statement's placeholders in order. A plan
 * with any error carries no rows, so an import writes every row or none.
 */
#include "data/import/ImportStore.h"

#include "core/Common.h"
#include "core/Decimal.h"
#include "core/IMCode.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <cmath>

namespace cl::import {
namespace {

// Builds a text field. Only check() reads maxLength, and only for FieldType::Text.
FieldDef textField(const char* key, const QString& label, const char* column, QStringList headers,
                   int maxLength) {
    FieldDef f;
    f.key = QLatin1String(key);
    f.label = label;
    f.column = QLatin1String(column);
    f.headers = std::move(headers);
    f.maxLength = maxLength;
    return f;
}

// A non-text field keeps maxLength 0, which nothing reads for its type.
FieldDef typed(const char* key, const QString& label, const char* column, QStringList headers,
               FieldType type) {
    FieldDef f = textField(key, label, column, std::move(headers), 0);
    f.type = type;
    return f;
}

// Product codes are short keys (stock rows keep them); the descriptive texts are copied into
// stock rows of 500 characters.
constexpr int CodeMax = 50;
constexpr int ProductText = 500;
constexpr int Text1000 = 1000;

// This message is used when field 1, the name, is blank.
QString nameBlankText(Target target) {
    switch (target) {
    case Target::Products:
        return QStringLiteral("EXCEL文件中的商品名称字段为空，不能导入。请填好EXCEL列。");
    case Target::Partners:
        return QStringLiteral("EXCEL文件中的客户名称列为空，不能导入。请填好EXCEL的客户名称列。");
    case Target::Employees:
        return QStringLiteral("EXCEL文件中的姓名字段为空，不能导入。请填好EXCEL列。");
    }
    return {};
}

// A number cell or text that is a plain decimal ("12.5", "-3"); thousands separators, currency
// signs and units are refused so that "1,200" or "12元" never import as something else.
std::optional<Decimal> numberOf(const sheet::Cell& cell, QString& why) {
    // Date, date-time and boolean cells are refused even though their text might look numeric.
    if (cell.type == sheet::Cell::Date || cell.type == sheet::Cell::DateTime ||
        cell.type == sheet::Cell::Bool) {
        why = QStringLiteral("不是数值");
        return std::nullopt;
    }
    const QString t = sheet::cellText(cell).trimmed();
    // The text of a finite number cell is always a plain decimal; other cells are matched.
    const bool fromNumber = cell.type == sheet::Cell::Number && std::isfinite(cell.number);
    // The text must be a plain decimal with an optional exponent: "12.5", "-3" and "1.5e3" pass,
    // while "1,200" and "12元" fail.
    static const QRegularExpression plain(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!fromNumber && !plain.match(t).hasMatch()) {
        why = QStringLiteral("不是合法的数值");
        return std::nullopt;
    }
    // Decimal::parse is tried first. Only when it fails on text with an exponent is the text read
    // as a double and rewritten with 4 places ("1.5e3" becomes "1500.0000"). Text that still fails
    // to parse is reported as out of range.
    std::optional<Decimal> d = Decimal::parse(t);
    if (!d && t.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (ok) d = Decimal::parse(QString::number(v, 'f', 4));
    }
    if (!d) why = QStringLiteral("数值超出范围");
    return d;
}

// Whether a number has more significant digits than a spreadsheet keeps (15): a long code or
// barcode typed into a number cell, whose last digits are already lost.
bool beyondFifteenDigits(double v) {
    // Values of 1e15 or more are flagged without counting digits. Otherwise the shortest
    // round-trip mantissa is counted without its sign and point: 12.5 gives "1.25e+01", which is 3
    // digits, and 0.1234567890123456 gives 16 digits, which is flagged.
    if (!std::isfinite(v)) return false;
    if (std::fabs(v) >= 1e15) return true;
    QString digits = QString::number(v, 'e', QLocale::FloatingPointShortest);
    digits = digits.left(digits.indexOf(QLatin1Char('e')));
    digits.remove(QLatin1Char('-'));
    digits.remove(QLatin1Char('.'));
    return digits.size() > 15;
}

std::optional<QDate> dateOf(const sheet::Cell& cell) {
    // Date cells give their date. Only text cells are parsed, so a number cell holding yyyyMMdd
    // digits is refused.
    if (cell.type == sheet::Cell::Date || cell.type == sheet::Cell::DateTime) return cell.when.date();
    if (cell.type != sheet::Cell::Text) return std::nullopt;
    QString t = cell.text.trimmed();
    const int space = t.indexOf(QLatin1Char(' '));
    // Anything after the first space, such as a time, is dropped. The formats are tried in order
    // and the first valid date wins.
    if (space > 0) t = t.left(space);
    for (const char* f : {"yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "yyyy年M月d日", "yyyyMMdd"}) {
        const QDate d = QDate::fromString(t, QString::fromUtf8(f));
        if (d.isValid()) return d;
    }
    return std::nullopt;
}

QVariant dec(Decimal d) {
    return QVariant::fromValue(d);
}

} // namespace

// The tables are built once. Within each one, headers are tried before the label when columns are
// matched. The keys are what mappings, checkChoices() and paramsOf() look fields up by.
const QVector<FieldDef>& fields(Target target) {
    static const QVector<FieldDef> products{
        textField("cbbSpCode", QStringLiteral("商品编码"), "SPCODE", {QStringLiteral("商品编码")}, CodeMax),
        textField("cbbSpName", QStringLiteral("商品名称"), "SPNAME", {QStringLiteral("商品名称")},
                  ProductText),
        textField("cbbSpSn", QStringLiteral("商品条码"), "SPSN",
                  {QStringLiteral("条形码"), QStringLiteral("商品条码")}, ProductText),
        textField("cbbSpKg", QStringLiteral("规格型号"), "SPKG", {QStringLiteral("规格型号")}, ProductText),
        textField("cbbSpDw", QStringLiteral("计量单位"), "SPDW", {QStringLiteral("计量单位")}, ProductText),
        typed("cbbSpOutPrice", QStringLiteral("送货单价"), "SPOUTPRICE",
              {QStringLiteral("预设出库价"), QStringLiteral("送货单价")}, FieldType::Price),
        textField("cbbSpNote", QStringLiteral("备注"), "SPNOTE",
                  {QStringLiteral("备注说明"), QStringLiteral("备注")}, Text1000),
        textField("cbbPinPai", QStringLiteral("品牌"), "SPPINPAI",
                  {QStringLiteral("品牌名称"), QStringLiteral("品牌")}, ProductText),
        textField("cbbColor", QStringLiteral("颜色"), "SPCOLOR",
                  {QStringLiteral("商品颜色"), QStringLiteral("颜色")}, ProductText),
        typed("cbbSpInPrice", QStringLiteral("成本单价"), "SPINPRICE",
              {QStringLiteral("预设入库价"), QStringLiteral("成本单价")}, FieldType::Price),
        typed("cbbHI", QStringLiteral("库存上限"), "SPHI", {QStringLiteral("库存上限")}, FieldType::Quantity),
        typed("cbbLOW", QStringLiteral("库存下限"), "SPLOW", {QStringLiteral("库存下限")},
              FieldType::Quantity),
    };
    static const QVector<FieldDef> partners{
        textField("cbbCode", QStringLiteral("客户编码"), "CUSCODE",
                  {QStringLiteral("编码"), QStringLiteral("客户编码")}, CodeMax),
        textField("cbbName", QStringLiteral("客户名称"), "CUSNAME",
                  {QStringLiteral("名称"), QStringLiteral("客户名称")}, Text1000),
        textField("cbbMan", QStringLiteral("联系人"), "CUSMAN", {QStringLiteral("联系人")}, Text1000),
        textField("cbbPhone", QStringLiteral("联系电话"), "CUSPHONE", {QStringLiteral("联系电话")}, Text1000),
        textField("cbbAddr", QStringLiteral("联系地址"), "CUSADDR", {QStringLiteral("联系地址")}, Text1000),
        textField("cbbEmail", QStringLiteral("电子邮箱"), "CUSEMAIL", {QStringLiteral("电子邮箱")}, Text1000),
        textField("cbbFax", QStringLiteral("传真"), "CUSFAX",
                  {QStringLiteral("传真号码"), QStringLiteral("传真")}, Text1000),
        textField("cbbURL", QStringLiteral("网址"), "CUSURL",
                  {QStringLiteral("公司网址"), QStringLiteral("网址")}, Text1000),
        textField("cbbBank", QStringLiteral("开户行"), "CUSBANK",
                  {QStringLiteral("开户行名称"), QStringLiteral("开户行")}, Text1000),
        textField("cbbTax", QStringLiteral("税号"), "CUSTAXNO", {QStringLiteral("税号")}, Text1000),
        textField("cbbBankNo", QStringLiteral("帐号"), "CUSACCNO",
                  {QStringLiteral("开户账号"), QStringLiteral("帐号")}, Text1000),
        textField("cbbNote", QStringLiteral("备注"), "CUSNOTE",
                  {QStringLiteral("备注说明"), QStringLiteral("备注")}, Text1000),
    };
    static const QVector<FieldDef> employees{
        textField("cbbCode", QStringLiteral("工号"), "EMPCODE", {QStringLiteral("工号")}, CodeMax),
        textField("cbbName", QStringLiteral("姓名"), "EMPNAME", {QStringLiteral("姓名")}, Text1000),
        textField("cbbPhone", QStringLiteral("联系电话"), "EMPPHONE", {QStringLiteral("联系电话")}, Text1000),
        textField("cbbAddr", QStringLiteral("联系地址"), "EMPADDR", {QStringLiteral("联系地址")}, Text1000),
        typed("cbbDate", QStringLiteral("入职日期"), "EMPINDATE", {QStringLiteral("入职日期")},
              FieldType::Date),
        textField("cbbNote", QStringLiteral("备注"), "EMPNOTE",
                  {QStringLiteral("备注说明"), QStringLiteral("备注")}, Text1000),
    };
    switch (target) {
    case Target::Products:
        return products;
    case Target::Partners:
        return partners;
    case Target::Employees:
        return employees;
    }
    // This return is reached only for a value outside the enum.
    return products;
}

QString dialogCaption(Target target) {
    switch (target) {
    case Target::Products:
        return QStringLiteral("商品资料导入");
    case Target::Partners:
        return QStringLiteral("往来单位EXCEL文件导入");
    case Target::Employees:
        return QStringLiteral("职员信息EXCEL文件导入");
    }
    return {};
}

QString classTable(Target target) {
    switch (target) {
    case Target::Products:
        return QStringLiteral("ZlSpClass");
    case Target::Partners:
        return QStringLiteral("ZlCustomClass");
    case Target::Employees:
        return QStringLiteral("ZlEmployeeClass");
    }
    return {};
}

QString masterTable(Target target) {
    switch (target) {
    case Target::Products:
        return QStringLiteral("ZLSPINFO");
    case Target::Partners:
        return QStringLiteral("ZLCUSTOM");
    case Target::Employees:
        return QStringLiteral("ZLEMPLOYEE");
    }
    return {};
}

QString failureText(Target target) {
    switch (target) {
    case Target::Products:
        return QStringLiteral("导入商品资料失败：");
    case Target::Partners:
        return QStringLiteral("导客户资料失败：");
    case Target::Employees:
        return QStringLiteral("导入职员信息失败：");
    }
    return {};
}

// The checks run in a fixed order per target, and the first failure is returned with its message
// and the key it concerns. When every check passes, an empty ChoiceCheck is returned. Partners
// check state before class, while products and employees check class first.
ChoiceCheck checkChoices(Target target, const Mapping& mapping, const Choices& c) {
    const QString code = fields(target)[0].key;
    const QString name = fields(target)[1].key;
    // A key missing from the mapping counts as unmapped, and so does one mapped to a negative
    // column.
    const auto mapped = [&](const QString& key) { return mapping.value(key, -1) >= 0; };
    const ChoiceCheck noClass{text::NoClass,
                              QStringLiteral("cbb%1Class").arg(target == Target::Products ? "Sp" : "")};
    switch (target) {
    case Target::Products:
        if (!mapped(code)) return {QStringLiteral("请选择商品编码对应的EXCEL列。"), code};
        if (!mapped(name)) return {QStringLiteral("请选择商品名称对应的EXCEL列。"), name};
        if (c.classId <= 0) return noClass;
        if (c.state.isEmpty())
            return {QStringLiteral("请选择商品的使用状态。"), QStringLiteral("cbbSpState")};
        return {};
    case Target::Partners:
        if (!mapped(code)) return {QStringLiteral("请选择客户编码对应的EXCEL列。"), code};
        if (!mapped(name)) return {QStringLiteral("请选择客户名称对应的EXCEL列。"), name};
        if (c.state.isEmpty()) return {QStringLiteral("请选择使用状态。"), QStringLiteral("cbbState")};
        if (c.classId <= 0) return noClass;
        return {};
    case Target::Employees:
        if (!mapped(code)) return {QStringLiteral("请选择工号对应的EXCEL列。"), code};
        if (!mapped(name)) return {QStringLiteral("请选择姓名对应的EXCEL列。"), name};
        if (c.sex.isEmpty()) return {QStringLiteral("请选择性别对应的EXCEL列。"), QStringLiteral("cbbSex")};
        if (c.state.isEmpty()) return {QStringLiteral("请选择职员的在职状态。"), QStringLiteral("cbbState")};
        if (c.classId <= 0) return noClass;
        return {};
    }
    return {};
}

// For each field the alternative headers are tried first and the label last. The first name that
// equals some trimmed column title, ignoring case, wins, and within a name the leftmost column
// wins. A field with no match stays out of the map.
Mapping mapByHeaders(Target target, const QStringList& columns) {
    Mapping m;
    for (const FieldDef& f : fields(target)) {
        QStringList names = f.headers;
        names << f.label;
        for (const QString& n : names) {
            int found = -1;
            for (int c = 0; c < columns.size() && found < 0; ++c)
                if (columns[c].trimmed().compare(n, Qt::CaseInsensitive) == 0) found = c;
            if (found >= 0) {
                m.insert(f.key, found);
                break;
            }
        }
    }
    return m;
}

QString headingsNote(Target target, const QStringList& columns, const Mapping& mapping) {
    const QVector<FieldDef>& defs = fields(target);
    const int codeColumn = mapping.value(defs[0].key, -1);
    // Without a mapped code column, the note explains the expected sheet layout and lists the
    // titles found in the first row.
    if (codeColumn < 0 || codeColumn >= columns.size())
        return QStringLiteral("没有找到“%1”列：列标题必须写在工作表的第一行（只用一行标题，不要合并单元格），"
                              "数据从第二行开始。第一行的标题是：%2")
            .arg(defs[0].headers.value(0, defs[0].label),
                 columns.isEmpty() ? QStringLiteral("（空）") : columns.join(QStringLiteral("、")));
    QStringList used;
    QVector<bool> taken(columns.size());
    for (const FieldDef& f : defs) {
        const int c = mapping.value(f.key, -1);
        if (c < 0 || c >= columns.size()) continue;
        taken[c] = true;
        // A column whose title differs from the field's label is shown with an arrow, for example
        // "条形码→商品条码". Columns no field took are listed as ignored.
        used << (columns[c] == f.label ? columns[c] : columns[c] + QStringLiteral("→") + f.label);
    }
    QStringList ignored;
    for (int c = 0; c < columns.size(); ++c)
        if (!taken[c]) ignored << columns[c];
    QString note = QStringLiteral("使用的列：") + used.join(QStringLiteral("、"));
    if (!ignored.isEmpty()) note += QStringLiteral("\n忽略的列：") + ignored.join(QStringLiteral("、"));
    return note;
}

QString RowError::toText() const {
    // Produces one tab-separated line: the sheet row, the column title, the quoted value and the
    // reason.
    return QStringLiteral("第%1行\t%2\t“%3”\t%4").arg(sheetRow).arg(column, value, reason);
}

QString Plan::errorReport() const {
    QStringList lines;
    lines << QStringLiteral("EXCEL文件中有%1处错误，没有导入任何数据。请改正后再导入：").arg(errors.size());
    for (const RowError& e : errors)
        lines << e.toText();
    return lines.join(QLatin1Char('\n'));
}

// The placeholder order must match paramsOf(target) one for one: 18 for products, 20 for partners
// and 13 for employees.
QString insertSql(Target target) {
    switch (target) {
    case Target::Products:
        return QStringLiteral(
            "insert into zlspinfo(spcode, spname, sppinpai, spcolor, spkg, spsn, classid, spdw, spinprice, "
            "spoutprice, spnote, inputdate, lastdate, operman, spstate, splow, sphi, imcode) "
            "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    case Target::Partners:
        return QStringLiteral(
            "insert into zlcustom(cuscode, cusname, cusaddr, cusphone, cusemail, cusurl, cusfax, cusnote, "
            "cusbank, cusaccno, custaxno, cusstate, inputdate, lastdate, operman, ysmoney, yfmoney, classid, "
            "cusman, imcode) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    case Target::Employees:
        return QStringLiteral(
            "insert into zlemployee(empcode, empname, empsex, empphone, empaddr, empindate, empnote, "
            "empstate, operman, inputdate, lastdate, classid, imcode) values(?,?,?,?,?,?,?,?,?,?,?,?,?)");
    }
    return {};
}

namespace {

// One parameter of insertSql(): a field's value (by its index in fields()) or a value the same
// for every row.
struct Param {
    // Text, Number and Date take a row's checked value by field index. ImCode is derived from a
    // field. Every other kind gives the same value for each row.
    enum Kind { Text, Number, Date, Class, Stamp, Oper, State, Sex, Zero, ImCode };
    Kind kind;
    int field = -1;
};

// The parameters of insertSql(target), in order.
QVector<Param> paramsOf(Target target) {
    const QVector<FieldDef>& defs = fields(target);
    // Looks up a field index by key. An unknown key trips the assertion in debug builds.
    const auto f = [&](Param::Kind kind, const char* key) {
        for (int i = 0; i < defs.size(); ++i)
            if (defs[i].key == QLatin1String(key)) return Param{kind, i};
        Q_ASSERT_X(false, "paramsOf", key);
        return Param{kind, -1};
    };
    const auto t = [&](const char* key) { return f(Param::Text, key); };
    const auto n = [&](const char* key) { return f(Param::Number, key); };
    // `im` reads field 1, so the derived code is computed from the name, not from the code.
    const Param code{Param::Text, 0}, name{Param::Text, 1}, cls{Param::Class}, stamp{Param::Stamp},
        oper{Param::Oper}, state{Param::State}, im{Param::ImCode, 1};
    switch (target) {
    case Target::Products:
        return {code,
                name,
                t("cbbPinPai"),
                t("cbbColor"),
                t("cbbSpKg"),
                t("cbbSpSn"),
                cls,
                t("cbbSpDw"),
                n("cbbSpInPrice"),
                n("cbbSpOutPrice"),
                t("cbbSpNote"),
                stamp,
                stamp,
                oper,
                state,
                n("cbbLOW"),
                n("cbbHI"),
                im};
    case Target::Partners:
        return {code,          name,          t("cbbAddr"), t("cbbPhone"), t("cbbEmail"),
                t("cbbURL"),   t("cbbFax"),   t("cbbNote"), t("cbbBank"),  t("cbbBankNo"),
                t("cbbTax"),   state,         stamp,        stamp,         oper,
                {Param::Zero}, {Param::Zero}, cls,          t("cbbMan"),   im};
    case Target::Employees:
        return {code,
                name,
                {Param::Sex},
                t("cbbPhone"),
                t("cbbAddr"),
                f(Param::Date, "cbbDate"),
                t("cbbNote"),
                state,
                oper,
                stamp,
                stamp,
                cls,
                im};
    }
    return {};
}

} // namespace

// All errors in the sheet are gathered rather than stopping at the first one. Parameters are built
// only while no error has been found yet, and every row is dropped at the end if any error exists.
Plan check(Tdm& dm, Target target, const sheet::Sheet& sheet, const Mapping& mapping,
           const Choices& choices) {
    Plan plan;
    plan.target = target;
    plan.headings = headingsNote(target, sheet.columns, mapping);
    const QVector<FieldDef>& defs = fields(target);
    // Codes already in the table.
    QSet<QString> existing;
    {
        const QString codeColumn = defs[0].column;
        db::Query q(dm.conn());
        q.exec(QStringLiteral("SELECT %1 FROM %2").arg(codeColumn, masterTable(target)));
        while (q.next())
            existing.insert(q.value(0).toString().trimmed());
        q.close();
    }
    QHash<QString, int> seen; // code → sheet row of its first occurrence
    // Numbers are rounded to the places of the program's price and count formats. A negative place
    // count is clamped to 0.
    const int pricePlaces = qMax(0, Decimal::formatPlaces(dm.priceFormat()));
    const int countPlaces = qMax(0, Decimal::formatPlaces(dm.countFormat()));
    // One timestamp and one "today" serve the whole import, so every row gets the same input and
    // last dates.
    const QString stamp = nowStamp();
    const QDate today = QDate::currentDate();
    const QString oper = dm.userName;

    struct Mapped {
        const FieldDef* def;
        int field; // index in defs
        int column;
    };
    QVector<Mapped> mapped;
    for (int i = 0; i < defs.size(); ++i) {
        const int c = mapping.value(defs[i].key, -1);
        // Only fields mapped to a column that exists in the sheet are checked. Fields left out
        // keep an invalid value, which the parameters below turn into a default.
        if (c >= 0 && c < sheet.columns.size()) mapped.push_back({&defs[i], i, c});
    }
    const QVector<Param> params = paramsOf(target);
    // State is true only for the in-use or employed choice; any other choice stores false.
    const bool state = choices.state == text::StateInUse || choices.state == text::Employed;
    const QVariant zero = dec(Decimal());
    // This empty string is not null, so an empty text is bound as an empty value rather than as
    // NULL.
    const QString emptyText = QStringLiteral("");
    QVector<QVariant> v(defs.size());
    seen.reserve(sheet.rows.size());
    plan.rows.reserve(sheet.rows.size());
    plan.sheetRows.reserve(sheet.rows.size());
    plan.codes.reserve(sheet.rows.size());

    for (int r = 0; r < sheet.rows.size(); ++r) {
        const sheet::Row& row = sheet.rows[r];
        const int sheetRow = sheet::Sheet::sheetRow(r);
        // A row whose mapped cells are all empty is counted as skipped, not as an error. Cells in
        // unmapped columns play no part in this test.
        bool allEmpty = true;
        for (const Mapped& m : mapped)
            if (!row[m.column].isEmpty()) allEmpty = false;
        if (allEmpty) {
            ++plan.skipped;
            continue;
        }
        // The row's checked values by field index; an invalid QVariant where a cell gave none.
        std::fill(v.begin(), v.end(), QVariant());
        bool rowOk = true;
        const auto refuse = [&](const Mapped& m, const QString& value, const QString& reason) {
            plan.errors.push_back({sheetRow, sheet.columns[m.column], value, reason});
            rowOk = false;
        };
        for (const Mapped& m : mapped) {
            const sheet::Cell& cell = row[m.column];
            const QString shown = sheet::cellText(cell);
            // Error cells are refused whatever type their field has.
            if (cell.type == sheet::Cell::Error) {
                refuse(m, shown, sheet::problemText(cell.problem));
                continue;
            }
            switch (m.def->type) {
            case FieldType::Text: {
                const QString t = shown.trimmed();
                // A long code or barcode typed as a number has already lost digits, so it is
                // refused rather than stored in its rounded form.
                if (cell.type == sheet::Cell::Number && beyondFifteenDigits(cell.number))
                    refuse(m, t,
                           QStringLiteral("数字超过15位有效数字，EXCEL已丢失末尾的数字，请将该列设置为文本格式后"
                                          "重新输入"));
                else if (m.field == 0 && t.isEmpty())
                    refuse(m, shown, text::BlankCode);
                else if (m.field == 1 && t.isEmpty())
                    refuse(m, shown, nameBlankText(target));
                else if (t.size() > m.def->maxLength)
                    refuse(m, t.left(40) + QStringLiteral("…"),
                           QStringLiteral("超过%1个字符").arg(m.def->maxLength));
                else
                    v[m.field] = t;
                break;
            }
            case FieldType::Price:
            case FieldType::Quantity: {
                // An empty number or date cell leaves the value invalid, so it later becomes zero
                // or today.
                if (cell.isEmpty()) break;
                QString why;
                const std::optional<Decimal> d = numberOf(cell, why);
                if (!d) {
                    refuse(m, shown, why);
                    break;
                }
                try {
                    // Rounding can throw DecimalError, which is reported for the cell as out of
                    // range.
                    v[m.field] = dec(d->rounded(m.def->type == FieldType::Price ? pricePlaces : countPlaces));
                } catch (const DecimalError&) {
                    refuse(m, shown, QStringLiteral("数值超出范围"));
                }
                break;
            }
            case FieldType::Date: {
                if (cell.isEmpty()) break;
                const std::optional<QDate> d = dateOf(cell);
                if (!d)
                    refuse(m, shown, QStringLiteral("不是合法的日期"));
                else
                    v[m.field] = *d;
                break;
            }
            }
        }
        // The duplicate check runs even for a row already refused. The second occurrence of a code
        // names the row of the first, and a code that is both repeated and already stored gets two
        // errors.
        const QString code = v[0].toString();
        if (!code.isEmpty()) {
            // A non-empty code means field 0 is mapped, and field 0 is then the first mapped
            // entry.
            const Mapped& cm = mapped.front();
            const auto first = seen.constFind(code);
            if (first != seen.constEnd())
                refuse(cm, code, QStringLiteral("编码与第%1行重复").arg(first.value()));
            else
                seen.insert(code, sheetRow);
            if (existing.contains(code)) refuse(cm, code, QStringLiteral("系统已存在相同的编码"));
        }
        // Once any error exists, later rows are still checked for the report, but no parameters
        // are built for them.
        if (!rowOk || !plan.errors.isEmpty()) continue;

        QVector<QVariant> p;
        p.reserve(params.size());
        for (const Param& a : params) {
            switch (a.kind) {
            case Param::Text: {
                // Unmapped and empty cells give the empty text, never NULL.
                const QString t = v[a.field].toString();
                p.push_back(t.isNull() ? emptyText : t);
                break;
            }
            case Param::Number:
                // An unmapped or empty number is bound as zero, and an unmapped or empty date as
                // today.
                p.push_back(v[a.field].isValid() ? v[a.field] : zero);
                break;
            case Param::Date:
                p.push_back(v[a.field].isValid() ? v[a.field] : QVariant(today));
                break;
            case Param::Class:
                p.push_back(choices.classId);
                break;
            case Param::Stamp:
                p.push_back(stamp);
                break;
            case Param::Oper:
                p.push_back(oper);
                break;
            case Param::State:
                p.push_back(state);
                break;
            case Param::Sex:
                p.push_back(choices.sex);
                break;
            case Param::Zero:
                p.push_back(zero);
                break;
            case Param::ImCode:
                // The derived code comes from the name's text, field 1.
                p.push_back(imCodeOf(v[a.field].toString()));
                break;
            }
        }
        plan.rows.push_back(std::move(p));
        plan.sheetRows.push_back(sheetRow);
        plan.codes.push_back(code);
    }
    // Any error empties the plan, so run() never inserts part of a sheet.
    if (!plan.errors.isEmpty()) {
        plan.rows.clear();
        plan.sheetRows.clear();
        plan.codes.clear();
    }
    return plan;
}

// Inserts in parts of 500 rows within one transaction. progress is called before each part with
// the rows done so far, and once more with the total before the commit. A false return rolls
// everything back.
Result run(Tdm& dm, const Plan& plan, const Progress& progress) {
    Result res;
    res.skipped = plan.skipped;
    if (!plan.ok()) {
        res.message = plan.errorReport();
        return res;
    }
    // Parts of the one array execution, so that the progress window can paint and cancel.
    constexpr int Part = 500;
    const int total = plan.rows.size();
    int first = 0;
    try {
        db::UnitOfWork tr(dm.conn());
        db::Query q(dm.conn());
        q.prepare(insertSql(plan.target));
        for (; first < total; first += Part) {
            if (progress && !progress(first, total)) {
                tr.rollback();
                res.cancelled = true;
                res.message = text::Cancelled;
                return res;
            }
            const int n = qMin(Part, total - first);
            q.execBatch(plan.rows.mid(first, n));
        }
        if (progress && !progress(total, total)) {
            tr.rollback();
            res.cancelled = true;
            res.message = text::Cancelled;
            return res;
        }
        tr.commit();
    } catch (const db::DbError& e) {
        // Name the row: the key value Firebird reports, else the part that failed.
        QString where;
        // The pattern captures the quoted value after "= '" at the end of a line of the message
        // and looks it up among the plan's codes to name a sheet row.
        static const QRegularExpression keyValue(QStringLiteral("= '(.*)'\\)?\\s*$"),
                                                 QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = keyValue.match(e.message());
        const int at = m.hasMatch() ? plan.codes.indexOf(m.captured(1)) : -1;
        if (at >= 0)
            where = QStringLiteral("（EXCEL第%1行，编码“%2”）").arg(plan.sheetRows[at]).arg(plan.codes[at]);
        else if (first < total)
            where = QStringLiteral("（EXCEL第%1至%2行之间）")
                        .arg(plan.sheetRows[first])
                        .arg(plan.sheetRows[qMin(total, first + Part) - 1]);
        res.message = failureText(plan.target) + e.message() + where;
        return res;
    } catch (const DecimalError& e) {
        // DecimalError names no row.
        res.message = failureText(plan.target) + e.message();
        return res;
    }
    res.done = true;
    res.imported = total;
    // The success message counts the inserted rows and the skipped empty ones, and then adds the
    // note on which columns were used.
    res.message = text::Done + QLatin1Char('\n') +
                  QStringLiteral("共导入%1条记录，跳过%2个空行。").arg(total).arg(plan.skipped);
    if (!plan.headings.isEmpty()) res.message += QLatin1Char('\n') + plan.headings;
    return res;
}

} // namespace cl::import
