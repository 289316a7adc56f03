/*
 * Gives a page statement one FROM source together with its bound values, and resolves column names
 * to expressions, either a named expression or `alias.NAME`.
 */
#include "data/queries/RowSource.h"

namespace cl::queries {

RowSource RowSource::derived(const db::Select& inner, const QString& alias) {
    return RowSource(QLatin1Char('(') + inner.sql() + QStringLiteral(") ") + alias, inner.params(), alias,
                     {});
}

RowSource::RowSource(const QString& from, const QVariantMap& params, const QString& alias,
                     const QHash<QString, QString>& named)
    : m_from(from), m_params(params), m_alias(alias), m_named(named) {}

// A name missing from m_named falls back to the alias, so for example "SPCODE" gives "s.SPCODE".
QString RowSource::operator[](const QString& name) const {
    return m_named.value(name, m_alias + QLatin1Char('.') + name);
}

db::Select RowSource::select(const QString& columns) const {
    db::Select q(columns, m_from);
    q.bindValues(m_params);
    return q;
}

} // namespace cl::queries
