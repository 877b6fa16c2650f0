#pragma once

namespace halvex {

// With TZ unset, glibc looks at /etc/localtime again (a file-system call) on every local-time conversion.
// When TZ is unset this names that same file in TZ, so its rules are read once per process; Qt takes
// ":/etc/localtime" as the system's own zone. Call before the first local-time conversion.
void readLocalTimeZoneOnce();

}  // namespace halvex
