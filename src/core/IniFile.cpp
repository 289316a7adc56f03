/*
 * Reads and writes an INI file while keeping its lines as they were read, so that comments, blank
 * lines and unrecognised lines survive a rewrite. load decodes the file and parse splits it into
 * classified lines; serialize joins them back together. Outside beginUpdate/endUpdate, every read
 * reloads the file into m_content through current(), and every write does this through
 * prepareWrite before commit saves the file. Inside an update, m_content holds the pending lines,
 * and commit only marks them dirty until the outermost endUpdate writes them once.
 */
#include "IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace cl {

namespace {

bool sameName(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

bool hasLineBreak(const QString& s) {
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

} // namespace

IniFile::IniFile(const QString& path) : m_path(path) {}

bool IniFile::exists() const {
    return QFileInfo::exists(m_path);
}

IniFile::Content IniFile::load(const QString& path) {
    Content c;
    QFileInfo info(path);
    // A missing file is not an error: the default Content has state Missing and no lines.
    if (!info.exists()) return c;
    QFile f(path);
    if (info.isDir() || !f.open(QIODevice::ReadOnly)) {
        c.state = State::Unreadable;
        return c;
    }
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        c.state = State::Unreadable;
        return c;
    }
    // The byte-order mark is remembered so that commit writes it back.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        c.bom = true;
        bytes.remove(0, 3);
    }
    // A text file never holds NUL bytes; such a file is not ours to interpret.
    if (bytes.contains('\0')) {
        c.state = State::Garbage;
        return c;
    }
    QString text;
    // The file is decoded as UTF-8 first. If that fails it is decoded as GBK, or as Latin-1 when
    // this Qt build has no GBK codec. Latin-1 decoding cannot fail, so on that path the file is
    // never Garbage.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        c.encoding = Encoding::Utf8;
    } else {
        QStringDecoder gbk("GBK", QStringConverter::Flag::Stateless);
        if (gbk.isValid()) {
            text = gbk.decode(bytes);
            if (gbk.hasError()) {
                c.state = State::Garbage;
                return c;
            }
            c.encoding = Encoding::Gbk;
        } else {
            text = QString::fromLatin1(bytes);
            c.encoding = Encoding::Latin1;
        }
    }
    c.state = State::Ok;
    // A single CRLF anywhere makes serialize end every line with CRLF.
    c.crlf = text.contains(QLatin1String("\r\n"));
    c.lines = parse(text);
    return c;
}

QVector<IniFile::Line> IniFile::parse(const QString& text) {
    QVector<Line> lines;
    // "a=1\n" splits into "a=1" and "", and the trailing empty piece is dropped below, so it gives
    // one line; an empty text gives no lines.
    const QStringList raw = text.split(QLatin1Char('\n'));
    for (int i = 0; i < raw.size(); ++i) {
        QString s = raw.at(i);
        if (s.endsWith(QLatin1Char('\r'))) s.chop(1);
        // A final line break does not start another (empty) line.
        if (i == raw.size() - 1 && s.isEmpty()) break;
        Line line;
        line.text = s;
        const QString t = s.trimmed();
        if (t.isEmpty()) {
            line.kind = Line::Blank;
        } else if (t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'))) {
            line.kind = Line::Comment;
        } else if (t.startsWith(QLatin1Char('['))) {
            line.kind = Line::Section;
            int end = t.indexOf(QLatin1Char(']'));
            // The section name is the text up to the first ']', or the rest of the line when there
            // is none.
            line.name = (end < 0 ? t.mid(1) : t.mid(1, end - 1)).trimmed();
        } else {
            int eq = t.indexOf(QLatin1Char('='));
            // The '=' must have a non-blank key in front of it, so "=x" becomes Other. The value
            // keeps any later '=', so "a=b=c" has the key "a" and the value "b=c".
            if (eq > 0 && !t.left(eq).trimmed().isEmpty()) {
                line.kind = Line::Entry;
                line.name = t.left(eq).trimmed();
                line.value = t.mid(eq + 1).trimmed();
            } else {
                line.kind = Line::Other;
            }
        }
        lines.append(line);
    }
    return lines;
}

QString IniFile::serialize(const Content& c) const {
    // Every line, the last one included, is followed by the line break, so a written file always
    // ends with one.
    const QString eol = c.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString out;
    for (const Line& l : c.lines) {
        out += l.text;
        out += eol;
    }
    return out;
}

const IniFile::Content& IniFile::current() const {
    // Inside an update the pending content is the truth; otherwise the file on disk is.
    if (m_updateDepth == 0) m_content = load(m_path);
    return m_content;
}

IniFile::State IniFile::state() const {
    return current().state;
}

