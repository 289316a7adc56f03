// The pages over a whole year (2023) on the large account set: the in/out summary, the outbound
// line report, the outbound line counts by partner, by handler and by product, and the daily and
// monthly product sales. Each page's statement is run the way the page runs it (through the
// program's query layer, every value of every row read; the line report, which fetches on demand:
// its first screen and the footer totals beside it), and then, with the account set closed, the
// simplest correct statement of the same result through the Firebird `isql` tool, timed by isql
// itself (SET STATS: elapsed and processor time).
//
// The simplest correct statement joins headers and lines, sums per key and joins the texts to the
// sums (the straightforward form, without the pages' narrowing). isql reads the whole result: the
// statement is wrapped in a COUNT and a MAX of every column, so isql prints one row instead of
// padding every wide text column of every row to its declared width.
//
// The set is openLargeSet's (bills of 10 lines over 2022-2024, a third of them in 2023); by default
// the five-million-line set (generated once, several gigabytes: keep its cache outside the work
// tree with CHENGLAN_BENCH_CACHE). Goal: every page within 5 s.
//
// The pages read the day totals of the bill lines, as they do when the set has them whole ("lines":
// the bill lines, as before the totals). A grouped page is timed reading every row (the grid's
// default) and as it shows with fetching on demand: the first screen, then its footer.
//
// With one round (the default) each page runs once, after the pages before it have filled the
// caches with the year's bills; with more, after a warm-up of its own. "ownsql" also runs each
// page's own statement through isql (the cost of the query layer shows beside it).
//
//   bench_longperiod [LINES] [ROUNDS] [ownsql] [lines] [plans | sql]   (defaults 5M bill lines, 1 round;
//   LINES as 1000000, 1M, 5M)
#include "BenchData.h"

#include "data/driver/AccessPlan.h"
#include "data/driver/FbDatabase.h"
#include "data/queries/AccountQueries.h"
#include "data/queries/InOutQueries.h"
#include "data/queries/LineReportQueries.h"
#include "data/queries/SalesQueries.h"
#include "data/totals/MovementTotals.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace cl;
using namespace clbench;

namespace {

const QDate kFrom(2023, 1, 1), kTo(2023, 12, 31);

struct Case {
    Case(const QString& n, const db::Select& p, const QString& s, bool d = false, const QVector<int>& f = {})
        : name(n), page(p), simplest(s), onDemand(d), sums(f) {}
    QString name;
    db::Select page;
    QString simplest;     // with :dBegin and :dEnd
    bool onDemand;        // first screen and footer totals, not every row
    bool allRows = false; // read whole by the page (the summary sums its footer from the rows)
    QVector<int> sums;    // the footer columns of a page fetched on demand
};

struct Timing {
    double ms = 0, cpuMs = 0;
    int rows = 0;
};

double cpuSince(std::clock_t start) {
    return double(std::clock() - start) * 1000.0 / CLOCKS_PER_SEC;
}

// A page as it shows with fetching on demand ("启用分批分页机制显示数据", and the line report
// always): its first screen, then the footer (row count and the sums of `c.sums`, else of every
// decimal column) that the grid asks for beside it, from the day totals when the page gives it so.
Timing firstScreen(db::Connection& conn, const Case& c, int screen) {
    QElapsedTimer t;
    t.start();
    const std::clock_t c0 = std::clock();
    db::Query q(conn);
    q.exec(c.page.sql(), c.page.params());
    const int cols = int(q.columns().size());
    QVector<int> sums = c.sums;
    for (int i = 0; i < cols && c.sums.isEmpty(); ++i)
        if (q.columns()[i].isDecimal()) sums << i;
    int rows = 0;
    while (rows < screen && q.next()) {
        for (int col = 0; col < cols; ++col)
            (void)q.value(col);
        ++rows;
    }
    q.close();
    const std::optional<db::Select> footer = c.page.footerSelect(sums);
    db::Query totals(conn);
    if (footer)
        totals.exec(footer->sql(), footer->params());
    else
        totals.exec(c.page.totalsSql(cols, sums), c.page.params());
    if (totals.next()) rows = totals.value(0).toInt();
    totals.close();
    return {msSince(t), cpuSince(c0), rows};
}

// The page's statement through the query layer: every value of every row, or for a page that
// fetches on demand the first screen and then the footer totals.
Timing viaPage(db::Connection& conn, const Case& c, int screen) {
    if (c.onDemand) return firstScreen(conn, c, screen);
    QElapsedTimer t;
    t.start();
    const std::clock_t c0 = std::clock();
    db::Query q(conn);
    q.exec(c.page.sql(), c.page.params());
    const int cols = int(q.columns().size());
    QVector<QVector<QVariant>> rows;
    while (q.next()) {
        QVector<QVariant> row(cols);
        for (int col = 0; col < cols; ++col)
            row[col] = q.value(col);
        rows.append(std::move(row));
    }
    q.close();
    return {msSince(t), cpuSince(c0), int(rows.size())};
}

// Statement text with its bound values written in (dates and texts only, as these cases bind).
QString literalSql(QString sql, const QVariantMap& params) {
    QStringList names = params.keys();
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& n : names) {
        const QVariant v = params.value(n);
        const QString text = v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString();
        const QString literal =
            QLatin1Char('\'') + QString(text).replace('\'', QStringLiteral("''")) + QLatin1Char('\'');
        sql.replace(QRegularExpression(QLatin1Char(':') + n + QStringLiteral("\\b"),
                                       QRegularExpression::CaseInsensitiveOption),
                    literal);
    }
    return sql;
}

