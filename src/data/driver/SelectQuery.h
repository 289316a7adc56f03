#pragma once
// A SELECT kept as its parts: select list, source (table and joins), conditions joined by AND, each
// with the values bound to its named parameters, grouping and order. Pages and stores narrow,
// reorder or total a list by changing parts, never by cutting statement text (a cut at the first
// "WHERE" would land inside a sub-select or a literal).
//
//   db::Select q("*", "ZLSPINFO");
//   q.where("CLASSID = :iClass", {{"iClass", 3}}).where("SPSTATE = TRUE").orderBy("SPCODE ASC");
//   q.sql();    // SELECT * FROM ZLSPINFO WHERE (CLASSID = :iClass) AND (SPSTATE = TRUE) ORDER BY SPCODE ASC
//   q.params(); // {iClass: 3}
//
// Column lists, table names, conditions and orders are the program's own text; values always
// travel as parameters.
#include "data/driver/FbDatabase.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <memory>
#include <optional>

namespace cl::db {

class Select {
public:
    Select() = default;
    // "SELECT <columns> FROM <from>".
    Select(const QString& columns, const QString& from);
    // "SELECT <columns> FROM (<inner>) <alias>" with the inner statement's bound values: a total
    // over narrow keys first, joined to wide columns afterwards.
    static Select over(const Select& inner, const QString& alias, const QString& columns);

    // Appends a join to the source: "LEFT JOIN ZLSPCLASS c ON c.ID = a.CLASSID".
    Select& join(const QString& clause);
    // Adds a condition (joined to the others by AND, each in parentheses when there are several)
    // and the values of its parameters. A blank condition adds nothing. A parameter already bound
    // to another value is refused with DbError (names compare without regard to case, as the
    // database layer binds them).
    Select& where(const QString& condition, const QVariantMap& params = {});
    // Adds one condition that holds when any of `conditions` holds (joined by OR). An empty list
    // adds nothing.
    Select& whereAny(const QStringList& conditions, const QVariantMap& params = {});
    // Adds a condition given in the form the search bar and the registers hand on:
    // " WHERE <condition>" (the keyword first; blanks around it do not matter). A blank clause
    // adds nothing; text that does not start with WHERE is refused with DbError.
    Select& whereClause(const QString& clause, const QVariantMap& params = {});
    // Binds values of parameters that the source uses (a derived table's own conditions), with
    // the same check as where().
    Select& bindValues(const QVariantMap& params);
    Select& groupBy(const QString& columns);
    // Replaces the order ("SPCODE ASC"); blank: none.
    Select& orderBy(const QString& order);

    const QString& columns() const { return m_columns; }
    QString from() const;
    const QStringList& conditions() const { return m_conditions; }
    const QString& order() const { return m_order; }
    const QVariantMap& params() const { return m_params; }
    bool isEmpty() const { return m_columns.isEmpty() || m_from.isEmpty(); }

    // The whole statement.
    QString sql() const;
    // The statement without its order (what a total needs).
    QString sqlWithoutOrder() const;
    // "SELECT COUNT(*), SUM(...), ... " over the rows this statement selects: the row count first,
    // then one sum per entry of `sumColumns` (positions in the select list, 0-based; the list has
    // `columnCount` columns). Bind params() to it. Throws DbError for a position out of range.
    QString totalsSql(int columnCount, const QVector<int>& sumColumns) const;

    // The same totals over a statement given as text, which is nested whole (order and all) as
    // a derived table; its columns are addressed by position, so repeated or unnamed columns do
    // no harm.
    static QString totalsOver(const QString& statement, int columnCount, const QVector<int>& sumColumns);
    // True for a column the database can sum (integers, decimals, floating point).
    static bool isSummable(const Column& column);

    // Another statement that gives this one's footer without reading its rows (from kept totals):
    // one row, its row count in column `count` and, for a position of this statement's select
    // list, the sum of that column in the named column of `footer`.
    Select& setFooter(const Select& footer, const QString& count, const QHash<int, QString>& sums);
    // The footer statement for the sums asked for ("row count, sum, ..." as totalsSql gives them,
    // with its own bound values), or none when there is no footer statement or it lacks one of
    // them (then totalsSql over the rows).
    std::optional<Select> footerSelect(const QVector<int>& sumColumns) const;

private:
    void bind(const QVariantMap& params);

    QString m_columns;
    QString m_from;
    QStringList m_joins;
    QStringList m_conditions;
    QString m_group;
    QString m_order;
    QVariantMap m_params;
    struct Footer;
    std::shared_ptr<const Footer> m_footer;
};

// A "contains" search: the escape clause to append after "col LIKE :p", and the pattern to bind —
// "%" + the trimmed text with '\', '%' and '_' escaped + "%", so that the text matches literally.
inline const QString LikeEscapeClause = QStringLiteral(" ESCAPE '\\'");
QString containsPattern(const QString& text);

// The longest text a search can find: the widest text column of an account set holds 3000 bytes
// (VARCHAR(1000) in UNICODE_FSS), so a longer (trimmed) key is in no row, and a search for it
// should match nothing rather than run.
inline constexpr int MaxSearchTextLength = 3000;
bool searchable(const QString& text);
// A bound search text as the right-hand side of LIKE or "=": ":name" cast to a type wide enough
// for any searchable key and its escaped pattern. Left alone, the parameter takes the column's
// own type, and a key longer than the column fails with a truncation error instead of matching
// nothing.
QString searchParam(const QString& name);
// Searches that ignore the case of letters (codes, barcodes, names and pinyin initials typed in
// either case; the stored text stays as it was typed): "UPPER(column) LIKE UPPER(<searchParam>)
// ESCAPE '\'" for a pattern of containsPattern, and "UPPER(column) = UPPER(<searchParam>)" for a
// whole value. The engine upper-cases both sides alike; no plain index on the column serves them.
QString caselessLike(const QString& column, const QString& param);
QString caselessEquals(const QString& column, const QString& param);

} // namespace cl::db
