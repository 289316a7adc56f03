#pragma once
// Statement pieces over the day totals of the bill lines (data/totals/MovementTotals.h): the
// MOVETOTAL rows aliased `t`, their integer keys and the texts those stand for.
//
// A statement over the totals gives what the same statement over the lines gives, row for row
// and in the same order: the keys are grouped as integers and put back into the order of their
// texts through a rank per key kind, so that no sort carries a wide text.
#include "data/driver/SelectQuery.h"
#include "data/queries/FilterMatch.h"
#include "data/queries/RowSource.h"

#include <QDate>

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace cl::queries {

// Key kinds as MOVEKEY stores them.
inline const QString kProductKey = QStringLiteral("P");
inline const QString kPartnerKey = QStringLiteral("C");
inline const QString kHandlerKey = QStringLiteral("M");
inline const QString kWarehouseKey = QStringLiteral("W");

// Line kinds (MOVETOTAL.KIND).
enum class LineKind { Inbound = 1, Outbound = 2, TransferIn = 3, TransferOut = 4, StockTake = 5 };

// What a statement over the totals is narrowed to: one line kind (or all) over a period, an audit state
// (MOVETOTAL.SH; none: every state) and key values (blank: any).
struct TotalsFilter {
    std::optional<LineKind> kind = LineKind::Outbound; // none: every kind
    QDate from, to;
    std::optional<int> audit;
    QString partner, handler, product, warehouse;
    // Whole years of the period read from the year totals (MOVEYEAR), when the filter allows:
    // audited lines, no partner or handler. The rows then have KIND, CK, SP and the sums only.
    bool wholeYears = false;
};
// "SELECT <columns> FROM MOVETOTAL t WHERE ..." for `filter`, the period bound as :tFrom and :tTo
// and the keys as :sCusKey, :sManKey, :sSpKey, :sCkKey; none when a value is too long for the
// totals. With `wholeYears`, `t` is the year totals of the period's whole years and the day totals
// of its other days (years bound as :tYear1 and :tYear2, the days before them as :tFrom and
// :tHeadTo, those after them as :tTailFrom and :tTo).
std::optional<db::Select> totalsRows(const QString& columns, const TotalsFilter& filter);
// "<sum> AS SPQTY, <sum> AS SPMONEY" over the totals rows `t`: the lines' quantity and amount.
QString quantityAndAmount();
// Whether a filter needs the lines: a typed partner name, or any of `lineTexts` (the product texts
// matched against what the lines store, a settlement or outbound type).
bool needsLines(const CodeOrText& partner, const QStringList& lineTexts);

// An integer key of the totals, shown as its text.
struct KeyColumn {
    QString column; // the MOVETOTAL column ("SP")
    QString kind;   // its kind (kProductKey, ...)
    QString name;   // the text's name in the result ("SPCODE")
};
// Where the keys' ranks join the totals rows: before the grouping, so that one sort gives the
// groups in their order (best when there are about as many groups as rows: per day, per partner
// and product), or after it, so that only the groups are joined and sorted again (best when the
// grouping sums many rows into one: per product, per product and warehouse).
enum class RankJoin { BeforeGrouping, AfterGrouping };

// The totals rows of `filter` summed (`sums`, named expressions over `t`) per `lead` (an
// expression over `t` named `leadName`; or nothing) and per `keys`, in the order of `lead` and
// then of the keys' texts in turn, as the source `alias`: the lead and the sums by their names,
// each key's text by its name. The rows are sorted by the keys' ranks, so that no sort carries a
// wide text, and the texts are looked up for the sorted rows. Joins added to the source keep its
// order when they keep its rows first (LEFT JOIN). None when a filter value is too long for the
// totals.
std::optional<RowSource> groupedInTextOrder(const TotalsFilter& filter, const QString& sums,
                                            const QString& lead, const QString& leadName,
                                            const QVector<KeyColumn>& keys, const QString& alias,
                                            RankJoin rankJoin);
// A footer ("N, Q, M": row count, quantity and amount sums) from per-product rows "SP, N, Q, QN,
// M, MN" (QN and MN count the values that Q and M sum), over the products still listed, which
// are looked up once each. `productCondition` narrows them further (on ZLSPINFO aliased `c`).
db::Select footerOverProducts(const db::Select& perProduct, const QString& productCondition = {},
                              const QVariantMap& params = {});
// The per-product rows of footerOverProducts, N being `count` (an aggregate over `t`: the rows a
// grouped page shows per product, "COUNT(DISTINCT t.CU)"; the lines, "SUM(t.LINES)"). None when a
// filter value is too long for the totals.
std::optional<db::Select> perProduct(const TotalsFilter& filter, const QString& count);
// The count of a grouped page's rows per product when it groups per `key` (an expression over `t`:
// a key column, the period; none for the product alone).
QString rowsPerProduct(const QString& key);

// A grouped page over the totals: its rows (groupedInTextOrder) and the per-product rows of its
// footer (perProduct).
struct GroupedTotals {
    RowSource rows;
    db::Select perProduct;
    // The footer over the products still listed, narrowed to the product class bound as :iClass
    // (ZLSPINFO.CLASSID) when there is one.
    db::Select footer(const std::optional<int>& classId) const;
};

} // namespace cl::queries
