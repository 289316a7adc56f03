#pragma once
// "SQL脚本维护工具": runs a statement typed or loaded by the user against the account set. Query
// mode shows the rows of a query; update mode shows how many rows the statement changed and
// commits only when the user confirms. The work itself is cl::SqlConsole's.
#include "app/forms/base/UnitBaseForm.h"

class QPlainTextEdit;
class QPushButton;
class QRadioButton;
namespace cl {
class DataGrid;
}

class TfrmSQL : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmSQL(QWidget* parent = nullptr);
    static void execute(QWidget* parent = nullptr);

    void btnExecClick();  // "执行"
    void btnLoadClick();  // "载入SQL文件"
    void btnClearClick(); // "清空命令"
    void btnExitClick();  // "退出"

    QPlainTextEdit* mmSQL = nullptr;
    QRadioButton* rbQuery = nullptr;
    QRadioButton* rbUpdate = nullptr;
    cl::DataGrid* DBGrid1 = nullptr;
    QPushButton* btnExec = nullptr;
    QPushButton* btnLoad = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* btnExit = nullptr;

private:
    void runQuery();
    void runUpdate();
};
