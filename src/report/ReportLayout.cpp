/*
 * Turns a template and its data into positioned draw items in two passes. Flow walks the bands in
 * report order, decides which page each band instance lands on and how tall it is, and records a
 * Placement with the evaluation state it needs. LayoutReport then builds the draw items of every
 * placement once the total page count is known. fitBand measures wrapped texts to find how a band
 * grows and how its objects move; during the flow it runs with a provisional page count. Each
 * object's text is compiled once into a hash keyed by the object's address and shared by both
 * passes, and each evaluation error is collected once.
 */
#include "report/ReportLayout.h"

#include "report/ReportExpression.h"
#include "report/ReportText.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace cl::report {

// Returns the text and barcode items with non-empty text, in the order they were appended; a page
// number out of range gives an empty string.
QString Layout::pageText(int page) const {
    QStringList lines;
    if (page < 0 || page >= pages.size()) return {};
    for (const DrawItem& it : pages[page].items)
        if ((it.kind == ObjectKind::Text || it.kind == ObjectKind::Barcode) && !it.text.isEmpty())
            lines.append(it.text);
    return lines.join(QLatin1Char('\n'));
}

// The reasons follow one shared prefix, separated by semicolons.
QString Layout::errorText() const {
    return errors.isEmpty() ? QString() : ErrorPrefix + errors.join(QStringLiteral("；"));
}

namespace {

using CompiledTexts = QHash<const ReportObject*, CompiledText>;

// The text an object shows: its evaluated text, or the error and its reason.
QString shownText(const CompiledText& c, const ReportData& data, const EvalState& s, QString* error) {
    // On failure the reason goes to error when it is given, and the object shows the prefix and
    // the reason in place of its text.
    QString err;
    const QString text = c.evaluate(data, s, &err);
    if (error) *error = err;
    return err.isEmpty() ? text : ErrorPrefix + err;
}

// Wraps to the object's width less the padding on both sides.
WrappedText wrapped(const ReportObject& o, const QString& text) {
    return WrapText(o.font, o.width - 2 * TextPaddingMm, text);
}

// A band as placed: its height and, when wrapped texts made it grow, how far each object moves
// down and how much taller it gets (by index; empty when the band keeps its design).
struct BandFit {
    double height = 0;
    QVector<double> shift, extra;
};

// Measures each wrapped text object and works out the band's growth. Example: a band 10 mm high
// holds text A at y 0, height 5, which wraps to 11 mm (growth 6), and object B at y 5, wholly
// below A. B moves down 6 and the band becomes 16 mm.
BandFit fitBand(const Band& b, const ReportData& data, const EvalState& s, const CompiledTexts& compiled) {
    BandFit f;
    f.height = b.height;
    const int n = int(b.objects.size());
    QVector<double> growth(n, 0);
    bool grows = false;
    for (int i = 0; i < n; ++i) {
        const ReportObject& o = b.objects[i];
        // Only text objects with word wrap can grow.
        if (o.kind != ObjectKind::Text || !o.wordWrap) continue;
        const WrappedText w = wrapped(o, shownText(compiled.value(&o), data, s, nullptr));
        // A wrap that fits, or that gives no lines, leaves the object at its design height; the
        // tolerance keeps rounding from causing growth.
        if (w.lines.isEmpty() || w.height() <= o.height + 1e-6) continue;
        growth[i] = w.height() - o.height;
        grows = true;
    }
    if (!grows) return f;
    // Objects in the order of their tops, so that what moves an object has moved first.
    QVector<int> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = i;
    // stable_sort keeps the design order among objects with the same top.
    std::stable_sort(order.begin(), order.end(), [&](int a, int c) { return b.objects[a].y < b.objects[c].y; });
    f.shift.fill(0, n);
    f.extra.fill(0, n);
    double most = 0;
    for (int k = 0; k < n; ++k) {
        const int i = order[k];
        const ReportObject& o = b.objects[i];
        for (int m = 0; m < k; ++m) {
            const int j = order[m];
            const ReportObject& above = b.objects[j];
            // An object moves below each growing object that ends at or above its top, by that
            // object's shift plus growth, and the largest value wins. E.g. A grows 6, B below A
            // grows 3, and C is below B: C moves max(0+6, 6+3) = 9.
            if (growth[j] > 0 && above.y + above.height <= o.y + 1e-6)
                f.shift[i] = qMax(f.shift[i], f.shift[j] + growth[j]);
        }
        // The band grows by the greatest distance any object's bottom moves.
        most = qMax(most, f.shift[i] + growth[i]);
    }
    f.height = b.height + most;
    for (int i = 0; i < n; ++i) {
        const ReportObject& o = b.objects[i];
        // Ending within 0.01 mm of the band's design bottom counts as reaching it.
        const bool reachesBottom = std::abs(o.y + o.height - b.height) < 0.01;
        double rowGrowth = growth[i];
        // A framed object beside a growing one, of the same top and height, is a cell of the same
        // row: it grows with it.
        if (o.frame != FrameNone || o.kind == ObjectKind::Rect)
            for (int j = 0; j < n; ++j)
                if (growth[j] > 0 && std::abs(b.objects[j].y - o.y) < 0.01 &&
                    std::abs(b.objects[j].height - o.height) < 0.01)
                    rowGrowth = qMax(rowGrowth, growth[j]);
        // Objects reaching the bottom stretch to the band's new bottom: with a band growing from
        // 10 to 16, an unshifted object spanning 0..10 gets 6 more. Other objects grow by their
        // own growth or their row's.
        f.extra[i] = reachesBottom ? f.height - (o.y + f.shift[i] + o.height) : rowGrowth;
    }
    return f;
}

// One band instance on a page: its top in millimetres from the paper's top, the state its texts
// are evaluated with, and its measured fit.
struct Placement {
    const Band* band;
    int page;
    double y;
    EvalState state;
    BandFit fit;
};

// Walks the bands through the pages, keeping the current page, the y where the next band goes, and
// whether the page holds anything beyond its headers.
class Flow {
public:
    Flow(const ReportTemplate& t, const ReportData& data, const CompiledTexts& compiled)
        : m_t(t), m_data(data), m_compiled(compiled) {
        m_top = t.page.marginTop;
        const Band* footer = t.band(BandType::PageFooter);
        // Bands must end above the page footer's top: a 297 mm page with a 10 mm bottom margin and
        // a 15 mm footer gives 272.
        m_footerTop = t.page.pageHeight() - t.page.marginBottom - (footer ? footer->height : 0);
        m_bottom = m_footerTop;
    }

