#include "host_window.h"

#include "build_settings.h"

#include <QGuiApplication>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QQuickItem>
#include <QQuickView>

namespace halvex::host {

void setApplicationIdentity() {
    QGuiApplication::setOrganizationName(QStringLiteral("halvex"));
    QGuiApplication::setApplicationName(QStringLiteral("praxis"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("halvex"));
    QGuiApplication::setApplicationVersion(QString::fromUtf8(build::kVersion));
}

void prepareTopLevelWindow(QQuickView& window, const QString& title) {
    window.setTitle(title);
    window.setFlag(Qt::FramelessWindowHint, true);
    window.setResizeMode(QQuickView::SizeRootObjectToView);
    window.setMinimumSize(kMinimumWindowSize);
    window.setGeometry(QRect(kWindowOrigin, kWindowSize));
    window.setColor(Qt::white);
}

namespace {

void revealAtFirstFrame(QQuickView& window) {
    window.setOpacity(0.0);
    // frameSwapped comes from the render thread under the threaded loop; single-shot drops the connection
    // at the first emission, so later queued emissions never reach the slot.
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window, [&window] { window.setOpacity(1.0); },
        Qt::SingleShotConnection);
    window.show();
}

// Shows the window once the root object's `ready` turns true.
class RevealWhenReady : public QObject {
    Q_OBJECT
public:
    RevealWhenReady(QQuickView& window, QObject* root) : QObject(root), m_window(window), m_root(root) {}
public Q_SLOTS:
    void check() {
        if (!m_root->property("ready").toBool()) return;
        revealAtFirstFrame(m_window);
        deleteLater();
    }

private:
    QQuickView& m_window;
    QObject* m_root;
};

}  // namespace

void showAfterFirstFrame(QQuickView& window) {
    QObject* root = window.rootObject();
    const int index = root ? root->metaObject()->indexOfProperty("ready") : -1;
    if (index < 0 || !root->metaObject()->property(index).hasNotifySignal() || root->property("ready").toBool()) {
        revealAtFirstFrame(window);
        return;
    }
    // Without a compositor a transparent window still shows its background: it is mapped only once
    // there is real content to draw.
    auto* watcher = new RevealWhenReady(window, root);
    const QMetaMethod notify = root->metaObject()->property(index).notifySignal();
    QObject::connect(root, notify, watcher, watcher->metaObject()->method(watcher->metaObject()->indexOfSlot("check()")));
}

void closeAtEndOfRun(std::unique_ptr<QQuickView> window) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace halvex::host

#include "host_window.moc"
