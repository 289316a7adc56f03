/*
 * Carries out SQL console commands on the connection held by the Tdm. checked normalises the typed
 * text through statementText. It refuses empty or parameterised commands before query or update
 * touches the database. query runs inside a read-only Transaction. update runs inside a UnitOfWork
 * that the caller's confirm callback decides to commit or roll back, and writes the log entry
 * before committing. loadScript and logText are static helpers that decode a script file and shape
 * the log entry.
 */
#include "data/SqlConsole.h"

#include "data/UnitDm.h"

#include <QFile>
#include <QStringDecoder>

namespace cl {

namespace {
// logText cuts entries to this length, the size of the operation-log column.
constexpr int LogColumnLength = 500;
}

SqlConsole::SqlConsole(Tdm& dm) : m_dm(dm) {}

QString SqlConsole::statementText(const QString& typed) {
    QStringList kept;
    for (const QString& line : typed.split(QLatin1Char('\n'))) {
        QString l = line;
        // Drops a carriage return so CRLF line ends leave no '\r' in the statement.
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
        if (!l.trimmed().isEmpty()) kept.append(l);
    }
    return kept.join(QLatin1Char('\n')).trimmed();
}

QStringList SqlConsole::parameterNames(const QString& statement) {
    QStringList names;
    for (const QString& n : db::parseNamedParameters(statement).names)
        if (!names.contains(n)) names.append(n);
    return names;
}

QString SqlConsole::checked(const QString& typed) const {
    const QString sql = statementText(typed);
    if (sql.isEmpty()) throw SqlConsoleRefusal(QStringLiteral("SQL命令不能为空。"));
    const QStringList names = parameterNames(sql);
    // Joins the names so the message lists each one, e.g. ["A","B"] becomes ":A、:B".
    if (!names.isEmpty())
        throw SqlConsoleRefusal(
            QStringLiteral("命令中含有参数 :%1，控制台不能为参数赋值，请改为直接写入数值。")
                .arg(names.join(QStringLiteral("、:"))));
    return sql;
}

db::RowSet SqlConsole::query(const QString& typed) {
    const QString sql = checked(typed);
    db::Transaction tr(m_dm.conn(), db::Transaction::ReadOnly);
    db::Query q(m_dm.conn(), tr);
    q.prepare(sql);
    // Tested after prepare, so a non-query statement is refused without ever being executed.
    if (!q.isSelect())
        throw SqlConsoleRefusal(QStringLiteral("查询命令只能执行查询语句，修改数据请选择“更新命令”。"));
    q.exec();
    // All rows are fetched before close; committing the read-only transaction then ends it.
    db::RowSet rows = q.fetchAll();
    q.close();
    tr.commit();
    return rows;
}

SqlConsole::UpdateResult SqlConsole::update(const QString& typed, const std::function<bool(int)>& confirm) {
    const QString sql = checked(typed);
    UpdateResult result;
    db::UnitOfWork work(m_dm.conn());
    {
        // The inner scope destroys the query before the unit of work is rolled back or committed.
        db::Query q(m_dm.conn());
        q.prepare(sql);
        result.rows = q.exec();
        q.close();
    }
    // A missing callback counts as declining; the result still reports the rows with committed
    // false.
    if (!confirm || !confirm(result.rows)) {
        work.rollback();
        return result;
    }
    // The log entry is written before commit, so it commits together with the change.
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
    // Removes the UTF-8 byte-order mark so the text does not begin with U+FEFF.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString decoded = utf8.decode(bytes);
    // Any invalid UTF-8 sequence in the whole buffer sends the same bytes to GBK.
    if (utf8.hasError()) {
        QStringDecoder gbk("GBK", QStringConverter::Flag::Stateless);
        // A decoder requested by name is invalid when this Qt build has no such codec; that case
        // also fails.
        decoded = gbk.isValid() ? QString(gbk.decode(bytes)) : QString();
        if (!gbk.isValid() || gbk.hasError()) {
            if (error) *error = QStringLiteral("文件不是UTF-8或GBK编码的文本：") + path;
            return false;
        }
    }
    if (text) *text = decoded;
    return true;
}

QString SqlConsole::logText(const QString& statement) {
    QString text = QStringLiteral("执行了SQL更新命令：") + statement.simplified();
    // simplified folds line breaks into single spaces; a 600-character text keeps 497 characters
    // plus "...", exactly 500.
    if (text.size() > LogColumnLength) text = text.left(LogColumnLength - 3) + QStringLiteral("...");
    return text;
}

} // namespace cl
