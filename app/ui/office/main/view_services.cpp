#include "ui/office/main/view_services.h"

#include "ui/office/navigation/detail_navigation_manager.h"
#include "ui/office/screens/therapists/views/appointment_conflicts_flow_impl.h"

namespace halvex {

void provideViewServices(ServiceRegistry& registry) {
    provideDetailNavigation(registry);
    provideAppointmentConflictsFlow(registry);
}

}  // namespace halvex
