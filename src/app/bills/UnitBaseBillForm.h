#pragma once
// The window every bill kind is entered in (outbound, inbound, transfer, stock-take). The base
// holds what the four share: the three modes (new, edit, view) and the enabled state of the
// buttons, the line grid with its menus, products from the picker and from a scanned barcode,
// line deletion, the save flow and the audit flow with their messages, the question when a
// bill with unsaved work is closed (whichever way: 关闭, Esc, the title bar, the main window), the warehouse drop-down, the handler picker, the window layout
// file and the operator's rights by module name. What several bill forms share beside the window
// (the stock question, a stored warehouse in a combo) is in BillFormHelpers.h.
//
// Bills are written only through the bill store: the window builds a bills::Bill from its header
// (BillHeader(), given by the concrete form) and the stored grid rows, and calls saveNew,
// saveEdited, audit. A concrete form gives its title, captions, header controls, validation
// (CheckBill), NewBill's header part, the loading of its header (LoadHeader) and how its totals
// are shown (showTotals).
//
// Numbers are values: the grid's number cells hold exact decimals and the display formats only
// render them. Every change of a line's number (typed, picked, scanned) is computed by the line
// calculator of the kind (core/LineCalculator.h) for that line alone, then the totals; a result
// out of range is refused where it was entered, with a message, and the line stays as it was.
// Loading a stored bill or copying lines keeps their values as stored.
//
// Callers (registers, line reports) create the form and call AddRecord, EditRecord(number) or
// ViewRecord(number); each shows the window modally and returns when it closes. openNew,
// openEdit and openView prepare the window the same way without showing it.
#include "app/bills/BillFormHelpers.h"
#include "app/bills/BillFormState.h"
#include "app/forms/base/UnitBaseForm.h"
#include "core/LineCalculator.h"
#include "data/bills/BillFormData.h"
#include "ui/BillGrid.h"

#include <QVariantMap>
#include <functional>
#include <optional>

class QAction;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class TButtonedEdit;

class TfrmBaseBillForm : public TfrmBase {
    Q_OBJECT
public:
    // `formName` names the window (object name) and its layout file GridDB/<formName>.ini.
    TfrmBaseBillForm(cl::BillKind kind, const QString& formName, QWidget* parent = nullptr);
    ~TfrmBaseBillForm() override;

    // ---- texts
    static const QString GridTooSmallText;   // "当前表格不足填充…"
    static const QString UnknownBarcodeText; // "系统找不到该商品条码…"
    static const QString UnsavedText;        // "单据尚未保存，是否保存？"

    // ---- state (ifDel, FOpt, FIfsave, FisSh)
    int ifDel() const { return m_state.ifDel; }
    int FOpt() const { return int(m_state.mode); }
    bool FIfsave() const { return m_state.saved; }
    bool FisSh() const { return m_state.auditWas; }
    const cl::billform::BillFormState& state() const { return m_state; }
    cl::BillKind kind() const { return m_kind; }
    bool isAuditedStampShown() const;
    // The sums of the lines as last computed (quantity and amount; none for a stock-take).
    const cl::BillTotals& lineTotals() const { return m_totals; }
    // The bill shown differs from the one stored (or, for a new bill, the blank one started) and
    // could still be saved.
    bool hasUnsavedWork() const;
    // Unsaved work asks "单据尚未保存，是否保存？": 是 saves through the save flow (a save that
    // does not get through keeps the window), 否 lets the work go, 取消 stays. An edited bill that
    // lost a line ("删除选中行") is saved without asking.
    bool askToLeave() override;

    // ---- the callers' operations
    virtual void AddRecord();
    virtual void EditRecord(const QString& billCode);
    virtual void ViewRecord(const QString& billCode);
    // The same without showing the window: false when the bill is not there (nothing shown then).
    bool openNew();
    bool openEdit(const QString& billCode);
    bool openView(const QString& billCode);

    // ---- the operator's actions (the buttons and menus call these)
    enum class SaveResult { Stopped, Failed, Saved };
    SaveResult btnSaveClick(); // the save flow ("保存", Enter in the last cell, close question)
    void btnSHClick();         // "审核"
    void btnAddClick();        // "新建"
    void mmDelClick();         // "删除选中行" on the current row
    void mmCleanClick();       // "清除表格数据"
    void N2Click();            // "复制表格信息"
    void mmAddRowClick();      // "增加表格行"
    void N3Click();            // "表格列设置"
    void edtEmpButtonClick();  // the handler picker
    void selectProducts();     // the product button / a double click on columns 1 and 2
    void scanBarcode();        // Enter in "扫描条码"
    // Enter in the code cell of a row that holds text: the product picker over the products
    // matching it; the choice fills that row.
    void searchTypedCode(int row);

