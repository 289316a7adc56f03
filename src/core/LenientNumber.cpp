/*
 * Turns cell text into Decimal values, leniently or as a yes/no check.
 */
#include "core/LenientNumber.h"

namespace cl {

Decimal lenientDecimal(const QString& text) {
    return Decimal::parse(text).value_or(Decimal());
}

bool isNumberText(const QString& text) {
    return Decimal::parse(text).has_value();
}

} // namespace cl
