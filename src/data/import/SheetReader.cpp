/*
 * Picks a reader by the file's signature, turns a raw grid into a Sheet with unique headings, and
 * holds the text, date and format rules that both readers and the import share. Workbook::open
 * calls detectFormat and passes the path to openXlsx or openXls. A reader fills Rows through
 * Row::set, uses serialToDateTime and isDateFormat to decide which numbers are dates, and hands
 * its grid to makeSheet. cellText and problemText give the text that the import check shows for a
 * cell and for a refused cell.
 */
#include "data/import/SheetReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace cl::sheet {

// The QString is kept beside the std::string base, so message() returns the text it was given
// rather than a conversion back from std::string.
SheetError::SheetError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

QString cellText(const Cell& cell) {
    switch (cell.type) {
    case Cell::Empty:
        return {};
    case Cell::Text:
    case Cell::Error:
        return cell.text;
    // Bool cells keep their truth value in number, so any nonzero value reads as TRUE.
    case Cell::Bool:
        return cell.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Cell::Date:
        return cell.when.date().toString(QStringLiteral("yyyy-MM-dd"));
    case Cell::DateTime:
        if (cell.when.time() == QTime(0, 0)) return cell.when.date().toString(QStringLiteral("yyyy-MM-dd"));
        return cell.when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case Cell::Number: {
        const double v = cell.number;
        if (!std::isfinite(v)) return {};
        // Whole numbers below 1e15 in magnitude go through qint64, so neither an exponent nor a
        // trailing .0 appears: 6901234567890.0 gives "6901234567890". Fractions and larger values
        // take the shortest 'g' form, so 0.1 gives "0.1".
        if (v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(qint64(v));
        return QString::number(v, 'g', QLocale::FloatingPointShortest);
    }
    }
    return {};
}

QString problemText(Cell::Problem problem) {
    switch (problem) {
    case Cell::ErrorValue:
        return QStringLiteral("单元格是错误值（公式出错），请在EXCEL中改正");
    case Cell::DateOutOfRange:
        return QStringLiteral("日期超出范围（1900年至9999年），请将该列设置为文本格式或改正日期");
    case Cell::FormulaWithoutResult:
        return QStringLiteral("公式单元格的结果无法从该.xls文件读取，请在EXCEL中另存为.xlsx格式后再导入");
    case Cell::NoProblem:
        break;
    }
    return {};
}

const Cell& Row::operator[](int column) const {
    static const Cell empty;
    // set() keeps m_columns ascending, so a binary search finds the column, and its index is also
    // the cell's index in m_cells.
    const auto it = std::lower_bound(m_columns.cbegin(), m_columns.cend(), column);
    if (it == m_columns.cend() || *it != column) return empty;
    return m_cells[int(it - m_columns.cbegin())];
}

void Row::set(int column, Cell cell) {
    // This is the fast path for cells that arrive in column order: a column past the last one is
    // appended without a search.
    if (m_columns.isEmpty() || m_columns.last() < column) {
        m_columns.push_back(column);
        m_cells.push_back(std::move(cell));
        return;
    }
    // Here the column is at most the last one, so lower_bound cannot return end and *it may be
    // read.
    const auto it = std::lower_bound(m_columns.begin(), m_columns.end(), column);
    const int at = int(it - m_columns.begin());
    // A second cell for the same column replaces the first, so no column is listed twice.
    if (*it == column) {
        m_cells[at] = std::move(cell);
        return;
    }
    m_columns.insert(at, column);
    m_cells.insert(at, std::move(cell));
}

Format detectFormat(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return Format::Unknown;
    const QByteArray head = f.read(8);
    if (head.startsWith(QByteArray("PK\x03\x04", 4))) return Format::Xlsx;
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) return Format::Xls;
    return Format::Unknown;
}

std::unique_ptr<Workbook> Workbook::open(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        throw SheetError(QStringLiteral("文件“%1”不存在。").arg(QDir::toNativeSeparators(path)));
    switch (detectFormat(path)) {
    case Format::Xlsx:
        return openXlsx(path);
    case Format::Xls:
        return openXls(path);
    case Format::Unknown:
        break;
    }
    // detectFormat also reports an unreadable file as Unknown, so the file is opened again to tell
    // a read failure, reported with Qt's error text, from a file of another kind.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw SheetError(
            QStringLiteral("文件“%1”无法读取：%2").arg(QDir::toNativeSeparators(path), f.errorString()));
    throw SheetError(
        QStringLiteral("文件“%1”不是EXCEL工作簿（.xls或.xlsx）。").arg(QDir::toNativeSeparators(path)));
}

