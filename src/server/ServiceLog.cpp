/*
 * Writes timestamped event lines to standard error and, when a log file is set, appends them to
 * it; also renders client bytes for the log.
 */
#include "server/ServiceLog.h"

#include <QDateTime>
#include <QFile>
#include <cstdio>

namespace cl::server {

Log::Log(const QString& file) : m_file(file) {}

void Log::write(const QString& line) {
    const QString text = QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char(' ') + line;
    // Log may be called from several threads; the lock keeps lines whole. The file is reopened for
    // each line.
    QMutexLocker lock(&m_mutex);
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    std::fflush(stderr);
    if (m_file.isEmpty()) return;
    QFile f(m_file);
    if (f.open(QIODevice::Append | QIODevice::Text)) f.write(text.toUtf8() + '\n');
}

QString printable(const QByteArray& raw) {
    const QString s = QString::fromUtf8(raw.left(200));
    QString out;
    for (const QChar c : s) {
        // A control character becomes \xNN, e.g. a tab becomes \x09.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    if (raw.size() > 200) out += QStringLiteral("...");
    return out;
}

} // namespace cl::server