IniFile::Encoding IniFile::encoding() const {
    return current().encoding;
}

// Entries that come before the first section header are never found, because inSection starts
// false. When a section name appears more than once, the first matching key in file order wins.
int IniFile::findEntry(const Content& c, const QString& section, const QString& key) const {
    bool inSection = false;
    for (int i = 0; i < c.lines.size(); ++i) {
        const Line& l = c.lines.at(i);
        if (l.kind == Line::Section)
            inSection = sameName(l.name, section);
        else if (inSection && l.kind == Line::Entry && sameName(l.name, key))
            return i;
    }
    return -1;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    const Content& c = current();
    int i = findEntry(c, section, key);
    return i < 0 ? def : c.lines.at(i).value;
}

int IniFile::readInt(const QString& section, const QString& key, int def) const {
    const QString s = readString(section, key);
    bool ok = false;
    // Because the value is read through readString, a missing key gives an empty string; toInt
    // then fails on it and the default is returned.
    int v = s.toInt(&ok, 10);
    return ok ? v : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
    const QString s = readString(section, key);
    bool ok = false;
    // "1" and "-3" are true and "0" is false; "yes" is neither a number nor true/false, so it
    // gives def.
    int v = s.toInt(&ok, 10);
    if (ok) return v != 0;
    if (sameName(s, QLatin1String("true"))) return true;
    if (sameName(s, QLatin1String("false"))) return false;
    return def;
}

bool IniFile::contains(const QString& section, const QString& key) const {
    return findEntry(current(), section, key) >= 0;
}

QStringList IniFile::sections() const {
    QStringList out;
    for (const Line& l : current().lines) {
        if (l.kind != Line::Section) continue;
        bool seen = false;
        // This is a case-insensitive duplicate check, so "[A]" and "[a]" are listed once, under
        // the spelling seen first.
        for (const QString& s : out)
            seen = seen || sameName(s, l.name);
        if (!seen) out.append(l.name);
    }
    return out;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList out;
    bool inSection = false;
    for (const Line& l : current().lines) {
        if (l.kind == Line::Section) {
            inSection = sameName(l.name, section);
        } else if (inSection && l.kind == Line::Entry) {
            bool seen = false;
            for (const QString& k : out)
                seen = seen || sameName(k, l.name);
            if (!seen) out.append(l.name);
        }
    }
    return out;
}

// A name starting with ';' or '#' is refused because parse would read it back as a comment.
bool IniFile::validName(const QString& s) const {
    const QString t = s.trimmed();
    return !t.isEmpty() && !hasLineBreak(t) && !t.contains(QLatin1Char('=')) &&
           !t.contains(QLatin1Char('[')) && !t.contains(QLatin1Char(']')) &&
           !t.startsWith(QLatin1Char(';')) && !t.startsWith(QLatin1Char('#'));
}

// Brings m_content up to date before a change. Outside an update the file is read again so
// that changes made meanwhile through another object are not lost.
bool IniFile::prepareWrite() {
    // Inside an update the error is kept, so a failure from an earlier write in the group stays
    // visible.
    if (m_updateDepth == 0) m_error.clear();
    // Once the group holds unsaved changes, a reload would throw them away.
    if (m_updateDepth > 0 && m_dirty) return true;
    Content c = load(m_path);
    if (c.state == State::Unreadable)
        return fail(QStringLiteral("设置文件无法读取，不能写入：%1").arg(m_path));
    if (c.state == State::Garbage) {
        // Keep the damaged file for inspection before starting a fresh one.
        QString keep = m_path + QStringLiteral(".bad");
        // The first free name is used, trying name.bad, then name.bad1, name.bad2 and so on.
        for (int n = 1; QFileInfo::exists(keep); ++n)
            keep = m_path + QStringLiteral(".bad%1").arg(n);
        if (!QFile::copy(m_path, keep))
            return fail(QStringLiteral("设置文件已损坏且无法备份，不能写入：%1").arg(m_path));
        // The fresh content has state Missing and no lines, so the write rebuilds the file from
        // the single entry being written.
        c = Content();
    }
    m_content = c;
    return true;
}

