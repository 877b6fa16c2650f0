#pragma once

#include "core/stream.h"

namespace halvex {

// The practice's messaging switch as one process-wide value: true at start, then what a read or a
// write of the practice's backend row last gave (OfficeSettingsWriter). The backend checks the switch
// itself before any mail; this copy only spares calls and lines, and lets views with mail actions
// follow it.
class MessagingSwitch {
public:
    static bool enabled();
    static void set(bool enabled);
    // Replays the current value, then every change.
    static Stream<bool> changes();
};

}  // namespace halvex