// The statement wrapped so that isql reads every value of every row and prints one line.
QString wholeResult(db::Connection& conn, const QString& sql) {
    db::Query q(conn);
    q.prepare(sql);
    QStringList reads{QStringLiteral("COUNT(*)")};
    for (const db::Column& c : q.columns())
        reads << QStringLiteral("MAX(X.\"") + c.name + QStringLiteral("\")");
    q.close();
    return QStringLiteral("SELECT ") + reads.join(QStringLiteral(", ")) + QStringLiteral(" FROM (") + sql +
           QStringLiteral(") X");
}

// What isql reports for a statement (SET STATS): seconds elapsed and of processor time.
struct IsqlTime {
    double seconds = -1, cpu = -1;
};

// The statement through isql, or seconds -1 with the reason in `error`.
IsqlTime viaIsql(const QString& isql, const QString& database, const QString& statement, QString* error) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(isql, {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), database});
    if (!p.waitForStarted()) {
        *error = QStringLiteral("isql did not start");
        return {};
    }
    p.write(QStringLiteral("SET STATS ON;\n%1;\nQUIT;\n").arg(statement).toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(60 * 60 * 1000);
    const QString out = QString::fromUtf8(p.readAll());
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Elapsed time\\s*=\\s*([0-9.]+)")).match(out);
    const QRegularExpressionMatch c = QRegularExpression(QStringLiteral("Cpu\\s*=\\s*([0-9.]+)")).match(out);
    if (!m.hasMatch()) {
        *error = out.trimmed().left(400);
        return {};
    }
    return {m.captured(1).toDouble(), c.hasMatch() ? c.captured(1).toDouble() : -1};
}

QString period(const QString& sql) {
    return QString(sql)
        .replace(QStringLiteral(":dBegin"),
                 QStringLiteral("'") + kFrom.toString(Qt::ISODate) + QStringLiteral("'"))
        .replace(QStringLiteral(":dEnd"),
                 QStringLiteral("'") + kTo.toString(Qt::ISODate) + QStringLiteral("'"));
}

