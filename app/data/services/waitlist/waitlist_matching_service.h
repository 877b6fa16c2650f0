#pragma once

#include "core/stream.h"
#include "core/subscription.h"
#include "data/entities/db/appointment_with_details.h"
#include "data/entities/db/office.h"
#include "data/entities/db/patient_with_details.h"
#include "data/entities/db/therapist_with_details.h"
#include "data/entities/db/time_range.h"
#include "data/entities/db/waitlist_entry.h"
#include "data/services/appointmentfinder/scheduling_utils.h"

#include <QDateTime>
#include <QSet>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace halvex {

class HolidayService;

// The earliest free slot found for a waitlist entry.
struct WaitlistMatch {
    qint64 therapistId = 0;
    QDateTime start;  // local
    int minutes = 0;
    friend bool operator==(const WaitlistMatch&, const WaitlistMatch&) = default;
};

// Weekday (0 = Monday) → the patient's time ranges, as the free-text availability parser gives them.
using ParsedAvailability = std::map<int, std::vector<TimeRange>>;
using AvailabilityParser = std::function<ParsedAvailability(const QString& text)>;

// The live inputs of the matching, each asked for once when it is first needed.
struct WaitlistMatchingSources {
    std::function<Stream<std::vector<WaitlistEntry>>()> entries;
    std::function<Stream<std::vector<TherapistWithDetails>>()> therapists;
    std::function<Stream<std::vector<AppointmentWithDetails>>()> appointments;  // deleted ones included
    std::function<Stream<std::optional<Office>>()> office;
    std::function<Stream<std::vector<PatientWithDetails>>()> patients;
    std::function<QCoro::Task<std::optional<Office>>()> getOffice;
};

// Which waitlist entries could get an appointment now: some suitable therapist has a free slot of the
// entry's length inside the patient's availability on one of the next 14 days (today included).
class WaitlistMatchingService {
public:
    static constexpr int kLookAheadDays = 14;
    static constexpr int kDefaultMinutes = 30;

    WaitlistMatchingService(WaitlistMatchingSources sources, AvailabilityParser parser, HolidayService& holidays);

    // The ids of the matching entries, recomputed on every change of any input; one shared replaying stream.
    Stream<QSet<qint64>> observeMatchedEntryIds();
    // The earliest slot for one entry over the current values, or none.
    QCoro::Task<std::optional<WaitlistMatch>> findFirstMatch(WaitlistEntry entry);

    // ---- The computation, over lists passed in (now: the local current time).
    QSet<qint64> match(const std::vector<WaitlistEntry>& entries, const std::vector<TherapistWithDetails>& therapists,
                       const std::vector<AppointmentWithDetails>& appointments, const std::optional<Office>& office,
                       const std::vector<PatientWithDetails>& patients, const QDateTime& now);
    std::optional<WaitlistMatch> firstMatch(const WaitlistEntry& entry,
                                            const std::vector<TherapistWithDetails>& therapists,
                                            const std::vector<AppointmentWithDetails>& appointments,
                                            const std::optional<Office>& office,
                                            const std::vector<PatientWithDetails>& patients, const QDateTime& now);

    static std::optional<int> firstFreeStartMinute(const TherapistWithDetails& therapist, const QDate& day,
                                                   int weekdayIndex, const std::vector<MinuteWindow>& patientWindows,
                                                   const std::vector<AppointmentWithDetails>& appointments, int minutes,
                                                   SchedulingMode mode, int nowMinute);
    static std::vector<MinuteWindow> intersect(const std::vector<MinuteWindow>& a, const std::vector<MinuteWindow>& b);
    static std::vector<MinuteWindow> subtract(const std::vector<MinuteWindow>& windows,
                                              const std::vector<MinuteWindow>& cuts);

private:
    // The day scan: on the first day any candidate is free, the candidate with the earliest start.
    std::optional<WaitlistMatch> scan(const WaitlistEntry& entry, const std::vector<TherapistWithDetails>& therapists,
                                      const std::vector<AppointmentWithDetails>& appointments,
                                      const std::optional<Office>& office,
                                      const std::vector<PatientWithDetails>& patients, const QDateTime& now);

    WaitlistMatchingSources m_sources;
    AvailabilityParser m_parser;
    HolidayService& m_holidays;
    std::optional<Stream<QSet<qint64>>> m_matched;
};

}  // namespace halvex
