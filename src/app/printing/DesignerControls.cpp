/*
 * Builds the designer's millimetre spin boxes and buttons, each parented to the given widget and
 * given an object name so it can be found by name.
 */
#include "app/printing/DesignerControls.h"

#include <QDoubleSpinBox>
#include <QPushButton>

namespace cl::printing {

QDoubleSpinBox* mmSpin(const char* name, double lo, double hi, QWidget* parent, double step) {
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(lo, hi);
    s->setDecimals(1);
    s->setSingleStep(step);
    // Without keyboard tracking, the value is only emitted when typing finishes, not once per
    // keystroke.
    s->setKeyboardTracking(false);
    s->setAccelerated(true);
    return s;
}

QPushButton* designerButton(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace cl::printing