// The in/out summary written plainly: every movement with its kind, summed per code and
// warehouse with one CASE per column, the stock row joined to the sums.
QString simplestSummary() {
    const QString lines =
        QStringLiteral("SELECT b.SPCODE, a.%1 AS CKNAME, %2 AS K, COALESCE(b.SPQTY, 0) AS Q, %4 AS M "
                       "FROM %3 a JOIN %3_2 b ON b.BILLCODE = a.BILLCODE WHERE a.ISSH = TRUE AND a.DDATE "
                       "BETWEEN :dBegin AND :dEnd");
    const QString money = QStringLiteral("COALESCE(b.SPMONEY, 0)");
    const QStringList parts{
        lines.arg(QStringLiteral("CKNAME"), QStringLiteral("1"), QStringLiteral("BUSBILL"), money) +
            QStringLiteral(" AND a.BILLTYPE = 'RK'"),
        lines.arg(QStringLiteral("CKNAME"), QStringLiteral("2"), QStringLiteral("BUSBILL"), money) +
            QStringLiteral(" AND a.BILLTYPE = 'CK'"),
        lines.arg(QStringLiteral("INCK"), QStringLiteral("3"), QStringLiteral("DBBILL"), money),
        lines.arg(QStringLiteral("OUTCK"), QStringLiteral("4"), QStringLiteral("DBBILL"), money),
        // Stock-take lines carry no amount.
        lines.arg(QStringLiteral("CKNAME"), QStringLiteral("5"), QStringLiteral("PDBILL"),
                  QStringLiteral("CAST(0 AS NUMERIC(18, 4))")),
    };
    auto sum = [](int kind, const char* value, const char* name) {
        return QStringLiteral("SUM(CASE WHEN K = %1 THEN %2 ELSE 0 END) AS %3").arg(kind).arg(value, name);
    };
    const QStringList sums{
        sum(1, "Q", "CKJHQTY"),     sum(1, "M", "CKJHMONEY"),  sum(2, "Q", "SXCHQTY"),
        sum(2, "M", "SXCHMONEY"),   sum(5, "Q", "KCPDQTY"),    sum(3, "Q", "CKDBINQTY"),
        sum(3, "M", "CKDBINMONEY"), sum(4, "Q", "CKDBOUTQTY"), sum(4, "M", "CKDBOUTMONEY")};
    return QStringLiteral(
               "SELECT S.SPCODE, S.SPNAME, S.SPKG, S.SPDW, S.SPCOLOR, S.SPPINPAI, S.SPSN, S.CKNAME, "
               "T.CKJHQTY, T.CKJHMONEY, T.SXCHQTY, T.SXCHMONEY, T.KCPDQTY, T.CKDBINQTY, T.CKDBINMONEY, "
               "T.CKDBOUTQTY, T.CKDBOUTMONEY, T.CKJHQTY + T.CKDBINQTY + T.KCPDQTY AS RKQTY, "
               "T.CKJHMONEY + T.CKDBINMONEY AS RKMONEY, T.SXCHQTY + T.CKDBOUTQTY AS CKQTY, "
               "T.SXCHMONEY + T.CKDBOUTMONEY AS CKMONEY, "
               "T.CKJHQTY + T.CKDBINQTY + T.KCPDQTY - T.SXCHQTY - T.CKDBOUTQTY AS THISQTY, "
               "S.SPQTY AS NOWQTY FROM (SELECT SPCODE, CKNAME, ") +
           sums.join(QStringLiteral(", ")) + QStringLiteral(" FROM (") +
           parts.join(QStringLiteral(" UNION ALL ")) +
           QStringLiteral(") GROUP BY SPCODE, CKNAME) T JOIN STOCKINFO S ON S.CKNAME = T.CKNAME AND S.SPCODE "
                          "= T.SPCODE");
}

// Audited outbound lines of the period summed per `key` (none: per product) and product, the
// product's texts joined; `shown` are the key's columns in the result, `joins` what they need.
QString simplestCount(const QString& key, const QString& shown = {}, const QString& joins = {}) {
    const QString keys = key.isEmpty() ? QStringLiteral("b.SPCODE") : key + QStringLiteral(", b.SPCODE");
    return QStringLiteral(
               "SELECT %2d.SPCODE, p.SPNAME, p.SPKG, p.SPDW, p.SPCOLOR, p.SPPINPAI, p.SPSN, d.Q, d.M "
               "FROM (SELECT %1, SUM(b.SPQTY) AS Q, SUM(b.SPMONEY) AS M FROM BUSBILL a "
               "JOIN BUSBILL_2 b ON b.BILLCODE = a.BILLCODE WHERE a.BILLTYPE = 'CK' AND a.ISSH = TRUE "
               "AND a.DDATE BETWEEN :dBegin AND :dEnd GROUP BY %1) d "
               "JOIN ZLSPINFO p ON p.SPCODE = d.SPCODE %3")
        .arg(keys, shown, joins);
}

