/*
 * Draws the template's bands stacked top to bottom in band-type order, each as a name strip above
 * a body scaled from millimetres by pixelsPerMm, and turns mouse, key and drop input into edits on
 * the DesignDocument. relayout recomputes the top of each band's strip into m_bandTop and must run
 * whenever the zoom or a band height changes. documentChanged runs it on every document change and
 * drops selected refs that no longer exist. The selection is a list of ObjectRefs whose first
 * element leads drags, together with a current band. Each mouse drag, and each run of keys of one
 * kind, takes a single gesture id from newGesture and passes it to every edit it makes.
 */
#include "app/printing/DesignerCanvas.h"

#include "report/ReportLayout.h"
#include "report/ReportRenderer.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace cl::printing {

using namespace cl::report;

namespace {
// These are widget-pixel layout constants: the paper starts gutter() pixels from the left and kTop
// pixels from the top.
constexpr double kLeft = DesignerCanvas::gutter();
constexpr double kTop = 12;   // pixels above the first band
constexpr double kStrip = 18; // height of a band's name strip
constexpr double kHandle = 7; // size of a selection handle
// Screen pixels per millimetre at 96 dpi, about 3.78; the zoom multiplies it.
constexpr double kScreenDpmm = 96.0 / 25.4;
// Handle edges, clockwise from the top-left corner.
constexpr int L = 1, T = 2, R = 4, B = 8;
// Bit flags for the edges each handle moves, indexed in the order handles() builds the handles. A
// corner moves two edges and a side moves one.
constexpr int handleEdges[8] = {L | T, T, R | T, R, R | B, B, L | B, L};

const QColor kSelection(31, 111, 214);
} // namespace

// Starts on the first band in display order, if there is one, and lays out at once so that
// m_bandTop and the size are ready before the first paint.
DesignerCanvas::DesignerCanvas(DesignDocument* doc, QWidget* parent) : QWidget(parent), m_doc(doc) {
    setObjectName(QStringLiteral("designCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    // paintEvent fills the whole widget itself, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(doc, &DesignDocument::changed, this, &DesignerCanvas::documentChanged);
    const QVector<int> order = bandOrder();
    if (!order.isEmpty()) m_band = order.first();
    relayout();
}

double DesignerCanvas::pixelsPerMm() const {
    return kScreenDpmm * m_zoom;
}

void DesignerCanvas::setZoom(double zoom) {
    // The zoom is kept between 0.3 and 4, so pixelsPerMm stays between about 1.13 and 15.1. For
    // example, setZoom(10) gives 4.
    m_zoom = std::clamp(zoom, 0.3, 4.0);
    relayout();
}

// Sorts band indices by their type's enum value. stable_sort keeps bands of the same type in
// document order.
QVector<int> DesignerCanvas::bandOrder() const {
    QVector<int> order;
    for (int i = 0; i < m_doc->bandCount(); ++i)
        order << i;
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return int(m_doc->band(a).type) < int(m_doc->band(b).type); });
    return order;
}

void DesignerCanvas::relayout() {
    // m_bandTop is indexed by band index, not by display position. Each band takes its strip plus
    // its height in pixels. For example, at zoom 1 a band shown after a 20 mm band starts at 12 +
    // 18 + 20 × 3.78 ≈ 105.6 px.
    m_bandTop = QVector<double>(m_doc->bandCount(), 0);
    double y = kTop;
    for (int b : bandOrder()) {
        m_bandTop[b] = y;
        y += kStrip + m_doc->band(b).height * pixelsPerMm();
    }
    resize(sizeHint());
    update();
}

QSize DesignerCanvas::sizeHint() const {
    // The height sums every band's strip and body plus kTop and 40 px of room below. The width is
    // the page width plus a gutter on each side.
    double h = kTop + 40;
    for (int b = 0; b < m_doc->bandCount(); ++b)
        h += kStrip + m_doc->band(b).height * pixelsPerMm();
    return QSize(int(std::ceil(2 * kLeft + m_doc->tpl().page.pageWidth() * pixelsPerMm())),
                 int(std::ceil(h)));
}

QRectF DesignerCanvas::stripRect(int band) const {
    if (band < 0 || band >= m_bandTop.size()) return {};
    return QRectF(kLeft, m_bandTop[band], m_doc->tpl().page.pageWidth() * pixelsPerMm(), kStrip);
}

