#include "app_main.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("halvex"));
    QGuiApplication::setApplicationName(QStringLiteral("praxis"));
    QQmlApplicationEngine engine;
    QStringList args = QGuiApplication::arguments();
    if (!args.isEmpty()) args.removeFirst();
    halvex::HostMessenger messenger;
    if (!halvex::appMain(args, &messenger, engine)) return 1;
    return QGuiApplication::exec();
}
