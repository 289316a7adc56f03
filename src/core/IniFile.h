#pragma once
// An INI settings file (SysSet.ini, grid layout files). Section and key names are matched
// without regard to case, so "SysSet", "Sysset" and "sysset" reach the same section; an entry
// that is rewritten keeps the spelling it already has in the file. Reads always see the file as
// it is on disk now; every write goes to the file at once, through a temporary file that
// replaces the old one, so a crash mid-write leaves either the old or the new file, never half.
//
// Text is read as UTF-8 (a byte-order mark is accepted); a file that is not valid UTF-8 is read
// as GBK, the usual encoding of older Chinese Windows files. Files are written as UTF-8.
// A file that cannot be opened or that holds binary data reads as empty. A write to a file that
// exists but cannot be opened fails and leaves the file alone; a write to a binary file first
// keeps a copy of it beside the original (name + ".bad") and then starts a fresh file.
#include <QString>
#include <QStringList>
#include <QVector>

namespace cl {

class IniFile {
public:
    enum class State {
        Missing,    // no file: reads as empty, the first write creates it
        Ok,         // read and decoded
        Unreadable, // exists but could not be opened (permissions, a folder, ...)
        Garbage     // binary or undecodable content
    };
    enum class Encoding { None, Utf8, Gbk, Latin1 };

    explicit IniFile(const QString& path);

    QString path() const { return m_path; }
    bool exists() const;

    QString readString(const QString& section, const QString& key, const QString& def = QString()) const;
    // Decimal text; a missing key or a value that is not a whole number gives `def`.
    int readInt(const QString& section, const QString& key, int def) const;
    // 0 is false, any other whole number true ("true"/"false" are accepted as well);
    // anything else gives `def`.
    bool readBool(const QString& section, const QString& key, bool def) const;
    bool contains(const QString& section, const QString& key) const;
    // Names as spelled in the file, first spelling of each, in file order.
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // Each write goes to the file at once (unless inside beginUpdate/endUpdate) and returns
    // false with errorString() set when it could not be made. Section and key must be non-empty
    // and may not hold '=', '[', ']' or line breaks; a value may not hold line breaks.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInt(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value); // "1" / "0"
    bool removeKey(const QString& section, const QString& key);

    // Groups several writes into one rewrite of the file (used for the first-run values).
    // Reads between the two calls see the pending values. Calls may nest. endUpdate returns
    // false when any write of the group failed (the others are still written).
    void beginUpdate();
    bool endUpdate();

    QString errorString() const { return m_error; }
    // How the file looked when it was last read.
    State state() const;
    Encoding encoding() const;

private:
    struct Line {
        enum Kind { Blank, Comment, Section, Entry, Other } kind = Other;
        QString text;  // the line as read (for Blank/Comment/Other and rewritten lines)
        QString name;  // section name (Section) or key (Entry), trimmed, original spelling
        QString value; // Entry only, trimmed
    };
    struct Content {
        State state = State::Missing;
        Encoding encoding = Encoding::None;
        bool bom = false;
        bool crlf = false;
        QVector<Line> lines;
    };

    static Content load(const QString& path);
    static QVector<Line> parse(const QString& text);
    QString serialize(const Content& c) const;
    const Content& current() const;
    bool prepareWrite();
    bool commit();
    bool fail(const QString& message);
    bool validName(const QString& s) const;
    int findEntry(const Content& c, const QString& section, const QString& key) const;

    QString m_path;
    mutable Content m_content;
    mutable QString m_error;
    int m_updateDepth = 0;
    bool m_dirty = false;
    bool m_updateFailed = false;
};

} // namespace cl
