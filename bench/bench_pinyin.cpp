// Pinyin initials: GetPinyinCode over a long mixed text (Chinese, ASCII, full-width, Greek, circled
// numbers, characters outside GBK), beside a plain byte copy of the same text. Also the short-name
// case the edit windows and imports run, and the GBK step alone beside Qt's (ICU) GBK encoder.
// The sides of each comparison take turns in every round; each figure is shown as the best and
// the median, each ratio as the ratio of the best times and the median of the per-round ratios.
// No database is read here, so there is neither a bare fetch nor a cold round.
//
//   bench_pinyin [CHARACTERS]   (default 4000000)
#include "BenchData.h"
#include "BenchHarness.h"
#include "core/IMCode.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringEncoder>
#include <QStringList>
#include <QTextStream>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

using namespace cl;

namespace {

const QStringList kSamples = {
    QStringLiteral("螺丝刀 M6x30 不锈钢"), QStringLiteral("北京同仁堂药业有限公司"),
    QStringLiteral("測試倉庫（二號）"),    QStringLiteral("ａｂｃ１２３－ＸＹＺ"),
    QStringLiteral("α-淀粉酶 β型 Ω"),      QStringLiteral("①号货架 ⑵层 Ⅻ"),
    QStringLiteral("A4 copy paper 80g"),   QStringLiteral("张三丰、李四"),
    QStringLiteral("表情😀 한글 €5"),
};

QString makeText(int characters) {
    QString text;
    text.reserve(characters + 64);
    for (int i = 0; text.size() < characters; ++i) {
        text += kSamples.at(i % kSamples.size());
        text += QLatin1Char(' ');
    }
    text.truncate(characters);
    return text;
}

// The sides in turn, `rounds` rounds; each side's work timed.
clbench::Comparison compare(const QStringList& sides, int rounds, const QVector<std::function<void()>>& work) {
    clbench::Comparison cmp(sides, {"ms"});
    cmp.run(rounds, [&](int side) {
        QElapsedTimer t;
        t.start();
        work[side]();
        return QVector<double>{clbench::msSince(t)};
    });
    cmp.noCold("text in memory: no file to drop");
    return cmp;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int characters = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 4000000;
    const QString text = makeText(qMax(characters, 1000));
    const qsizetype bytes = text.size() * qsizetype(sizeof(char16_t));
    const double mb = bytes / 1e6;
    QTextStream out(stdout);
    volatile qsizetype sink = 0;

    std::vector<char> copy(bytes);
    out << "text: " << text.size() << " characters (" << mb << " MB as UTF-16)\n";
    out.flush();
    const clbench::Comparison whole =
        compare({"byte copy", "GetPinyinCode flags 2", "GetPinyinCode flags 7"}, 5,
                {[&] {
                     std::memcpy(copy.data(), text.utf16(), bytes);
                     sink = sink + copy[bytes / 2];
                 },
                 [&] { sink = sink + GetPinyinCode(text, 2, INT_MAX).size(); },
                 [&] { sink = sink + GetPinyinCode(text, 7, INT_MAX).size(); }});
    whole.print("the long text", 0);
    std::printf("  GetPinyinCode flags 2: %.1f MB/s (best)\n", mb / whole.best(1) * 1e3);

    // Names one at a time, as the edit windows and imports convert them.
    QStringList names;
    for (int i = 0; i < 100000; ++i)
        names << kSamples.at(i % kSamples.size()) + QString::number(i);
    const clbench::Comparison perName = compare({"byte copy per name", "GetPinyinCode per name"}, 5,
                                                {[&] {
                                                     for (const QString& n : names) {
                                                         std::memcpy(copy.data(), n.utf16(),
                                                                     n.size() * sizeof(char16_t));
                                                         sink = sink + copy[0];
                                                     }
                                                 },
                                                 [&] {
                                                     for (const QString& n : names)
                                                         sink = sink + GetPinyinCode(n, kImCodeFlags,
                                                                                     kImCodeMaxLength)
                                                                           .size();
                                                 }});
    perName.print(QStringLiteral("%1 names").arg(names.size()), 0);
    std::printf("  %.0f ns per name (best)\n", perName.best(1) / names.size() * 1e6);

    // The GBK step alone: the generated table against Qt's converter.
    QStringEncoder icu("GBK", QStringConverter::Flag::Stateless);
    if (icu.isValid()) {
        const clbench::Comparison gbk = compare({"QStringEncoder(\"GBK\")", "generated table"}, 5,
                                                {[&] {
                                                     QByteArray b = icu.encode(text);
                                                     sink = sink + b.size();
                                                 },
                                                 [&] { sink = sink + toGbk(text).size(); }});
        gbk.print("GBK step", 0);
    } else {
        std::printf("GBK step: no GBK converter in this Qt\n");
    }
    return sink == -1;
}
