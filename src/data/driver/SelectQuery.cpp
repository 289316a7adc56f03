/*
 * Builds SELECT statements piece by piece and keeps their named parameters together. Columns, FROM
 * with joins, AND-ed conditions, GROUP BY and ORDER BY are stored separately and assembled only in
 * sql(), so clauses can be added in any order. over() wraps a statement as a derived table.
 * totalsOver and the footer build count-and-sum queries on top of a statement. The free functions
 * build escaped, case-insensitive LIKE and equality conditions for search text.
 */
#include "data/driver/SelectQuery.h"

#include <ibase.h>

namespace cl::db {

namespace {

// A single part is returned bare. With several parts, each is parenthesised so that operators
// inside one part cannot regroup with the joint: "a OR b" and "c" give (a OR b) AND (c).
QString parenthesized(const QStringList& parts, const QString& joint) {
    if (parts.size() == 1) return parts.first();
    QStringList out;
    out.reserve(parts.size());
    for (const QString& p : parts)
        out << QLatin1Char('(') + p + QLatin1Char(')');
    return out.join(joint);
}

} // namespace

Select::Select(const QString& columns, const QString& from)
    : m_columns(columns.trimmed()), m_from(from.trimmed()) {}

Select Select::over(const Select& inner, const QString& alias, const QString& columns) {
    // The inner statement keeps its ORDER BY inside the derived table, and its parameters are
    // copied to the outer statement so that one binding set serves both.
    Select outer(columns, QLatin1Char('(') + inner.sql() + QStringLiteral(") ") + alias.trimmed());
    outer.bind(inner.params());
    return outer;
}

Select& Select::join(const QString& clause) {
    if (!clause.trimmed().isEmpty()) m_joins << clause.trimmed();
    return *this;
}

// Names compare case-insensitively. Rebinding a name to an equal value is ignored, a different
// value throws DbError, and a new name keeps the spelling it was given with.
void Select::bind(const QVariantMap& params) {
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        bool bound = false;
        for (auto have = m_params.cbegin(); have != m_params.cend(); ++have) {
            if (have.key().compare(it.key(), Qt::CaseInsensitive) != 0) continue;
            if (have.value() != it.value())
                throw DbError(QStringLiteral("参数 :%1 已绑定了另一个值。").arg(it.key()));
            bound = true;
        }
        if (!bound) m_params.insert(it.key(), it.value());
    }
}

Select& Select::where(const QString& condition, const QVariantMap& params) {
    const QString c = condition.trimmed();
    if (c.isEmpty()) return *this;
    bind(params);
    m_conditions << c;
    return *this;
}

Select& Select::whereAny(const QStringList& conditions, const QVariantMap& params) {
    QStringList parts;
    for (const QString& c : conditions)
        if (!c.trimmed().isEmpty()) parts << c.trimmed();
    if (parts.isEmpty()) return *this;
    return where(parenthesized(parts, QStringLiteral(" OR ")), params);
}

Select& Select::whereClause(const QString& clause, const QVariantMap& params) {
    const QString text = clause.trimmed();
    if (text.isEmpty()) return *this;
    static const QLatin1String keyword("WHERE");
    // Requires WHERE followed by whitespace or '(' and then a non-empty condition: "WHERE(x=1)"
    // passes, while "WHEREX" and a bare "WHERE" throw.
    const bool startsWithKeyword = text.startsWith(keyword, Qt::CaseInsensitive) &&
                                   text.size() > keyword.size() &&
                                   (text.at(keyword.size()).isSpace() || text.at(keyword.size()) == '(');
    const QString condition = startsWithKeyword ? text.mid(keyword.size()).trimmed() : QString();
    if (condition.isEmpty()) throw DbError(QStringLiteral("查询条件无效：") + text);
    return where(condition, params);
}

Select& Select::bindValues(const QVariantMap& params) {
    bind(params);
    return *this;
}

Select& Select::groupBy(const QString& columns) {
    m_group = columns.trimmed();
    return *this;
}

Select& Select::orderBy(const QString& order) {
    m_order = order.trimmed();
    return *this;
}

QString Select::from() const {
    QStringList parts{m_from};
    parts += m_joins;
    return parts.join(QLatin1Char(' '));
}

