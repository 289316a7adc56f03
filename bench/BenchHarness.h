#pragma once
// The one way every benchmark compares: the sides of a comparison take turns within each round
// (A B, B A, A B … for two; A B C, B C A, C A B … for three), so a busy moment of the machine or a
// warmer cache never favours one side; each side's best (minimum) time is printed beside the
// median of the per-round ratios (the pair median), which holds when the load changes between
// rounds; and a cold round, each side run once after the database file's pages were dropped from
// the operating system's cache, is printed beside the warm figures.
//
//   Comparison c({"page", "db::Query", "bare fetch"}, {"all rows"});
//   c.run(rounds, [&](int side) { return QVector<double>{timeOf(side)}; });
//   RawFetch raw;                             // the bare side, its own attachment
//   ColdCache cold(set->file());
//   if (!openBare(raw, dm.conn(), cold)) return 1;   // cold closes and reopens both
//   c.runCold(cold, [&](int side) { ... });   // or c.noCold("why")
//   c.print("title", 2);                      // ratios against the bare fetch
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <functional>

namespace cl::db {
class Connection;
class Select;
} // namespace cl::db

namespace clbench {

class RawFetch;

// What a cold run closes and opens again around dropping one database file from the OS cache:
// every attachment to it (the embedded engine keeps its own page cache while one is open).
class ColdCache {
public:
    explicit ColdCache(QString file) : m_file(std::move(file)) {}
    // Closed and reopened with the same parameters.
    void addConnection(cl::db::Connection& conn);
    void addRaw(RawFetch& raw);
    // Anything else to close before the drop and open after it.
    void add(std::function<void()> close, std::function<void()> open);

    // Closes everything added, drops the file, opens everything again. Empty when the file's
    // pages are out of the cache, else the reason the run would not be cold.
    QString makeCold();
    // A line for the output: how the cache was dropped (and what stays cached).
    QString method() const { return m_method; }

    // The operating system's part: the file's pages written back and dropped
    // (posix_fadvise(POSIX_FADV_DONTNEED)), then, when running as root, every clean page
    // (echo 1 > /proc/sys/vm/drop_caches). Empty when the file is no longer cached (checked with
    // mincore), else the reason; *method says what was done.
    static QString dropFile(const QString& file, QString* method = nullptr);
    // Share of the file's pages in the OS cache, 0..1; negative when it cannot be told.
    static double residentShare(const QString& file);

private:
    QString m_file, m_method;
    QVector<std::function<void()>> m_close, m_open;
};

class Comparison {
public:
    // `sides`: the ways of doing the same work; `measures`: the figures one run of a side gives
    // (milliseconds each, for example the first screen and all rows).
    explicit Comparison(QStringList sides, QStringList measures = {QStringLiteral("ms")});

    // One run of `side`: its figure per measure.
    using Run = std::function<QVector<double>(int side)>;
    // `rounds` rounds; round r runs the sides starting with side r mod n, in turn.
    void run(int rounds, const Run& once);
    // One cold round: before each side, cold.makeCold(); the sides in the same turn. When the
    // cache cannot be dropped the round is not run and the reason is printed instead.
    void runCold(ColdCache& cold, const Run& once);
    // Why there is no cold figure (printed instead of it).
    void noCold(const QString& why) { m_coldNote = why; }

    double best(int side, int measure = 0) const;
    double median(int side, int measure = 0) const;
    double cold(int side, int measure = 0) const; // negative without a cold round
    // The median over the rounds of side a's time divided by side b's in the same round.
    double pairMedian(int a, int b, int measure = 0) const;
    int rounds() const { return m_rounds; }

    // Per measure, each side's best, median and cold time and, against side `base`, the ratio
    // of the best times, the pair median and the ratio of the cold times; then the cold note.
    void print(const QString& title, int base) const;

private:
    void record(QVector<QVector<QVector<double>>>& into, int rounds, const Run& once,
                const std::function<void()>& beforeEach);

    QStringList m_sides, m_measures;
    // [side][measure][round]
    QVector<QVector<QVector<double>>> m_warm, m_cold;
    int m_rounds = 0;
    QString m_coldNote;
};

// Attaches `raw` to the database of `conn` with its login and has `cold` close and reopen both;
// false with the reason on standard error.
bool openBare(RawFetch& raw, cl::db::Connection& conn, ColdCache& cold);

// The statement alone through the program's query layer (db::Query: prepare, execute, every
// value of every row read and kept): the side between a page and a bare fetch. Returns the rows;
// *firstMs: milliseconds to the first `screen` rows (to the end when fewer); with `stopAtScreen`
// the statement is closed there.
int queryFetch(cl::db::Connection& conn, const QString& sql, const QVariantMap& params, int screen = 0,
               double* firstMs = nullptr, bool stopAtScreen = false);
int queryFetch(cl::db::Connection& conn, const cl::db::Select& s, int screen = 0, double* firstMs = nullptr,
               bool stopAtScreen = false);

} // namespace clbench
