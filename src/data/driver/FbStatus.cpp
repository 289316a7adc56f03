/*
 * Turns client library status vectors into message text and thrown DbErrors; check throws only
 * when the vector reports a failure.
 */
#include "data/driver/FbStatus.h"

#include <QStringList>

namespace cl::db::fb {

QString statusText(const ISC_STATUS* status) {
    QStringList parts;
    const ISC_STATUS* p = status;
    char buf[1024];
    // fb_interpret advances p entry by entry and returns 0 once no entries remain.
    while (fb_interpret(buf, sizeof buf, &p) > 0)
        parts << QString::fromUtf8(buf);
    return parts.join('\n');
}

void raise(const ISC_STATUS* status) {
    throw DbError(statusText(status), isc_sqlcode(status), status[1]);
}

void check(const ISC_STATUS* status) {
    if (status[0] == 1 && status[1] != 0) raise(status);
}

} // namespace cl::db::fb
