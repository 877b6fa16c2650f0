/*
 * Requests a repaint of the first exposed Quick window and waits for its frame swap or a timer,
 * whichever reports first.
 */
#include "data/services/appointments/shown_frame.h"

#include "core/stream.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

namespace halvex {

QCoro::Task<void> afterNextShownFrame(std::chrono::milliseconds limit) {
    QPointer<QQuickWindow> window;
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (auto* q = qobject_cast<QQuickWindow*>(w); q && q->isExposed()) {
            window = q;
            break;
        }
    if (!window) co_return;
    // Replaying, so a result added before first() starts waiting is not lost.
    auto done = Stream<bool>::replaying();
    // Drawn on the render thread: the signal arrives queued on this thread.
    const QMetaObject::Connection swapped = QObject::connect(window, &QQuickWindow::frameSwapped, window,
                                                            [done]() mutable { done.add(true); });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [done]() mutable { done.add(false); });
    timer.start(limit);
    // An idle window may draw nothing by itself, which would leave only the limit to end the wait.
    window->update();
    co_await done.first();
    // Otherwise later frames would go on calling the lambda.
    QObject::disconnect(swapped);
}

}  // namespace halvex
