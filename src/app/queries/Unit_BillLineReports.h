#pragma once
// The bill line reports: the lines of one kind of bill with their headers, one row per line, for
// a period, filtered by header fields, product fields, product class, warehouse and audit state;
// "查看" or a double click opens the bill of the current row read-only. "打印" is hidden.
//
//   page              caption            layout / rights module          caption flag   footer sums
//   TfrmSXCHDetail    "出库单明细表"      frmSXCHDetail / mmSXCHDetail     SXCH           单价 数量 金额
//   TfrmCKJHDetail    "入库单明细表"      frmCKJHDetail / mmCKJHDetail     CKJH           数量 金额
//   TfrmKCPDDetail    "仓库盘点明细表"    frmKCPDDetail / mmKCPDDetail     KCPD           —
//   TfrmCKDBDetail    "仓库调货明细表"    frmCKDBDetail / mmCKDBDetail     CKDB           —
//
// Captions: the report's own, then the stored display names of the product columns (ZLSPINFO),
// then those of the bill columns (BUSBILL with the page's flag). The SQL lives in
// data/queries/LineReportQueries.
#include "app/queries/ReportFilterPanel.h"
#include "app/queries/UnitBaseQueryLeftManager.h"

#include "core/StockRule.h"
#include "data/queries/LineReportQueries.h"

class TfrmBaseBillForm;

class TfrmBillLineReport : public TfrmBaseQueryLeftManager {
    Q_OBJECT
public:
    void RefreshRecord() override;
    // With no current row "当前没有…明细报表。"; with an empty bill number nothing; otherwise the
    // bill's window in view mode.
    void ViewRecord() override;

    // The page's filters, period and option as the query takes them.
    cl::linereport::LineFilter lineFilter() const;
    cl::BillKind kind() const { return m_kind; }

    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;

protected:
    struct Texts {
        const char* objectName;
        const char* caption;
        const char* module;
        const char* flag;
        const char* errorPrefix;
        const char* noRow;
    };
    TfrmBillLineReport(cl::BillKind kind, const Texts& texts, QWidget* parent);
    // Adds the filters in the kind's order and starts the page.
    void start(const QDate& today);
    void InitGridColumns(cl::DataGrid* grid) override;
    // The bill window of the kind.
    virtual TfrmBaseBillForm* makeBillForm() = 0;
    // The columns in view when the report opens (bill number, partner or warehouses, product,
    // quantities and money); the others follow.
    static QVector<FirstScreenColumn> firstScreenOf(cl::BillKind kind);

private:
    cl::BillKind m_kind;
    QString m_errorPrefix, m_noRow;
    cl::queries::ReportFilterPanel m_panel{this};
};

class TfrmSXCHDetail : public TfrmBillLineReport {
    Q_OBJECT
public:
    explicit TfrmSXCHDetail(QWidget* parent = nullptr, const QDate& today = QDate::currentDate());

protected:
    TfrmBaseBillForm* makeBillForm() override;
};

class TfrmCKJHDetail : public TfrmBillLineReport {
    Q_OBJECT
public:
    explicit TfrmCKJHDetail(QWidget* parent = nullptr, const QDate& today = QDate::currentDate());

protected:
    TfrmBaseBillForm* makeBillForm() override;
};

class TfrmKCPDDetail : public TfrmBillLineReport {
    Q_OBJECT
public:
    explicit TfrmKCPDDetail(QWidget* parent = nullptr, const QDate& today = QDate::currentDate());

protected:
    TfrmBaseBillForm* makeBillForm() override;
};

class TfrmCKDBDetail : public TfrmBillLineReport {
    Q_OBJECT
public:
    explicit TfrmCKDBDetail(QWidget* parent = nullptr, const QDate& today = QDate::currentDate());

protected:
    TfrmBaseBillForm* makeBillForm() override;
};
