#pragma once
// What the master-data stores (products, partners, employees) share: list conditions and the list
// statement, class subtrees, write results, input checks, deletes, inserts with automatic codes
// and the pinyin initials.
#include "data/sets/AccountSets.h"
#include "data/driver/FbDatabase.h"
#include "data/driver/SelectQuery.h"
#include "data/UnitDm.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <functional>
#include <optional>

namespace cl {

// One entry of a search-field list: the column used in SQL and the caption shown for it.
struct SearchField {
    QString column;
    QString caption;
};

// What narrows a master-data list: nothing (all rows, also the class tree's root), one class
// together with all its sub-classes, or a search of the search bar.
struct ListCondition {
    enum Kind { All, ClassTree, Search };
    Kind kind = All;
    int classId = 0;    // ClassTree
    QString field;      // Search: a column of the page's search-field list
    QString key;        // Search: the text sought (trimmed by the builder); empty lists all rows
    bool exact = false; // Search: "=" instead of LIKE '%key%'

    static ListCondition all() { return {}; }
    static ListCondition ofClass(int id) { return {ClassTree, id, {}, {}, false}; }
    static ListCondition search(const QString& field, const QString& key, bool exact) {
        return {Search, 0, field, key, exact};
    }
};

// The result of a write. `done`: the database was changed. `message`: what the window shows
// (kind Ok with an empty text: nothing to show). `code`: the code written (insert, code change).
struct WriteResult {
    bool done = false;
    Outcome message;
    QString code;
};

// The input an edit dialog puts the focus on (and selects) after a refusal.
enum class InputField { None, Code, Name, Class, State, Sex, Model, Barcode, Brand, Color, Unit };

// The answer of an edit dialog's input check: a refusal (warning text and its field), or a
// question to ask before saving ("否" stops the save), or neither.
struct InputCheck {
    QString warning;
    InputField field = InputField::None;
    QString question;
    bool refused() const { return !warning.isEmpty(); }
    static InputCheck refuse(const QString& text, InputField f) { return {text, f, {}}; }
};

namespace masterdata {

// IDs of `classId` and of all its descendants, depth first with the class itself first, from
// (ID, ParentID) pairs. A class that is not among the pairs gives just itself; cycles end.
QVector<int> classSubtree(const QVector<QPair<int, int>>& idParent, int classId);
// The same over a class table (ZlSpClass, ZlCustomClass or ZlEmployeeClass).
QVector<int> classSubtree(db::Connection& conn, const QString& classTable, int classId);

// The class ID of a class text "12)五金" (the whole number before ")"), or nullopt.
std::optional<int> classIdFromText(const QString& classText);

// The list statement of a master-data page: its columns and table, the condition (none for All)
// and the order. Class IDs and search keys are bound parameters (class IDs in IN lists of at most
// 1000, joined with OR); the search field must be one of `fields` (compared without case),
// otherwise DbError is thrown. A search compares letters without regard to case (codes, names and
// pinyin initials typed in either case).
struct ListPage {
    QString columns;    // "*"
    QString from;       // "ZLSPINFO"
    QString classTable; // "ZlSpClass"
    QString order;      // "SPCODE ASC"
    const QVector<SearchField>* fields = nullptr;
};
db::Select listQuery(db::Connection& conn, const ListPage& page, const ListCondition& cond);

// Writes pinyin initials of names over rows (code, name) with `sql` ("... imcode=:p1 where
// code=:p2") as one array execution in one transaction. Empty rows: warning `emptyText`;
// success: info `okText`; failure: info "错误:" + the error text.
WriteResult writeImCodes(db::Connection& conn, const QString& sql,
                         const QVector<QPair<QString, QString>>& rows, const QString& emptyText,
                         const QString& okText);

// Runs a list statement and returns all its rows. Throws DbError.
db::RowSet listRows(db::Connection& conn, const db::Select& list);

// The delete check of a record: `inUse` true gives warning `inUseText`; a failure gives error
// "删除失败。错误信息：" + the error text; otherwise Ok.
Outcome checkDelete(const std::function<bool()>& inUse, const QString& inUseText);

// Runs `deleteSql` (code bound as :sCode). Failure: error "删除失败。错误信息：" + the error text.
WriteResult removeByCode(db::Connection& conn, const QString& deleteSql, const QString& code);

// Inserts a new record: `prepare` first (it builds the values), then `insertWith(code)` with
// `autoCode` under fresh codes from `freshCode` until one is free (Tdm::insertWithFreshCode),
// else under `givenCode` trimmed. Gives the code written, or, when a step throws DbError, no
// code and warning "提示：" + the error text.
WriteResult insertWithCode(const std::function<void()>& prepare, bool autoCode, const QString& givenCode,
                           const std::function<QString()>& freshCode,
                           const std::function<void(const QString&)>& insertWith);

// The code change of a master record and of the rows that name it, in one transaction. A blank
// answer does nothing. A code that exists already is refused with warning "系统已存在该编码，请输入另
// 一个。", then `refuse(newCode)` (when set) may refuse with its warning text. Then `column` changes
// from the old code to the new one in each `referencing` table and last in `table` (no row there:
// `missingText` with the old code). Success: info `doneText`; failure: info "错误：" + the error text.
struct CodeChange {
    QString table;                                 // "ZlCustom"
    QString column;                                // "CusCode", the same name in every table
    QStringList referencing;                       // "BUSBILL"
    QString missingText;                           // "往来单位“%1”已不存在。"
    QString doneText;                              // the success text
    std::function<QString(const QString&)> refuse; // an extra check of the new code
};
WriteResult changeCode(Tdm& dm, const CodeChange& change, const QString& oldCode, const QString& answer);

} // namespace masterdata

} // namespace cl
