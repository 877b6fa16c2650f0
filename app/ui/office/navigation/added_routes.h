#pragma once

#include "ui/shared/navigation/routes.h"

namespace halvex {

// Adds a root-level route of a program's own (a tool's page) after the route table; findRoute finds
// it and the router pushes it like the table's. A name already known is left as it is. GUI thread only.
void addRoute(RouteDefinition definition);

}  // namespace halvex
