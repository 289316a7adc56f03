#pragma once
// The report designer's document: the template being designed, kept in memory, and every edit of
// it as a command on an undo stack. No widgets: the designer window turns mouse and keys into
// these calls, and tests drive them directly.
//
// Objects are addressed by band index and object index. Positions and sizes are millimetres,
// rounded to 0.1 mm. Edits keep an object inside its band: a move stops at the band's edges and a
// resize at its right and bottom edge (an object taller or wider than its band stays at the band's
// top-left corner). Lines keep the direction they have (their width or height may be negative).
//
// Undo: each edit is one step, except that edits of the same kind on the same objects within one
// gesture (a mouse drag, a run of arrow keys, typing into one text) merge into one step. The
// caller starts a gesture with newGesture(); gesture 0 never merges.
#include "report/ReportData.h"
#include "report/ReportModel.h"

#include <QObject>
#include <QRectF>
#include <QStringList>
#include <QUndoStack>
#include <QVector>
#include <functional>

namespace cl::printing {

struct ObjectRef {
    int band = -1;
    int index = -1;
    bool operator==(const ObjectRef& o) const { return band == o.band && index == o.index; }
    bool operator!=(const ObjectRef& o) const { return !(*this == o); }
    bool operator<(const ObjectRef& o) const { return band != o.band ? band < o.band : index < o.index; }
};

// The name of a band type as the designer shows it: "页眉", "明细数据", ...
QString bandCaption(report::BandType type);
// The name of an object kind: "文本", "线条", ...
QString objectKindCaption(report::ObjectKind kind);

class DesignDocument : public QObject {
    Q_OBJECT
public:
    explicit DesignDocument(const report::ReportTemplate& tpl, QObject* parent = nullptr);

    const report::ReportTemplate& tpl() const { return m_tpl; }
    QUndoStack& undoStack() { return m_stack; }
    bool isModified() const { return !m_stack.isClean(); }
    void markSaved() { m_stack.setClean(); }
    int newGesture() { return ++m_gesture; }

    int bandCount() const { return m_tpl.bands.size(); }
    const report::Band& band(int index) const { return m_tpl.bands[index]; }
    int bandIndex(report::BandType type) const; // -1 when the template has no such band
    bool isValid(ObjectRef ref) const;
    const report::ReportObject& object(ObjectRef ref) const;
    // The width between the margins and the height a band may have at most.
    double printableWidth() const;
    double printableHeight() const;

    // The edits. Each returns whether the template changed; an edit that changes nothing pushes
    // nothing onto the undo stack.
    // Adds an object at the end of the band (on top of the others), moved inside the band and
    // named "<kind><n>" when it has no name. Returns where it went ({-1,-1} for a bad band).
    ObjectRef addObject(int band, const report::ReportObject& object);
    bool removeObjects(QVector<ObjectRef> refs);
    bool moveObjects(const QVector<ObjectRef>& refs, double dx, double dy, int gesture = 0);
    // Moves the objects so that the first one lands at (x, y) with the others keeping their
    // distance to it: the mouse drag.
    bool placeObjects(const QVector<ObjectRef>& refs, const QVector<QPointF>& positions, int gesture = 0);
    // Grows or shrinks the objects at their right and bottom edges; at least 1 mm remains (a line
    // may shrink to 0 in one direction).
    bool resizeObjects(const QVector<ObjectRef>& refs, double dw, double dh, int gesture = 0);
    // Sets position and size at once (the resize handles, the property panel).
    bool setGeometry(ObjectRef ref, const QRectF& rect, int gesture = 0);
    // Moves an object into another band at (x, y); returns its new address ({-1,-1} when nothing
    // moved).
    ObjectRef moveToBand(ObjectRef ref, int band, double x, double y);
    bool setText(ObjectRef ref, const QString& text, int gesture = 0);
    // Any other property (name, font, alignment, wrapping, frame, line width, picture); the
    // geometry of `changed` is ignored.
    bool setProperties(ObjectRef ref, const report::ReportObject& changed, int gesture = 0);

    // Band height, between 0.5 mm and the printable height.
    bool setBandHeight(int band, double height, int gesture = 0);
    bool setGroupExpression(int band, const QString& expression, int gesture = 0);
    // Adds a band of a type the template does not have yet, in the order the bands are laid out;
    // returns its index or -1.
    int addBand(report::BandType type, double height, const QString& groupExpression = {});
    bool removeBand(int band);
    // False with *error when the margins leave no room or a band would be taller than the new
    // printable height.
    bool setPageSetup(const report::PageSetup& page, QString* error = nullptr);

    // Whether the template would be accepted again once stored: empty, or the reason
    // ("错误信息：...") why not.
    QString check() const;

Q_SIGNALS:
    // After every edit, undo and redo.
    void changed();

private:
    friend class TemplateEdit;
    // Runs `edit` on a copy of the template and pushes the difference as one step.
    bool apply(const QString& text, const QString& mergeKey, int gesture,
               const std::function<void(report::ReportTemplate&)>& edit);
    void restore(const report::ReportTemplate& t);
    QRectF clamped(const report::Band& band, const report::ReportObject& o, QRectF r, bool keepSize) const;

    report::ReportTemplate m_tpl;
    QUndoStack m_stack;
    int m_gesture = 0;
};

// What the designer offers to insert into a text: fields of the two datasets, variables,
// functions and display formats, in groups.
struct CatalogueItem {
    QString label;      // what the list shows
    QString expression; // what goes between the brackets, or after "|" for a format
    QString tip;
    bool isFormat = false;
};
struct CatalogueGroup {
    QString title;
    QVector<CatalogueItem> items;
};
// The fields are the sample's columns plus any field the template already uses.
QVector<CatalogueGroup> DesignerCatalogue(const report::ReportData& sample,
                                          const report::ReportTemplate& tpl);

// What to insert at the cursor for an item, given the text before the cursor: the expression in
// brackets outside of brackets, the bare expression inside them; a format only inside brackets
// ("|" + format), empty elsewhere.
QString InsertionFor(const CatalogueItem& item, const QString& textBefore);

} // namespace cl::printing
