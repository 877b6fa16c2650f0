/*
 * Passes one registry to the view layer's provider functions, first detail navigation, then the
 * appointment conflict flow.
 */
#include "ui/office/main/view_services.h"

#include "ui/office/screens/therapists/views/appointment_conflicts_flow_impl.h"
#include "ui/shared/navigation/detail_navigation_manager.h"

namespace halvex {

void provideViewServices(ServiceRegistry& registry) {
    provideDetailNavigation(registry);
    provideAppointmentConflictsFlow(registry);
}

}  // namespace halvex
