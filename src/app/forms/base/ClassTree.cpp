/*
 * Builds class trees from a class table and adds, renames and deletes classes through a
 * ClassTreeStore opened on the given connection. Each successful change emits
 * classTreeEvents().changed with the table name. Listening trees call ReloadClassTreeFor, which
 * rebuilds the tree through LoadClassTree and restores the selected class by its ID. Nodes carry
 * their class ID in ClassIdRole, with 0 on the unstored root. A class directly under the root is
 * stored with ParentID 0. Failures are caught and shown in a message box, and the operation then
 * returns false.
 */
#include "app/forms/base/ClassTree.h"

#include "core/Prompter.h"
#include "data/stores/ClassTrees.h"
#include "data/driver/FbDatabase.h"

#include <QHash>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <stdexcept>

namespace cl {

namespace {

// Database errors carry their own message; any other exception falls back to what().
QString failureText(const std::exception& e) {
    if (const auto* dbe = dynamic_cast<const db::DbError*>(&e)) return dbe->message();
    return QString::fromUtf8(e.what());
}

void showNotice(const QString& text) {
    ShowNotice(text, QStringLiteral("友情提示"));
}

// Input box of the two add operations; empty when cancelled or blank.
QString askNewClassName() {
    return InputBox(QStringLiteral("增加分类"), QStringLiteral("请输入该分类下的不同名称分类："), QString())
        .trimmed();
}

// A blank or cancelled name returns false without inserting or emitting anything.
bool insertClass(db::Connection& conn, const QString& classTable, int parentId) {
    try {
        ClassTreeStore store(conn, classTable);
        const QString name = askNewClassName();
        if (name.isEmpty()) return false;
        store.insert(parentId, name);
        // Announced only after the insert has succeeded; this function does not rebuild the
        // caller's tree.
        Q_EMIT classTreeEvents().changed(classTable);
        return true;
    } catch (const std::exception& e) {
        ShowErrorMsg(QStringLiteral("保存失败：") + failureText(e), QStringLiteral("错误提示"));
        return false;
    }
}

} // namespace

int ClassIdOf(const QTreeWidgetItem* item) {
    if (!item) return -1;
    // A node without the role set reads as 0, the same value as the root.
    return item->data(0, ClassIdRole).toInt();
}

bool IsClassTreeRoot(const QTreeWidgetItem* item) {
    return item && !item->parent();
}

bool LoadClassTree(db::Connection& conn, const QString& classTable, QTreeWidget* tree) {
    if (!tree) return false;
    QVector<ClassRow> rows;
    try {
        rows = ClassTreeStore(conn, classTable).rows();
    } catch (const std::exception& e) {
        ShowErrorMsg(failureText(e), QStringLiteral("错误提示"));
        return false;
    }

    // Only an explicit switch-off by the caller is kept: updatesEnabled() is also false while a
    // parent (a page being added to the tabs) has updates off, and restoring that would freeze it.
    const bool updates = !tree->testAttribute(Qt::WA_ForceUpdatesDisabled);
    tree->setUpdatesEnabled(false);
    tree->clear();
    auto* root = new QTreeWidgetItem(tree, QStringList(ClassTreeRootText));
    // The root carries ID 0, so rows with ParentID 0 hang under it, consistent with ClassIdOf.
    root->setData(0, ClassIdRole, 0);

    using Pending = ClassRow;
    QVector<Pending> pending = rows;

    // Rows come in ID order, so a parent is normally created before its children. A row whose
    // parent comes later is placed once the parent exists; one whose parent never appears (or
    // that is caught in a loop of parents) goes under the root so that it can still be seen,
    // renamed and deleted.
    QHash<int, QTreeWidgetItem*> nodes;
    auto place = [&](const Pending& p, QTreeWidgetItem* parent) {
        auto* item = new QTreeWidgetItem(parent, QStringList(p.name));
        item->setData(0, ClassIdRole, p.id);
        nodes.insert(p.id, item);
    };
    bool progress = true;
    // Each pass places every row whose parent node exists by then, and the loop stops after a pass
    // that places nothing. Example: rows 5 (parent 9) and 9 (parent 0) in that order. Pass 1
    // defers 5 and places 9; pass 2 places 5 under 9; pending is then empty and the loop ends.
    while (!pending.isEmpty() && progress) {
        progress = false;
        QVector<Pending> later;
        for (const Pending& p : pending) {
            if (p.parentId == 0)
                place(p, root);
            else if (QTreeWidgetItem* parent = nodes.value(p.parentId))
                place(p, parent);
            else {
                later.append(p);
                continue;
            }
            progress = true;
        }
        // Rows deferred in this pass become the next pass's input.
        pending.swap(later);
    }
    // Rows still pending have a missing parent or sit in a loop of parents; they go under the
    // root.
    for (const Pending& p : pending)
        place(p, root);

    tree->expandAll();
    tree->setCurrentItem(root);
    // Restores the caller's state: updates stay off only if the caller had forced them off.
    tree->setUpdatesEnabled(updates);
    return true;
}

bool AddSiblingClass(db::Connection& conn, const QString& classTable, QTreeWidget* tree) {
    QTreeWidgetItem* node = tree ? tree->currentItem() : nullptr;
    // A node with empty text is treated the same as no selection.
    if (!node || node->text(0).isEmpty()) {
        showNotice(QStringLiteral("请选中一个类别再执行操作。"));
        return false;
    }
    if (IsClassTreeRoot(node)) {
        showNotice(QStringLiteral("当前选中的是根类别。。。请新增该类别的下级分类"));
        return false;
    }
    // A node directly under the root gets a sibling with ParentID 0; a deeper node's sibling
    // shares its parent's ID.
    const int parentId = IsClassTreeRoot(node->parent()) ? 0 : ClassIdOf(node->parent());
    return insertClass(conn, classTable, parentId);
}

bool AddChildClass(db::Connection& conn, const QString& classTable, QTreeWidget* tree) {
    QTreeWidgetItem* node = tree ? tree->currentItem() : nullptr;
    if (!node) {
        showNotice(QStringLiteral("请选中一个分类再执行操作。"));
        return false;
    }
    // With the root selected, the new class becomes a top-level one with ParentID 0.
    return insertClass(conn, classTable, IsClassTreeRoot(node) ? 0 : ClassIdOf(node));
}

bool RenameClass(db::Connection& conn, const QString& classTable, QTreeWidget* tree) {
    QTreeWidgetItem* node = tree ? tree->currentItem() : nullptr;
    if (!node) {
        showNotice(QStringLiteral("请选择一个要修改的分类"));
        return false;
    }
    if (IsClassTreeRoot(node)) {
        showNotice(QStringLiteral("顶级分类，不能再修改。。。"));
        return false;
    }
    try {
        ClassTreeStore store(conn, classTable);
        const QString current = node->text(0);
        const QString name =
            InputBox(QStringLiteral("分类修改"), QStringLiteral("请输入新的分类名称："), current).trimmed();
        // A name that is unchanged apart from surrounding spaces counts as a cancel and writes
        // nothing.
        if (name.isEmpty() || name == current.trimmed()) return false;
        store.rename(ClassIdOf(node), name);
        // The node is renamed in place; other trees of the table learn of the change through the
        // signal.
        node->setText(0, name);
        Q_EMIT classTreeEvents().changed(classTable);
        showNotice(QStringLiteral("修改成功"));
        return true;
    } catch (const std::exception& e) {
        ShowErrorMsg(QStringLiteral("保存失败：") + failureText(e), QStringLiteral("错误提示"));
        return false;
    }
}

bool DeleteClass(db::Connection& conn, const QString& classTable, const QString& dataTable,
                 QTreeWidget* tree) {
    QTreeWidgetItem* node = tree ? tree->currentItem() : nullptr;
    if (!node) {
        showNotice(QStringLiteral("请选中一个待删除的分类。"));
        return false;
    }
    if (IsClassTreeRoot(node)) {
        showNotice(QStringLiteral("根类别不能再删除。"));
        return false;
    }
    try {
        ClassTreeStore store(conn, classTable);
        const int id = ClassIdOf(node);
        // The store's refusal (sub-classes, or data rows using the class) is shown as a notice,
        // not as an error.
        const ClassTreeStore::DeleteCheck check = store.checkDelete(id, dataTable);
        if (check != ClassTreeStore::DeleteCheck::Ok) {
            showNotice(ClassTreeStore::refusalText(check));
            return false;
        }
        store.remove(id);
        // The item is deleted only after the row has been removed, so a failed delete keeps the
        // node.
        delete node;
        Q_EMIT classTreeEvents().changed(classTable);
        return true;
    } catch (const std::exception& e) {
        ShowErrorMsg(QStringLiteral("删除失败：") + failureText(e), QStringLiteral("错误提示"));
        return false;
    }
}

ClassTreeEvents& classTreeEvents() {
    // A single emitter shared by the whole program, created on first use.
    static ClassTreeEvents events;
    return events;
}

bool ReloadClassTreeFor(db::Connection& conn, const QString& changedTable, const QString& classTable,
                        QTreeWidget* tree) {
    // A change to a different table leaves this tree alone and returns false.
    if (!tree || changedTable.compare(classTable, Qt::CaseInsensitive) != 0) return false;
    // The selected class ID is taken before the reload replaces every item.
    const int selected = ClassIdOf(tree->currentItem());
    // Signals stay blocked while the tree is rebuilt and the selection restored, so selection
    // handlers do not fire for the intermediate root selection.
    const QSignalBlocker block(tree);
    if (!LoadClassTree(conn, classTable, tree)) return false;
    // With the root or nothing selected before, the reload's root selection changes nothing.
    if (selected <= 0) return false;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if (ClassIdOf(*it) == selected) {
            tree->setCurrentItem(*it);
            // The class was found again, so the selection is the same one.
            return false;
        }
    }
    // The class no longer exists, so the root stays selected and the caller learns that the
    // selection moved.
    return true;
}

} // namespace cl
