/*
 * Builds the calendar of the appointment search: it collects everything that blocks the therapist,
 * subtracts it from the patient's availability, proposes slots in what is left and returns typed
 * entries cut at local midnights. computeCalendarEntries runs the steps in order, and the other
 * functions are its stages, which pass plain lists of ranges along. Calendar days come from
 * LocalDays, so days with a clock change keep their true midnights. Overloads without a LocalDays
 * argument build one for their own span, while computeCalendarEntries shares a single one among
 * its stages.
 */
#include "data/services/appointmentfinder/appointment_finder.h"

#include "data/services/appointmentfinder/local_time.h"
#include "data/services/appointmentfinder/scheduling_utils.h"
#include "data/services/holiday/holiday_service.h"

#include <algorithm>
#include <map>
#include <set>

namespace halvex {

namespace {

// Compares starts only; the stable sorts that use it keep ranges with the same start in their
// incoming order.
bool byStart(const DateTimeRange& a, const DateTimeRange& b) { return a.start < b.start; }

// One calendar day of a window: its date and local midnights.
struct Day {
    QDate date;
    Timestamp midnight;
    Timestamp nextMidnight;
};

// Calls f once for each calendar day from the one holding the window's start to the one holding
// its end, both included, in ascending order. It steps by date and not by 24 hours, because a day
// with a clock change is shorter or longer. An invalid date at either end means no call at all,
// and a return inside f ends only that day.
template <typename F>
void forEachDay(const LocalDays& days, const DateTimeRange& window, F&& f) {
    const QDate last = days.dateOf(window.end);
    QDate d = days.dateOf(window.start);
    if (!d.isValid() || !last.isValid()) return;
    Timestamp midnight = days.midnight(d);
    while (d <= last) {
        const QDate next = d.addDays(1);
        const Timestamp nextMidnight = days.midnight(next);
        f(Day{d, midnight, nextMidnight});
        d = next;
        // The end of one day is the start of the next, so each midnight is looked up once.
        midnight = nextMidnight;
    }
}

// The gaps of one day around its working periods: the day range runs from the later of midnight and
// the window's start to the window's end or 23:59:59.999.
void blockOutsidePeriods(const LocalDays& days, const DateTimeRange& window, const Day& day,
                         std::vector<DateTimeRange> periods, std::vector<DateTimeRange>& out) {
    const Timestamp dayStart = std::max(day.midnight, window.start);
    // A window that ends during this day cuts it short; otherwise the day runs to its last
    // millisecond.
    const Timestamp dayEnd = window.end < day.nextMidnight ? window.end : days.endOfDay(day.date);
    const DateTimeRange dayRange{dayStart, dayEnd};
    // Periods outside the day range must go first, because the code below takes the first and last
    // remaining period as the edges of working time.
    std::erase_if(periods, [&](const DateTimeRange& p) { return !rangesOverlap(p, dayRange); });
    if (periods.empty()) {
        // A day without working periods is blocked as a whole.
        out.push_back(dayRange);
        return;
    }
    // Overlapping periods count as one, so that a period inside another leaves no false gap.
    periods = mergeOverlappingRanges(periods);
    // Periods 8–12 and 14–18 on a full day give three gaps: midnight to 8, 12 to 14, and 18 to the
    // end of the day. A period that reaches over an edge of the range leaves no gap there.
    if (dayStart < periods.front().start) out.push_back({dayStart, periods.front().start});
    for (size_t i = 0; i + 1 < periods.size(); ++i)
        if (periods[i].end < periods[i + 1].start) out.push_back({periods[i].end, periods[i + 1].start});
    if (periods.back().end < dayEnd) out.push_back({periods.back().end, dayEnd});
}

// Qt counts Monday as 1 and Sunday as 7, so a Wednesday goes back two days and a Sunday six.
QDate mondayOf(const QDate& d) { return d.addDays(1 - d.dayOfWeek()); }

}  // namespace

// Sorts a copy by start and sweeps once, growing the current range as long as the next one starts
// no later than its end. Ranges that only touch are joined too: 9–10 and 10–11 become 9–11. The
// result is sorted and free of overlaps.
std::vector<DateTimeRange> mergeOverlappingRanges(const std::vector<DateTimeRange>& ranges) {
    if (ranges.empty()) return {};
    std::vector<DateTimeRange> sorted = ranges;
    std::stable_sort(sorted.begin(), sorted.end(), byStart);
    std::vector<DateTimeRange> out;
    DateTimeRange current = sorted.front();
    for (size_t i = 1; i < sorted.size(); ++i) {
        const DateTimeRange& r = sorted[i];
        if (!(r.start > current.end)) {
            // The end only ever grows, so 10–11 inside 9–12 does not shorten the outer range.
            if (r.end > current.end) current.end = r.end;
        } else {
            out.push_back(current);
            current = r;
        }
    }
    out.push_back(current);
    return out;
}

// Applies the cuts one after another, each to the pieces the previous ones left, so the cuts may
// overlap and come in any order. Cutting 10–11 out of 9–12 leaves 9–10 and 11–12; a range fully
// covered by a cut disappears. The order of the input ranges is kept.
std::vector<DateTimeRange> cutOutRanges(const std::vector<DateTimeRange>& ranges,
                                        const std::vector<DateTimeRange>& cuts) {
    std::vector<DateTimeRange> result = ranges;
    std::vector<DateTimeRange> next;
    for (const DateTimeRange& cut : cuts) {
        next.clear();
        next.reserve(result.size() + 1);
        for (const DateTimeRange& r : result) {
            if (!rangesOverlap(r, cut)) {
                next.push_back(r);
                continue;
            }
            if (r.start < cut.start) next.push_back({r.start, cut.start});
            if (r.end > cut.end) next.push_back({cut.end, r.end});
        }
        result.swap(next);
    }
    return result;
}

std::vector<DateTimeRange> getPatientAvailableRanges(const DateTimeRange& window,
                                                     const std::vector<DateTimeRange>& availability,
                                                     const std::vector<DateTimeRange>& patientRanges,
                                                     const std::vector<DateTimeRange>& blocked) {
    std::vector<DateTimeRange> out = cutOutRanges(cutOutRanges(availability, patientRanges), blocked);
    // Blocked days end at 23:59:59.999 and the next begins at midnight, so availability across
    // midnight can leave a sliver of a millisecond between them. Pieces under one whole minute are
    // dropped for that reason too. Ranges that overlap the window are kept at full length, not
    // clipped to it.
    std::erase_if(out, [&](const DateTimeRange& r) { return !rangesOverlap(r, window) || wholeMinutes(r) < 1; });
    return out;
}

std::vector<Timestamp> findFirstDateTimeRangesOnValidDays(std::optional<int> durationMinutes,
                                                          const std::vector<DateTimeRange>& newRanges,
                                                          const std::vector<Appointment>& patientAppointments,
                                                          const std::vector<DateTimeRange>& freeRanges,
                                                          const DateTimeRange& window) {
    return findFirstDateTimeRangesOnValidDays(durationMinutes, newRanges, patientAppointments, freeRanges, window,
                                              LocalDays(window.start, window.end));
}

// Gives at most one start for each day: that of the earliest free range long enough for the
// appointment. Days on which the patient already has an appointment or a newly chosen slot are
// left out. Without a duration nothing can be measured, so the result is empty.
std::vector<Timestamp> findFirstDateTimeRangesOnValidDays(std::optional<int> durationMinutes,
                                                          const std::vector<DateTimeRange>& newRanges,
                                                          const std::vector<Appointment>& patientAppointments,
                                                          const std::vector<DateTimeRange>& freeRanges,
                                                          const DateTimeRange& window, const LocalDays& days) {
    if (!durationMinutes) return {};
    std::set<QDate> takenDays;
    for (const Appointment& a : patientAppointments) takenDays.insert(days.dateOf(a.start));
    for (const DateTimeRange& r : newRanges) takenDays.insert(days.dateOf(r.start));
    std::map<QDate, std::vector<DateTimeRange>> freeByDay;
    // A free range is filed under the day it starts on, even if it runs past midnight.
    for (const DateTimeRange& r : freeRanges) freeByDay[days.dateOf(r.start)].push_back(r);

    std::vector<Timestamp> out;
    forEachDay(days, window, [&](const Day& day) {
        if (takenDays.contains(day.date)) return;
        const auto it = freeByDay.find(day.date);
        if (it == freeByDay.end()) return;
        std::vector<DateTimeRange> ofDay = it->second;
        std::stable_sort(ofDay.begin(), ofDay.end(), byStart);
        for (const DateTimeRange& r : ofDay) {
            // With 45 minutes wanted and 9:00–9:30 and 11:00–12:00 free, the first range is too
            // short and the day yields 11:00.
            if (wholeMinutes(r) >= *durationMinutes) {
                out.push_back(r.start);
                return;
            }
        }
    });
    return out;
}

namespace finder_detail {

// Moves a time up to the next multiple of the slot length on the local clock. With 15-minute
// slots, 10:07 has a remainder of 7 and gains 8 minutes to 10:15. A slot length below 1 leaves the
// time unchanged and avoids a division by zero.
Timestamp roundUpToSlot(const Timestamp& time, int slotMinutes) {
    if (slotMinutes < 1) return time;
    // Floor division drops the seconds downwards for times before the epoch as well.
    const qint64 truncatedMicros = floorDiv(time.micros(), kMicrosPerMinute) * kMicrosPerMinute;
    const Timestamp truncated = Timestamp::fromMicros(truncatedMicros, time.isUtc());
    const int remainder = truncated.toLocal().time().minute() % slotMinutes;
    // Only an exact slot time stays as it is: 10:15:30 is cut to 10:15 with remainder 0, but the
    // lost seconds show it is already past, so it moves on to 10:30.
    if (remainder == 0 && truncatedMicros == time.micros()) return truncated;
    return addMinutes(truncated, slotMinutes - remainder);
}

std::vector<DateTimeRange> weekendRanges(const DateTimeRange& window) {
    return weekendRanges(window, LocalDays(window.start, window.end));
}

std::vector<DateTimeRange> weekendRanges(const DateTimeRange& window, const LocalDays& days) {
    std::vector<DateTimeRange> out;
    forEachDay(days, window, [&](const Day& day) {
        // Only Saturday (6) and Sunday (7) pass.
        if (day.date.dayOfWeek() < 6) return;
        const Timestamp s = std::max(day.midnight, window.start);
        const Timestamp e = std::min(day.nextMidnight, window.end);
        // A window that ends exactly at midnight also visits the day starting there; its range is
        // empty and is dropped.
        if (s < e) out.push_back({s, e});
    });
    return out;
}

double spacingScore(std::vector<DateTimeRange> ranges) {
    if (ranges.size() < 2) return 1.0;
    std::stable_sort(ranges.begin(), ranges.end(), byStart);
    std::vector<double> gaps;
    gaps.reserve(ranges.size() - 1);
    for (size_t i = 1; i < ranges.size(); ++i)
        gaps.push_back(double(wholeMinutesBetween(ranges[i - 1].start, ranges[i].start)));
    const double smallest = *std::min_element(gaps.begin(), gaps.end());
    double sum = 0;
    for (double g : gaps) sum += g;
    const double mean = sum / double(gaps.size());
    double squares = 0;
    for (double g : gaps) squares += (g - mean) * (g - mean);
    const double variance = squares / double(gaps.size());
    return (smallest / 1440.0) * 0.7 + (1.0 / (variance / 10000.0 + 1.0)) * 0.3;
}

// Picks greedily: each round adds the suggestion that scores best together with the existing
// ranges and those already picked. With an appointment on Monday 10:00 and suggestions for Tuesday
// and Thursday 10:00, Tuesday scores 1.0 and Thursday 3 * 0.7 + 0.3 = 2.4, so Thursday is taken.
// The result is in order of picking, not of time.
std::vector<DateTimeRange> selectOptimallySpacedSuggestions(const std::vector<DateTimeRange>& all,
                                                            const std::vector<DateTimeRange>& suggestions, int count) {
    std::vector<DateTimeRange> existing;
    // What is in the full list but not among the suggestions counts as already booked.
    for (const DateTimeRange& r : all)
        if (std::find(suggestions.begin(), suggestions.end(), r) == suggestions.end()) existing.push_back(r);

    std::vector<DateTimeRange> picked;
    std::vector<DateTimeRange> pool = suggestions;
    for (int round = 0; round < count && !pool.empty(); ++round) {
        double best = -1;
        size_t bestIndex = 0;
        for (size_t i = 0; i < pool.size(); ++i) {
            std::vector<DateTimeRange> set = existing;
            set.insert(set.end(), picked.begin(), picked.end());
            set.push_back(pool[i]);
            const double score = spacingScore(std::move(set));
            // Scores are not negative, so the first suggestion beats the starting value of -1; on
            // a tie the earlier one stays.
            if (score > best) {
                best = score;
                bestIndex = i;
            }
        }
        picked.push_back(pool[bestIndex]);
        pool.erase(pool.begin() + std::ptrdiff_t(bestIndex));
    }
    return picked;
}

}  // namespace finder_detail

std::vector<DateTimeRange> filterSuggestionsByFrequency(int remaining, const std::vector<DateTimeRange>& newRanges,
                                                        const std::vector<DateTimeRange>& patientRanges,
                                                        const std::vector<DateTimeRange>& candidates,
                                                        std::optional<int> timesPerWeek, int weekInterval) {
    // The empty case needs a stand-alone timestamp, because front() and back() require at least
    // one candidate.
    const Timestamp& anyStart = !candidates.empty() ? candidates.front().start : Timestamp();
    return filterSuggestionsByFrequency(remaining, newRanges, patientRanges, candidates, timesPerWeek, weekInterval,
                                        LocalDays(anyStart, candidates.empty() ? anyStart : candidates.back().start));
}

// Thins the candidates to the wanted number of appointments per week, counting those the patient
// already has. Weeks start on Monday and are handled in ascending order. With two a week wanted
// and one already present, one candidate is chosen for that week; a week that has enough gets
// none.
std::vector<DateTimeRange> filterSuggestionsByFrequency(int remaining, const std::vector<DateTimeRange>& newRanges,
                                                        const std::vector<DateTimeRange>& patientRanges,
                                                        const std::vector<DateTimeRange>& candidates,
                                                        std::optional<int> timesPerWeek, int weekInterval,
                                                        const LocalDays& days) {
    // Must come before the conversions to size_t below, where a negative number would become a
    // huge one.
    if (remaining <= 0) return {};
    if (!timesPerWeek) {
        // Without a weekly frequency the first candidates are taken in the order given.
        const size_t n = std::min(candidates.size(), size_t(remaining));
        return {candidates.begin(), candidates.begin() + std::ptrdiff_t(n)};
    }
    const auto weekKey = [&](const DateTimeRange& r) { return mondayOf(days.dateOf(r.start)); };

    std::map<QDate, int> existingCount;
    std::map<QDate, std::vector<DateTimeRange>> existingByWeek;
    // Earlier appointments and slots chosen in this search both use up the weekly number.
    for (const auto* list : {&patientRanges, &newRanges}) {
        for (const DateTimeRange& r : *list) {
            const QDate key = weekKey(r);
            ++existingCount[key];
            existingByWeek[key].push_back(r);
        }
    }
    std::map<QDate, std::vector<DateTimeRange>> candidatesByWeek;
    for (const DateTimeRange& c : candidates) candidatesByWeek[weekKey(c)].push_back(c);

    std::optional<QDate> anchor;
    // For rhythms of two weeks or more, the earliest week with an appointment sets the beat;
    // without any, the first week with a candidate does. The map is ordered by Monday, so its
    // first key is the earliest week.
    if (weekInterval >= 2) {
        if (!existingCount.empty())
            anchor = existingCount.begin()->first;
        else if (!candidatesByWeek.empty())
            anchor = candidatesByWeek.begin()->first;
    }

    std::vector<DateTimeRange> result;
    for (const auto& [week, weekCandidates] : candidatesByWeek) {
        if (weekInterval >= 2 && anchor) {
            // Whole weeks between the two Mondays counted in calendar days, so a clock change does not shift them.
            const qint64 weeks = anchor->daysTo(week) / 7;
            // With an interval of 2, a week 14 days after the anchor gives 2 and is kept, and one
            // 7 days after gives 1 and is skipped. The floored remainder also works for candidates
            // before the anchor: -1 becomes 1.
            if (floorMod(weeks, weekInterval) != 0) continue;
        }
        const auto countIt = existingCount.find(week);
        const int needed = *timesPerWeek - (countIt == existingCount.end() ? 0 : countIt->second);
        if (needed < 1) continue;
        // Spacing matters only when there are more candidates than needed; otherwise all of them
        // are taken.
        if (size_t(needed) < weekCandidates.size()) {
            std::vector<DateTimeRange> all;
            if (const auto it = existingByWeek.find(week); it != existingByWeek.end()) all = it->second;
            all.insert(all.end(), weekCandidates.begin(), weekCandidates.end());
            std::stable_sort(all.begin(), all.end(), byStart);
            const auto chosen = finder_detail::selectOptimallySpacedSuggestions(all, weekCandidates, needed);
            result.insert(result.end(), chosen.begin(), chosen.end());
        } else {
            result.insert(result.end(), weekCandidates.begin(), weekCandidates.end());
        }
    }
    // Cuts from the end, so the latest weeks lose their suggestions first.
    if (result.size() > size_t(remaining)) result.resize(size_t(remaining));
    return result;
}

std::vector<DateTimeRange> getTherapistBlockedTimesFromWorkingHours(
    const DateTimeRange& window, const std::vector<TherapistWorkingHour>& workingHours,
    const std::optional<Timestamp>& rotationAnchor, int rotationWeeks) {
    return getTherapistBlockedTimesFromWorkingHours(window, workingHours, rotationAnchor, rotationWeeks,
                                                    LocalDays(window.start, window.end));
}

// Turns weekly working hours into their opposite, the time outside them. For each day it collects
// the rows of that weekday and rotation week, and blockOutsidePeriods returns the gaps. A day
// without a matching row is blocked completely.
std::vector<DateTimeRange> getTherapistBlockedTimesFromWorkingHours(
    const DateTimeRange& window, const std::vector<TherapistWorkingHour>& workingHours,
    const std::optional<Timestamp>& rotationAnchor, int rotationWeeks, const LocalDays& days) {
    std::vector<DateTimeRange> out;
    forEachDay(days, window, [&](const Day& day) {
        // Rows count weekdays from 0 for Monday, Qt from 1.
        const int weekday = day.date.dayOfWeek() - 1;
        const int week = rotationWeekIndex(qint64(rotationWeeks), rotationAnchor, day.date);
        std::vector<DateTimeRange> periods;
        for (const TherapistWorkingHour& row : workingHours)
            if (row.weekday == weekday && row.weekIndex == week)
                periods.push_back({days.at(day.date, row.startTime), days.at(day.date, row.endTime)});
        blockOutsidePeriods(days, window, day, std::move(periods), out);
    });
    return out;
}

std::vector<DateTimeRange> getTherapistBlockedTimesFromShifts(const DateTimeRange& window,
                                                              const std::vector<TherapistShift>& shifts) {
    return getTherapistBlockedTimesFromShifts(window, shifts, LocalDays(window.start, window.end));
}

// The same inversion for a duty roster, with periods tied to dates instead of weekdays. A day
// without a shift is blocked completely.
std::vector<DateTimeRange> getTherapistBlockedTimesFromShifts(const DateTimeRange& window,
                                                              const std::vector<TherapistShift>& shifts,
                                                              const LocalDays& days) {
    // The pointers refer to the caller's list, which outlives this map.
    std::map<QDate, std::vector<const TherapistShift*>> byDate;
    for (const TherapistShift& s : shifts) byDate[s.date.date()].push_back(&s);
    std::vector<DateTimeRange> out;
    forEachDay(days, window, [&](const Day& day) {
        std::vector<DateTimeRange> periods;
        if (const auto it = byDate.find(day.date); it != byDate.end())
            for (const TherapistShift* s : it->second)
                periods.push_back({days.at(day.date, s->startTime), days.at(day.date, s->endTime)});
        blockOutsidePeriods(days, window, day, std::move(periods), out);
    });
    return out;
}

std::vector<DateTimeRange> getTherapistBlockedTimesFromMeetings(const DateTimeRange& window,
                                                                const std::vector<TherapistMeeting>& meetings) {
    return getTherapistBlockedTimesFromMeetings(window, meetings, LocalDays(window.start, window.end));
}

// Repeats each weekly meeting on every matching day of the window. Unlike working hours, meetings
// are blocked time themselves, so their ranges are added directly and without clipping.
std::vector<DateTimeRange> getTherapistBlockedTimesFromMeetings(const DateTimeRange& window,
                                                                const std::vector<TherapistMeeting>& meetings,
                                                                const LocalDays& days) {
    std::vector<const TherapistMeeting*> live;
    for (const TherapistMeeting& m : meetings)
        if (!m.deleted) live.push_back(&m);
    std::vector<DateTimeRange> out;
    if (live.empty()) return out;
    forEachDay(days, window, [&](const Day& day) {
        for (const TherapistMeeting* m : live) {
            // Meeting weekdays also start at 0 for Monday, hence the 1 added here.
            if (m->weekday + 1 != day.date.dayOfWeek()) continue;
            const DateTimeRange r{days.at(day.date, m->startTime), days.at(day.date, m->endTime)};
            if (rangesOverlap(r, window)) out.push_back(r);
        }
    });
    return out;
}

std::vector<DateTimeRange> getTherapistAbsencesDateTimeRanges(const DateTimeRange& window,
                                                              const std::vector<TherapistAbsence>& absences) {
    return getTherapistAbsencesDateTimeRanges(window, absences, LocalDays(window.start, window.end));
}

// Cuts each absence to the window and splits it into one piece per calendar day. An absence from
// Monday 12:00 to Wednesday 10:00 gives Monday from 12:00, all of Tuesday, and Wednesday until
// 10:00.
std::vector<DateTimeRange> getTherapistAbsencesDateTimeRanges(const DateTimeRange& window,
                                                              const std::vector<TherapistAbsence>& absences,
                                                              const LocalDays& days) {
    std::vector<DateTimeRange> out;
    for (const TherapistAbsence& a : absences) {
        // Absences that are deleted or still only requested do not block any time.
        if (a.deleted || a.isRequested()) continue;
        const Timestamp end = effectiveAbsenceEnd(a);
        // An absence that merely touches the window passes this test, but the loop below then adds
        // nothing, since its start is not before the limit.
        if (end < window.start || a.startDate > window.end) continue;
        const Timestamp limit = std::min(end, window.end);
        Timestamp t = std::max(a.startDate, window.start);
        while (t < limit) {
            const QDate d = days.dateOf(t);
            out.push_back({t, std::min(days.endOfDay(d), limit)});
            // The piece ends just before midnight, so the next start is taken from the following
            // date and not from the end of the piece.
            t = days.midnight(d.addDays(1));
        }
    }
    return out;
}

// Keeps the booked ranges that overlap the window, at their full length.
std::vector<DateTimeRange> getOldTherapistAppointmentDateTimeRanges(const DateTimeRange& window,
                                                                    const std::vector<DateTimeRange>& booked) {
    std::vector<DateTimeRange> out;
    for (const DateTimeRange& r : booked)
        if (rangesOverlap(r, window)) out.push_back(r);
    return out;
}

// Shows existing appointments with the therapist they are booked with, which may differ from entry
// to entry.
std::vector<CalendarEntry> getOldPatientAppointmentEntries(const DateTimeRange& window,
                                                           const std::vector<Appointment>& appointments) {
    std::vector<CalendarEntry> out;
    for (const Appointment& a : appointments) {
        const DateTimeRange r{a.start, a.end};
        if (rangesOverlap(r, window))
            out.push_back({.type = CalendarEntryType::patientOld, .range = r, .therapist = a.therapistId});
    }
    return out;
}

// Spans the day lookup from the earliest start to the latest end, because the entries need not be
// sorted.
std::vector<CalendarEntry> splitEntriesAcrossDays(const std::vector<CalendarEntry>& entries) {
    if (entries.empty()) return {};
    Timestamp from = entries.front().range.start, to = from;
    for (const CalendarEntry& e : entries) {
        from = std::min(from, e.range.start);
        to = std::max(to, e.range.end);
    }
    return splitEntriesAcrossDays(entries, LocalDays(from, to));
}

// Cuts entries at local midnight and copies type and therapist to each piece: 22:00–02:00 becomes
// 22:00–23:59:59.999 and 00:00–02:00. An entry that ends exactly at midnight leaves nothing on the
// next day, and an empty entry disappears.
std::vector<CalendarEntry> splitEntriesAcrossDays(const std::vector<CalendarEntry>& entries, const LocalDays& days) {
    std::vector<CalendarEntry> out;
    out.reserve(entries.size());
    for (const CalendarEntry& e : entries) {
        Timestamp t = e.range.start;
        while (t < e.range.end) {
            const QDate d = days.dateOf(t);
            out.push_back(
                {.type = e.type, .range = {t, std::min(days.endOfDay(d), e.range.end)}, .therapist = e.therapist});
            t = days.midnight(d.addDays(1));
        }
    }
    return out;
}

// The order of the stages matters: the blocked time must be complete before free time is computed,
// and the suggestions must be chosen before the remaining free time is known. The current time
// comes in as an argument, so the result does not depend on a clock read here.
std::vector<CalendarEntry> computeCalendarEntries(const FinderInput& in, HolidayService& holidays,
                                                  const Timestamp& now) {
    const DateTimeRange& window = in.window;
    const LocalDays days(window.start, window.end);
    // 1–4
    std::vector<DateTimeRange> newRanges;
    newRanges.reserve(in.newSlots.size());
    for (const ChosenSlot& s : in.newSlots) newRanges.push_back(s.range);
    const std::vector<DateTimeRange> availability = mergeOverlappingRanges(in.patientAvailability);
    // An amount of 6 with two chosen slots leaves 4 to suggest. Without an amount, or with more
    // slots than wanted, it is 0: no suggestions, but free and blocked time are still shown.
    const int remaining = std::max(0, in.amount.value_or(0) - int(in.newSlots.size()));
    std::vector<DateTimeRange> patientRanges;
    patientRanges.reserve(in.patientAppointments.size());
    for (const Appointment& a : in.patientAppointments) patientRanges.push_back({a.start, a.end});

    // 5–11: what blocks the therapist, the past first.
    std::vector<DateTimeRange> blockedParts;
    const Timestamp rounded = finder_detail::roundUpToSlot(now, in.slotMinutes);
    // Blocks the time up to the next slot boundary, so that no suggestion starts in the past or
    // within the running slot. A window that starts later needs no such block.
    if (rounded > window.start) blockedParts.push_back({window.start, rounded});
    const auto append = [&](const std::vector<DateTimeRange>& v) {
        blockedParts.insert(blockedParts.end(), v.begin(), v.end());
    };
    append(getOldTherapistAppointmentDateTimeRanges(window, in.therapistBookedRanges));
    append(getTherapistAbsencesDateTimeRanges(window, in.absences, days));
    // A roster already names its dates, so holidays are added as blocked time only when working
    // hours repeat by week.
    if (in.schedulingMode == SchedulingMode::roster) {
        append(getTherapistBlockedTimesFromShifts(window, in.shifts, days));
    } else {
        append(getTherapistBlockedTimesFromWorkingHours(window, in.workingHours, in.rotationAnchorDate,
                                                        in.rotationWeeks, days));
        append(holidays.getHolidayRanges(in.postalCode, window));
    }
    if (!in.showWeekends) append(finder_detail::weekendRanges(window, days));
    append(getTherapistBlockedTimesFromMeetings(window, in.meetings, days));

    // 12: the patient's own appointments are shown as their own entries, not as blocked time.
    const std::vector<DateTimeRange> blocked = cutOutRanges(mergeOverlappingRanges(blockedParts), patientRanges);

    // 13–16
    const std::vector<DateTimeRange> free = getPatientAvailableRanges(window, availability, patientRanges, blocked);
    std::vector<DateTimeRange> candidates;
    // Without a duration there are no starts to loop over, so the fallback of 0 never produces an
    // empty candidate.
    for (const Timestamp& s :
         findFirstDateTimeRangesOnValidDays(in.durationMinutes, newRanges, in.patientAppointments, free, window, days))
        candidates.push_back({s, addMinutes(s, in.durationMinutes.value_or(0))});
    const std::vector<DateTimeRange> chosen = filterSuggestionsByFrequency(
        remaining, newRanges, patientRanges, candidates, in.timesPerWeek, in.weekInterval, days);
    // Suggestions and chosen slots get their own entries below and are taken out of the free time
    // here, so the same time is not shown twice. Chosen slots are not part of the blocked time, so
    // they have to be cut separately.
    const std::vector<DateTimeRange> rest = cutOutRanges(cutOutRanges(free, chosen), newRanges);

    // 17–18
    std::vector<CalendarEntry> entries = getOldPatientAppointmentEntries(window, in.patientAppointments);
    for (const DateTimeRange& r : rest) entries.push_back({.type = CalendarEntryType::patientAvailable, .range = r});
    for (const DateTimeRange& r : blocked) entries.push_back({.type = CalendarEntryType::therapistBlocked, .range = r});
    for (const DateTimeRange& r : chosen)
        entries.push_back({.type = CalendarEntryType::appointmentSuggestion, .range = r});
    for (const ChosenSlot& s : in.newSlots)
        entries.push_back({.type = CalendarEntryType::patientNew, .range = s.range, .therapist = s.therapistId});
    // Splitting comes last, because the stages above need ranges at their full length to measure
    // durations.
    return splitEntriesAcrossDays(entries, days);
}

}  // namespace halvex
