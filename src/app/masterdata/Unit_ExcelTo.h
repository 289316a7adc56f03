#pragma once
// The three spreadsheet import dialogs: products (TfrmExcelToSp "商品资料导入"), partners
// (TfrmExcelToCustom "往来单位EXCEL文件导入") and employees (TfrmExcelToEmp "职员信息EXCEL文件导入").
// One design: open a workbook (.xls or .xlsx, told by the file's signature), pick a sheet, see its
// rows, tell which sheet column feeds which column, choose the class and state (employees: sex),
// start the import. The mapping, the checks and the write are the import store's
// (data/import/ImportStore.h); a sheet with errors lists them all and the dialog stays open with
// its choices.
#include "app/forms/base/UnitBaseForm.h"

#include "data/import/ImportStore.h"

#include <QHash>
#include <memory>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class SheetTableModel;

class TfrmExcelToBase : public TfrmBase {
    Q_OBJECT
public:
    TfrmExcelToBase(cl::import::Target target, QWidget* parent);
    ~TfrmExcelToBase() override;

    cl::import::Target target() const { return m_target; }

    // "打开要导入的EXCEL文件": the file dialog, then openWorkbook.
    void btnExcelClick();
    // Opens the file and its first sheet; a failure shows "错误，" + the reason and keeps the
    // dialog as it was. Returns whether it opened.
    bool openWorkbook(const QString& fileName);
    // Opens the sheet chosen in cbbSheet.
    void cbbSheetChange();
    // "打开导入模板": the template in the folder Excel of the program, made when missing.
    void btnMoudleClick();
    // "导入帮助".
    virtual void btnHelpClick();
    // "开始导入".
    void btnYesClick();

    // The template file of this dialog (it may not exist yet).
    QString templateFile() const;
    // Makes the template (a heading row of the list page's captions). False with `error` set
    // when it cannot be written.
    bool makeTemplate(QString& error) const;

    // The combo of a target field, or of "class"/"state"/"sex".
    TComboBox* combo(const QString& key) const { return m_combos.value(key); }
    // Sets a column combo to a sheet column by its name (empty: unmapped).
    void mapColumn(const QString& key, const QString& column);
    // The class chosen, as "ID)名称" (what the class dialog gives).
    void setClassText(const QString& classText);
    cl::import::Mapping mapping() const;
    cl::import::Choices choices() const;
    const cl::sheet::Sheet& sheet() const { return m_sheet; }
    // The last error list shown (empty when none).
    QString lastErrors() const { return m_lastErrors; }

    QLabel* Label1 = nullptr; // "EXCEL数据表格"
    TComboBox* cbbSheet = nullptr;
    QPushButton* btnExcel = nullptr;
    QLabel* lblOffice = nullptr;
    QTableView* DBGrid = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QPushButton* btnMoudle = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnHelp = nullptr;
    QString strExcel;

protected:
    // The frame's layout: keys in rows of four ("class", "state" and "sex" are the choices).
    void buildFrame(const QStringList& keys);

private:
    void fillColumns(TComboBox* box);
    void showErrors(const QString& report);

    cl::import::Target m_target;
    std::unique_ptr<cl::sheet::Workbook> m_book;
    cl::sheet::Sheet m_sheet;
    SheetTableModel* m_model = nullptr;
    QHash<QString, TComboBox*> m_combos;
    QString m_classText;
    QString m_lastErrors;
};

class TfrmExcelToSp : public TfrmExcelToBase {
    Q_OBJECT
public:
    explicit TfrmExcelToSp(QWidget* parent = nullptr);
};

class TfrmExcelToCustom : public TfrmExcelToBase {
    Q_OBJECT
public:
    explicit TfrmExcelToCustom(QWidget* parent = nullptr);
    void btnHelpClick() override;
};

class TfrmExcelToEmp : public TfrmExcelToBase {
    Q_OBJECT
public:
    explicit TfrmExcelToEmp(QWidget* parent = nullptr);
    void btnHelpClick() override;
};

// The list of refused cells: copyable text and a copy button.
class TfrmImportErrors : public TfrmBase {
    Q_OBJECT
public:
    TfrmImportErrors(const QString& report, QWidget* parent);
    QPlainTextEdit* mmErrors = nullptr;
    QPushButton* btnCopy = nullptr;
    QPushButton* btnOk = nullptr;
};

// The progress of the write, with a cancel button (cancel rolls the import back).
class TfrmImportProgress : public QWidget {
    Q_OBJECT
public:
    explicit TfrmImportProgress(QWidget* parent);
    // Shows the rows written; lets pending events run; false once cancelled.
    bool step(int done, int total);
    QLabel* Label1 = nullptr;
    QProgressBar* Bar = nullptr;
    QPushButton* btnCancel = nullptr;
    bool cancelled = false;
};
