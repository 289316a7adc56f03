/*
 * Implements the designer document. Every edit builds a changed copy of the template inside
 * apply(), which pushes a TemplateEdit holding the before and after copies onto the undo stack.
 * QUndoStack::push runs redo(), so the after copy is installed through restore(), which emits
 * changed(); undo and redo go through the same path. Geometry edits pass through clamped(), which
 * keeps objects inside their band and rounds to 0.1 mm. The rest of the file builds the catalogue
 * of insertable fields, variables, functions and formats, and decides what text inserting one of
 * them should add.
 */
#include "app/printing/DesignerDocument.h"

#include "report/ReportExpression.h"
#include "report/ReportFile.h"

#include <QRegularExpression>
#include <QUndoCommand>
#include <algorithm>
#include <cmath>

namespace cl::printing {

using namespace cl::report;

QString bandCaption(BandType type) {
    switch (type) {
    case BandType::ReportTitle:
        return QStringLiteral("报表标题");
    case BandType::PageHeader:
        return QStringLiteral("页眉");
    case BandType::MasterData:
        return QStringLiteral("主表数据");
    case BandType::DetailHeader:
        return QStringLiteral("明细表头");
    case BandType::GroupHeader:
        return QStringLiteral("分组头");
    case BandType::DetailData:
        return QStringLiteral("明细数据");
    case BandType::GroupFooter:
        return QStringLiteral("分组尾");
    case BandType::DetailFooter:
        return QStringLiteral("明细合计");
    case BandType::Summary:
        return QStringLiteral("报表合计");
    case BandType::PageFooter:
        return QStringLiteral("页脚");
    }
    // Reached only for a value outside the listed enumerators; the caption is then empty.
    return {};
}

QString objectKindCaption(ObjectKind kind) {
    switch (kind) {
    case ObjectKind::Text:
        return QStringLiteral("文本");
    case ObjectKind::Line:
        return QStringLiteral("线条");
    case ObjectKind::Rect:
        return QStringLiteral("矩形");
    case ObjectKind::Image:
        return QStringLiteral("图片");
    case ObjectKind::Barcode:
        return QStringLiteral("条码");
    }
    // As in bandCaption, an unlisted kind gives an empty caption.
    return {};
}

// One edit: the template before and after it. Templates share their data until written, so a
// copy per step costs little even with pictures in it.
class TemplateEdit : public QUndoCommand {
public:
    // The stack that owns this command is a member of `doc`, so the pointer stays valid for the
    // command's lifetime.
    TemplateEdit(DesignDocument* doc, const QString& text, const QString& key, int gesture,
                 const ReportTemplate& before, const ReportTemplate& after)
        : QUndoCommand(text), m_doc(doc), m_key(key), m_gesture(gesture), m_before(before), m_after(after) {}

