// The appointment finder over 12 weeks for 10 therapists against a brute force that tests every
// minute of the same span with the same rules. Run with TZ=Europe/Berlin to cross a clock change.
#include "core/clock.h"
#include "data/services/appointmentfinder/appointment_finder.h"
#include "data/services/appointmentfinder/local_time.h"
#include "data/services/appointmentfinder/scheduling_utils.h"
#include "data/services/holiday/holiday_service.h"

#include <QTime>

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <set>

using namespace halvex;

namespace {

constexpr int kTherapists = 10;
constexpr int kBooked = 3000;
constexpr int kDuration = 30;
const QDate kFirstDay(2026, 3, 2);  // a Monday; 12 weeks over the spring clock change, Easter and May
const QString kPostalCode = u"80331"_qs;

Timestamp at(const QDate& d, int h, int m = 0) { return Timestamp::localFromParts(d, QTime(h, m)); }

struct Scenario {
    std::vector<FinderInput> inputs;  // one per therapist
    Timestamp now;
};

Scenario buildScenario() {
    std::mt19937 rng(20260302);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Scenario s;
    s.now = at(kFirstDay.addDays(2), 10, 7);
    const DateTimeRange window{Timestamp::localMidnight(kFirstDay), Timestamp::localMidnight(kFirstDay.addDays(84))};

    FinderInput base;
    base.amount = 12;
    base.timesPerWeek = 2;
    base.durationMinutes = kDuration;
    base.window = window;
    base.postalCode = kPostalCode;
    base.slotMinutes = 15;
    base.meetings = {TherapistMeeting{.weekday = 1, .startTime = {12, 0}, .endTime = {13, 0}},
                     TherapistMeeting{.weekday = 3, .startTime = {8, 0}, .endTime = {8, 30}},
                     TherapistMeeting{.weekday = 4, .startTime = {15, 0}, .endTime = {16, 0}, .deleted = true}};
    // The patient: weekday mornings and two late afternoons, and six appointments already planned.
    for (int day = 0; day < 84; ++day) {
        const QDate d = kFirstDay.addDays(day);
        if (d.dayOfWeek() <= 5) base.patientAvailability.push_back({at(d, 8), at(d, 12, 30)});
        if (d.dayOfWeek() == 2 || d.dayOfWeek() == 4) base.patientAvailability.push_back({at(d, 15), at(d, 18, 30)});
    }
    for (int w = 1; w < 12; w += 2) {
        const QDate d = kFirstDay.addDays(w * 7 + 2);
        Appointment a;
        a.patientId = 1;
        a.therapistId = 1;
        a.start = at(d, 9);
        a.end = at(d, 9, 30);
        base.patientAppointments.push_back(a);
    }

    int bookedLeft = kBooked;
    for (int t = 0; t < kTherapists; ++t) {
        FinderInput in = base;
        const bool roster = t >= 7;
        in.schedulingMode = roster ? SchedulingMode::roster : SchedulingMode::fixed;
        in.rotationWeeks = t % 3 == 0 ? 2 : 1;
        const int startHour = 7 + t % 3;
        for (int wd = 0; wd < 5; ++wd) {
            for (int week = 0; week < in.rotationWeeks; ++week) {
                if (week == 1 && wd == 4) continue;  // every other Friday off
                in.workingHours.push_back(
                    {.weekday = wd, .startTime = {startHour, 0}, .endTime = {12, 30}, .weekIndex = week});
                in.workingHours.push_back(
                    {.weekday = wd, .startTime = {13, 15}, .endTime = {startHour + 9, 0}, .weekIndex = week});
                if (wd == 2)
                    in.workingHours.push_back(
                        {.weekday = wd, .startTime = {10, 0}, .endTime = {11, 0}, .weekIndex = week});
            }
        }
        if (roster) {
            for (int day = 0; day < 84; ++day) {
                const QDate d = kFirstDay.addDays(day);
                if (d.dayOfWeek() > 5 || pick(0, 6) == 0) continue;
                const int h = pick(7, 10);
                in.shifts.push_back({.date = Timestamp::localMidnight(d), .startTime = {h, 0}, .endTime = {h + 4, 30}});
                if (pick(0, 1))
                    in.shifts.push_back(
                        {.date = Timestamp::localMidnight(d), .startTime = {h + 5, 0}, .endTime = {h + 8, 0}});
            }
        }
        // A week of holiday (date-only), a half day, a one-day absence and a request that does not count.
        const QDate vacation = kFirstDay.addDays(7 * (1 + t % 10));
        in.absences.push_back({.startDate = Timestamp::localMidnight(vacation),
                               .endDate = Timestamp::localMidnight(vacation.addDays(4))});
        const QDate half = kFirstDay.addDays(3 + 5 * t);
        in.absences.push_back({.startDate = at(half, 13), .endDate = at(half, 18)});
        const QDate single = kFirstDay.addDays(40 + t);
        in.absences.push_back(
            {.startDate = Timestamp::localMidnight(single), .endDate = Timestamp::localMidnight(single)});
        in.absences.push_back({.startDate = Timestamp::localMidnight(single.addDays(7)),
                               .endDate = Timestamp::localMidnight(single.addDays(8)),
                               .status = u"requested"_qs});
        // Booked appointments of the therapist inside working time (and a few outside).
        const int n = t == kTherapists - 1 ? bookedLeft : kBooked / kTherapists;
        bookedLeft -= n;
        for (int i = 0; i < n; ++i) {
            QDate d;
            do d = kFirstDay.addDays(pick(0, 83));
            while (d.dayOfWeek() > 5);
            const Timestamp start = at(d, pick(7, 17), 15 * pick(0, 3));
            in.therapistBookedRanges.push_back({start, addMinutes(start, 15 * pick(2, 4))});
        }
        s.inputs.push_back(std::move(in));
    }
    return s;
}

std::vector<DateTimeRange> finderSlots(const FinderInput& in, HolidayService& holidays, const Timestamp& now) {
    std::vector<DateTimeRange> out;
    for (const CalendarEntry& e : computeCalendarEntries(in, holidays, now))
        if (e.type == CalendarEntryType::appointmentSuggestion) out.push_back(e.range);
    return out;
}

// Local date and minute of day of each minute of the window.
struct MinuteClock {
    std::vector<QDate> date;
    std::vector<int> minuteOfDay;
};

MinuteClock minuteClock(const DateTimeRange& window) {
    MinuteClock c;
    const qint64 n = wholeMinutes(window);
    c.date.reserve(size_t(n));
    c.minuteOfDay.reserve(size_t(n));
    for (qint64 i = 0; i < n; ++i) {
        const QDateTime local = addMinutes(window.start, i).toLocal().toQDateTime();
        c.date.push_back(local.date());
        c.minuteOfDay.push_back(local.time().hour() * 60 + local.time().minute());
    }
    return c;
}

// Every minute of the window tested against every rule; free minutes joined into runs; one start a
// day; the frequency rule over those candidates.
std::vector<DateTimeRange> bruteForceSlots(const FinderInput& in, const MinuteClock& clock,
                                           const std::set<QDate>& holidays, const Timestamp& now) {
    const Timestamp w0 = in.window.start;
    const size_t n = clock.date.size();
    const Timestamp past = finder_detail::roundUpToSlot(now, in.slotMinutes);
    const auto index = [&](const Timestamp& t) -> qint64 {
        return floorDiv(t.micros() - w0.micros(), kMicrosPerMinute);
    };
    const auto minuteOverlaps = [&](size_t i, const Timestamp& s, const Timestamp& e) {
        const Timestamp ms = addMinutes(w0, qint64(i));
        return s < addMinutes(ms, 1) && ms < e;
    };
    // Interval rules painted minute by minute.
    std::vector<char> available(n, 0), blockedByInterval(n, 0);
    const auto paint = [&](std::vector<char>& v, const Timestamp& s, const Timestamp& e) {
        for (qint64 i = std::max<qint64>(0, index(s)); i < qint64(n) && i <= index(e); ++i)
            if (minuteOverlaps(size_t(i), s, e)) v[size_t(i)] = 1;
    };
    for (const auto& r : in.patientAvailability) {
        for (qint64 i = std::max<qint64>(0, index(r.start)); i < qint64(n) && i < index(r.end); ++i) {
            const Timestamp ms = addMinutes(w0, i);
            if (ms >= r.start && addMinutes(ms, 1) <= r.end) available[size_t(i)] = 1;
        }
    }
    for (const auto& a : in.patientAppointments) paint(blockedByInterval, a.start, a.end);
    for (const auto& r : in.therapistBookedRanges) paint(blockedByInterval, r.start, r.end);
    for (const auto& a : in.absences)
        if (!a.deleted && !a.isRequested()) paint(blockedByInterval, a.startDate, effectiveAbsenceEnd(a));

    // The working periods and meetings of each day, as minutes of the day.
    using Periods = std::vector<std::pair<int, int>>;
    const QDate firstDate = clock.date.front();
    const int days = int(firstDate.daysTo(clock.date.back())) + 1;
    std::vector<Periods> working(static_cast<size_t>(days)), meetings(static_cast<size_t>(days));
    const auto minutes = [](const TimeOfDay& t) { return t.hour * 60 + t.minute; };
    for (int k = 0; k < days; ++k) {
        const QDate d = firstDate.addDays(k);
        if (in.schedulingMode == SchedulingMode::roster) {
            for (const auto& s : in.shifts)
                if (s.date.date() == d) working[size_t(k)].push_back({minutes(s.startTime), minutes(s.endTime)});
        } else if (!holidays.contains(d)) {
            const int week = rotationWeekIndex(qint64(in.rotationWeeks), in.rotationAnchorDate, d);
            for (const auto& row : in.workingHours)
                if (row.weekday == d.dayOfWeek() - 1 && row.weekIndex == week)
                    working[size_t(k)].push_back({minutes(row.startTime), minutes(row.endTime)});
        }
        for (const auto& m : in.meetings)
            if (!m.deleted && m.weekday == d.dayOfWeek() - 1)
                meetings[size_t(k)].push_back({minutes(m.startTime), minutes(m.endTime)});
    }
    const auto inAny = [](const Periods& periods, int minute) {
        for (const auto& [from, to] : periods)
            if (minute >= from && minute < to) return true;
        return false;
    };

    std::vector<char> free(n, 0);
    for (size_t i = 0; i < n; ++i) {
        if (!available[i] || blockedByInterval[i]) continue;
        if (addMinutes(w0, qint64(i)) < past) continue;
        const QDate& d = clock.date[i];
        if (!in.showWeekends && d.dayOfWeek() >= 6) continue;
        const size_t k = size_t(firstDate.daysTo(d));
        if (inAny(working[k], clock.minuteOfDay[i]) && !inAny(meetings[k], clock.minuteOfDay[i])) free[i] = 1;
    }

    std::set<QDate> takenDays;
    for (const auto& a : in.patientAppointments) takenDays.insert(localDate(a.start));
    for (const auto& s : in.newSlots) takenDays.insert(localDate(s.range.start));
    std::vector<DateTimeRange> candidates;
    std::set<QDate> daysWithCandidate;
    for (size_t i = 0; i < n;) {
        if (!free[i]) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < n && free[j]) ++j;
        const QDate& d = clock.date[i];
        if (qint64(j - i) >= *in.durationMinutes && !takenDays.contains(d) && !daysWithCandidate.contains(d)) {
            daysWithCandidate.insert(d);
            const Timestamp s = addMinutes(w0, qint64(i));
            candidates.push_back({s, addMinutes(s, *in.durationMinutes)});
        }
        i = j;
    }
    std::vector<DateTimeRange> patientRanges, newRanges;
    for (const auto& a : in.patientAppointments) patientRanges.push_back({a.start, a.end});
    for (const auto& s : in.newSlots) newRanges.push_back(s.range);
    const int remaining = std::max(0, in.amount.value_or(0) - int(in.newSlots.size()));
    return filterSuggestionsByFrequency(remaining, newRanges, patientRanges, candidates, in.timesPerWeek,
                                        in.weekInterval);
}

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_FinderAgainstBruteForce(benchmark::State& state) {
    const Scenario s = buildScenario();
    HolidayServiceImpl holidays;
    double finderMs = 0, bruteMs = 0;
    std::int64_t slots = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        std::vector<std::vector<DateTimeRange>> fromFinder;
        for (const auto& in : s.inputs) fromFinder.push_back(finderSlots(in, holidays, s.now));
        finderMs += msSince(t0);

        t0 = std::chrono::steady_clock::now();
        const MinuteClock clock = minuteClock(s.inputs.front().window);
        const auto dates = holidays.holidaysInRange(kFirstDay, kFirstDay.addDays(84), kPostalCode);
        const std::set<QDate> holidaySet(dates.begin(), dates.end());
        std::vector<std::vector<DateTimeRange>> fromBrute;
        for (const auto& in : s.inputs) fromBrute.push_back(bruteForceSlots(in, clock, holidaySet, s.now));
        bruteMs += msSince(t0);

        if (fromFinder != fromBrute) {
            for (size_t t = 0; t < fromFinder.size(); ++t)
                if (fromFinder[t] != fromBrute[t])
                    qWarning("therapist %zu: finder %zu slots, brute force %zu", t, fromFinder[t].size(),
                             fromBrute[t].size());
            state.SkipWithError("finder and brute force give different slots");
            return;
        }
        slots = 0;
        for (const auto& v : fromFinder) slots += std::int64_t(v.size());
    }
    const double iterations = double(state.iterations());
    state.counters["finder_ms"] = finderMs / iterations;
    state.counters["brute_force_ms"] = bruteMs / iterations;
    state.counters["ratio"] = bruteMs / finderMs;
    state.counters["slots"] = double(slots);
}
BENCHMARK(BM_FinderAgainstBruteForce)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
