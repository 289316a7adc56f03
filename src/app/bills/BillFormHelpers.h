#pragma once
// What the bill forms and the registers share beside the base window: the stock question asked
// when the bill store refuses a bill that takes more goods out of a warehouse than it holds
// (outbound and transfer bills), and how a stored warehouse name is shown in a warehouse combo
// (transfer and stock-take bills).
#include "data/bills/BillStore.h"

#include <QString>
#include <QVector>
#include <functional>

class TComboBox;

namespace cl {
class Tdm;

namespace billform {

// The stock question for the shortages the store named: the sentence with the product codes
// ("商品【P1】的当前出库数量大于该商品的库存数量，是否继续保存该单据？", "审核" for an audit),
// then a line per product with its name, its stock and the bill's total for it (quantity format),
// led by its code when there are several.
QString stockQuestionText(const QVector<bills::StockShortage>& shortages, const QString& countFormat,
                          bool audit);

// Saves and audits of one bill through the bill store, with the stock question. run() calls
// `step` with a store that refuses a shortfall (with iStockTip on); when it is refused, the
// operator is asked (否 preselected) and on 是 `step` runs again with a store that allows it.
// A shortfall the operator accepted last (the same products, stock and totals) is not asked
// again, so saving and then auditing asks once. Other failures propagate.
class StockQuestion {
public:
    // False when the operator answered 否: nothing was stored or applied.
    bool run(Tdm& dm, bool audit, const std::function<void(bills::BillStore& store)>& step);
    // Whether the last run stopped at the operator's 否.
    bool declined() const { return m_declined; }

private:
    QVector<bills::StockShortage> m_accepted;
    bool m_declined = false;
};

// A stored warehouse name into a warehouse combo (filled already); a warehouse no longer in use
// still shows as stored. An empty name leaves the combo without a choice.
void showStoredWarehouse(TComboBox* combo, const QString& name);

} // namespace billform
} // namespace cl
