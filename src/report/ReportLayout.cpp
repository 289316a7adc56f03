#include "report/ReportLayout.h"

#include "report/ReportExpression.h"

#include <QHash>

namespace cl::report {

QString Layout::pageText(int page) const {
    QStringList lines;
    if (page < 0 || page >= pages.size()) return {};
    for (const DrawItem& it : pages[page].items)
        if ((it.kind == ObjectKind::Text || it.kind == ObjectKind::Barcode) && !it.text.isEmpty())
            lines.append(it.text);
    return lines.join(QLatin1Char('\n'));
}

QString Layout::errorText() const {
    return errors.isEmpty() ? QString() : ErrorPrefix + errors.join(QStringLiteral("；"));
}

namespace {

struct Placement {
    const Band* band;
    int page;
    double y;
    EvalState state;
};

class Flow {
public:
    Flow(const ReportTemplate& t, const ReportData& data) : m_t(t), m_data(data) {
        m_top = t.page.marginTop;
        const Band* footer = t.band(BandType::PageFooter);
        m_footerTop = t.page.pageHeight() - t.page.marginBottom - (footer ? footer->height : 0);
        m_bottom = m_footerTop;
    }

    QVector<Placement> run() {
        const int rows = m_data.detail.rowCount();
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
            m_inDetail = true;
            if (dheader) {
                if (!fits(dheader->height + rowHeight + (gheader ? gheader->height : 0)))
                    newPage(); // the new page starts with the detail header
                else
                    placeRaw(dheader, m_state);
            }
            // Groups: runs of rows with the same key.
            QVector<int> groupStart;
            if (gheader || gfooter) {
                QString expr = gheader ? gheader->groupExpression : QString();
                if (expr.isEmpty() && gfooter) expr = gfooter->groupExpression;
                const CompiledText key = CompiledText::compile(expr);
                QString prev;
                for (int r = 0; r < rows; ++r) {
                    EvalState s;
                    s.detailRow = r;
                    QString err;
                    const QString k = key.evaluate(m_data, s, &err);
                    if (!err.isEmpty() && !m_errors.contains(err)) m_errors.append(err);
                    if (r == 0 || k != prev) groupStart.append(r);
                    prev = k;
                }
            }
            int g = 0;
            for (int r = 0; r < rows; ++r) {
                if (g < groupStart.size() && groupStart[g] == r) {
                    const int last = g + 1 < groupStart.size() ? groupStart[g + 1] - 1 : rows - 1;
                    EvalState s;
                    s.detailRow = r;
                    s.rangeFirst = r;
                    s.rangeLast = last;
                    m_state = s;
                    if (gheader) {
                        if (!fits(gheader->height + rowHeight)) newPage();
                        place(gheader, s);
                    }
                    ++g;
                }
                m_state.detailRow = r;
                if (detail) {
                    EvalState rowState = m_state;
                    rowState.rangeFirst = 0;
                    rowState.rangeLast = -1;
                    place(detail, rowState);
                }
                const bool groupEnds = !groupStart.isEmpty() &&
                                       (r == rows - 1 || (g < groupStart.size() && groupStart[g] == r + 1));
                if (groupEnds && gfooter) place(gfooter, m_state);
            }
            m_state = EvalState();
            m_state.detailRow = qMax(0, rows - 1);
            m_inDetail = false;
            if (const Band* b = m_t.band(BandType::DetailFooter)) place(b, m_state);
        }
        if (const Band* b = m_t.band(BandType::Summary)) place(b, m_state);
        endPage();
        return m_placements;
    }

    int pageCount() const { return m_page + 1; }
    QStringList errors() const { return m_errors; }

private:
    bool fits(double h) const { return !m_hasContent || m_y + h <= m_bottom + 1e-6; }
    void placeRaw(const Band* b, const EvalState& s) {
        m_placements.append({b, m_page, m_y, s});
        m_y += b->height;
    }
    void place(const Band* b, const EvalState& s) {
        if (!fits(b->height)) newPage();
        placeRaw(b, s);
        m_hasContent = true;
    }
    void startPage(bool first) {
        m_y = m_top;
        m_hasContent = false;
        if (first)
            if (const Band* b = m_t.band(BandType::ReportTitle)) {
                placeRaw(b, m_state);
                m_hasContent = true;
            }
        if (const Band* b = m_t.band(BandType::PageHeader)) placeRaw(b, m_state);
        if (!first && m_inDetail)
            if (const Band* b = m_t.band(BandType::DetailHeader)) placeRaw(b, m_state);
    }
    void endPage() {
        if (const Band* b = m_t.band(BandType::PageFooter)) {
            EvalState s = m_state;
            m_placements.append({b, m_page, m_footerTop, s});
        }
    }
    void newPage() {
        endPage();
        ++m_page;
        startPage(false);
    }

    const ReportTemplate& m_t;
    const ReportData& m_data;
    QVector<Placement> m_placements;
    QStringList m_errors;
    EvalState m_state;
    double m_top = 0, m_bottom = 0, m_footerTop = 0, m_y = 0;
    int m_page = 0;
    bool m_hasContent = false;
    bool m_inDetail = false;
};

} // namespace

Layout LayoutReport(const ReportTemplate& report, const ReportData& data) {
    Layout out;
    out.pageWidth = report.page.pageWidth();
    out.pageHeight = report.page.pageHeight();
    Flow flow(report, data);
    const QVector<Placement> placements = flow.run();
    const int pages = flow.pageCount();
    out.pages.resize(pages);
    out.errors = flow.errors();

    // Each object's text is compiled once for the whole report.
    QHash<const ReportObject*, CompiledText> compiled;
    for (const Band& b : report.bands)
        for (const ReportObject& o : b.objects)
            if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode)
                compiled.insert(&o, CompiledText::compile(o.text));

    const double left = report.page.marginLeft;
    for (const Placement& p : placements) {
        EvalState s = p.state;
        s.page = p.page + 1;
        s.pageCount = pages;
        auto& items = out.pages[p.page].items;
        for (const ReportObject& o : p.band->objects) {
            DrawItem it;
            it.kind = o.kind;
            it.objectName = o.name;
            it.font = o.font;
            it.align = o.align;
            it.wordWrap = o.wordWrap;
            it.frame = o.frame;
            it.lineWidth = o.lineWidth;
            const QPointF origin(left + o.x, p.y + o.y);
            if (o.kind == ObjectKind::Line) {
                it.line = QLineF(origin, origin + QPointF(o.width, o.height));
            } else {
                it.rect = QRectF(origin, QSizeF(o.width, o.height));
            }
            if (o.kind == ObjectKind::Image) it.image = o.image;
            if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode) {
                QString err;
                it.text = compiled[&o].evaluate(data, s, &err);
                if (!err.isEmpty()) {
                    it.text = ErrorPrefix + err;
                    if (!out.errors.contains(err)) out.errors.append(err);
                }
            }
            items.append(it);
        }
    }
    return out;
}

} // namespace cl::report
