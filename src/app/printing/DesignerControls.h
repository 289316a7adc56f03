#pragma once
// The small controls the designer's panels are built of: spin boxes in millimetres and buttons
// that never act as the dialog's default button.
class QDoubleSpinBox;
class QPushButton;
class QString;
class QWidget;

namespace cl::printing {

QDoubleSpinBox* mmSpin(const char* name, double lo, double hi, QWidget* parent, double step = 0.5);
QPushButton* designerButton(const QString& text, const char* name, QWidget* parent);

} // namespace cl::printing
