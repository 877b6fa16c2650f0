/*
 * Searches free slots with arithmetic on minute-of-day windows: a therapist's working periods are
 * intersected with the patient's ranges, then absences, meetings, appointments and the elapsed
 * part of today are cut out. The live stream and the one-off search end in the same scan and
 * differ only in how they obtain the lists. The scan filters the therapists once, then walks the
 * days and asks for the first free minute of each candidate. The stream's listener calls back into
 * the service, so the service has to outlive its use.
 */
#include "data/services/waitlist/waitlist_matching_service.h"

#include "core/clock.h"
#include "core/stream_ops.h"
#include "data/services/holiday/holiday_service.h"

#include <algorithm>

namespace halvex {

namespace {

int minuteOf(const db::TimeOfDay& t) { return t.hour * 60 + t.minute; }
// Seconds are dropped: 16:40:59 becomes 1000, the same as 16:40:00.
int minuteOf(const QTime& t) { return t.hour() * 60 + t.minute(); }

// Keeps the order and does not check that a range ends after it starts; intersect drops windows
// without length later.
std::vector<MinuteWindow> windowsOf(const std::vector<TimeRange>& ranges) {
    std::vector<MinuteWindow> out;
    out.reserve(ranges.size());
    for (const auto& r : ranges) out.push_back({minuteOf(r.start), minuteOf(r.end)});
    return out;
}

// Only deletion and these three statuses free the time. Any other status blocks it, including
// "completed" and ones added later.
bool blocksTime(const Appointment& a) {
    return !a.deleted && a.status != u"canceledByOffice" && a.status != u"canceledByPatient" &&
           a.status != u"canceledLate";
}

}  // namespace

// The holiday service is kept as a reference and must outlive this object.
WaitlistMatchingService::WaitlistMatchingService(WaitlistMatchingSources sources, AvailabilityParser parser,
                                                 HolidayService& holidays)
    : m_sources(std::move(sources)), m_parser(std::move(parser)), m_holidays(holidays) {}

Stream<QSet<qint64>> WaitlistMatchingService::observeMatchedEntryIds() {
    // The sources are asked on the first call only; later callers share the stream made then.
    if (m_matched) return *m_matched;
    auto combined = combineLatestAll(m_sources.entries(), m_sources.therapists(), m_sources.appointments(),
                                     m_sources.office(), m_sources.patients());
    Stream<QSet<qint64>> out = Stream<QSet<qint64>>::replaying();
    // Shared so that the subscription lives on in the hook after this function returns.
    auto sub = std::make_shared<Subscription>();
    // The hook is stored in the stream's own state. A strong pointer here would close a cycle and
    // keep that state alive forever.
    std::weak_ptr<Stream<QSet<qint64>>::State> weakOut = out.state();
    out.setHooks(
        [this, combined, sub, weakOut] {
            if (sub->active()) return;  // stays subscribed for the life of the service
            *sub = combined.listen(nullptr, [this, weakOut](const auto& v) {
                const auto& [entries, therapists, appointments, office, patients] = v;
                // The time is read at each delivery, so a result is as of the latest input change.
                // The passing of time alone triggers nothing here.
                auto ids =
                    match(entries, therapists, appointments, office, patients, Clock::now().toLocal().toQDateTime());
                if (auto o = weakOut.lock()) o->add(ids);
            });
        },
        {});
    m_matched = out;
    return out;
}

// The entry is taken by value because the coroutine can suspend, and a reference to a caller's
// temporary would not survive that.
QCoro::Task<std::optional<WaitlistMatch>> WaitlistMatchingService::findFirstMatch(WaitlistEntry entry) {
    // Checked before the first co_await, so an entry that cannot match does not touch the sources.
    if (!entry.id || entry.deleted || entry.isExpired() || m_parser(entry.availabilityText).empty())
        co_return std::nullopt;
    const auto therapists = co_await m_sources.therapists().first();
    const auto appointments = co_await m_sources.appointments().first();
    const auto office = co_await m_sources.getOffice();
    const auto patients = co_await m_sources.patients().first();
    co_return scan(entry, therapists.value_or(std::vector<TherapistWithDetails>{}),
                   appointments.value_or(std::vector<AppointmentWithDetails>{}), office,
                   patients.value_or(std::vector<PatientWithDetails>{}), Clock::now().toLocal().toQDateTime());
}

QSet<qint64> WaitlistMatchingService::match(const std::vector<WaitlistEntry>& entries,
                                            const std::vector<TherapistWithDetails>& therapists,
                                            const std::vector<AppointmentWithDetails>& appointments,
                                            const std::optional<Office>& office,
                                            const std::vector<PatientWithDetails>& patients, const QDateTime& now) {
    QSet<qint64> ids;
    for (const auto& entry : entries) {
        // The id check also guards the dereference on insertion. scan tests neither deletion nor
        // expiry, so its callers have to.
        if (!entry.id || entry.deleted || entry.isExpired()) continue;
        if (scan(entry, therapists, appointments, office, patients, now)) ids.insert(*entry.id);
    }
    return ids;
}

std::optional<WaitlistMatch> WaitlistMatchingService::firstMatch(
    const WaitlistEntry& entry, const std::vector<TherapistWithDetails>& therapists,
    const std::vector<AppointmentWithDetails>& appointments, const std::optional<Office>& office,
    const std::vector<PatientWithDetails>& patients, const QDateTime& now) {
    // isExpired() is not given now, so a caller passing its own time must keep the application
    // clock in step with it.
    if (!entry.id || entry.deleted || entry.isExpired()) return std::nullopt;
    return scan(entry, therapists, appointments, office, patients, now);
}

std::optional<WaitlistMatch> WaitlistMatchingService::scan(const WaitlistEntry& entry,
                                                           const std::vector<TherapistWithDetails>& therapists,
                                                           const std::vector<AppointmentWithDetails>& appointments,
                                                           const std::optional<Office>& office,
                                                           const std::vector<PatientWithDetails>& patients,
                                                           const QDateTime& now) {
    const ParsedAvailability availability = m_parser(entry.availabilityText);
    if (availability.empty()) return std::nullopt;
    // Stays null when the patient is not in the list; the gender filter is then skipped and the
    // entry can still match.
    const Patient* patient = nullptr;
    for (const auto& p : patients)
        if (p.patient.id == entry.patientId) {
            patient = &p.patient;
            break;
        }
    std::vector<const TherapistWithDetails*> candidates;
    for (const auto& t : therapists) {
        if (!t.therapist.active) continue;
        // A preference is a hard filter: if that therapist is unavailable, no other one is
        // offered.
        if (entry.preferredTherapistId && t.therapist.id != entry.preferredTherapistId) continue;
        if (patient && !patient->acceptsTherapistGender(t.therapist.gender)) continue;
        // Points into the caller's list, which must stay unchanged during the scan.
        candidates.push_back(&t);
    }
    if (candidates.empty()) return std::nullopt;
    const int minutes = int(entry.appointmentMinutes.value_or(kDefaultMinutes));
    const SchedulingMode mode = officeSchedulingMode(office);
    const std::optional<QString> zip = office ? office->zip : std::nullopt;
    const QDate today = now.date();
    const int nowMinute = minuteOf(now.time());
    const Timestamp expires = entry.expiresAt();

    for (int i = 0; i < kLookAheadDays; ++i) {
        const QDate day = today.addDays(i);
        // A day counts if the entry is still valid at its local midnight; the strict comparison
        // includes an expiry at exactly that moment. Later days can only fail too, hence break.
        if (expires < Timestamp::localMidnight(day)) break;
        if (!m_holidays.holidaysInRange(day, day, zip).empty()) continue;
        // Qt counts Monday as 1 and the availability map as 0, so Wednesday turns from 3 into 2.
        const int weekdayIndex = day.dayOfWeek() - 1;
        const auto ranges = availability.find(weekdayIndex);
        if (ranges == availability.end() || ranges->second.empty()) continue;
        const auto patientWindows = windowsOf(ranges->second);
        std::optional<WaitlistMatch> best;
        for (const TherapistWithDetails* t : candidates) {
            // Only today carries the current minute; 0 means that nothing of the day has passed.
            const auto start = firstFreeStartMinute(*t, day, weekdayIndex, patientWindows, appointments, minutes, mode,
                                                    i == 0 ? nowMinute : 0);
            if (!start) continue;
            const QDateTime slot = QDateTime(day, QTime(0, 0)).addSecs(qint64(*start) * 60);
            // The strict comparison keeps the candidate listed first when two start at the same
            // time.
            if (!best || slot < best->start) best = WaitlistMatch{*t->therapist.id, slot, minutes};
        }
        if (best) return best;
    }
    return std::nullopt;
}

std::optional<int> WaitlistMatchingService::firstFreeStartMinute(
    const TherapistWithDetails& therapist, const QDate& day, int weekdayIndex,
    const std::vector<MinuteWindow>& patientWindows, const std::vector<AppointmentWithDetails>& appointments,
    int minutes, SchedulingMode mode, int nowMinute) {
    const auto periods = windowsOf(availabilityPeriodsForDate(therapist, day, mode));
    if (periods.empty()) return std::nullopt;
    // Example: work 480–1020 and patient 480–1080 share 480–1020. With today's cut 0–1000 at
    // 16:40, 1000–1020 is left, enough for 20 minutes but not for 30.
    auto free = intersect(periods, patientWindows);
    if (free.empty()) return std::nullopt;

    std::vector<MinuteWindow> blocked = absenceWindowsOnDate(therapist, day);
    if (nowMinute > 0) blocked.push_back({0, nowMinute});
    // The therapist id is compared because the list may also hold other therapists' meetings.
    // Meeting weekdays count from Monday = 0, like weekdayIndex.
    for (const auto& m : therapist.meetings)
        if (!m.deleted && m.therapistId == therapist.therapist.id && m.weekday == weekdayIndex)
            blocked.push_back({minuteOf(m.startTime), minuteOf(m.endTime)});
    for (const auto& d : appointments) {
        const Appointment& a = d.appointment;
        if (a.therapistId != therapist.therapist.id || !blocksTime(a)) continue;
        // Converted to local time first, since both the date comparison and the minutes refer to
        // the local day.
        const QDateTime start = a.start.toLocal().toQDateTime();
        if (start.date() != day) continue;
        blocked.push_back({minuteOf(start.time()), minuteOf(a.end.toLocal().toQDateTime().time())});
    }

    free = subtract(free, blocked);
    std::optional<int> first;
    // Looks at all windows for the smallest start, so the result does not depend on their order.
    for (const auto& w : free)
        if (w.endMin - w.startMin >= minutes && (!first || w.startMin < *first)) first = w.startMin;
    return first;
}

// Compares every pair, so neither list needs sorting. Windows that merely touch, such as 480–600
// and 600–720, yield nothing.
std::vector<MinuteWindow> WaitlistMatchingService::intersect(const std::vector<MinuteWindow>& a,
                                                             const std::vector<MinuteWindow>& b) {
    std::vector<MinuteWindow> out;
    for (const auto& x : a)
        for (const auto& y : b) {
            const int start = std::max(x.startMin, y.startMin);
            const int end = std::min(x.endMin, y.endMin);
            if (end > start) out.push_back({start, end});
        }
    return out;
}

// Applies the cuts one after another to whatever is left, so they may overlap and come in any
// order.
std::vector<MinuteWindow> WaitlistMatchingService::subtract(const std::vector<MinuteWindow>& windows,
                                                            const std::vector<MinuteWindow>& cuts) {
    std::vector<MinuteWindow> current = windows;
    for (const auto& cut : cuts) {
        std::vector<MinuteWindow> next;
        for (const auto& w : current) {
            // An end is exclusive: a cut that ends where a window starts leaves it whole.
            if (cut.endMin <= w.startMin || cut.startMin >= w.endMin) {
                next.push_back(w);
                continue;
            }
            // What remains is a piece before the cut, one after it, both, or neither if the cut
            // covers the window.
            if (cut.startMin > w.startMin) next.push_back({w.startMin, cut.startMin});
            if (cut.endMin < w.endMin) next.push_back({cut.endMin, w.endMin});
        }
        current = std::move(next);
    }
    return current;
}

}  // namespace halvex