QRectF DesignerCanvas::bodyRect(int band) const {
    if (band < 0 || band >= m_bandTop.size()) return {};
    return QRectF(kLeft, m_bandTop[band] + kStrip, m_doc->tpl().page.pageWidth() * pixelsPerMm(),
                  m_doc->band(band).height * pixelsPerMm());
}

// Object coordinates are millimetres from the left margin and from the top of the band body. The
// rectangle is normalized, so a line drawn up or to the left still gives a positive box for hits
// and handles. A stale ref gives an empty rect.
QRectF DesignerCanvas::objectRect(ObjectRef ref) const {
    if (!m_doc->isValid(ref)) return {};
    const ReportObject& o = m_doc->object(ref);
    const double ppm = pixelsPerMm();
    const QRectF body = bodyRect(ref.band);
    const QPointF origin(body.left() + m_doc->tpl().page.marginLeft * ppm, body.top());
    return QRectF(origin + QPointF(o.x * ppm, o.y * ppm), QSizeF(o.width * ppm, o.height * ppm)).normalized();
}

// Reverses objectRect's mapping, from widget pixels to millimetres in the band's printable area. A
// point left of the margin gives a negative x.
QPointF DesignerCanvas::toBandMm(int band, const QPointF& pos) const {
    const QRectF body = bodyRect(band);
    const double ppm = pixelsPerMm();
    return QPointF((pos.x() - body.left()) / ppm - m_doc->tpl().page.marginLeft,
                   (pos.y() - body.top()) / ppm);
}

// With snapping on, rounds to the nearest half millimetre: 3.26 becomes 3.5 and 3.24 becomes 3.0.
double DesignerCanvas::snap(double v) const {
    return m_snap ? std::round(v * 2) / 2 : v;
}

// The selection's band wins, then the last chosen band if it still exists, then the first
// displayed band.
int DesignerCanvas::currentBand() const {
    if (!m_sel.isEmpty()) return m_sel.first().band;
    if (m_band >= 0 && m_band < m_doc->bandCount()) return m_band;
    const QVector<int> order = bandOrder();
    return order.isEmpty() ? -1 : order.first();
}

void DesignerCanvas::setInsertPoint(const QPointF& at) {
    const int b = currentBand();
    if (b < 0) return;
    // Clamped to the printable width and to 1 mm above the band's bottom, never below 0. A 5 mm
    // band therefore allows y up to 4.
    m_insertPoint = QPointF(std::clamp(at.x(), 0.0, m_doc->printableWidth()),
                            std::clamp(at.y(), 0.0, std::max(0.0, m_doc->band(b).height - 1)));
    update();
}

// Drops invalid and duplicate refs. The band follows the first remaining object, or else the band
// passed in. Nothing is emitted when both are unchanged. A band change resets the insert point to
// the origin, and any change ends the current keyboard undo run.
void DesignerCanvas::setSelection(const QVector<ObjectRef>& refs, int band) {
    QVector<ObjectRef> valid;
    for (ObjectRef r : refs)
        if (m_doc->isValid(r) && !valid.contains(r)) valid << r;
    const int newBand = valid.isEmpty() ? band : valid.first().band;
    if (valid == m_sel && newBand == m_band) return;
    if (newBand != m_band) m_insertPoint = QPointF();
    m_sel = valid;
    m_band = newBand;
    m_keyGesture = 0;
    update();
    Q_EMIT selectionChanged();
}

void DesignerCanvas::select(const QVector<ObjectRef>& refs) {
    // An empty list keeps the current band.
    setSelection(refs, refs.isEmpty() ? m_band : refs.first().band);
}

void DesignerCanvas::selectBand(int band) {
    setSelection({}, band);
}

void DesignerCanvas::selectAllInBand() {
    const int band = currentBand();
    if (band < 0) return;
    QVector<ObjectRef> all;
    for (int i = 0; i < m_doc->band(band).objects.size(); ++i)
        all << ObjectRef{band, i};
    setSelection(all, band);
}

