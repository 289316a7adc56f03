// Inserting bill lines: the data layer's array execution in one transaction, beside isql-fb
// running the same inserts from a script in one transaction. Prints both times and the ratio.
//
//   bench_bill_lines [ROWS]   (default 100000)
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
    QTemporaryDir dir;
    const QVector<Line> lines = makeLines(rows);

    // Data layer: one prepared statement over all rows, one transaction.
    db::Connection conn;
    fresh(conn, dir.filePath("layer.fdb"));
    QElapsedTimer t;
    t.start();
    {
        db::Transaction tr(conn);
        db::Query q(conn, tr);
        q.prepare("INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPNAME, SPDW, SPPRICE, SPQTY, JK, JKPRICE, "
                  "SPMONEY) "
                  "VALUES (:sBill, :iSH, :sCode, :sName, '个', :p, :q, 1, :p, :m)");
        QVector<QVector<QVariant>> params;
        params.reserve(rows);
        for (const Line& l : lines)
            params.append({l.bill, l.sh, l.code, l.name, QVariant::fromValue(l.price),
                           QVariant::fromValue(l.qty), QVariant::fromValue(l.price),
                           QVariant::fromValue(l.money)});
        q.execBatch(params);
        tr.commit();
    }
    const qint64 layerMs = t.elapsed();
    const QVariant count = db::Query::scalar(conn, "SELECT COUNT(*) FROM BUSBILL_2");
    conn.close();

    // Raw path: isql-fb with the same inserts as literals in one script and one transaction.
    const QString rawDb = dir.filePath("raw.fdb");
    db::Connection rawConn;
    fresh(rawConn, rawDb);
    rawConn.close();
    const QString script = dir.filePath("inserts.sql");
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
    t.restart();
    QProcess isql;
    isql.start("isql-fb", {"-q", "-ch", "UTF8", "-i", script});
    isql.waitForFinished(-1);
    const qint64 rawMs = t.elapsed();
    if (isql.exitCode() != 0) {
        std::fprintf(stderr, "isql-fb failed: %s\n", isql.readAllStandardError().constData());
        return 1;
    }

    std::printf("rows inserted:          %d (checked %lld)\n", rows, count.toLongLong());
    std::printf("data layer, batch:      %lld ms\n", layerMs);
    std::printf("isql-fb script:         %lld ms\n", rawMs);
    std::printf("ratio layer/raw:        %.2f\n", rawMs > 0 ? double(layerMs) / double(rawMs) : 0.0);
    return count.toLongLong() == rows ? 0 : 1;
}
