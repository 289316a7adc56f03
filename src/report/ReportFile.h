#pragma once
// Template files: the engine's own text format, stored whole in the database and exchanged as
// files with the extension ".clrpt".
//
// The format is UTF-8 JSON:
//   {
//     "format": "chenglan-report",          required, exactly this
//     "version": 1,                         required; files of a later version are refused
//     "name": "出库单",
//     "page": { "width": 210, "height": 297, "landscape": false,            millimetres
//               "margins": { "left": 10, "top": 10, "right": 10, "bottom": 10 } },
//     "bands": [
//       { "type": "pageHeader",    reportTitle pageHeader masterData detailHeader groupHeader
//                                  detailData groupFooter detailFooter summary pageFooter
//         "height": 30,
//         "group": "[从表.SPTYPE]",  groupHeader / groupFooter only
//         "objects": [
//           { "kind": "text",        text line rect image barcode
//             "name": "title", "x": 0, "y": 0, "width": 190, "height": 8,
//             "text": "[CompanyName]出库单",
//             "font": { "family": "", "size": 16, "bold": true, "italic": false },
//             "align": "center",     left center right
//             "wrap": false,
//             "frame": "ltrb",       any of l t r b: the sides that get a line
//             "lineWidth": 0.2,      millimetres
//             "image": "<base64>" }  image objects only
//         ] } ] }
// Members other than format, version and bands may be left out and take the defaults of
// ReportModel.h. Every value is checked when a file is read: a file that is damaged, of another
// program, of a later version or with a broken expression is refused with a reason.
#include "report/ReportModel.h"

#include <QByteArray>
#include <QString>

namespace cl::report {

inline const QString TemplateFormatName = QStringLiteral("chenglan-report");
constexpr int TemplateFormatVersion = 1;
inline const QString TemplateFileExtension = QStringLiteral(".clrpt");
// The file dialogs' filter.
inline const QString TemplateFileFilter = QStringLiteral("报表格式文件 (*.clrpt)");

QByteArray SaveTemplate(const ReportTemplate& report);

// Reads a template. On failure returns false, leaves *report unchanged and sets *error to
// "错误信息：" followed by the reason.
bool LoadTemplate(const QByteArray& bytes, ReportTemplate* report, QString* error);

// The same through a file; the file is replaced as a whole (never left half written).
bool SaveTemplateFile(const ReportTemplate& report, const QString& path, QString* error);
bool LoadTemplateFile(const QString& path, ReportTemplate* report, QString* error);

} // namespace cl::report
