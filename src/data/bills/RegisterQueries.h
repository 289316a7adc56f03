#pragma once
// The statements of the bill registers: the list of one kind's headers for the register's criteria
// (period, one column searched, audit state, settlement state), a bill's lines, and the printed
// mark. Search values always travel as bound parameters; the searched column must be one of the
// register's own field list.
#include "core/StockRule.h"
#include "data/driver/SelectQuery.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace cl {
class Tdm;

namespace bills {

// The audit-state filter of a register search.
enum class TBillState { bsComfir, bsCancel, bsAll, bsOver, bsNotOver };
// The settlement filter (outbound and inbound only).
enum class Settlement { Any, Settled, Unsettled };

struct RegisterCriteria {
    QDate begin, end;   // business dates, both included
    QString fieldName;  // column searched; empty: none
    QString fieldValue; // text searched for; empty: no column condition at all
    bool like = false;  // true: substring match, false: exact match
    TBillState bs = TBillState::bsAll;
    Settlement settlement = Settlement::Any;
};

// The register's list: every column of the kind's header table (outbound and inbound also
// NOGET = YSMONEY - GETEDMONEY), for the criteria, ordered by bill number. `allowedFields` is
// the register's search-field list; a field outside it is refused with std::invalid_argument.
// A substring search matches the text literally ('%', '_' and '\' included).
db::Select registerQuery(BillKind kind, const RegisterCriteria& criteria, const QStringList& allowedFields);

// The lines of one bill (the given columns of the kind's line table), in line-number order.
db::Select billLinesQuery(BillKind kind, const QString& billCode,
                          const QString& columns = QStringLiteral("*"));

} // namespace bills
} // namespace cl
