// localbackend: the backend stand-in's gateway on loopback over a PostgreSQL cluster.
//   localbackend --settings <file> [--port <n>] [--exit-with-parent]
// Prints "localbackend listening on http://127.0.0.1:<port>" once it serves requests.
#include "gateway.h"
#include "pg.h"
#include "settings.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

#include <sys/prctl.h>
#include <csignal>

// Exit code 2 means a missing --settings option, 1 a failed start or an exception; otherwise the
// event loop's own code is returned.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("localbackend"));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("settings"), QStringLiteral("Settings file (JSON, owner-readable only)."), QStringLiteral("file")});
    parser.addOption({QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1; 0 picks a free one."), QStringLiteral("port"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("exit-with-parent"), QStringLiteral("Stop when the starting process ends (tests).")});
    parser.process(app);
    // Linux sends this process SIGTERM when its parent ends, so a test run that dies leaves no
    // gateway behind.
    if (parser.isSet(QStringLiteral("exit-with-parent"))) prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (!parser.isSet(QStringLiteral("settings"))) {
        std::fprintf(stderr, "localbackend: --settings is required\n");
        return 2;
    }
    try {
        const auto settings = halvex::backend::Settings::load(parser.value(QStringLiteral("settings")).toStdString());
        halvex::backend::Pg pg(settings.database);
        // Session settings are applied while a connection is being opened, so this has to come
        // before anything runs a statement on pg.
        pg.setSessionSetting("app.local_time_zone", settings.localTimeZone);
        halvex::backend::Gateway gateway(settings, pg);
        const quint16 port = gateway.start(quint16(parser.value(QStringLiteral("port")).toUInt()));
        if (port == 0) {
            std::fprintf(stderr, "localbackend: cannot listen on 127.0.0.1:%s\n", qPrintable(parser.value(QStringLiteral("port"))));
            return 1;
        }
        std::printf("localbackend listening on http://127.0.0.1:%u\n", unsigned(port));
        // Output to a pipe is buffered in blocks; without the flush a process waiting for this
        // line would not see it.
        std::fflush(stdout);
        // The loop runs inside the try block, so settings, pg and gateway outlive it and are then
        // destroyed in reverse order.
        return QCoreApplication::exec();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "localbackend: %s\n", e.what());
        return 1;
    }
}
