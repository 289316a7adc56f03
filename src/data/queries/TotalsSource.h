#pragma once
// Statement pieces over the day totals of the bill lines (data/totals/MovementTotals.h): the
// MOVETOTAL rows aliased `t`, their integer keys and the texts those stand for.
//
// A statement over the totals gives what the same statement over the lines gives, row for row
// and in the same order: the keys are grouped as integers and put back into the order of their
// texts through a rank per key kind, so that no sort carries a wide text.
#include "data/driver/SelectQuery.h"

#include <QString>
#include <optional>

namespace cl::queries {

// Key kinds as MOVEKEY stores them.
inline const QString kProductKey = QStringLiteral("P");
inline const QString kPartnerKey = QStringLiteral("C");
inline const QString kHandlerKey = QStringLiteral("M");
inline const QString kWarehouseKey = QStringLiteral("W");

// Line kinds (MOVETOTAL.KIND).
enum class LineKind { Inbound = 1, Outbound = 2, TransferIn = 3, TransferOut = 4, StockTake = 5 };

// The MOVEKEY text of a filter value (kind letter, then the text without trailing blanks), or
// none when it is too long for the totals (the statement then reads the lines).
std::optional<QString> keyText(const QString& kind, const QString& value);

// Narrows `column` (a key of `t`) to the key of `value`, bound as `param`; false (nothing added)
// when the value is too long for the totals.
bool whereKey(db::Select& q, const QString& column, const QString& param, const QString& kind,
              const QString& value);

// The text of key `id` without its kind letter; NULL for key 0. Needs "MOVEKEY <alias>" joined on
// the ID (LEFT JOIN when the key can be 0).
QString keyTextColumn(const QString& alias);

// A derived table "(ID, R)" ranking the keys of one kind by their texts, key 0 first; joined on
// ID, ordering by R orders by the text.
QString keyRanks(const QString& kind);

// The sum of a totals column that is NULL when no line had a value, as SUM over the lines gives.
QString lineSum(const QString& value, const QString& count);

} // namespace cl::queries
