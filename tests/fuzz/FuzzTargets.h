#pragma once
// Fuzz targets: the parsers that read outside input (settings and layout files, stock-taking
// terminal files, report templates, names walked for their pinyin code, typed-in numbers).
//
// Each target takes arbitrary bytes, runs the parser over them and checks what must hold for any
// input (a value read back after it was written, a template that saves and loads to the same
// text, a number that prints and parses to itself, limits on the result's size). A failed check
// aborts with a message, so a fuzzer records the input like any crash. The same functions are
// called by the libFuzzer entry points (clang, with AddressSanitizer and UndefinedBehaviorSanitizer)
// and by the random-input driver of the normal build.
#include <QByteArray>
#include <QString>
#include <QVector>
#include <cstddef>
#include <cstdint>

namespace clfuzz {

// Ends the process with a message naming the target: a failed check, recorded like a crash.
[[noreturn]] void fault(const char* target, const QString& what);
// One scratch folder per process for the targets that read files (in memory where it can).
const QString& scratchFolder();

struct Target {
    const char* name; // also the corpus folder's name
    void (*run)(const uint8_t* data, size_t size);
};

void iniFile(const uint8_t* data, size_t size);
void terminalFile(const uint8_t* data, size_t size);
void reportTemplate(const uint8_t* data, size_t size);
void pinyin(const uint8_t* data, size_t size);
void decimalParse(const uint8_t* data, size_t size);
void serviceRequest(const uint8_t* data, size_t size); // FuzzServiceRequest.cpp
// Files a user picks (FuzzFileTargets.cpp): workbooks for the import, packed backups.
void xlsxFile(const uint8_t* data, size_t size);
void xlsFile(const uint8_t* data, size_t size);
void fbzFile(const uint8_t* data, size_t size);
QVector<QByteArray> fileSeeds(const char* target);

// Seeds made by the program itself (the built-in report templates as saved), besides the files of
// the seed corpus.
QVector<QByteArray> builtinSeeds(const char* target);

// All targets, in a fixed order.
const Target* targets(size_t* count);
// The target of that name, or null.
const Target* findTarget(const char* name);

} // namespace clfuzz
