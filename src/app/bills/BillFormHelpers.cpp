/*
 * Builds the stock question and runs bill saves and audits through it: run calls step with a store
 * that refuses shortfalls, asks the operator when one is refused, and calls step again with a
 * store that allows it. StockQuestion keeps the last accepted shortages between runs.
 */
#include "app/bills/BillFormHelpers.h"

#include "app/forms/base/UnitBaseForm.h"
#include "core/Prompter.h"
#include "core/SysSet.h"
#include "data/UnitDm.h"

#include <QSignalBlocker>

namespace cl::billform {

QString stockQuestionText(const QVector<bills::StockShortage>& shortages, const QString& countFormat, bool audit) {
    QStringList codes;
    for (const bills::StockShortage& s : shortages)
        codes << s.code;
    // The codes share one pair of brackets; P1 and P2 give 商品【P1】【P2】.
    QString text = QStringLiteral("商品【") + codes.join(QStringLiteral("】【")) +
                   QStringLiteral("】的当前出库数量大于该商品的库存数量，是否继续%1该单据？")
                       .arg(audit ? QStringLiteral("审核") : QStringLiteral("保存"));
    for (const bills::StockShortage& s : shortages)
        text += QLatin1Char('\n') + (shortages.size() > 1 ? QStringLiteral("【%1】").arg(s.code) : QString()) +
                bills::shortageDetail(s, countFormat);
    return text;
}

bool StockQuestion::run(Tdm& dm, bool audit, const std::function<void(bills::BillStore& store)>& step) {
    m_declined = false;
    QVector<bills::StockShortage> shortages;
    try {
        bills::BillStore store(dm);
        step(store);
        return true;
    } catch (const bills::StockShortfall& e) {
        shortages = e.shortages();
    }
    // Compared as whole vectors, so any change in products, stock or totals asks again.
    if (shortages != m_accepted) {
        // The question is the operator's: no progress window over it.
        prompter().progressHide();
        if (!AskYesNoDefaultNo(stockQuestionText(shortages, dm.settings().countSet, audit))) {
            m_declined = true;
            return false;
        }
        m_accepted = shortages;
    }
    bills::BillStore store(dm);
    // Second attempt on a fresh store that lets the shortfall through; step runs again from its
    // start, and any exception from it propagates.
    store.allowShortfall(true);
    step(store);
    return true;
}

// A stored warehouse name into a warehouse combo; a warehouse no longer in use still shows.
void showStoredWarehouse(TComboBox* combo, const QString& name) {
    // Blocked so that setting the choice fires none of the combo's change handlers.
    const QSignalBlocker block(combo);
    if (name.isEmpty()) {
        combo->setCurrentIndex(-1);
        return;
    }
    const int at = combo->findText(name);
    if (at > 0) {
        combo->setCurrentIndex(at);
    } else {
        // A name not found is appended and selected.
        combo->addItem(name);
        combo->setCurrentIndex(combo->count() - 1);
    }
}

} // namespace cl::billform