    // Products chosen in the product picker, in the picker's order, into the grid: one product
    // goes into the current row, several into the first empty rows; a current row holding only
    // typed text (a code searched for, no product yet) takes the first of several. `warehouse`
    // is the bill's warehouse (a transfer's issuing one) the stock values are read from. Returns
    // the row of the first product (-1 when none went in).
    int FillSpToGrid(const QString& warehouse, const QVector<cl::pickers::PickedProduct>& picks);
    // A scanned barcode: the product already on a line gets one more; otherwise it fills the first
    // row without a product code.
    void FillSpToGrid_SN(const QString& barcode, const QString& warehouse);
    // Deletes a grid row (in edit mode also the stored line, at once). False on a database error
    // (the message was shown) or when `row` is not a data row.
    bool DeleteDetailInfo(int row);

    // The warehouse drop-down: reloads "==新增仓库==" and the warehouses in use; choosing the
    // first entry empties the combo and opens the warehouse dialog for a new warehouse.
    void setupWarehouseCombo(TComboBox* combo);
    void FillCkInfo(TComboBox* combo);
    void cbbChang(TComboBox* combo);
    // A new bill's warehouse: the list reloaded and the account set's default warehouse chosen
    // (none when it is not in the list). Throws on a database failure.
    void chooseDefaultWarehouse(TComboBox* combo);
    static const QString NewWarehouseItem;

    // Window layout file.
    void GetFormInfo();
    void SaveFormInfo();
    QString layoutFilePath() const;

    // ---- controls (object names as the rights table knows them)
    QLabel* lbTitle = nullptr;
    QLabel* imgYes = nullptr;
    QLabel* imgNo = nullptr;
    QLabel* lbCode = nullptr;
    QLineEdit* edtCode = nullptr;
    QLabel* lbDate = nullptr;
    QDateEdit* dDate = nullptr;
    QLabel* lbMyCode = nullptr;
    QLineEdit* edtMyCode = nullptr;
    QLabel* lbEmp = nullptr;
    TButtonedEdit* edtEmp = nullptr;
    QLabel* lbNote = nullptr;
    QLineEdit* edtNote = nullptr;
    QLabel* lbSN = nullptr;
    QLineEdit* edtSN = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnSH = nullptr;
    QPushButton* btnPrint = nullptr;
    QToolButton* btnMore = nullptr;
    QPushButton* btnClose = nullptr;
    cl::BillGrid* strGrid = nullptr;
    QMenu* pmGrid = nullptr;
    QAction* mmPrint = nullptr;
    QAction* mmDel = nullptr;
    QAction* N2 = nullptr;
    QAction* mmAddRow = nullptr;
    QAction* mmClean = nullptr;
    QMenu* pmMore = nullptr;
    QAction* N3 = nullptr;
    QAction* N4 = nullptr;
    // Where the concrete forms put their controls: header rows 1 to 8 (row 0 holds number, date
    // and own number; row 9 handler and note), the bar beside the barcode box, the footer.
    QGridLayout* headerLayout = nullptr;
    QHBoxLayout* scanBarLayout = nullptr;
    QHBoxLayout* footerLayout = nullptr;
    QWidget* pnlFooter = nullptr;

protected:
    // ---- what the concrete forms give (base behaviour in brackets)
    virtual void InitGridTitle() {}                   // titles and numbers (the grid's own)
    virtual bool AuditBill();                         // through the store; stamp, buttons
    virtual bool SaveAddBill();                       // through the store; shows the number
    virtual bool SaveEditBill();                      // through the store
    virtual void PrintBill();                         // the stored bill by its number
    virtual bool CheckBill() { return true; }         // false stops the save silently
    virtual bool NewBill();                           // number, date, handler, empty grid
    virtual void ApplyRegisterCaptions() {}           // register captions onto labels and titles
    virtual void showTotals() {}                      // lineTotals() into the footer
    virtual QString moduleName() const { return {}; } // rights module ("mmCKJH", ...)
    // Header columns for the store (upper-case names); the base adds DDATE, BILLMAN, BILLNOTE,
    // MYBILLCODE.
    virtual void BillHeader(QVariantMap& header) const { Q_UNUSED(header); }
    // Fills the concrete header controls from a stored header (the base fills its own).
    virtual void LoadHeader(const QVariantMap& header) { Q_UNUSED(header); }
    // The warehouse products are read from, and where the operator chooses it when blank.
    virtual QString productWarehouse() const { return {}; }
    virtual TComboBox* productWarehouseCombo() const { return nullptr; }
    // Checks that the warehouses a product entry needs are chosen (notice and drop-down if not).
    virtual bool requireWarehouse();

