/*
 * Creates a Firebird user and grants it rights by building statement text, since these statements
 * take no parameters. Every public function checks the name against isAcceptableName and throws
 * DbError on refusal before any statement is built, so the user name goes in unquoted. Object
 * names read from the system tables are double-quoted instead. grantAccountSet reads all four
 * kinds of objects first, then runs the collected grants one after another.
 */
#include "data/sets/DbUser.h"

#include <QRegularExpression>

namespace cl::dbuser {

namespace {

// Doubles embedded quotes, then wraps: a"b becomes "a""b", keeping the stored spelling, case
// included.
QString quoteIdentifier(QString name) {
    name.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The user objects of one kind, from the system tables.
QStringList userObjects(db::Connection& conn, const QString& sql) {
    // Takes the first column of each row, trimmed because the system tables keep names in
    // blank-padded CHAR columns.
    QStringList names;
    const db::RowSet rs = db::Query::select(conn, sql);
    for (const auto& row : rs.rows)
        names << row[0].toString().trimmed();
    return names;
}

} // namespace

bool isAcceptableName(const QString& name) {
    // A letter plus at most 30 more characters gives at most 31; "9ABC" and "sysdba" are both
    // refused.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,30}$"));
    return plain.match(name).hasMatch() && name.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) != 0;
}

void createOrAlterUser(db::Connection& conn, const QString& name, const QString& password) {
    if (!isAcceptableName(name)) throw db::DbError(QStringLiteral("数据库用户名不合法：") + name);
    // Only emptiness is checked here; quoteLiteral makes the password one literal whatever it
    // contains.
    if (password.isEmpty()) throw db::DbError(QStringLiteral("数据库用户的密码不能为空。"));
    // User management takes no parameters: the password goes in as one quoted literal.
    conn.executeImmediate(QStringLiteral("CREATE OR ALTER USER %1 PASSWORD %2 USING PLUGIN Srp")
                              .arg(name, db::quoteLiteral(password)));
}

void grantCatalogueRead(db::Connection& conn, const QString& name) {
    if (!isAcceptableName(name)) throw db::DbError(QStringLiteral("数据库用户名不合法：") + name);
    // The name is unquoted, so the server takes it in upper case, like the user created above.
    conn.executeImmediate(QStringLiteral("GRANT SELECT ON MUTILDBTABLE TO USER %1").arg(name));
}

int grantAccountSet(db::Connection& conn, const QString& name) {
    if (!isAcceptableName(name)) throw db::DbError(QStringLiteral("数据库用户名不合法：") + name);
    QStringList statements;
    // A NULL system flag counts as a user object through COALESCE.
    for (const QString& t : userObjects(conn, QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS "
                                                              "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")))
        statements << QStringLiteral("GRANT ALL ON %1 TO USER %2").arg(quoteIdentifier(t), name);
    for (const QString& g : userObjects(conn, QStringLiteral("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS "
                                                              "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")))
        statements << QStringLiteral("GRANT USAGE ON GENERATOR %1 TO USER %2").arg(quoteIdentifier(g), name);
    for (const QString& p : userObjects(conn, QStringLiteral("SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES "
                                                              "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")))
        statements << QStringLiteral("GRANT EXECUTE ON PROCEDURE %1 TO USER %2").arg(quoteIdentifier(p), name);
    // Functions inside packages are left out of the function grants.
    for (const QString& f : userObjects(conn, QStringLiteral("SELECT RDB$FUNCTION_NAME FROM RDB$FUNCTIONS "
                                                              "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                                              "AND RDB$PACKAGE_NAME IS NULL")))
        statements << QStringLiteral("GRANT EXECUTE ON FUNCTION %1 TO USER %2").arg(quoteIdentifier(f), name);
    for (const QString& s : statements)
        conn.executeImmediate(s);
    // The count of statements built; each ran, since a failing one throws before this return.
    return int(statements.size());
}

} // namespace cl::dbuser
