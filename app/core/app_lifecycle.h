#pragma once

#include "core/stream.h"
#include "core/timer_source.h"

#include <QString>

namespace halvex {

// The application's lifecycle as its observers see it.
enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

QString toText(AppLifecycleState state);

// The lifecycle changes of the process (broadcast, no replay). Observers listen here.
Stream<AppLifecycleState> appLifecycleChanges();
// Publishes a change (the watcher below; tests).
void notifyAppLifecycle(AppLifecycleState state);

// Maps the desktop application's state onto the lifecycle: the window becomes active → resumed (only
// after another state), inactive → inactive, hidden → hidden, suspended → paused. A system sleep is
// found by the suspend-aware clock running ahead of the monotonic one; it reads as paused and, when the
// application was active, resumed. Lives as long as the returned subscription.
Subscription watchApplicationState(TimerSource& timers = TimerSource::system());

}  // namespace halvex
