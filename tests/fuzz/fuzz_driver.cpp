// Random-input driver for the fuzz targets, for builds without libFuzzer (the normal g++ build).
// Each target runs over its seed corpus (tests/fuzz/corpus/<target>/) and then over inputs made
// by mutating the seeds at random: bit flips, random bytes, inserted and deleted runs, repeated
// runs, tokens the parser cares about, splices of two seeds, cuts. There is no coverage feedback;
// the point is to run the targets' checks over many odd inputs in a few seconds on every test
// run, with the long coverage-guided runs left to the libFuzzer build.
//
//   chenglan_fuzz_driver [--runs N] [--seed S] [--corpus DIR] [TARGET...]
//   chenglan_fuzz_driver --write-seeds DIR    (the built-in seeds as files, for a libFuzzer corpus)
//
// --runs: mutated inputs per target (default 3000); --seed: the random seed (default: fixed, so a
// failure can be replayed; printed either way). A failed check or a crash ends the process with
// the input written to fuzz-failure-<target>.bin in the current folder.
#include "FuzzTargets.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QVector>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

// Tokens per target, spliced into inputs.
QVector<QByteArray> tokensFor(const QString& target) {
    if (target == QLatin1String("inifile"))
        return {"[",        "]",    "=",        "\n",           "\r\n",
                ";",        "#",    "[SysSet]", "PageCount=",   "\xEF\xBB\xBF",
                "\xC4\xE3", "\x00", "  ",       "\xE4\xBD\xA0", "[]",
                "==",       "\t"};
    if (target == QLatin1String("terminalfile"))
        return {",",    "\t",  "\"",       "\"\"",     "\n",           "\r\n",     " ",    "6901234567890",
                "-3.5", "1e5", "\xFF\xFE", "\xFE\xFF", "\xEF\xBB\xBF", "\xB9\xFA", "\x00", ",,",
                "1,234"};
    if (target == QLatin1String("reporttemplate"))
        return {"{",         "}",           "[",
                "]",         ":",           ",",
                "\"",        "null",        "true",
                "false",     "1e308",       "-1",
                "0.5",       "\"kind\"",    "\"text\"",
                "\"line\"",  "\"barcode\"", "\"image\"",
                "\"frame\"", "\"ltrb\"",    "\"group\"",
                "\"bands\"", "\"objects\"", "\"version\"",
                "[#",        "#]",          "[Sum(",
                ")]",        "\\u0000",     "\\ud800",
                "\"type\"",  "\"height\"",  "\"pageHeader\"",
                "\"detail\""};
    if (target == QLatin1String("pinyin"))
        return {"\xB0\xA1", "\xD7\xF9", "\xA2\xB1", "\xA3\xC1", "\xA6\xC1",     "\x81\x40",
                "\xFE\xFE", "\x81",     "\xFF",     "\x80",     "\xE4\xB8\xAD", "\xF0\x9F\x98\x80",
                "A",        "z",        "9",        " "};
    if (target == QLatin1String("decimal"))
        return {"-",        "+",     ".",     ",",     "0", "9", "922337203685477",
                "5807",     "99999", "00005", "1,234", "e", " ", "\xEF\xBC\x91",
                "\xD9\xA3", "0x",    "1e4",   ",000"};
    if (target == QLatin1String("servicerequest"))
        return {"dir", "bak", "DBK", "END", "AUTH ", "\r\n", "\n", "\r", "0", "65536", "-1",
                "99999999999999999999", "\xE6\x80\xBB", "\xFF", "\x00", "../", QByteArray(64, 'a')};
    if (target == QLatin1String("xlsx"))
        return {"<row>", "</row>", "<c r=\"XFD1048576\">", "<c r=\"A1\" t=\"s\">", "<v>", "</v>", "</c>",
                "t=\"e\"", "s=\"1\"", "t=\"inlineStr\"", "<is><t>", "</t></is>", "1e308", "-1", "4294967296",
                "<si><t>", "</t></si>", "\x01", "PK\x03\x04", "&#0;", "<![CDATA[", "]]>"};
    if (target == QLatin1String("xls"))
        return {"\x06\x00", "\xFD\x00", "\x03\x02", "\x05\x02", "\x7E\x02", "\xFC\x00", "\x3C\x00",
                "\x00\x02", "\x09\x08", "\xFF\xFF", "\xFE\xFF\xFF\xFF", "\x00\x00\x00\x00"};
    if (target == QLatin1String("fbz"))
        return {"\xFF\xFF\xFF\xFF", "\x00\x00\x00\x00", "\x78\xDA", "\x78\x9C", "\x01\x00\x00\x00"};
    return {};
}

