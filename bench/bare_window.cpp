// The reference of the cold-start benchmark: a bare Qt Quick window with one rectangle, started like the
// program (its top-level window, shown after the first frame), ending after its first frame.
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setGeometry(10, 10, 1280, 720);
    QQmlComponent component(view.engine());
    component.setData("import QtQuick\nRectangle { anchors.fill: parent; color: \"#06675f\" }\n", QUrl(QStringLiteral("bare.qml")));
    auto* item = qobject_cast<QQuickItem*>(component.create());
    if (!item) return 1;
    item->setParentItem(view.contentItem());
    QObject::connect(&view, &QQuickWindow::frameSwapped, &app, [] {
            std::fputs("first frame\n", stderr);
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        },
                     Qt::SingleShotConnection);
    view.show();
    return QGuiApplication::exec();
}
