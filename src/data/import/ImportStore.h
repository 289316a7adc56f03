#pragma once
// Import of products, partners and employees from a worksheet, without widgets: which sheet
// column feeds which column of the master table (the mapping), the values the same for every row
// (class, state, sex), the check of the whole sheet before anything is written, and the write of
// all rows in one transaction.
//
// The import dialogs and the command line share everything here: the dialogs map by the user's
// choice in the combo boxes (named by their objectName), the command line by the sheet's
// headings, which are the column captions of the list pages (商品编码, 商品名称, 条形码 ...).
#include "data/UnitDm.h"
#include "data/import/SheetReader.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace cl::import {

enum class Target { Products, Partners, Employees };

enum class FieldType { Text, Price, Quantity, Date };

// One target column of the import.
struct FieldDef {
    QString key;         // objectName of the dialog's combo box ("cbbSpCode")
    QString label;       // label in the dialog ("商品编码")
    QString column;      // column of the master table ("SPCODE")
    QStringList headers; // sheet headings that map to it without asking: the list page's caption first
    FieldType type = FieldType::Text;
    int maxLength = 1000;
};

// The target columns of a kind, in the dialog's order; the code and the name come first.
const QVector<FieldDef>& fields(Target target);
// Caption of the dialog, the class table, the master table, and the texts of the failure.
QString dialogCaption(Target target);
QString classTable(Target target);
QString masterTable(Target target);

// Texts shown by the dialogs.
namespace text {
inline const QString Done = QStringLiteral("本次导入操作已完成。");
inline const QString StateInUse = QStringLiteral("启用");
inline const QString StateDisabled = QStringLiteral("停用");
inline const QString Employed = QStringLiteral("在职");
inline const QString Left = QStringLiteral("离职");
inline const QString FrameCaption = QStringLiteral("请选择与系统商品表对应的字段");
inline const QString NoClass = QStringLiteral("请选择本次导入的分类，如没有选择，请新建好对应的分类再导。");
inline const QString BlankCode =
    QStringLiteral("编码列有空值，不能导入，请打开EXCEL文件填写好编码列的内容。");
inline const QString Cancelled = QStringLiteral("导入已取消，没有导入任何数据。");
} // namespace text

// Sheet column of each target field (by FieldDef::key); a field that is absent is not mapped.
using Mapping = QHash<QString, int>;

// The values the same for every imported row.
struct Choices {
    int classId = 0; // 0: none chosen
    QString state;   // "启用"/"停用" (employees: "在职"/"离职"); empty: none chosen
    QString sex;     // employees only: "男性", "女性" or "未知"; empty: none chosen
};

// The first required choice that is missing, in the dialog's order: its warning and the key of
// the combo box to drop down (code, name, [sex,] state and class in each kind's order). An empty
// warning when everything is chosen.
struct ChoiceCheck {
    QString warning;
    QString key;
    bool ok() const { return warning.isEmpty(); }
};
ChoiceCheck checkChoices(Target target, const Mapping& mapping, const Choices& choices);

// Maps every field whose caption or label matches a sheet heading (blanks and case ignored).
Mapping mapByHeaders(Target target, const QStringList& columns);

// Which headings of the sheet an import uses (and for which field) and which it leaves out:
// "使用的列：商品编码→商品编码、条形码→商品条码\n忽略的列：F4、价格". When the code field is not
// mapped it says instead that the headings must stand in the first row, and lists that row.
QString headingsNote(Target target, const QStringList& columns, const Mapping& mapping);

// One refused cell: the row as the spreadsheet numbers it, the column's heading, the cell's text
// and why.
struct RowError {
    int sheetRow = 0;
    QString column;
    QString value;
    QString reason;
    // "第5行\t商品编码\t“”\t编码列有空值…" (tab-separated, so that a pasted list lands in columns).
    QString toText() const;
};

// The checked sheet: the parameter rows to insert (in the table's column order of insertSql())
// with the sheet row of each, the rows skipped because every mapped cell was empty, and the
// errors. Nothing may be written while errors is not empty.
struct Plan {
    Target target = Target::Products;
    QVector<QVector<QVariant>> rows;
    QVector<int> sheetRows;
    QStringList codes;
    int skipped = 0;
    QString headings; // headingsNote() of the check
    QVector<RowError> errors;
    bool ok() const { return errors.isEmpty(); }
    // The heading of the error list and one line per error.
    QString errorReport() const;
};

// The INSERT of a kind, with positional parameters in the order of Plan::rows.
QString insertSql(Target target);

// Checks the whole sheet: blank codes and names, numbers and dates that do not parse, texts longer
// than their columns, codes repeated in the sheet, codes that exist in the table already, cells
// that cannot be imported (error values, dates out of range, formulas without a result), and
// numbers of more than 15 significant digits in text columns (the spreadsheet has already lost
// their last digits: the column must be formatted as text). Rows
// whose mapped cells are all empty are skipped and counted. The choices must have passed
// checkChoices. Throws DbError when the table cannot be read.
Plan check(Tdm& dm, Target target, const sheet::Sheet& sheet, const Mapping& mapping, const Choices& choices);

// Called between parts of the write with the rows written and the total; false cancels.
using Progress = std::function<bool(int done, int total)>;

struct Result {
    bool done = false;      // committed
    bool cancelled = false; // the user cancelled; rolled back
    int imported = 0;
    int skipped = 0;
    QString message; // the final notice, or the failure text
};

// Writes a clean plan in one transaction (the prepared INSERT executed as an array), committing
// only when every row went in. A failure rolls everything back and names the row; a cancel
// rolls back. Success: "本次导入操作已完成。", a second line with the numbers and the plan's
// headings note.
Result run(Tdm& dm, const Plan& plan, const Progress& progress = {});

// The failure prefix of a kind ("导入商品资料失败：").
QString failureText(Target target);

} // namespace cl::import
