#include "app/bills/BillFormHelpers.h"

#include "app/forms/base/UnitBaseForm.h"
#include "core/BillLines.h"
#include "core/BillLinesLayout.h"
#include "core/Prompter.h"
#include "core/SysSet.h"
#include "data/UnitDm.h"
#include "data/bills/BillFormData.h"

#include <QSignalBlocker>

namespace cl::billform {

QString stockQuestionText(const QString& productCode) {
    return QStringLiteral("商品【") + productCode +
           QStringLiteral("】的当前出库数量大于该商品的库存数量，是否继续保存该单据？");
}

QString stockQuestionText(const StockShortage& s, const QString& countFormat) {
    return stockQuestionText(s.code) + QStringLiteral("\n商品名称：%1，当前库存：%2，本单出库数量：%3")
                                           .arg(s.name, s.stock.format(countFormat), s.quantity.format(countFormat));
}

bool confirmOutboundStock(Tdm& dm, const BillLines& lines, const QString& warehouse,
                          const std::function<bool(const StockShortage& shortage)>& ask) {
    const BillLinesLayout layout = BillLinesLayout::forKind(BillKind::Outbound);
    const QString ck = warehouse.trimmed();
    for (int row : lines.rowsWith(layout.stockKey())) {
        const QString qtyText = lines.cell(row, layout.quantityColumn).trimmed();
        const std::optional<Decimal> qty = Decimal::parse(qtyText);
        if (!qty)
            throw DecimalError(QStringLiteral("第%1行“%2”的内容“%3”不是合法的数字")
                                   .arg(lines.lineNumber(row))
                                   .arg(layout.columns.value(layout.quantityColumn).title, qtyText));
        const QString code = lines.cell(row, BillLines::CodeColumn);
        if (!dm.CheckStock(code, ck, *qty)) continue;
        const StockShortage shortage{code.trimmed(), lines.cell(row, 2).trimmed(), stockOf(dm.conn(), ck, code).qty,
                                     *qty};
        if (!ask(shortage)) return false;
    }
    return true;
}

bool askOutboundStock(Tdm& dm, const BillLines& lines, const QString& warehouse) {
    if (!dm.settings().iStockTip) return true;
    try {
        const QString count = dm.settings().countSet;
        return confirmOutboundStock(dm, lines, warehouse, [&count](const StockShortage& s) {
            return AskYesNoDefaultNo(stockQuestionText(s, count));
        });
    } catch (const DecimalError& e) {
        ShowWarnMsg(QStringLiteral("提示：") + e.message());
    } catch (const db::DbError& e) {
        ShowWarnMsg(QStringLiteral("提示：") + e.message());
    } catch (const std::exception& e) {
        ShowWarnMsg(QStringLiteral("提示：") + QString::fromUtf8(e.what()));
    }
    return false;
}

// A stored warehouse name into a warehouse combo; a warehouse no longer in use still shows.
void showStoredWarehouse(TComboBox* combo, const QString& name) {
    const QSignalBlocker block(combo);
    if (name.isEmpty()) {
        combo->setCurrentIndex(-1);
        return;
    }
    const int at = combo->findText(name);
    if (at > 0) {
        combo->setCurrentIndex(at);
    } else {
        combo->addItem(name);
        combo->setCurrentIndex(combo->count() - 1);
    }
}

} // namespace cl::billform
