/*
 * Converts report templates to and from the JSON template format. Saving builds a QJsonObject tree
 * from a ReportTemplate and prints it indented. Loading parses the bytes and checks every member
 * through Reader, whose accessors throw a Bad carrying a reason. readTemplate and readObject let
 * those throws pass up to LoadTemplate, the one place that catches them and turns them into a
 * false result and an error text. The file functions wrap these two in QSaveFile and QFile, and
 * the size limit is checked both before a file is read and on the bytes themselves.
 */
#include "report/ReportFile.h"

#include "report/ReportExpression.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cmath>

namespace cl::report {

namespace {

// Upper limit on a template's size, checked by LoadTemplateFile before reading and again by
// readTemplate on any bytes.
constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;
// Bound for every coordinate and length read from a file: page sizes, margins, positions and
// object sizes must lie within it.
constexpr double MaxLength = 5000; // millimetres

// Indexed by the HAlign value: objectJson writes alignNames[int(align)] and readObject sets
// HAlign(i) from the matching index, so this order fixes the mapping both ways.
const char* const alignNames[] = {"left", "center", "right"};

// Builds the frame string in the fixed order l, t, r, b from the side bits, e.g.
// FrameLeft|FrameBottom gives "lb"; no sides gives an empty string.
QString frameText(int frame) {
    QString s;
    if (frame & FrameLeft) s += QLatin1Char('l');
    if (frame & FrameTop) s += QLatin1Char('t');
    if (frame & FrameRight) s += QLatin1Char('r');
    if (frame & FrameBottom) s += QLatin1Char('b');
    return s;
}

// Writes one object. Name, text and image are left out when empty, and readObject reads them back
// as the same empty defaults; every other member is always written.
QJsonObject objectJson(const ReportObject& o) {
    QJsonObject j;
    j.insert(QStringLiteral("kind"), objectKindName(o.kind));
    if (!o.name.isEmpty()) j.insert(QStringLiteral("name"), o.name);
    j.insert(QStringLiteral("x"), o.x);
    j.insert(QStringLiteral("y"), o.y);
    j.insert(QStringLiteral("width"), o.width);
    j.insert(QStringLiteral("height"), o.height);
    if (!o.text.isEmpty()) j.insert(QStringLiteral("text"), o.text);
    QJsonObject f;
    f.insert(QStringLiteral("family"), o.font.family);
    f.insert(QStringLiteral("size"), o.font.pointSize);
    f.insert(QStringLiteral("bold"), o.font.bold);
    f.insert(QStringLiteral("italic"), o.font.italic);
    j.insert(QStringLiteral("font"), f);
    j.insert(QStringLiteral("align"), QLatin1String(alignNames[int(o.align)]));
    j.insert(QStringLiteral("wrap"), o.wordWrap);
    j.insert(QStringLiteral("frame"), frameText(o.frame));
    j.insert(QStringLiteral("lineWidth"), o.lineWidth);
    // The image bytes are stored as Base64 text; readObject decodes them back to the raw bytes.
    if (!o.image.isEmpty()) j.insert(QStringLiteral("image"), QString::fromLatin1(o.image.toBase64()));
    return j;
}

// Reading: every accessor throws the reason.
struct Bad {
    QString reason;
};

class Reader {
public:
    // Context put in front of every failure, such as the page setup or a band and object number;
    // empty at the root.
    QString where;

    [[noreturn]] void fail(const QString& what) const {
        // With a context, the message reads the context, a colon, then the reason.
        throw Bad{where.isEmpty() ? what : where + QStringLiteral("：") + what};
    }
    // Returns def when the key is absent. A present value must be a JSON number in the inclusive
    // range lo..hi, so a string "10", or 5001 for a length, fails.
    double number(const QJsonObject& o, const char* key, double def, double lo, double hi) const {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined()) return def;
        if (!v.isDouble()) fail(QStringLiteral("“%1”应为数字").arg(QLatin1String(key)));
        const double d = v.toDouble();
        if (!std::isfinite(d) || d < lo || d > hi)
            fail(QStringLiteral("“%1”的值 %2 超出范围（%3 至 %4）")
                     .arg(QLatin1String(key))
                     .arg(d)
                     .arg(lo)
                     .arg(hi));
        return d;
    }
    // A present value that is not a JSON boolean fails rather than being converted.
    bool boolean(const QJsonObject& o, const char* key, bool def) const {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined()) return def;
        if (!v.isBool()) fail(QStringLiteral("“%1”应为 true 或 false").arg(QLatin1String(key)));
        return v.toBool();
    }
    QString text(const QJsonObject& o, const char* key, const QString& def = {}) const {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined()) return def;
        if (!v.isString()) fail(QStringLiteral("“%1”应为文字").arg(QLatin1String(key)));
        return v.toString();
    }
    // An absent member yields an empty object, so every read from it falls back to its default;
    // e.g. a missing "font" gives size 10, not bold, not italic.
    QJsonObject object(const QJsonObject& o, const char* key) const {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined()) return {};
        if (!v.isObject()) fail(QStringLiteral("“%1”应为对象").arg(QLatin1String(key)));
        return v.toObject();
    }
    // Compiles the text only to check it. The compiled form is discarded and the compiler's error
    // message becomes the reason.
    void expression(const QString& text) const {
        const CompiledText c = CompiledText::compile(text);
        if (!c.ok()) fail(c.error());
    }
};

