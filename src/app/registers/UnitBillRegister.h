#pragma once
// The register of one bill kind over its header and line tables: the list for the criteria of the
// search panel, the lines of the current bill, and the bill operations. The outbound and inbound
// registers are this page with their texts (RegisterTexts); every change to a bill goes through
// the bill store, which checks the stored state (a bill audited, cancelled or deleted meanwhile
// by another operator is reported with the store's message and nothing is applied).
//
//   add / edit / view   the kind's bill window in its mode; afterwards the list is searched again
//                       and the saved bill becomes the current row, its lines shown
//   delete              unaudited bills only, after a question
//   audit / cancel      through the store (stock moved by the kind's rule, one transaction);
//                       the stock question (iStockTip) when the store finds the audit short
//   print               the print service's preview of the current bill; a printed bill is marked
//                       by its number, whatever row the list shows by then
//   options            "已结算单据" / "未结算单据" filter by ISOVER and search audited bills
#include "app/registers/UnitBaseDataManager.h"

#include <QVector>
#include <functional>
#include <memory>

class TfrmBaseBillForm;

namespace cl {

struct RegisterColumn {
    QString field;
    QString caption;
    bool sum = false;
};

struct RegisterTexts {
    BillKind kind = BillKind::Outbound;
    QString caption;      // page caption
    QString pageName;     // component name (layout file)
    QString captionFlag;  // FLAG of the stored captions
    QString moduleName;   // rights module
    QString noRowOnAudit; // no current row on audit or cancel
    QString emptyCodeOnView;
    QVector<RegisterColumn> mainColumns; // shown, in this order; others hidden
    QVector<RegisterColumn> lineColumns; // the line statement's columns, in this order
    QStringList hiddenLineColumns;       // of lineColumns
    QVector<TFieldObj> searchFields;     // FEnName, FChName
    std::function<std::unique_ptr<TfrmBaseBillForm>(QWidget* parent)> makeForm;
};

// The list columns and search fields the outbound and inbound registers share, with the inbound
// captions when `inbound`.
QVector<RegisterColumn> partnerBillMainColumns(bool inbound);
QVector<TFieldObj> partnerBillSearchFields(bool inbound);

} // namespace cl

class TfrmBillRegister : public TfrmBaseDataLeftManager {
    Q_OBJECT
public:
    // Builds the page and runs the first search (the current month, all bills).
    TfrmBillRegister(cl::RegisterTexts texts, QWidget* parent = nullptr,
                     const QDate& today = QDate::currentDate());
    ~TfrmBillRegister() override;

    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void ViewRecord() override;
    void RefreshRecord() override;
    void PrintRecord() override;
    void ConfirRecord() override;
    void CancelRecord() override;
    void FillComboBoxField() override;
    void SearchRecord(const QString& ABeginDate, const QString& AEndDate, const QString& AFieldName,
                      const QString& AFieldValue, bool ALike, TBillState ABs) override;

    // Reloads the line grid for the current header row (only while the list is open).
    void LoadLines();
    // The report of the bill with this number was printed: ISPRINT is set on that bill, whatever
    // row the list shows meanwhile, and the list shows it.
    // Makes the bill with this number the current row, reading further rows of the list as
    // needed; false when the list does not hold it.
    bool positionOn(const QString& billCode);

    // The current header row's bill number (trimmed) and audit state; false when there is no row.
    bool currentBill(QString& billCode, bool& audited) const;
    const cl::RegisterTexts& texts() const { return m_texts; }
    cl::BillKind kind() const { return m_texts.kind; }

    QRadioButton* btnOvered = nullptr; // "已结算单据"
    QRadioButton* btnNoOver = nullptr; // "未结算单据"

protected:
    void InitGridColumns(cl::DataGrid* grid) override;
    void showEvent(QShowEvent* event) override;

private:
    // Searches again with the stored criteria and puts the current row on `billCode` (the first
    // row when it is not listed), then shows its lines.
    void researchOn(const QString& billCode);
    void changeAuditState(bool audit);
    void openForm(const std::function<void(TfrmBaseBillForm&)>& run, bool reload);

    cl::RegisterTexts m_texts;
    bool m_shown = false;
};