    QVector<Placement> run() {
        const int rows = m_data.detail.rowCount();
        // An empty range (last before first) and row 0 for the bands placed before the detail
        // part.
        m_state.rangeFirst = 0;
        m_state.rangeLast = -1;
        m_state.detailRow = 0;
        startPage(true);
        if (const Band* b = m_t.band(BandType::MasterData)) place(b, m_state);

        const Band* detail = m_t.band(BandType::DetailData);
        const Band* dheader = m_t.band(BandType::DetailHeader);
        const Band* gheader = m_t.band(BandType::GroupHeader);
        const Band* gfooter = m_t.band(BandType::GroupFooter);
        const double rowHeight = detail ? detail->height : 0;
        if (detail || dheader) {
            // Set before any page break below, so that startPage repeats the detail header on
            // every page the rows continue on.
            m_inDetail = true;
            if (dheader) {
                // The header is kept with the first row and the first group header, if there is
                // one. When they do not fit together, the break happens now and the new page's
                // startPage places the header.
                if (!fits(dheader->height + rowHeight + (gheader ? gheader->height : 0)))
                    newPage(); // the new page starts with the detail header
                else
                    placeRaw(dheader, m_state);
            }
            // Groups: runs of rows with the same key.
            QVector<int> groupStart;
            if (gheader || gfooter) {
                // The key comes from the group header's expression, or from the footer's when
                // there is no header or its expression is empty.
                QString expr = gheader ? gheader->groupExpression : QString();
                if (expr.isEmpty() && gfooter) expr = gfooter->groupExpression;
                const CompiledText key = CompiledText::compile(expr);
                QString prev;
                for (int r = 0; r < rows; ++r) {
                    EvalState s;
                    s.detailRow = r;
                    QString err;
                    const QString k = key.evaluate(m_data, s, &err);
                    // Each row's key is evaluated with a state holding only that row; each
                    // distinct error is kept once.
                    if (!err.isEmpty() && !m_errors.contains(err)) m_errors.append(err);
                    // groupStart lists the first row of each run of equal keys: keys A, A, B give
                    // [0, 2]. No rows give no groups.
                    if (r == 0 || k != prev) groupStart.append(r);
                    prev = k;
                }
            }
            int g = 0;
            for (int r = 0; r < rows; ++r) {
                if (g < groupStart.size() && groupStart[g] == r) {
                    // The group's last row is one before the next group's start, or else the final
                    // row; for [0, 2] with 3 rows, group 0 covers rows 0..1.
                    const int last = g + 1 < groupStart.size() ? groupStart[g + 1] - 1 : rows - 1;
                    EvalState s;
                    s.detailRow = r;
                    s.rangeFirst = r;
                    s.rangeLast = last;
                    // m_state keeps this group's range, which the group footer is later evaluated
                    // with.
                    m_state = s;
                    if (gheader) {
                        // A group header must fit together with one row of its group, or it moves
                        // to a new page along with that row.
                        if (!fits(gheader->height + rowHeight)) newPage();
                        place(gheader, s);
                    }
                    ++g;
                }
                m_state.detailRow = r;
                if (detail) {
                    EvalState rowState = m_state;
                    // Detail rows are evaluated without the group range.
                    rowState.rangeFirst = 0;
                    rowState.rangeLast = -1;
                    place(detail, rowState);
                }
                // g already points to the next group, so this group ends when that one starts on
                // the next row or this is the last row. Without group bands groupStart is empty
                // and no footer is placed.
                const bool groupEnds = !groupStart.isEmpty() &&
                                       (r == rows - 1 || (g < groupStart.size() && groupStart[g] == r + 1));
                if (groupEnds && gfooter) place(gfooter, m_state);
            }
            // After the rows, the detail footer and summary see no range and the last row (row 0
            // when there are none).
            m_state = EvalState();
            m_state.detailRow = qMax(0, rows - 1);
            // Cleared before the detail footer, so a page break it causes does not repeat the
            // detail header.
            m_inDetail = false;
            if (const Band* b = m_t.band(BandType::DetailFooter)) place(b, m_state);
        }
        if (const Band* b = m_t.band(BandType::Summary)) place(b, m_state);
        // The last page gets its page footer here; earlier pages get theirs in newPage.
        endPage();
        return m_placements;
    }

