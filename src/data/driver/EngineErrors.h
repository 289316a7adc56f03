#pragma once
// Chinese first: the failures of the database engine and of the directory service reach users as
// English text from the client library or the network layer. adviseEngineError and
// adviseServiceError put one Chinese sentence in front of that text, saying what failed and what
// to check; the original text follows unchanged, so nothing of it is lost.
//
//     ShowWarnMsg("连接到远程服务器失败。" + adviseEngineError(e.message(), true));
//     -> 连接到远程服务器失败。无法连接到数据库服务器：请检查……。Unable to complete network request …
#include <QString>

namespace cl::db {

// Who met the failure: the program on a local file (embedded engine), the program or chenglan-admin
// as a client of the server over TCP, or chenglan-server on the host (its own settings file).
enum class EngineSite { Local, Server, Service };

// The Chinese sentence for an engine error text, or empty when the text is not one of the known
// kinds (the caller's own prefix then says what failed).
QString engineAdvice(const QString& engineText, EngineSite site);
// engineAdvice + engineText; a text that already starts with a Chinese sentence is left alone.
QString adviseEngineError(const QString& engineText, EngineSite site);

// The same for a failure to talk to chenglan-server (socket errors of the "dir", "bak" and "DBK"
// requests): what to check is the address, the service port and whether the service runs.
QString adviseServiceError(const QString& networkText);

} // namespace cl::db
