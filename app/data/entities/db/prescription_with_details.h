#pragma once

#include "data/entities/db/appointment.h"
#include "data/entities/db/prescription.h"
#include "data/entities/db/treatment.h"

#include <map>
#include <optional>
#include <vector>

namespace halvex {

// A prescription with its appointments, linked treatments and prescribed counts; never stored.
struct PrescriptionWithDetails {
    friend bool operator==(const PrescriptionWithDetails&, const PrescriptionWithDetails&) = default;
    Prescription prescription;
    std::vector<Appointment> appointments;     // cancelled ones included
    std::vector<Treatment> treatments;         // linked through the prescription's treatment links
    std::map<qint64, qint64> treatmentCounts;  // treatment id to the prescribed count

    struct Changes {
        std::optional<Prescription> prescription;
        std::optional<std::vector<Treatment>> treatments;
        std::optional<std::map<qint64, qint64>> treatmentCounts;
    };
    // Given values replace the old ones; the appointments are always kept.
    PrescriptionWithDetails copyWith(Changes c) const {
        return {.prescription = c.prescription ? std::move(*c.prescription) : prescription,
                .appointments = appointments,
                .treatments = c.treatments ? std::move(*c.treatments) : treatments,
                .treatmentCounts = c.treatmentCounts ? std::move(*c.treatmentCounts) : treatmentCounts};
    }

    // The appointments that were not cancelled, in their order.
    std::vector<Appointment> allPlannedAppointments() const {
        std::vector<Appointment> out;
        for (const auto& a : appointments)
            if (!a.wasCanceled()) out.push_back(a);
        return out;
    }
};

}  // namespace halvex
