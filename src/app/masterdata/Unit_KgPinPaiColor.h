#pragma once
// The type-list window: the names of one kind of ZLTYPE (colours, brands, models, units,
// settlement kinds, inbound and outbound types), kept and picked here. Modal; the caller reads
// FClassName afterwards (empty when nothing was chosen).
#include "app/forms/base/UnitBaseForm.h"

class QPushButton;

namespace cl {
class DataGrid;
}

class TfrmGroup : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmGroup(QWidget* parent = nullptr);
    ~TfrmGroup() override; // closes the list

    // Loads the names of the kind and shows the window modally.
    void ShowME(int kind);
    // Shows the window for a kind and returns the chosen name (empty when none was chosen).
    static QString Pick(QWidget* parent, int kind);

    // (Re)loads the list of FTableType; failures are shown in the error box.
    void LoadList();

    void BitBtn1Click(); // "选择(&S)", also a double click on the grid
    void btnAddClick();
    void btnModClick();
    void btnDelClick();

    int FTableType = 0;
    QString FClassName;

    cl::DataGrid* DBGrid = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnMod = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnClose = nullptr;

private:
    int currentId() const;
    bool hasRows() const;
};
