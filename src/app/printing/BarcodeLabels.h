#pragma once
// The label table of barcode printing: the products chosen, each with its number of labels, and
// the print table made from them (one row per label, in the order chosen).
#include "core/Decimal.h"
#include "report/ReportData.h"

#include <QString>
#include <QVector>
#include <optional>

namespace cl::printing {

struct LabelItem {
    QString code, name, model, brand, color, unit, barcode,
        note;                        // SPCODE SPNAME SPKG SPPINPAI SPCOLOR SPDW SPSN SPNOTE
    std::optional<Decimal> outPrice; // SPOUTPRICE
    int copies = 1;                  // SPPRINTQTY
};

// The columns of both tables, in this order: SPCODE, SPNAME, SPKG, SPPINPAI, SPCOLOR, SPDW, SPSN,
// SPOUTPRICE, SPPRINTQTY, SPNOTE.
const QStringList& labelColumns();

// The most labels one print makes (all products together): more is a typing slip, and a table
// of millions of rows would exhaust the memory before the first page.
constexpr int MaxLabels = 10000;

// The labels the items make (copies of 0 or less count none).
qint64 labelCount(const QVector<LabelItem>& items);
// The message when the items make more than MaxLabels labels; empty otherwise.
QString labelCountProblem(const QVector<LabelItem>& items);

// One row per label: each item `copies` times (none for 0 or less), items in their order. At
// most MaxLabels rows: the caller checks labelCountProblem() first.
report::RowSet labelRows(const QVector<LabelItem>& items);

} // namespace cl::printing
