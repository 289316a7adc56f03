/*
 * Converts values between QVariant and the client library's descriptor formats. encodeValue picks
 * a wire type for each QVariant type and copies the value's raw bytes. decodeValue reads a fetched
 * XSQLVAR's buffer by its base type: scaled integers become Decimal, and BLOB ids are handed to
 * the caller's reader. Dates count days from a fixed base date, and times count tenths of a
 * millisecond. SqlDa owns a calloc'd descriptor area, which allocate replaces.
 */
#include "data/driver/FbValues.h"

#include "data/driver/FbDatabase.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace cl::db::fb {

namespace {

const QDate kBaseDate(1858, 11, 17); // day 0 of Firebird's date encoding

// Copies the object representation of value, so T must have the wire type's size: int64_t for
// SQL_INT64, char for SQL_BOOLEAN, and so on.
template <class T> WireValue wire(short type, short scale, short subType, const T& value) {
    return {type, scale, subType, QByteArray(reinterpret_cast<const char*>(&value), int(sizeof value))};
}

WireValue wireText(short subType, const QByteArray& bytes) {
    // The limit counts bytes, not characters: for example, 11,000 three-byte UTF-8 characters make
    // 33,000 bytes and are rejected.
    if (bytes.size() > 32765) throw DbError(QStringLiteral("参数值太长。"));
    return {SQL_TEXT, 0, subType, bytes};
}

} // namespace

SqlDa::~SqlDa() {
    std::free(da);
}

// Frees any previous area first. An n of 0 or less still gets room for one XSQLVAR, so sqln is
// never 0, and calloc zeroes every other field.
void SqlDa::allocate(int n) {
    std::free(da);
    size_t size = XSQLDA_LENGTH(std::max(n, 1));
    da = static_cast<XSQLDA*>(std::calloc(1, size));
    da->version = SQLDA_VERSION1;
    da->sqln = short(std::max(n, 1));
}

WireValue encodeValue(const QVariant& value) {
    const int type = value.userType();
    if (type == qMetaTypeId<Decimal>()) {
        const int64_t raw = value.value<Decimal>().raw();
        // Decimal's raw integer goes out as INT64 with scale -Places, so the engine reads it as
        // raw / 10^Places.
        return wire(SQL_INT64, short(-Decimal::Places), 0, raw);
    }
    if (type == QMetaType::Bool) {
        const char b = value.toBool() ? 1 : 0;
        return wire(SQL_BOOLEAN, 0, 0, b);
    }
    // Every listed integer type widens to 64 bits; ULongLong is not listed and falls through to
    // text.
    if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt ||
        type == QMetaType::Short || type == QMetaType::Long) {
        const int64_t v = value.toLongLong();
        return wire(SQL_INT64, 0, 0, v);
    }
    if (type == QMetaType::Double || type == QMetaType::Float) {
        const double v = value.toDouble();
        return wire(SQL_DOUBLE, 0, 0, v);
    }
    if (type == QMetaType::QDate) {
        // Days since 1858-11-17; for example, 1858-11-18 encodes as 1.
        const ISC_DATE v = ISC_DATE(kBaseDate.daysTo(value.toDate()));
        return wire(SQL_TYPE_DATE, 0, 0, v);
    }
    if (type == QMetaType::QTime) {
        // Milliseconds times 10 gives tenths of a millisecond: 00:00:01.500 becomes 15000.
        const ISC_TIME v = ISC_TIME(value.toTime().msecsSinceStartOfDay() * 10);
        return wire(SQL_TYPE_TIME, 0, 0, v);
    }
    if (type == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        ISC_TIMESTAMP v;
        v.timestamp_date = ISC_DATE(kBaseDate.daysTo(dt.date()));
        v.timestamp_time = ISC_TIME(dt.time().msecsSinceStartOfDay() * 10);
        return wire(SQL_TIMESTAMP, 0, 0, v);
    }
    if (type == QMetaType::QByteArray) return wireText(kCharsetOctets, value.toByteArray());
    // Any other type goes through toString and is sent as UTF-8 tagged UNICODE_FSS.
    return wireText(kCharsetUnicodeFss, value.toString().toUtf8());
}