    int pageCount() const { return m_page + 1; }
    QStringList errors() const { return m_errors; }

private:
    // A page holding only its headers takes any band, so even a band taller than the printable
    // area gets placed and the flow always ends.
    bool fits(double h) const { return !m_hasContent || m_y + h <= m_bottom + 1e-6; }
    BandFit fit(const Band* b, const EvalState& s) const {
        EvalState at = s;
        at.page = m_page + 1;
        at.pageCount = m_page + 1; // not known yet; only a wrapped text naming it could differ
        return fitBand(*b, m_data, at, m_compiled);
    }
    // Places a band without checking for room and without marking the page as having content; used
    // for the title and the headers.
    void placeRaw(const Band* b, const EvalState& s) { placeFitted(b, s, fit(b, s)); }
    void placeFitted(const Band* b, const EvalState& s, const BandFit& f) {
        m_placements.append({b, m_page, m_y, s, f});
        m_y += f.height;
    }
    // A band that does not fit goes to a new page, where it is measured again because its page
    // number changed.
    void place(const Band* b, const EvalState& s) {
        BandFit f = fit(b, s);
        if (!fits(f.height)) {
            newPage();
            f = fit(b, s);
        }
        placeFitted(b, s, f);
        m_hasContent = true;
    }
    void startPage(bool first) {
        // Also resets the content flag, so the next band is placed here even if it does not fit.
        m_y = m_top;
        m_hasContent = false;
        if (first)
            if (const Band* b = m_t.band(BandType::ReportTitle)) {
                placeRaw(b, m_state);
                // The title counts as content, unlike the headers.
                m_hasContent = true;
            }
        if (const Band* b = m_t.band(BandType::PageHeader)) placeRaw(b, m_state);
        // The detail header repeats on later pages only while rows are being placed.
        if (!first && m_inDetail)
            if (const Band* b = m_t.band(BandType::DetailHeader)) placeRaw(b, m_state);
    }
    void endPage() {
        if (const Band* b = m_t.band(BandType::PageFooter)) {
            EvalState s = m_state;
            BandFit designed;
            designed.height = b->height;
            // The page footer sits at the fixed footer top with its designed height and no growth,
            // evaluated with the state in force when the page ends.
            m_placements.append({b, m_page, m_footerTop, s, designed});
        }
    }
    void newPage() {
        endPage();
        ++m_page;
        startPage(false);
    }

