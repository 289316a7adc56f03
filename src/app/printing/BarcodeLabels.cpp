#include "app/printing/BarcodeLabels.h"

namespace cl::printing {

const QStringList& labelColumns() {
    static const QStringList columns{"SPCODE", "SPNAME", "SPKG",       "SPPINPAI",   "SPCOLOR",
                                     "SPDW",   "SPSN",   "SPOUTPRICE", "SPPRINTQTY", "SPNOTE"};
    return columns;
}

report::RowSet labelRows(const QVector<LabelItem>& items) {
    report::RowSet rows;
    rows.columns = labelColumns();
    for (const LabelItem& it : items) {
        const QVector<QVariant> row{
            it.code,   it.name, it.model,   it.brand,
            it.color,  it.unit, it.barcode, it.outPrice ? QVariant::fromValue(*it.outPrice) : QVariant(),
            it.copies, it.note};
        for (int i = 0; i < it.copies; ++i)
            rows.rows << row;
    }
    return rows;
}

} // namespace cl::printing
