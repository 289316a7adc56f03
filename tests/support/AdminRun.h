#pragma once
// Runs the real chenglan-admin (from CHENGLAN_BIN, else beside the test) as a separate process,
// as a shop's script or the server host's administrator would.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace cltest {

struct AdminRun {
    int code = -1;
    QString out, err;
};

// `input` goes to the command's standard input; at most two minutes.
AdminRun runAdmin(const QStringList& args,
                  const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                  const QByteArray& input = {});

} // namespace cltest
