/*
 * Turns session events into changes of the router's page stack and keeps the shared list of
 * prepared routes in step with them. follow() subscribes to one handler and sets the list for its
 * present state; each event emitted later reaches apply(), which looks the router up anew and then
 * navigates, replaces the stack or leaves it.
 */
#include "ui/office/navigation/session_navigation.h"

#include "core/debug_log.h"
#include "ui/office/navigation/prepared_routes.h"
#include "ui/shared/navigation/app_router.h"
#include "ui/shared/navigation/routes.h"

namespace halvex {

SessionNavigation::SessionNavigation(std::function<AppRouter*()> router, QObject* parent, bool shellAhead)
    : QObject(parent), m_router(std::move(router)), m_shellAhead(shellAhead) {}

// The router is looked up on each call and not kept, so a change of the current one is noticed.
// The result can be null.
AppRouter* SessionNavigation::router() const { return m_router ? m_router() : AppRouter::shared(); }

SessionRootView SessionNavigation::rootView() const {
    // The getter is copied: the handler may outlive this link.
    return SessionRootView{
        .context = [router = m_router]() -> QObject* {
            AppRouter* r = router ? router() : AppRouter::shared();
            return r ? r->navigator() : nullptr;
        },
        .afterNextFrame = {},
    };
}

void SessionNavigation::follow(SessionHandler& handler) {
    // Dropped first, so that a second follow() does not leave two connections driving the stack.
    disconnect(m_connection);
    m_connection = connect(&handler, &SessionHandler::sessionEvent, this, &SessionNavigation::apply);
    makeShellAhead(!handler.hasSession());
}

void SessionNavigation::makeShellAhead(bool ahead) const {
    if (!m_shellAhead) return;
    QStringList routes = preparedRoutes();
    // Already as wanted: a repeated logout does not add the shell twice.
    if (routes.contains(route_names::kMainScaffold) == ahead) return;
    // First: the page a sign-in shows.
    if (ahead)
        routes.prepend(route_names::kMainScaffold);
    else
        routes.removeAll(route_names::kMainScaffold);
    setPreparedRoutes(routes);
}

void SessionNavigation::apply(SessionEvent event) {
    AppRouter* r = router();
    // Without a router the prepared routes stay as they are, too.
    if (!r) return;
    switch (event) {
    case SessionEvent::SignedIn:
        // Leaves early, so the shell has to be taken out of the list here as well.
        if (r->topRouteName() == route_names::kInviteAccepted) {
            debugLog(u"🛑 Einladungs-Landingpage aktiv — Auto-Navigation unterdrückt."_qs);
            makeShellAhead(false);
            return;
        }
        debugLog(u"🧭 Navigating to Praxis CalendarRoute"_qs);
        // The shell alone (a start on a signed-in device) shows its calendar tab without being built anew;
        // else the shell made behind the login page is shown, or built now.
        if (r->stackRouteNames() == QStringList{route_names::kMainScaffold} && r->admits(route_names::kMainScaffold))
            r->navigate(routeNamed(route_names::kCalendar));
        else
            r->replaceAll(routeNamed(route_names::kCalendar));
        makeShellAhead(false);
        break;
    case SessionEvent::PasswordRecovery:
        r->replaceAll(routeNamed(u"SetPasswordRoute"_qs));
        break;
    case SessionEvent::LoggedOut:
        makeShellAhead(true);
        r->replaceAll(loginRoute(std::nullopt));
        break;
    }
}

}  // namespace halvex
