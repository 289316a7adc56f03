/*
 * Paints laid-out pages with a QPainter, turning the layout's millimetres into device units by one
 * dots-per-millimetre factor. PagePainter paints one page in two passes: it first strokes all
 * lines, rectangles and frames, gathered by width, then draws texts, images and barcodes in item
 * order. It caches the pen width and font it last set, so a run of items that share them does not
 * reset the painter each time. PaintPages sizes a paged device to the layout's paper with zero
 * margins and paints each page in turn. The PDF functions drive it through a 600 dpi writer, the
 * resolution WrapText measures at, so wrapped lines come out as the layout counted them.
 */
#include "report/ReportRenderer.h"

#include "report/Barcode.h"

#include <QBuffer>
#include <QImage>
#include <QMap>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace cl::report {

namespace {

class PagePainter {
public:
    PagePainter(QPainter& p, double dpmm) : m_p(p), m_dpmm(dpmm) {}

    void paint(const LaidOutPage& page) {
        // save and restore give the caller back its own pen, brush and font; the brush is cleared
        // so that drawRects only outlines.
        m_p.save();
        m_p.setBrush(Qt::NoBrush);
        strokes(page);
        for (const DrawItem& it : page.items) {
            switch (it.kind) {
            case ObjectKind::Text:
                text(it);
                break;
            case ObjectKind::Line:
            case ObjectKind::Rect:
                break; // drawn with the frames
            case ObjectKind::Image:
                image(it);
                break;
            case ObjectKind::Barcode:
                barcode(it);
                break;
            }
        }
        m_p.restore();
    }

private:
    QRectF scaled(const QRectF& r) const {
        return QRectF(r.x() * m_dpmm, r.y() * m_dpmm, r.width() * m_dpmm, r.height() * m_dpmm);
    }
    void setPen(double widthMm) {
        // The last width is cached so that items of the same width do not rebuild the pen, and any
        // width at or below zero means no pen. For example, at 600 dpi (23.62 dots per mm) 0.2 mm
        // gives a pen 4.72 units wide, and a width under one unit is raised to one so hairlines
        // still show.
        if (widthMm == m_penWidth) return;
        m_penWidth = widthMm;
        if (widthMm <= 0) {
            m_p.setPen(Qt::NoPen);
            return;
        }
        QPen pen(Qt::black);
        pen.setWidthF(qMax(1.0, widthMm * m_dpmm));
        pen.setCapStyle(Qt::SquareCap);
        m_p.setPen(pen);
    }
    void setFont(const Font& f) {
        // m_fontSet makes the first call always reach the painter, since a default Font would
        // otherwise equal the unset cache.
        if (m_fontSet && f == m_font) return;
        m_font = f;
        m_fontSet = true;
        m_p.setFont(QFontOf(f));
    }
    // Lines, rectangles and object frames go first, gathered by pen width, so that a device gets
    // them in a few strokes (a bill's table has hundreds of cell frames, and a PDF stroke per
    // frame costs more than its text). Frames never overlap the text inside them (texts keep a
    // margin), so drawing the content afterwards changes nothing on paper.
    void strokes(const LaidOutPage& page) {
        // Keyed by line width, so each width gets one pen change and a single drawRects and
        // drawLines call; QMap visits the widths in ascending order.
        QMap<double, QVector<QRectF>> rects;
        QMap<double, QVector<QLineF>> lines;
        for (const DrawItem& it : page.items) {
            // An item with no positive width gets no stroke at all, and that includes line and
            // rectangle objects.
            if (it.lineWidth <= 0) continue;
            switch (it.kind) {
            case ObjectKind::Line:
                lines[it.lineWidth] << QLineF(it.line.p1() * m_dpmm, it.line.p2() * m_dpmm);
                break;
            case ObjectKind::Rect:
                rects[it.lineWidth] << scaled(it.rect);
                break;
            case ObjectKind::Text:
            case ObjectKind::Image: {
                if (it.frame == FrameNone) break;
                const QRectF r = scaled(it.rect);
                // A frame on all four sides is drawn as a rectangle, and any other set of sides as
                // separate lines, one per side bit.
                if ((it.frame & FrameAll) == FrameAll) {
                    rects[it.lineWidth] << r;
                    break;
                }
                QVector<QLineF>& l = lines[it.lineWidth];
                if (it.frame & FrameLeft) l << QLineF(r.topLeft(), r.bottomLeft());
                if (it.frame & FrameTop) l << QLineF(r.topLeft(), r.topRight());
                if (it.frame & FrameRight) l << QLineF(r.topRight(), r.bottomRight());
                if (it.frame & FrameBottom) l << QLineF(r.bottomLeft(), r.bottomRight());
                break;
            }
            case ObjectKind::Barcode:
                break;
            }
        }
        for (auto it = rects.constBegin(); it != rects.constEnd(); ++it) {
            setPen(it.key());
            m_p.drawRects(it.value().constData(), int(it.value().size()));
        }
        for (auto it = lines.constBegin(); it != lines.constEnd(); ++it) {
            setPen(it.key());
            m_p.drawLines(it.value().constData(), int(it.value().size()));
        }
    }
    // A text is never clipped to its object: one that does not fit runs past it, and a wrapped
    // text comes with the lines the layout made room for, drawn one by one and centred as a block.
    void text(const DrawItem& it) {
        if (it.text.isEmpty()) return;
        setFont(it.font);
        // Text is painted with the pen, so a positive width is needed to get a black pen rather
        // than the NoPen that a width of zero or less gives.
        setPen(0.01);
        const double pad = TextPaddingMm * m_dpmm;
        // The padding narrows the rect only on the left and right; vertical centring uses the full
        // height of the object.
        const QRectF r = scaled(it.rect).adjusted(pad, 0, -pad, 0);
        int flags = Qt::AlignVCenter | Qt::TextDontClip;
        flags |= it.align == HAlign::Left    ? Qt::AlignLeft
                 : it.align == HAlign::Right ? Qt::AlignRight
                                             : Qt::AlignHCenter;
        // Each line from the layout gets its own row of lineHeight, and the block is centred on
        // the object: three 4 mm lines in an object centred at y 50 mm start at 44 mm.
        if (it.wordWrap && !it.lines.isEmpty()) {
            const double lineHeight = it.lineHeight * m_dpmm;
            double y = r.center().y() - lineHeight * it.lines.size() / 2;
            for (const QString& line : it.lines) {
                m_p.drawText(QRectF(r.x(), y, r.width(), lineHeight), flags, line);
                y += lineHeight;
            }
            return;
        }
        // Without lines from the layout, Qt wraps the text itself within the padded rect.
        if (it.wordWrap) flags |= Qt::TextWordWrap;
        m_p.drawText(r, flags, it.text);
    }
    void image(const DrawItem& it) {
        QImage img = QImage::fromData(it.image);
        if (img.isNull()) return;
        const QRectF r = scaled(it.rect);
        // The picture is scaled to fit while keeping its proportions, then centred: a 400 × 200
        // image in a 30 × 30 mm object becomes 30 × 15 mm, with 7.5 mm above and below.
        const QSizeF fitted = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio);
        m_p.drawImage(QRectF(r.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), img);
    }
    void barcode(const DrawItem& it) {
        const QRectF r = scaled(it.rect);
        const BarcodeBars bars = EncodeBarcode(it.text);
        // The human-readable text takes the lower quarter of the object.
        const double textHeight = r.height() * 0.25;
        // When the encoder gives no bars or no width, the text is shown centred in the whole
        // object instead.
        if (bars.bars.isEmpty() || bars.width <= 0) {
            DrawItem t = it;
            t.kind = ObjectKind::Text;
            t.align = HAlign::Center;
            text(t);
            return;
        }
        const QRectF barArea(r.x(), r.y(), r.width(), r.height() - textHeight);
        // sx maps the encoder's horizontal units to device units so that bars.width spans the
        // object's width; each bar fills the bar area's full height.
        const double sx = barArea.width() / bars.width;
        m_p.save();
        m_p.setPen(Qt::NoPen);
        m_p.setBrush(Qt::black);
        for (const QRectF& b : bars.bars)
            m_p.drawRect(QRectF(barArea.x() + b.x() * sx, barArea.y(), b.width() * sx, barArea.height()));
        m_p.restore();
        // The pen was changed between save and restore without going through setPen, so -1 makes
        // the next setPen set it on the painter again rather than trust the cache.
        m_penWidth = -1;
        DrawItem t = it;
        t.kind = ObjectKind::Text;
        t.align = HAlign::Center;
        // The caption has no frame and sits in the lower quarter, given in millimetres because
        // text() scales it: a barcode 20 mm tall gets 15 mm of bars and a 5 mm caption.
        t.frame = FrameNone;
        t.rect = QRectF(it.rect.x(), it.rect.bottom() - it.rect.height() * 0.25, it.rect.width(),
                        it.rect.height() * 0.25);
        text(t);
    }

