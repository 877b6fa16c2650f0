#pragma once

#include "core/timestamp.h"
#include "data/entities/db/base_entity.h"
#include "data/entities/row/copy_arg.h"

#include <QDate>
#include <QString>

#include <optional>

namespace halvex {

// A patient who waits for appointments (table "waitlist_entries").
struct WaitlistEntry {
    friend bool operator==(const WaitlistEntry&, const WaitlistEntry&) = default;
    std::optional<qint64> id;
    Timestamp createdAt;  // kept as written: UTC from the backend, local when created here
    qint64 officeId = 0;
    qint64 patientId = 0;
    std::optional<qint64> preferredTherapistId;
    QString urgency = u"normal"_qs;  // "normal" or "high"
    qint64 durationDays = 14;        // days the entry stays open, the day of creation included
    std::optional<qint64> appointmentMinutes;
    QString note;
    QString availabilityText;              // free German text
    QString availabilitySlots = u"[]"_qs;  // a JSON array text, carried unchanged
    bool deleted = false;

    bool isHighUrgency() const { return urgency == u"high"; }
    // createdAt's own calendar day plus durationDays - 1 days.
    QDate lastValidDay() const;
    // Local midnight of lastValidDay.
    Timestamp expiresAt() const;
    // lastValidDay lies before today (the local date now).
    bool isExpiredOn(const QDate& today) const;
    bool isExpired() const;

    struct Changes {
        CopyArg<qint64> appointmentMinutes;
        std::optional<QString> availabilityText;
        std::optional<qint64> durationDays;
        std::optional<QString> note;
        std::optional<qint64> officeId;
        std::optional<qint64> patientId;
        CopyArg<qint64> preferredTherapistId;
        std::optional<QString> urgency;
    };
    // id, createdAt, availabilitySlots and deleted are always kept.
    WaitlistEntry copyWith(const Changes& c) const;

    // Deciphers the row first. Throws TypeError for wrong kinds and FormatError for a created_at
    // that is no ISO-8601 text.
    static WaitlistEntry fromJson(const Json& row);
    // "created_at" is written as held. Throws FormatError when availabilitySlots is no JSON.
    Json toJson() const;
};

}  // namespace halvex
