#pragma once

#include "data/entities/db/appointment_with_details.h"
#include "data/entities/db/therapist.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

namespace halvex {

// The change of a therapist's working time that a conflict resolution guards (storing the absence, the
// approval, the plan or the roster); true when it was stored.
using WorkingTimeChange = std::function<QCoro::Task<bool>()>;

// Which working time changes: the conflict dialog says where the appointments lie (in the absence's
// period, outside the new weekly hours, outside the new roster).
enum class WorkingTimeChangeKind { absence, weeklyPlan, roster };

// Lets the user settle the appointments that collide with a change of a therapist's working time: hand
// them to a colleague, cancel them all, ignore them, or abort.
class AppointmentConflictsFlow {
public:
    virtual ~AppointmentConflictsFlow() = default;
    // Runs the dialogs and checks first, then `change`, and moves or cancels the appointments only once
    // the change was stored. True when the change and those writes succeeded; false when the user aborted
    // or dismissed a dialog, the screen (`context`) went away before the change, the change was not
    // stored, or a move or cancellation failed (after its own message).
    virtual QCoro::Task<bool> resolve(QObject* context, std::vector<AppointmentWithDetails> conflicts,
                                      Therapist therapist, WorkingTimeChange change, WorkingTimeChangeKind kind) = 0;
};

}  // namespace halvex
