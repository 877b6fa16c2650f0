/*
 * Reports each added page to the tracking service, which is looked up again for every page rather
 * than kept. A blank name, an empty lookup, a null service or an exception from the lookup ends
 * the call without an event.
 */
#include "ui/shared/navigation/tracking_navigator_observer.h"

#include "data/di/service_registry.h"
#include "data/services/tracking/tracking_service.h"

namespace halvex {

TrackingNavigatorObserver::TrackingNavigatorObserver(TrackingLookup tracking) : m_tracking(std::move(tracking)) {}

TrackingNavigatorObserver::TrackingNavigatorObserver()
    : m_tracking([]() -> TrackingService* {
          ServiceRegistry& registry = ServiceRegistry::instance();
          // Checks registration first, so an unregistered service gives null.
          return registry.isRegistered<TrackingService>() ? &registry.get<TrackingService>() : nullptr;
      }) {}

void TrackingNavigatorObserver::didAdd(const QString& routeName) {
    const QString name = routeName.trimmed();
    if (name.isEmpty() || !m_tracking) return;
    TrackingService* tracking = nullptr;
    try {
        tracking = m_tracking();
    } catch (const std::exception&) {
        return;  // the navigation never fails for tracking
    }
    if (tracking) tracking->track(QStringLiteral("screen_opened"), Json{{"screen", name.toStdString()}});
}

}  // namespace halvex
