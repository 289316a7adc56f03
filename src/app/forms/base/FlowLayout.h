#pragma once
// A layout that lines its items up left to right and starts a new line when the next item does
// not fit the width: the filter bars of the list pages, which must fit a 1024×768 screen beside
// a class tree without squeezing their boxes. Its minimum width is its widest item, and its
// height follows the width (heightForWidth). Stretchable items (a search box) take what is left
// on their line, up to their maximum width.
#include <QLayout>
#include <QList>

namespace cl {

class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int hSpacing = 6, int vSpacing = 2);
    ~FlowLayout() override;

    // Puts several widgets on one line together, as one item that wraps as a whole (a label and
    // its box). Returns the group's widget.
    QWidget* addGroup(std::initializer_list<QWidget*> widgets);

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in `rect` (or only measures) and returns the height used.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_hSpacing;
    int m_vSpacing;
};

} // namespace cl
