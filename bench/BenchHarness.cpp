/*
 * Implements the comparison harness. ColdCache collects close and open callbacks for every
 * attachment to one database file, and makeCold runs all the closes, drops the file's pages from
 * the OS cache, then runs all the opens. Comparison records one figure per measure for each side,
 * rotating which side starts each round, and keeps warm and cold figures in [side][measure][round]
 * tables that best, median, cold, pairMedian and print read back. openBare attaches a bare fetch
 * and registers it and the connection with the cold cache. queryFetch times a statement through
 * db::Query, reading every value of every row.
 */
#include "BenchHarness.h"

#include "BenchData.h"
#include "RawFetch.h"
#include "data/driver/FbDatabase.h"
#include "data/driver/SelectQuery.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace clbench {

// ---------------------------------------------------------------------------------- ColdCache

void ColdCache::addConnection(cl::db::Connection& conn) {
    // Shared by both callbacks: the close callback saves the connection's parameters just before
    // closing, so the open callback reopens with the same ones. The connection is held by
    // reference and must outlive this ColdCache's use.
    auto params = std::make_shared<cl::db::ConnectParams>();
    add(
        [&conn, params] {
            *params = conn.params();
            conn.close();
        },
        [&conn, params] { conn.open(*params); });
}

void ColdCache::addRaw(RawFetch& raw) {
    add([&raw] { raw.detach(); },
        [&raw] {
            QString why;
            // A failed reattach is only reported on stderr; the cold run still goes on.
            if (!raw.reattach(&why)) std::fprintf(stderr, "bare fetch: %s\n", qPrintable(why));
        });
}

void ColdCache::add(std::function<void()> close, std::function<void()> open) {
    m_close << std::move(close);
    m_open << std::move(open);
}

QString ColdCache::makeCold() {
    // Closes run in the order added, and so do opens, so openBare's connection closes and reopens
    // before its bare fetch. The opens run even when the drop failed, leaving every attachment
    // usable, and the reason is still returned.
    for (const auto& c : m_close)
        c();
    const QString why = dropFile(m_file, &m_method);
    for (const auto& o : m_open)
        o();
    return why;
}

double ColdCache::residentShare(const QString& file) {
    const QByteArray path = QFile::encodeName(file);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    double share = -1;
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        void* map = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED) {
            const long page = ::sysconf(_SC_PAGESIZE);
            // Rounded up to whole pages because mincore fills one byte per page: a 10000-byte file
            // with 4096-byte pages gives 3 entries.
            const size_t pages = (size_t(st.st_size) + size_t(page) - 1) / size_t(page);
            std::vector<unsigned char> in(pages);
            // The lowest bit of each byte marks a resident page. An empty file, or a failed open,
            // map or mincore, leaves the share at -1.
            if (::mincore(map, size_t(st.st_size), in.data()) == 0)
                share = double(std::count_if(in.begin(), in.end(), [](unsigned char c) { return c & 1; })) /
                        double(pages);
            ::munmap(map, size_t(st.st_size));
        }
    }
    ::close(fd);
    return share;
}

QString ColdCache::dropFile(const QString& file, QString* method) {
    const QByteArray path = QFile::encodeName(file);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return QStringLiteral("cannot open %1: %2").arg(file, QString::fromLocal8Bit(std::strerror(errno)));
    // Dirty pages cannot be dropped: written back first.
    ::fdatasync(fd);
    // Offset 0 and length 0 cover the whole file; posix_fadvise returns its error number instead
    // of setting errno, hence strerror(rc) below.
    const int rc = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
    if (rc != 0) return QStringLiteral("posix_fadvise: %1").arg(QString::fromLocal8Bit(std::strerror(rc)));
    QString how = QStringLiteral("the file's pages dropped (posix_fadvise)");
    // Only root can write drop_caches. sync first so that more pages are clean and can be freed;
    // writing 1 frees the page cache only.
    if (::geteuid() == 0) {
        ::sync();
        QFile drop(QStringLiteral("/proc/sys/vm/drop_caches"));
        if (drop.open(QIODevice::WriteOnly) && drop.write("1\n") == 2 && drop.flush())
            how += QStringLiteral(" and every clean page (drop_caches)");
        else
            how += QStringLiteral("; /proc/sys/vm/drop_caches not writable here, other files stay cached");
    } else {
        how += QStringLiteral("; not root, so the engine's other files stay cached (no drop_caches)");
    }
    if (method) *method = how;
    // A negative share (cannot be told) passes as cold, since only more than 2 % still resident
    // counts as a failure.
    const double left = residentShare(file);
    if (left > 0.02)
        return QStringLiteral("%1 %% of the file is still in the OS cache after the drop (another process "
                              "holding it?)")
            .arg(100 * left, 0, 'f', 1);
    return {};
}