// Reads one object of a band, using the default for each member left out and failing on the first
// bad member.
ReportObject readObject(Reader& r, const QJsonValue& value) {
    if (!value.isObject()) r.fail(QStringLiteral("对象应为 JSON 对象"));
    const QJsonObject j = value.toObject();
    ReportObject o;
    // An absent "kind" reads as an empty name, which matches no kind name, so it fails here too.
    if (!objectKindFromName(r.text(j, "kind"), &o.kind))
        r.fail(QStringLiteral("未知的对象种类“%1”").arg(r.text(j, "kind")));
    o.name = r.text(j, "name");
    // A line runs from (x, y) to (x + width, y + height), so only lines may have a negative width
    // and height; other kinds need sizes from 0 up.
    const bool line = o.kind == ObjectKind::Line;
    o.x = r.number(j, "x", 0, -MaxLength, MaxLength);
    o.y = r.number(j, "y", 0, -MaxLength, MaxLength);
    o.width = r.number(j, "width", 0, line ? -MaxLength : 0, MaxLength);
    o.height = r.number(j, "height", 0, line ? -MaxLength : 0, MaxLength);
    o.text = r.text(j, "text");
    // Text and barcode objects carry expressions, the same two kinds LayoutReport compiles, so a
    // broken expression refuses the file instead of showing an error when printed.
    if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode) r.expression(o.text);
    const QJsonObject f = r.object(j, "font");
    o.font.family = r.text(f, "family");
    o.font.pointSize = r.number(f, "size", 10, 1, 500);
    o.font.bold = r.boolean(f, "bold", false);
    o.font.italic = r.boolean(f, "italic", false);
    const QString align = r.text(j, "align", QStringLiteral("left"));
    bool found = false;
    // There is no early exit, but the names are distinct, so at most one index matches.
    for (int i = 0; i < 3; ++i)
        if (align == QLatin1String(alignNames[i])) {
            o.align = HAlign(i);
            found = true;
        }
    if (!found) r.fail(QStringLiteral("未知的对齐方式“%1”").arg(align));
    o.wordWrap = r.boolean(j, "wrap", false);
    const QString frame = r.text(j, "frame");
    o.frame = FrameNone;
    // Letters may come in any order and repeat: "btt" sets FrameTop and FrameBottom, and saving
    // writes it back as "tb". An empty or absent frame leaves FrameNone.
    for (QChar c : frame) {
        switch (c.unicode()) {
        case 'l':
            o.frame |= FrameLeft;
            break;
        case 't':
            o.frame |= FrameTop;
            break;
        case 'r':
            o.frame |= FrameRight;
            break;
        case 'b':
            o.frame |= FrameBottom;
            break;
        default:
            r.fail(QStringLiteral("边框“%1”只能由 l t r b 组成").arg(frame));
        }
    }
    o.lineWidth = r.number(j, "lineWidth", 0.2, 0, 20);
    const QString image = r.text(j, "image");
    if (!image.isEmpty()) {
        // Strict decoding returns no value on any invalid character instead of skipping it. The
        // string is taken as Latin-1, since Base64 uses only ASCII.
        auto decoded =
            QByteArray::fromBase64Encoding(image.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) r.fail(QStringLiteral("图片数据不是合法的 Base64"));
        // The decoded bytes must also be in an image format QImage recognises; only the decoded
        // bytes are kept.
        if (QImage::fromData(*decoded).isNull()) r.fail(QStringLiteral("图片数据无法识别"));
        o.image = *decoded;
    }
    return o;
}

