#pragma once
// "操作员权限管理": a page of the main window with the operators in a grid and the selected
// operator's rights as a tree with one check box per node. Checks are not cascaded: a window's
// own node and the nodes of its controls are granted separately.
#include "data/stores/Operators.h"

#include <QVector>
#include <QWidget>
#include <functional>

class QPushButton;
class QRadioButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmUserManager : public QWidget {
    Q_OBJECT
public:
    // The module name the page's rights are granted under.
    static constexpr const char* ModuleName = "mmOperMan";
    enum Column { ColCode, ColName, ColState, ColNote, ColumnCount };

    explicit TfrmUserManager(QWidget* parent = nullptr);

    // "刷新": reloads the grid, keeping the current operator when he is still there.
    void RefreshRecord();
    // Rebuilds the rights tree for the grid's current operator.
    void buildRightsTree();

    void btnAddClick();       // "      新建      "
    void btnModClick();       // "修改", also a double-click on the grid
    void btnDelClick();       // "删除"
    void btnSaveRightClick(); // "保存权限"
    void btnSelectAllClick(); // "全选"
    void btnClearAllClick();  // "全清"
    void btnExitClick();      // "退出"

    // The grid's current operator (empty when there is none).
    QString selectedCode() const;
    QString selectedName() const;
    // Whose rights the tree shows.
    QString treeCode() const { return m_treeCode; }

    QPushButton* btnAdd = nullptr;
    QPushButton* btnMod = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnSaveRight = nullptr;
    QPushButton* btnSelectAll = nullptr;
    QPushButton* btnClearAll = nullptr;
    QPushButton* btnExit = nullptr;
    QTableWidget* grdUser = nullptr;
    QTreeWidget* tvRights = nullptr;
    QRadioButton* rbExpand = nullptr;
    QRadioButton* rbCollapse = nullptr;

Q_SIGNALS:
    // "退出": the hosting main window closes the page's tab. Without a receiver the page closes.
    void closeRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setAllChecks(bool checked);
    void applyExpansion();
    QString sessionCode() const;

    QVector<cl::OperatorInfo> m_rows;
    QString m_treeCode;
    bool m_rightsApplied = false;
    bool m_builtByPress = false;
};
