/*
 * Finds the router that belongs to a view and hands route changes to it. The free functions serve
 * C++ callers, and the Navigation methods give QML the same operations by route name. The two
 * detail openers first wait for data from a stream and then navigate, so their context may be gone
 * by then.
 */
#include "ui/shared/navigation/navigation_helpers.h"

#include "core/debug_log.h"
#include "data/di/service_registry.h"
#include "data/services/therapist/therapist_service.h"
#include "ui/shared/view_model/unsaved_changes_guard.h"

#include <QQuickItem>

namespace halvex {

AppRouter* routerFor(QObject* context) {
    // The context itself is asked first. An item climbs by its visual parent, which can differ
    // from its QObject parent, and uses the latter only at the top of the visual tree. An object
    // without a router property yields an invalid QVariant and so a null cast.
    for (QObject* o = context; o;) {
        const QVariant v = o->property("router");
        if (auto* r = qobject_cast<AppRouter*>(v.value<QObject*>())) return r;
        if (auto* item = qobject_cast<QQuickItem*>(o))
            o = item->parentItem() ? static_cast<QObject*>(item->parentItem()) : item->parent();
        else
            o = o->parent();
    }
    return AppRouter::shared();
}

void navigate(QObject* context, const RouteValue& route) {
    if (AppRouter* r = routerFor(context)) r->navigate(route);
}

QCoro::Task<QVariant> pushRoute(QObject* context, RouteValue route) {
    QPointer<AppRouter> r = routerFor(context);
    if (!r) co_return QVariant();
    co_return co_await r->push(std::move(route));
}

void replaceRoute(QObject* context, const RouteValue& route) {
    if (AppRouter* r = routerFor(context)) r->replace(route);
}

void popOnce(QObject* context) {
    if (AppRouter* r = routerFor(context)) r->pop();
}

void navigateHome() {
    AppRouter* router = AppRouter::shared();
    if (!router) return;
    if (router->topRouteName() == route_names::kInviteAccepted) {
        debugLog(u"🛑 Einladungs-Landingpage aktiv — Auto-Navigation unterdrückt."_qs);
        return;
    }
    router->replaceAll(routeNamed(route_names::kCalendar));
}

QCoro::Task<void> openPatientDetailById(QPointer<QObject> context, qint64 patientId,
                                        Stream<std::optional<PatientWithDetails>> patient, TimerSource& timers) {
    Q_UNUSED(patientId);
    const auto value = co_await firstWithin(patient, kOpenerWait, timers);
    // The outer optional is empty after a timeout, the inner one when the stream delivered none.
    // The context is tested after the wait because the view can be destroyed meanwhile.
    if (!value || !*value || !context) co_return;
    navigate(context, routeTo(PatientDetailRouteArgs{.patientWithDetails = **value}));
}

QCoro::Task<void> showTherapistDetailById(QPointer<QObject> context, qint64 therapistId, int initialTab,
                                          Stream<std::vector<TherapistWithDetails>> therapists, TimerSource& timers) {
    const auto list = co_await firstWithin(therapists, kOpenerWait, timers);
    if (!list) co_return;
    for (const TherapistWithDetails& t : *list) {
        // Only the first list that arrives is searched; if the id is not in it, no page opens.
        if (t.therapist.id != therapistId) continue;
        if (context)
            navigate(context, routeTo(TherapistDetailRouteArgs{
                                  .therapist = t, .existingTherapists = *list, .initialTab = initialTab}));
        co_return;
    }
}

QCoro::Task<void> showTherapistDetailById(QPointer<QObject> context, qint64 therapistId, int initialTab) {
    ServiceRegistry& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<TherapistService>()) co_return;
    co_await showTherapistDetailById(context, therapistId, initialTab,
                                     registry.get<TherapistService>().observeTherapistsWithDetails());
}

void Navigation::navigate(QObject* context, const QString& routeName) {
    if (AppRouter* r = routerFor(context)) r->navigateTo(routeName);
}

void Navigation::pushRoute(QObject* context, const QString& routeName, const QJSValue& onClosed) {
    if (AppRouter* r = routerFor(context)) r->pushNamed(routeName, onClosed);
}

// The qualified name is needed: inside the class, popOnce would find this method and recurse.
void Navigation::popOnce(QObject* context) { halvex::popOnce(context); }

void Navigation::showTherapistDetailById(QObject* context, qint64 therapistId, int initialTab) {
    // Dropping the task does not cancel it; the coroutine runs on by itself, so it gets a
    // QPointer.
    auto t = halvex::showTherapistDetailById(QPointer<QObject>(context), therapistId, initialTab);
}

}  // namespace halvex

namespace halvex {

void Navigation::whenLeavingAllowed(const QJSValue& action) {
    // The callback is a parameter, not a capture: the coroutine frame keeps its own copy of
    // parameters, while captures would die with the lambda when this method returns.
    auto task = [](QJSValue callback) -> QCoro::Task<void> {
        if (co_await confirmDiscardIfNeeded() && callback.isCallable()) callback.call();
    };
    auto t = task(action);
}

}  // namespace halvex
