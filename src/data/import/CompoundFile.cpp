/*
 * Parses an OLE2 compound file held in memory and hands out the streams stored directly under its
 * root. The constructor runs four steps in order (header, FAT, directory, then the root's
 * children), and the first one that fails stops the rest. fail() keeps only the first message, and
 * once anything has failed, stream() returns nothing. The mini stream and mini FAT are read only
 * when the first stream under the 4096-byte cutoff is asked for, and they reuse chain() over the
 * regular FAT. The object holds a reference to the caller's bytes, so those bytes must outlive it.
 */
#include "data/import/CompoundFile.h"

#include <QBitArray>
#include <QtEndian>

namespace cl::sheet {

namespace {

constexpr quint32 EndOfChain = 0xFFFFFFFEu;
constexpr quint32 NoStream = 0xFFFFFFFFu;
constexpr int MiniSectorSize = 64;
constexpr quint32 MiniStreamCutoff = 4096;
constexpr int EntrySize = 128;

// These reads never touch bytes outside `b`. A 16-bit read past the end gives 0, and a 32-bit read
// gives NoStream, which every later range check treats as a sector outside the file.
quint16 u16(const QByteArray& b, qsizetype at) {
    return at >= 0 && at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0;
}
quint32 u32(const QByteArray& b, qsizetype at) {
    return at >= 0 && at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : NoStream;
}

} // namespace

CompoundFile::CompoundFile(const QByteArray& file) : m_f(file) {
    // The && short-circuits because each step needs the tables the step before it built. After a
    // failure m_rootChildren stays empty, so entryOf() finds nothing and stream() never indexes
    // missing entries.
    readHeader() && readFat() && readDirectory() && readRootChildren();
}

// Only the first message is kept, so a later step that trips over earlier damage never hides the
// real cause. It always returns false, so callers can write "return fail(...)".
bool CompoundFile::fail(const QString& what) {
    if (m_error.isEmpty()) m_error = what;
    return false;
}

bool CompoundFile::readHeader() {
    if (m_f.size() < 512 || !m_f.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
        return fail(QStringLiteral("文件头不是复合文档的文件头"));
    // Only version 3 with 512-byte sectors (shift 9) and version 4 with 4096-byte sectors (shift
    // 12) are accepted. The mini-sector shift must be 6 (64 bytes) and the cutoff must be 4096,
    // the values this file assumes.
    const quint16 major = u16(m_f, 26), shift = u16(m_f, 30);
    if (u16(m_f, 28) != 0xFFFE || !((major == 3 && shift == 9) || (major == 4 && shift == 12)) ||
        u16(m_f, 32) != 6 || u32(m_f, 56) != MiniStreamCutoff)
        return fail(QStringLiteral("复合文档的文件头无效（版本或扇区大小）"));
    m_sectorSize = 1 << shift;
    if (m_f.size() <= m_sectorSize) return fail(QStringLiteral("文件在文件头之后没有内容"));
    // Sector n starts at (n + 1) * sectorSize, because the header fills the first sector-sized
    // slot. The count rounds up, so a short last sector still counts: a 1300-byte file with
    // 512-byte sectors holds (788 + 511) / 512 = 2 sectors.
    m_sectors = quint32((m_f.size() - m_sectorSize + m_sectorSize - 1) / m_sectorSize);
    return true;
}

bool CompoundFile::readFat() {
    const quint32 count = u32(m_f, 44);
    // Capping the count at the file's sector count keeps the reserve() below within the file's own
    // size.
    if (count == 0 || count > m_sectors) return fail(QStringLiteral("扇区分配表的扇区数无效（%1）").arg(count));
    QVector<quint32> fatSectors;
    // The header itself holds up to 109 FAT sector numbers. The DIFAT loop below runs only while
    // more are still needed.
    for (int i = 0; i < 109 && quint32(fatSectors.size()) < count; ++i)
        fatSectors << u32(m_f, 76 + 4 * i);
    // The DIFAT sectors: each lists FAT sectors and ends with the next DIFAT sector.
    QBitArray seen{int(m_sectors)};
    // Each DIFAT sector lists sectorSize / 4 - 1 FAT sectors (127 for 512-byte sectors), and its
    // last slot holds the next DIFAT sector, which the loop's step reads. `seen` refuses a chain
    // that revisits a sector.
    const int perDifat = m_sectorSize / 4 - 1;
    for (quint32 d = u32(m_f, 68); quint32(fatSectors.size()) < count; d = u32(m_f, (qsizetype(d) + 1) * m_sectorSize + 4 * perDifat)) {
        if (d >= m_sectors || seen.testBit(int(d)))
            return fail(QStringLiteral("扇区分配表的索引（DIFAT）链无效"));
        seen.setBit(int(d));
        for (int i = 0; i < perDifat && quint32(fatSectors.size()) < count; ++i)
            fatSectors << u32(m_f, (qsizetype(d) + 1) * m_sectorSize + 4 * i);
    }
    const int perSector = m_sectorSize / 4;
    m_fat.reserve(qsizetype(count) * perSector);
    // m_fat ends up with perSector entries per FAT sector, indexed by sector number.
    for (quint32 s : fatSectors) {
        if (s >= m_sectors) return fail(QStringLiteral("扇区分配表的扇区%1在文件之外").arg(s));
        const qsizetype base = (qsizetype(s) + 1) * m_sectorSize;
        for (int i = 0; i < perSector; ++i)
            m_fat << u32(m_f, base + 4 * i);
    }
    return true;
}

bool CompoundFile::chain(quint32 start, qint64 size, QByteArray* out) {
    out->clear();
    // An empty stream is not walked, so its start sector is never checked.
    if (size == 0) return true;
    QBitArray seen{int(m_sectors)};
    // The step m_fat[s] runs only after the body has checked s against both the file and the
    // table. EndOfChain ends the walk, and any other value at or above m_sectors fails.
    for (quint32 s = start; s != EndOfChain; s = m_fat[s]) {
        if (s >= m_sectors || s >= quint32(m_fat.size()))
            return fail(QStringLiteral("扇区链指向文件之外的扇区%1").arg(s));
        if (seen.testBit(int(s))) return fail(QStringLiteral("扇区链在扇区%1处形成循环").arg(s));
        seen.setBit(int(s));
        out->append(m_f.mid((qsizetype(s) + 1) * m_sectorSize, m_sectorSize));
        // With a known size the walk stops as soon as enough bytes are read, so the chain may run
        // on past the stream. With size < 0 the walk goes to EndOfChain.
        if (size > 0 && out->size() >= size) break;
    }
    if (size > 0 && out->size() < size)
        return fail(QStringLiteral("数据流比其声明的长度（%1字节）短").arg(size));
    if (size > 0) out->truncate(size);
    return true;
}

bool CompoundFile::miniChain(quint32 start, qint64 size, QByteArray* out) {
    out->clear();
    // On the first call the mini stream is read as the root entry's chain, and the mini FAT as the
    // chain whose start is given in the header. m_miniRead is set first, so a failure is not
    // retried; the m_error test below then refuses every later mini stream.
    if (!m_miniRead) {
        m_miniRead = true;
        QByteArray fat;
        if (!chain(m_entries[0].start, qint64(m_entries[0].size), &m_miniStream) || !chain(u32(m_f, 60), -1, &fat))
            return false;
        for (qsizetype at = 0; at + 4 <= fat.size(); at += 4)
            m_miniFat << u32(fat, at);
    }
    if (!m_error.isEmpty()) return false;
    // Only whole 64-byte mini sectors count. If the chain ends early, EndOfChain fails the range
    // check rather than stopping the loop.
    const quint32 sectors = quint32(m_miniStream.size() / MiniSectorSize);
    QBitArray seen{int(sectors)};
    for (quint32 s = start; out->size() < size; s = m_miniFat[s]) {
        if (s >= sectors || s >= quint32(m_miniFat.size()))
            return fail(QStringLiteral("小扇区链指向小数据流之外的扇区%1").arg(s));
        if (seen.testBit(int(s))) return fail(QStringLiteral("小扇区链在扇区%1处形成循环").arg(s));
        seen.setBit(int(s));
        out->append(m_miniStream.mid(qsizetype(s) * MiniSectorSize, MiniSectorSize));
    }
    out->truncate(size);
    return true;
}

bool CompoundFile::readDirectory() {
    QByteArray dir;
    if (!chain(u32(m_f, 48), -1, &dir)) return false;
    // Version-3 files use only the low 32 bits of the size field, while version 4 reads all 64.
    const bool version3 = m_sectorSize == 512;
    for (qsizetype at = 0; at + EntrySize <= dir.size(); at += EntrySize) {
        const int index = int(at / EntrySize);
        Entry e;
        e.type = quint8(dir[at + 66]);
        const quint16 nameBytes = u16(dir, at + 64);
        // Types 0, 1, 2 and 5 pass; 3, 4 and anything above 5 are refused. The name length counts
        // UTF-16 bytes including the terminator, so 18 bytes give 8 characters.
        if (e.type > 5 || e.type == 3 || e.type == 4)
            return fail(QStringLiteral("目录项%1的类型无效（%2）").arg(index).arg(e.type));
        if (e.type != 0 && (nameBytes < 2 || nameBytes > 64 || nameBytes % 2))
            return fail(QStringLiteral("目录项%1的名称长度无效（%2字节，最多64字节）").arg(index).arg(nameBytes));
        for (int i = 0; i + 1 < nameBytes / 2; ++i)
            e.name += QChar(u16(dir, at + 2 * i));
        e.left = u32(dir, at + 68);
        e.right = u32(dir, at + 72);
        e.child = u32(dir, at + 76);
        e.start = u32(dir, at + 116);
        e.size = version3 ? u32(dir, at + 120) : qFromLittleEndian<quint64>(dir.constData() + at + 120);
        // Stream sizes are capped at the file's length, so no later read or truncate is sized
        // beyond it.
        if ((e.type == 2 || e.type == 5) && e.size > quint64(m_f.size()))
            return fail(QStringLiteral("目录项“%1”声明的长度（%2字节）超过文件本身").arg(e.name).arg(e.size));
        m_entries << e;
    }
    if (m_entries.isEmpty() || m_entries[0].type != 5) return fail(QStringLiteral("复合文档没有根目录项"));
    return true;
}

// The entries of the root storage: a tree of siblings under the root's child, each visited once.
bool CompoundFile::readRootChildren() {
    // Only the root's direct children are collected; the child fields of storages are not
    // followed. Entry 0, unused entries and revisits are refused, which stops cycles and shared
    // nodes.
    QBitArray seen{int(m_entries.size())};
    QVector<quint32> pending{m_entries[0].child};
    while (!pending.isEmpty()) {
        const quint32 i = pending.takeLast();
        if (i == NoStream) continue;
        if (i == 0 || i >= quint32(m_entries.size()) || seen.testBit(int(i)) || m_entries[int(i)].type == 0)
            return fail(QStringLiteral("目录树无效（目录项%1）").arg(i));
        seen.setBit(int(i));
        m_rootChildren << int(i);
        pending << m_entries[int(i)].left << m_entries[int(i)].right;
    }
    return true;
}

int CompoundFile::entryOf(const QString& name) const {
    for (int i : m_rootChildren)
        if (m_entries[i].type == 2 && m_entries[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QByteArray CompoundFile::stream(const QString& name) {
    const int i = entryOf(name);
    if (!m_error.isEmpty() || i < 0) return {};
    const Entry& e = m_entries[i];
    QByteArray out;
    // Streams under 4096 bytes live in the mini stream, and larger ones in regular sectors.
    // readDirectory's cap keeps the qint64 cast positive.
    const bool ok = e.size < MiniStreamCutoff ? miniChain(e.start, qint64(e.size), &out)
                                              : chain(e.start, qint64(e.size), &out);
    if (!ok) return {};
    return out;
}

} // namespace cl::sheet
