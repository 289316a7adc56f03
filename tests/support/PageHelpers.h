#pragma once
// Helpers of the window tests that read and drive list pages: the values of a grid column, the
// row holding a value, the columns in view, a class tree node by name, the texts of the messages
// shown. Header only:
// the widgets live in the ui layer, which the data tests do not link.
#include "core/ScriptedPrompter.h"
#include "ui/DataGrid.h"

#include <QHeaderView>
#include <QStringList>
#include <QTreeWidget>

namespace cltest {

// The values of a grid column, top to bottom.
inline QStringList listed(const cl::DataGrid* grid, const QString& field) {
    QStringList out;
    for (int r = 0; r < grid->dataModel()->rowCount(); ++r)
        out << grid->dataModel()->value(r, field).toString();
    return out;
}

// The fields of the columns shown whole without scrolling, left to right (the grid scrolled to
// its left end, as a page opens).
inline QStringList columnsInView(const cl::DataGrid* grid) {
    QStringList out;
    const QHeaderView* titles = grid->horizontalHeader();
    for (int v = 0; v < titles->count(); ++v) {
        const int c = titles->logicalIndex(v);
        if (!grid->isColumnVisible(c)) continue;
        const int x = titles->sectionPosition(c);
        if (x + titles->sectionSize(c) <= grid->viewport()->width()) out << grid->fieldName(c);
    }
    return out;
}

// Makes the first row whose column holds the value current; false when there is none.
inline bool selectRow(cl::DataGrid* grid, const QString& field, const QString& value) {
    for (int r = 0; r < grid->dataModel()->rowCount(); ++r) {
        if (grid->dataModel()->value(r, field).toString() == value) {
            grid->selectRow(r);
            return true;
        }
    }
    return false;
}

// The first node of a tree with this text, at any depth, or null.
inline QTreeWidgetItem* nodeNamed(QTreeWidget* tree, const QString& text) {
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// The texts of the messages the prompter was shown, in order.
inline QStringList messageTexts(const cl::ScriptedPrompter& prompts) {
    QStringList out;
    for (const auto& e : prompts.messages())
        out << e.text;
    return out;
}

} // namespace cltest
