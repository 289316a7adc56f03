#pragma once
// "近期价格比较", the recent-price window of a bill line's price button: the prices at which the
// product went to (or came from) the partner on bills of the same kind, audited or not.
//
//   QString price = TfrmQueryPrice::pick(this, "CK", spCode, cusCode);
//   if (!price.isEmpty()) setPrice(price);
//
// A tool window. "从" .. "至" is the current month at first; "查询" lists the period again.
// "选择价格" or a double click: on an empty list notice "没有数据可选择。" (the window stays);
// otherwise the current row's price is the result (plain decimal text) and the window closes.
// A failed query: notice "查询近期价格失败：" + the error text.
#include "app/forms/base/UnitBaseForm.h"
#include "data/stores/Pickers.h"

class QDateEdit;
class QPushButton;

namespace cl {
class DataGrid;
}

class TfrmQueryPrice : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmQueryPrice(QWidget* parent = nullptr);

    // Shows the window for a bill kind ("CK"/"RK"), product and partner codes; the chosen price
    // as plain decimal text, or empty when none was chosen.
    static QString pick(QWidget* parent, const QString& billType, const QString& spCode,
                        const QString& cusCode);

    void init(const QString& billType, const QString& spCode, const QString& cusCode);
    // "查询". False when the query failed (the notice was shown).
    bool btnQueryClick();
    void btnSelectClick();

    QString FstrPrice;

    QDateEdit* dtp1 = nullptr;        // "从"
    QDateEdit* dtp2 = nullptr;        // "至"
    QPushButton* btnQuery = nullptr;  // "查询"
    QPushButton* btnSelect = nullptr; // "选择价格"
    cl::DataGrid* DBGrid = nullptr;

private:
    QString m_billType, m_spCode, m_cusCode;
};
