#include "app_main.h"
#include "channel_frame.h"
#include "command_line.h"
#include "core/local_time_zone.h"
#include "host_window.h"
#include "platform/linux/local_socket_single_instance.h"

#include <QGuiApplication>
#include <QQuickView>

#include <memory>

int main(int argc, char** argv) {
    using namespace halvex::host;

    // A second start with one app link hands it over and ends before any window work.
    if (const auto link = handOffLink(argumentsFromArgv(argc, argv))) {
        LocalSocketSingleInstance instance;
        if (instance.handOff(*link)) return 0;
    }

    halvex::readLocalTimeZoneOnce();
    QGuiApplication app(argc, argv);
    const auto plugins = halvex::openStartPlugins();
    setApplicationIdentity();
    // The toolkit has taken its own options (such as -platform) out of argv by now.
    const QStringList arguments = argumentsFromArgv(argc, argv);

    LocalSocketSingleInstance instance;
    instance.listen();

    ChannelRegistry channels;
    auto window = std::make_unique<QQuickView>();
    prepareTopLevelWindow(*window, QStringLiteral("halvex"));
    registerNativeChannels(channels);

    // The application's start runs the event loop while its root component loads: links handed over by a
    // second start in the meantime wait for it.
    QStringList earlyLinks;
    const QMetaObject::Connection early = QObject::connect(&instance, &SingleInstance::linkReceived, &instance,
                                                           [&earlyLinks](const QString& link) { earlyLinks << link; });
    std::unique_ptr<halvex::Application> application = halvex::appMain(arguments, &channels, *window);
    QObject::disconnect(early);
    if (!application) return 1;
    QObject::connect(&instance, &SingleInstance::linkReceived, application.get(), &halvex::Application::openLink);
    for (const QString& link : std::as_const(earlyLinks)) application->openLink(link);
    showAfterFirstFrame(*window);
    const int code = QGuiApplication::exec();
    // Closing the window ends the process; the application keeps its services to the end.
    (void)application.release();
    closeAtEndOfRun(std::move(window));
    return code;
}
