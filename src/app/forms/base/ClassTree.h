#pragma once
// The class trees of products, partners and employees: a tree view whose single top node
// "所有类别" stands for all classes (it is not stored); every other node is one row of a class
// table and carries the row's ID (ClassIdRole) and CLASSNAME (its text).
//
// Table names come from the program's own list only: class tables ZlSpClass, ZlCustomClass and
// ZlEmployeeClass, data tables ZlSpInfo, ZlCustom and ZlEmployee; any other name is refused as a
// failure of the operation. The statements are the class-tree store's (data/stores/ClassTrees.h);
// these helpers work on the connection they are given and report through the prompt seam.
#include <QObject>
#include <QString>
#include <Qt>

class QTreeWidget;
class QTreeWidgetItem;

namespace cl {
namespace db {
class Connection;
}

inline const QString ClassTreeRootText = QStringLiteral("所有类别");
// Item data role (column 0) holding the class ID; 0 on the root.
inline constexpr int ClassIdRole = Qt::UserRole;

// The class ID of a node: 0 for the root, -1 for no node.
int ClassIdOf(const QTreeWidgetItem* item);
bool IsClassTreeRoot(const QTreeWidgetItem* item);

// Fills the tree from the class table (rows in ID order, each under the node of its ParentID,
// ParentID 0 under the root; a row whose parent does not exist is put under the root), expands
// it and selects the root. A failure is shown in the error box and leaves the tree as it was.
bool LoadClassTree(db::Connection& conn, const QString& classTable, QTreeWidget* tree);

// Ask for a name and add a class beside / under the selected node. True when a row was added;
// the caller reloads the tree.
bool AddSiblingClass(db::Connection& conn, const QString& classTable, QTreeWidget* tree);
bool AddChildClass(db::Connection& conn, const QString& classTable, QTreeWidget* tree);

// Ask for a new name of the selected class; true when it was renamed (the node shows the new
// name).
bool RenameClass(db::Connection& conn, const QString& classTable, QTreeWidget* tree);

// Deletes the selected class unless it has sub-classes or rows of the data table use it. Asks
// nothing: callers confirm first. True when the row was deleted (its node is removed).
bool DeleteClass(db::Connection& conn, const QString& classTable, const QString& dataTable,
                 QTreeWidget* tree);

// Every class added, renamed or deleted through the functions above is announced here, so that
// the other trees of the same table on screen (a list page's tree under the dialog that added the
// class) show it at once.
class ClassTreeEvents : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void changed(const QString& classTable);
};
ClassTreeEvents& classTreeEvents();

// Reloads the tree of a class table when `changedTable` is that table (names compared without
// regard to case), keeping the selected class when it still exists. Returns true when the
// selected class is another one afterwards (it was deleted: the root is selected); the tree's
// signals are blocked while it is rebuilt.
bool ReloadClassTreeFor(db::Connection& conn, const QString& changedTable, const QString& classTable,
                        QTreeWidget* tree);

} // namespace cl
