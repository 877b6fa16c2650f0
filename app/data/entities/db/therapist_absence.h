#pragma once

#include "core/timestamp.h"
#include "data/entities/db/base_entity.h"
#include "data/entities/enums/staff_enums.h"
#include "data/entities/row/copy_arg.h"

#include <QString>

#include <optional>

namespace halvex {

// An absence of one therapist over a span of date-times, in force or requested.
struct TherapistAbsence {
    static constexpr QStringView kRequested = u"requested";

    std::optional<qint64> id;
    qint64 therapistId = 0;
    qint64 officeId = 0;
    Timestamp createdAt;
    Timestamp startDate;
    Timestamp endDate;
    QString reason;                 // German label of an AbsenceReason, or free text
    std::optional<QString> status;  // "requested", or none when in force
    bool deleted = false;

    // Missing keys take defaults (created now, start and end at the epoch, empty reason); a value of
    // the wrong kind throws TypeError, an unparsable date text or a damaged cipher text FormatError.
    static TherapistAbsence fromJson(const Json& row);
    // Date-times in UTC with "Z"; the reason enciphered.
    Json toJson() const;

    // Start, end and reason: none keeps the value. Status: left out keeps, none clears.
    struct Changes {
        std::optional<Timestamp> startDate;
        std::optional<Timestamp> endDate;
        std::optional<QString> reason;
        CopyArg<QString> status;
    };
    TherapistAbsence copyWith(const Changes& changes) const;

    // Only the exact text "requested" marks a request; every other status is in force.
    bool isRequested() const { return status && *status == kRequested; }
    AbsenceReason reasonKind() const { return absenceReasonFromStored(QStringView(reason)); }
};

}  // namespace halvex
