#pragma once
// Laying a template out on pages: where every band lands and what each object shows. This step
// paints nothing; it gives positioned draw items per page (millimetres from the paper's top-left
// corner) that ReportRenderer paints on any device, and that tests can read directly.
//
// Bands flow down the printable area of a page (the paper less its margins and the page footer).
// A band that does not fit on the rest of the page starts a new page, unless the page holds
// nothing but its headers yet: then it is placed anyway, so that every report ends. The detail
// header keeps with the first row, a group header with the first row of its group, and the
// detail header is repeated at the top of every page the rows continue on. The page count is
// known only when all bands are placed, so texts are evaluated afterwards.
//
// A text object with word wrap whose lines need more height than it has grows; objects below it
// in its band move down by as much, the band grows with it, and objects that reach the band's
// bottom stretch to the new bottom (the cells of a table row stay one row). The page footer
// keeps its designed height.
#include "report/ReportData.h"
#include "report/ReportModel.h"

#include <QLineF>
#include <QRectF>
#include <QStringList>
#include <QVector>

namespace cl::report {

// What a failing expression shows, and the start of every report error message.
inline const QString ErrorPrefix = QStringLiteral("错误信息：");

struct DrawItem {
    ObjectKind kind = ObjectKind::Text;
    QRectF rect;  // Text, Rect, Image, Barcode
    QLineF line;  // Line
    QString text; // Text: the evaluated text; Barcode: the code to encode
    // A text object with word wrap: its text broken into the lines the painter draws, each
    // `lineHeight` millimetres high (empty when fonts were not available to measure).
    QStringList lines;
    double lineHeight = 0;
    Font font;
    HAlign align = HAlign::Left;
    bool wordWrap = false;
    int frame = FrameNone;
    double lineWidth = 0.2;
    QByteArray image; // Image
    QString objectName;
};

struct LaidOutPage {
    QVector<DrawItem> items;
};

struct Layout {
    double pageWidth = 210, pageHeight = 297; // millimetres, orientation applied
    QVector<LaidOutPage> pages;
    // Reasons of expressions that could not be evaluated ("从表没有字段“X”"), each once. The
    // objects concerned show "错误信息：" and the reason instead of their text. A layout with
    // errors is not a finished report: the report window and the admin command refuse to print it.
    QStringList errors;
    // "错误信息：" and the reasons, for a message box or the command line; empty without errors.
    QString errorText() const;

    // All texts of a page in drawing order, one per line: for tests and text search.
    QString pageText(int page) const;
};

Layout LayoutReport(const ReportTemplate& report, const ReportData& data);

} // namespace cl::report
