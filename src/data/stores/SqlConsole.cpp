/*
 * Screens and runs SQL typed into the console. Each command first passes through checked, which
 * keeps its non-blank lines and refuses an empty text or one with named parameters. query and
 * update then refuse transaction statements and look for changes that would survive a rollback,
 * using a word scan of the statement and a list of stored routines read from the system tables.
 * query runs only a prepared SELECT inside a read-only transaction; update runs the statement in a
 * unit of work, asks the caller before committing, and writes the log entry inside that same unit.
 */
#include "data/stores/SqlConsole.h"

#include "data/UnitDm.h"

#include <QFile>
#include <QStringDecoder>

namespace cl {

namespace {
// The length that logText cuts the operation-log text to.
constexpr int LogColumnLength = 500;

// The words of a statement: unquoted ones in upper case, quoted names as written; strings and
// comments left out.
QStringList wordsOf(const QString& sql) {
    QStringList words;
    const int n = int(sql.size());
    for (int i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // 'it''s' and "A""B": a doubled quote stays inside. A quoted name is a word as it
            // is written; a string is no word at all.
            QString inner;
            for (++i; i < n; ++i) {
                if (sql[i] == c) {
                    if (i + 1 < n && sql[i + 1] == c)
                        ++i;
                    else
                        break;
                }
                inner += sql[i];
            }
            // Steps past the closing quote; for an unclosed quote i becomes n + 1, which also ends
            // the outer loop.
            ++i;
            if (c == QLatin1Char('"')) words << inner;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            // A line comment is skipped up to the line break, which the next round then steps
            // over.
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            // An unclosed block comment swallows the rest of the text.
            i = end < 0 ? n : end + 2;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            const int from = i;
            // A word starts with a letter or underscore and may continue with digits, underscores
            // and dollar signs, so RDB$DB_KEY is a single word.
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('_') || sql[i] == QLatin1Char('$')))
                ++i;
            words << sql.mid(from, i - from).toUpper();
        } else {
            // Digits, operators and white space outside words are stepped over one character at a
            // time.
            ++i;
        }
    }
    return words;
}

bool hasSequence(const QStringList& words, std::initializer_list<const char*> seq) {
    const int len = int(seq.size());
    // Looks for seq as consecutive words: {"NEXT","VALUE","FOR"} is found in NEXT VALUE FOR G at i
    // = 0; a seq longer than words is never found.
    for (int i = 0; i + len <= words.size(); ++i) {
        int k = 0;
        for (const char* w : seq) {
            if (words[i + k] != QLatin1String(w)) break;
            ++k;
        }
        if (k == len) return true;
    }
    return false;
}
} // namespace

SqlConsole::SqlConsole(Tdm& dm) : m_dm(dm) {}

QString SqlConsole::statementText(const QString& typed) {
    QStringList kept;
    for (const QString& line : typed.split(QLatin1Char('\n'))) {
        QString l = line;
        // Drops the carriage return of a CRLF break so the kept lines are joined with plain line
        // breaks.
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
        if (!l.trimmed().isEmpty()) kept.append(l);
    }
    return kept.join(QLatin1Char('\n')).trimmed();
}

QStringList SqlConsole::parameterNames(const QString& statement) {
    QStringList names;
    // Repeated names are dropped, keeping the order of first occurrence.
    for (const QString& n : db::parseNamedParameters(statement).names)
        if (!names.contains(n)) names.append(n);
    return names;
}

QString SqlConsole::checked(const QString& typed) const {
    const QString sql = statementText(typed);
    if (sql.isEmpty()) throw SqlConsoleRefusal(QStringLiteral("SQL命令不能为空。"));
    const QStringList names = parameterNames(sql);
    // The names are joined with "、:" so that, after the message's leading colon, each one reads as
    // a parameter, e.g. :A、:B.
    if (!names.isEmpty())
        throw SqlConsoleRefusal(
            QStringLiteral("命令中含有参数 :%1，控制台不能为参数赋值，请改为直接写入数值。")
                .arg(names.join(QStringLiteral("、:"))));
    return sql;
}

QString SqlConsole::transactionStatement(const QString& statement) {
    const QStringList words = wordsOf(statement);
    // Works on words, so a leading comment or string cannot hide a COMMIT; only the first word is
    // tested, plus the second for SET TRANSACTION.
    if (words.isEmpty()) return {};
    const QString first = words.first();
    if (first == QLatin1String("COMMIT") || first == QLatin1String("ROLLBACK") ||
        first == QLatin1String("SAVEPOINT") || first == QLatin1String("RELEASE"))
        return first;
    if (first == QLatin1String("SET") && words.size() > 1 && words[1] == QLatin1String("TRANSACTION"))
        return QStringLiteral("SET TRANSACTION");
    return {};
}

QStringList SqlConsole::selfCommittingRoutines() {
    QStringList names;
    db::Transaction tr(m_dm.conn(), db::Transaction::ReadOnly);
    db::Query q(m_dm.conn(), tr);
    // Source text is matched with CONTAINING; a trigger contributes its table's name, so a
    // statement naming that table is caught.
    q.exec(QStringLiteral(
        "SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_SOURCE CONTAINING 'AUTONOMOUS' "
        "OR RDB$PROCEDURE_SOURCE CONTAINING 'EXTERNAL' "
        "UNION SELECT TRIM(RDB$FUNCTION_NAME) FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_SOURCE CONTAINING "
        "'AUTONOMOUS' OR RDB$FUNCTION_SOURCE CONTAINING 'EXTERNAL' "
        "UNION SELECT TRIM(RDB$RELATION_NAME) FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME IS NOT NULL AND "
        "(RDB$TRIGGER_SOURCE CONTAINING 'AUTONOMOUS' OR RDB$TRIGGER_SOURCE CONTAINING 'EXTERNAL')"));
    while (q.next())
        names << q.value(0).toString().toUpper();
    q.close();
    tr.commit();
    return names;
}

