/*
 * Rewrites :name parameters into the positional ? markers the client library takes, keeping each
 * name upper-cased in order of appearance, and provides the quoting helper. A scan of the leading
 * words first decides whether the text is procedural code. A module definition is returned
 * untouched with no names. An EXECUTE BLOCK is rewritten only up to the AS of its body, so only
 * its input parameter list yields parameters.
 */
#include "data/driver/FbDatabase.h"

// Named parameters of the layer's statements and the one quoting function.
namespace cl::db {

namespace {

// Letters, digits, _ and $ continue a word or a parameter name once it has begun.
bool isIdentChar(QChar c) {
    return c.isLetterOrNumber() || c == '_' || c == '$';
}

// Upper-case words at the start of `sql`, skipping blanks and comments (at most `count`).
QStringList leadingWords(const QString& sql, int count) {
    QStringList words;
    const int n = sql.size();
    int i = 0;
    // Stops at the first character that starts neither a word, a comment nor a blank, so "CREATE("
    // yields only CREATE.
    while (i < n && words.size() < count) {
        if (sql[i].isSpace()) {
            ++i;
        } else if (sql.mid(i, 2) == QLatin1String("--")) {
            // An unterminated comment runs to the end of the text, which ends the scan.
            int j = sql.indexOf('\n', i);
            i = j < 0 ? n : j + 1;
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            int j = sql.indexOf(QLatin1String("*/"), i + 2);
            i = j < 0 ? n : j + 2;
        } else if (sql[i].isLetter()) {
            int j = i;
            while (j < n && isIdentChar(sql[j]))
                ++j;
            words << sql.mid(i, j - i).toUpper();
            i = j;
        } else {
            break;
        }
    }
    return words;
}

// Procedural code whose :names are its own variables: a module definition (nothing in it is a
// parameter), or an EXECUTE BLOCK (parameters only before the body's AS).
enum class Psql { None, Module, Block };

Psql psqlKind(const QString& sql) {
    // Four words cover the longest head checked: in "CREATE OR ALTER PROCEDURE", PROCEDURE is at
    // index 3.
    const QStringList w = leadingWords(sql, 4);
    if (w.size() >= 2 && w[0] == QLatin1String("EXECUTE") && w[1] == QLatin1String("BLOCK"))
        return Psql::Block;
    if (w.isEmpty() || !(w[0] == QLatin1String("CREATE") || w[0] == QLatin1String("ALTER") ||
                         w[0] == QLatin1String("RECREATE")))
        return Psql::None;
    static const QStringList modules{"PROCEDURE", "FUNCTION", "TRIGGER", "PACKAGE"};
    // Any word after the verb may name the module kind, so OR and ALTER in between do not matter;
    // "CREATE TABLE" gives None.
    for (int i = 1; i < w.size(); ++i)
        if (modules.contains(w[i])) return Psql::Module;
    return Psql::None;
}

} // namespace

ParsedSql parseNamedParameters(const QString& sql) {
    ParsedSql out;
    const Psql kind = psqlKind(sql);
    // Nothing in a module definition is a parameter, so the text goes back unchanged with an empty
    // name list.
    if (kind == Psql::Module) {
        out.sql = sql;
        return out;
    }
    out.sql.reserve(sql.size());
    const int n = sql.size();
    // Parenthesis depth, so that an AS inside the block's parameter list, as in EXECUTE BLOCK (x
    // INT = CAST(:a AS INT)) AS, is not taken for the AS that opens the body.
    int depth = 0;
    for (int i = 0; i < n;) {
        QChar c = sql[i];
        // Quoted strings and identifiers are copied whole, and a doubled quote stays inside them.
        // An unterminated one runs to the end of the text.
        if (c == '\'' || c == '"') {
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out.sql += sql.mid(i, j - i + 1);
            i = j + 1;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            int j = sql.indexOf('\n', i);
            if (j < 0) j = n;
            out.sql += sql.mid(i, j - i);
            i = j;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            int j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out.sql += sql.mid(i, j - i);
            i = j;
        } else if (c == ':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == '_')) {
            int j = i + 1;
            while (j < n && isIdentChar(sql[j]))
                ++j;
            out.names << sql.mid(i + 1, j - i - 1).toUpper();
            out.sql += '?';
            i = j;
        } else if (c.isLetter() || c == '_') {
            // Words are consumed whole, so AS matches only as a separate word and not inside one
            // such as ALIAS.
            int j = i;
            while (j < n && isIdentChar(sql[j]))
                ++j;
            const QString word = sql.mid(i, j - i);
            if (kind == Psql::Block && depth == 0 &&
                word.compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0) {
                out.sql += sql.mid(i); // the block's body: its :names are its variables
                return out;
            }
            out.sql += word;
            i = j;
        } else {
            if (c == '(') ++depth;
            if (c == ')') --depth;
            out.sql += c;
            ++i;
        }
    }
    return out;
}

// Doubles each single quote and wraps the result, so it's becomes 'it''s'.
QString quoteLiteral(const QString& value) {
    QString v = value;
    v.replace('\'', QLatin1String("''"));
    return '\'' + v + '\'';
}

} // namespace cl::db
