/*
 * Computes the figures of the operations statistics from plain lists and a given now: status
 * counts, booked minutes by weekday and hour, new patients, use of prescriptions and the waiting
 * list, along with a few helpers for labels, colours and percentages. The functions keep no state
 * and do not read the clock, so the caller passes one now and one range start to the calculations
 * that belong together. firstAppointmentByPatient runs first for the new patients; its map feeds
 * both the monthly series and the 30-day count. Some functions take the list with cancelled
 * appointments and others the active one, and the parameter names say which.
 */
#include "ui/office/screens/statistics/operations/statistics_operations.h"

#include <QTime>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace halvex {

namespace {

constexpr qint64 kOpsMinuteMicros = 60'000'000;
constexpr qint64 kOpsDayMicros = 86'400'000'000;
constexpr qint64 kOpsThirtyDaysMicros = 30 * kOpsDayMicros;

// Strictly before now: an appointment that ends at this very moment is not over yet.
bool appointmentIsOver(const Appointment& a, const Timestamp& now) { return a.end < now; }

}  // namespace

// The functions below read an empty result as no lower bound and compare only the start of an
// appointment, or the date of a prescription, with it.
std::optional<Timestamp> operationsRangeStart(StatisticsTimeRange range, const Timestamp& now) {
    return statisticsRangeStart(range, now);
}

// Whole minutes shared by two spans; spare seconds are cut off. 10:30 to 11:15 against the slot
// 10:00 to 11:00 gives 30, and spans that only touch give 0.
qint64 overlapMinutes(const Timestamp& aStart, const Timestamp& aEnd, const Timestamp& bStart, const Timestamp& bEnd) {
    const Timestamp& from = std::max(aStart, bStart);
    const Timestamp& to = std::min(aEnd, bEnd);
    if (!(from < to)) return 0;
    return (to.micros() - from.micros()) / kOpsMinuteMicros;
}

// Counts into five fixed statuses, which are returned in this order even when they stay at 0.
// Requests are skipped, and so are planned appointments that are not over; a planned one whose end
// has passed counts as completed.
std::vector<AppointmentStatusCount> computeAppointmentStatusCounts(const std::vector<AppointmentWithDetails>& withCanceled,
                                                                   const std::optional<Timestamp>& rangeStart,
                                                                   const Timestamp& now) {
    std::vector<AppointmentStatusCount> out{{0, AppointmentStatus::completed},
                                            {0, AppointmentStatus::didNotShowUp},
                                            {0, AppointmentStatus::canceledByOffice},
                                            {0, AppointmentStatus::canceledByPatient},
                                            {0, AppointmentStatus::canceledLate}};
    for (const AppointmentWithDetails& d : withCanceled) {
        const Appointment& a = d.appointment;
        if (rangeStart && a.start < *rangeStart) continue;
        AppointmentStatus s = a.appointmentStatus();
        if (s == AppointmentStatus::requested) continue;
        if (s == AppointmentStatus::planned) {
            if (!appointmentIsOver(a, now)) continue;
            s = AppointmentStatus::completed;
        }
        for (AppointmentStatusCount& c : out)
            if (c.status == s) ++c.count;
    }
    return out;
}

// Spreads each appointment over the local clock hours it touches. 10:30 to 11:15 adds 30 minutes
// to hour 10 and 15 to hour 11, and 1 to the count of both, so the counts summed over hours can
// exceed the number of appointments.
PeakHoursData computePeakHours(const std::vector<AppointmentWithDetails>& active, const std::optional<Timestamp>& rangeStart) {
    qint64 minutes[7][24] = {};
    qint64 counts[7][24] = {};
    for (const AppointmentWithDetails& d : active) {
        const Appointment& a = d.appointment;
        if (rangeStart && a.start < *rangeStart) continue;
        const QDateTime start = a.start.toLocal().toQDateTime();
        const QDateTime end = a.end.toLocal().toQDateTime();
        const QDate day = start.date();
        const int weekday = day.dayOfWeek() - 1;
        // Past midnight (or ending at 00:00 of a later day) the start day's hours count up to 24:00.
        const int lastHour = end.date() > day ? 23 : end.time().hour();
        for (int h = start.time().hour(); h <= lastHour; ++h) {
            const Timestamp slotStart = Timestamp::localFromParts(day, QTime(h, 0));
            // QTime has no 24:00, so the last slot of the day ends at the next local midnight.
            const Timestamp slotEnd = h < 23 ? Timestamp::localFromParts(day, QTime(h + 1, 0)) : Timestamp::localMidnight(day.addDays(1));
            const qint64 m = overlapMinutes(a.start, a.end, slotStart, slotEnd);
            // An appointment that ends at 11:00 sharp still reaches hour 11 in the loop but shares
            // no minute with it, and must not raise its count.
            if (m <= 0) continue;
            minutes[weekday][h] += m;
            counts[weekday][h] += 1;
        }
    }
    int minHour = 24, maxHour = -1;
    bool saturday = false, sunday = false;
    for (int d = 0; d < 7; ++d)
        for (int h = 0; h < 24; ++h) {
            if (minutes[d][h] <= 0) continue;
            minHour = std::min(minHour, h);
            maxHour = std::max(maxHour, h);
            saturday = saturday || d == 5;
            sunday = sunday || d == 6;
        }
    PeakHoursData out;
    // The grid shows at least 7:00 to 20:00 and grows when something lies outside: a start at 6:30
    // moves it to 6, an end at 21:15 to 22. endHour is exclusive. With no bookings the starting
    // values 24 and -1 fall back to 7 and 20.
    out.startHour = std::min(minHour, 7);
    out.endHour = std::max(maxHour + 1, 20);
    // Rows run from Monday without gaps, so a Sunday booking brings in Saturday too, even an empty
    // one.
    out.dayCount = sunday ? 7 : saturday ? 6 : 5;
    for (int d = 0; d < out.dayCount; ++d) {
        std::vector<qint64> m, c;
        for (int h = out.startHour; h < out.endHour; ++h) {
            m.push_back(minutes[d][h]);
            c.push_back(counts[d][h]);
            out.maxMinutes = std::max(out.maxMinutes, minutes[d][h]);
        }
        out.bookedMinutes.push_back(std::move(m));
        out.appointmentCounts.push_back(std::move(c));
    }
    return out;
}

