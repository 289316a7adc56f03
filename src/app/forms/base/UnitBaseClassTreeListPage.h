#pragma once
// A master-data list page with a class tree on the left (the product, partner and employee
// pages): selecting a node lists the rows of its class and sub-classes (the root: all rows), the
// tree's pop-up menu reloads it ("刷新类别"), "分类操作" opens the class dialog, "打印" is the import
// button and "更多" > "生成拼音简码" writes the pinyin initials of the rows listed. Add and edit run
// the page's edit dialog, delete asks first.
//
// Every record a dialog saves is listed at once (also while an add dialog stays open for the next
// record) and becomes current. It stays listed until the user lists afresh (tree, search, refresh),
// even when it does not match the class or search shown: a product saved into another class must
// not vanish from view as if the save had failed.
//
// A page gives its names, columns and texts in a Setup and its store calls as overrides.
#include "app/forms/base/PageKey.h"
#include "app/forms/base/UnitBaseBaseInfoLeftManager.h"

#include "data/stores/MasterData.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QTreeWidget;
class TfrmBaseBaseInfoInput;

class TfrmBaseClassTreeListPage : public TfrmBaseBaseInfoLeftManager {
    Q_OBJECT
public:
    // What differs between the pages.
    struct Setup {
        QString objectName;   // "frmZlCustom"
        QString title;        // the window title
        QString captionTable; // table of the column captions, "ZLCUSTOM"
        QString moduleName;   // rights module, "mmCustom"
        QString classTable;   // "ZlCustomClass"
        std::optional<cl::PageKey> importWindow; // the registry entry "导入" opens
        QString codeColumn;   // "CUSCODE"
        QString nameColumn;   // "CUSNAME"
        QString stateColumn;  // Boolean column; rows where it is false are grey
        QString treeHint;     // tool tip of the tree (may be empty)
        // The tree's pop-up item that reloads it: component name and text.
        QString treeRefreshName = QStringLiteral("N16");
        QString treeRefreshText = QStringLiteral("刷新类别");
        // The columns shown, in this order, with their titles; the others are hidden.
        std::vector<std::pair<const char*, const char*>> columns;
        QString noRecordsToEdit;
        QString noRecordsToDelete;
        QString askDelete;
    };

    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void ViewRecord() override; // not offered: does nothing
    // A blank condition lists every row; otherwise the condition (with its bound values).
    void RefreshRecord(const QString& AWhere, const QVariantMap& AParams = {}) override;
    void FillFieldList() override;
    void BuildSearch(const QString& AFieldName, const QString& AKey, bool AExact) override;

    // Lists the rows the condition selects, afresh (the records saved before are no longer kept
    // in the list). The statement is kept for the list after a write. False when the list could
    // not be read (the error was shown).
    bool refreshList(const cl::ListCondition& cond);
    // Fills the class tree again; the root is selected and every row listed.
    void reloadTree();
    // The tree's current node changed: its class and sub-classes, or all for the root.
    void tvClassChange();
    // "分类操作": the class dialog on the page's classes, then the tree again.
    void btnClassClick();
    // "导入": the page's import window, then all rows again.
    void btnImportClick();
    // "生成拼音简码" over every row listed.
    virtual void N9Click();

    // The code of the grid's current row (trimmed; empty when there is none).
    QString currentCode() const;
    // The codes saved through the page's dialogs since the list was last listed afresh.
    const QStringList& keptCodes() const { return m_kept; }

    QTreeWidget* tvClass = nullptr;
    QMenu* TreePopup = nullptr;
    QAction* TreeRefresh = nullptr; // "刷新类别"
    QAction* N9 = nullptr;          // "生成拼音简码"

protected:
    TfrmBaseClassTreeListPage(Setup setup, QWidget* parent);

    // The page's store.
    virtual cl::db::Select listQuery(const cl::ListCondition& cond) = 0;
    virtual const QVector<cl::SearchField>& searchFields() const = 0;
    // Before the delete question; base: Ok.
    virtual cl::Outcome checkDelete(const QString& code);
    virtual cl::WriteResult removeRecord(const QString& code) = 0;
    virtual cl::WriteResult generateImCodes(const QVector<QPair<QString, QString>>& rows) = 0;
    // A new edit dialog of the page.
    virtual std::unique_ptr<TfrmBaseBaseInfoInput> createEditDialog() = 0;

    void FormShow() override;
    void InitGridColumns(cl::DataGrid* grid) override;

    const Setup& setup() const { return m_setup; }
    bool hasRows() const;
    // Shows a list statement afresh (kept codes dropped) and keeps it for the list after a write;
    // the current row stays current. False when it could not be read (the error was shown).
    bool showList(const cl::db::Select& query);
    // The kept statement again, with the kept codes; `select`: the code to make current (else
    // the current one stays). False when it could not be read (the error was shown).
    bool reloadList(const QString& select = {});
    // Makes the row of `code` current, reading further rows on demand until it comes; false when
    // it is not listed (then the first row is current).
    bool selectCode(const QString& code);

private:
    void runDialog(const std::function<void(TfrmBaseBaseInfoInput&)>& operation);
    void recordSaved(const QString& code);

    const Setup m_setup;
    cl::db::Select m_list; // the statement listed, without the kept codes
    QStringList m_kept;    // codes saved since the list was listed afresh
};

namespace cl {
// `list` with the rows of `codes` (values of `codeColumn`) as well: those rows are selected
// whatever the list's conditions say. Without codes or conditions, `list` itself.
db::Select withKeptRows(const db::Select& list, const QString& codeColumn, const QStringList& codes);
} // namespace cl
