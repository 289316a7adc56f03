/*
 * Implements the register page shared by the bill kinds; the RegisterTexts passed in choose the
 * caption table, the list and line columns, the search fields and the bill window, so each kind's
 * page only fills them in. A search turns the panel's criteria and the settlement options into a
 * query and opens the header grid. Clicking a header row, or the page's first show, loads that
 * bill's lines into the detail grid. Edit, view, delete, print and audit read the current row
 * through currentBill, and once they succeed the changing ones call researchOn, which searches
 * again, moves to the bill and reloads its lines.
 */
#include "app/registers/UnitBillRegister.h"

#include "app/bills/BillFormHelpers.h"
#include "app/bills/UnitBaseBillForm.h"
#include "app/forms/base/GridSupport.h"
#include "app/forms/base/PageRegistry.h"
#include "app/printing/PrintService.h"
#include "core/Common.h"
#include "core/Prompter.h"
#include "data/driver/FbDatabase.h"
#include "data/UnitDm.h"
#include "data/bills/BillStore.h"
#include "ui/DataGrid.h"
#include "ui/WidgetHelpers.h"

#include <QLineEdit>
#include <QRadioButton>

using namespace cl;

namespace {

// A database error carries its own message text; any other exception falls back to what(), read as
// UTF-8.
QString errorText(const std::exception& e) {
    if (auto* db = dynamic_cast<const db::DbError*>(&e)) return db->message();
    return QString::fromUtf8(e.what());
}

} // namespace

TfrmBillRegister::TfrmBillRegister(RegisterTexts texts, QWidget* parent, const QDate& today)
    : TfrmBaseDataLeftManager(parent), m_texts(std::move(texts)) {
    setObjectName(m_texts.pageName);
    setWindowTitle(m_texts.caption);
    // Outbound and inbound bills take their captions from BUSBILL; transfer and stock-take bills
    // set DBBILL or PDBILL just below, with the same flag.
    setCaptionTable(QStringLiteral("BUSBILL"), m_texts.captionFlag);
    if (m_texts.kind == BillKind::Transfer) setCaptionTable(QStringLiteral("DBBILL"), m_texts.captionFlag);
    if (m_texts.kind == BillKind::StockTake) setCaptionTable(QStringLiteral("PDBILL"), m_texts.captionFlag);
    setModuleName(m_texts.moduleName);
    // Only the outbound and inbound kinds get the settlement options, so btnOvered and btnNoOver
    // stay null for the others and SearchRecord must check them.
    if (m_texts.kind == BillKind::Outbound || m_texts.kind == BillKind::Inbound) {
        btnOvered = addOption("btnOvered", QStringLiteral("已结算单据"));
        btnNoOver = addOption("btnNoOver", QStringLiteral("未结算单据"));
        for (QRadioButton* b : {btnOvered, btnNoOver})
            connect(b, &QRadioButton::clicked, this,
                    [this] { guarded([this] { setBillState(TBillState::bsComfir); }); });
    }
    // Each click on a header row reloads the detail grid for that row's bill.
    connect(DBGridMain, &QAbstractItemView::clicked, this, [this] { LoadLines(); });
    startSearch(today);
}

TfrmBillRegister::~TfrmBillRegister() {
    // The line grid may hold an open cursor on the account-set connection.
    DBGridDetail->closeDataSet();
}

void TfrmBillRegister::showEvent(QShowEvent* event) {
    TfrmBaseDataLeftManager::showEvent(event);
    // StartPage and the first line load run on the first show only; later shows just pass through
    // to the base class.
    if (m_shown) return;
    m_shown = true;
    guarded([this] { StartPage(); });
    LoadLines();
}

