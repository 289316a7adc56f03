#pragma once
// Reading numbers out of bill cells. Cells hold text; the totals, the line recompute and a scan
// that adds one to a quantity read them leniently: text that is not a number (blank, "-", "abc",
// a value beyond the four-decimal range) counts as 0. Saving reads the same cells strictly with
// Decimal::parse and refuses text that is not a number.
#include "core/Decimal.h"

#include <QString>

namespace cl {

// The cell's value as a four-decimal Decimal (surrounding blanks ignored), or 0 when the text is
// not a number.
Decimal lenientDecimal(const QString& text);

// Whether the cell holds a number that the strict reading accepts.
bool isNumberText(const QString& text);

} // namespace cl
