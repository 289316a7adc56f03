// Fuzz target: the directory service's request lines as a client may send them, cut into lines
// and parsed as the service does.
#include "FuzzTargets.h"

#include "server/ServiceRequest.h"

#include <QByteArray>
#include <cstdio>
#include <cstdlib>

namespace clfuzz {

namespace {

// Prints which check failed and aborts so the fuzzer records the input as a crash.
[[noreturn]] void failed(const char* what) {
    std::fprintf(stderr, "servicerequest: %s\n", what);
    std::abort();
}

void check(bool ok, const char* what) {
    if (!ok) failed(what);
}

} // namespace

// Takes lines from the buffer until one is incomplete or too long, checking framing and then
// parsing each line twice.
void serviceRequest(const uint8_t* data, size_t size) {
    using namespace cl::server;
    QByteArray buffer(reinterpret_cast<const char*>(data), int(size));
    for (;;) {
        const int before = int(buffer.size());
        QByteArray line;
        const LineStatus status = takeLine(buffer, &line);
        // An incomplete line leaves the buffer untouched, without a newline and no longer than
        // MaxRequestLine.
        if (status == LineStatus::Incomplete) {
            check(buffer.size() == before && !buffer.contains('\n') && buffer.size() <= MaxRequestLine,
                  "an incomplete line must stay in the buffer");
            return;
        }
        // A too-long line ends the run.
        if (status == LineStatus::TooLong) return;
        check(buffer.size() < before, "a line must be taken out of the buffer");
        check(!line.contains('\n') && !line.endsWith('\r') && line.size() <= MaxRequestLine, "line framing");

        const Request r = parseRequest(line);
        // A second parse of the same line must give the same request.
        const Request again = parseRequest(line);
        check(r.kind == again.kind && r.name == again.name && r.offset == again.offset && r.proof == again.proof,
              "parsing is not repeatable");
        switch (r.kind) {
        case RequestKind::Backup:
        case RequestKind::Download:
            // A name is everything after the three-character prefix, byte for byte.
            check(line.left(3) + r.name.toUtf8() == line, "a name must be the rest of the line, unchanged");
            for (const QChar c : r.name)
                check(c.unicode() >= 0x20 && c.unicode() != 0x7F, "a name with a control character");
            break;
        case RequestKind::Offset:
            // The offset is the whole line read as a number.
            check(r.offset >= 0 && r.offset == line.toLongLong(), "offset");
            break;
        case RequestKind::Auth:
            // The proof is 64 lower-case characters equal to the line after its first five
            // characters, with case ignored.
            check(r.proof.size() == 64 && r.proof == r.proof.toLower() && line.mid(5).toLower() == r.proof, "proof");
            break;
        case RequestKind::Dir:
            check(line == "dir", "dir");
            break;
        case RequestKind::End:
            check(line == "END", "END");
            break;
        case RequestKind::Unknown:
            check(r.name.isEmpty() && r.offset == -1 && r.proof.isEmpty(), "an unknown request carries nothing");
            break;
        }
    }
}

} // namespace clfuzz
