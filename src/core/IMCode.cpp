#include "IMCode.h"

#include <QVarLengthArray>
#include <QtGlobal>

namespace cl {

namespace {

#include "PinyinTables.inc"

constexpr int kTrailCount = 191; // trail bytes 0x40..0xFE
constexpr int kSyllableCount = int(sizeof(kSyllables) / sizeof(kSyllables[0]));
constexpr char kSubstitute = '?';

static_assert(sizeof(kSyllableIndex) / sizeof(kSyllableIndex[0]) == 126 * kTrailCount);

inline bool isAsciiAlnum(unsigned c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

inline char16_t asciiUpper(unsigned c) {
    return char16_t(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

// Writes the GBK bytes of `text` to `out`, which has room for 2 * text.size() bytes; returns the
// number written.
qsizetype encodeGbk(QStringView text, char* out) {
    char* o = out;
    const char16_t* p = text.utf16();
    const char16_t* end = p + text.size();
    while (p < end) {
        const char16_t u = *p++;
        if (u < 0x80) {
            *o++ = char(u);
            continue;
        }
        if (u >= 0xD800 && u <= 0xDFFF) {
            // A surrogate pair is one character outside the character set: one substitute byte.
            if (u <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) ++p;
            *o++ = kSubstitute;
            continue;
        }
        const quint16 code = kUnicodeToGbk[kUnicodePage[u >> 8]][u & 0xFF];
        if (code == 0) {
            *o++ = kSubstitute;
        } else {
            *o++ = char(code >> 8);
            *o++ = char(code & 0xFF);
        }
    }
    return o - out;
}

// The result under construction, written straight into the string's buffer and cut off at the
// maximum length. The buffer starts at one character per input byte, enough for initials, and
// doubles in the rare case that whole syllables or table entries need more.
class Output {
public:
    Output(QString& s, qsizetype limit, qsizetype expected) : m_s(s), m_limit(limit) {
        reserve(qMin(limit, expected));
    }
    bool full() const { return m_len >= m_limit; }
    void put(char16_t c) {
        if (m_len == m_cap) {
            if (m_len >= m_limit) return;
            reserve(qMin(m_limit, 2 * m_cap));
        }
        m_d[m_len++] = c;
    }
    // A length-prefixed table entry, in upper case.
    void putEntry(const char* entry) {
        const int n = static_cast<unsigned char>(entry[0]);
        for (int k = 1; k <= n; ++k)
            put(asciiUpper(static_cast<unsigned char>(entry[k])));
    }
    void finish() { m_s.truncate(m_len); }

private:
    void reserve(qsizetype cap) {
        m_cap = qMin(m_limit, qMax<qsizetype>(cap, 8));
        m_s.resize(m_cap);
        m_d = reinterpret_cast<char16_t*>(m_s.data());
    }

    QString& m_s;
    qsizetype m_limit;
    qsizetype m_cap = 0;
    qsizetype m_len = 0;
    char16_t* m_d = nullptr;
};

} // namespace

QString pinyinCodeFromGbk(QByteArrayView gbk, int flags, int maxLength) {
    if (flags < 0 || maxLength <= 0 || gbk.isEmpty()) return {};
    const bool whole = flags & PinyinWholeSyllable;
    const bool mark = flags & PinyinUnknownMark;
    const bool keepAll = flags & PinyinKeepAll;

    QString result;
    Output out(result, maxLength, gbk.size());
    const auto* p = reinterpret_cast<const unsigned char*>(gbk.data());
    const qsizetype n = gbk.size();
    qsizetype i = 0;
    while (i < n && !out.full()) {
        const unsigned b = p[i];
        if (b < 0x81 || i + 1 >= n || p[i + 1] < 0x40) {
            if (b < 0x80) {
                if (keepAll || isAsciiAlnum(b)) out.put(asciiUpper(b));
            } else if (keepAll) {
                out.put(u'?'); // a stray non-ASCII byte has no character of its own
            }
            ++i;
            continue;
        }
        const unsigned lead = b;
        const unsigned trail = p[i + 1];
        i += 2;
        switch (lead) {
        case 0xA2: // numbered and circled digits, Roman numerals
            if (trail >= 0xA1 && trail <= 0xFE)
                out.putEntry(kRowA2[trail - 0xA1]);
            else if (mark)
                out.put(u'?');
            break;
        case 0xA3: // full-width ASCII, kept as it is (a full-width small letter stays small)
            if (trail >= 0xA1 && trail <= 0xFE) {
                const unsigned c = trail - 0x80;
                if (keepAll || isAsciiAlnum(c)) out.put(char16_t(c));
            } else if (mark) {
                out.put(u'?');
            }
            break;
        case 0xA6: // Greek capitals, then Greek small letters
            if (trail >= 0xA1 && trail <= 0xB8)
                out.putEntry(kGreek[trail - 0xA1]);
            else if (trail >= 0xC1 && trail <= 0xD8)
                out.putEntry(kGreek[trail - 0xC1]);
            else if (mark)
                out.put(u'?');
            break;
        default: {
            int number = 0;
            if (lead <= 0xFE && trail <= 0xFE)
                number = kSyllableIndex[(lead - 0x81) * kTrailCount + (trail - 0x40)];
            if (number >= 1 && number <= kSyllableCount) {
                const char* syllable = kSyllables[number - 1];
                if (whole)
                    out.putEntry(syllable);
                else if (syllable[0] > 0)
                    out.put(asciiUpper(static_cast<unsigned char>(syllable[1])));
            } else if (mark) {
                out.put(u'?');
            }
        }
        }
    }
    out.finish();
    return result;
}

QString GetPinyinCode(const QString& text, int flags, int maxLength) {
    if (flags < 0 || maxLength <= 0 || text.isEmpty()) return {};
    // One buffer for the whole text: on the stack for names, one heap block for long texts.
    QVarLengthArray<char, 1024> gbk(text.size() * 2);
    const qsizetype n = encodeGbk(text, gbk.data());
    return pinyinCodeFromGbk(QByteArrayView(gbk.data(), n), flags, maxLength);
}

QByteArray toGbk(const QString& text) {
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    out.truncate(encodeGbk(text, out.data()));
    return out;
}

QString imCodeOf(const QString& name) {
    return GetPinyinCode(name, kImCodeFlags, kImCodeMaxLength).trimmed();
}

} // namespace cl
