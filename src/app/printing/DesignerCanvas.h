#pragma once
// The design surface of the report designer: the page's bands as strips with their names, the
// objects drawn as they print (texts showing their expressions), selection handles, and the
// mouse and keys that edit them through the DesignDocument.
//
// Mouse: click selects (Ctrl+click adds and removes), drag moves, the handles resize, the lower
// edge of a band changes its height, a click on empty space chooses the band and the place where
// the next inserted object goes; a dragged object let go over another band moves into it. Fields
// dragged from the field list become text objects where they are dropped.
// Keys: arrows move the selection by 1 mm (Ctrl: 0.1 mm), Shift+arrows resize it (or change the
// band's height when only a band is chosen), Alt+Up/Down move an object into the band above or
// below, Tab and Shift+Tab step through the objects (and leave the surface after the last one),
// Delete removes, Esc clears the selection.
#include "app/printing/DesignerDocument.h"

#include <QPointF>
#include <QWidget>

namespace cl::printing {

class DesignerCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DesignerCanvas(DesignDocument* doc, QWidget* parent = nullptr);

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    bool snapToGrid() const { return m_snap; }
    void setSnapToGrid(bool on) { m_snap = on; }

    const QVector<ObjectRef>& selection() const { return m_sel; }
    ObjectRef current() const { return m_sel.isEmpty() ? ObjectRef{} : m_sel.first(); }
    // The band new objects go into: the band of the selection or the one last clicked; -1 when
    // the template has no band.
    int currentBand() const;
    // Where the next inserted object goes in the current band (millimetres).
    QPointF insertPoint() const { return m_insertPoint; }
    // Kept inside the current band.
    void setInsertPoint(const QPointF& mm);
    void select(const QVector<ObjectRef>& refs);
    void selectBand(int band);
    void selectAllInBand();
    void removeSelection();

    // The bands in the order they are shown (their layout order).
    QVector<int> bandOrder() const;
    // Widget coordinates: a band's name strip and body, an object's rectangle.
    QRectF stripRect(int band) const;
    QRectF bodyRect(int band) const;
    QRectF objectRect(ObjectRef ref) const;
    double pixelsPerMm() const;

    QSize sizeHint() const override;
    // Pixels left and right of the paper.
    static constexpr double gutter() { return 10; }

Q_SIGNALS:
    void selectionChanged();
    // A double click on an object: edit its text.
    void editRequested();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    enum class Drag { None, Move, Resize, BandHeight };
    void documentChanged();
    void relayout();
    int bandAt(const QPointF& pos, bool bodyOnly) const;
    ObjectRef objectAt(const QPointF& pos) const;
    int handleAt(const QPointF& pos) const; // handle index of the current object, or -1
    QVector<QRectF> handles(const QRectF& r) const;
    QPointF toBandMm(int band, const QPointF& pos) const;
    double snap(double v) const;
    void setSelection(const QVector<ObjectRef>& refs, int band);
    int keyGesture(int kind);

    DesignDocument* m_doc;
    double m_zoom = 1.0;
    bool m_snap = true;
    QVector<ObjectRef> m_sel;
    int m_band = -1;
    QPointF m_insertPoint;
    QVector<double> m_bandTop; // per band index: top of its strip, in pixels

    Drag m_drag = Drag::None;
    QPointF m_pressPos;
    int m_gesture = 0;
    int m_handle = -1;
    int m_dragBand = -1;
    double m_startHeight = 0;
    QVector<QPointF> m_startPos;
    QRectF m_startRect;
    QPointF m_grab; // millimetres from the dragged object's corner to the mouse

    int m_keyGesture = 0;
    int m_keyKind = 0;
};

} // namespace cl::printing
