/*
 * Places items left to right and starts a new line when the next one would overflow the width.
 * `arrange` does both jobs: `setGeometry` calls it to place the items, and `heightForWidth` calls
 * it only to measure. The layout owns its items and deletes them when it is destroyed. `addGroup`
 * wraps several widgets in one row widget, so they wrap as a single item.
 */
#include "app/forms/base/FlowLayout.h"

#include <QHBoxLayout>
#include <QWidget>

namespace cl {

FlowLayout::FlowLayout(QWidget* parent, int hSpacing, int vSpacing)
    : QLayout(parent), m_hSpacing(hSpacing), m_vSpacing(vSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    // `takeAt` returns null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

QWidget* FlowLayout::addGroup(std::initializer_list<QWidget*> widgets) {
    auto* group = new QWidget(parentWidget());
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    bool stretches = false;
    for (QWidget* w : widgets) {
        // A box given a fixed width keeps its (expanding) policy but cannot grow.
        const bool grows = (w->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag) &&
                           w->maximumWidth() > w->minimumWidth();
        // The group widget stretches if any member can grow; `arrange` gives spare room only to
        // items that expand horizontally.
        stretches = stretches || grows;
        row->addWidget(w, grows ? 1 : 0);
    }
    group->setSizePolicy(stretches ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    addWidget(group);
    return group;
}

void FlowLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}

QLayoutItem* FlowLayout::takeAt(int index) {
    // An index out of range gives null instead of asserting, as QLayout callers expect.
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    // The width is the widest single item, not the sum, because each item can wrap onto a line of
    // its own.
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    // One line, as wide as everything side by side.
    int width = 0, height = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty()) continue;
        width += (width > 0 ? m_hSpacing : 0) + item->sizeHint().width();
        height = qMax(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int y = area.y();
    int lineHeight = 0;
    QList<QLayoutItem*> line;
    int lineWidth = 0;
    // Lays one line out: growing items share the room that is left.
    auto flush = [&] {
        if (line.isEmpty()) return;
        // Example: an area of 500 and a line width of 380 leave a spare of 120. With two growing
        // items, the first gets up to 60. Whatever its maximum width stops it from taking is left
        // for the second, because the share is recomputed from what remains.
        int spare = qMax(0, area.width() - lineWidth);
        int growing = 0;
        for (const QLayoutItem* item : line)
            if (item->expandingDirections() & Qt::Horizontal) ++growing;
        int x = area.x();
        for (QLayoutItem* item : line) {
            int w = item->sizeHint().width();
            if (growing > 0 && (item->expandingDirections() & Qt::Horizontal)) {
                const int extra = qMin(spare / growing, item->maximumSize().width() - w);
                w += qMax(0, extra);
                spare -= qMax(0, extra);
                --growing;
            }
            // An item wider than the whole area is clipped to the area.
            w = qMin(w, area.width());
            if (apply) item->setGeometry(QRect(x, y, w, lineHeight));
            x += w + m_hSpacing;
        }
        y += lineHeight + m_vSpacing;
        line.clear();
        lineWidth = 0;
        lineHeight = 0;
    };
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty()) continue;
        const QSize hint = item->sizeHint();
        const int needed = (line.isEmpty() ? 0 : m_hSpacing) + hint.width();
        // The first item on a line is always placed, even when it alone is too wide.
        if (!line.isEmpty() && lineWidth + needed > area.width()) flush();
        lineWidth += (line.isEmpty() ? 0 : m_hSpacing) + hint.width();
        lineHeight = qMax(lineHeight, hint.height());
        line.append(item);
    }
    flush();
    const QMargins m = contentsMargins();
    // This drops the spacing the last flush added after the final line. Two lines of height 20
    // with a spacing of 2 give 44 − 2 = 42. An empty layout gives only its margins.
    return qMax(0, y - m_vSpacing - area.y()) + m.top() + m.bottom();
}

} // namespace cl
