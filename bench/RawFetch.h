#pragma once
// The raw side of a read: the client library's own calls, nothing of the program's layer. One
// attachment; each run starts a read-only transaction, prepares the statement, binds one text
// parameter, fetches every row into a plain buffer and commits.
#include <QString>

namespace clbench {

class RawFetch {
public:
    RawFetch() = default;
    ~RawFetch();
    RawFetch(const RawFetch&) = delete;
    RawFetch& operator=(const RawFetch&) = delete;

    // attach: "host/port:path"; false with the server's message on failure.
    bool attach(const QString& attach, const QString& user, const QString& password, QString* error);
    // Rows fetched by `sql` (one '?' bound to `param`); -1 with *error on failure.
    int fetch(const QString& sql, const QString& param, QString* error);

private:
    unsigned m_db = 0; // isc_db_handle
};

} // namespace clbench