// Kept separate from sql() so totals can wrap the statement without its ORDER BY.
QString Select::sqlWithoutOrder() const {
    QString s = QStringLiteral("SELECT ") + m_columns + QStringLiteral(" FROM ") + from();
    if (!m_conditions.isEmpty())
        s += QStringLiteral(" WHERE ") + parenthesized(m_conditions, QStringLiteral(" AND "));
    if (!m_group.isEmpty()) s += QStringLiteral(" GROUP BY ") + m_group;
    return s;
}

QString Select::sql() const {
    QString s = sqlWithoutOrder();
    if (!m_order.isEmpty()) s += QStringLiteral(" ORDER BY ") + m_order;
    return s;
}

QString Select::totalsSql(int columnCount, const QVector<int>& sumColumns) const {
    return totalsOver(sqlWithoutOrder(), columnCount, sumColumns);
}

// Renames the statement's columns C1..Cn through a derived-table column list, then selects
// COUNT(*) and one SUM per 0-based index in sumColumns. For example, columnCount 3 with sumColumns
// {2} yields SELECT COUNT(*), SUM(Q.C3) FROM (...) Q (C1, C2, C3).
QString Select::totalsOver(const QString& statement, int columnCount, const QVector<int>& sumColumns) {
    if (columnCount < 1) throw DbError(QStringLiteral("合计查询没有列。"));
    QStringList names, selected{QStringLiteral("COUNT(*)")};
    for (int c = 1; c <= columnCount; ++c)
        names << QStringLiteral("C%1").arg(c);
    for (int c : sumColumns) {
        if (c < 0 || c >= columnCount) throw DbError(QStringLiteral("合计列 %1 超出范围。").arg(c));
        selected << QStringLiteral("SUM(Q.C%1)").arg(c + 1);
    }
    return QStringLiteral("SELECT ") + selected.join(QStringLiteral(", ")) + QStringLiteral(" FROM (") +
           statement.trimmed() + QStringLiteral(") Q (") + names.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

struct Select::Footer {
    Select statement;
    QString count;
    QHash<int, QString> sums;
};

Select& Select::setFooter(const Select& footer, const QString& count, const QHash<int, QString>& sums) {
    // Held as a shared const, so copies of this Select share a single footer.
    m_footer = std::make_shared<const Footer>(Footer{footer, count, sums});
    return *this;
}

// Builds the totals from the stored footer query: the count first, then the sums in sumColumns
// order. Returns nullopt when no footer is set or any requested column has no sum expression.
std::optional<Select> Select::footerSelect(const QVector<int>& sumColumns) const {
    if (!m_footer) return std::nullopt;
    QStringList selected{QStringLiteral("F.") + m_footer->count};
    for (int c : sumColumns) {
        if (!m_footer->sums.contains(c)) return std::nullopt;
        selected << QStringLiteral("F.") + m_footer->sums.value(c);
    }
    return Select::over(m_footer->statement, QStringLiteral("F"), selected.join(QStringLiteral(", ")));
}

// Accepts only the numeric base types; scaled exact numerics use SQL_SHORT, SQL_LONG or SQL_INT64,
// so they qualify too.
bool Select::isSummable(const Column& column) {
    switch (column.sqlType) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return true;
    default:
        return false;
    }
}

// Escapes backslash, % and _ with a backslash and wraps the result in %: " 5%_a " becomes
// %5\%\_a%.
QString containsPattern(const QString& text) {
    const QString trimmed = text.trimmed();
    QString escaped;
    escaped.reserve(trimmed.size() + 2);
    for (const QChar c : trimmed) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// Longer trimmed text would not fit the VARCHAR length that searchParam casts to.
bool searchable(const QString& text) {
    return text.trimmed().size() <= MaxSearchTextLength;
}

QString searchParam(const QString& name) {
    // Twice the longest key (every character escaped) and the two '%', in characters.
    return QStringLiteral("CAST(:%1 AS VARCHAR(%2))").arg(name).arg(2 * MaxSearchTextLength + 2);
}

// Upper-casing both sides makes the match case-insensitive; the parameter goes through
// searchParam's fixed-length cast.
QString caselessLike(const QString& column, const QString& param) {
    return QStringLiteral("UPPER(%1) LIKE UPPER(%2)").arg(column, searchParam(param)) + LikeEscapeClause;
}

QString caselessEquals(const QString& column, const QString& param) {
    return QStringLiteral("UPPER(%1) = UPPER(%2)").arg(column, searchParam(param));
}

} // namespace cl::db
