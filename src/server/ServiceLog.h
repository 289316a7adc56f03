#pragma once
// The service's log: one line per event on standard error (the journal) and, when set, a file.
#include <QMutex>
#include <QString>

namespace cl::server {

class Log {
public:
    explicit Log(const QString& file);
    void write(const QString& line);

private:
    QMutex m_mutex;
    QString m_file;
};

// One line for the log from bytes a client sent: control characters shown as \xNN, long text cut.
QString printable(const QByteArray& raw);

} // namespace cl::server
