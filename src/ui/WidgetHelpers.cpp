#include "ui/WidgetHelpers.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>
#include <algorithm>

namespace cl {

namespace {

// True for a widget that lives inside a composite editor (the line edit of a spin or date box,
// of an editable combo box); those are managed by their owner.
bool insideCompositeEditor(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p)) return true;
    return false;
}

bool isExempt(const QWidget* w) {
    return w->objectName() == QLatin1String("btnClose") || w->objectName() == QLatin1String("btnPrint");
}

bool holdsExempt(const QWidget* w) {
    const QList<QWidget*> all = w->findChildren<QWidget*>();
    return std::any_of(all.begin(), all.end(), [](const QWidget* c) { return isExempt(c); });
}

void disableAllBut(QWidget* parent) {
    const QList<QWidget*> children = parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : children) {
        if (w->isWindow()) continue; // dialogs owned by the window are windows of their own
        if (isExempt(w))
            w->setEnabled(true);
        else if (holdsExempt(w))
            disableAllBut(w);
        else
            w->setEnabled(false);
    }
}

} // namespace

void ClearInputs(QWidget* window) {
    if (!window) return;
    for (QLineEdit* e : window->findChildren<QLineEdit*>())
        if (!insideCompositeEditor(e)) e->clear();
    for (QPlainTextEdit* e : window->findChildren<QPlainTextEdit*>())
        e->clear();
    for (QTextEdit* e : window->findChildren<QTextEdit*>())
        e->clear();
    const QDateTime now = QDateTime::currentDateTime();
    for (QDateTimeEdit* e : window->findChildren<QDateTimeEdit*>())
        e->setDateTime(now);
}

void SetViewOnly(QWidget* window) {
    if (!window) return;
    disableAllBut(window);
}

void WidenGridColumns(QTableView* grid) {
    if (!grid) return;
    grid->resizeColumnsToContents();
    QHeaderView* header = grid->horizontalHeader();
    for (int c = 0; c < header->count(); ++c)
        if (!header->isSectionHidden(c)) header->resizeSection(c, header->sectionSize(c) + 20);
}

} // namespace cl