Sheet makeSheet(const QString& name, QVector<Row> grid) {
    Sheet s;
    s.name = name;
    int width = 0;
    for (const Row& r : grid)
        width = qMax(width, r.size());
    QSet<QString> seen;
    const Row head = grid.isEmpty() ? Row() : grid.first();
    for (int c = 0; c < width; ++c) {
        QString title = cellText(head[c]).trimmed();
        if (title.isEmpty()) title = QStringLiteral("F%1").arg(c + 1);
        QString unique = title;
        // Names are compared in lower case. The headings "Code", "CODE" and a blank third become
        // "Code", "CODE(2)" and "F3", and a suffix that is already taken moves on to (3).
        for (int n = 2; seen.contains(unique.toLower()); ++n)
            unique = QStringLiteral("%1(%2)").arg(title).arg(n);
        seen.insert(unique.toLower());
        s.columns << unique;
    }
    if (grid.size() > 1) s.rows.reserve(grid.size() - 1);
    // The first grid row is used up as headings, and the data rows are moved out of the grid,
    // which was taken by value. Data row 0 is therefore sheet row 2, as Sheet::sheetRow expects.
    for (int r = 1; r < grid.size(); ++r)
        s.rows.push_back(std::move(grid[r]));
    return s;
}

QDateTime serialToDateTime(double serial, bool date1904) {
    // 9999-12-31 is serial 2958465 (1900 system); the 1904 system counts 1462 days less.
    const double last = date1904 ? 2958465.0 - 1462 : 2958465.0;
    // A value that is not a number, a negative serial, or a serial past the last day of year 9999
    // gives an invalid QDateTime.
    if (!std::isfinite(serial) || serial < 0 || serial >= last + 1) return {};
    const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    double days = std::floor(serial);
    // The 1900 system counts a 29 February 1900 that never was: serials before 1 March 1900
    // (61) are one day early when counted from 1899-12-30.
    if (!date1904 && serial < 61 && serial >= 1) days += 1;
    // The fraction is rounded to whole milliseconds: 0.5 gives 43,200,000 ms, which is noon. A
    // fraction that rounds up to a full day moves on to the next day.
    const qint64 ms = qint64(std::llround((serial - std::floor(serial)) * 86400000.0));
    QDateTime dt(base.addDays(qint64(days)), QTime(0, 0));
    return dt.addMSecs(ms);
}

bool isDateFormat(int id, const QString& code) {
    // Built-in ids in these ranges count as dates, whatever the code says.
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
        return true;
    if (code.isEmpty()) return false;
    bool quoted = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar ch = code[i];
        if (quoted) {
            if (ch == QLatin1Char('"')) quoted = false;
            continue;
        }
        if (ch == QLatin1Char('"')) {
            quoted = true;
        } else if (ch == QLatin1Char('\\') || ch == QLatin1Char('_') || ch == QLatin1Char('*')) {
            // A backslash, underscore or asterisk takes the next character with it, so \d does not
            // count as a day.
            ++i;
        } else if (ch == QLatin1Char('[')) {
            // An unclosed bracket ends the scan with no date found. Any other bracket content,
            // such as [Red], is skipped whole.
            const int end = code.indexOf(QLatin1Char(']'), i);
            if (end < 0) break;
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            // [h], [mm], [ss]: elapsed time
            if (!inner.isEmpty() && (inner[0] == QLatin1Char('h') || inner[0] == QLatin1Char('m') ||
                                     inner[0] == QLatin1Char('s')))
                return true;
            i = end;
        } else if (ch == QLatin1Char(';')) {
            break; // the first section decides
        } else {
            // Latin letters match in either case: yyyy-mm-dd is a date at its first y, 0.00 never
            // matches, and in "d"0 the quoted d is ignored.
            const QChar l = ch.toLower();
            if (l == QLatin1Char('y') || l == QLatin1Char('d') || l == QLatin1Char('m') ||
                l == QLatin1Char('h') || l == QLatin1Char('s') || ch == QChar(0x5E74) /*年*/ ||
                ch == QChar(0x6708) /*月*/ || ch == QChar(0x65E5) /*日*/)
                return true;
            if (l == QLatin1Char('g') &&
                code.mid(i, 7).compare(QLatin1String("general"), Qt::CaseInsensitive) == 0)
                i += 6;
        }
    }
    return false;
}

} // namespace cl::sheet