// Keeps the earliest start for each patient, so the list need not be sorted. Appointments without
// a patient id are skipped.
std::map<qint64, Timestamp> firstAppointmentByPatient(const std::vector<AppointmentWithDetails>& active) {
    std::map<qint64, Timestamp> out;
    for (const AppointmentWithDetails& d : active) {
        if (!d.patient.id) continue;
        auto [it, inserted] = out.emplace(*d.patient.id, d.appointment.start);
        if (!inserted && d.appointment.start < it->second) it->second = d.appointment.start;
    }
    return out;
}

// Gives twelve months, oldest first, ending with the month of now; in June 2026 they run from
// 07/25 to 06/26. Months without new patients stay as 0. A first appointment later in the current
// month already counts here, but not in the 30-day figure below.
std::vector<NewPatientsMonth> computeNewPatientsPerMonth(const std::map<qint64, Timestamp>& firstByPatient, const Timestamp& now) {
    const QDate today = now.toLocal().date();
    const QDate current(today.year(), today.month(), 1);
    std::map<std::pair<int, int>, qint64> perMonth;
    for (const auto& [id, start] : firstByPatient) {
        const QDate d = start.toLocal().date();
        ++perMonth[{d.year(), d.month()}];
    }
    std::vector<NewPatientsMonth> out;
    for (int n = 11; n >= 0; --n) {
        const QDate m = current.addMonths(-n);
        const auto it = perMonth.find({m.year(), m.month()});
        out.push_back({it == perMonth.end() ? 0 : it->second,
                       QStringLiteral("%1/%2").arg(m.month(), 2, 10, QChar(u'0')).arg(m.year() % 100)});
    }
    return out;
}

// The window is 30 times 24 hours, with its start excluded and now included.
qint64 computeNewPatientsLast30Days(const std::map<qint64, Timestamp>& firstByPatient, const Timestamp& now) {
    const Timestamp from = now.addMicros(-kOpsThirtyDaysMicros);
    qint64 n = 0;
    for (const auto& [id, start] : firstByPatient)
        if (from < start && !(now < start)) ++n;
    return n;
}