// Parses and checks a whole file, throwing Bad on the first problem. The checks run in the order
// of the file, so the first failing member decides the message.
ReportTemplate readTemplate(const QByteArray& bytes) {
    Reader r;
    if (bytes.isEmpty()) r.fail(QStringLiteral("文件是空的，不是报表格式文件"));
    // Checked again here because LoadTemplate can receive bytes that never passed through
    // LoadTemplateFile.
    if (bytes.size() > MaxFileBytes) r.fail(QStringLiteral("文件过大，不是报表格式文件"));
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &pe);
    // pe.offset is the byte position where parsing stopped, shown to help find the damage.
    if (pe.error != QJsonParseError::NoError)
        r.fail(QStringLiteral("不是报表格式文件（第 %1 个字节处：%2）").arg(pe.offset).arg(pe.errorString()));
    if (!doc.isObject()) r.fail(QStringLiteral("不是报表格式文件"));
    const QJsonObject root = doc.object();
    // A missing or non-string "format" reads as an empty string and fails the comparison.
    if (root.value(QStringLiteral("format")).toString() != TemplateFormatName)
        r.fail(QStringLiteral("不是报表格式文件（缺少格式标记“%1”）").arg(TemplateFormatName));
    const QJsonValue version = root.value(QStringLiteral("version"));
    // The version must be a JSON number with no fraction and at least 1: 1 passes, while 1.5, 0
    // and the string "1" fail.
    if (!version.isDouble() || version.toDouble() != std::floor(version.toDouble()) || version.toDouble() < 1)
        r.fail(QStringLiteral("报表格式文件缺少合法的版本号"));
    // Older versions are accepted; only a number above TemplateFormatVersion is refused.
    if (version.toDouble() > TemplateFormatVersion)
        r.fail(QStringLiteral("报表格式文件的版本为 %1，本程序只能读取版本 %2 及以前的文件")
                   .arg(version.toDouble())
                   .arg(TemplateFormatVersion));
    ReportTemplate t;
    t.name = r.text(root, "name");
    // Failures in the page setup carry this context, which is cleared again before the bands.
    r.where = QStringLiteral("页面设置");
    const QJsonObject page = r.object(root, "page");
    t.page.width = r.number(page, "width", 210, 10, MaxLength);
    t.page.height = r.number(page, "height", 297, 10, MaxLength);
    t.page.landscape = r.boolean(page, "landscape", false);
    const QJsonObject m = r.object(page, "margins");
    t.page.marginLeft = r.number(m, "left", 10, 0, MaxLength);
    t.page.marginTop = r.number(m, "top", 10, 0, MaxLength);
    t.page.marginRight = r.number(m, "right", 10, 0, MaxLength);
    t.page.marginBottom = r.number(m, "bottom", 10, 0, MaxLength);
    // At least 10 mm must stay between the margins in each direction. On a page whose pageWidth()
    // is 210, left and right margins summing to 200 pass and 201 fail.
    if (t.page.marginLeft + t.page.marginRight > t.page.pageWidth() - 10 ||
        t.page.marginTop + t.page.marginBottom > t.page.pageHeight() - 10)
        r.fail(QStringLiteral("页边距过大，纸张上没有可打印的区域"));
    r.where.clear();
    const QJsonValue bands = root.value(QStringLiteral("bands"));
    if (!bands.isArray()) r.fail(QStringLiteral("报表格式文件缺少“bands”（报表带）"));
    const QJsonArray arr = bands.toArray();
    // Checked before any band is read. Since each band type may appear only once, no more bands
    // than there are type names can pass anyway.
    if (arr.size() > 200) r.fail(QStringLiteral("报表带过多"));
    // The printable height, used as the upper bound of each band's height: 297 − 10 − 10 = 277 mm
    // with the defaults.
    const double bodyHeight = t.page.pageHeight() - t.page.marginTop - t.page.marginBottom;
    for (int i = 0; i < arr.size(); ++i) {
        r.where = QStringLiteral("第 %1 个报表带").arg(i + 1);
        if (!arr[i].isObject()) r.fail(QStringLiteral("应为 JSON 对象"));
        const QJsonObject bj = arr[i].toObject();
        Band b;
        const QString type = r.text(bj, "type");
        if (!bandTypeFromName(type, &b.type)) r.fail(QStringLiteral("未知的报表带种类“%1”").arg(type));
        // t.band searches the bands appended so far, so a second band of a type already read
        // fails.
        if (t.band(b.type)) r.fail(QStringLiteral("报表带“%1”出现了不止一次").arg(type));
        b.height = r.number(bj, "height", 10, 0.5, bodyHeight);
        b.groupExpression = r.text(bj, "group");
        if (b.type == BandType::GroupHeader && b.groupExpression.trimmed().isEmpty())
            r.fail(QStringLiteral("分组头缺少分组表达式"));
        // The group expression is compiled for every band type, not only group bands, so a broken
        // "group" on any band refuses the file.
        r.expression(b.groupExpression);
        const QJsonValue objects = bj.value(QStringLiteral("objects"));
        // A missing "objects" is allowed: toArray on an undefined value yields an empty array.
        if (!objects.isUndefined() && !objects.isArray()) r.fail(QStringLiteral("“objects”应为数组"));
        const QJsonArray oa = objects.toArray();
        if (oa.size() > 10000) r.fail(QStringLiteral("对象过多"));
        // Kept so each object's context is the band's context followed by its own number, instead
        // of numbers piling up.
        const QString bandWhere = r.where;
        for (int k = 0; k < oa.size(); ++k) {
            r.where = bandWhere + QStringLiteral("第 %1 个对象").arg(k + 1);
            b.objects.append(readObject(r, oa[k]));
        }
        t.bands.append(b);
    }
    return t;
}

} // namespace

