#pragma once
// The arithmetic of a bill line, of the totals and of the amount payable: the one place where
// the bill windows compute money. Values are exact four-place decimals; every product and
// quotient is rounded to four places, ties to even. A result out of range throws DecimalError
// with a message for the operator, so the window can refuse the input that led to it.
//
//   outbound, inbound   forward: price after discount := price × discount,
//                                amount := quantity × price after discount
//                       from a typed amount: a quantity of 0 becomes 1, price after discount :=
//                                amount ÷ quantity, a discount of 0 becomes 1, price := price
//                                after discount ÷ discount
//                       from a typed price after discount: a discount of 0 becomes 1, price :=
//                                price after discount ÷ discount, amount := quantity × it
//                       (a line is computed once its price, quantity and discount are filled)
//   transfer            forward: amount := price × quantity
//                       from a typed amount: a quantity of 0 becomes 1, price := amount ÷ quantity
//                       (once price and quantity are filled)
//   stock-take          difference := counted − book (once both are filled)
//
//   LineAmounts v{...};
//   v = computeLine(BillKind::Inbound, v, LineInput::Amount);   // after the amount was typed
#include "core/BillLines.h"
#include "core/BillLinesLayout.h"

#include <optional>

namespace cl {

// The numbers of one line; nullopt is a blank cell. Stock-take: price is the book quantity,
// quantity the counted quantity and amount the difference.
struct LineAmounts {
    std::optional<Decimal> price, quantity, discount, discountPrice, amount;
    bool operator==(const LineAmounts& o) const {
        return price == o.price && quantity == o.quantity && discount == o.discount &&
               discountPrice == o.discountPrice && amount == o.amount;
    }
};

// Which number of the line was typed or set.
enum class LineInput { Price, Quantity, Discount, DiscountPrice, Amount };

// The line after `changed` was entered. A line that is not complete enough is returned as it is.
LineAmounts computeLine(BillKind kind, const LineAmounts& line, LineInput changed);

// The same on the rows of a bill's lines, with its layout's columns.
class LineCalculator {
public:
    explicit LineCalculator(BillKind kind);

    const BillLinesLayout& layout() const { return m_layout; }
    // The input a column of the lines is (nullopt for a column that is not one).
    std::optional<LineInput> inputOf(int column) const;
    LineAmounts read(const BillLines& lines, int row) const;
    // Writes the numbers back; the columns whose values changed are returned.
    QVector<int> write(BillLines& lines, int row, const LineAmounts& values) const;
    // The row computed after `column` changed. Throws DecimalError naming the line.
    LineAmounts compute(const BillLines& lines, int row, int column) const;

    // Sums of quantity and amount over the lines that count (code, price, quantity and amount
    // filled; stock-take: none). Throws DecimalError when a sum leaves the range.
    BillTotals totals(const BillLines& lines) const;
    // Amount payable: total amount − discount on the whole bill. Throws when out of range.
    static Decimal payable(Decimal totalAmount, Decimal billDiscount);

private:
    BillLinesLayout m_layout;
};

} // namespace cl
