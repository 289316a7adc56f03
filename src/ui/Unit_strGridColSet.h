#pragma once
// The column visibility dialog of the bill line grid ("表格列设置"): a list of the grid's titled
// columns with a check mark each ("是否显示", "列名") and the buttons "保存设置" and "关闭".
//
//     TfrmstrGridColSet::ShowME(grid);   // modal, through cl::runModal
//
// "保存设置" asks for confirmation, then hides the unchecked columns, gives a checked column that
// was hidden its width back (70 pixels), says "设置成功。" and closes the dialog. "关闭" leaves
// the grid as it is. The widths are kept by the bill form's layout file.
#include "core/BillLinesLayout.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;

namespace cl {
class BillGrid;
}

class TfrmstrGridColSet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmstrGridColSet(cl::BillGrid* grid, QWidget* parent = nullptr);

    // Fills the list from the grid and shows the dialog modally; true when the settings were saved.
    static bool ShowME(cl::BillGrid* grid);

    QVector<cl::ColumnChoice> choices() const;
    // Checks or unchecks the entry of that title; false when the list has none.
    bool setShown(const QString& title, bool shown);

    QTreeWidget* lvColumns = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void fill();
    void save();

    cl::BillGrid* m_grid;
};
