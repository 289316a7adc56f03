#pragma once
// "表格列设置": which columns of a list page's grid are shown, and (where the caller allows it)
// their captions, stored in SYSFIELDINFO and in the data module's copy of it.
//
// The visibility takes effect at once and lasts through the grid layout the page saves when it
// closes; new captions are read when the page is next opened.
#include "app/forms/base/UnitBaseForm.h"

#include "ui/DataGrid.h"

#include <QPointer>

class QPushButton;
class QTreeWidget;

class TfrmSetCol : public TfrmBase {
    Q_OBJECT
public:
    enum Column { ColShow, ColName, ColField };

    explicit TfrmSetCol(QWidget* parent = nullptr);

    // Shows the dialog modally for a grid. fTableName is the database table the grid reads (its
    // captions are stored under it); fFormName the page's component name ("frmSXCH" and "frmCKJH"
    // keep captions apart with the flags "SXCH" and "CKJH"); isEdit allows changing captions.
    static void ShowMe(cl::DataGrid* dbgrid, const QString& fTableName, const QString& fFormName, bool isEdit,
                       QWidget* parent = nullptr);
    // Fills the dialog for a grid (what ShowMe does before showing it). False without a grid.
    bool Prepare(cl::DataGrid* dbgrid, const QString& fTableName, const QString& fFormName, bool isEdit);

    void btnEditNameClick();
    void btnSelectAllClick();
    void btnCleanClick();
    void btnSaveClick();

    // The caption flag of a page by its component name: "SXCH", "CKJH" or empty.
    static QString flagFor(const QString& formName);

    QTreeWidget* lView = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnEditName = nullptr;
    QPushButton* btnSelectAll = nullptr;
    QPushButton* btnClean = nullptr;

    QString FFlag;
    QPointer<cl::DataGrid> gGrid;
    bool FisEdit = false;
    QString FTableName;
};
