#pragma once
// Values between QVariant and the client library's descriptors (XSQLVAR): what a bound parameter
// carries on the wire and what a fetched column becomes. See FbDatabase.h for the types.
#include "data/driver/FbDatabase.h"

#include <QByteArray>
#include <functional>
#include <ibase.h>

namespace cl::db::fb {

constexpr short kCharsetUnicodeFss = 3;
constexpr short kCharsetOctets = 1;

// A descriptor area with its buffers and null flags.
struct SqlDa {
    XSQLDA* da = nullptr;
    QVector<QByteArray> buffers;
    QVector<short> nulls;

    SqlDa() = default;
    SqlDa(const SqlDa&) = delete;
    SqlDa& operator=(const SqlDa&) = delete;
    ~SqlDa();
    void allocate(int n);
};

inline int baseType(const XSQLVAR& v) {
    return v.sqltype & ~1;
}

// A parameter value as the client library takes it.
struct WireValue {
    short type = 0;
    short scale = 0;
    short subType = 0;
    QByteArray bytes;
};
// The wire form of a value that is not NULL and not bound to a BLOB. Throws DbError for text or
// bytes longer than a parameter can hold.
WireValue encodeValue(const QVariant& value);

// A fetched column's value; BLOBs are read through `readBlob` (the blob id and its sub type).
QVariant decodeValue(const XSQLVAR& v, const std::function<QVariant(ISC_QUAD, short)>& readBlob);

} // namespace cl::db::fb
