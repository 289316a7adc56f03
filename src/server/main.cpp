// chenglan-server: the directory and backup service for the database server host.
//
//   chenglan-server [--config FILE]     (default /etc/chenglan/chenglan-server.ini)
//
// Prints "listening on port N" once it accepts connections, then logs one line per request.
// SIGTERM or SIGINT stop it within seconds with exit status 0: connections are dropped, running
// snapshots abandoned and their work files removed.
#include "server/BackupJobs.h"
#include "server/BackupSchedule.h"
#include "server/DirServer.h"
#include "server/ServiceLog.h"
#include "server/SignalWatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    // Before any thread exists, so that every thread inherits the blocked signals.
    cl::server::SignalWatcher::block();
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
        std::fprintf(stderr, "chenglan-server: cannot create %s\n", settings.backupFolder.toUtf8().constData());
        return 1;
    }
    cl::server::Log log(settings.logFile);
    cl::server::BackupJobs jobs(settings, log);
    if (!jobs.prepare(&error)) {
        std::fprintf(stderr, "chenglan-server: %s\n", error.toUtf8().constData());
        return 1;
    }
    cl::server::SignalWatcher watcher;
    if (!watcher.isValid()) {
        std::fprintf(stderr, "chenglan-server: cannot watch for SIGTERM\n");
        return 1;
    }
    cl::server::BackupSchedule schedule(settings, log, jobs);
    cl::server::DirServer server(settings, log, jobs, schedule);
    QObject::connect(&watcher, &cl::server::SignalWatcher::stopRequested, &app, [&](int signal) {
        log.write(QStringLiteral("stopping on signal %1").arg(signal));
        server.shutdown();
        if (!jobs.stopAll(5000)) {
            // A snapshot stuck in the Firebird client library: its files are gone already.
            log.write(QStringLiteral("stopped; a running snapshot was abandoned"));
            std::_Exit(0);
        }
        log.write(QStringLiteral("stopped"));
        app.quit();
    });
    if (!server.listen(settings.listen, settings.port)) {
        std::fprintf(stderr, "chenglan-server: %s\n", server.errorString().toUtf8().constData());
        return 1;
    }
    log.write(QStringLiteral("listening on port %1, data folder %2, at most %3 connections")
                  .arg(server.serverPort())
                  .arg(settings.dataFolder)
                  .arg(server.connectionLimit()));
    schedule.start();
    return app.exec();
}