QVector<Case> cases(bool fromTotals) {
    inout::MovementFilter movement;
    movement.begin = kFrom;
    movement.end = kTo;
    movement.fromTotals = fromTotals;
    linereport::LineFilter lines;
    lines.begin = kFrom;
    lines.end = kTo;
    lines.fromTotals = fromTotals;
    const accounts::DateRange range{kFrom, kTo};
    sales::SalesFilter sold;
    sold.from = kFrom;
    sold.to = kTo;
    sold.fromTotals = fromTotals;
    accounts::LineFilter counted;
    counted.fromTotals = fromTotals;
    auto count = [&](accounts::CountGrouping g) {
        return accounts::lineCountQuery(BillKind::Outbound, g, range, accounts::AuditScope::Audited, counted);
    };
    const db::Select lineReport = linereport::lineReportQuery(BillKind::Outbound, lines);
    QVector<int> lineSums;
    const QVector<linereport::ReportColumn>& columns = linereport::columnsOf(BillKind::Outbound);
    for (int i = 0; i < columns.size(); ++i)
        if (!columns[i].header && (columns[i].field == "SPQTY" || columns[i].field == "SPMONEY"))
            lineSums << i;
    const QString partnerName = QStringLiteral("d.CUSCODE, COALESCE(u.CUSNAME, (SELECT FIRST 1 h.CUSNAME "
                                               "FROM BUSBILL h WHERE h.CUSCODE = d.CUSCODE)) "
                                               "AS CUSNAME, ");
    const QString sales =
        QStringLiteral("SELECT d.P, d.SPCODE, c.SPNAME, c.SPKG, c.SPDW, c.SPPINPAI, c.SPCOLOR, c.SPSN, d.Q, "
                       "d.M FROM (SELECT %1 AS P, "
                       "b.SPCODE, SUM(b.SPQTY) AS Q, SUM(b.SPMONEY) AS M FROM BUSBILL a JOIN BUSBILL_2 b ON "
                       "b.BILLCODE = a.BILLCODE "
                       "WHERE a.BILLTYPE = 'CK' AND a.DDATE BETWEEN :dBegin AND :dEnd GROUP BY 1, 2) d "
                       "JOIN ZLSPINFO c ON c.SPCODE = d.SPCODE");
    Case summary(QStringLiteral("进出仓汇总 (in/out summary)"), inout::summaryQuery(movement),
                 simplestSummary());
    summary.allRows = true;
    return {
        summary,
        {QStringLiteral("出库单明细 (outbound line report)"), lineReport,
         QStringLiteral(
             "SELECT COUNT(*), SUM(b.SPQTY), SUM(b.SPMONEY) FROM BUSBILL a JOIN BUSBILL_2 b ON "
             "b.BILLCODE = a.BILLCODE JOIN ZLSPINFO c ON c.SPCODE = b.SPCODE WHERE a.BILLTYPE = 'CK' "
             "AND a.ISSH = TRUE AND a.DDATE BETWEEN :dBegin AND :dEnd"),
         true, lineSums},
        {QStringLiteral("出库单统计 按往来单位"), count(accounts::CountGrouping::ByPartner),
         simplestCount(QStringLiteral("a.CUSCODE"), partnerName,
                       QStringLiteral("LEFT JOIN ZLCUSTOM u ON u.CUSCODE = d.CUSCODE"))},
        {QStringLiteral("出库单统计 按经手人"), count(accounts::CountGrouping::ByHandler),
         simplestCount(QStringLiteral("a.BILLMAN"), QStringLiteral("d.BILLMAN, "))},
        {QStringLiteral("出库单统计 按商品"), count(accounts::CountGrouping::ByProduct),
         simplestCount(QString())},
        {QStringLiteral("每日商品出库统计"), sales::productSalesQuery(sales::Period::Day, sold),
         sales.arg(QStringLiteral("a.DDATE"))},
        {QStringLiteral("每月商品出库统计"), sales::productSalesQuery(sales::Period::Month, sold),
         sales.arg(QStringLiteral("LEFT(a.DDATE, 7)"))},
    };
}

} // namespace

int run(int argc, char** argv);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        return run(argc, argv);
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}

