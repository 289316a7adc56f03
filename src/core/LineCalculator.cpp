/*
 * Computes bill lines by dispatching on BillKind to the outbound/inbound, transfer or stock-take
 * formula in computeLine. LineCalculator binds that arithmetic to a layout's columns: read gathers
 * the row's numbers, compute runs the formula, and write stores only the changed values and
 * reports which columns changed. Totals and the payable amount reuse Decimal's range checks and
 * turn an overflow into a message for the operator.
 */
#include "core/LineCalculator.h"

namespace cl {

namespace {

// The raw value Scale is one in Decimal's fixed-point form.
const Decimal kOne = Decimal::fromRaw(Decimal::Scale);

// Substituted for a zero divisor, so a typed amount or discounted price can always be divided
// back.
Decimal oneIfZero(Decimal d) {
    return d.isZero() ? kOne : d;
}

LineAmounts busLine(LineAmounts v, LineInput changed) {
    if (!v.price || !v.quantity || !v.discount) return v;
    // Example: an amount of 30, a quantity of 3 and a discount of 0.5 give a discounted price of
    // 10 and a price of 20. A quantity or discount of 0 is written back as 1. With a blank amount,
    // the forward path runs instead.
    if (changed == LineInput::Amount && v.amount) {
        v.quantity = oneIfZero(*v.quantity);
        v.discountPrice = *v.amount / *v.quantity;
        v.discount = oneIfZero(*v.discount);
        v.price = *v.discountPrice / *v.discount;
        return v;
    }
    if (changed == LineInput::DiscountPrice && v.discountPrice) {
        v.discount = oneIfZero(*v.discount);
        v.price = *v.discountPrice / *v.discount;
        v.amount = *v.quantity * *v.discountPrice;
        return v;
    }
    // The forward path also covers a typed price, quantity or discount. For example, a price of
    // 20, a discount of 0.9 and a quantity of 3 give a discounted price of 18 and an amount of 54.
    // A discount of 0 is not replaced here, so the amount becomes 0.
    v.discountPrice = *v.price * *v.discount;
    v.amount = *v.quantity * *v.discountPrice;
    return v;
}

// Transfer lines ignore the discount columns. A typed amount of 50 with a quantity of 0 gives a
// quantity of 1 and a price of 50.
LineAmounts transferLine(LineAmounts v, LineInput changed) {
    if (!v.price || !v.quantity) return v;
    if (changed == LineInput::Amount && v.amount) {
        v.quantity = oneIfZero(*v.quantity);
        v.price = *v.amount / *v.quantity;
        return v;
    }
    v.amount = *v.price * *v.quantity;
    return v;
}

LineAmounts stockTakeLine(LineAmounts v) {
    // Here price holds the book quantity and quantity the counted one, so a count of 8 against a
    // book of 10 gives -2.
    if (v.price && v.quantity) v.amount = *v.quantity - *v.price;
    return v;
}

QString overflowText(const QString& what) {
    return QStringLiteral("%1超出可计算的范围，本次输入未被采用。").arg(what);
}

} // namespace

LineAmounts computeLine(BillKind kind, const LineAmounts& line, LineInput changed) {
    switch (kind) {
    case BillKind::Outbound:
    case BillKind::Inbound:
        return busLine(line, changed);
    case BillKind::Transfer:
        return transferLine(line, changed);
    case BillKind::StockTake:
        return stockTakeLine(line);
    }
    // This is reached only for a BillKind value outside the listed ones.
    return line;
}

LineCalculator::LineCalculator(BillKind kind) : m_layout(BillLinesLayout::forKind(kind)) {}

std::optional<LineInput> LineCalculator::inputOf(int column) const {
    // Layout columns that are absent are negative, so a negative column would otherwise match
    // them.
    if (column < 0) return std::nullopt;
    if (column == m_layout.priceColumn) return LineInput::Price;
    if (column == m_layout.quantityColumn) return LineInput::Quantity;
    if (column == m_layout.discountColumn) return LineInput::Discount;
    if (column == m_layout.discountPriceColumn) return LineInput::DiscountPrice;
    if (column == m_layout.amountColumn || column == m_layout.differenceColumn) return LineInput::Amount;
    return std::nullopt;
}

LineAmounts LineCalculator::read(const BillLines& lines, int row) const {
    LineAmounts v;
    v.price = lines.number(row, m_layout.priceColumn);
    v.quantity = lines.number(row, m_layout.quantityColumn);
    v.discount = lines.number(row, m_layout.discountColumn);
    v.discountPrice = lines.number(row, m_layout.discountPriceColumn);
    // Layouts without an amount column keep their result in the difference column.
    v.amount = lines.number(row, m_layout.amountColumn >= 0 ? m_layout.amountColumn : m_layout.differenceColumn);
    return v;
}

QVector<int> LineCalculator::write(BillLines& lines, int row, const LineAmounts& values) const {
    const LineAmounts before = read(lines, row);
    QVector<int> changed;
    const auto put = [&](int column, const std::optional<Decimal>& was, const std::optional<Decimal>& now) {
        // A column is reported only when it exists, its value differs, and setNumber says it
        // changed the cell.
        if (column >= 0 && was != now && lines.setNumber(row, column, now)) changed << column;
    };
    put(m_layout.priceColumn, before.price, values.price);
    put(m_layout.quantityColumn, before.quantity, values.quantity);
    put(m_layout.discountColumn, before.discount, values.discount);
    put(m_layout.discountPriceColumn, before.discountPrice, values.discountPrice);
    put(m_layout.amountColumn >= 0 ? m_layout.amountColumn : m_layout.differenceColumn, before.amount,
        values.amount);
    return changed;
}

LineAmounts LineCalculator::compute(const BillLines& lines, int row, int column) const {
    const LineAmounts v = read(lines, row);
    // A row without a product code is never computed.
    if (lines.isBlank(row, BillLines::CodeColumn)) return v;
    const std::optional<LineInput> input = inputOf(column);
    try {
        // A column that is not an input, such as the code column, recomputes the line forward, as
        // if the price had changed.
        return computeLine(m_layout.kind, v, input.value_or(LineInput::Price));
    } catch (const DecimalError& e) {
        // The error is rethrown with the line number so that the window can name the row whose
        // input it refuses.
        throw DecimalError(QStringLiteral("第%1行的计算结果超出可计算的范围（%2），本次输入未被采用。")
                               .arg(lines.lineNumber(row))
                               .arg(e.message()));
    }
}

BillTotals LineCalculator::totals(const BillLines& lines) const {
    // Without an amount column (stock-take) there is nothing to total, and all sums stay empty.
    if (m_layout.amountColumn < 0) return {};
    const BillTotals t = lines.totals(m_layout.totalsKey(), m_layout.quantityColumn, m_layout.amountColumn);
    if (t.overflow) throw DecimalError(overflowText(QStringLiteral("合计数量或合计金额")));
    return t;
}

Decimal LineCalculator::payable(Decimal totalAmount, Decimal billDiscount) {
    try {
        // Decimal subtraction throws on overflow, and the error is replaced by a message naming
        // the payable amount.
        return totalAmount - billDiscount;
    } catch (const DecimalError&) {
        throw DecimalError(overflowText(QStringLiteral("应收（应付）金额")));
    }
}

} // namespace cl
