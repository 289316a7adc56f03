#pragma once
// What the product, partner and employee pickers share: a class tree on the left (root
// "所有类别"), a search box with a grey placeholder above a read-only grid of the active records,
// a tool bar with "       选择       ", "新增" and "关闭", and the result flag FIsSelect (true only when
// the operator chose).
//
//   - Selecting a class node lists the active records of the class and its sub-classes (the
//     root: every active record).
//   - Enter in the search box, when it holds a word, lists the active records where the word
//     occurs in one of the picker's search columns, whatever class is selected. Entering the box
//     empties it; Down puts the placeholder back and moves to the grid.
//   - "选择", a double click or Enter in the grid chooses (each picker says what is needed);
//     "关闭" and Esc close without a choice.
//   - "新增" runs the master-data dialog registered under the picker's name (see
//     PickerDialogs.h), then lists every active record again. It is enabled only when the
//     operator may open the matching master-data list (its main-menu right).
//   - The grid's column layout is restored under the window's name when the list is first shown
//     and saved when the window closes.
#include "app/forms/base/PageKey.h"
#include "app/forms/base/UnitBaseForm.h"
#include "data/stores/Pickers.h"

#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QFrame;
class QHBoxLayout;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace cl {
class DataGrid;
}

class TfrmSelectBase : public TfrmBase {
    Q_OBJECT
public:
    struct Setup {
        QString objectName;  // "frmSelectCustom": also the layout name
        QString title;       // "往来单位选择"
        QString classTable;  // "ZlCustomClass"
        QString placeholder; // search box text when empty
        QString treeHint;    // tool tip of the tree (may be empty)
        std::optional<cl::PageKey> addDialog; // registry key of the "新增" dialog (PickerDialogs.h)
        QString addRight;    // main-menu entry whose right enables "新增"
        QString emptyList;   // warning when choosing from an empty list
        QString errorPrefix; // notice prefix of a failed query ("错误提示：")
        // The grid's columns in order with their titles.
        std::vector<std::pair<const char*, const char*>> columns;
    };

    // Lists the records the filter selects (with the progress window when the picker asks for
    // it). False when the query failed (the notice was shown; the list stays as it was).
    bool loadList(const cl::pickers::PickerFilter& filter);
    // The class tree's selected node changed.
    void tvClassChange();
    // Enter in the search box.
    void searchEntered();
    // "选择" / double click / Enter in the grid.
    virtual void btnSelectClick() = 0;
    // "新增".
    void btnAddClick();

    bool FIsSelect = false;
    // The search box's word, or empty while it shows the placeholder.
    QString searchWord() const;
    bool hasRows() const;

    QFrame* ttBar = nullptr;
    QToolButton* btnSelect = nullptr; // "       选择       "
    QToolButton* btnAdd = nullptr;    // "新增"
    QToolButton* btnClose = nullptr;  // "关闭"
    QTreeWidget* tvClass = nullptr;
    QLineEdit* edtKey = nullptr;
    cl::DataGrid* DBGrid = nullptr;

protected:
    TfrmSelectBase(Setup setup, QWidget* parent);

    // The picker's statement for a filter.
    virtual cl::db::Select listQuery(const cl::pickers::PickerFilter& filter) = 0;
    // Shows the progress window "下载数据" while loading (products).
    virtual bool showsProgress() const { return false; }
    // Fills the tree (root selected) without listing; the caller lists afterwards.
    void fillTree();
    // Restores the grid layout once, after the first list.
    void restoreLayout();
    // Puts a tool button on the bar before "关闭".
    QToolButton* addTool(const char* name, const QString& caption, int icon);
    // Room above the grid beside the search box (the product picker's stock labels).
    QWidget* searchRow() const { return m_searchRow; }

    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    const Setup m_setup;

private:
    void applyCaptions();

    QWidget* m_searchRow = nullptr;
    QHBoxLayout* m_toolLayout = nullptr;
    bool m_fillingTree = false;
    bool m_layoutRestored = false;
};
