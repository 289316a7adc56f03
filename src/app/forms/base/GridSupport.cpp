#include "app/forms/base/GridSupport.h"

#include "core/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <functional>
#include <memory>

namespace cl {

namespace {

const QString kSection = QStringLiteral("DBGridParams");
constexpr int kMaxWidth = 800; // wider columns are taken as damaged layouts

// One key stem per column: the field name, "#2", "#3", ... for repeats (a join may return the
// same name twice).
QStringList columnKeys(const DataGrid* grid) {
    QStringList keys;
    QHash<QString, int> seen;
    for (int c = 0; c < grid->dataModel()->columnCount(); ++c) {
        const QString field = grid->fieldName(c).trimmed();
        const int n = ++seen[field.toUpper()];
        keys << (n == 1 ? field : field + QLatin1Char('#') + QString::number(n));
    }
    return keys;
}

void allColumnsDefaultWidth(DataGrid* grid) {
    for (int c = 0; c < grid->dataModel()->columnCount(); ++c)
        grid->setColumnLayout(c, grid->widthWithSample(c, DataGrid::DefaultColumnWidth),
                              grid->isColumnVisible(c));
}

// Firebird's type codes of the date and time columns (SQL_TIMESTAMP, SQL_TYPE_TIME, SQL_TYPE_DATE).
constexpr int kSqlTimestamp = 510;
constexpr int kSqlTime = 560;
constexpr int kSqlDate = 570;

// Text columns that hold a date and time as "yyyy-MM-dd hh:mm:ss".
bool isDateTimeText(const QString& field) {
    static const QStringList names{QStringLiteral("INPUTDATE"), QStringLiteral("LASTDATE")};
    return names.contains(field.trimmed(), Qt::CaseInsensitive);
}

// Gives the grid the sample widths of the statement's columns whose values have a known width.
void applyColumnSamples(DataGrid* grid, const QVector<db::Column>& columns) {
    for (const db::Column& c : columns) {
        const QString sample = columnSampleOf(c);
        if (!sample.isEmpty()) grid->setColumnSample(c.name.trimmed(), sample);
    }
}

} // namespace

QString GridLayoutFile(Tdm& dm, const QString& layoutName) {
    const QString name = layoutName.trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return {};
    return dm.programDir().gridDbDir() + name + QStringLiteral(".db");
}

bool SaveDBGridCol(Tdm& dm, const QString& layoutName, DataGrid* grid) {
    if (!grid || !grid->isOpen()) return false;
    const QString path = GridLayoutFile(dm, layoutName);
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    const QStringList keys = columnKeys(grid);

    IniFile ini(path);
    ini.beginUpdate();
    QStringList written;
    for (int c = 0; c < keys.size(); ++c) {
        ini.writeInt(kSection, keys[c] + QStringLiteral(".Index"), grid->visualPosition(c));
        ini.writeInt(kSection, keys[c] + QStringLiteral(".Width"), grid->layoutWidth(c));
        ini.writeBool(kSection, keys[c] + QStringLiteral(".Visible"), grid->isColumnVisible(c));
        written << keys[c] + QStringLiteral(".Index") << keys[c] + QStringLiteral(".Width")
                << keys[c] + QStringLiteral(".Visible");
    }
    // The section describes the grid as it is now: entries of columns it no longer has go.
    for (const QString& k : ini.keys(kSection))
        if (!written.contains(k, Qt::CaseInsensitive)) ini.removeKey(kSection, k);
    return ini.endUpdate();
}

void GetDBGridCol(Tdm& dm, const QString& layoutName, DataGrid* grid) {
    if (!grid) return;
    const QString path = GridLayoutFile(dm, layoutName);
    if (!grid->isOpen() || path.isEmpty() || !QFileInfo(path).isFile()) {
        allColumnsDefaultWidth(grid);
        return;
    }
    const IniFile ini(path);
    const QStringList keys = columnKeys(grid);
    struct Placed {
        int column, position;
    };
    QVector<Placed> placed;
    for (int c = 0; c < keys.size(); ++c) {
        const QString stem = keys[c];
        if (!ini.contains(kSection, stem + QStringLiteral(".Width")) &&
            !ini.contains(kSection, stem + QStringLiteral(".Index")) &&
            !ini.contains(kSection, stem + QStringLiteral(".Visible")))
            continue; // a column the file does not know keeps its place and looks
        int width = ini.readInt(kSection, stem + QStringLiteral(".Width"), grid->layoutWidth(c));
        if (width < 1 || width > kMaxWidth) width = DataGrid::DefaultColumnWidth; // damaged layout
        const bool visible = ini.readBool(kSection, stem + QStringLiteral(".Visible"), true);
        grid->setColumnLayout(c, width, visible);
        const int position = ini.readInt(kSection, stem + QStringLiteral(".Index"), -1);
        if (position >= 0) placed.append({c, position});
    }

    // Columns from the file in their saved order, the others after them in their present order.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.position < b.position; });
    QVector<int> order;
    for (const Placed& p : placed)
        order << p.column;
    QVector<int> rest;
    for (int c = 0; c < keys.size(); ++c)
        if (!order.contains(c)) rest << c;
    std::sort(rest.begin(), rest.end(),
              [grid](int a, int b) { return grid->visualPosition(a) < grid->visualPosition(b); });
    order += rest;
    for (int i = 0; i < order.size(); ++i)
        grid->moveColumnTo(order[i], i);

    for (int c = 0; c < keys.size(); ++c) // columns the file did not set may be too wide as well
        if (grid->layoutWidth(c) > kMaxWidth)
            grid->setColumnLayout(c, DataGrid::DefaultColumnWidth, grid->isColumnVisible(c));
}

void applyFieldCaptions(Tdm& dm, DataGrid* grid, const CaptionFilter& filter) {
    if (!grid) return;
    try {
        dm.GetFieldInfo(filter, [grid](const QString& field, const QString& caption) {
            grid->setCaption(field, caption);
        });
    } catch (...) {
        // captions are cosmetic: the grid keeps the titles it has
    }
}

CaptionFilter captionFilterFor(const QString& table, const QString& flag) {
    CaptionFilter f;
    f.table = table.trimmed();
    f.flag = flag.trimmed();
    f.flagSet = !f.flag.isEmpty();
    return f;
}

void applyDisplayFormats(Tdm& dm, DataGrid* grid) {
    if (!grid) return;
    grid->dataModel()->setNumberFormats(dm.priceFormat(), dm.countFormat(), dm.moneyFormat());
}

QVector<GridColumn> gridColumnsOf(const QVector<db::Column>& columns) {
    QVector<GridColumn> result;
    result.reserve(columns.size());
    for (const db::Column& c : columns)
        result.append(GridColumn(c.name.trimmed()));
    return result;
}

QString columnSampleOf(const db::Column& column) {
    // A bill number: prefix, date and daily serial.
    if (column.name.trimmed().compare(QLatin1String("BILLCODE"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("RK.20261228-00008");
    if (isDateTimeText(column.name) || column.sqlType == kSqlTimestamp) return DataGrid::dateTimeSample();
    if (column.sqlType == kSqlDate) return DataGrid::dateSample();
    if (column.sqlType == kSqlTime) return DataGrid::timeSample();
    if (column.isDecimal() || DataGridModel::kindForField(column.name.trimmed()) != GridValueKind::Plain)
        return DataGrid::amountSample();
    return {};
}

void showRowSet(Tdm& dm, DataGrid* grid, db::RowSet rows) {
    applyColumnSamples(grid, rows.columns);
    applyDisplayFormats(dm, grid);
    grid->setRowSet(gridColumnsOf(rows.columns), std::move(rows.rows));
}

namespace {

// Builds the totals statement for the statement's columns: the row count, then the sums asked
// for, with the values to bind to it.
using TotalsStatement =
    std::function<std::pair<QString, QVariantMap>(int columnCount, const QVector<int>& sumColumns)>;

// The footers' totals of a statement read on demand: one COUNT/SUM statement on the same
// connection. Columns the database cannot sum (text, dates, Booleans) give null without being
// asked for.
DataGridModel::TotalsSource totalsSource(db::Connection& conn, const QVector<db::Column>& columns,
                                         TotalsStatement statement) {
    QVector<bool> summable;
    summable.reserve(columns.size());
    for (const db::Column& c : columns)
        summable << db::Select::isSummable(c);
    const int columnCount = int(columns.size());
    db::Connection* connection = &conn;
    return [connection, summable, columnCount,
            statement = std::move(statement)](const QVector<int>& sumColumns) {
        QVector<int> asked;
        for (int c : sumColumns)
            if (c >= 0 && c < summable.size() && summable[c]) asked << c;
        const auto [sql, values] = statement(columnCount, asked);
        db::Query q(*connection);
        q.exec(sql, values);
        QVector<QVariant> answer(sumColumns.size() + 1);
        if (q.next()) {
            answer[0] = q.value(0);
            for (int i = 0, a = 0; i < sumColumns.size(); ++i)
                if (a < asked.size() && asked[a] == sumColumns[i]) answer[i + 1] = q.value(1 + a++);
        }
        q.close();
        return answer;
    };
}

int loadStatement(Tdm& dm, DataGrid* grid, const QString& sql, const QVariantMap& params,
                  TotalsStatement totals) {
    auto query = std::make_shared<db::Query>(dm.conn());
    query->exec(sql, params);
    const QVector<GridColumn> columns = gridColumnsOf(query->columns());
    applyColumnSamples(grid, query->columns());

    if (!dm.fetchOnDemand()) {
        db::RowSet rows = query->fetchAll();
        query->close();
        const int n = int(rows.rows.size());
        applyDisplayFormats(dm, grid);
        grid->setRowSet(columns, std::move(rows.rows));
        return n;
    }

    const int page = dm.settings().pageCount > 0 ? dm.settings().pageCount : DataGridModel::DefaultBatchSize;
    QVector<DataGridModel::Row> first = query->fetchMore(page);
    const int n = int(first.size());
    DataGridModel::RowSource more;
    DataGridModel::TotalsSource sums;
    if (n < page || query->atEnd()) {
        query->close();
    } else {
        sums = totalsSource(dm.conn(), query->columns(), std::move(totals));
        // The cursor stays open (in its read-only transaction) until the last row is read.
        more = [query](int maxRows) {
            QVector<DataGridModel::Row> rows = query->fetchMore(maxRows);
            if (rows.size() < maxRows) query->close();
            return rows;
        };
    }
    applyDisplayFormats(dm, grid);
    grid->dataModel()->setBatchSize(page);
    grid->dataModel()->setRowSet(columns, std::move(first), std::move(more), std::move(sums));
    return n;
}

} // namespace

int loadQuery(Tdm& dm, DataGrid* grid, const db::Select& query) {
    return loadStatement(dm, grid, query.sql(), query.params(),
                         [query](int columnCount, const QVector<int>& sums) {
                             if (const std::optional<db::Select> footer = query.footerSelect(sums))
                                 return std::make_pair(footer->sql(), footer->params());
                             return std::make_pair(query.totalsSql(columnCount, sums), query.params());
                         });
}

int loadQuery(Tdm& dm, DataGrid* grid, const QString& sql, const QVariantMap& params) {
    return loadStatement(dm, grid, sql, params, [sql, params](int columnCount, const QVector<int>& sums) {
        return std::make_pair(db::Select::totalsOver(sql, columnCount, sums), params);
    });
}

} // namespace cl
