#pragma once
// Arithmetic of bill numbers and automatic codes. The caller finds the current maximum with
// its own query; these functions only derive the next number from it.
#include <QDate>
#include <QString>
#include <optional>

namespace cl {

// Header (trimmed) followed by the date as yyyyMMdd: ("CK.", 2024-03-15) -> "CK.20240315".
QString billPrefix(const QString& header, const QDate& date);

// Next bill number of the day: prefix + "-00001" when `maxValue` is empty (after trimming);
// otherwise the serial at characters 13..17 (1-based) of the trimmed maximum plus one, as five
// digits. nullopt when that serial is not a number or is already 99999 (the last of the day).
std::optional<QString> nextBillCode(const QString& prefix, const QString& maxValue);

// Next automatic code: letter + "00001" when `maxValue` is empty; otherwise the five characters
// after the first of the trimmed maximum plus one, as five digits (S00012 -> S00013).
// nullopt when they are not a number ("SA1") or the serial is already 99999.
std::optional<QString> nextAutoCode(const QString& letter, const QString& maxValue);

} // namespace cl
