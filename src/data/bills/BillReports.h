#pragma once
// Printing a stored bill, without widgets: the report data of a bill (header as "主表", lines as
// "从表", the standard variables), the templates of the bill kinds, template lookup, PDF output
// and the printed flag. The preview window (app/printing/PrintService.h) and chenglan-admin build
// on this.
//
// Default templates are seeded lazily: the first time a bill kind is printed and the account set
// holds no template of that kind at all (hidden ones count), its default template is added. So
// account sets made before printing existed get templates too, and an operator who deleted every
// template of a kind gets the default back instead of a dead print button.
#include "core/Decimal.h"
#include "core/NumberText.h"
#include "core/StockRule.h"
#include "data/UnitDm.h"
#include "report/ReportData.h"
#include "report/ReportLayout.h"
#include "report/ReportModel.h"

#include <QString>

namespace cl::printing {

// The report kind (Reports.TYPE) of a bill kind.
int reportKindOf(BillKind kind);

// The template the program ships for a bill's report kind (0, 12, 19, 20).
report::ReportTemplate defaultBillTemplate(BillKind kind);

// Adds the default template of the bill kind when the account set has none of that kind; the
// name is the template's own, or with " (默认)" appended when another kind already uses it. An
// earlier version's default still unchanged is renewed instead (data/sets/DefaultReports.h).
// Returns true when a template was added or renewed.
bool ensureDefaultTemplate(db::Connection& conn, BillKind kind);

// The places of prices, quantities and amounts the session shows, for the report data.
NumberPlaces numberPlaces(const Tdm& dm);

// The company details as the report variables take them (CompanyName, CompanyAddr, ...).
QMap<QString, QString> companyFields(const CompanyInfo& company);

// The report data of a stored bill; false when the bill is not there.
bool billReportData(Tdm& dm, const CompanyInfo& company, BillKind kind, const QString& billCode,
                    report::ReportData* data);

// The template of a kind by name, or its first visible one when `name` is empty (after seeding
// the default). False with *error ("错误信息：..." for a damaged template).
bool loadKindTemplate(db::Connection& conn, BillKind kind, const QString& name, report::ReportTemplate* out,
                      QString* error);

// Lays a stored bill out with a template of its kind (first visible one when `templateName` is
// empty). False with *error: the bill missing, no template, a damaged template, an expression
// that fails ("错误信息：从表没有字段“X”"; *layout holds the pages with the error texts then).
bool layoutBill(Tdm& dm, const CompanyInfo& company, BillKind kind, const QString& billCode,
                const QString& templateName, report::Layout* layout, QString* error);

// Sets the printed flag on that bill, by its number. Errors are ignored (the print happened).
void markPrinted(Tdm& dm, BillKind kind, const QString& billCode);

inline const QString BillMissingText = QStringLiteral("单据不存在，原因：没保存或已被删除。");
inline const QString NoTemplateText = QStringLiteral("没有报表记录");

} // namespace cl::printing