    const ReportTemplate& m_t;
    const ReportData& m_data;
    const CompiledTexts& m_compiled;
    QVector<Placement> m_placements;
    QStringList m_errors;
    EvalState m_state;
    // Millimetres from the paper's top: m_top is the top margin, m_bottom the limit for band
    // bottoms, and m_y the next band's top.
    double m_top = 0, m_bottom = 0, m_footerTop = 0, m_y = 0;
    int m_page = 0;
    bool m_hasContent = false;
    bool m_inDetail = false;
};

} // namespace

// Runs the flow first, then evaluates every object of every placement with its final page number
// and the page count.
Layout LayoutReport(const ReportTemplate& report, const ReportData& data) {
    Layout out;
    out.pageWidth = report.page.pageWidth();
    out.pageHeight = report.page.pageHeight();
    // Each object's text is compiled once for the whole report.
    CompiledTexts compiled;
    // The keys are addresses of objects inside report.bands, and Flow's band pointers come from
    // report.band, so the later lookups find the same addresses.
    for (const Band& b : report.bands)
        for (const ReportObject& o : b.objects)
            if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode)
                compiled.insert(&o, CompiledText::compile(o.text));

    Flow flow(report, data, compiled);
    const QVector<Placement> placements = flow.run();
    // m_page + 1, so a layout always has at least one page, even with no bands.
    const int pages = flow.pageCount();
    out.pages.resize(pages);
    out.errors = flow.errors();

    const double left = report.page.marginLeft;
    for (const Placement& p : placements) {
        EvalState s = p.state;
        s.page = p.page + 1;
        s.pageCount = pages;
        auto& items = out.pages[p.page].items;
        for (int i = 0; i < p.band->objects.size(); ++i) {
            const ReportObject& o = p.band->objects[i];
            // A band that did not grow has empty vectors, so every one of its objects keeps its
            // design place.
            const double shift = p.fit.shift.isEmpty() ? 0 : p.fit.shift[i];
            const double extra = p.fit.extra.isEmpty() ? 0 : p.fit.extra[i];
            DrawItem it;
            it.kind = o.kind;
            it.objectName = o.name;
            it.font = o.font;
            it.align = o.align;
            it.wordWrap = o.wordWrap;
            it.frame = o.frame;
            it.lineWidth = o.lineWidth;
            // x is measured from the left margin, while p.y already includes the top margin.
            const QPointF origin(left + o.x, p.y + o.y + shift);
            if (o.kind == ObjectKind::Line) {
                // A line's height is extended only when it has one, so a horizontal line stays
                // horizontal when its row grows.
                it.line = QLineF(origin, origin + QPointF(o.width, o.height + (o.height != 0 ? extra : 0)));
            } else {
                it.rect = QRectF(origin, QSizeF(o.width, o.height + extra));
            }
            if (o.kind == ObjectKind::Image) it.image = o.image;
            if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode) {
                QString err;
                // Evaluated here with the final page number and page count; each error found is
                // added to the list once.
                it.text = shownText(compiled[&o], data, s, &err);
                if (!err.isEmpty() && !out.errors.contains(err)) out.errors.append(err);
                if (o.kind == ObjectKind::Text && o.wordWrap) {
                    const WrappedText w = wrapped(o, it.text);
                    it.lines = w.lines;
                    it.lineHeight = w.lineHeight;
                }
            }
            items.append(it);
        }
    }
    return out;
}

} // namespace cl::report
