#pragma once
// A logged-in session on a fresh account set: a program directory with one account set and a data
// module connected to it locally, installed as the program's data module (cl::dm()) for as long as
// the session lives. The statement helpers run on the session's connection.
#include "support/ProgramFixture.h"

#include "data/UnitDm.h"

#include <QVariantMap>
#include <memory>

namespace cltest {

class Session {
public:
    explicit Session(const QString& accountSet);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The outcome of the connection (the test checks it).
    const cl::ConnectOutcome& connected() const { return m_connected; }
    cl::Tdm& dm() { return *m_dm; }
    ProgramFixture& program() { return m_program; }

    // Signs in as this operator with no rows in the rights table (the administrator's case).
    void signInAs(const QString& code, const QString& name);

    void exec(const QString& sql, const QVariantMap& params = {});
    QVariant scalar(const QString& sql, const QVariantMap& params = {});
    int count(const QString& sql, const QVariantMap& params = {});
    QString text(const QString& sql, const QVariantMap& params = {});

private:
    ProgramFixture m_program;
    std::unique_ptr<cl::Tdm> m_dm;
    cl::ConnectOutcome m_connected;
};

} // namespace cltest
