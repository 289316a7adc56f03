#pragma once
// Small shared helpers without widgets or database: the amount in capital numerals, date and
// text helpers, the program's version.
#include "core/Decimal.h"

#include <QDate>
#include <QString>

namespace cl {

// The amount in Chinese capital numerals, every digit of the amount rounded to two decimals
// (to nearest, ties to even, as the "0.00" money format shows it) written with the unit of its
// place, zeros included: 12.5 -> "壹拾贰元伍角零分", 100 -> "壹佰零拾零元零角零分",
// -0.3 -> "负零元叁角零分". "负" leads only when the rounded amount is not zero. Amounts of 10^12
// and more (after rounding) have no unit for their leading digits and give an empty text.
QString AmountInCapitals(Decimal amount);

// True when the trimmed text is a date in the program's date format "yyyy-mm-dd" (month and
// day may have one digit) and that date exists.
bool IsDateText(const QString& text);

// The last day of the month of `date`; an invalid date stays invalid.
QDate LastDayOfMonth(const QDate& date);

// The upper-cased text before the first "WHERE" (searched in the upper-cased text); a text
// without "WHERE" is returned unchanged.
QString CutBeforeWhere(const QString& sql);

// The part of `text` before / after the first occurrence of `separator`; empty when the
// separator is empty or does not occur. TextBefore("12)五金", ")") == "12".
QString TextBefore(const QString& text, const QString& separator);
QString TextAfter(const QString& text, const QString& separator);

// The current date and time as the program stamps rows and log entries: "yyyy-MM-dd hh:mm:ss".
QString nowStamp();

// The version of a program file. There are no version resources on this platform: the running
// program (empty name, or a name of the running executable) has the build's version
// (CHENGLAN_VERSION, e.g. "1.0.0"); any other file has none and gives an empty text.
QString FileVersion(const QString& fileName = {});

} // namespace cl
