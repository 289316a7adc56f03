/*
 * Shared fault reporting, a scratch folder and five fuzz targets (INI files, terminal scan files,
 * report templates, pinyin codes and decimal text), plus the registry that names these together
 * with the service request and file targets. Each target turns the fuzzer's bytes into input,
 * often using the first byte to choose a mode, runs the code under test and checks properties such
 * as round trips, agreement between two paths and bounds. A broken property goes to fault, which
 * aborts so the fuzzer records the input. builtinSeeds adds the two default bill templates to
 * fileSeeds for the report target, and targets and findTarget expose kTargets by count or by name.
 */
#include "FuzzTargets.h"

#include "core/Decimal.h"
#include "core/IMCode.h"
#include "core/IniFile.h"
#include "core/TerminalFile.h"
#include "report/DefaultTemplates.h"
#include "report/ReportFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace cl;

namespace clfuzz {

// Flushes stderr before aborting so the message is not lost.
void fault(const char* target, const QString& what) {
    std::fprintf(stderr, "fuzz target %s: check failed: %s\n", target, qPrintable(what));
    std::fflush(stderr);
    std::abort();
}

// One scratch folder per process for the targets that read files.
// In memory where the system has a tmpfs, since every INI write is synced to disk.
const QString& scratchFolder() {
    // Created once per process; QTemporaryDir replaces XXXXXX with a unique suffix and removes the
    // folder at exit.
    static std::unique_ptr<QTemporaryDir> dir =
        std::make_unique<QTemporaryDir>(QDir(QStringLiteral("/dev/shm")).exists()
                                            ? QStringLiteral("/dev/shm/chenglan-fuzz-XXXXXX")
                                            : QDir::tempPath() + QStringLiteral("/chenglan-fuzz-XXXXXX"));
    static const QString path = dir->path();
    return path;
}

namespace {

// The message expression is evaluated only when the condition fails, so a passing check builds no
// string.
#define CHECK(target, cond, what)                                                                            \
    do {                                                                                                     \
        if (!(cond)) fault(target, what);                                                                    \
    } while (0)

QByteArray bytesOf(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace

// ---------------------------------------------------------------- INI files

void iniFile(const uint8_t* data, size_t size) {
    const char* T = "inifile";
    // The first byte picks what is written afterwards; the rest is the file.
    const uint8_t choice = size > 0 ? data[0] : 0;
    // The file is what follows the choice byte; an input of one byte writes an empty file.
    const QByteArray content = size > 1 ? bytesOf(data + 1, size - 1) : QByteArray();
    const QString path = scratchFolder() + QStringLiteral("/fuzz.ini");
    // Removes the file and its ".bad" companion so each run starts without either from an earlier
    // input.
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".bad"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            fault(T, "cannot write scratch file");
    }
    IniFile ini(path);
    // Everything readable, as read before the write.
    struct Entry {
        QString section, key, value;
    };
    // Every entry as read before the write, to compare against afterwards.
    QVector<Entry> before;
    const QStringList sections = ini.sections();
    for (const QString& s : sections) {
        const QStringList keys = ini.keys(s);
        for (const QString& k : keys) {
            CHECK(T, ini.contains(s, k), QStringLiteral("listed key [%1] %2 not found").arg(s, k));
            before.append({s, k, ini.readString(s, k)});
            (void)ini.readInt(s, k, -7);
            (void)ini.readBool(s, k, true);
        }
    }
    // State is taken before the write, since entries are compared only for a file that read as Ok.
    const IniFile::State state = ini.state();

    // One write: to an entry the file already has, or a new one.
    QString section = QStringLiteral("Fuzz"), key = QStringLiteral("Key");
    // Bit 0 rewrites an existing entry, index (choice >> 1) % count: choice 5 with three entries
    // gives 2, the third. Bit 1 adds key "Key" to an existing section.
    if ((choice & 1) && !before.isEmpty()) {
        const Entry& e = before[(choice >> 1) % before.size()];
        section = e.section;
        key = e.key;
    } else if ((choice & 2) && !sections.isEmpty()) {
        section = sections[(choice >> 2) % sections.size()];
    }
    // The value holds '=', brackets and non-ASCII text to test how the writer stores them.
    const QString value = QStringLiteral("值 %1 = [x]").arg(choice);
    if (!ini.writeString(section, key, value)) return; // a name the writer refuses
    CHECK(T, ini.readString(section, key) == value,
          QStringLiteral("[%1] %2 reads \"%3\" after writing \"%4\"")
              .arg(section, key, ini.readString(section, key), value));
    if (state != IniFile::State::Ok) return; // a garbage file is started afresh
    // Every other entry reads as before.
    for (const Entry& e : before) {
        // The written entry itself is skipped, matched without regard to case.
        if (e.section.compare(section, Qt::CaseInsensitive) == 0 &&
            e.key.compare(key, Qt::CaseInsensitive) == 0)
            continue;
        const QString now = ini.readString(e.section, e.key);
        CHECK(T, now == e.value,
              QStringLiteral("[%1] %2 was \"%3\", after writing [%4] %5 reads \"%6\"")
                  .arg(e.section, e.key, e.value, section, key, now));
    }
    CHECK(T, ini.removeKey(section, key), QStringLiteral("cannot remove [%1] %2").arg(section, key));
}

// ---------------------------------------------------------------- terminal files

void terminalFile(const uint8_t* data, size_t size) {
    const char* T = "terminalfile";
    const uint8_t choice = size > 0 ? data[0] : 0;
    const QByteArray bytes = size > 1 ? bytesOf(data + 1, size - 1) : QByteArray();
    // Bit 0 picks tab or comma as the separator.
    const terminal::Separator sep = (choice & 1) ? terminal::Separator::Tab : terminal::Separator::Comma;
    // Bit 1 gives a full sheet of rows; otherwise 1 + (choice >> 2), so choice 8 allows 3 lines
    // and 0x84 allows 34.
    const int room = (choice & 2) ? terminal::SheetRows : 1 + (choice >> 2);
    const terminal::TerminalRead r = terminal::parseTerminalBytes(bytes, sep, room, (choice & 0x80) != 0);
    if (!r.ok()) {
        // A refused file carries no lines.
        CHECK(T, r.lines.isEmpty(), QStringLiteral("refused file with %1 lines").arg(r.lines.size()));
        return;
    }
    CHECK(T, r.lines.size() <= room, QStringLiteral("%1 lines read, room %2").arg(r.lines.size()).arg(room));
    CHECK(T, r.problems.size() <= terminal::MaxProblems && r.problemCount >= r.problems.size(),
          QStringLiteral("problems %1, count %2").arg(r.problems.size()).arg(r.problemCount));
    int last = 0;
    for (const terminal::ScannedLine& l : r.lines) {
        // Line numbers start above 0 and strictly increase.
        CHECK(T, l.line > last,
              QStringLiteral("line numbers not increasing: %1 after %2").arg(l.line).arg(last));
        last = l.line;
        CHECK(T, !l.barcode.isEmpty() && l.barcode == l.barcode.trimmed(),
              QStringLiteral("line %1: barcode \"%2\"").arg(l.line).arg(l.barcode));
        CHECK(T, l.barcode.size() <= terminal::MaxLineChars,
              QStringLiteral("line %1: barcode too long").arg(l.line));
        if (l.quantity)
            CHECK(T, !l.quantityText.isEmpty(), QStringLiteral("line %1: quantity without text").arg(l.line));
    }
    for (const terminal::LineProblem& p : r.problems)
        (void)p.text();
    terminal::CountSheet sheet;
    // fill takes at most SheetRows lines, and the sheet's count must equal what it took.
    const int filled = sheet.fill(r.lines, QStringLiteral("0.00"));
    CHECK(T, filled == std::min<int>(r.lines.size(), terminal::SheetRows) && sheet.count() == filled,
          QStringLiteral("sheet filled %1 of %2 lines, count %3")
              .arg(filled)
              .arg(r.lines.size())
              .arg(sheet.count()));
    (void)sheet.firstBadQuantity();
    (void)sheet.anyBarcode();
    // The field splitter alone, over the text as UTF-8.
    const QString text = QString::fromUtf8(bytes.left(4096));
    for (const QString& line : text.split(QLatin1Char('\n')))
        (void)terminal::splitFields(line, sep);
}

// ---------------------------------------------------------------- report templates

void reportTemplate(const uint8_t* data, size_t size) {
    const char* T = "reporttemplate";
    report::ReportTemplate t;
    QString error;
    // A refusal's message starts with the fixed "错误信息：" prefix.
    if (!report::LoadTemplate(bytesOf(data, size), &t, &error)) {
        CHECK(T, error.startsWith(QStringLiteral("错误信息：")),
              QStringLiteral("error text \"%1\"").arg(error));
        return;
    }
    // What loads saves, and what it saves loads to the same template.
    const QByteArray saved = report::SaveTemplate(t);
    report::ReportTemplate again;
    CHECK(T, report::LoadTemplate(saved, &again, &error),
          QStringLiteral("a loaded template saves to text that does not load: %1").arg(error));
    const QByteArray savedAgain = report::SaveTemplate(again);
    // Compares the second save with the first, not with the input bytes, since loading may
    // normalise the text.
    CHECK(T, savedAgain == saved, QStringLiteral("save, load and save again differ"));
}

// ---------------------------------------------------------------- pinyin walk

void pinyin(const uint8_t* data, size_t size) {
    const char* T = "pinyin";
    // A signed byte % 8 gives -7 to 7; any negative flags must give an empty code.
    const int flags = size > 0 ? int(int8_t(data[0])) % 8 : 0; // negatives included
    // A signed byte times 3 gives -384 to 381: 0x10 allows 48 characters, 0x80 gives -384.
    const int maxLength = size > 1 ? int(int8_t(data[1])) * 3 : 255;
    const QByteArray rest = size > 2 ? bytesOf(data + 2, size - 2) : QByteArray();
    auto checkCode = [&](const QString& code, const char* via) {
        if (flags < 0 || maxLength <= 0) {
            CHECK(T, code.isEmpty(),
                  QStringLiteral("%1: code \"%2\" with flags %3, length %4")
                      .arg(via, code)
                      .arg(flags)
                      .arg(maxLength));
            return;
        }
        CHECK(T, code.size() <= maxLength,
              QStringLiteral("%1: %2 characters, at most %3").arg(via).arg(code.size()).arg(maxLength));
        // With PinyinKeepAll any character is allowed, so only the length is checked.
        if (flags & PinyinKeepAll) return;
        for (QChar c : code) {
            // Full-width small letters stay small.
            const bool ok = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                            (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                            (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                            ((flags & PinyinUnknownMark) && c == QLatin1Char('?'));
            CHECK(T, ok,
                  QStringLiteral("%1: character U+%2 in \"%3\" (flags %4)")
                      .arg(via)
                      .arg(c.unicode(), 4, 16, QLatin1Char('0'))
                      .arg(code)
                      .arg(flags));
        }
    };
    checkCode(pinyinCodeFromGbk(rest, flags, maxLength), "gbk bytes");
    const QString text = QString::fromUtf8(rest);
    checkCode(GetPinyinCode(text, flags, maxLength), "text");
    // The same text through its GBK bytes gives the same code.
    CHECK(T, GetPinyinCode(text, flags, maxLength) == pinyinCodeFromGbk(toGbk(text), flags, maxLength),
          QStringLiteral("text and its GBK bytes give different codes"));
    const QString im = imCodeOf(text);
    CHECK(T, im == im.trimmed() && im.size() <= kImCodeMaxLength, QStringLiteral("IMCODE \"%1\"").arg(im));
}

// ---------------------------------------------------------------- Decimal::parse

void decimalParse(const uint8_t* data, size_t size) {
    const char* T = "decimal";
    const QByteArray bytes = bytesOf(data, size);
    // The same bytes are tried as UTF-8 and as Latin-1 text.
    for (const QString& text : {QString::fromUtf8(bytes), QString::fromLatin1(bytes)}) {
        const std::optional<Decimal> d = Decimal::parse(text);
        // fromVariant takes exactly the text parse takes.
        bool threw = false;
        Decimal v;
        try {
            v = Decimal::fromVariant(QVariant(text));
        } catch (const DecimalError&) {
            threw = true;
        }
        CHECK(T, threw == !d.has_value(),
              QStringLiteral("parse and fromVariant disagree on \"%1\"").arg(text));
        if (!d) continue;
        CHECK(T, v == *d, QStringLiteral("parse and fromVariant give different values for \"%1\"").arg(text));
        // Printed and parsed back: the same value.
        const QString printed = d->toString();
        const std::optional<Decimal> back = Decimal::parse(printed);
        CHECK(T, back && *back == *d,
              QStringLiteral("\"%1\" prints as \"%2\", which does not parse back").arg(text, printed));
        for (int places = 0; places <= 4; ++places) {
            // The text of the rounded value; a value that rounds out of the range still prints
            // (its text then does not parse back, and rounded() refuses it).
            const QString s = d->toString(places);
            std::optional<Decimal> r;
            try {
                r = d->rounded(places);
            } catch (const DecimalError&) {
            }
            const std::optional<Decimal> p = Decimal::parse(s);
            // For each place count, parsing the printed text and rounded() must both succeed or
            // both fail, and agree in value.
            CHECK(T, p.has_value() == r.has_value(),
                  QStringLiteral("\"%1\" with %2 places: \"%3\" parses %4, rounded() %5")
                      .arg(text)
                      .arg(places)
                      .arg(s, p ? "yes" : "no", r ? "succeeds" : "throws"));
            if (p)
                CHECK(T, *p == *r,
                      QStringLiteral("\"%1\" with %2 places: \"%3\" is not the rounded value")
                          .arg(text)
                          .arg(places)
                          .arg(s));
        }
        // Arithmetic must only not crash; DecimalError is allowed, and division is skipped for
        // zero.
        try {
            (void)(*d + *d);
            (void)(*d * *d);
            if (!d->isZero()) (void)(Decimal::fromInt(1) / *d);
        } catch (const DecimalError&) {
        }
    }
}

// ---------------------------------------------------------------- registry

namespace {
// Names the fuzzer uses to pick a target.
const Target kTargets[] = {
    {"inifile", iniFile}, {"terminalfile", terminalFile}, {"reporttemplate", reportTemplate},
    {"pinyin", pinyin},   {"decimal", decimalParse},
    {"servicerequest", serviceRequest},
    {"xlsx", xlsxFile},   {"xls", xlsFile},
    {"fbz", fbzFile},
};
} // namespace

QVector<QByteArray> builtinSeeds(const char* target) {
    QVector<QByteArray> seeds = fileSeeds(target);
    if (std::strcmp(target, "reporttemplate") == 0)
        for (report::BillForm f : {report::BillForm::Outbound, report::BillForm::Inbound})
            seeds << report::SaveTemplate(report::DefaultBillTemplate(f));
    return seeds;
}

const Target* targets(size_t* count) {
    *count = sizeof kTargets / sizeof kTargets[0];
    return kTargets;
}

// Linear search by exact name; an unknown name gives nullptr.
const Target* findTarget(const char* name) {
    for (const Target& t : kTargets)
        if (std::strcmp(t.name, name) == 0) return &t;
    return nullptr;
}

} // namespace clfuzz
