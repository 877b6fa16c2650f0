#pragma once

#include "data/services/backend/auth_client.h"
#include "ui/shared/navigation/routes.h"

#include <functional>
#include <optional>

namespace halvex {

class AppRouter;

// A navigation about to add a route: the route value (with its argument record, none when it was
// reached by its path) and the path it was reached by, if any.
struct PendingNavigation {
    RouteValue route;
    std::optional<QString> path;
};

// A guard's decision: continue (no redirect), or show the redirect route instead.
struct GuardDecision {
    std::optional<RouteValue> redirect;
    static GuardDecision proceed() { return {}; }
    static GuardDecision redirectTo(RouteValue r) { return {std::move(r)}; }
};

// The backend client's current session at the moment of a navigation.
using SessionSource = std::function<std::optional<Session>()>;

// A signed-in session is needed: without one, the login page (no initial e-mail).
class AuthGuard {
public:
    explicit AuthGuard(SessionSource session) : m_session(std::move(session)) {}
    GuardDecision onNavigation(const PendingNavigation& pending, AppRouter& router) const;
    const SessionSource& session() const { return m_session; }

private:
    SessionSource m_session;
};

// The session must belong to a practice: "office_id" in the user's application metadata (the local
// practice record is not looked at).
class OfficeGuard {
public:
    explicit OfficeGuard(SessionSource session) : m_session(std::move(session)) {}
    GuardDecision onNavigation(const PendingNavigation& pending, AppRouter& router) const;

private:
    SessionSource m_session;
};

// The route must carry its argument record; individual fields are not checked.
class RequiredArgsGuard {
public:
    GuardDecision onNavigation(const PendingNavigation& pending, AppRouter& router) const;
};

}  // namespace halvex