    // ---- pickers
    // The product picker for this bill kind: the chosen products in the picker's order (empty
    // when closed without a choice).
    virtual QVector<cl::pickers::PickedProduct> pickProducts(const QString& warehouse);
    // The product picker in scan mode over the products sharing `barcode` (`candidates`, as the
    // search found them); nullopt when closed without a choice.
    virtual std::optional<cl::pickers::PickedProduct>
    pickScannedProduct(const QString& barcode, const QVector<cl::pickers::PickedProduct>& candidates,
                       const QString& warehouse);
    // The product picker in scan mode over the products matching a code typed into a line.
    virtual std::optional<cl::pickers::PickedProduct> pickTypedProduct(const QString& typed,
                                                                       const QString& warehouse);
    // The employee picker: true with the chosen employee's name.
    virtual bool pickHandler(QString& name);
    // The warehouse dialog for a new warehouse.
    virtual void addWarehouse();

    // ---- shared by the concrete forms
    // A right-aligned header or footer label; `required` shows it red.
    static QLabel* headerLabel(const QString& text, const char* name, QWidget* parent, bool required = false);
    // The first validation steps of every kind: a bill number, then a handler (the picker opens).
    bool checkCodeAndHandler();
    // Every row with a product code has the `required` cells, and there is at least one such row;
    // otherwise `incompleteText` is shown, with the row and the column of the first blank cell
    // named and the cursor put there.
    bool checkLinesComplete(const QVector<int>& required, const QString& incompleteText);
    // Date, own number and handler from a stored header.
    void loadCommonHeader(const QVariantMap& header);

    // The totals again from the lines; a sum out of range is shown as a warning.
    void Recompute();
    // The totals from the lines and showTotals(); throws DecimalError when a sum is out of range.
    void refreshTotals();
    // A number of `row` changed in `column`: the calculator computes the line, then the totals.
    // A result out of range puts the line back as it was (`column` to `previous`) and shows why;
    // false then.
    bool calculateRow(int row, int column, const std::optional<QString>& previous = std::nullopt);
    // While it lives, changed cells are not computed (loading, copying, filling a product).
    struct Filling {
        explicit Filling(TfrmBaseBillForm* f) : form(f) { ++form->m_filling; }
        ~Filling() { --form->m_filling; }
        TfrmBaseBillForm* form;
    };
    bool isFilling() const { return m_filling > 0; }
    const cl::LineCalculator& calculator() const { return m_calc; }
    // The account set's display formats (defaults without a session).
    cl::DisplayFormats displayFormats() const;

    // Builds the bill the store receives from the header and the stored grid rows.
    cl::bills::Bill buildBill() const;
    // The header columns of the bill shown (the base's and the concrete form's).
    QVariantMap shownHeader() const;
    // What is shown now becomes what closing compares with (a bill started, loaded or saved).
    void keepShownBill();
    void setAuditedStamp(bool audited);
    void applyState();
    void loadLines(const QVector<cl::bills::BillLine>& lines);

    void showEvent(QShowEvent* event) override;
    void done(int result) override;

    cl::billform::BillFormState m_state;
    cl::billform::BillSnapshot m_kept; // the bill as stored or started, for the close question
    QVariantMap m_loadedHeader; // the header an edited or viewed bill was loaded with
    // Saves and audits go through it: the stock question when the store refuses a shortfall.
    cl::billform::StockQuestion m_stockQuestion;

private:
    void buildWindow(const QString& formName);
    void readRights();
    bool loadBill(const QString& billCode, cl::bills::Bill& bill);
    void printIfWanted();
    void putCells(int row, const QMap<int, QString>& cells);
    // Runs a step through the bill store: a bill changed meanwhile or a failure is shown as a
    // warning and counts as false.
    bool storeStep(const std::function<bool()>& step);
    // A product's cells into `row` with its stock in `warehouse`. False (the message shown) when
    // `row` is -1 (the grid is full) or the stock cannot be read.
    bool putProduct(int row, const QString& warehouse, const cl::pickers::PickedProduct& product,
                    cl::billform::ProductSource source);
    // A stock-take counts a product on one line: when `code` is on a line other than `row`, that
    // line's counted cell becomes current (true) instead of filling `row`.
    bool goToCountedLine(int row, const QString& code);

    // The grid asked for the product picker (a double click or Enter in the code cell, the
    // product button): run once the event that asked has been dealt with, never inside it, so the
    // cell editor it came from may go away meanwhile. Requests made while one is waiting are one.
    enum class PickerRequest { None, Button, DoubleClick, Enter };
    void requestPicker(int row, int column, PickerRequest request);
    void runPickerRequest();

    cl::BillKind m_kind;
    cl::LineCalculator m_calc;
    cl::BillTotals m_totals;
    int m_filling = 0;
    bool m_closing = false;
    PickerRequest m_pendingPicker = PickerRequest::None;
    int m_pendingRow = -1;
    int m_pendingColumn = -1;
};
