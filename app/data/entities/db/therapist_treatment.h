#pragma once

#include "data/entities/db/base_entity.h"

#include <QString>

#include <optional>

namespace halvex {

// The link that says a therapist offers a treatment of the catalogue.
struct TherapistTreatment {
    std::optional<qint64> id;
    qint64 therapistId = 0;
    qint64 treatmentId = 0;
    qint64 officeId = 0;

    // Throws TypeError for a missing or wrongly typed value.
    static TherapistTreatment fromJson(const Json& row);
    Json toJson() const;
};

}  // namespace halvex
