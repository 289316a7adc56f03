#pragma once
// The template model of the report engine: a page, its bands and the objects on them.
//
// Lengths are millimetres, measured from the top-left corner of the band an object sits on
// (objects) or of the paper (margins). Bands have a fixed height. Text is centred vertically in
// its object; with `wordWrap` it wraps within the object's width, otherwise a text longer than
// its object runs past it (nothing is cut off silently). A template has at most one band of each
// type (one level of grouping); a group footer without an expression uses its header's.
//
// How bands are laid out on pages (see ReportLayout.h):
//   ReportTitle   once, at the top of the first page
//   PageHeader    at the top of every page (below the title on the first page)
//   MasterData    once, after the title, for the current row of the master dataset ("主表")
//   DetailHeader  before the first detail row and again at the top of every page the rows
//                 continue on
//   GroupHeader   before the first row of each group; a group is a run of detail rows whose
//                 `groupExpression` gives the same text
//   DetailData    once per detail row ("从表")
//   GroupFooter   after the last row of each group
//   DetailFooter  once, after the last detail row
//   Summary       once, after everything else
//   PageFooter    at the bottom of every page
// A band that does not fit on the rest of a page moves to the next one; a band taller than an
// empty page is placed anyway and clipped at the page's bottom.
#include <QByteArray>
#include <QString>
#include <QVector>

namespace cl::report {

enum class BandType {
    ReportTitle,
    PageHeader,
    MasterData,
    DetailHeader,
    GroupHeader,
    DetailData,
    GroupFooter,
    DetailFooter,
    Summary,
    PageFooter,
};

enum class ObjectKind { Text, Line, Rect, Image, Barcode };

enum class HAlign { Left, Center, Right };

struct Font {
    QString family; // empty: the engine's default family
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool operator==(const Font& o) const {
        return family == o.family && pointSize == o.pointSize && bold == o.bold && italic == o.italic;
    }
};

// Which sides of an object get a frame line.
enum FrameSide { FrameNone = 0, FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

struct ReportObject {
    ObjectKind kind = ObjectKind::Text;
    QString name;
    double x = 0, y = 0, width = 0, height = 0;
    // Text: literal text with [expressions] (ReportExpression.h). Barcode: the same, giving the
    // code to encode. Line: from (x, y) to (x + width, y + height).
    QString text;
    Font font;
    HAlign align = HAlign::Left;
    bool wordWrap = false;
    int frame = FrameNone;  // FrameSide bits
    double lineWidth = 0.2; // of frames, lines and rectangles, in millimetres
    QByteArray image;       // Image: the encoded picture (PNG, JPEG, ...)
    bool operator==(const ReportObject& o) const;
};

struct Band {
    BandType type = BandType::DetailData;
    double height = 10;
    QString groupExpression; // GroupHeader / GroupFooter only
    QVector<ReportObject> objects;
    bool operator==(const Band& o) const;
};

struct PageSetup {
    // Paper size in portrait; `landscape` swaps width and height.
    double width = 210, height = 297;
    bool landscape = false;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    double pageWidth() const { return landscape ? height : width; }
    double pageHeight() const { return landscape ? width : height; }
    bool operator==(const PageSetup& o) const;
};

struct ReportTemplate {
    QString name;
    PageSetup page;
    QVector<Band> bands;

    // The first band of a type, or nullptr.
    const Band* band(BandType type) const;
    // Appends a band. The reference stays valid while further bands are added, as long as the
    // template keeps to one band of each type.
    Band& addBand(BandType type, double height);
    bool operator==(const ReportTemplate& o) const;
};

// The names used for band types and object kinds in template files: "reportTitle", "text", ...
QString bandTypeName(BandType type);
bool bandTypeFromName(const QString& name, BandType* type);
QString objectKindName(ObjectKind kind);
bool objectKindFromName(const QString& name, ObjectKind* kind);

} // namespace cl::report
