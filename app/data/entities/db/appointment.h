#pragma once

#include "core/date_time_range.h"
#include "core/timestamp.h"
#include "data/entities/db/base_entity.h"
#include "data/entities/enums/appointment_enums.h"
#include "data/entities/row/copy_arg.h"

#include <QString>

#include <optional>

namespace halvex {

// The fields copyWith can change; the others are always copied unchanged.
struct AppointmentCopy {
    std::optional<qint64> therapistId;
    CopyArg<qint64> prescriptionId;
    CopyArg<qint64> roomId;
    std::optional<Timestamp> start;
    std::optional<Timestamp> end;
    std::optional<QString> status;
    std::optional<QString> type;
    CopyArg<QString> statusReason;
    CopyArg<QString> note;
    std::optional<bool> nonBillable;
    std::optional<bool> homeVisit;
    std::optional<bool> deleted;
};

// One entry of the practice calendar: a treatment slot, or with `blocker` a blocked time of a
// therapist (patientId 0, label in `note`). Backend and local table "appointment".
struct Appointment {
    friend bool operator==(const Appointment&, const Appointment&) = default;
    std::optional<qint64> id;  // negative for optimistic placeholders
    qint64 patientId = 0;
    qint64 therapistId = 0;
    std::optional<qint64> prescriptionId;
    qint64 officeId = 0;
    std::optional<qint64> roomId;
    Timestamp start;
    Timestamp end;
    QString status = u"planned"_qs;       // an AppointmentStatus name
    QString type = u"physiotherapie"_qs;  // an AppointmentType text
    std::optional<QString> statusReason;
    std::optional<QString> note;
    std::optional<QString> report;
    std::optional<Timestamp> reportUpdatedAt;
    std::optional<Timestamp> createdAt;
    bool nonBillable = false;
    bool homeVisit = false;
    bool blocker = false;
    bool deleted = false;

    static constexpr QStringView kTable = u"appointment";

    // Backend row to record (deciphered first). An incomplete row (no start, end, therapist or
    // practice, or no patient on a non-blocker) is kept but marked deleted. TypeError for present
    // values of the wrong kind, FormatError for unparsable date-times and damaged cipher texts.
    static Appointment fromJson(const Json& row);
    Json toJson() const;
    Appointment copyWith(const AppointmentCopy& changes) const;

    // ---- Derived operations; now is Clock::now().
    AppointmentStatus appointmentStatus() const { return appointmentStatusFromName(status); }
    bool wasCanceled() const;
    bool incursNoShowFee() const;
    bool hasRecordedOutcome() const;
    AppointmentType appointmentType() const { return appointmentTypeFromValue(type); }
    bool isRunningNow() const;
    bool isPastPlanned() const;
    QString displayStatusLabel() const;
    bool isRecentlyCreated() const;
};

inline DateTimeRange asDateTimeRange(const Appointment& a) { return {a.start, a.end}; }

}  // namespace halvex
