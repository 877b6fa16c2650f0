#include "host_window.h"

#include <QQuickView>

namespace halvex::host {

void prepareTopLevelWindow(QQuickView& window, const QString& title) {
    window.setTitle(title);
    window.setFlag(Qt::FramelessWindowHint, true);
    window.setResizeMode(QQuickView::SizeRootObjectToView);
    window.setMinimumSize(kMinimumWindowSize);
    window.setGeometry(QRect(kWindowOrigin, kWindowSize));
    window.setColor(Qt::white);
}

void showAfterFirstFrame(QQuickView& window) {
    window.setOpacity(0.0);
    auto* connection = new QMetaObject::Connection;
    *connection = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&window, connection] {
        QObject::disconnect(*connection);
        delete connection;
        window.setOpacity(1.0);
    });
    window.show();
}

}  // namespace halvex::host