// Clears the selection before handing a copy of it to the document, so no removed object is still
// selected when the document reports its change.
void DesignerCanvas::removeSelection() {
    if (m_sel.isEmpty()) return;
    const QVector<ObjectRef> sel = m_sel;
    const int band = m_band;
    setSelection({}, band);
    m_doc->removeObjects(sel);
}

void DesignerCanvas::documentChanged() {
    // Undo and redo may take objects and bands away: keep what still exists.
    QVector<ObjectRef> valid;
    for (ObjectRef r : m_sel)
        if (m_doc->isValid(r)) valid << r;
    // A band index past the end becomes -1, and currentBand then falls back to the first displayed
    // band.
    int band = m_band >= m_doc->bandCount() ? -1 : m_band;
    relayout();
    // Emits selectionChanged only when a ref or the band was actually dropped.
    if (valid != m_sel || band != m_band) {
        m_sel = valid;
        m_band = band;
        Q_EMIT selectionChanged();
    }
}

// With bodyOnly set, name strips do not count, for hits that need a point inside a band.
int DesignerCanvas::bandAt(const QPointF& pos, bool bodyOnly) const {
    for (int b = 0; b < m_doc->bandCount(); ++b) {
        if (bodyRect(b).contains(pos)) return b;
        if (!bodyOnly && stripRect(b).contains(pos)) return b;
    }
    return -1;
}

ObjectRef DesignerCanvas::objectAt(const QPointF& pos) const {
    const int b = bandAt(pos, true);
    if (b < 0) return {};
    // A chosen object stays under the mouse even where another lies over it (a line across a
    // text); then the topmost; thin objects (lines) get a few pixels of slack.
    for (ObjectRef r : m_sel)
        if (r.band == b && objectRect(r).contains(pos)) return r;
    // Walks from the last object, which is painted on top.
    for (int i = m_doc->band(b).objects.size() - 1; i >= 0; --i)
        if (objectRect({b, i}).adjusted(-3, -3, 3, 3).contains(pos)) return {b, i};
    return {};
}

// Builds eight handles clockwise from the top-left, matching handleEdges. Each is a kHandle-pixel
// square centred on its point.
QVector<QRectF> DesignerCanvas::handles(const QRectF& r) const {
    const QPointF pts[8] = {r.topLeft(),     QPointF(r.center().x(), r.top()),
                            r.topRight(),    QPointF(r.right(), r.center().y()),
                            r.bottomRight(), QPointF(r.center().x(), r.bottom()),
                            r.bottomLeft(),  QPointF(r.left(), r.center().y())};
    QVector<QRectF> out;
    for (const QPointF& p : pts)
        out << QRectF(p.x() - kHandle / 2, p.y() - kHandle / 2, kHandle, kHandle);
    return out;
}

// Handles are live only when exactly one object is selected, and each gets 2 extra pixels of hit
// area.
int DesignerCanvas::handleAt(const QPointF& pos) const {
    if (m_sel.size() != 1) return -1;
    const QVector<QRectF> hs = handles(objectRect(m_sel.first()));
    for (int i = 0; i < hs.size(); ++i)
        if (hs[i].adjusted(-2, -2, 2, 2).contains(pos)) return i;
    return -1;
}

// ------------------------------------------------------------------------------ painting

void DesignerCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xe4, 0xe7, 0xec));
    const double ppm = pixelsPerMm();
    const PageSetup& page = m_doc->tpl().page;
    if (m_doc->bandCount() == 0) {
        p.setPen(QColor(0x55, 0x5b, 0x66));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("没有区域：请用“插入 → 区域”添加"));
        return;
    }
    // Scaling by ppm / dpm0 maps the renderer's units onto the zoomed screen. For example, at 96
    // dpi and zoom 2, dpm0 ≈ 3.78, ppm ≈ 7.56 and the scale is 2.
    const double dpm0 = logicalDpiX() / 25.4; // painter units per millimetre for the renderer
    const QFont stripFont(DefaultFontFamily, 9);
    for (int b : bandOrder()) {
        const Band& band = m_doc->band(b);
        const QRectF strip = stripRect(b), body = bodyRect(b);
        const bool chosen = b == currentBand();
        // The name strip.
        p.fillRect(strip, chosen ? QColor(0x3d, 0x7b, 0xd9) : QColor(0xcf, 0xd8, 0xe6));
        p.setPen(chosen ? Qt::white : QColor(0x23, 0x33, 0x4d));
        p.setFont(stripFont);
        QString caption =
            QStringLiteral("%1    高 %2 毫米").arg(bandCaption(band.type)).arg(band.height, 0, 'f', 1);
        if (!band.groupExpression.isEmpty()) caption += QStringLiteral("    分组：") + band.groupExpression;
        p.drawText(strip.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, caption);
        // The body: paper, margins shaded, a 5 mm grid in the printable part.
        p.fillRect(body, Qt::white);
        const QRectF printable(body.left() + page.marginLeft * ppm, body.top(), m_doc->printableWidth() * ppm,
                               body.height());
        p.fillRect(QRectF(body.left(), body.top(), page.marginLeft * ppm, body.height()),
                   QColor(0xf3, 0xf4, 0xf6));
        p.fillRect(QRectF(printable.right(), body.top(), body.right() - printable.right(), body.height()),
                   QColor(0xf3, 0xf4, 0xf6));
        // The grid is drawn only when 5 mm spans at least 8 pixels, meaning pixelsPerMm ≥ 1.6. It
        // is therefore skipped below a zoom of about 0.42.
        if (ppm * 5 >= 8) {
            p.setPen(QPen(QColor(0xe8, 0xec, 0xf2), 0));
            // The extra 0.5 px lets the last line land on the right or bottom edge despite
            // rounding.
            for (double x = printable.left(); x <= printable.right() + 0.5; x += 5 * ppm)
                p.drawLine(QPointF(x, body.top()), QPointF(x, body.bottom()));
            for (double y = body.top(); y <= body.bottom() + 0.5; y += 5 * ppm)
                p.drawLine(QPointF(printable.left(), y), QPointF(printable.right(), y));
        }
        // The objects, as they print, texts showing their expressions.
        LaidOutPage items;
        // Each object becomes a DrawItem in millimetres from the printable area's top-left. A line
        // keeps its width and height as a signed direction from (x, y); the other kinds use a
        // rectangle.
        for (const ReportObject& o : band.objects) {
            DrawItem it;
            it.kind = o.kind;
            it.font = o.font;
            it.align = o.align;
            it.wordWrap = o.wordWrap;
            it.frame = o.frame;
            it.lineWidth = o.lineWidth;
            it.image = o.image;
            it.text = o.text;
            if (o.kind == ObjectKind::Line)
                it.line = QLineF(o.x, o.y, o.x + o.width, o.y + o.height);
            else
                it.rect = QRectF(o.x, o.y, o.width, o.height);
            items.items << it;
        }
        p.save();
        // Clipped to the body, so objects that overhang the band are cut off at its edges.
        p.setClipRect(body);
        p.translate(printable.topLeft());
        p.scale(ppm / dpm0, ppm / dpm0);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        PaintPage(p, items, dpm0);
        p.restore();
        // Outlines, so that objects without a frame can be found.
        p.save();
        // The clip is one pixel wider than the body, so outlines on the body's edge still show.
        p.setClipRect(body.adjusted(-1, -1, 1, 1));
        p.setPen(QPen(QColor(0xa8, 0xb0, 0xbe), 0, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < band.objects.size(); ++i)
            if (band.objects[i].kind != ObjectKind::Line) p.drawRect(objectRect({b, i}));
        p.restore();
        // The lower edge, where the height is dragged.
        p.setPen(QPen(QColor(0x9a, 0xa6, 0xb8), 0, Qt::DashLine));
        p.drawLine(body.bottomLeft(), body.bottomRight());
        // Where the next object goes.
        if (chosen && m_sel.isEmpty()) {
            // The insert cross is drawn only in the current band, and only when nothing is
            // selected.
            const QPointF ip = printable.topLeft() + m_insertPoint * ppm;
            p.setPen(QPen(QColor(0xd0, 0x40, 0x40), 1));
            p.drawLine(ip + QPointF(-5, 0), ip + QPointF(5, 0));
            p.drawLine(ip + QPointF(0, -5), ip + QPointF(0, 5));
        }
    }
    // The selection.
    for (int i = 0; i < m_sel.size(); ++i) {
        // The lead object's handles are filled and the others are white. The handles can only be
        // grabbed when a single object is selected.
        const QRectF r = objectRect(m_sel[i]);
        p.setPen(QPen(kSelection, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        p.setBrush(i == 0 ? QBrush(kSelection) : QBrush(Qt::white));
        for (const QRectF& h : handles(r))
            p.drawRect(h);
    }
    if (hasFocus() && !m_sel.isEmpty()) {
        p.setPen(QPen(kSelection, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(objectRect(m_sel.first()).adjusted(-4, -4, 4, 4));
    }
}

// ------------------------------------------------------------------------------ mouse

void DesignerCanvas::mousePressEvent(QMouseEvent* e) {
    // The press is tried in this order: a handle of the single selected object, then a band's
    // lower edge within 3 px, then an object, then a band's strip or body.
    if (e->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    const QPointF pos = e->position();
    m_pressPos = pos;
    m_drag = Drag::None;
    const int h = handleAt(pos);
    if (h >= 0) {
        const ReportObject& o = m_doc->object(m_sel.first());
        m_drag = Drag::Resize;
        m_handle = h;
        // Resize keeps the starting geometry in millimetres, and mouseMoveEvent applies the mouse
        // travel to it.
        m_startRect = QRectF(o.x, o.y, o.width, o.height);
        m_gesture = m_doc->newGesture();
        return;
    }
    // The band-edge test comes before the object hits, so an object touching a band's bottom
    // cannot be grabbed within 3 px of that edge.
    for (int b = 0; b < m_doc->bandCount(); ++b)
        if (std::abs(pos.y() - bodyRect(b).bottom()) <= 3 && pos.x() >= bodyRect(b).left() &&
            pos.x() <= bodyRect(b).right()) {
            selectBand(b);
            m_drag = Drag::BandHeight;
            m_dragBand = b;
            m_startHeight = m_doc->band(b).height;
            m_gesture = m_doc->newGesture();
            return;
        }
    const ObjectRef hit = objectAt(pos);
    if (hit.band >= 0) {
        // Ctrl toggles the object in or out of the selection and starts no drag.
        if (e->modifiers() & Qt::ControlModifier) {
            QVector<ObjectRef> sel = m_sel;
            if (sel.contains(hit))
                sel.removeAll(hit);
            else
                sel << hit;
            select(sel);
            return;
        }
        if (!m_sel.contains(hit)) {
            select({hit});
        } else if (m_sel.first() != hit) {
            // The object grabbed leads the drag.
            QVector<ObjectRef> sel = m_sel;
            sel.removeAll(hit);
            sel.prepend(hit);
            select(sel);
        }
        m_drag = Drag::Move;
        m_gesture = m_doc->newGesture();
        m_startPos.clear();
        // The start positions follow m_sel's order; mouseMoveEvent shifts each one and passes them
        // back with m_sel.
        for (ObjectRef r : m_sel)
            m_startPos << QPointF(m_doc->object(r).x, m_doc->object(r).y);
        // The grab offset lets mouseReleaseEvent place the object in another band under the same
        // point of the mouse.
        m_grab = toBandMm(hit.band, pos) - m_startPos.first();
        return;
    }
    const int b = bandAt(pos, false);
    if (b < 0) return;
    selectBand(b);
    if (bodyRect(b).contains(pos)) {
        const QPointF at = toBandMm(b, pos);
        setInsertPoint(QPointF(snap(at.x()), snap(at.y())));
    }
}

void DesignerCanvas::mouseMoveEvent(QMouseEvent* e) {
    const QPointF pos = e->position();
    const double ppm = pixelsPerMm();
    // Mouse travel since the press, in millimetres, shared by all three drag kinds.
    const QPointF d = (pos - m_pressPos) / ppm;
    switch (m_drag) {
    case Drag::None: {
        Qt::CursorShape shape = Qt::ArrowCursor;
        const int h = handleAt(pos);
        if (h >= 0) {
            const int edges = handleEdges[h];
            shape = (edges == (L | T) || edges == (R | B))   ? Qt::SizeFDiagCursor
                    : (edges == (R | T) || edges == (L | B)) ? Qt::SizeBDiagCursor
                    : (edges & (L | R))                      ? Qt::SizeHorCursor
                                                             : Qt::SizeVerCursor;
        } else if (objectAt(pos).band >= 0) {
            shape = Qt::SizeAllCursor;
        } else {
            for (int b = 0; b < m_doc->bandCount(); ++b)
                if (std::abs(pos.y() - bodyRect(b).bottom()) <= 3) shape = Qt::SplitVCursor;
        }
        setCursor(shape);
        return;
    }
    case Drag::Move: {
        // Travel under 3 px (Manhattan) is ignored, so a plain click does not nudge anything.
        // Beyond that, only the leader's corner is snapped and its shift is applied to all, which
        // keeps the objects' spacing. For example, a leader at x 10.2 dragged 3.1 mm snaps to
        // 13.5, so every object shifts by 3.3.
        if ((pos - m_pressPos).manhattanLength() < 3) return;
        const QPointF first(snap(m_startPos.first().x() + d.x()), snap(m_startPos.first().y() + d.y()));
        const QPointF shift = first - m_startPos.first();
        QVector<QPointF> targets;
        for (const QPointF& s : m_startPos)
            targets << s + shift;
        m_doc->placeObjects(m_sel, targets, m_gesture);
        return;
    }
    case Drag::Resize: {
        const int edges = handleEdges[m_handle];
        // Works on edges rather than origin and size, so a left or top handle moves one edge while
        // the opposite edge stays put.
        double x1 = m_startRect.left(), y1 = m_startRect.top();
        double x2 = m_startRect.left() + m_startRect.width(), y2 = m_startRect.top() + m_startRect.height();
        if (edges & L) x1 = snap(x1 + d.x());
        if (edges & R) x2 = snap(x2 + d.x());
        if (edges & T) y1 = snap(y1 + d.y());
        if (edges & B) y2 = snap(y2 + d.y());
        const ObjectRef ref = m_sel.first();
        QRectF r(x1, y1, x2 - x1, y2 - y1);
        // A line keeps a negative width or height, which carries its direction. Other objects are
        // normalized, so dragging past the opposite edge flips them.
        if (m_doc->object(ref).kind != ObjectKind::Line) r = r.normalized();
        m_doc->setGeometry(ref, r, m_gesture);
        return;
    }
    case Drag::BandHeight:
        // The height follows the vertical travel from the starting height, snapped; any limit on
        // it is left to the document.
        m_doc->setBandHeight(m_dragBand, snap(m_startHeight + d.y()), m_gesture);
        return;
    }
}

void DesignerCanvas::mouseReleaseEvent(QMouseEvent* e) {
    // Only a single-object move can change band, and the new position keeps the grab offset.
    if (m_drag == Drag::Move && m_sel.size() == 1) {
        // Let go over another band: the object moves into it.
        const int target = bandAt(e->position(), true);
        if (target >= 0 && target != m_sel.first().band) {
            const QPointF at = toBandMm(target, e->position()) - m_grab;
            const ObjectRef moved = m_doc->moveToBand(m_sel.first(), target, snap(at.x()), snap(at.y()));
            if (moved.band >= 0) select({moved});
        }
    }
    m_drag = Drag::None;
}

void DesignerCanvas::mouseDoubleClickEvent(QMouseEvent* e) {
    const ObjectRef hit = objectAt(e->position());
    if (hit.band < 0) return;
    select({hit});
    Q_EMIT editRequested();
}

// ------------------------------------------------------------------------------ keys

int DesignerCanvas::keyGesture(int kind) {
    // A run of the same kind of key on the same selection is one undo step.
    if (m_keyGesture == 0 || m_keyKind != kind) {
        // setSelection resets m_keyGesture to 0, so a new selection starts a new undo step. The
        // kinds used are 1 for move, 2 for resize and 3 for band height.
        m_keyGesture = m_doc->newGesture();
        m_keyKind = kind;
    }
    return m_keyGesture;
}

void DesignerCanvas::keyPressEvent(QKeyEvent* e) {
    const Qt::KeyboardModifiers mods = e->modifiers();
    double dx = 0, dy = 0;
    switch (e->key()) {
    case Qt::Key_Left:
        dx = -1;
        break;
    case Qt::Key_Right:
        dx = 1;
        break;
    case Qt::Key_Up:
        dy = -1;
        break;
    case Qt::Key_Down:
        dy = 1;
        break;
    case Qt::Key_Delete:
        removeSelection();
        return;
    case Qt::Key_Escape:
        if (!m_sel.isEmpty()) {
            select({});
            return;
        }
        e->ignore();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!m_sel.isEmpty()) {
            Q_EMIT editRequested();
            return;
        }
        e->ignore();
        return;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    // Ctrl makes the step 0.1 mm instead of 1 mm.
    const double step = (mods & Qt::ControlModifier) ? 0.1 : 1.0;
    dx *= step;
    dy *= step;
    if (mods & Qt::AltModifier) {
        // Into the band above or below.
        if (m_sel.size() != 1 || dy == 0) return;
        // Alt works only for a single object moving up or down, and keeps its x. Moving up, the
        // object lands with its bottom at the bottom of the band above; moving down, it lands at
        // the top of the band below. For example, a 6 mm object moving into a 20 mm band above
        // lands at y 14.
        const QVector<int> order = bandOrder();
        const int at = order.indexOf(m_sel.first().band) + (dy < 0 ? -1 : 1);
        if (at < 0 || at >= order.size()) return;
        const ReportObject& o = m_doc->object(m_sel.first());
        const double y = dy < 0 ? m_doc->band(order[at]).height - std::max(0.0, o.height) : 0;
        const ObjectRef moved = m_doc->moveToBand(m_sel.first(), order[at], o.x, y);
        if (moved.band >= 0) select({moved});
        return;
    }
    // With nothing selected, only Shift+Up/Down acts: it changes the current band's height by the
    // step.
    if (m_sel.isEmpty()) {
        if ((mods & Qt::ShiftModifier) && dy != 0 && currentBand() >= 0) {
            const int b = currentBand();
            m_doc->setBandHeight(b, m_doc->band(b).height + dy, keyGesture(3));
        }
        return;
    }
    if (mods & Qt::ShiftModifier)
        m_doc->resizeObjects(m_sel, dx, dy, keyGesture(2));
    else
        m_doc->moveObjects(m_sel, dx, dy, keyGesture(1));
}

bool DesignerCanvas::focusNextPrevChild(bool next) {
    // Tab walks through the objects in the order the bands are shown; after the last one the
    // focus moves on as usual.
    QVector<ObjectRef> all;
    for (int b : bandOrder())
        for (int i = 0; i < m_doc->band(b).objects.size(); ++i)
            all << ObjectRef{b, i};
    if (!all.isEmpty()) {
        // With nothing selected, Tab starts at the first object and Shift+Tab at the last.
        // Stepping past either end clears the selection before the focus moves on.
        const int at = m_sel.isEmpty() ? (next ? -1 : int(all.size())) : int(all.indexOf(m_sel.first()));
        const int to = at + (next ? 1 : -1);
        if (to >= 0 && to < all.size()) {
            select({all[to]});
            return true;
        }
        select({});
    }
    return QWidget::focusNextPrevChild(next);
}

// ------------------------------------------------------------------------------ dropping fields

void DesignerCanvas::dragEnterEvent(QDragEnterEvent* e) {
    // Any text payload is accepted on enter; dragMoveEvent then limits drops to band bodies.
    if (e->mimeData()->hasText()) e->acceptProposedAction();
}

void DesignerCanvas::dragMoveEvent(QDragMoveEvent* e) {
    if (e->mimeData()->hasText() && bandAt(e->position(), true) >= 0)
        e->acceptProposedAction();
    else
        e->ignore();
}

void DesignerCanvas::dropEvent(QDropEvent* e) {
    const int b = bandAt(e->position(), true);
    const QString text = e->mimeData()->text();
    if (b < 0 || text.isEmpty()) return;
    const QPointF at = toBandMm(b, e->position());
    // The dropped text becomes a 40 × 6 mm text object at the snapped drop point. It is selected
    // if the document returns a valid ref.
    ReportObject o;
    o.kind = ObjectKind::Text;
    o.x = snap(at.x());
    o.y = snap(at.y());
    o.width = 40;
    o.height = 6;
    o.text = text;
    const ObjectRef ref = m_doc->addObject(b, o);
    if (ref.band >= 0) select({ref});
    e->acceptProposedAction();
}

} // namespace cl::printing