    QPainter& m_p;
    double m_dpmm;
    double m_penWidth = -1;
    Font m_font;
    bool m_fontSet = false;
};

} // namespace

// A fresh PagePainter for each call, so the pen and font caches never carry over between pages.
void PaintPage(QPainter& painter, const LaidOutPage& page, double dotsPerMm) {
    PagePainter(painter, dotsPerMm).paint(page);
}

bool PaintPages(QPagedPaintDevice& device, const Layout& layout, QString* error) {
    // The layout's width and height are taken as they are, so the orientation stays Portrait;
    // ExactMatch keeps an unusual size from being rounded to a standard paper.
    const QPageSize size(QSizeF(layout.pageWidth, layout.pageHeight), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    device.setPageLayout(
        QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&device)) {
        if (error) *error = QStringLiteral("错误信息：无法在打印设备上绘制");
        return false;
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Device units per millimetre from the logical DPI; 600 dpi gives 23.62.
    const double dpmm = device.logicalDpiX() / 25.4;
    for (int i = 0; i < layout.pages.size(); ++i) {
        // newPage goes between pages only, since begin() already opened the first page.
        if (i > 0) device.newPage();
        PaintPage(painter, layout.pages[i], dpmm);
    }
    painter.end();
    return true;
}

bool RenderPdf(const Layout& layout, QIODevice* out, QString* error, const QString& title) {
    QPdfWriter writer(out);
    // The same 600 dpi that text is measured at for wrapping.
    writer.setResolution(600);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("澄岚库存管理软件"));
    return PaintPages(writer, layout, error);
}

bool RenderPdf(const Layout& layout, const QString& path, QString* error, const QString& title) {
    // QSaveFile writes to a temporary file and only commit replaces the target, so after any
    // earlier failure the existing file stays as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error) *error = QStringLiteral("错误信息：无法写入文件“%1”：%2").arg(path, f.errorString());
        return false;
    }
    if (!RenderPdf(layout, &f, error, title)) return false;
    if (!f.commit()) {
        if (error) *error = QStringLiteral("错误信息：无法写入文件“%1”：%2").arg(path, f.errorString());
        return false;
    }
    return true;
}

} // namespace cl::report
