#pragma once
// Data initialisation: empties chosen tables of the account set, all in one unit of work, so that
// either every chosen table is empty afterwards or nothing changed. The header and line tables of
// a kind of bill are always emptied together (lines without their header, or a header without
// its lines, would be left otherwise). The operation log names the tables, inside the same unit.
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace cl {

class Tdm;

struct InitTable {
    QString table;
    QString description;
};

namespace datainit {

// The tables the initialisation window lists, in its order.
const QVector<InitTable>& tables();
// The business data: bills of every kind with their lines, and the stock.
QStringList businessTables();
// `chosen` (names as listed, compared without regard to case) completed with the other table of
// each chosen bill kind, in list order; names that are not listed are dropped.
QStringList withBillPartners(const QStringList& chosen);
// The description of a listed table (empty for another name).
QString descriptionOf(const QString& table);

struct Outcome {
    bool ok = false;
    QStringList cleared; // tables emptied (all of them, or none when !ok)
    QString failedTable; // the table whose statement failed
    QString error;       // the database's message
};

// Empties the tables (completed by withBillPartners) in one unit of work and writes the log entry
// "执行了数据初始化清除操作" with the table names inside it. A failure rolls everything back.
// `before` runs before each table's statement (tests use it to stop midway).
Outcome clearTables(Tdm& dm, const QStringList& chosen,
                    const std::function<void(const QString& table)>& before = {});

} // namespace datainit
} // namespace cl
