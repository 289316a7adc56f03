#pragma once
// The rows a page statement selects from, its columns addressed by name. Either a derived table
// (`alias.NAME`), or a source whose named columns are expressions over tables joined at the same
// level (the grouped day totals beside their key texts): the engine looks rows up by index only
// through expressions it can see at the level of the join, not through a derived table nested
// over one that groups a hash join.
#include "data/driver/SelectQuery.h"

#include <QHash>
#include <QString>
#include <QVariantMap>

namespace cl::queries {

class RowSource {
public:
    // `inner` nested as the derived table `alias`.
    static RowSource derived(const db::Select& inner, const QString& alias);
    // `from` (with its joins) and the values bound in it; a name in `named` stands for its
    // expression, any other for `alias.NAME`.
    RowSource(const QString& from, const QVariantMap& params, const QString& alias,
              const QHash<QString, QString>& named);

    // The expression of column `name`.
    QString operator[](const QString& name) const;
    // "SELECT <columns> FROM <source>" with the source's bound values; add joins and conditions to it.
    db::Select select(const QString& columns) const;

private:
    QString m_from;
    QVariantMap m_params;
    QString m_alias;
    QHash<QString, QString> m_named;
};

} // namespace cl::queries
