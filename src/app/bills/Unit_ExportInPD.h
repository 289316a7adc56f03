#pragma once
// "盘点机数据导入": the window a stock-take bill reads a stock-taking terminal's text file through.
// The operator chooses the separator (comma or tab), loads one or more files into the two-column
// sheet of 1000 rows (each line into the first row whose barcode is empty; lines beyond the last
// row are dropped; "共计行数" adds the rows filled), may correct cells, and "生成盘点" checks that
// every row with a barcode has a numeric quantity (naming the first row that has not) before
// closing with iFlag set. The bill is not touched here: the stock-take bill reads iFlag and
// sheet() after the window closed.
//
// Reading a file (core/TerminalFile.h): a file refused whole (binary, not text in UTF-8 or GBK,
// unreadable) shows its reason and loads nothing; malformed lines take their rows as found and
// are listed in one notice after the load (the first lines of the list, each with its line
// number in the file).
#include "app/forms/base/UnitBaseForm.h"
#include "core/TerminalFile.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TfrmExportInPD : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmExportInPD(QWidget* parent = nullptr);
    ~TfrmExportInPD() override;

    bool iFlag = false;

    // The sheet as the grid shows it now (cells the operator edited included).
    const cl::terminal::CountSheet& sheet();

    void btnImportClick(); // "导入TXT文件": separator, file dialog, load
    void loadFile(const QString& path);
    void btnMakeClick();  // "生成盘点"
    void btnClearClick(); // "清空表格"

    TComboBox* ComboBox1 = nullptr;
    QPushButton* btnImport = nullptr;
    QPushButton* btnMake = nullptr;
    QPushButton* btnClear = nullptr;
    QLineEdit* edtCount = nullptr;
    QTableWidget* grid = nullptr;

private:
    void readGrid();
    void showSheet();
    cl::terminal::CountSheet m_sheet;
};
