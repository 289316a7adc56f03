#pragma once
// The driver's bookkeeping, shared by its sources: what a connection knows of its live
// transactions and queries, and a transaction's handle or enclosing transaction.
#include "data/driver/FbStatus.h"

#include <algorithm>
#include <vector>

namespace cl::db {

// What a connection knows of each live query, so that ending a transaction or closing the
// connection reaches the queries that depend on it.
struct QueryLink {
    virtual ~QueryLink() = default;
    // The connection is about to detach: close cursors, free statements.
    virtual void connectionClosing() noexcept = 0;
    // The connection object is being destroyed.
    virtual void connectionGone() noexcept = 0;
    // `t` ended (committed or rolled back); `destroyed` when the object itself goes away.
    virtual void transactionEnded(Transaction* t, bool topLevel, bool destroyed) noexcept = 0;
};

struct Connection::Impl {
    isc_db_handle db = 0;
    Transaction* current = nullptr; // the open unit of work's transaction
    std::vector<QueryLink*> queries;
    std::vector<Transaction*> transactions;

    template <class T> static void erase(std::vector<T*>& v, T* x) {
        v.erase(std::remove(v.begin(), v.end(), x), v.end());
    }
    void ended(Transaction* t, bool topLevel, bool destroyed) noexcept;
};

struct Transaction::Impl {
    Connection* conn = nullptr;
    isc_tr_handle handle = 0;      // a top-level transaction's own handle
    Transaction* parent = nullptr; // a nested one's enclosing transaction
    QByteArray savepoint;          // a nested read-write one's savepoint
    bool nested = false;
    bool nestedOpen = false;

    isc_tr_handle* trh() {
        if (nested && parent) return parent->impl()->trh();
        return &handle; // 0 once ended: the client library reports an invalid handle
    }
    bool active() const {
        if (nested) return nestedOpen && parent && parent->isActive();
        return handle != 0;
    }
    void executeInParent(const QByteArray& sql) {
        ISC_STATUS_ARRAY status;
        isc_dsql_execute_immediate(status, &conn->impl()->db, trh(), 0, sql.constData(), fb::kDialect,
                                   nullptr);
        fb::check(status);
    }
};

// A savepoint name not used before in this run: `prefix` and a serial number.
QByteArray savepointName(const char* prefix);

} // namespace cl::db
