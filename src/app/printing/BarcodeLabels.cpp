/*
 * Turns chosen label items into a print table with one row per label. labelCount sums the copies,
 * counting zero or negative as none; labelCountProblem compares that sum with MaxLabels; and
 * labelRows repeats each item's row copies times. labelRows stops at the limit, so callers check
 * labelCountProblem first.
 */
#include "app/printing/BarcodeLabels.h"

namespace cl::printing {

const QStringList& labelColumns() {
    static const QStringList columns{"SPCODE", "SPNAME", "SPKG",       "SPPINPAI",   "SPCOLOR",
                                     "SPDW",   "SPSN",   "SPOUTPRICE", "SPPRINTQTY", "SPNOTE"};
    return columns;
}

// Summed in qint64 so many large int copy counts cannot overflow. Example: copies 3, -2 and 5 give
// 8.
qint64 labelCount(const QVector<LabelItem>& items) {
    qint64 n = 0;
    for (const LabelItem& it : items)
        n += qMax(0, it.copies);
    return n;
}

QString labelCountProblem(const QVector<LabelItem>& items) {
    const qint64 n = labelCount(items);
    // Exactly MaxLabels labels is still accepted.
    if (n <= MaxLabels) return {};
    return QStringLiteral("一次最多打印%1张标签，现在共%2张。请减少“打印份数”后再打印。").arg(MaxLabels).arg(n);
}

report::RowSet labelRows(const QVector<LabelItem>& items) {
    report::RowSet rows;
    rows.columns = labelColumns();
    for (const LabelItem& it : items) {
        // Stops at the first item that would pass the limit, dropping it whole along with every
        // later item. Example: with 9998 rows, an item of 5 copies ends the table at 9998.
        if (rows.rows.size() + qMax(0, it.copies) > MaxLabels) break;
        // Values follow labelColumns() order; a missing price becomes a null QVariant.
        const QVector<QVariant> row{
            it.code,   it.name, it.model,   it.brand,
            it.color,  it.unit, it.barcode, it.outPrice ? QVariant::fromValue(*it.outPrice) : QVariant(),
            it.copies, it.note};
        // A copy count of zero or less adds no rows.
        for (int i = 0; i < it.copies; ++i)
            rows.rows << row;
    }
    return rows;
}

} // namespace cl::printing
