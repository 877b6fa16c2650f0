#pragma once

#include "ui/shared/navigation/route_args.h"

#include <QMap>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace halvex {

// What callers hand to the navigation operations: the route's name, its argument record (none for
// routes without arguments), and query parameters (only LoginRoute carries {"email": …}).
struct RouteValue {
    QString name;
    std::shared_ptr<const RouteArgs> args;
    QMap<QString, QString> queryParameters;

    bool sameArgs(const RouteValue& other) const {
        if (bool(args) != bool(other.args)) return false;
        return !args || args->equals(*other.args);
    }
    friend bool operator==(const RouteValue& a, const RouteValue& b) {
        return a.name == b.name && a.sameArgs(b) && a.queryParameters == b.queryParameters;
    }
};

// A route without arguments, by its name in the route table. Throws std::logic_error for a name the
// table does not hold or a route that takes arguments.
RouteValue routeNamed(const QString& name);
// A route with its argument record: the route's name is the record's name without "Args".
template <RouteArgsRecord T>
RouteValue routeTo(T args) {
    QString name = QString::fromUtf8(T::kName);
    name.chop(4);
    return RouteValue{name, makeRouteArgs(std::move(args)), {}};
}
// LoginRoute also mirrors the initial e-mail into its query parameter "email".
RouteValue loginRoute(std::optional<QString> initialEmail = std::nullopt);

namespace route_names {
inline const QString kMainScaffold = QStringLiteral("MainScaffold");
inline const QString kLogin = QStringLiteral("LoginRoute");
inline const QString kNoOffice = QStringLiteral("NoOfficeRoute");
inline const QString kInviteAccepted = QStringLiteral("InviteAcceptedRoute");
inline const QString kCalendar = QStringLiteral("CalendarRoute");
inline const QString kPatients = QStringLiteral("PatientsRoute");
inline const QString kStatistics = QStringLiteral("StatisticsRoute");
inline const QString kCommunication = QStringLiteral("CommunicationRoute");
}  // namespace route_names

enum class RouteGuardKind { Auth, Office, RequiredArgs };

// One entry of the route table.
struct RouteDefinition {
    QString name;
    std::optional<QString> explicitPath;
    std::vector<RouteGuardKind> guards;
    bool initial = false;
    std::vector<RouteDefinition> children;
    // The record name of the route's arguments, or empty for a route without arguments.
    QString argsName;
    // The argument record a match without one falls back to (built from the match's query
    // parameters), or none when the record has a required field.
    std::function<std::shared_ptr<const RouteArgs>(const QMap<QString, QString>& query)> fallback;
    // The page; empty for a screen not built yet (a placeholder page names the route).
    QUrl page;

    bool takesArgs() const { return !argsName.isEmpty(); }
    // The explicit path, else the default path of the name on this level.
    QString path(bool rootLevel) const;
};

// "PatientDetailRoute" → "/patient-detail-route" on the root level, "patient-detail-route" below it;
// an initial route without an explicit path answers to "/" (root) or the empty path (child).
QString defaultRoutePath(const QString& name, bool rootLevel, bool initial = false);

// The route table of the root level in table order; the main shell holds the nine tab routes.
const std::vector<RouteDefinition>& routeTable();
// A root-level route, or a tab route of the shell, by name; none when the table does not hold it.
const RouteDefinition* findRoute(const QString& name);
const RouteDefinition* findTabRoute(const QString& name);
const RouteDefinition& mainScaffoldRoute();

}  // namespace halvex