QVariant decodeValue(const XSQLVAR& v, const std::function<QVariant(ISC_QUAD, short)>& readBlob) {
    // Bit 0 of sqltype marks a nullable column; only then is sqlind consulted, and a negative
    // indicator means NULL.
    if ((v.sqltype & 1) && *v.sqlind < 0) return QVariant();
    const char* p = v.sqldata;
    switch (baseType(v)) {
    case SQL_TEXT: {
        // The low byte of sqlsubtype is the character set id. OCTETS keeps its raw bytes with
        // padding intact, while other CHAR values lose their trailing blank padding.
        if ((v.sqlsubtype & 0xFF) == kCharsetOctets) return QByteArray(p, v.sqllen);
        int len = v.sqllen;
        while (len > 0 && p[len - 1] == ' ')
            --len;
        return QString::fromUtf8(p, len);
    }
    case SQL_VARYING: {
        // A VARYING buffer starts with a 2-byte length, followed by that many data bytes.
        short len;
        std::memcpy(&len, p, 2);
        if ((v.sqlsubtype & 0xFF) == kCharsetOctets) return QByteArray(p + 2, len);
        return QString::fromUtf8(p + 2, len);
    }
    case SQL_SHORT: {
        int16_t x;
        std::memcpy(&x, p, 2);
        // A negative scale marks an exact numeric: x = 12345 with sqlscale -2 becomes
        // Decimal::fromScaled(12345, 2).
        return v.sqlscale < 0 ? QVariant::fromValue(Decimal::fromScaled(x, -v.sqlscale)) : QVariant(int(x));
    }
    case SQL_LONG: {
        int32_t x;
        std::memcpy(&x, p, 4);
        return v.sqlscale < 0 ? QVariant::fromValue(Decimal::fromScaled(x, -v.sqlscale)) : QVariant(int(x));
    }
    case SQL_INT64: {
        int64_t x;
        std::memcpy(&x, p, 8);
        return v.sqlscale < 0 ? QVariant::fromValue(Decimal::fromScaled(x, -v.sqlscale))
                              : QVariant(qlonglong(x));
    }
    case SQL_FLOAT: {
        float x;
        std::memcpy(&x, p, 4);
        return double(x);
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double x;
        std::memcpy(&x, p, 8);
        return x;
    }
    case SQL_TYPE_DATE: {
        ISC_DATE x;
        std::memcpy(&x, p, sizeof x);
        return kBaseDate.addDays(x);
    }
    case SQL_TYPE_TIME: {
        ISC_TIME x;
        std::memcpy(&x, p, sizeof x);
        // Dividing by 10 returns to milliseconds and drops the sub-millisecond tenths.
        return QTime::fromMSecsSinceStartOfDay(int(x / 10));
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP x;
        std::memcpy(&x, p, sizeof x);
        return QDateTime(kBaseDate.addDays(x.timestamp_date),
                         QTime::fromMSecsSinceStartOfDay(int(x.timestamp_time / 10)));
    }
    case SQL_BOOLEAN:
        return bool(*p != 0);
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, p, sizeof id);
        // The row holds only the blob id; readBlob fetches the content using the id and sub type.
        return readBlob(id, v.sqlsubtype);
    }
    case SQL_NULL:
        return QVariant();
    default:
        throw DbError(QStringLiteral("不支持的字段类型：%1").arg(baseType(v)));
    }
}

} // namespace cl::db::fb

namespace cl::db {

// Invalid or null QVariants count as NULL, as do null (not merely empty) strings and byte arrays
// and invalid dates, times and date-times; any other type is never NULL.
bool isSqlNull(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return true;
    switch (value.userType()) {
    case QMetaType::QString:
        return value.toString().isNull();
    case QMetaType::QByteArray:
        return value.toByteArray().isNull();
    case QMetaType::QDate:
        return !value.toDate().isValid();
    case QMetaType::QTime:
        return !value.toTime().isValid();
    case QMetaType::QDateTime:
        return !value.toDateTime().isValid();
    default:
        return false;
    }
}

} // namespace cl::db