int run(int argc, char** argv) {
    const int lines = linesArgument(argc, argv, 1, kLongPeriodLines);
    const int rounds = argc > 2 ? std::max(1, QString(argv[2]).toInt()) : 1;
    QStringList options;
    for (int i = 3; i < argc; ++i)
        options << QString::fromLocal8Bit(argv[i]);
    const bool ownSql = options.contains(QStringLiteral("ownsql"));
    const bool overLines = options.contains(QStringLiteral("lines"));
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));

    QElapsedTimer opening;
    opening.start();
    const std::unique_ptr<BenchAccountSet> set = openLargeSet(lines);
    if (!set->ok()) {
        std::fprintf(stderr, "account set: %s\n", qPrintable(set->error()));
        return 1;
    }
    db::Connection& conn = set->dm().conn();
    const bool fromTotals = !overLines && totals::usable(conn);
    std::printf("%d bill lines, year %d; page: median of %d rounds; set ready in %.1f s; pages read %s\n",
                lines, kFrom.year(), rounds, opening.elapsed() / 1e3,
                fromTotals ? "the day totals" : "the bill lines");
    const int screen = set->dm().settings().pageCount;
    const QVector<Case> all = cases(fromTotals);
    // "plans": each page's access plan (and its footer's), read while its first row is fetched;
    // "sql": each page's statement (and its footer's) with the values written in, for isql.
    if (options.contains(QStringLiteral("plans")) || options.contains(QStringLiteral("sql"))) {
        const bool plans = options.contains(QStringLiteral("plans"));
        auto show = [&](const db::Select& q) {
            return plans ? db::accessPlan(conn, q.sql(), q.params())
                         : literalSql(q.sql(), q.params()) + QLatin1Char(';');
        };
        for (const Case& c : all) {
            std::printf("-- %s\n%s\n", qPrintable(c.name), qPrintable(show(c.page)));
            if (const std::optional<db::Select> footer = c.page.footerSelect(c.sums))
                std::printf("-- footer\n%s\n", qPrintable(show(*footer)));
        }
        return 0;
    }

    struct Row {
        Timing page, screen;
        QString pageSql, simplestSql;
    };
    QVector<Row> results;
    for (const Case& c : all) {
        if (rounds > 1) viaPage(conn, c, screen); // warm-up: the year's pages in the cache as far as they fit
        QVector<double> wall, cpu, screenWall, screenCpu;
        Timing t, first;
        for (int i = 0; i < rounds; ++i) {
            t = viaPage(conn, c, screen);
            wall << t.ms;
            cpu << t.cpuMs;
            if (!c.onDemand && !c.allRows) {
                first = firstScreen(conn, c, screen);
                screenWall << first.ms;
                screenCpu << first.cpuMs;
            }
        }
        t.ms = median(wall);
        t.cpuMs = median(cpu);
        if (!c.onDemand && !c.allRows) {
            first.ms = median(screenWall);
            first.cpuMs = median(screenCpu);
        }
        const QString pageSql = literalSql(c.page.sql(), c.page.params());
        const QString simplest = period(c.simplest);
        // A page fetched on demand waits for its footer totals; isql runs those.
        const std::optional<db::Select> footer = c.onDemand ? c.page.footerSelect(c.sums) : std::nullopt;
        const QString ownSql =
            footer ? literalSql(footer->sql(), footer->params())
            : c.onDemand
                ? literalSql(c.page.totalsSql(int(linereport::columnsOf(BillKind::Outbound).size()), c.sums),
                             c.page.params())
                : wholeResult(conn, pageSql);
        results.append({t, first, ownSql, c.onDemand ? simplest : wholeResult(conn, simplest)});
        std::printf("  %-34s page %9.1f ms (processor %9.1f ms), %d rows", qPrintable(c.name), t.ms, t.cpuMs,
                    t.rows);
        if (!c.onDemand && !c.allRows)
            std::printf("; first screen and footer %7.1f ms (%7.1f)", first.ms, first.cpuMs);
        std::printf("\n");
        std::fflush(stdout);
    }

    // isql opens the file itself: the program's connection goes first.
    const QString file = set->file();
    set->close();
    // Wall time on a shared machine follows its load; the processor times beside it do much less.
    std::printf("\n%-34s %14s %16s %14s %14s %7s\n", "page (year), s", "all rows (cpu)", "1st screen (cpu)",
                "isql own (cpu)", "isql simplest", "ratio");
    double slowest = 0;
    for (int i = 0; i < all.size(); ++i) {
        QString error;
        const IsqlTime own =
            isql.isEmpty() || !ownSql ? IsqlTime{} : viaIsql(isql, file, results[i].pageSql, &error);
        const IsqlTime simple =
            isql.isEmpty() ? IsqlTime{} : viaIsql(isql, file, results[i].simplestSql, &error);
        const double page = results[i].page.ms / 1000;
        slowest = std::max(slowest, page);
        auto pair = [](double wall, double cpu) {
            return QStringLiteral("%1 (%2)").arg(wall, 0, 'f', 2).arg(cpu, 0, 'f', 2);
        };
        std::printf("%-34s %14s %16s %14s %14s %7.2f\n", qPrintable(all[i].name),
                    qPrintable(pair(page, results[i].page.cpuMs / 1000)),
                    all[i].onDemand || all[i].allRows
                        ? "-"
                        : qPrintable(pair(results[i].screen.ms / 1000, results[i].screen.cpuMs / 1000)),
                    qPrintable(pair(own.seconds, own.cpu)), qPrintable(pair(simple.seconds, simple.cpu)),
                    simple.seconds > 0 ? page / simple.seconds : 0.0);
        if (!error.isEmpty()) std::printf("  isql: %s\n", qPrintable(error));
        std::fflush(stdout);
    }
    if (isql.isEmpty()) std::printf("(isql-fb not found: package firebird3.0-utils)\n");
    std::printf("\nslowest page %.2f s, all rows (goal: within 5 s)\n", slowest);
    return 0;
}
