/*
 * Keeps the value last shown together with its text. While the edit still holds that text, the
 * kept value is returned exactly; otherwise the typed text is parsed. A box without an edit counts
 * as untouched.
 */
#include "app/bills/NumberBox.h"

#include "core/LenientNumber.h"
#include "data/bills/BillFormData.h"

#include <QLineEdit>

namespace cl::billform {

void NumberBox::show(Decimal value, const QString& format) {
    m_value = value;
    m_shown = value.format(format);
    if (m_edit) m_edit->setText(m_shown);
}

bool NumberBox::untouched() const {
    return !m_edit || m_edit->text() == m_shown;
}

Decimal NumberBox::value(const QString& label) const {
    return untouched() ? m_value : strictTotal(m_edit->text(), label);
}

Decimal NumberBox::lenientValue() const {
    return untouched() ? m_value : lenientDecimal(m_edit->text());
}

} // namespace cl::billform
