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
    // frameSwapped comes from the render thread under the threaded loop; single-shot drops the connection
    // at the first emission, so later queued emissions never reach the slot.
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window, [&window] { window.setOpacity(1.0); },
        Qt::SingleShotConnection);
    window.show();
}

}  // namespace halvex::host
