#include "app/forms/base/ClassTree.h"

#include "core/Prompter.h"
#include "data/FbDatabase.h"
#include "data/UnitDm.h"

#include <QHash>
#include <QStringList>
#include <QTreeWidget>
#include <stdexcept>

namespace cl {

namespace {

const QStringList kClassTables = {QStringLiteral("ZlSpClass"), QStringLiteral("ZlCustomClass"),
                                  QStringLiteral("ZlEmployeeClass")};
const QStringList kDataTables = {QStringLiteral("ZlSpInfo"), QStringLiteral("ZlCustom"),
                                 QStringLiteral("ZlEmployee")};

// The program's own spelling of an allowed table name; anything else is refused, so no text from
// outside the list ever reaches the SQL.
QString allowedTable(const QString& name, const QStringList& allowed) {
    for (const QString& t : allowed)
        if (t.compare(name.trimmed(), Qt::CaseInsensitive) == 0) return t;
    throw std::invalid_argument(QStringLiteral("未知的数据表：%1").arg(name).toStdString());
}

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

bool insertClass(const QString& classTable, int parentId) {
    try {
        const QString table = allowedTable(classTable, kClassTables);
        const QString name = askNewClassName();
        if (name.isEmpty()) return false;
        db::Query q(dm().conn());
        q.exec(QStringLiteral("INSERT INTO %1(ParentID, CLASSNAME)VALUES(:iParentID, :sName)").arg(table),
               {{QStringLiteral("iParentID"), parentId}, {QStringLiteral("sName"), name}});
        return true;
    } catch (const std::exception& e) {
        ShowErrorMsg(QStringLiteral("保存失败：") + failureText(e), QStringLiteral("错误提示"));
        return false;
    }
}

bool rowExists(const QString& sql, int id) {
    db::Query q(dm().conn());
    q.exec(sql, {{QStringLiteral("iID"), id}});
    const bool found = q.next();
    q.close();
    return found;
}

} // namespace

int ClassIdOf(const QTreeWidgetItem* item) {
    if (!item) return -1;
    return item->data(0, ClassIdRole).toInt();
}

bool IsClassTreeRoot(const QTreeWidgetItem* item) {
    return item && !item->parent();
}

bool LoadClassTree(const QString& classTable, QTreeWidget* tree) {
    if (!tree) return false;
    db::RowSet rows;
    try {
        const QString table = allowedTable(classTable, kClassTables);
        rows = db::Query::select(dm().conn(), QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(table));
    } catch (const std::exception& e) {
        ShowErrorMsg(failureText(e), QStringLiteral("错误提示"));
        return false;
    }
    const int colId = rows.indexOf(QStringLiteral("ID"));
    const int colParent = rows.indexOf(QStringLiteral("PARENTID"));
    const int colName = rows.indexOf(QStringLiteral("CLASSNAME"));

    // Only an explicit switch-off by the caller is kept: updatesEnabled() is also false while a
    // parent (a page being added to the tabs) has updates off, and restoring that would freeze it.
    const bool updates = !tree->testAttribute(Qt::WA_ForceUpdatesDisabled);
    tree->setUpdatesEnabled(false);
    tree->clear();
    auto* root = new QTreeWidgetItem(tree, QStringList(ClassTreeRootText));
    root->setData(0, ClassIdRole, 0);

    struct Pending {
        int id, parentId;
        QString name;
    };
    QVector<Pending> pending;
    pending.reserve(rows.rows.size());
    for (const auto& r : rows.rows)
        pending.append({r.value(colId).toInt(), r.value(colParent).toInt(), r.value(colName).toString()});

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
        pending.swap(later);
    }
    for (const Pending& p : pending)
        place(p, root);

    tree->expandAll();
    tree->setCurrentItem(root);
    tree->setUpdatesEnabled(updates);
    return true;
}

bool AddSiblingClass(const QString& classTable, QTreeWidget* tree) {
    QTreeWidgetItem* node = tree ? tree->currentItem() : nullptr;
    if (!node || node->text(0).isEmpty()) {
        showNotice(QStringLiteral("请选中一个类别再执行操作。"));
        return false;
    }
    if (IsClassTreeRoot(node)) {
        showNotice(QStringLiteral("当前选中的是根类别。。。请新增该类别的下级分类"));
        return false;
    }
    const int parentId = IsClassTreeRoot(node->parent()) ? 0 : ClassIdOf(node->parent());
    return insertClass(classTable, parentId);
}

bool AddChildClass(const QString& classTable, QTreeWidget* tree) {
    QTreeWidgetItem* node = tree ? tree->currentItem() : nullptr;
    if (!node) {
        showNotice(QStringLiteral("请选中一个分类再执行操作。"));
        return false;
    }
    return insertClass(classTable, IsClassTreeRoot(node) ? 0 : ClassIdOf(node));
}

bool RenameClass(const QString& classTable, QTreeWidget* tree) {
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
        const QString table = allowedTable(classTable, kClassTables);
        const QString current = node->text(0);
        const QString name =
            InputBox(QStringLiteral("分类修改"), QStringLiteral("请输入新的分类名称："), current).trimmed();
        if (name.isEmpty() || name == current.trimmed()) return false;
        db::Query q(dm().conn());
        q.exec(QStringLiteral("UPDATE %1 SET CLASSNAME=:sName WHERE ID=:iID").arg(table),
               {{QStringLiteral("sName"), name}, {QStringLiteral("iID"), ClassIdOf(node)}});
        node->setText(0, name);
        showNotice(QStringLiteral("修改成功"));
        return true;
    } catch (const std::exception& e) {
        ShowErrorMsg(QStringLiteral("保存失败：") + failureText(e), QStringLiteral("错误提示"));
        return false;
    }
}

bool DeleteClass(const QString& classTable, const QString& dataTable, QTreeWidget* tree) {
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
        const QString table = allowedTable(classTable, kClassTables);
        const QString data = allowedTable(dataTable, kDataTables);
        const int id = ClassIdOf(node);
        if (rowExists(QStringLiteral("SELECT FIRST 1 ID FROM %1 WHERE ParentID=:iID").arg(table), id)) {
            showNotice(QStringLiteral("删除失败：该分类下已含有子类，请删除该分类下的子类后再删除该类。"));
            return false;
        }
        if (rowExists(QStringLiteral("SELECT FIRST 1 CLASSID FROM %1 WHERE CLASSID=:iID").arg(data), id)) {
            showNotice(QStringLiteral("该分类下已有基础资料不能删除。"));
            return false;
        }
        db::Query q(dm().conn());
        q.exec(QStringLiteral("DELETE FROM %1 WHERE id=:iID").arg(table), {{QStringLiteral("iID"), id}});
        delete node;
        return true;
    } catch (const std::exception& e) {
        ShowErrorMsg(QStringLiteral("删除失败：") + failureText(e), QStringLiteral("错误提示"));
        return false;
    }
}

} // namespace cl
