/*
 * Turns Qt's application state, the visibility of the top-level windows and system sleep into one
 * process-wide stream of lifecycle states. A watch keeps its state in one shared block. Qt's
 * signals and a periodic clock check both end in the same publish step, which drops a repeated
 * state and passes the rest to the stream. Ending the returned subscription disconnects the
 * signals and cancels the check.
 */
#include "core/app_lifecycle.h"

#include "core/debug_log.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <memory>

#ifdef Q_OS_LINUX
#include <time.h>
#endif

namespace halvex {

namespace {

const Stream<AppLifecycleState>& lifecycleStream() {
    static const Stream<AppLifecycleState> stream;
    return stream;
}

constexpr qint64 kSleepCheckMs = 5000;
constexpr qint64 kSleepGapMs = 5000;

}  // namespace

qint64 systemSuspendAwareMs() {
#ifdef Q_OS_LINUX
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) == 0) return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
#endif
    return -1;
}

AppLifecycleState lifecycleStateOf(Qt::ApplicationState state, bool windowShown) {
    // Only the inactive state depends on the windows: an active application stays resumed even
    // when no window is shown.
    if (state == Qt::ApplicationInactive && !windowShown) return AppLifecycleState::hidden;
    switch (state) {
        case Qt::ApplicationActive:
            return AppLifecycleState::resumed;
        case Qt::ApplicationInactive:
            return AppLifecycleState::inactive;
        case Qt::ApplicationHidden:
            return AppLifecycleState::hidden;
        case Qt::ApplicationSuspended:
            return AppLifecycleState::paused;
    }
    // Reached only by a value outside Qt's four states.
    return AppLifecycleState::inactive;
}

QString toText(AppLifecycleState state) {
    switch (state) {
        case AppLifecycleState::resumed:
            return u"resumed"_qs;
        case AppLifecycleState::inactive:
            return u"inactive"_qs;
        case AppLifecycleState::hidden:
            return u"hidden"_qs;
        case AppLifecycleState::paused:
            return u"paused"_qs;
        case AppLifecycleState::detached:
            return u"detached"_qs;
    }
    return {};
}

Stream<AppLifecycleState> appLifecycleChanges() { return lifecycleStream(); }

void notifyAppLifecycle(AppLifecycleState state) { lifecycleStream().add(state); }

Subscription watchApplicationState(TimerSource& timers, std::function<qint64()> suspendAwareMs) {
    struct Watch {
        QList<QMetaObject::Connection> connections;
        QList<QPointer<QWindow>> windows;
        Subscription sleepCheck;
        // The application starts resumed: its first activation is no resume.
        AppLifecycleState last = AppLifecycleState::resumed;
        qint64 lastMonotonic = 0;
        qint64 lastSuspendAware = 0;
    };
    auto watch = std::make_shared<Watch>();
    auto publish = [watch](AppLifecycleState s) {
        if (s == watch->last) return;
        // Stored before the listeners are told, so a listener that leads back here compares with
        // the new state.
        watch->last = s;
        notifyAppLifecycle(s);
    };
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        std::weak_ptr<Watch> weak = watch;
        // Some top-level window is on screen (visible and not minimised).
        auto windowShown = [] {
            for (auto* w : QGuiApplication::topLevelWindows())
                if (w->isVisible() && w->visibility() != QWindow::Minimized) return true;
            return false;
        };
        // The function connects itself to the windows it finds, so it needs a handle to itself.
        // That handle is weak, because a strong one would make the function own itself and never
        // be freed.
        auto update = std::make_shared<std::function<void()>>();
        // Follows the windows' visibility too: minimising every window while inactive reads as hidden.
        *update = [app, weak, publish, windowShown, update = std::weak_ptr(update)] {
            auto w = weak.lock();
            if (!w) return;
            for (auto* window : QGuiApplication::topLevelWindows()) {
                // Each run picks up windows created since the last one and connects each window
                // once. A QPointer turns null when its window is destroyed, so a new window at the
                // same address is not taken for the old one.
                if (w->windows.contains(window)) continue;
                w->windows << window;
                w->connections << QObject::connect(window, &QWindow::visibilityChanged, window, [update] {
                    if (auto u = update.lock()) (*u)();
                });
            }
            publish(lifecycleStateOf(app->applicationState(), windowShown()));
        };
        // The first run comes with the first state change; until then no window is followed and
        // nothing is published from here.
        watch->connections << QObject::connect(app, &QGuiApplication::applicationStateChanged, app,
                                               [update](Qt::ApplicationState) { (*update)(); });
    }
    // A negative reading means there is no such clock: no timer starts and only Qt's signals are
    // followed.
    if (suspendAwareMs() >= 0) {
        watch->lastMonotonic = timers.monotonicMs();
        watch->lastSuspendAware = suspendAwareMs();
        TimerSource* source = &timers;
        std::weak_ptr<Watch> weak = watch;
        watch->sleepCheck =
            timers.periodic(std::chrono::milliseconds(kSleepCheckMs), [weak, source, publish, suspendAwareMs] {
                auto w = weak.lock();
                if (!w) return;
                const qint64 mono = source->monotonicMs(), aware = suspendAwareMs();
                // Time asleep is what the suspend-aware clock gained over the monotonic one since
                // the last check. If it moved 605000 ms while the monotonic clock moved 5000 ms,
                // the system slept 600000 ms.
                const qint64 slept = (aware - w->lastSuspendAware) - (mono - w->lastMonotonic);
                // Both marks move on before the early return, so small drifts do not add up: two
                // checks that are 4 s apart each stay below the 5 s limit.
                w->lastMonotonic = mono;
                w->lastSuspendAware = aware;
                if (slept < kSleepGapMs) return;
                debugLog(u"🔄 System woke up after "_qs + QString::number(slept / 1000) + u" s."_qs);
                // Read before publishing, since publish overwrites the last state with paused.
                const bool wasActive = w->last == AppLifecycleState::resumed;
                publish(AppLifecycleState::paused);
                if (wasActive) publish(AppLifecycleState::resumed);
            });
    }
    return Subscription([watch] {
        // The callbacks hold the watch through publish, so they have to be cut here; dropping this
        // reference alone would not end them.
        for (const auto& c : watch->connections) QObject::disconnect(c);
        watch->sleepCheck.cancel();
    });
}

}  // namespace halvex
