#pragma once

#include "data/entities/db/patient.h"
#include "data/entities/db/therapist.h"
#include "data/entities/db/waitlist_entry.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace halvex {

// The waitlist as listed: entries marked deleted left out; entries still valid on `today` before
// expired ones, then urgency "high" before the others, then the oldest first.
std::vector<WaitlistEntry> orderedWaitlist(std::vector<WaitlistEntry> entries, const QDate& today);

// The weeks the planner shows for an entry valid `durationDays` days from today: 2 when its last day
// falls after the Sunday of today's Monday-to-Sunday week, else 1.
int waitlistPlannerWeeks(const QDate& today, qint64 durationDays);

// The status pill of a row.
struct WaitlistStatus {
    QString label;
    QColor color;
    QString tooltip;
    friend bool operator==(const WaitlistStatus&, const WaitlistStatus&) = default;
};
WaitlistStatus waitlistStatus(bool expired, bool matched);

// "Patient" for a missing patient; "  •  Dringend" appended for urgency "high".
QString waitlistPatientText(const std::optional<Patient>& patient, bool highUrgency);
// The trimmed availability text and "bei <therapist>", joined by "  ·  ".
QString waitlistAvailabilityText(const WaitlistEntry& entry, const std::optional<Therapist>& preferred);

// The question before a found slot is booked: "<name> bekommt einen Termin am dd.MM.yyyy um HH:mm Uhr
// bei <therapist>.".
QString waitlistBookingMessage(const std::optional<Patient>& patient, const QDateTime& start,
                               const std::optional<Therapist>& therapist);

}  // namespace halvex
