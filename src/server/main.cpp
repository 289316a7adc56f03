// chenglan-server: the directory and backup service for the database server host.
//
//   chenglan-server [--config FILE]     (default /etc/chenglan/chenglan-server.ini)
//
// Prints "listening on port N" once it accepts connections, then logs one line per request.
#include "server/DirServer.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString config = QStringLiteral("/etc/chenglan/chenglan-server.ini");
    if (args.size() == 2 && args[0] == QLatin1String("--config"))
        config = args[1];
    else if (!args.isEmpty()) {
        std::fprintf(stderr, "usage: chenglan-server [--config FILE]\n");
        return 2;
    }
    cl::server::Settings settings;
    QString error;
    if (!cl::server::Settings::load(config, &settings, &error)) {
        std::fprintf(stderr, "chenglan-server: %s\n", error.toUtf8().constData());
        return 1;
    }
    if (!QDir().mkpath(settings.backupFolder)) {
        std::fprintf(stderr, "chenglan-server: cannot create %s\n",
                     settings.backupFolder.toUtf8().constData());
        return 1;
    }
    cl::server::Log log(settings.logFile);
    cl::server::DirServer server(settings, log);
    if (!server.listen(settings.listen, settings.port)) {
        std::fprintf(stderr, "chenglan-server: %s\n", server.errorString().toUtf8().constData());
        return 1;
    }
    log.write(QStringLiteral("listening on port %1, data folder %2")
                  .arg(server.serverPort())
                  .arg(settings.dataFolder));
    return app.exec();
}
