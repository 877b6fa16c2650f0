#pragma once

namespace halvex {

class ServiceRegistry;

// The services of the view layer, registered last at start: the detail navigation and the appointment
// conflict flow.
void provideViewServices(ServiceRegistry& registry);

}  // namespace halvex
