#pragma once
// "选择": the class dialog of products, partners and employees. Shows the class tree of one
// class table under its root "所有类别", lets the operator add, rename and delete classes, and
// returns the chosen class as its ID, ")" and its name (GetClass; empty when none was chosen).
#include "app/forms/base/UnitBaseForm.h"

class QPushButton;
class QTreeWidget;

class TfrmClassSelect : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmClassSelect(QWidget* parent = nullptr);

    // Fills the tree from the class table ("ZlSpClass", "ZlCustomClass", "ZlEmployeeClass") and
    // shows the dialog modally.
    void ShowMe(const QString& ClassTableName);
    // The chosen class text, or empty.
    QString GetClass() const { return FClass; }
    // Shows the dialog for a class table and returns the chosen class text (empty: none).
    static QString Pick(QWidget* parent, const QString& classTableName);

    // The master table whose rows refer to the classes of a class table (compared in lower
    // case); empty for any other table.
    static QString masterTableOf(const QString& classTable);

    // Reloads the tree, keeping the selected class selected when it is still there.
    void ReloadTree();

    void btnYesClick(); // also a double click on the tree
    void btnRootAddClick();
    void btnSubAddClick();
    void BitBtn1Click();
    void btnNoClick();

    QString FClass;
    QString FTableName;

    QTreeWidget* tvClass = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnRootAdd = nullptr;
    QPushButton* btnSubAdd = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* btnNo = nullptr;
};
