// The benchmarks' shared harness: the order in which the sides run, the figures it prints from
// the times, and the cold round's drop of a real file from the OS cache.
#include "BenchHarness.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace clbench;

class TstBenchHarness : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sidesTakeTurns_data() {
        QTest::addColumn<int>("sides");
        QTest::addColumn<int>("rounds");
        QTest::addColumn<QString>("order");
        QTest::newRow("two") << 2 << 4 << "01 10 01 10";
        QTest::newRow("three") << 3 << 4 << "012 120 201 012";
        QTest::newRow("one") << 1 << 2 << "0 0";
    }
    void sidesTakeTurns() {
        QFETCH(int, sides);
        QFETCH(int, rounds);
        QFETCH(QString, order);
        QStringList names;
        for (int i = 0; i < sides; ++i)
            names << QString::number(i);
        Comparison c(names);
        QString seen;
        c.run(rounds, [&](int side) {
            if (seen.size() % (sides + 1) == sides) seen += ' ';
            seen += QString::number(side);
            return QVector<double>{1};
        });
        QCOMPARE(seen, order);
        QCOMPARE(c.rounds(), rounds);
    }

    // Best, median and pair median from known times: the pair median is the median of the
    // per-round ratios, not the ratio of the medians or of the best times.
    void figuresFromTimes() {
        const QVector<QVector<double>> times = {{10, 30, 20}, {2, 10, 20}}; // [side][round]
        QVector<int> next(2, 0);
        Comparison c({"a", "b"}, {"ms", "twice"});
        c.run(3, [&](int side) {
            const double t = times[side][next[side]++];
            return QVector<double>{t, 2 * t};
        });
        QCOMPARE(c.best(0), 10.0);
        QCOMPARE(c.best(1), 2.0);
        QCOMPARE(c.median(0), 20.0);
        QCOMPARE(c.median(1, 1), 20.0);
        // Ratios per round 5, 3, 1: median 3 (the best times give 5, the medians 2).
        QCOMPARE(c.pairMedian(0, 1), 3.0);
        QCOMPARE(c.pairMedian(1, 0), 1.0 / 3.0);
        QCOMPARE(c.pairMedian(0, 1, 1), 3.0);
        QCOMPARE(c.cold(0), -1.0); // no cold round
    }

    // A cold round closes what holds the file before each side, drops it and opens again; the
    // report of the drop must agree with what stays in the cache.
    void coldRoundDropsTheFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("set.fdb");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4 << 20, 'x'));
        }
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            (void)f.readAll(); // in the cache now
        }
        const double before = ColdCache::residentShare(path);
        QVERIFY2(before > 0.5, qPrintable(QString::number(before)));

        ColdCache cold(path);
        QString events;
        cold.add([&] { events += 'c'; }, [&] { events += 'o'; });
        Comparison c({"a", "b"});
        c.runCold(cold, [&](int side) {
            events += QString::number(side);
            // A side reading the file puts it back in the cache for the next one to find.
            QFile f(path);
            if (f.open(QIODevice::ReadOnly)) (void)f.readAll();
            return QVector<double>{1};
        });
        const double after = ColdCache::residentShare(path);
        const QString why = ColdCache::dropFile(path);
        if (why.isEmpty()) {
            // Dropped: every side ran after its own drop, the attachments closed and reopened around it.
            QCOMPARE(events, QStringLiteral("co0co1"));
            QVERIFY2(ColdCache::residentShare(path) < 0.02, qPrintable(QString::number(after)));
            QCOMPARE(c.cold(0), 1.0);
            QCOMPARE(c.cold(1), 1.0);
        } else {
            // A file system that keeps its files in memory cannot drop them: said, never a cold figure.
            QVERIFY(ColdCache::residentShare(path) > 0.02);
            QCOMPARE(c.cold(0), -1.0);
        }
    }
};

QTEST_GUILESS_MAIN(TstBenchHarness)
#include "tst_benchharness.moc"
