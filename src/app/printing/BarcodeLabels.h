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

// One row per label: each item `copies` times (none for 0 or less), items in their order.
report::RowSet labelRows(const QVector<LabelItem>& items);

} // namespace cl::printing
