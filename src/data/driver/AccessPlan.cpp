/*
 * Runs a statement, keeps it open after the first fetch, and finds it among this attachment's
 * monitored statements to return the plan the server explained.
 */
#include "data/driver/AccessPlan.h"

#include "data/driver/FbDatabase.h"

namespace cl::db {

QString accessPlan(Connection& conn, const QString& sql, const QVariantMap& params) {
    Query q(conn);
    q.exec(sql, params);
    // The statement must still be open when MON$STATEMENTS is read, so q.close comes only
    // afterwards.
    q.next();
    // The monitoring tables show the statement as the server received it: positional.
    const QString positional = parseNamedParameters(sql).sql.trimmed();
    QString plan;
    const RowSet st = Query::select(conn, QStringLiteral("SELECT MON$SQL_TEXT, MON$EXPLAINED_PLAN FROM "
                                                         "MON$STATEMENTS WHERE MON$ATTACHMENT_ID = "
                                                         "CURRENT_CONNECTION"));
    for (const auto& row : st.rows)
        if (row[0].toString().trimmed() == positional) plan = row[1].toString().trimmed();
    q.close();
    return plan.isEmpty() ? QStringLiteral("(not reported)") : plan;
}

} // namespace cl::db
