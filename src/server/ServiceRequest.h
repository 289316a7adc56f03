#pragma once
// The request lines of the directory service, parsed without any state or I/O so that every byte
// a client can send goes through these two functions (they are fuzzed).
#include <QByteArray>
#include <QString>

namespace cl::server {

// Longest request line the service reads; a client that sends more without a line break is
// dropped.
inline constexpr int MaxRequestLine = 4096;

enum class LineStatus { Incomplete, Line, TooLong };

// Takes the first line out of `buffer` into *line (without "\n" and any "\r" before it).
// Incomplete: no line break yet and the buffer is within MaxRequestLine; TooLong: a line (or the
// unfinished rest) longer than MaxRequestLine.
LineStatus takeLine(QByteArray& buffer, QByteArray* line);

enum class RequestKind {
    Dir,      // "dir"
    Backup,   // "bak" + name
    Download, // "DBK" + name
    Status,   // "bst" + name
    Offset,   // decimal digits: the next chunk of a download from this offset
    End,      // "END"
    Auth,     // "AUTH " + 64 hex digits
    Unknown,  // anything else, also a name that is not valid UTF-8 or holds a control character
};

struct Request {
    RequestKind kind = RequestKind::Unknown;
    QString name;       // Backup, Download, Status: the account-set name as sent (checked by the caller)
    qint64 offset = -1; // Offset: 0 or more
    QByteArray proof; // Auth: the 64 hex digits, lower case
};

Request parseRequest(const QByteArray& line);

} // namespace cl::server