QByteArray mutate(const QByteArray& base, const QVector<QByteArray>& pool, const QVector<QByteArray>& tokens,
                  std::mt19937& rng) {
    QByteArray s = base;
    auto pick = [&](int n) { return n <= 0 ? 0 : int(rng() % unsigned(n)); };
    const int steps = 1 + pick(8);
    for (int i = 0; i < steps; ++i) {
        const int at = pick(int(s.size()) + 1);
        switch (pick(9)) {
        case 0: // flip a bit
            if (!s.isEmpty()) s[pick(int(s.size()))] = char(s[pick(int(s.size()))] ^ (1 << pick(8)));
            break;
        case 1: // a random byte
            if (!s.isEmpty()) s[pick(int(s.size()))] = char(rng());
            break;
        case 2: // insert random bytes
            for (int k = 1 + pick(4); k > 0; --k)
                s.insert(at, char(rng()));
            break;
        case 3: // delete a run
            if (!s.isEmpty()) s.remove(at, 1 + pick(16));
            break;
        case 4: { // repeat a run
            const QByteArray run = s.mid(at, 1 + pick(32));
            s.insert(at, run.repeated(1 + pick(3)));
            break;
        }
        case 5: // a token
        case 6:
            if (!tokens.isEmpty()) s.insert(at, tokens[pick(int(tokens.size()))]);
            break;
        case 7: { // splice with another input
            const QByteArray& other = pool[pick(int(pool.size()))];
            s = s.left(at) + other.mid(pick(int(other.size()) + 1));
            break;
        }
        case 8: // cut
            s.truncate(at);
            break;
        }
        if (s.size() > 64 * 1024) s.truncate(64 * 1024);
    }
    return s;
}

const char* g_target = nullptr;
QByteArray g_input;

void saveFailure() {
    if (!g_target) return;
    const QString name = QStringLiteral("fuzz-failure-%1.bin").arg(QLatin1String(g_target));
    QFile f(name);
    if (f.open(QIODevice::WriteOnly)) f.write(g_input);
    std::fprintf(stderr, "input (%d bytes) written to %s\n", int(g_input.size()), qPrintable(name));
}

void onSignal(int sig) {
    std::signal(sig, SIG_DFL);
    saveFailure();
    std::raise(sig);
}

} // namespace

int main(int argc, char** argv) {
    long runs = 3000;
    unsigned seed = 20240315;
    QString corpus = QStringLiteral(CHENGLAN_FUZZ_CORPUS);
    QStringList only;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--runs") && i + 1 < argc)
            runs = std::atol(argv[++i]);
        else if (a == QLatin1String("--seed") && i + 1 < argc)
            seed = unsigned(std::strtoul(argv[++i], nullptr, 10));
        else if (a == QLatin1String("--corpus") && i + 1 < argc)
            corpus = QString::fromLocal8Bit(argv[++i]);
        else if (a == QLatin1String("--write-seeds") && i + 1 < argc) {
            const QString out = QString::fromLocal8Bit(argv[++i]);
            size_t n = 0;
            const clfuzz::Target* ts = clfuzz::targets(&n);
            for (size_t t = 0; t < n; ++t) {
                const QVector<QByteArray> seeds = clfuzz::builtinSeeds(ts[t].name);
                const QString dir = out + QLatin1Char('/') + QLatin1String(ts[t].name);
                QDir().mkpath(dir);
                for (int k = 0; k < seeds.size(); ++k) {
                    QFile f(dir + QStringLiteral("/builtin-%1").arg(k + 1));
                    if (f.open(QIODevice::WriteOnly)) f.write(seeds[k]);
                }
            }
            return 0;
        } else if (a.startsWith(QLatin1String("--"))) {
            std::fprintf(stderr, "usage: %s [--runs N] [--seed S] [--corpus DIR] [TARGET...]\n", argv[0]);
            return 2;
        } else
            only << a;
    }
    std::signal(SIGABRT, onSignal);
    std::signal(SIGSEGV, onSignal);
    std::signal(SIGFPE, onSignal);
    std::signal(SIGBUS, onSignal);
    std::signal(SIGILL, onSignal);

    size_t count = 0;
    const clfuzz::Target* all = clfuzz::targets(&count);
    std::printf("seed %u, %ld mutated inputs per target, corpus %s\n", seed, runs, qPrintable(corpus));
    long total = 0;
    for (size_t t = 0; t < count; ++t) {
        const clfuzz::Target& target = all[t];
        if (!only.isEmpty() && !only.contains(QLatin1String(target.name))) continue;
        QVector<QByteArray> pool{QByteArray()};
        pool += clfuzz::builtinSeeds(target.name);
        const QDir dir(corpus + QLatin1Char('/') + QLatin1String(target.name));
        for (const QString& f : dir.entryList(QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(f));
            if (file.open(QIODevice::ReadOnly)) pool << file.readAll();
        }
        const QVector<QByteArray> tokens = tokensFor(QLatin1String(target.name));
        std::mt19937 rng(seed ^ unsigned(t * 0x9E3779B9u));
        g_target = target.name;
        QElapsedTimer timer;
        timer.start();
        long done = 0;
        for (const QByteArray& s : pool) {
            g_input = s;
            target.run(reinterpret_cast<const uint8_t*>(s.constData()), size_t(s.size()));
            ++done;
        }
        for (long i = 0; i < runs; ++i) {
            g_input = mutate(pool[int(rng() % unsigned(pool.size()))], pool, tokens, rng);
            target.run(reinterpret_cast<const uint8_t*>(g_input.constData()), size_t(g_input.size()));
            ++done;
        }
        std::printf("%-16s %8ld executions (%d seeds) in %6.0f ms\n", target.name, done, int(pool.size()),
                    timer.nsecsElapsed() / 1e6);
        std::fflush(stdout);
        total += done;
    }
    g_target = nullptr;
    std::printf("total %ld executions, no failures\n", total);
    return 0;
}