    void undo() override { m_doc->restore(m_before); }
    void redo() override { m_doc->restore(m_after); }
    // QUndoStack offers a merge only between commands with the same id other than -1; every
    // mergeable edit shares id 1 and mergeWith then checks key and gesture. Gesture 0 or an empty
    // key gives -1, which never merges.
    int id() const override { return m_gesture > 0 && !m_key.isEmpty() ? 1 : -1; }
    bool mergeWith(const QUndoCommand* other) override {
        // The stack only offers a command whose id matched, which here means another mergeable
        // TemplateEdit.
        const auto* o = static_cast<const TemplateEdit*>(other);
        if (o->m_key != m_key || o->m_gesture != m_gesture) return false;
        // The merged step keeps its own starting template and takes the newer result, so one undo
        // returns to the state before the whole gesture.
        m_after = o->m_after;
        // A run that ends where it started leaves nothing to undo.
        setObsolete(m_after == m_before);
        // An obsolete command is dropped by the stack, so the step disappears.
        return true;
    }

private:
    DesignDocument* m_doc;
    QString m_key;
    int m_gesture;
    ReportTemplate m_before, m_after;
};

namespace {

// Rounds to 0.1 mm: 3.14 → 31.4 → 31 → 3.1.
double mm(double v) {
    return std::round(v * 10) / 10;
}

// Builds the merge key from the refs in their given order: {0,2},{1,0} gives "0/2,1/0". The same
// objects listed in another order get another key and do not merge.
QString refsKey(const QVector<ObjectRef>& refs) {
    QStringList parts;
    for (const ObjectRef& r : refs)
        parts << QStringLiteral("%1/%2").arg(r.band).arg(r.index);
    return parts.join(QLatin1Char(','));
}

// Sorts by band, then index, and drops duplicates; removeObjects relies on this ascending order.
QVector<ObjectRef> unique(QVector<ObjectRef> refs) {
    std::sort(refs.begin(), refs.end());
    refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
    return refs;
}

} // namespace

DesignDocument::DesignDocument(const ReportTemplate& tpl, QObject* parent) : QObject(parent), m_tpl(tpl) {
    // Beyond 500 steps the oldest are discarded. The limit is set here because QUndoStack only
    // accepts it while the stack is empty.
    m_stack.setUndoLimit(500);
}

// Returns the first band of that type.
int DesignDocument::bandIndex(BandType type) const {
    for (int i = 0; i < m_tpl.bands.size(); ++i)
        if (m_tpl.bands[i].type == type) return i;
    return -1;
}

bool DesignDocument::isValid(ObjectRef ref) const {
    return ref.band >= 0 && ref.band < m_tpl.bands.size() && ref.index >= 0 &&
           ref.index < m_tpl.bands[ref.band].objects.size();
}

// No bounds check: callers test isValid first.
const ReportObject& DesignDocument::object(ObjectRef ref) const {
    return m_tpl.bands[ref.band].objects[ref.index];
}

double DesignDocument::printableWidth() const {
    return m_tpl.page.pageWidth() - m_tpl.page.marginLeft - m_tpl.page.marginRight;
}

double DesignDocument::printableHeight() const {
    return m_tpl.page.pageHeight() - m_tpl.page.marginTop - m_tpl.page.marginBottom;
}

// Replaces the whole template; used by undo and redo, including the redo that runs when the step
// is pushed.
void DesignDocument::restore(const ReportTemplate& t) {
    m_tpl = t;
    Q_EMIT changed();
}

bool DesignDocument::apply(const QString& text, const QString& mergeKey, int gesture,
                           const std::function<void(ReportTemplate&)>& edit) {
    // The edit runs on a copy, so m_tpl stays untouched until the pushed command's redo installs
    // `after`.
    ReportTemplate after = m_tpl;
    edit(after);
    // An edit that leaves the template equal pushes nothing and emits nothing.
    if (after == m_tpl) return false;
    m_stack.push(new TemplateEdit(this, text, mergeKey, gesture, m_tpl, after));
    return true;
}

// `r` is the wanted geometry in the object's own terms (a line's width and height may be
// negative). With keepSize the object is shifted back into the band; otherwise its far edges are
// cut back to the band's.
QRectF DesignDocument::clamped(const Band& band, const ReportObject& o, QRectF r, bool keepSize) const {
    // Lines may have zero or negative width and height; every other kind is held to at least 1 mm
    // each way, even when keepSize is set.
    const bool line = o.kind == ObjectKind::Line;
    const double W = printableWidth(), H = band.height;
    if (!line) {
        r.setWidth(std::max(r.width(), 1.0));
        r.setHeight(std::max(r.height(), 1.0));
    }
    // Offset that moves the span [lo, hi] inside [0, limit]. The far edge is pulled in first, then
    // the near edge wins, so a span longer than limit ends at 0. Example: pos 180, size 30, limit
    // 190 gives d = -20 and pos 160; pos 5, size 300 gives -115, which would reach -110, so d = -5
    // and pos 0.
    auto shift = [](double pos, double size, double limit) {
        const double lo = std::min(pos, pos + size), hi = std::max(pos, pos + size);
        double d = 0;
        if (hi > limit) d = limit - hi;
        if (lo + d < 0) d = -lo;
        return d;
    };
    if (keepSize) {
        // Only the position changes here; the size is kept.
        r.translate(shift(r.x(), r.width(), W), shift(r.y(), r.height(), H));
    } else {
        if (!line) {
            // A handle dragged past the band's edge stops there.
            if (r.x() < 0) r.setLeft(0);
            // setLeft and setTop keep the far edge in place, so x = -5, width 20 becomes x = 0,
            // width 15.
            if (r.y() < 0) r.setTop(0);
        }
        // A positive size is cut at the band's far edge and kept at least 1 mm (0 for a line): x
        // 150, width 60, W 190 gives 40. A negative size (a line pointing left or up) may reach
        // back only to 0: x 10, width -30 gives -10.
        auto cut = [line](double pos, double size, double limit) {
            if (size >= 0) return std::max(line ? 0.0 : 1.0, std::min(size, limit - pos));
            return std::max(size, -pos);
        };
        r.setWidth(cut(r.x(), r.width(), W));
        r.setHeight(cut(r.y(), r.height(), H));
    }
    // Each of the four values is rounded on its own, after clamping.
    return QRectF(mm(r.x()), mm(r.y()), mm(r.width()), mm(r.height()));
}

ObjectRef DesignDocument::addObject(int band, const ReportObject& object) {
    // A default ObjectRef, {-1,-1}, tells the caller nothing was added.
    if (band < 0 || band >= m_tpl.bands.size()) return {};
    ReportObject o = object;
    // Picks the first free numbered name across all bands: with base+"1" and base+"3" taken, the
    // object gets base+"2". The comparison is case-sensitive.
    if (o.name.isEmpty()) {
        QStringList names;
        for (const Band& b : m_tpl.bands)
            for (const ReportObject& x : b.objects)
                names << x.name;
        const QString base = objectKindName(o.kind);
        int n = 1;
        while (names.contains(base + QString::number(n)))
            ++n;
        o.name = base + QString::number(n);
    }
    // Placed with keepSize, so an object given partly outside the band is shifted in rather than
    // cut.
    const QRectF r = clamped(m_tpl.bands[band], o, QRectF(o.x, o.y, o.width, o.height), true);
    o.x = r.x();
    o.y = r.y();
    o.width = r.width();
    o.height = r.height();
    // Taken before the append, which puts the object at this index at the end of the band.
    const int index = m_tpl.bands[band].objects.size();
    // Empty key and gesture 0: an insertion is always a step of its own.
    apply(QStringLiteral("插入%1").arg(objectKindCaption(o.kind)), {}, 0,
          [&](ReportTemplate& t) { t.bands[band].objects.append(o); });
    return {band, index};
}

bool DesignDocument::removeObjects(QVector<ObjectRef> refs) {
    refs = unique(refs);
    // Invalid refs are skipped rather than failing the whole removal.
    refs.erase(std::remove_if(refs.begin(), refs.end(), [this](ObjectRef r) { return !isValid(r); }),
               refs.end());
    if (refs.isEmpty()) return false;
    return apply(QStringLiteral("删除对象"), {}, 0, [&](ReportTemplate& t) {
        // Removes from the highest ref down, so removing index 3 of a band happens before index 1
        // and does not shift the index still to be removed.
        for (int i = refs.size() - 1; i >= 0; --i)
            t.bands[refs[i].band].objects.remove(refs[i].index);
    });
}

// Turns the offset into absolute positions from the current coordinates. One invalid ref rejects
// the whole move.
bool DesignDocument::moveObjects(const QVector<ObjectRef>& refs, double dx, double dy, int gesture) {
    QVector<QPointF> positions;
    for (ObjectRef r : refs) {
        if (!isValid(r)) return false;
        positions << QPointF(object(r).x + dx, object(r).y + dy);
    }
    // Each object is clamped on its own, so one stopped at a band edge can end up with a different
    // offset than the rest.
    return placeObjects(refs, positions, gesture);
}

bool DesignDocument::placeObjects(const QVector<ObjectRef>& refs, const QVector<QPointF>& positions,
                                  int gesture) {
    if (refs.size() != positions.size()) return false;
    for (ObjectRef r : refs)
        if (!isValid(r)) return false;
    return apply(
        QStringLiteral("移动对象"), QStringLiteral("move:") + refsKey(refs), gesture, [&](ReportTemplate& t) {
            for (int i = 0; i < refs.size(); ++i) {
                ReportObject& o = t.bands[refs[i].band].objects[refs[i].index];
                // Clamped against the band in the copy being edited, with the object's size kept.
                const QRectF r = clamped(t.bands[refs[i].band], o,
                                         QRectF(positions[i].x(), positions[i].y(), o.width, o.height), true);
                o.x = r.x();
                o.y = r.y();
            }
        });
}

bool DesignDocument::resizeObjects(const QVector<ObjectRef>& refs, double dw, double dh, int gesture) {
    for (ObjectRef r : refs)
        if (!isValid(r)) return false;
    return apply(QStringLiteral("改变大小"), QStringLiteral("size:") + refsKey(refs), gesture,
                 [&](ReportTemplate& t) {
                     for (ObjectRef ref : refs) {
                         ReportObject& o = t.bands[ref.band].objects[ref.index];
                         // A line grows along its own direction.
                         double w = o.width + (o.width < 0 ? -dw : dw);
                         double h = o.height + (o.height < 0 ? -dh : dh);
                         if (o.kind == ObjectKind::Line) {
                             // Shrinking stops at zero: it never turns the line round.
                             w = o.width < 0 ? std::min(0.0, w) : std::max(0.0, w);
                             h = o.height < 0 ? std::min(0.0, h) : std::max(0.0, h);
                         }
                         // Only width and height are written back; the position stays as it was.
                         const QRectF r = clamped(t.bands[ref.band], o, QRectF(o.x, o.y, w, h), false);
                         o.width = r.width();
                         o.height = r.height();
                     }
                 });
}

bool DesignDocument::setGeometry(ObjectRef ref, const QRectF& rect, int gesture) {
    if (!isValid(ref)) return false;
    return apply(QStringLiteral("改变位置和大小"), QStringLiteral("geometry:") + refsKey({ref}), gesture,
                 [&](ReportTemplate& t) {
                     ReportObject& o = t.bands[ref.band].objects[ref.index];
                     // If the rounded size equals the current one, the rectangle is treated as a
                     // move and shifted back whole; otherwise it is a resize and its far edges are
                     // cut. Example: width 40.04 rounds to 40.0, which equals 40, so it is a move.
                     const bool sameSize = mm(rect.width()) == o.width && mm(rect.height()) == o.height;
                     const QRectF r = clamped(t.bands[ref.band], o, rect, sameSize);
                     o.x = r.x();
                     o.y = r.y();
                     o.width = r.width();
                     o.height = r.height();
                 });
}

ObjectRef DesignDocument::moveToBand(ObjectRef ref, int band, double x, double y) {
    if (!isValid(ref) || band < 0 || band >= m_tpl.bands.size()) return {};
    // Within the same band this is a plain placement with gesture 0, so it never merges.
    if (band == ref.band) return placeObjects({ref}, {QPointF(x, y)}) ? ref : ObjectRef{};
    ReportObject o = object(ref);
    // Clamped against the target band, whose height may differ from the source band's.
    const QRectF r = clamped(m_tpl.bands[band], o, QRectF(x, y, o.width, o.height), true);
    o.x = r.x();
    o.y = r.y();
    // The object goes to the end of the target band. Removing it from another band leaves the
    // target's indices unchanged.
    const int index = m_tpl.bands[band].objects.size();
    apply(QStringLiteral("移到%1").arg(bandCaption(m_tpl.bands[band].type)), {}, 0, [&](ReportTemplate& t) {
        t.bands[ref.band].objects.remove(ref.index);
        t.bands[band].objects.append(o);
    });
    return {band, index};
}

bool DesignDocument::setText(ObjectRef ref, const QString& text, int gesture) {
    if (!isValid(ref)) return false;
    // The key holds the object's address, so typing into one text within one gesture merges, while
    // another object starts a new step.
    return apply(QStringLiteral("修改文本"), QStringLiteral("text:") + refsKey({ref}), gesture,
                 [&](ReportTemplate& t) { t.bands[ref.band].objects[ref.index].text = text; });
}

bool DesignDocument::setProperties(ObjectRef ref, const ReportObject& changed, int gesture) {
    if (!isValid(ref)) return false;
    return apply(QStringLiteral("修改属性"), QStringLiteral("props:") + refsKey({ref}), gesture,
                 [&](ReportTemplate& t) {
                     ReportObject& o = t.bands[ref.band].objects[ref.index];
                     // Everything except kind and geometry comes from `changed`, so the property
                     // panel can neither change an object's kind nor move it.
                     ReportObject n = changed;
                     n.kind = o.kind;
                     n.x = o.x;
                     n.y = o.y;
                     n.width = o.width;
                     n.height = o.height;
                     n.font.pointSize = std::clamp(n.font.pointSize, 1.0, 500.0);
                     // 0.256 → 25.6 → 26 → 0.26 mm, and then the value is held within 0 to 20.
                     n.lineWidth = std::clamp(std::round(n.lineWidth * 100) / 100, 0.0, 20.0); // to 0.01 mm
                     o = n;
                 });
}

bool DesignDocument::setBandHeight(int band, double height, int gesture) {
    if (band < 0 || band >= m_tpl.bands.size()) return false;
    // Clamped first and then rounded, so 0.04 becomes 0.5 and 300 on a 277 mm printable height
    // becomes 277.
    const double h = mm(std::clamp(height, 0.5, printableHeight()));
    // The key includes the band index, so dragging one band's height does not merge with another
    // band's.
    return apply(QStringLiteral("改变区域高度"), QStringLiteral("band:%1").arg(band), gesture,
                 [&](ReportTemplate& t) { t.bands[band].height = h; });
}

bool DesignDocument::setGroupExpression(int band, const QString& expression, int gesture) {
    if (band < 0 || band >= m_tpl.bands.size()) return false;
    // The expression is not checked here; check() reports an expression that does not compile.
    return apply(QStringLiteral("修改分组条件"), QStringLiteral("group:%1").arg(band), gesture,
                 [&](ReportTemplate& t) { t.bands[band].groupExpression = expression; });
}

int DesignDocument::addBand(BandType type, double height, const QString& groupExpression) {
    // At most one band of each type.
    if (bandIndex(type) >= 0) return -1;
    int at = 0;
    // Bands are kept in ascending order of their type's integer value. The new band goes before
    // the first band whose value is not smaller: with values 1 and 5 present, a band with value 3
    // goes in at index 1. Every band from that index on moves up by one, so refs a caller holds
    // into those bands become stale.
    while (at < m_tpl.bands.size() && int(m_tpl.bands[at].type) < int(type))
        ++at;
    Band b;
    b.type = type;
    b.height = mm(std::clamp(height, 0.5, printableHeight()));
    // Only group header and footer bands keep a group expression.
    if (type == BandType::GroupHeader || type == BandType::GroupFooter) b.groupExpression = groupExpression;
    apply(QStringLiteral("添加%1").arg(bandCaption(type)), {}, 0,
          [&](ReportTemplate& t) { t.bands.insert(at, b); });
    return at;
}

bool DesignDocument::removeBand(int band) {
    if (band < 0 || band >= m_tpl.bands.size()) return false;
    return apply(QStringLiteral("删除%1").arg(bandCaption(m_tpl.bands[band].type)), {}, 0,
                 [&](ReportTemplate& t) { t.bands.remove(band); });
}

bool DesignDocument::setPageSetup(const PageSetup& page, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    // Checks are made on the values as given; rounding comes after.
    if (page.width < 10 || page.height < 10) return fail(QStringLiteral("纸张的宽度和高度至少为 10 毫米"));
    if (page.marginLeft < 0 || page.marginRight < 0 || page.marginTop < 0 || page.marginBottom < 0)
        return fail(QStringLiteral("页边距不能小于 0"));
    // Margins must leave at least 10 mm printable each way.
    if (page.marginLeft + page.marginRight > page.pageWidth() - 10 ||
        page.marginTop + page.marginBottom > page.pageHeight() - 10)
        return fail(QStringLiteral("页边距过大，纸张上没有可打印的区域"));
    // A band taller than the new printable height is rejected rather than shrunk. Example: page
    // height 297 with top and bottom margins of 10 gives 277, so a 280 mm band fails.
    const double body = page.pageHeight() - page.marginTop - page.marginBottom;
    for (const Band& b : m_tpl.bands)
        if (b.height > body)
            return fail(QStringLiteral("“%1”高 %2 毫米，超过了新页面可打印的高度 %3 毫米，请先降低它的高度")
                            .arg(bandCaption(b.type))
                            .arg(b.height)
                            .arg(body));
    PageSetup p = page;
    // Every dimension is rounded to 0.1 mm.
    for (double* v : {&p.width, &p.height, &p.marginLeft, &p.marginTop, &p.marginRight, &p.marginBottom})
        *v = mm(*v);
    // On success any earlier message is cleared.
    if (error) error->clear();
    apply(QStringLiteral("页面设置"), {}, 0, [&](ReportTemplate& t) { t.page = p; });
    return true;
}

QString DesignDocument::check() const {
    // The object that holds a broken expression is named, which the file reader cannot do.
    for (const Band& b : m_tpl.bands) {
        // Checks run band by band and the first problem found is returned.
        if (b.type == BandType::GroupHeader && b.groupExpression.trimmed().isEmpty())
            return QStringLiteral("错误信息：分组头缺少分组条件");
        const CompiledText g = CompiledText::compile(b.groupExpression);
        if (!g.ok()) return QStringLiteral("错误信息：%1的分组条件：%2").arg(bandCaption(b.type), g.error());
        for (const ReportObject& o : b.objects) {
            // Only text and barcode objects carry expressions to compile.
            if (o.kind != ObjectKind::Text && o.kind != ObjectKind::Barcode) continue;
            const CompiledText c = CompiledText::compile(o.text);
            if (!c.ok())
                return QStringLiteral("错误信息：%1中的对象“%2”：%3")
                    .arg(bandCaption(b.type), o.name, c.error());
        }
    }
    ReportTemplate back;
    QString error;
    // A final round trip through the file format: whatever LoadTemplate would reject in the saved
    // text is reported with its own message.
    if (!LoadTemplate(SaveTemplate(m_tpl), &back, &error)) return error;
    return {};
}

// ------------------------------------------------------------------------------ catalogue

QVector<CatalogueGroup> DesignerCatalogue(const ReportData& sample, const ReportTemplate& tpl) {
    // The field lists start from the sample's columns. The regex then adds every field the
    // objects' texts refer to with a master or detail prefix that the lists lack, compared
    // case-insensitively, so fields missing from the sample still appear.
    QStringList master = sample.master.columns, detail = sample.detail.columns;
    // Matches anywhere in a text, inside or outside brackets; a name must start with a letter or
    // underscore.
    static const QRegularExpression used(QStringLiteral("(主表|从表)\\.([A-Za-z_][A-Za-z0-9_]*)"));
    for (const Band& b : tpl.bands)
        for (const ReportObject& o : b.objects)
            for (auto it = used.globalMatch(o.text); it.hasNext();) {
                const auto m = it.next();
                // Only two prefixes can match, so anything not master goes to the detail list.
                QStringList& list = m.captured(1) == QStringLiteral("主表") ? master : detail;
                if (!list.contains(m.captured(2), Qt::CaseInsensitive)) list << m.captured(2);
            }
    // The tip shows the formatted sample value, or nothing when that is empty. Master fields read
    // the sample's current master row; detail fields read row 0.
    auto sampleText = [&](const RowSet& rows, int row, const QString& column) {
        const QString v = FormatValue(rows.value(row, column), {});
        return v.isEmpty() ? QString() : QStringLiteral("示例：") + v;
    };
    QVector<CatalogueGroup> groups;
    CatalogueGroup g{QStringLiteral("主表字段"), {}};
    for (const QString& c : master)
        g.items << CatalogueItem{c, QStringLiteral("主表.") + c,
                                 sampleText(sample.master, sample.masterRow, c)};
    groups << g;
    g = {QStringLiteral("从表字段"), {}};
    for (const QString& c : detail)
        g.items << CatalogueItem{c, QStringLiteral("从表.") + c, sampleText(sample.detail, 0, c)};
    groups << g;

    const QStringList company{
        QStringLiteral("CompanyName"), QStringLiteral("CompanyPhone"), QStringLiteral("CompanyFax"),
        QStringLiteral("CompanyMan"),  QStringLiteral("CompanyEmail"), QStringLiteral("CompanyAddress"),
        QStringLiteral("CompanyURL"),  QStringLiteral("ComPanyYB"),    QStringLiteral("CompanyNote")};
    // The four fixed variables come first, then every other sample variable not already in this
    // list or the company list, compared case-insensitively.
    QStringList user{QStringLiteral("SumRow"), QStringLiteral("RecordCount"), QStringLiteral("dBeginDate"),
                     QStringLiteral("dEndDate")};
    for (auto it = sample.variables.constBegin(); it != sample.variables.constEnd(); ++it)
        if (!user.contains(it.key(), Qt::CaseInsensitive) && !company.contains(it.key(), Qt::CaseInsensitive))
            user << it.key();
    // Finds the variable case-insensitively and stops at the first match.
    auto varTip = [&](const QString& name) {
        for (auto it = sample.variables.constBegin(); it != sample.variables.constEnd(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
                const QString v = FormatValue(it.value(), {});
                return v.isEmpty() ? QString() : QStringLiteral("示例：") + v;
            }
        return QString();
    };
    g = {QStringLiteral("用户变量"), {}};
    for (const QString& v : user)
        g.items << CatalogueItem{v, v, varTip(v)};
    groups << g;
    g = {QStringLiteral("公司信息"), {}};
    for (const QString& v : company)
        g.items << CatalogueItem{v, v, varTip(v)};
    groups << g;
    g = {QStringLiteral("系统变量"),
         {{QStringLiteral("Page 页码"), QStringLiteral("Page"), QStringLiteral("当前页的页码")},
          {QStringLiteral("PageCount 总页数"), QStringLiteral("PageCount"), QStringLiteral("报表的总页数")},
          {QStringLiteral("Line 行号"), QStringLiteral("Line"), QStringLiteral("明细行的序号，从 1 开始")},
          {QStringLiteral("Date 今天"), QStringLiteral("Date"), QStringLiteral("打印的日期")}}};
    groups << g;
    g = {QStringLiteral("函数"),
         {{QStringLiteral("SmallToBig 金额大写"), QStringLiteral("SmallToBig()"),
           QStringLiteral("括号内填金额，例如 SmallToBig(SUM(从表.SPMONEY))")},
          {QStringLiteral("GetDepotName 部门名称"), QStringLiteral("GetDepotName()"),
           QStringLiteral("括号内填部门编号")},
          {QStringLiteral("SUM 合计"), QStringLiteral("SUM()"),
           QStringLiteral("明细行的合计，括号内填字段，例如 SUM(从表.SPQTY)")},
          {QStringLiteral("COUNT 行数"), QStringLiteral("COUNT()"), QStringLiteral("明细行的行数")}}};
    groups << g;
    g = {QStringLiteral("显示格式"),
         {{QStringLiteral("数量（系统设置的小数位）"), QStringLiteral("数量"),
           QStringLiteral("至少按系统设置的位数，存有更多小数时照实显示"), true},
          {QStringLiteral("单价（系统设置的小数位）"), QStringLiteral("单价"),
           QStringLiteral("至少按系统设置的位数，存有更多小数时照实显示"), true},
          {QStringLiteral("金额（系统设置的小数位）"), QStringLiteral("金额"),
           QStringLiteral("按系统设置的金额位数，与单据窗口和金额大写一致"), true},
          {QStringLiteral("金额 #,##0.00"), QStringLiteral("#,##0.00"), QStringLiteral("千位分隔，两位小数"),
           true},
          {QStringLiteral("数量 #,##0.##"), QStringLiteral("#,##0.##"), QStringLiteral("小数为零时不显示"),
           true},
          {QStringLiteral("整数 0"), QStringLiteral("0"), QStringLiteral("四舍六入五成双到整数"), true},
          {QStringLiteral("日期 yyyy-MM-dd"), QStringLiteral("yyyy-MM-dd"), {}, true},
          {QStringLiteral("日期 yyyy年M月d日"), QStringLiteral("yyyy年M月d日"), {}, true},
          {QStringLiteral("时间 yyyy-MM-dd hh:mm"), QStringLiteral("yyyy-MM-dd hh:mm"), {}, true}}};
    groups << g;
    return groups;
}

QString InsertionFor(const CatalogueItem& item, const QString& textBefore) {
    bool inside = false;
    // Tracks whether the cursor sits inside an open bracket. Outside brackets "[[" is a literal
    // bracket and is skipped; inside them only "]" counts, and it closes the bracket.
    for (int i = 0; i < textBefore.size(); ++i) {
        const QChar c = textBefore[i];
        if (!inside && c == QLatin1Char('[')) {
            if (i + 1 < textBefore.size() && textBefore[i + 1] == QLatin1Char('['))
                ++i; // a literal "["
            else
                inside = true;
        } else if (inside && c == QLatin1Char(']')) {
            inside = false;
        }
    }
    // A format can only follow an expression: "总计 [SUM(" is inside, so the format gives
    // "|#,##0.00", and with the cursor outside nothing is inserted.
    if (item.isFormat) return inside ? QStringLiteral("|") + item.expression : QString();
    // Example: "a [[b" leaves the cursor outside, so a field is wrapped as "[expr]".
    return inside ? item.expression : QStringLiteral("[") + item.expression + QStringLiteral("]");
}

} // namespace cl::printing
