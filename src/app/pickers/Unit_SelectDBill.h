#pragma once
// "单据选择", the source-bill picker: the outbound bill copies lines from an inbound bill ("RK"),
// the inbound bill from an outbound bill ("CK").
//
//   SourceBillPick s = TfrmSelectDBill::pick(this, "RK");
//   if (s.chosen) copy(s.lines);   // the ticked lines in line order
//
// Maximised. Upper grid: the bills of the type dated in the period ("开始" .. "结束", the current
// month at first), audited or not, in the FontSize setting; lower grid: the lines of the current
// bill with check boxes. "查询" lists again; "全选" / "全不选" tick / clear every line (when lines
// are listed). "确定(&S)" or a double click on a bill: no bill: warning "没有单据信息。"; no line
// ticked: warning "请选择商品明细。"; otherwise the window closes with the choice. Both grids keep
// their layouts (the lines under the window's name + "_2").
#include "app/forms/base/UnitBaseForm.h"
#include "data/stores/Pickers.h"

class QDateEdit;
class QPushButton;

namespace cl {
class DataGrid;
struct SourceBillPick {
    bool chosen = false;
    QString billCode;                       // the bill the lines come from
    QVector<pickers::PickedBillLine> lines; // ticked, in line order
};
} // namespace cl

class TfrmSelectDBill : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmSelectDBill(QWidget* parent = nullptr);

    static cl::SourceBillPick pick(QWidget* parent, const QString& billType);

    // Sets the bill type and lists the bills of the current month.
    void init(const QString& billType);
    // "查询": the bills of the period, then the lines of the current one. False when a query
    // failed (the error was shown).
    bool loadBills();
    // The lines of the current bill (none: the line grid is closed).
    bool loadLines();
    void btnOKClick();
    void btnAllClick();
    void btnNoneClick();
    cl::SourceBillPick choice() const;

    QString FBillType;
    bool FIsSelect = false;

    QDateEdit* dtpBegin = nullptr;   // "开始"
    QDateEdit* dtpEnd = nullptr;     // "结束"
    QPushButton* btnOK = nullptr;    // "确定(&S)"
    QPushButton* btnAll = nullptr;   // "全选"
    QPushButton* btnNone = nullptr;  // "全不选"
    QPushButton* btnQuery = nullptr; // "查询"
    cl::DataGrid* DBGrid1 = nullptr; // bills
    cl::DataGrid* DBGrid2 = nullptr; // lines

protected:
    void done(int result) override;

private:
    QString m_linesOf; // bill whose lines are listed
    bool m_layoutRestored = false;
};