// Works in two passes: first it gathers the used and open appointments of each prescription, then
// it judges the prescriptions that are finished. One still running is left out, as its low use
// would pull down the average.
PrescriptionUtilizationStats computePrescriptionUtilization(const std::vector<AppointmentWithDetails>& withCanceled,
                                                            const std::vector<AppointmentWithDetails>& active,
                                                            const std::vector<Prescription>& prescriptions,
                                                            const std::optional<Timestamp>& rangeStart, const Timestamp& now) {
    // Built from the list with cancelled appointments, so a prescription whose appointments were
    // all cancelled counts as not used and not as one without appointments.
    std::unordered_set<qint64> referred;
    for (const AppointmentWithDetails& d : withCanceled)
        if (d.appointment.prescriptionId) referred.insert(*d.appointment.prescriptionId);
    struct Use {
        qint64 used = 0;
        qint64 open = 0;
        std::optional<Timestamp> latestEnd;
    };
    std::unordered_map<qint64, Use> uses;
    for (const AppointmentWithDetails& d : active) {
        const Appointment& a = d.appointment;
        if (!a.prescriptionId) continue;
        Use& u = uses[*a.prescriptionId];
        const AppointmentStatus s = a.appointmentStatus();
        const bool used = s == AppointmentStatus::completed || (s == AppointmentStatus::planned && appointmentIsOver(a, now));
        if (used) ++u.used;
        else if (!(a.end < now)) ++u.open;
        if (!u.latestEnd || *u.latestEnd < a.end) u.latestEnd = a.end;
    }
    const Timestamp cutOff = Timestamp::localMidnight(now.toLocal().date().addDays(-60));
    PrescriptionUtilizationStats out;
    double sum = 0;
    for (const Prescription& p : prescriptions) {
        if (!p.id || p.isOrphan()) continue;
        const qint64 n = p.numberOfAppointments.value_or(0);
        // Also keeps the division by n below from meeting a zero.
        if (n < 1) continue;
        const Timestamp date = p.date.value_or(p.createdAt);
        if (rangeStart && date < *rangeStart) continue;
        const auto it = uses.find(*p.id);
        const Use u = it == uses.end() ? Use{} : it->second;
        const Timestamp last = u.latestEnd.value_or(date);
        const bool closed = p.billingClosedAt || p.noMoreAppointmentsConfirmedAt;
        // A prescription is still running when it has appointments left, was not closed, and
        // either has an open appointment or saw its last one end within the past 60 days. Without
        // an active appointment its own date takes the place of that end.
        if (u.used < n && !closed && (u.open >= 1 || !(last < cutOff))) continue;  // still running
        if (!referred.contains(*p.id)) {
            ++out.withoutAppointments;
            continue;
        }
        // 3 of 6 gives 50. The clamp holds 7 of 6 at 100, so overuse cannot make up for unused
        // prescriptions in the average.
        sum += std::clamp(double(u.used) * 100.0 / double(n), 0.0, 100.0);
        if (u.used >= n) ++out.fullyUsed;
        else if (u.used > 0) ++out.partiallyUsed;
        else ++out.notUsed;
    }
    out.averagePercent = out.total() > 0 ? sum / double(out.total()) : 0;
    return out;
}

// An entry that expires today still counts, since the limit is today's local midnight. Waiting
// time is cut to full days per entry, so 47 hours are 1 day; the average is then rounded, and 1
// and 2 days give 2.
WaitlistStatistics computeWaitlistStatistics(const std::vector<WaitlistEntry>& entries, const Timestamp& now) {
    const Timestamp today = Timestamp::localMidnight(now.toLocal().date());
    WaitlistStatistics out;
    qint64 days = 0;
    for (const WaitlistEntry& e : entries) {
        if (e.expiresAt() < today) continue;
        ++out.waitingCount;
        if (e.urgency == u"high") ++out.urgentCount;
        days += (now.micros() - e.createdAt.micros()) / kOpsDayMicros;
    }
    if (out.waitingCount > 0) out.averageWaitDays = std::llround(double(days) / double(out.waitingCount));
    return out;
}

// Returns the distance between labelled bars, rounded up so that the labels fit. Twelve bars at
// width 370 leave 336, which is 6 slots and a step of 2. With no full slot the step equals the bar
// count.
int newPatientsLabelStep(int barCount, qreal chartWidth) {
    const qreal w = chartWidth - 34;
    if (barCount <= 1 || w <= 0) return 1;
    const int slots = int(std::floor(w / 56));
    if (slots >= barCount) return 1;
    if (slots > 0) return (barCount + slots - 1) / slots;
    return barCount;
}

// Day 0 is Monday, and a day out of range is clamped to the week to stay inside the name table.
// Day 0 with hour 8 begins "Montag, 08-09 Uhr".
QString peakHoursCellTooltip(int day, int hour, qint64 count, qint64 minutes) {
    static const char16_t* const kDays[] = {u"Montag",  u"Dienstag", u"Mittwoch", u"Donnerstag",
                                            u"Freitag", u"Samstag",  u"Sonntag"};
    const QString head = QString::fromUtf16(kDays[std::clamp(day, 0, 6)]) + u", "_qs +
                         QStringLiteral("%1-%2").arg(hour, 2, 10, QChar(u'0')).arg(hour + 1, 2, 10, QChar(u'0')) + u" Uhr"_qs;
    if (count <= 0) return head + u": keine Termine"_qs;
    return head + u'\n' + (count == 1 ? u"1 Termin"_qs : QString::number(count) + u" Termine"_qs) + u", "_qs +
           QString::number(minutes) + u" Minuten belegt"_qs;
}

quint32 appointmentStatusColor(AppointmentStatus status) {
    switch (status) {
    case AppointmentStatus::completed: return 0xFF4FA571;
    case AppointmentStatus::didNotShowUp: return 0xFFE07A5E;
    case AppointmentStatus::canceledByOffice: return 0xFF577DBA;
    case AppointmentStatus::canceledByPatient: return 0xFF967CBE;
    case AppointmentStatus::canceledLate: return 0xFFE0A23C;
    // Planned and requested appointments end up here with grey.
    default: return 0xFF9E9E9E;
    }
}

// Each share is rounded on its own, so shares need not add up to 100: three times 1 of 3 gives 33
// each, 99 in all. A total of 0 gives 0.
qint64 roundedPercentOf(qint64 count, qint64 total) {
    return total > 0 ? std::llround(double(count) * 100.0 / double(total)) : 0;
}

}  // namespace halvex
