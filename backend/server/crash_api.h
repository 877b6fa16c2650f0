#pragma once

#include "http_types.h"
#include "settings.h"

namespace halvex::backend {

// The crash-report sink: accepts events of the crash-report service's public protocol at
// "/api/<project>/envelope/" (envelopes) and "/api/<project>/store/" (one event), authorised by the public
// key of the DSN, and writes each event as "<arrival>-<event id>.json" into the crash folder.
Response handleCrashEvent(const Request& request, const Settings& settings);

}  // namespace halvex::backend
