/*
 * Decides whether a pending navigation proceeds or another route is shown instead. Two guards ask
 * their session source anew at each navigation and keep no answer; the third looks just at the
 * pending route's arguments.
 */
#include "ui/shared/navigation/route_guards.h"

namespace halvex {

GuardDecision AuthGuard::onNavigation(const PendingNavigation&, AppRouter&) const {
    if (!m_session || !m_session()) return GuardDecision::redirectTo(loginRoute());
    return GuardDecision::proceed();
}

GuardDecision OfficeGuard::onNavigation(const PendingNavigation&, AppRouter&) const {
    const std::optional<Session> session = m_session ? m_session() : std::nullopt;
    if (!session) return GuardDecision::redirectTo(loginRoute());
    const Json& user = session->user;
    // Each test protects the next, as a const Json must not be indexed with a missing key. A null
    // office_id counts as no office.
    const bool hasOffice = user.is_object() && user.contains("app_metadata") && user["app_metadata"].is_object() &&
                           user["app_metadata"].contains("office_id") && !user["app_metadata"]["office_id"].is_null();
    if (!hasOffice) return GuardDecision::redirectTo(routeNamed(route_names::kNoOffice));
    return GuardDecision::proceed();
}

GuardDecision RequiredArgsGuard::onNavigation(const PendingNavigation& pending, AppRouter&) const {
    if (!pending.route.args) return GuardDecision::redirectTo(routeNamed(route_names::kMainScaffold));
    return GuardDecision::proceed();
}

}  // namespace halvex
