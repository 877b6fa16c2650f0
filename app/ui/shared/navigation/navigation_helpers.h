#pragma once

#include "core/stream.h"
#include "core/timer_source.h"
#include "data/entities/db/patient_with_details.h"
#include "data/entities/db/therapist_with_details.h"
#include "ui/shared/navigation/app_router.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <vector>

namespace halvex {

class TherapistService;

// The router a view context navigates with: the nearest RouterView's router above the context,
// else the process-wide one; none when there is none.
AppRouter* routerFor(QObject* context);

// Shows the route through the context's router (back to a page of it on the stack, or a new one; a
// tab route selects the tab in the shell).
void navigate(QObject* context, const RouteValue& route);
// Pushes a new page and completes with the value it is closed with (none when there is no router).
QCoro::Task<QVariant> pushRoute(QObject* context, RouteValue route);
// Replaces the top page of the context's router by the route; nothing without a router.
void replaceRoute(QObject* context, const RouteValue& route);
// Pops the top page once, without asking it; nothing without a router.
void popOnce(QObject* context);

// After a sign-in: replaces the whole root stack of the process-wide router with the calendar (the
// shell on its calendar tab), unless the invitation landing page is on top. Nothing without a router.
void navigateHome();

inline constexpr std::chrono::milliseconds kOpenerWait{5000};

// The first value of a stream within the wait, or none when the time ran out.
template <typename T>
QCoro::Task<std::optional<T>> firstWithin(Stream<T> stream, std::chrono::milliseconds wait, TimerSource& timers) {
    struct State {
        std::optional<T> value;
        bool done = false;
        std::coroutine_handle<> waiter;
        Subscription listening;
        Subscription timer;
        void finish() {
            if (done) return;
            done = true;
            if (waiter) std::exchange(waiter, nullptr).resume();
        }
    };
    auto state = std::make_shared<State>();
    std::weak_ptr<State> weak = state;
    state->listening = stream.listen(nullptr, [weak](const T& v) {
        auto s = weak.lock();
        if (!s || s->done) return;
        s->value = v;
        s->finish();
    });
    if (!state->done)
        state->timer = timers.singleShot(wait, [weak] {
            if (auto s = weak.lock()) s->finish();
        });
    struct Awaiter {
        std::shared_ptr<State> s;
        bool await_ready() const { return s->done; }
        void await_suspend(std::coroutine_handle<> h) { s->waiter = h; }
        void await_resume() const {}
    };
    co_await Awaiter{state};
    state->listening.cancel();
    state->timer.cancel();
    co_return std::optional<T>(state->value);
}

// Waits at most 5 s for the patient with details and opens its detail page; nothing when it does not
// arrive in time, is none, or the context is gone.
QCoro::Task<void> openPatientDetailById(QPointer<QObject> context, qint64 patientId,
                                        Stream<std::optional<PatientWithDetails>> patient,
                                        TimerSource& timers = TimerSource::system());
// Waits at most 5 s for the therapists and opens the detail of the one with the id at the tab.
QCoro::Task<void> showTherapistDetailById(QPointer<QObject> context, qint64 therapistId, int initialTab,
                                          Stream<std::vector<TherapistWithDetails>> therapists,
                                          TimerSource& timers = TimerSource::system());
// The same with the registered therapist service; nothing when none is registered.
QCoro::Task<void> showTherapistDetailById(QPointer<QObject> context, qint64 therapistId, int initialTab = 0);

// The navigation operations for QML (singleton Navigation); a view passes itself as the context.
class Navigation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE void navigate(QObject* context, const QString& routeName);
    Q_INVOKABLE void pushRoute(QObject* context, const QString& routeName, const QJSValue& onClosed = QJSValue());
    Q_INVOKABLE void popOnce(QObject* context);
    Q_INVOKABLE void showTherapistDetailById(QObject* context, qint64 therapistId, int initialTab = 0);
    // Calls action once the unsaved-changes guard allows leaving the current screen (not waited for).
    Q_INVOKABLE void whenLeavingAllowed(const QJSValue& action);
};

}  // namespace halvex