// Writes the page setup and every band in its order. Only an empty group expression and the empty
// object fields skipped by objectJson are left out, and "format" and "version" always carry this
// program's values.
QByteArray SaveTemplate(const ReportTemplate& report) {
    QJsonObject root;
    root.insert(QStringLiteral("format"), TemplateFormatName);
    root.insert(QStringLiteral("version"), TemplateFormatVersion);
    root.insert(QStringLiteral("name"), report.name);
    QJsonObject page;
    page.insert(QStringLiteral("width"), report.page.width);
    page.insert(QStringLiteral("height"), report.page.height);
    page.insert(QStringLiteral("landscape"), report.page.landscape);
    QJsonObject m;
    m.insert(QStringLiteral("left"), report.page.marginLeft);
    m.insert(QStringLiteral("top"), report.page.marginTop);
    m.insert(QStringLiteral("right"), report.page.marginRight);
    m.insert(QStringLiteral("bottom"), report.page.marginBottom);
    page.insert(QStringLiteral("margins"), m);
    root.insert(QStringLiteral("page"), page);
    QJsonArray bands;
    for (const Band& b : report.bands) {
        QJsonObject bj;
        bj.insert(QStringLiteral("type"), bandTypeName(b.type));
        bj.insert(QStringLiteral("height"), b.height);
        if (!b.groupExpression.isEmpty()) bj.insert(QStringLiteral("group"), b.groupExpression);
        QJsonArray objects;
        for (const ReportObject& o : b.objects)
            objects.append(objectJson(o));
        bj.insert(QStringLiteral("objects"), objects);
        bands.append(bj);
    }
    root.insert(QStringLiteral("bands"), bands);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// *report is assigned only after readTemplate returns, so a failure leaves it unchanged; error may
// be null.
bool LoadTemplate(const QByteArray& bytes, ReportTemplate* report, QString* error) {
    try {
        *report = readTemplate(bytes);
        return true;
    } catch (const Bad& b) {
        if (error) *error = QStringLiteral("错误信息：") + b.reason;
        return false;
    }
}

bool SaveTemplateFile(const ReportTemplate& report, const QString& path, QString* error) {
    QSaveFile f(path);
    // Short-circuit order: a failed open skips the write, and a failed write skips the commit.
    // QSaveFile replaces the file at path only on commit, so any failure leaves an existing file
    // as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(SaveTemplate(report)) < 0 || !f.commit()) {
        if (error) *error = QStringLiteral("错误信息：无法写入文件“%1”：%2").arg(path, f.errorString());
        return false;
    }
    return true;
}

bool LoadTemplateFile(const QString& path, ReportTemplate* report, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("错误信息：无法读取文件“%1”：%2").arg(path, f.errorString());
        return false;
    }
    // The size is checked before readAll, so a huge file is refused without being read into
    // memory.
    if (f.size() > MaxFileBytes) {
        if (error) *error = QStringLiteral("错误信息：文件过大，不是报表格式文件");
        return false;
    }
    return LoadTemplate(f.readAll(), report, error);
}

} // namespace cl::report
