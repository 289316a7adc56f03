/*
 * Turns a stock-taking terminal's export into sheet rows. readTerminalFile reads at most MaxBytes,
 * cuts a truncated read back to whole lines and hands the bytes to parseTerminalBytes. That
 * function picks the encoding, refuses binary or undecodable input, splits each non-blank line
 * with splitFields and collects ScannedLine entries plus capped LineProblem records. CountSheet
 * holds SheetRows rows of barcode and quantity text: fill drops scanned lines into blank rows, and
 * firstBadQuantity and anyBarcode check the rows. m_count is kept apart from the row contents and
 * is changed only by fill, clear and setCount.
 */
#include "core/TerminalFile.h"

#include <QFile>
#include <QStringDecoder>

namespace cl::terminal {

namespace {

// Covers codes 1 to 0x20: space, tab, CR, LF and the other control characters. NUL is excluded,
// and wider blanks such as U+3000 do not count.
bool isBlankChar(QChar c) {
    return c.unicode() >= 1 && c.unicode() <= 0x20;
}

// Line number (from 1) of byte offset `at`.
int lineOfOffset(const QByteArray& bytes, qsizetype at) {
    return int(QByteArrayView(bytes).first(at).count('\n')) + 1;
}

} // namespace

QString LineProblem::text() const {
    return QStringLiteral("第%1行：%2").arg(line).arg(reason);
}

QString badQuantityText(int row) {
    // Takes a sheet row from 0, as firstBadQuantity returns it, and shows it from 1: row 4 reads
    // as 第5行.
    return QStringLiteral("第") + QString::number(row + 1) + QStringLiteral("行的数量不是合法的数字");
}

QStringList splitFields(const QString& line, Separator separator) {
    const QChar delimiter = separator == Separator::Comma ? QLatin1Char(',') : QLatin1Char('\t');
    const QChar quote = QLatin1Char('"');
    QStringList out;
    const int n = int(line.size());
    int p = 0;
    const auto skipBlanks = [&] {
        while (p < n && isBlankChar(line.at(p)) && line.at(p) != delimiter)
            ++p;
    };
    // A tab separator is itself a blank: runs of blanks and tabs then make one boundary.
    const auto skipBlanksAll = [&] {
        while (p < n && isBlankChar(line.at(p)))
            ++p;
    };
    // Leading blanks are skipped in both modes, so a line made only of control characters such as
    // "\x01" yields an empty list.
    skipBlanksAll();
    while (p < n) {
        QString field;
        // A quoted field runs to the closing quote and keeps blanks and separators; "" inside it
        // is one quote, and with no closing quote the field takes the rest of the line. Text right
        // after a closing quote starts a new field, so "a"b gives a and b.
        if (line.at(p) == quote) {
            ++p;
            while (p < n) {
                if (line.at(p) == quote) {
                    if (p + 1 < n && line.at(p + 1) == quote) {
                        field += quote;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                field += line.at(p++);
            }
        } else {
            const int start = p;
            // An unquoted field ends at any blank as well as at the separator, so "a b,5" gives a,
            // b and 5; a quote inside such a field is kept as an ordinary character.
            while (p < n && !isBlankChar(line.at(p)) && line.at(p) != delimiter)
                ++p;
            field = line.mid(start, p - start);
        }
        out << field;
        // In tab mode this also consumes every tab, so the separator branch below never fires
        // there: "a\t\tb" gives a and b, and a trailing tab adds no empty field.
        if (delimiter == QLatin1Char('\t'))
            skipBlanksAll();
        else
            skipBlanks();
        // In comma mode, "a,,b" gives a, an empty field and b, and "a," gives a and an empty last
        // field.
        if (p < n && line.at(p) == delimiter) {
            ++p;
            if (p >= n) out << QString(); // a separator at the end: an empty last field
            skipBlanks();
            // Two separators in a row: an empty field between them.
            while (p < n && line.at(p) == delimiter) {
                out << QString();
                ++p;
                if (p >= n) out << QString();
                skipBlanks();
            }
        }
    }
    return out;
}

TerminalRead parseTerminalBytes(const QByteArray& input, Separator separator, int room, bool truncated) {
    TerminalRead r;
    r.truncated = truncated;
    QByteArray bytes = input;
    QString text;
    QStringList rawLines;
    // FF FE and FE FF are the two UTF-16 byte-order marks; the decoder takes the byte order from
    // the mark.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        r.encoding = Encoding::Utf16;
        r.bom = true;
        QStringDecoder utf16(QStringConverter::Utf16, QStringConverter::Flag::Stateless);
        text = utf16.decode(bytes);
        if (utf16.hasError()) {
            r.error = QStringLiteral("文件不是有效的UTF-16文本，无法读取。");
            return r;
        }
        // Any U+FEFF left at the start is dropped so that it does not end up in the first barcode.
        if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
        // The NUL check comes after decoding here, because the UTF-16 bytes of plain ASCII text
        // contain many zero bytes; only a decoded U+0000 means binary content.
        const qsizetype nul = text.indexOf(QChar(0));
        if (nul >= 0) {
            r.error = QStringLiteral("第%1行含有二进制数据，该文件不是盘点机导出的文本文件。")
                          .arg(text.first(nul).count(QLatin1Char('\n')) + 1);
            return r;
        }
        rawLines = text.split(QLatin1Char('\n'));
    } else {
        if (bytes.startsWith("\xEF\xBB\xBF")) {
            r.bom = true;
            bytes.remove(0, 3);
        }
        // For 8-bit input, a zero byte marks the file as binary before any decoding is tried, and
        // the message names the line holding it.
        const qsizetype nul = bytes.indexOf('\0');
        if (nul >= 0) {
            r.error = QStringLiteral("第%1行含有二进制数据，该文件不是盘点机导出的文本文件。")
                          .arg(lineOfOffset(bytes, nul));
            return r;
        }
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        text = utf8.decode(bytes);
        // A byte-order mark forces UTF-8 even when decoding failed; unmarked input that is not
        // valid UTF-8 falls through to GBK.
        if (!utf8.hasError() || r.bom) {
            if (utf8.hasError()) {
                // Marked UTF-8 but not: name the first line that is not.
                const QList<QByteArray> lines = bytes.split('\n');
                for (int i = 0; i < lines.size(); ++i) {
                    QStringDecoder d(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
                    const QString decoded = d.decode(lines.at(i));
                    if (d.hasError()) {
                        r.error =
                            QStringLiteral("第%1行的文字不是有效的UTF-8编码，无法读取该文件。").arg(i + 1);
                        return r;
                    }
                }
            }
            r.encoding = Encoding::Utf8;
            rawLines = text.split(QLatin1Char('\n'));
        } else {
            r.encoding = Encoding::Gbk;
            // Splitting the bytes at '\n' is sound for GBK too, because its second bytes lie
            // between 0x40 and 0xFE. The CR stays at the line end and is chopped in the loop
            // below.
            const QList<QByteArray> lines = bytes.split('\n');
            for (int i = 0; i < lines.size(); ++i) {
                QStringDecoder gbk("GBK", QStringConverter::Flag::Stateless);
                // GBK depends on the codecs available to Qt on this machine; without it the file
                // is refused rather than misread.
                if (!gbk.isValid()) {
                    r.error = QStringLiteral("文件不是UTF-8编码，本机无法读取GBK编码的文件。");
                    return r;
                }
                QString line = gbk.decode(lines.at(i));
                if (gbk.hasError()) {
                    r.error = QStringLiteral(
                                  "第%1行的文字既不是UTF-8也不是GBK编码，该文件不是盘点机导出的文本文件。")
                                  .arg(i + 1);
                    return r;
                }
                rawLines << line;
            }
        }
    }

    // Counts every problem but keeps only the first MaxProblems: 150 bad lines give problemCount
    // 150 and 100 entries.
    const auto problem = [&](int line, const QString& reason) {
        ++r.problemCount;
        if (r.problems.size() < MaxProblems) r.problems.push_back({line, reason});
    };
    for (int i = 0; i < rawLines.size(); ++i) {
        QString line = rawLines.at(i);
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        // Blank lines take no row and do not count against `room`, but they still advance the file
        // line number.
        if (line.trimmed().isEmpty()) continue;
        // Tested only when another non-blank line is reached, so roomFilled is set only when
        // something was actually left unread; trailing blank lines do not set it.
        if (r.lines.size() >= room) {
            r.roomFilled = true;
            break;
        }
        const int number = i + 1;
        // The length is measured in UTF-16 units after the CR is removed, and a line that is too
        // long uses no room.
        if (line.size() > MaxLineChars) {
            problem(number, QStringLiteral("该行超过%1个字符，未导入").arg(MaxLineChars));
            continue;
        }
        const QStringList fields = splitFields(line, separator);
        // Reached only by a line of control characters, which trimmed() does not treat as blank.
        if (fields.isEmpty()) continue;
        ScannedLine s;
        s.line = number;
        s.barcode = fields.at(0).trimmed();
        if (s.barcode.isEmpty()) {
            problem(number, QStringLiteral("没有条码，未导入"));
            continue;
        }
        // From here on the line takes a row and counts against `room` even when its quantity is
        // missing or not a number; quantity then stays nullopt.
        if (fields.size() < 2) {
            problem(number, QStringLiteral("条码“%1”后没有数量").arg(s.barcode));
        } else {
            s.quantityText = fields.at(1).trimmed();
            s.quantity = Decimal::parse(s.quantityText);
            if (!s.quantity) {
                // An empty second field, as in "123,", gets the same reason as a missing one.
                if (s.quantityText.isEmpty())
                    problem(number, QStringLiteral("条码“%1”后没有数量").arg(s.barcode));
                else
                    problem(number, QStringLiteral("数量“%1”不是合法的数字").arg(s.quantityText));
            }
        }
        r.lines.push_back(s);
    }
    return r;
}

TerminalRead readTerminalFile(const QString& path, Separator separator, int room) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        TerminalRead r;
        r.error = QStringLiteral("无法打开文件“%1”：%2").arg(path, f.errorString());
        return r;
    }
    // A short result alone does not show whether reading failed, so the error check follows.
    QByteArray bytes = f.read(MaxBytes);
    if (f.error() != QFileDevice::NoError) {
        TerminalRead r;
        r.error = QStringLiteral("读取文件“%1”出错：%2").arg(path, f.errorString());
        return r;
    }
    // If the file is not at its end after MaxBytes, it is longer than that.
    const bool truncated = !f.atEnd();
    if (truncated) {
        // Only whole lines: the part after the last line break may be cut in the middle.
        const qsizetype lastBreak = bytes.lastIndexOf('\n');
        // When the bytes read contain no line break, nothing is kept.
        bytes.truncate(lastBreak < 0 ? 0 : lastBreak + 1);
    }
    return parseTerminalBytes(bytes, separator, room, truncated);
}

// ------------------------------------------------------------------ the sheet

int CountSheet::fill(const QVector<ScannedLine>& lines, const QString& countFormat) {
    int filled = 0;
    int row = 0;
    for (const ScannedLine& l : lines) {
        // Skips rows that already hold a barcode, and `row` is not reset between lines: with
        // barcodes in rows 0 and 2, three lines go to rows 1, 3 and 4.
        while (row < m_rows.size() && !m_rows.at(row).barcode.trimmed().isEmpty())
            ++row;
        // Once the rows run out, the remaining lines are dropped and not counted.
        if (row >= m_rows.size()) break;
        m_rows[row].barcode = l.barcode;
        // A parsed quantity is reformatted with countFormat; otherwise the trimmed text as found
        // is used, which is empty when the field was missing.
        m_rows[row].quantity = l.quantity ? l.quantity->format(countFormat) : l.quantityText;
        ++filled;
        ++row;
    }
    // m_count is added to rather than recounted from the rows; setCount can set it independently.
    m_count += filled;
    return filled;
}

void CountSheet::clear() {
    // Rows are reset in place, so the sheet keeps SheetRows rows.
    for (CountRow& r : m_rows)
        r = CountRow{};
    m_count = 0;
}

int CountSheet::firstBadQuantity() const {
    for (int r = 0; r < m_rows.size(); ++r) {
        if (m_rows.at(r).barcode.trimmed().isEmpty()) continue;
        // Rows with a blank barcode are skipped whatever their quantity holds.
        if (!Decimal::parse(m_rows.at(r).quantity.trimmed())) return r;
    }
    return -1;
}

bool CountSheet::anyBarcode() const {
    // Whitespace-only barcodes do not count, matching the blank test used by fill.
    for (const CountRow& r : m_rows)
        if (!r.barcode.trimmed().isEmpty()) return true;
    return false;
}

} // namespace cl::terminal
