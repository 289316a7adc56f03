#pragma once
// The OLE2 compound file (the container of an .xls workbook), read strictly: the header, the FAT
// reached through the DIFAT, the directory and every sector chain are checked before a byte of a
// stream is handed on. A sector number outside the file, a chain that loops or is shorter than
// its stream, a directory name longer than its 64-byte field: each makes the file refused with
// what is wrong, in the user's words. Nothing read from the file sizes an allocation beyond the
// file's own length.
#include <QByteArray>
#include <QString>
#include <QVector>

namespace cl::sheet {

class CompoundFile {
public:
    // Reads the container's structure from the whole file; error() tells when it is not sound.
    explicit CompoundFile(const QByteArray& file);
    const QString& error() const { return m_error; }

    // Whether the root storage holds a stream of that name (compared without case).
    bool hasStream(const QString& name) const { return entryOf(name) >= 0; }
    // The stream's bytes; empty with error() set when its chain is damaged.
    QByteArray stream(const QString& name);

private:
    struct Entry {
        QString name;
        quint8 type = 0;
        quint32 left = 0, right = 0, child = 0, start = 0;
        quint64 size = 0;
    };
    bool fail(const QString& what);
    bool readHeader();
    bool readFat();
    bool readDirectory();
    bool readRootChildren();
    int entryOf(const QString& name) const;
    // The bytes of a chain in the FAT (sectors) or the mini FAT; `size` < 0: the whole chain.
    bool chain(quint32 start, qint64 size, QByteArray* out);
    bool miniChain(quint32 start, qint64 size, QByteArray* out);

    const QByteArray& m_f;
    QString m_error;
    int m_sectorSize = 512;
    quint32 m_sectors = 0; // sectors the file holds after its header
    QVector<quint32> m_fat, m_miniFat;
    QVector<Entry> m_entries;
    QVector<int> m_rootChildren;
    QByteArray m_miniStream;
    bool m_miniRead = false;
};

} // namespace cl::sheet