bool IniFile::commit() {
    // Inside an update the save is deferred; endUpdate calls commit again at depth 0.
    if (m_updateDepth > 0) {
        m_dirty = true;
        return true;
    }
    // A file or folder marked read-only is left alone, whoever runs the program.
    constexpr auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    const QFileInfo file(m_path);
    if (file.exists() && !(file.permissions() & anyWrite))
        return fail(QStringLiteral("设置文件是只读的，无法写入：%1").arg(m_path));
    const QFileInfo folder(file.absolutePath());
    if (folder.exists() && !(folder.permissions() & anyWrite))
        return fail(QStringLiteral("设置文件所在的文件夹是只读的，无法写入：%1").arg(m_path));
    // QSaveFile writes to a temporary file, and its commit renames that file over the target.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("无法写入设置文件 %1：%2").arg(m_path, f.errorString()));
    QByteArray bytes;
    if (m_content.bom) bytes = "\xEF\xBB\xBF";
    // The file is always written as UTF-8, even when it was read as GBK or Latin-1; the BOM and
    // line-break style are kept.
    bytes += serialize(m_content).toUtf8();
    if (f.write(bytes) != bytes.size() || !f.commit()) {
        const QString reason = f.errorString();
        f.cancelWriting();
        return fail(QStringLiteral("无法写入设置文件 %1：%2").arg(m_path, reason));
    }
    m_content.state = State::Ok;
    m_content.encoding = Encoding::Utf8;
    return true;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    // The names are checked before prepareWrite, so an invalid call neither reloads nor backs up
    // the file.
    if (!validName(section) || !validName(key))
        return fail(QStringLiteral("设置项名称无效：[%1] %2").arg(section, key));
    if (hasLineBreak(value)) return fail(QStringLiteral("设置值不能包含换行：[%1] %2").arg(section, key));
    if (!prepareWrite()) return false;
    const QString sec = section.trimmed();
    const QString k = key.trimmed();
    const QString v = value.trimmed();
    QVector<Line>& lines = m_content.lines;

    int i = findEntry(m_content, sec, k);
    if (i >= 0) {
        Line& l = lines[i];
        l.value = v;
        // The line is rebuilt from the spelling already in the file, so " SysSet = x " becomes
        // "SysSet=<v>" and the original spacing is lost.
        l.text = l.name + QLatin1Char('=') + v;
        return commit();
    }
    Line entry;
    entry.kind = Line::Entry;
    entry.name = k;
    entry.value = v;
    entry.text = k + QLatin1Char('=') + v;

    // Append to the first section of that name, after its last non-blank line.
    int secAt = -1;
    for (int j = 0; j < lines.size() && secAt < 0; ++j)
        if (lines.at(j).kind == Line::Section && sameName(lines.at(j).name, sec)) secAt = j;
    if (secAt >= 0) {
        int insertAt = secAt + 1;
        // For example, with "[S]", "a=1", a blank line and "[T]", secAt is 0 and insertAt becomes
        // 2. The new entry then goes before the blank line, which stays as the separator before
        // [T].
        for (int j = secAt + 1; j < lines.size() && lines.at(j).kind != Line::Section; ++j)
            if (lines.at(j).kind != Line::Blank) insertAt = j + 1;
        lines.insert(insertAt, entry);
        return commit();
    }
    // A blank line separates the new section from the one before it, unless the file is empty or
    // already ends with a blank line.
    if (!lines.isEmpty() && lines.last().kind != Line::Blank) lines.append(Line{Line::Blank, {}, {}, {}});
    // The aggregate order is kind, text, name, value.
    lines.append(Line{Line::Section, QLatin1Char('[') + sec + QLatin1Char(']'), sec, {}});
    lines.append(entry);
    return commit();
}

bool IniFile::writeInt(const QString& section, const QString& key, int value) {
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value) {
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::removeKey(const QString& section, const QString& key) {
    if (!prepareWrite()) return false;
    int i = findEntry(m_content, section.trimmed(), key.trimmed());
    // Removing a key that is absent is a success and does not rewrite the file. Only the first
    // matching entry is removed.
    if (i < 0) return true;
    m_content.lines.remove(i);
    return commit();
}

bool IniFile::fail(const QString& message) {
    m_error = message;
    // Remembering the failure lets endUpdate report it, even though the other writes in the group
    // go ahead.
    if (m_updateDepth > 0) m_updateFailed = true;
    return false;
}

void IniFile::beginUpdate() {
    // Only the outermost call resets the group state and takes the snapshot that later writes
    // build on.
    if (m_updateDepth++ == 0) {
        m_dirty = false;
        m_updateFailed = false;
        m_error.clear();
        m_content = load(m_path);
    }
}

bool IniFile::endUpdate() {
    // An endUpdate without a matching beginUpdate does nothing and returns true.
    if (m_updateDepth == 0) return true;
    if (--m_updateDepth > 0) return true;
    const bool failed = m_updateFailed;
    m_updateFailed = false;
    // When no write changed anything, the file is not touched, but any failed write still makes
    // the result false.
    if (!m_dirty) return !failed;
    m_dirty = false;
    return commit() && !failed;
}

} // namespace cl
