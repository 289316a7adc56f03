#include "RawFetch.h"

#include <QByteArray>
#include <cstdlib>
#include <vector>

#include <ibase.h>

namespace clbench {

namespace {

QString statusText(const ISC_STATUS* status) {
    QString text;
    char buf[512];
    const ISC_STATUS* p = status;
    while (fb_interpret(buf, sizeof buf, &p))
        text += QString::fromLocal8Bit(buf) + QLatin1Char(' ');
    return text.trimmed();
}

bool failed(const ISC_STATUS* status, QString* error) {
    if (status[0] == 1 && status[1]) {
        if (error) *error = statusText(status);
        return true;
    }
    return false;
}

XSQLDA* newDa(short n) {
    auto* da = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
    da->version = SQLDA_VERSION1;
    da->sqln = n;
    return da;
}

} // namespace

RawFetch::~RawFetch() {
    if (m_db) {
        ISC_STATUS_ARRAY status;
        isc_detach_database(status, &m_db);
    }
}

bool RawFetch::attach(const QString& attach, const QString& user, const QString& password, QString* error) {
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    auto add = [&](char tag, const QByteArray& v) {
        dpb.append(tag);
        dpb.append(char(v.size()));
        dpb.append(v);
    };
    add(isc_dpb_user_name, user.toUtf8());
    add(isc_dpb_password, password.toUtf8());
    add(isc_dpb_lc_ctype, "UTF8");
    const QByteArray path = attach.toUtf8();
    ISC_STATUS_ARRAY status;
    isc_attach_database(status, short(path.size()), path.constData(), &m_db, short(dpb.size()), dpb.constData());
    return !failed(status, error);
}

int RawFetch::fetch(const QString& sql, const QString& param, QString* error) {
    ISC_STATUS_ARRAY status;
    isc_tr_handle tr = 0;
    static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version};
    isc_start_transaction(status, &tr, 1, &m_db, short(sizeof tpb), tpb);
    if (failed(status, error)) return -1;
    isc_stmt_handle stmt = 0;
    isc_dsql_allocate_statement(status, &m_db, &stmt);
    XSQLDA* out = newDa(1);
    const QByteArray text = sql.toUtf8();
    isc_dsql_prepare(status, &tr, &stmt, 0, text.constData(), SQL_DIALECT_V6, out);
    int rows = -1;
    if (!failed(status, error)) {
        if (out->sqld > out->sqln) {
            const short n = out->sqld;
            std::free(out);
            out = newDa(n);
            isc_dsql_describe(status, &stmt, SQL_DIALECT_V6, out);
        }
        // Each column into its own buffer as described (text as it comes, numbers raw).
        std::vector<std::vector<char>> data(size_t(out->sqld));
        std::vector<short> nulls(size_t(out->sqld));
        for (int i = 0; i < out->sqld; ++i) {
            XSQLVAR& v = out->sqlvar[i];
            data[size_t(i)].resize(size_t(v.sqllen) + 2);
            v.sqldata = data[size_t(i)].data();
            v.sqlind = &nulls[size_t(i)];
        }
        XSQLDA* in = newDa(1);
        QByteArray value = param.toUtf8();
        short notNull = 0;
        in->sqld = 1;
        in->sqlvar[0].sqltype = SQL_TEXT + 1;
        in->sqlvar[0].sqllen = short(value.size());
        in->sqlvar[0].sqldata = value.data();
        in->sqlvar[0].sqlind = &notNull;
        isc_dsql_execute(status, &tr, &stmt, SQL_DIALECT_V6, in);
        if (!failed(status, error)) {
            rows = 0;
            while (isc_dsql_fetch(status, &stmt, SQL_DIALECT_V6, out) == 0)
                ++rows;
            if (status[1] && status[1] != 100 && failed(status, error)) rows = -1;
        }
        std::free(in);
    }
    std::free(out);
    isc_dsql_free_statement(status, &stmt, DSQL_drop);
    isc_commit_transaction(status, &tr);
    return rows;
}

} // namespace clbench