void TfrmBillRegister::InitGridColumns(DataGrid* grid) {
    // Only the header grid is laid out here; the line grid is set up in LoadLines each time it is
    // reloaded.
    if (grid != DBGridMain) return;
    DataGridModel* m = grid->dataModel();
    QSet<int> listed;
    for (int i = 0; i < m_texts.mainColumns.size(); ++i) {
        const RegisterColumn& c = m_texts.mainColumns.at(i);
        const int col = m->columnOf(c.field);
        // A listed field missing from the result set is skipped, and it is not added to `listed`.
        if (col < 0) continue;
        listed.insert(col);
        grid->setCaption(c.field, c.caption);
        if (c.sum) m->setFooter(col, FooterKind::Sum);
        // Each listed column is moved to its index in mainColumns, so the list order is the order
        // of the texts.
        grid->moveColumnTo(col, i);
    }
    // A column not named in mainColumns is both hidden and withheld from the column chooser, so
    // the user cannot show it again.
    for (int col = 0; col < m->columnCount(); ++col)
        if (!listed.contains(col)) {
            grid->setColumnVisible(col, false);
            grid->setColumnOffered(col, false);
        }
}

void TfrmBillRegister::FillComboBoxField() {
    for (const TFieldObj& f : m_texts.searchFields)
        AddField(f.FEnName, f.FChName);
}

void TfrmBillRegister::SearchRecord(const QString& ABeginDate, const QString& AEndDate,
                                    const QString& AFieldName, const QString& AFieldValue, bool ALike,
                                    TBillState ABs) {
    bills::RegisterCriteria c;
    c.begin = textDate(ABeginDate);
    c.end = textDate(AEndDate);
    c.fieldName = AFieldName;
    c.fieldValue = AFieldValue;
    c.like = ALike;
    c.bs = ABs;
    // The settlement filter is set only when an option exists and is checked; with neither
    // checked, the criteria keep their default settlement.
    if (btnOvered && btnOvered->isChecked())
        c.settlement = bills::Settlement::Settled;
    else if (btnNoOver && btnNoOver->isChecked())
        c.settlement = bills::Settlement::Unsettled;
    // The configured search field names go along with the criteria for the query builder.
    QStringList fields;
    for (const TFieldObj& f : m_texts.searchFields)
        fields << f.FEnName;
    OpenGridQuery(DBGridMain, bills::registerQuery(m_texts.kind, c, fields));
}

bool TfrmBillRegister::currentBill(QString& billCode, bool& audited) const {
    if (!DBGridMain->isOpen()) return false;
    const int row = DBGridMain->currentRow();
    // A row of -1, as on an empty list, or a row past the loaded rows counts as no current bill.
    if (row < 0 || row >= DBGridMain->dataModel()->rowCount()) return false;
    billCode = DBGridMain->dataModel()->value(row, QStringLiteral("BILLCODE")).toString().trimmed();
    audited = DBGridMain->dataModel()->value(row, QStringLiteral("ISSH")).toBool();
    return true;
}

void TfrmBillRegister::LoadLines() {
    if (!DBGridMain->isOpen()) return;
    QString code;
    bool audited = false;
    // With no current row the number is cleared, and the lines query still runs with an empty bill
    // number.
    if (!currentBill(code, audited)) code.clear();
    try {
        cl::Tdm& session = cl::dm();
        QString columns;
        for (const RegisterColumn& c : m_texts.lineColumns)
            columns += (columns.isEmpty() ? QString() : QStringLiteral(", ")) + c.field;
        loadQuery(session, DBGridDetail, bills::billLinesQuery(m_texts.kind, code, columns));
        DataGridModel* m = DBGridDetail->dataModel();
        for (const RegisterColumn& c : m_texts.lineColumns) {
            const int col = m->columnOf(c.field);
            if (col < 0) continue;
            DBGridDetail->setCaption(c.field, c.caption);
            // Footers are set on every listed column, so a column without `sum` gets None
            // explicitly.
            m->setFooter(col, c.sum ? FooterKind::Sum : FooterKind::None);
            // For outbound bills SH is still selected but hidden, because it is listed in
            // hiddenLineColumns.
            DBGridDetail->setColumnVisible(col, !m_texts.hiddenLineColumns.contains(c.field));
        }
        applyFieldCaptions(session, DBGridDetail, captionFilterFor(QStringLiteral("ZLSPINFO")));
        WidenGridColumns(DBGridDetail);
    } catch (const std::exception& e) {
        ShowErrorMsg(errorText(e), QStringLiteral("错误提示"));
    }
}

