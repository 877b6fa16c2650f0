#pragma once

// The conflict step as a page hands it over: records the conflicts it was given (by appointment id), then
// runs the caller's write (answer true) or aborts before it (false).
#include "data/services/therapist/appointment_conflicts_flow.h"

#include <vector>

namespace halvex::test {

struct RecordingConflictsFlow : AppointmentConflictsFlow {
    bool answer = true;
    std::vector<std::vector<qint64>> calls;
    QCoro::Task<bool> resolve(QObject*, std::vector<AppointmentWithDetails> conflicts, Therapist,
                              WorkingTimeChange change, WorkingTimeChangeKind) override {
        std::vector<qint64> ids;
        for (const auto& c : conflicts) ids.push_back(*c.appointment.id);
        calls.push_back(ids);
        if (!answer) co_return false;
        co_return co_await change();
    }
};

}  // namespace halvex::test
