#pragma once

#include "data/entities/db/appointment_with_details.h"
#include "data/entities/db/therapist.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <vector>

namespace halvex {

// Lets the user settle appointments that collide with a therapist's new absence or plan: hand them
// to a colleague, cancel them all, ignore them, or abort.
class AppointmentConflictsFlow {
public:
    virtual ~AppointmentConflictsFlow() = default;
    // True at once for no conflicts; true after a transfer, a cancellation or "ignore"; false when the
    // user aborted or dismissed the flow, or when its writes failed (after its own message).
    virtual QCoro::Task<bool> resolve(QObject* context, std::vector<AppointmentWithDetails> conflicts,
                                      Therapist therapist) = 0;
};

}  // namespace halvex
