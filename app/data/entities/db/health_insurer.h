#pragma once

#include "core/timestamp.h"
#include "data/entities/db/base_entity.h"

#include <QString>

#include <optional>

namespace halvex {

// A statutory health insurer as a payer, from the imported GKV master data.
struct HealthInsurer {
    std::optional<qint64> id;
    qint64 officeId = 0;
    QString name;
    QString ik;
    std::optional<QString> dataAcceptancePointIk;
    std::optional<QString> vknr;
    std::optional<QString> payerGroup;
    std::optional<Timestamp> validFrom;  // calendar days, held as local midnight
    std::optional<Timestamp> validTo;
    bool deleted = false;

    // Throws TypeError for a value of another kind, FormatError for a date text that is no ISO-8601.
    static HealthInsurer fromJson(const Json& row);
    // valid_from and valid_to go out as "YYYY-MM-DD" of their own calendar date.
    Json toJson() const;
};

}  // namespace halvex
