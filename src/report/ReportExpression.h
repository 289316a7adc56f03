#pragma once
// Expressions in the text of report objects.
//
// A text is literal text with expressions in square brackets; "[[" writes a literal "[".
//   "单号：[主表.BILLCODE]"            a field of the master dataset's current row
//   "[从表.SPNAME]"                    a field of the current detail row
//   "[从表.SL*从表.DJ|#,##0.00]"       arithmetic, then a display format after "|"
//   "第[Page]页 共[PageCount]页"        page number and page count
//   "[SmallToBig(SUM(从表.JE))]"        functions
//
// Inside the brackets:
//   主表.NAME / 从表.NAME   a field ("master" / "detail" are accepted too); names compare
//                          without regard to case; a field that the dataset does not have is an
//                          error. Outside the detail band 从表 is the row nearest in the flow: the
//                          first row before the rows are printed, the last one after them.
//   NAME                   a variable given by the caller (SumRow, RecordCount, dBeginDate,
//                          dEndDate, CompanyName, ...), or a built-in: Page, PageCount (also
//                          TotalPages), Line (number of the current detail row from 1), Date
//                          (today). An unknown name is an error.
//   123, 12.5, '文字', "文字"  constants; numbers are exact decimals
//   + - * / ( )            exact decimal arithmetic (four places, ties to even); "+" joins texts
//                          when either side is a text that is not a number
//   SmallToBig(x)          the amount x in Chinese capitals (元角分) as it shows at the amount
//                          places: the capitals of "[x|金额]"
//   GetDepotName(x)        the department name of id x, from the caller's lookup
//   SUM(x)                 the sum of x over the detail rows: those of the current group in a
//                          group footer or header, all of them anywhere else; nulls count zero
//   COUNT()                the number of those rows
// Function names compare without regard to case.
//
// Display formats (after "|"):
//   数量, 单价, 金额: a quantity, a unit price or an amount as the windows show it, with the
//            account set's places (core/NumberText.h): quantities and prices with at least their
//            places and every decimal they have, amounts at the amount places.
//   numbers: a pattern of 0 # , . with optional text before and after: "0.00", "#,##0.00",
//            "0.##", "¥#,##0.00元". Digits after the point: "0" always shown, "#" only when not
//            zero. Rounded exactly to nearest, ties to even; at most four places carry digits.
//   dates:   Qt date-time patterns: "yyyy-MM-dd", "yyyy年M月d日", "yyyy-MM-dd hh:mm".
// Without a format: decimals without trailing zeros ("12.5"), dates as "yyyy-MM-dd", date-times
// as "yyyy-MM-dd hh:mm:ss" (just the date when the time is midnight), booleans as 是/否, null as "".
#include "report/ReportData.h"

#include <QSharedPointer>
#include <QString>
#include <QVariant>

namespace cl::report {

// Where in the flow an expression is evaluated.
struct EvalState {
    int detailRow = 0;  // current row of 从表 (clamped to the rows that exist)
    int rangeFirst = 0; // rows that SUM and COUNT cover: [rangeFirst, rangeLast]
    int rangeLast = -1; // -1: up to the last row
    int page = 1;
    int pageCount = 1;
};

struct ExprNode;

// A text compiled once and evaluated many times.
class CompiledText {
public:
    CompiledText() = default;
    // Parses the text; a syntax error leaves !ok() with error() saying where and why.
    static CompiledText compile(const QString& text);

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    // True when the text needs the page count (known only after the layout).
    bool usesPageCount() const { return m_usesPageCount; }
    bool isConstant() const { return m_parts.isEmpty() || (m_parts.size() == 1 && !m_parts[0].expr); }

    // The text with its expressions evaluated. On an evaluation error returns an empty text and
    // sets *error (when given) to the reason.
    QString evaluate(const ReportData& data, const EvalState& state, QString* error = nullptr) const;

private:
    struct Part {
        QString literal;
        QSharedPointer<ExprNode> expr;
        QString format;
    };
    QVector<Part> m_parts;
    QString m_error;
    bool m_usesPageCount = false;
};

// One-off evaluation of a text, for tests and the designer's preview of a single object.
// Returns the text; *error gets the reason of a syntax or evaluation error.
QString EvaluateText(const QString& text, const ReportData& data, const EvalState& state = {},
                     QString* error = nullptr);

// Formats a value for display with an optional format as described above, the formats 数量,
// 单价 and 金额 with `places`; *ok false when the format does not fit the value (the plain text
// is returned then).
QString FormatValue(const QVariant& value, const QString& format, const NumberPlaces& places = {},
                    bool* ok = nullptr);

} // namespace cl::report