bool TfrmBillRegister::positionOn(const QString& billCode) {
    if (!DBGridMain->isOpen()) return false;
    DataGridModel* m = DBGridMain->dataModel();
    const int col = m->columnOf(QStringLiteral("BILLCODE"));
    if (col < 0) return false;
    const QString wanted = billCode.trimmed();
    int from = 0;
    for (;;) {
        // Only the rows loaded so far are scanned; `from` skips the rows already checked in
        // earlier passes.
        for (int r = from; r < m->rowCount(); ++r) {
            if (m->value(r, col).toString().trimmed() == wanted) {
                SelectRow(DBGridMain, QStringLiteral("BILLCODE"), wanted);
                return true;
            }
        }
        // For example, with 100 rows loaded and no match, from becomes 100, fetchMore loads the
        // next batch, and only rows 100 onward are scanned.
        from = m->rowCount();
        if (!m->canFetchMore({})) return false;
        m->fetchMore({});
        // A fetch that adds no rows ends the search, so the loop cannot spin when the model claims
        // more rows than it delivers.
        if (m->rowCount() == from) return false;
    }
}

void TfrmBillRegister::researchOn(const QString& billCode) {
    RunSearch();
    // An empty number or a bill no longer listed selects with an empty field name and a null value
    // instead of a bill.
    if (billCode.isEmpty() || !positionOn(billCode)) SelectRow(DBGridMain, QString(), QVariant());
    LoadLines();
}

void TfrmBillRegister::openForm(const std::function<void(TfrmBaseBillForm&)>& run, bool reload) {
    QString code;
    try {
        // The form is owned here and destroyed when the try block ends, after its number has been
        // read.
        std::unique_ptr<TfrmBaseBillForm> form = m_texts.makeForm(this);
        run(*form);
        // The number is read from the form's code box after `run` returns, so a bill saved by the
        // form becomes the row to return to.
        code = form->edtCode->text().trimmed();
    } catch (const std::exception& e) {
        // When opening or running the form fails, the list is not searched again.
        ShowErrorMsg(QStringLiteral("打开窗体失败。") + errorText(e), QStringLiteral("错误提示"));
        return;
    }
    if (reload) researchOn(code);
}

void TfrmBillRegister::AddRecord() {
    openForm([](TfrmBaseBillForm& f) { f.AddRecord(); }, true);
}

void TfrmBillRegister::EditRecord() {
    QString code;
    bool audited = false;
    // The checks run in this order: no row, then audited, then an empty number; an audited bill is
    // refused before its number is looked at.
    if (!currentBill(code, audited)) {
        ShowWarnMsg(QStringLiteral("当前没有记录。"), QStringLiteral("系统警告"));
        return;
    }
    if (audited) {
        ShowWarnMsg(QStringLiteral("已审核的单据不能修改，请点击去审后再修改。"), QStringLiteral("系统警告"));
        return;
    }
    if (code.isEmpty()) {
        ShowWarnMsg(QStringLiteral("请选择一张单据后点修改。"), QStringLiteral("系统警告"));
        return;
    }
    openForm([code](TfrmBaseBillForm& f) { f.EditRecord(code); }, true);
}

void TfrmBillRegister::ViewRecord() {
    QString code;
    bool audited = false;
    if (!currentBill(code, audited)) {
        ShowWarnMsg(QStringLiteral("当前没有记录。"), QStringLiteral("系统警告"));
        return;
    }
    if (code.isEmpty()) {
        ShowWarnMsg(m_texts.emptyCodeOnView, QStringLiteral("系统警告"));
        return;
    }
    // Viewing does not check the audit state and does not search the list again afterwards.
    openForm([code](TfrmBaseBillForm& f) { f.ViewRecord(code); }, false);
}

