/*
 * Name tables and equality for the report model. The band and object-kind names used by the file
 * format map to the enum values by their index. The equality operators compare every member
 * exactly, doubles included, so a template read back from a file compares equal only if each value
 * came back identical.
 */
#include "report/ReportModel.h"

namespace cl::report {

namespace {
// Each name's position is its BandType value, so this order must follow the enum.
const char* const bandNames[] = {"reportTitle", "pageHeader",  "masterData",   "detailHeader", "groupHeader",
                                 "detailData",  "groupFooter", "detailFooter", "summary",      "pageFooter"};
// Each name's position is its ObjectKind value.
const char* const kindNames[] = {"text", "line", "rect", "image", "barcode"};
} // namespace

bool ReportObject::operator==(const ReportObject& o) const {
    return kind == o.kind && name == o.name && x == o.x && y == o.y && width == o.width &&
           height == o.height && text == o.text && font == o.font && align == o.align &&
           wordWrap == o.wordWrap && frame == o.frame && lineWidth == o.lineWidth && image == o.image;
}

bool Band::operator==(const Band& o) const {
    return type == o.type && height == o.height && groupExpression == o.groupExpression &&
           objects == o.objects;
}

bool PageSetup::operator==(const PageSetup& o) const {
    return width == o.width && height == o.height && landscape == o.landscape && marginLeft == o.marginLeft &&
           marginTop == o.marginTop && marginRight == o.marginRight && marginBottom == o.marginBottom;
}

// Returns the first band of the type, or null; the pointer points into bands and stays valid only
// while the vector is not reallocated.
const Band* ReportTemplate::band(BandType type) const {
    for (const Band& b : bands)
        if (b.type == type) return &b;
    return nullptr;
}

Band& ReportTemplate::addBand(BandType type, double height) {
    Band b;
    b.type = type;
    b.height = height;
    // Room for one band of every type up front, so that the references handed out stay valid
    // while a template is built band by band.
    if (bands.capacity() < 10) bands.reserve(10);
    bands.append(b);
    return bands.last();
}

bool ReportTemplate::operator==(const ReportTemplate& o) const {
    return name == o.name && page == o.page && bands == o.bands;
}

// No range check: the value must be one of the named types.
QString bandTypeName(BandType type) {
    return QLatin1String(bandNames[int(type)]);
}

// An exact, case-sensitive match; *type is written only on success, as in objectKindFromName.
bool bandTypeFromName(const QString& name, BandType* type) {
    for (int i = 0; i < int(sizeof bandNames / sizeof *bandNames); ++i)
        if (name == QLatin1String(bandNames[i])) {
            *type = BandType(i);
            return true;
        }
    return false;
}

QString objectKindName(ObjectKind kind) {
    return QLatin1String(kindNames[int(kind)]);
}

bool objectKindFromName(const QString& name, ObjectKind* kind) {
    for (int i = 0; i < int(sizeof kindNames / sizeof *kindNames); ++i)
        if (name == QLatin1String(kindNames[i])) {
            *kind = ObjectKind(i);
            return true;
        }
    return false;
}

} // namespace cl::report
