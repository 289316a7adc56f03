#include "data/driver/EngineErrors.h"

namespace cl::db {

namespace {

bool has(const QString& text, const char* part) {
    return text.contains(QLatin1String(part), Qt::CaseInsensitive);
}

// Whether the text already opens with a Chinese sentence (ours, or a message of the program).
bool startsChinese(const QString& text) {
    const QString t = text.trimmed();
    return !t.isEmpty() && t.at(0).unicode() >= 0x2E80;
}

QString withSentence(const QString& sentence, const QString& text) {
    if (sentence.isEmpty() || startsChinese(text)) return text;
    return sentence + text;
}

} // namespace

QString engineAdvice(const QString& t, EngineSite site) {
    const bool onHost = site == EngineSite::Service;
    if (has(t, "Unable to complete network request") || has(t, "Failed to establish a connection") ||
        has(t, "Error reading data from the connection") || has(t, "Error writing data to the connection") ||
        has(t, "connection lost to database") || has(t, "connection shutdown"))
        return onHost ? QStringLiteral("澄岚服务连接不到本机的 Firebird 数据库服务：请检查 chenglan-server.ini 中的 "
                                       "FirebirdServer（地址/端口）是否正确、Firebird 服务是否已启动。")
                      : QStringLiteral("无法连接到数据库服务器：请检查服务器设置中的服务器地址和数据库端口号是否正确、"
                                       "服务器上的 Firebird 数据库服务是否已启动、防火墙是否放行该端口。");
    if (has(t, "user name and password are not defined") || (has(t, "login") && has(t, "password")))
        return onHost ? QStringLiteral("Firebird 数据库服务拒绝了澄岚服务的登录：请检查 chenglan-server.ini 中的 "
                                       "FirebirdUser 和 FirebirdPassword。")
                      : QStringLiteral("数据库服务器拒绝了登录：请检查服务器设置中的数据库用户名和密码。");
    if (has(t, "no permission for"))
        return QStringLiteral("数据库用户没有所需的权限：请在服务器上用 chenglan-admin dbuser 为该用户授权。");
    // The embedded engine keeps a file it opened to its own process: the program (or another
    // chenglan-admin) holding the set makes a second process's attach fail with an I/O error that
    // says nothing of that, so this comes before the file-access advice.
    if (site == EngineSite::Local &&
        (has(t, "already opened with engine instance") || has(t, "incompatible with current")))
        return QStringLiteral("账套正在被本机的程序使用：请先在程序中关闭该账套或退出程序，再执行本操作。");
    if (has(t, "I/O error") || has(t, "No such file or directory") || has(t, "Error while trying to open file"))
        return site == EngineSite::Local
                   ? QStringLiteral("打不开账套文件：请检查程序目录下 data 文件夹中的该文件是否存在、是否有权读写。")
                   : QStringLiteral("数据库服务器打不开账套文件：请检查服务器上的数据目录中该文件是否存在、"
                                    "Firebird 服务是否有权读写它。");
    if (has(t, "lock time-out") || has(t, "deadlock") || has(t, "update conflicts"))
        return QStringLiteral("数据正被其他用户使用：请稍后再试。");
    return {};
}

QString adviseEngineError(const QString& engineText, EngineSite site) {
    return withSentence(engineAdvice(engineText, site), engineText);
}

QString adviseServiceError(const QString& t) {
    QString sentence;
    if (has(t, "refused") || has(t, "not found") || has(t, "timed out") || has(t, "unreachable") ||
        has(t, "closed") || has(t, "network"))
        sentence = QStringLiteral("无法连接到服务器上的澄岚服务（chenglan-server）：请检查服务器地址和服务端口号"
                                  "是否正确、该服务是否已启动、防火墙是否放行该端口。");
    return withSentence(sentence, t);
}

} // namespace cl::db
