#include "ui/office/navigation/session_navigation.h"

#include "core/debug_log.h"
#include "ui/office/navigation/app_router.h"
#include "ui/office/navigation/routes.h"

namespace halvex {

SessionNavigation::SessionNavigation(std::function<AppRouter*()> router, QObject* parent)
    : QObject(parent), m_router(std::move(router)) {}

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
    disconnect(m_connection);
    m_connection = connect(&handler, &SessionHandler::sessionEvent, this, &SessionNavigation::apply);
}

void SessionNavigation::apply(SessionEvent event) {
    AppRouter* r = router();
    if (!r) return;
    switch (event) {
    case SessionEvent::SignedIn:
        if (r->topRouteName() == route_names::kInviteAccepted) {
            debugLog(u"🛑 Einladungs-Landingpage aktiv — Auto-Navigation unterdrückt."_qs);
            return;
        }
        debugLog(u"🧭 Navigating to Praxis CalendarRoute"_qs);
        // The shell alone (a start on a signed-in device) shows its calendar tab without being built anew.
        if (r->stackRouteNames() == QStringList{route_names::kMainScaffold})
            r->navigate(routeNamed(route_names::kCalendar));
        else
            r->replaceAll(routeNamed(route_names::kCalendar));
        break;
    case SessionEvent::PasswordRecovery:
        r->replaceAll(routeNamed(u"SetPasswordRoute"_qs));
        break;
    case SessionEvent::LoggedOut:
        r->replaceAll(loginRoute(std::nullopt));
        break;
    }
}

}  // namespace halvex
