// Inserting bill lines: the data layer's array execution in one transaction, beside isql-fb
// running the same inserts from a script in one transaction and beside a bare insert loop over
// the client library (bench/RawFetch: prepared once, one execution per row, one transaction). The
// sides take turns in every round, each into a new database; each figure is shown as the best and
// the median, each ratio as the ratio of the best times and the median of the per-round ratios.
//
//   bench_bill_lines [ROWS] [ROUNDS]   (defaults 100000, 3)
#include "BenchData.h"
#include "BenchHarness.h"
#include "RawFetch.h"
#include "data/driver/FbDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

using namespace cl;

namespace {

const char* kTable = "CREATE TABLE BUSBILL_2 (BILLCODE VARCHAR(300) NOT NULL, SH INTEGER NOT NULL, "
                     "SPCODE VARCHAR(1000), SPNAME VARCHAR(1000), SPDW VARCHAR(1000), SPPRICE NUMERIC(18,4), "
                     "SPQTY NUMERIC(18,4), JK NUMERIC(18,4), JKPRICE NUMERIC(18,4), SPMONEY NUMERIC(18,4), "
                     "SPNOTE VARCHAR(1000), PRIMARY KEY (BILLCODE, SH))";

struct Line {
    QString bill, code, name;
    int sh;
    Decimal price, qty, money;
};

QVector<Line> makeLines(int n) {
    QVector<Line> lines;
    lines.reserve(n);
    for (int i = 0; i < n; ++i) {
        Line l;
        l.bill = QString("RK.20240315-%1").arg(i / 10 + 1, 5, 10, QChar('0'));
        l.sh = i % 10 + 1;
        l.code = QString("S%1").arg(i % 5000, 5, 10, QChar('0'));
        l.name = QString("商品%1号").arg(i % 5000);
        l.price = Decimal::fromRaw(123456 + i);
        l.qty = Decimal::fromInt(i % 17 + 1);
        l.money = l.price * l.qty;
        lines.append(l);
    }
    return lines;
}

db::Connection& fresh(db::Connection& conn, const QString& path) {
    db::ConnectParams p;
    p.database = path;
    conn.create(p);
    conn.executeImmediate(kTable);
    return conn;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString(argv[1]).toInt() : 100000;
    const int rounds = argc > 2 ? std::max(1, QString(argv[2]).toInt()) : 3;
    QTemporaryDir dir;
    const QVector<Line> lines = makeLines(rows);
    const QString insert =
        "INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPNAME, SPDW, SPPRICE, SPQTY, JK, JKPRICE, SPMONEY) "
        "VALUES (:sBill, :iSH, :sCode, :sName, '个', :p, :q, 1, :p2, :m)";
    QVector<QVector<QVariant>> params;
    params.reserve(rows);
    for (const Line& l : lines)
        params.append({l.bill, l.sh, l.code, l.name, QVariant::fromValue(l.price), QVariant::fromValue(l.qty),
                       QVariant::fromValue(l.price), QVariant::fromValue(l.money)});

    // The isql side's script: the same inserts as literals, one transaction.
    const QString script = dir.filePath("inserts.sql");
    const QString rawDb = dir.filePath("raw.fdb");
    {
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        QTextStream s(&f);
        s << "CONNECT '" << rawDb << "';\nSET AUTODDL OFF;\n";
        for (const Line& l : lines)
            s << "INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPNAME, SPDW, SPPRICE, SPQTY, JK, JKPRICE, "
                 "SPMONEY) "
                 "VALUES ('"
              << l.bill << "', " << l.sh << ", '" << l.code << "', '" << l.name << "', '个', "
              << l.price.toString() << ", " << l.qty.toString() << ", 1, " << l.price.toString() << ", "
              << l.money.toString() << ");\n";
        s << "COMMIT;\n";
    }

    // Each run writes into a new database made for it (not timed); the count is checked after.
    enum { Layer, Isql, Bare };
    bool ok = true;
    auto once = [&](int side) {
        const QString path = side == Isql ? rawDb : dir.filePath("run.fdb");
        QFile::remove(path);
        db::Connection conn;
        fresh(conn, path);
        if (side != Layer) conn.close();
        QElapsedTimer t;
        t.start();
        if (side == Layer) {
            // Data layer: one prepared statement over all rows, one transaction.
            db::Transaction tr(conn);
            db::Query q(conn, tr);
            q.prepare(insert);
            q.execBatch(params);
            tr.commit();
        } else if (side == Isql) {
            QProcess isql;
            isql.start("isql-fb", {"-q", "-ch", "UTF8", "-i", script});
            isql.waitForFinished(-1);
            if (isql.exitCode() != 0) {
                std::fprintf(stderr, "isql-fb failed: %s\n", isql.readAllStandardError().constData());
                ok = false;
            }
        } else {
            clbench::RawFetch bare;
            QString why;
            if (!bare.attach(path, "SYSDBA", {}, &why) || bare.execMany(insert, params, &why) != rows) {
                std::fprintf(stderr, "bare insert loop: %s\n", qPrintable(why));
                ok = false;
            }
        }
        const double ms = clbench::msSince(t);
        if (!conn.isOpen()) {
            db::ConnectParams p;
            p.database = path;
            conn.open(p);
        }
        if (db::Query::scalar(conn, "SELECT COUNT(*) FROM BUSBILL_2").toLongLong() != rows) ok = false;
        conn.close();
        QFile::remove(path);
        return QVector<double>{ms};
    };
    clbench::Comparison cmp({"data layer, batch", "isql-fb script", "bare insert loop"}, {"ms"});
    cmp.run(rounds, once);
    cmp.noCold("each run writes into a database made just before it: nothing to drop from the cache");
    cmp.print(QStringLiteral("%1 bill lines inserted%2").arg(rows).arg(ok ? "" : " (A COUNT DIFFERS)"), Bare);
    return ok ? 0 : 1;
}
