/*
 * Splits buffered input into lines and turns each line into a Request, leaving malformed names,
 * proofs and offsets as Unknown.
 */
#include "server/ServiceRequest.h"

#include <QStringDecoder>

namespace cl::server {

LineStatus takeLine(QByteArray& buffer, QByteArray* line) {
    const int eol = buffer.indexOf('\n');
    // With no line break, 5000 buffered bytes are TooLong while 100 are Incomplete.
    if (eol < 0) return buffer.size() > MaxRequestLine ? LineStatus::TooLong : LineStatus::Incomplete;
    if (eol > MaxRequestLine) return LineStatus::TooLong;
    *line = buffer.left(eol);
    buffer.remove(0, eol + 1);
    // Strips every trailing carriage return, not only one.
    while (line->endsWith('\r'))
        line->chop(1);
    return LineStatus::Line;
}

namespace {

bool isHex(const QByteArray& text) {
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

// The name after a three-letter command; false unless it is valid UTF-8 without control characters.
bool nameAfter(const QByteArray& line, QString* name) {
    // A leading byte-order mark stays part of the name (it would otherwise be dropped silently).
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    *name = decode(line.mid(3));
    if (decode.hasError()) return false;
    for (const QChar c : *name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
    return true;
}

} // namespace

Request parseRequest(const QByteArray& line) {
    Request r;
    // Matching is exact and case-sensitive: "DIR" or "dir " is Unknown.
    if (line == "dir") {
        r.kind = RequestKind::Dir;
    } else if (line == "END") {
        r.kind = RequestKind::End;
    } else if (line.startsWith("bak") || line.startsWith("DBK") || line.startsWith("bst")) {
        // The name is everything after the three command letters; a name that fails the check
        // leaves the kind Unknown.
        if (nameAfter(line, &r.name))
            r.kind = line.startsWith("bak")   ? RequestKind::Backup
                     : line.startsWith("DBK") ? RequestKind::Download
                                              : RequestKind::Status;
        else
            r.name.clear();
    } else if (line.startsWith("AUTH ")) {
        const QByteArray proof = line.mid(5);
        if (proof.size() == 64 && isHex(proof)) {
            r.kind = RequestKind::Auth;
            // Lower-cased so the proof compares equal whatever case of hex digits the client used.
            r.proof = proof.toLower();
        }
    } else if (!line.isEmpty() && line.size() <= 18) {
        bool digits = true;
        for (const char c : line)
            digits = digits && c >= '0' && c <= '9';
        if (digits) {
            r.kind = RequestKind::Offset;
            r.offset = line.toLongLong();
        }
    }
    return r;
}

} // namespace cl::server
