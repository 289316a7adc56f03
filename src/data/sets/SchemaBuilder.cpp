/*
 * Builds new template and catalogue database files from the SQL scripts in the :/db resources, or
 * upgrades existing ones. buildDatabase creates the database under a temporary name, runs each
 * script's statements, calls fill and renames the file only when all of it succeeded, so a partly
 * built file never appears under the real name. ensureDataFiles chooses build or upgrade for each
 * of the two files.
 */
#include "data/sets/SchemaBuilder.h"

#include "data/sets/DefaultReports.h"
#include "data/sets/SchemaChanges.h"

#include "data/driver/FbDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace cl {

// Blank and "--" lines are skipped. Without endLine a statement ends at a line ending in ';',
// which is chopped; with endLine a line equal to it ends the statement. "CREATE TABLE A (X INT);"
// and "INSERT INTO A VALUES (1);" on two lines give two statements.
QStringList splitSqlScript(const QString& script, const QString& endLine) {
    QStringList statements;
    QString current;
    const QStringList lines = script.split('\n');
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--"))) continue;
        if (!endLine.isEmpty()) {
            if (line != endLine) {
                // raw keeps the line's indentation inside the statement.
                current += raw + '\n';
            } else if (!current.trimmed().isEmpty()) {
                statements << current.trimmed();
                current.clear();
            }
            continue;
        }
        current += raw;
        current += '\n';
        // Only a ';' at the end of a line ends a statement; one inside a line does not split.
        if (line.endsWith(';')) {
            QString stmt = current.trimmed();
            stmt.chop(1);
            statements << stmt;
            current.clear();
        }
    }
    // A last statement without a terminator is still returned.
    if (!current.trimmed().isEmpty()) statements << current.trimmed();
    return statements;
}

namespace {

QString readResource(const QString& path) {
    QFile f(path);
    // Thrown inside buildDatabase's try, so the temporary file is removed.
    if (!f.open(QIODevice::ReadOnly)) throw db::DbError(QStringLiteral("缺少数据库脚本：") + path);
    return QString::fromUtf8(f.readAll());
}

QStringList scripts(const QString& pattern) {
    QStringList out;
    // Sorted by name, so scripts run in file name order.
    const QStringList names = QDir(":/db").entryList({pattern}, QDir::Files, QDir::Name);
    for (const QString& n : names)
        out << ":/db/" + n;
    return out;
}

bool isDml(const QString& stmt) {
    // Statements are trimmed, so the keyword starts at the first character.
    const QString head = stmt.left(7).toUpper();
    return head.startsWith(QLatin1String("INSERT")) || head.startsWith(QLatin1String("UPDATE")) ||
           head.startsWith(QLatin1String("DELETE"));
}

} // namespace

void buildDatabase(const QString& file, const QStringList& scriptPaths,
                   const std::function<void(db::Connection&)>& fill) {
    // Never overwrites an existing file.
    if (QFile::exists(file)) throw db::DbError(QStringLiteral("文件已存在：") + file);
    QDir().mkpath(QFileInfo(file).absolutePath());
    const QString temp = file + ".building";
    // Removes a temporary file left by an earlier failed build.
    QFile::remove(temp);
    try {
        db::Connection conn;
        db::ConnectParams p;
        p.database = temp;
        conn.create(p);
        for (const QString& path : scriptPaths) {
            const QStringList statements = splitSqlScript(readResource(path));
            // DDL commits statement by statement; seed rows go in one transaction, started after
            // the tables they fill exist.
            std::unique_ptr<db::Transaction> seed;
            for (const QString& stmt : statements) {
                if (!isDml(stmt)) {
                    // DDL first commits the open seed transaction, so those rows are in before the
                    // next DDL runs.
                    if (seed) seed->commit(), seed.reset();
                    conn.executeImmediate(stmt);
                    continue;
                }
                if (!seed) seed.reset(new db::Transaction(conn));
                db::Query q(conn, *seed);
                q.exec(stmt);
            }
            // Seed rows are committed at the end of each script.
            if (seed) seed->commit();
        }
        // fill runs on the complete schema, before the connection closes and the file is renamed.
        if (fill) fill(conn);
        conn.close();
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    // The rename happens only after the connection closed.
    if (!QFile::rename(temp, file)) {
        QFile::remove(temp);
        throw db::DbError(QStringLiteral("无法建立文件：") + file);
    }
}

void buildTemplate(const QString& file) {
    buildDatabase(file, scripts("template_*.sql"), [](db::Connection& conn) {
        seedAllDefaultReports(conn);
        schema::upgrade(conn, schema::Target::AccountSet); // the later changes, and every version recorded
    });
}
void buildCatalogue(const QString& file) {
    buildDatabase(file, scripts("catalogue*.sql"),
                  [](db::Connection& conn) { schema::upgrade(conn, schema::Target::Catalogue); });
}

void upgradeDataFile(const QString& file, schema::Target target) {
    db::Connection conn;
    db::ConnectParams p;
    p.database = file;
    // A failure to open propagates unchanged; only schema::Newer is translated below.
    conn.open(p);
    try {
        schema::upgrade(conn, target);
    } catch (const schema::Newer& e) {
        throw db::DbError(QStringLiteral("%1由较新版本的程序创建（数据库版本%2，本程序只支持到版本%3），请安装新版本的程序。")
                              .arg(QDir::toNativeSeparators(file))
                              .arg(e.version)
                              .arg(e.latest));
    }
}

QStringList ensureDataFiles(const ProgramDir& dir) {
    QStringList built;
    // Template first, then catalogue; only the files built, not the ones upgraded, are returned.
    if (!QFile::exists(dir.templateFile())) {
        buildTemplate(dir.templateFile());
        built << dir.templateFile();
    } else {
        upgradeDataFile(dir.templateFile(), schema::Target::AccountSet);
    }
    if (!QFile::exists(dir.catalogueFile())) {
        buildCatalogue(dir.catalogueFile());
        built << dir.catalogueFile();
    } else {
        upgradeDataFile(dir.catalogueFile(), schema::Target::Catalogue);
    }
    return built;
}

} // namespace cl