void TfrmBillRegister::DelRecord() {
    QString code;
    bool audited = false;
    if (!currentBill(code, audited)) {
        ShowWarnMsg(QStringLiteral("当前没有记录。"), QStringLiteral("系统警告"));
        return;
    }
    if (audited) {
        ShowWarnMsg(QStringLiteral("单据已审核不能删除，请点击去审后再删除。"), QStringLiteral("系统警告"));
        return;
    }
    if (!AskYesNo(QStringLiteral("是否真的要删除当前选中的单据？"), QStringLiteral("系统询问"))) return;
    try {
        // A BillStateChanged exception is shown as a warning and then falls through to the search
        // below, so the list shows the other operator's change; any other error returns without
        // searching again.
        bills::BillStore(dm()).deleteDraft(m_texts.kind, code);
    } catch (const bills::BillStateChanged& e) {
        ShowWarnMsg(e.message(), QStringLiteral("系统警告"));
    } catch (const std::exception& e) {
        ShowErrorMsg(QStringLiteral("单据删除失败。错误信息：") + errorText(e), QStringLiteral("错误提示"));
        return;
    }
    researchOn(QString());
}

void TfrmBillRegister::RefreshRecord() {
    const QDate today = QDate::currentDate();
    // Refresh discards the panel's field criteria and searches from the first day of the current
    // month to its last day, over bills in every state.
    FSearchObj = TSearchObj{};
    FSearchObj.FBeginDate = dateText(QDate(today.year(), today.month(), 1));
    FSearchObj.FEndDate = dateText(LastDayOfMonth(today));
    FSearchObj.FLike = false;
    FSearchObj.FBs = TBillState::bsAll;
    RunSearch();
}

void TfrmBillRegister::PrintRecord() {
    QString code;
    bool audited = false;
    if (!currentBill(code, audited)) {
        ShowWarnMsg(QStringLiteral("没有数据可打印。"), QStringLiteral("系统警告"));
        return;
    }
    // A row with an empty number is not printed, and no message is shown.
    if (code.isEmpty()) return;
    // The print service marks the printed bill by its number; the list is read again afterwards
    // and stays on whatever row is current then.
    printing::ShowReport(cl::dm(), m_texts.kind, code, this);
    QString current;
    // The current row is read again after printing, because the preview may have run while the
    // list moved to another bill.
    if (!currentBill(current, audited)) current.clear();
    researchOn(current);
}

void TfrmBillRegister::ConfirRecord() {
    changeAuditState(true);
}

void TfrmBillRegister::CancelRecord() {
    changeAuditState(false);
}

// Audit (or cancel the audit of) the current bill through the store; the list is read again and
// stays on the bill. A bill changed meanwhile by someone else is reported and nothing is applied;
// an audit refused for a shortfall asks the stock question and is left undone on "否".
void TfrmBillRegister::changeAuditState(bool audit) {
    QString code;
    bool audited = false;
    if (!currentBill(code, audited)) {
        ShowInfoMsg(m_texts.noRowOnAudit, QStringLiteral("友情提示"));
        return;
    }
    // Asking for the state the bill already has is refused with a warning; the store is not
    // called.
    if (audited == audit) {
        ShowWarnMsg(audit ? QStringLiteral("单据已经处于审核状态，不需执行此操作。")
                          : QStringLiteral("单据已经处于未审核状态，不需执行此操作。"),
                    QStringLiteral("系统警告"));
        return;
    }
    try {
        if (audit) {
            // The store checks the stock as the audit reads it; a shortfall is the operator's call.
            billform::StockQuestion question;
            // When run returns false, the operator declined the stock question; nothing is
            // applied, and the list is not searched again.
            if (!question.run(dm(), true, [&](bills::BillStore& store) { store.audit(m_texts.kind, code); }))
                return;
        } else {
            bills::BillStore store(dm());
            store.cancelAudit(m_texts.kind, code);
        }
    } catch (const bills::BillStateChanged& e) {
        ShowWarnMsg(e.message(), QStringLiteral("系统警告"));
        // After a concurrent change the list is searched again, so the row shows the stored state.
        researchOn(code);
        return;
    } catch (const std::exception& e) {
        ShowErrorMsg((audit ? QStringLiteral("单据审核失败。") : QStringLiteral("单据去审失败。")) +
                         errorText(e),
                     QStringLiteral("错误提示"));
        return;
    }
    researchOn(code);
    ShowInfoMsg(audit ? QStringLiteral("审核成功") : QStringLiteral("去审成功。"),
                QStringLiteral("友情提示"));
}
