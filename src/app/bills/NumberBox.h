#pragma once
// A typed money box of a bill window ("优惠金额", "付款金额") that holds the exact value it shows:
// show() puts a value in a display format and keeps it, so an untouched box hands back exactly
// what it was given (a stored 1.125 shown as "1.12" stays 1.125); text the operator types becomes
// the value (up to four decimals).
#include "core/Decimal.h"

#include <QString>

class QLineEdit;

namespace cl::billform {

class NumberBox {
public:
    explicit NumberBox(QLineEdit* edit = nullptr) : m_edit(edit) {}

    void show(Decimal value, const QString& format);
    // The value for the store: the one shown, unless the text changed since; typed text that is
    // not a number throws DecimalError naming the text and `label`.
    Decimal value(const QString& label) const;
    // The value for computing: typed text that is not a number counts as 0.
    Decimal lenientValue() const;
    // The text shown before the operator's last change (to put back a refused input).
    QString shownText() const { return m_shown; }

private:
    bool untouched() const;

    QLineEdit* m_edit;
    Decimal m_value;
    QString m_shown;
};

} // namespace cl::billform
