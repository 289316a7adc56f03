// Pinyin initials: GetPinyinCode over a long mixed text (Chinese, ASCII, full-width, Greek, circled
// numbers, characters outside GBK), beside a plain byte copy of the same text. Also the short-name
// case the edit windows and imports run, and the GBK step alone beside Qt's (ICU) GBK encoder.
// Each figure is the best of several runs; the ratios are the figures to watch.
//
//   bench_pinyin [CHARACTERS]   (default 4000000)
#include "core/IMCode.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringEncoder>
#include <QStringList>
#include <QTextStream>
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

// Best of `runs` timings of `work`, in seconds.
double best(int runs, const std::function<void()>& work) {
    double fastest = 1e30;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        work();
        fastest = qMin(fastest, t.nsecsElapsed() / 1e9);
    }
    return fastest;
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
    const double tCopy = best(7, [&] {
        std::memcpy(copy.data(), text.utf16(), bytes);
        sink = sink + copy[bytes / 2];
    });
    const double tInitials = best(5, [&] { sink = sink + GetPinyinCode(text, 2, INT_MAX).size(); });
    const double tWhole = best(5, [&] { sink = sink + GetPinyinCode(text, 7, INT_MAX).size(); });

    out << "text: " << text.size() << " characters (" << mb << " MB as UTF-16)\n";
    out << QString::asprintf("byte copy                  %9.1f MB/s\n", mb / tCopy);
    out << QString::asprintf("GetPinyinCode flags 2      %9.1f MB/s   %6.1f x the copy time\n",
                             mb / tInitials, tInitials / tCopy);
    out << QString::asprintf("GetPinyinCode flags 7      %9.1f MB/s   %6.1f x the copy time\n", mb / tWhole,
                             tWhole / tCopy);

    // Names one at a time, as the edit windows and imports convert them.
    QStringList names;
    for (int i = 0; i < 100000; ++i)
        names << kSamples.at(i % kSamples.size()) + QString::number(i);
    qsizetype nameBytes = 0;
    for (const QString& n : names)
        nameBytes += n.size() * qsizetype(sizeof(char16_t));
    const double tNames = best(5, [&] {
        for (const QString& n : names)
            sink = sink + GetPinyinCode(n, kImCodeFlags, kImCodeMaxLength).size();
    });
    const double tNameCopy = best(5, [&] {
        for (const QString& n : names) {
            std::memcpy(copy.data(), n.utf16(), n.size() * sizeof(char16_t));
            sink = sink + copy[0];
        }
    });
    out << QString::asprintf(
        "%d names: %.0f ns per name, byte copy %.0f ns per name (%.1f MB/s vs %.1f MB/s)\n",
        int(names.size()), tNames / names.size() * 1e9, tNameCopy / names.size() * 1e9,
        nameBytes / 1e6 / tNames, nameBytes / 1e6 / tNameCopy);

    // The GBK step alone: the generated table against Qt's converter.
    const double tOurs = best(5, [&] { sink = sink + toGbk(text).size(); });
    QStringEncoder icu("GBK", QStringConverter::Flag::Stateless);
    if (icu.isValid()) {
        const double tIcu = best(5, [&] {
            QByteArray b = icu.encode(text);
            sink = sink + b.size();
        });
        out << QString::asprintf("GBK step: table %.1f MB/s, QStringEncoder(\"GBK\") %.1f MB/s\n", mb / tOurs,
                                 mb / tIcu);
    } else {
        out << QString::asprintf("GBK step: table %.1f MB/s (no GBK converter in this Qt)\n", mb / tOurs);
    }
    out << QString::asprintf("ratio pinyin/copy: %.1f\n", tInitials / tCopy);
    return sink == -1;
}
