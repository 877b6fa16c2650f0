#pragma once

#include <QtGlobal>

#include <qcoro/qcorotask.h>

namespace halvex {

class BackendClient;
class OfficeService;

// The practice's messaging switch as one process-wide value: true at start, then what was last read.
// The backend checks the switch itself before any mail; this copy only spares calls and lines.
class MessagingSwitch {
public:
    static bool enabled();
    static void set(bool enabled);
    // Reads the column messaging_enabled of the practice's backend row and keeps it; a value that is no
    // boolean, a missing practice and a failed read count as true.
    static QCoro::Task<bool> refresh(BackendClient& backend, OfficeService& office);
};

}  // namespace halvex
