#pragma once

#include "core/timestamp.h"
#include "data/entities/db/base_entity.h"

#include <QString>

#include <optional>

namespace halvex {

// The price of one statutory position for one insurer (by IK) or, without IK, for all insurers.
struct GkvTariff {
    std::optional<qint64> id;
    qint64 officeId = 0;
    QString positionNumber;
    std::optional<QString> insurerIk;
    std::optional<QString> region;
    std::optional<QString> description;
    qint64 priceCents = 0;
    bool coPaymentApplicable = true;
    std::optional<Timestamp> validFrom;  // a calendar day, held as local midnight
    bool deleted = false;

    // Throws TypeError for a value of another kind, FormatError for a date text that is no ISO-8601.
    static GkvTariff fromJson(const Json& row);
    // valid_from goes out as "YYYY-MM-DD" of its own calendar date.
    Json toJson() const;
};

}  // namespace halvex
