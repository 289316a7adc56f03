/*
 * Sets up a session in a fixed order. The account set is added, a data module is built on the
 * program directory, connected locally and installed globally. The destructor uninstalls it before
 * freeing it. Each helper runs its statement on that module's connection.
 */
#include "support/Session.h"

#include "core/SysSet.h"

namespace cltest {

Session::Session(const QString& accountSet) {
    m_program.addAccountSet(accountSet);
    m_dm = std::make_unique<cl::Tdm>(m_program.dir());
    // The outcome is kept, not checked: the module is installed below even when the connection
    // failed.
    m_connected = m_dm->connect(cl::sysset::DbTypeLocal, accountSet, QString());
    cl::setDm(m_dm.get());
}

Session::~Session() {
    // Cleared before the module is freed, so the global never points at a destroyed module.
    cl::setDm(nullptr);
    m_dm.reset();
}

void Session::signInAs(const QString& code, const QString& name) {
    m_dm->userCode = code;
    m_dm->userName = name;
    m_dm->rights.setRows(code, {});
}

void Session::exec(const QString& sql, const QVariantMap& params) {
    cl::db::Query q(m_dm->conn());
    q.exec(sql, params);
}

QVariant Session::scalar(const QString& sql, const QVariantMap& params) {
    return cl::db::Query::scalar(m_dm->conn(), sql, params);
}

int Session::count(const QString& sql, const QVariantMap& params) {
    return scalar(sql, params).toInt();
}

QString Session::text(const QString& sql, const QVariantMap& params) {
    return scalar(sql, params).toString();
}

} // namespace cltest