QString SqlConsole::selfCommitReason(const QString& statement) {
    const QStringList words = wordsOf(statement);
    // The checks on the statement's own words come first; the system tables are read only when
    // none of them match.
    if (words.contains(QLatin1String("AUTONOMOUS")))
        return QStringLiteral("命令中含有自治事务（AUTONOMOUS TRANSACTION），其中的更改在执行时就已提交，不能撤销。");
    if (hasSequence(words, {"ON", "EXTERNAL"}))
        return QStringLiteral("命令通过外部连接（ON EXTERNAL DATA SOURCE）执行，其中的更改在执行时就已提交，不能撤销。");
    if (words.contains(QLatin1String("GEN_ID")) || hasSequence(words, {"NEXT", "VALUE", "FOR"}) ||
        hasSequence(words, {"SET", "GENERATOR"}) || hasSequence(words, {"ALTER", "SEQUENCE"}) ||
        hasSequence(words, {"ALTER", "GENERATOR"}))
        return QStringLiteral("命令会改变序列（生成器）的值，序列的更改不随事务撤销。");
    // The routine list is queried again on every call.
    for (const QString& name : selfCommittingRoutines())
        if (words.contains(name))
            return QStringLiteral("命令会执行“%1”，其中含有自治事务或外部连接，那部分更改在执行时就已提交，不能撤销。")
                .arg(name);
    return {};
}

db::RowSet SqlConsole::query(const QString& typed) {
    const QString sql = checked(typed);
    // Refusals happen before any transaction is started.
    if (!transactionStatement(sql).isEmpty())
        throw SqlConsoleRefusal(QStringLiteral("查询命令只能执行查询语句，修改数据请选择“更新命令”。"));
    const QString reason = selfCommitReason(sql);
    if (!reason.isEmpty())
        throw SqlConsoleRefusal(reason + QStringLiteral("查询命令不执行这样的语句。"));
    db::Transaction tr(m_dm.conn(), db::Transaction::ReadOnly);
    db::Query q(m_dm.conn(), tr);
    q.prepare(sql);
    // isSelect is read from the prepared statement, so a statement that is not a query is refused
    // before exec runs.
    if (!q.isSelect())
        throw SqlConsoleRefusal(QStringLiteral("查询命令只能执行查询语句，修改数据请选择“更新命令”。"));
    q.exec();
    db::RowSet rows = q.fetchAll();
    q.close();
    tr.commit();
    return rows;
}

SqlConsole::UpdateResult SqlConsole::update(const QString& typed, const std::function<bool(int)>& confirm,
                                            const std::function<bool(const QString&)>& confirmSelfCommit) {
    const QString sql = checked(typed);
    const QString control = transactionStatement(sql);
    if (!control.isEmpty())
        throw SqlConsoleRefusal(QStringLiteral("控制台不执行事务语句 %1：每条更新命令都在自己的事务中执行，"
                                               "执行后由您确认提交或撤销。")
                                    .arg(control));
    UpdateResult result;
    const QString reason = selfCommitReason(sql);
    // With no confirmSelfCommit, or when it answers false, nothing runs and result.ran stays
    // false.
    if (!reason.isEmpty() && (!confirmSelfCommit || !confirmSelfCommit(reason))) return result;
    result.ran = true;
    db::UnitOfWork work(m_dm.conn());
    {
        // The query is closed in its own scope before the unit of work is committed or rolled
        // back.
        db::Query q(m_dm.conn());
        q.prepare(sql);
        result.rows = q.exec();
        q.close();
    }
    // confirm is asked only for statements with no self-commit reason; the others were already
    // agreed to and go straight to commit.
    if (reason.isEmpty() && (!confirm || !confirm(result.rows))) {
        work.rollback();
        return result;
    }
    // The log entry is written before commit, inside the same unit, so a declined or failed update
    // leaves no entry.
    m_dm.WriteLog(logText(sql));
    work.commit();
    result.committed = true;
    return result;
}

bool SqlConsole::loadScript(const QString& path, QString* text, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("无法打开文件：") + path;
        return false;
    }
    QByteArray bytes = f.readAll();
    // A UTF-8 byte-order mark is removed before decoding, so it never reaches the text.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString decoded = utf8.decode(bytes);
    // Any invalid UTF-8 sequence makes the whole file decode again as GBK.
    if (utf8.hasError()) {
        QStringDecoder gbk("GBK", QStringConverter::Flag::Stateless);
        // gbk.isValid is false when the GBK codec is not available, and that case is reported like
        // a decoding error.
        decoded = gbk.isValid() ? QString(gbk.decode(bytes)) : QString();
        if (!gbk.isValid() || gbk.hasError()) {
            if (error) *error = QStringLiteral("文件不是UTF-8或GBK编码的文本：") + path;
            return false;
        }
    }
    // Both text and error may be null; each is written only when given.
    if (text) *text = decoded;
    return true;
}

QString SqlConsole::logText(const QString& statement) {
    QString text = QStringLiteral("执行了SQL更新命令：") + statement.simplified();
    // simplified first collapses runs of white space into single spaces; a longer result is cut to
    // 497 characters plus "...", exactly LogColumnLength.
    if (text.size() > LogColumnLength) text = text.left(LogColumnLength - 3) + QStringLiteral("...");
    return text;
}

} // namespace cl
