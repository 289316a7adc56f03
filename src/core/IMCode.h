#pragma once
// Pinyin initials (拼音简码) of names, the IMCODE of products, partners and employees.
//
// The name is taken as GBK (code page 936) bytes and walked byte by byte: ASCII letters and digits
// are kept in upper case, each Chinese character gives the first letter of its Mandarin syllable,
// the numbered symbols of GBK row 0xA2 give their number, full-width ASCII its ASCII letter or digit,
// and Greek letters their Latin transliteration. The tables are generated data
// (tools/gen_pinyin/gen_pinyin.py → PinyinTables.inc); nothing here touches a database and the only
// allocations are one buffer for the GBK bytes of a long text and the result itself.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace cl {

enum PinyinFlag {
    PinyinWholeSyllable = 1, // the whole syllable ("SHANG") instead of its initial ("S")
    PinyinUnknownMark = 2,   // "?" for a double-byte character without a known reading
    PinyinKeepAll = 4,       // keep every single-byte and full-width ASCII character, not only
                             // letters and digits
};

// The flags and length every master-data caller uses for IMCODE.
constexpr int kImCodeFlags = PinyinUnknownMark;
constexpr int kImCodeMaxLength = 255;

// Pinyin code of `text` under `flags` (a combination of PinyinFlag), cut to at most `maxLength`
// characters. Negative flags, or a maximum length of 0 or less, give an empty text. A character
// GBK cannot represent counts as one "?" byte, so it is dropped unless PinyinKeepAll is set.
//   GetPinyinCode("商品", 2, 255) == "SP"; GetPinyinCode("商品", 3, 255) == "SHANGPIN".
QString GetPinyinCode(const QString& text, int flags, int maxLength);

// The same walk over bytes that are already GBK. A byte of 0x81 or above starts a double-byte
// character when a byte of 0x40 or above follows it; otherwise it stands alone (and, not being
// ASCII, is kept only under PinyinKeepAll, as "?").
QString pinyinCodeFromGbk(QByteArrayView gbk, int flags, int maxLength);

// `text` in GBK, each character outside the character set (including any outside the BMP)
// replaced by the single byte '?'.
QByteArray toGbk(const QString& text);

// IMCODE of a master-data row from its name: GetPinyinCode(name, kImCodeFlags, kImCodeMaxLength),
// trimmed.
QString imCodeOf(const QString& name);

} // namespace cl
