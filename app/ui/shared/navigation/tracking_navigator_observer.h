#pragma once

#include "ui/shared/navigation/app_router.h"

#include <functional>

namespace halvex {

class TrackingService;

// Every page added to the root stack becomes the usage event "screen_opened" with {"screen": name}.
class TrackingNavigatorObserver : public NavigatorObserver {
public:
    // The tracking service at the moment of each page (none: nothing is recorded).
    using TrackingLookup = std::function<TrackingService*()>;
    explicit TrackingNavigatorObserver(TrackingLookup tracking);
    // The registered tracking service.
    TrackingNavigatorObserver();

    void didAdd(const QString& routeName) override;

private:
    TrackingLookup m_tracking;
};

}  // namespace halvex
