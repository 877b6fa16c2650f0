#pragma once

#include "core/stream.h"
#include "core/timer_source.h"

#include <QString>

#include <functional>

namespace halvex {

// The application's lifecycle as its observers see it.
enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

QString toText(AppLifecycleState state);

// The lifecycle changes of the process (broadcast, no replay). Observers listen here.
Stream<AppLifecycleState> appLifecycleChanges();
// Publishes a change (the watcher below; tests).
void notifyAppLifecycle(AppLifecycleState state);

// The desktop application's state as a lifecycle state: active → resumed, inactive → inactive (hidden
// when no window is on screen, as after minimising), hidden → hidden, suspended → paused.
AppLifecycleState lifecycleStateOf(Qt::ApplicationState state, bool windowShown = true);

// Milliseconds of a clock that keeps counting while the system sleeps (CLOCK_BOOTTIME); -1 when there
// is none.
qint64 systemSuspendAwareMs();

// Publishes the application's state changes (each only when it differs from the last one, so the window
// becoming active again reads as resumed); it follows the top-level windows' visibility for hidden. A system sleep is
// found by the suspend-aware clock running ahead of the monotonic one, checked every 5 s; it reads as paused and, when
// the application was active, resumed. Lives as long as the returned subscription.
Subscription watchApplicationState(TimerSource& timers = TimerSource::system(),
                                   std::function<qint64()> suspendAwareMs = systemSuspendAwareMs);

}  // namespace halvex