// --------------------------------------------------------------------------------- Comparison

Comparison::Comparison(QStringList sides, QStringList measures)
    : m_sides(std::move(sides)), m_measures(std::move(measures)) {
    // Both tables start as [side][measure] empty vectors, and each round appends one figure per
    // side and measure.
    const QVector<QVector<double>> empty(m_measures.size());
    m_warm = QVector<QVector<QVector<double>>>(m_sides.size(), empty);
    m_cold = m_warm;
}

void Comparison::record(QVector<QVector<QVector<double>>>& into, int rounds, const Run& once,
                        const std::function<void()>& beforeEach) {
    const int n = int(m_sides.size());
    for (int r = 0; r < rounds; ++r) {
        for (int k = 0; k < n; ++k) {
            // Rotates the starting side: with three sides, round 0 runs 0,1,2, round 1 runs 1,2,0
            // and round 2 runs 2,0,1. Each side still gets one entry per round, so index r lines
            // up across sides for pairMedian.
            const int side = (r + k) % n;
            if (beforeEach) beforeEach();
            const QVector<double> figures = once(side);
            // A run that returns fewer figures than there are measures records 0 for the missing
            // ones (QVector::value).
            for (int m = 0; m < m_measures.size(); ++m)
                into[side][m] << figures.value(m);
        }
    }
}

void Comparison::run(int rounds, const Run& once) {
    record(m_warm, rounds, once, {});
    // Counts warm rounds only; the printed round count leaves out the cold round.
    m_rounds += rounds;
}

void Comparison::runCold(ColdCache& cold, const Run& once) {
    // The first drop tells whether a cold run can be made at all.
    const QString why = cold.makeCold();
    if (!why.isEmpty()) {
        // Nothing is recorded, so cold() stays negative and print shows '-'.
        m_coldNote = QStringLiteral("no cold run: ") + why;
        return;
    }
    // The opening drop already made the cache cold for the first side, so only later sides drop
    // again. A later failure keeps the last reason as a note, but its figure is still recorded.
    bool first = true;
    QString later;
    record(m_cold, 1, once, [&] {
        if (!first) {
            const QString w = cold.makeCold();
            if (!w.isEmpty()) later = w;
        }
        first = false;
    });
    m_coldNote = QStringLiteral("cold: ") + cold.method() +
                 (later.isEmpty() ? QString() : QStringLiteral(" (one drop fell short: %1)").arg(later));
}

namespace {

double minOf(const QVector<double>& v) {
    // -1 marks no figures, which print and its ratio helper show as '-'.
    return v.isEmpty() ? -1 : *std::min_element(v.begin(), v.end());
}

} // namespace

double Comparison::best(int side, int measure) const {
    return minOf(m_warm[side][measure]);
}

double Comparison::median(int side, int measure) const {
    return clbench::median(m_warm[side][measure]);
}

double Comparison::cold(int side, int measure) const {
    return minOf(m_cold[side][measure]);
}

double Comparison::pairMedian(int a, int b, int measure) const {
    const QVector<double>& x = m_warm[a][measure];
    const QVector<double>& y = m_warm[b][measure];
    QVector<double> ratios;
    // Only rounds that both sides have are compared, and a round whose base time is not positive
    // is skipped. Example: x = 10, 12 and y = 5, 4 give ratios 2 and 3, median 2.5.
    for (int r = 0; r < x.size() && r < y.size(); ++r)
        if (y[r] > 0) ratios << x[r] / y[r];
    return clbench::median(ratios);
}

void Comparison::print(const QString& title, int base) const {
    std::printf("%s (%d rounds, sides in turn)\n", qPrintable(title), m_rounds);
    auto ratio = [](double a, double b) {
        // Gives '-' when side a has no figure (negative) or the base time is zero.
        return a >= 0 && b > 0 ? QByteArray::number(a / b, 'f', 2) : QByteArray("-");
    };
    const QByteArray against = "vs " + m_sides[base].toUtf8();
    for (int m = 0; m < m_measures.size(); ++m) {
        std::printf("  %-26s %10s %10s %10s | %-24s %6s %6s %6s\n", qPrintable(m_measures[m]), "best ms",
                    "median ms", "cold ms", against.constData(), "best", "pairs", "cold");
        for (int s = 0; s < m_sides.size(); ++s) {
            const double c = cold(s, m);
            const QByteArray coldText = c >= 0 ? QByteArray::number(c, 'f', 2) : QByteArray("-");
            std::printf("    %-24s %10.2f %10.2f %10s |", qPrintable(m_sides[s]), best(s, m), median(s, m),
                        coldText.constData());
            // The base row has no ratio columns, since it would only compare with itself.
            if (s == base)
                std::printf("\n");
            else
                std::printf(" %-24s %6s %6.2f %6s\n", "", ratio(best(s, m), best(base, m)).constData(),
                            pairMedian(s, base, m), ratio(c, cold(base, m)).constData());
        }
    }
    if (!m_coldNote.isEmpty()) std::printf("  (%s)\n", qPrintable(m_coldNote));
    std::fflush(stdout);
}

bool openBare(RawFetch& raw, cl::db::Connection& conn, ColdCache& cold) {
    QString why;
    if (!raw.attachLike(conn, &why)) {
        std::fprintf(stderr, "bare fetch: %s\n", qPrintable(why));
        return false;
    }
    // Connection first, so it is closed before the bare fetch and reopened before it.
    cold.addConnection(conn);
    cold.addRaw(raw);
    return true;
}

// ---------------------------------------------------------------------------------- the layer

int queryFetch(cl::db::Connection& conn, const cl::db::Select& s, int screen, double* firstMs, bool stopAtScreen) {
    return queryFetch(conn, s.sql(), s.params(), screen, firstMs, stopAtScreen);
}

int queryFetch(cl::db::Connection& conn, const QString& sql, const QVariantMap& params, int screen,
               double* firstMs, bool stopAtScreen) {
    QElapsedTimer t;
    // Timing starts before exec, so firstMs includes preparing and executing the statement.
    t.start();
    cl::db::Query q(conn);
    q.exec(sql, params);
    const int cols = int(q.columns().size());
    QVector<QVector<QVariant>> rows;
    while (q.next()) {
        QVector<QVariant> row(cols);
        for (int c = 0; c < cols; ++c)
            row[c] = q.value(c);
        rows.append(std::move(row));
        // True only on the row that reaches screen, so later rows never overwrite firstMs; with
        // screen 0 or less it never fires.
        if (rows.size() == screen) {
            if (firstMs) *firstMs = msSince(t);
            if (stopAtScreen) break;
        }
    }
    q.close();
    // Fewer rows than screen: the first screen is the whole result, timed to the end after close.
    if (firstMs && rows.size() < screen) *firstMs = msSince(t);
    // With no screen asked for, firstMs is the time to the end.
    if (firstMs && screen <= 0) *firstMs = msSince(t);
    // With stopAtScreen this is at most screen, not the statement's full row count.
    return int(rows.size());
}

} // namespace clbench
