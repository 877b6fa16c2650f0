/*
 * Turns a snapshot of one calendar day into booking decisions and into drawing geometry, keeping
 * no state between calls. A pointer position becomes a time and a therapist. activateSlot then
 * asks unavailabilityReason, which runs scheduleBlockReason before it looks at overlapping
 * appointments, and maps the first reason found to a route. buildBackgrounds takes the other path:
 * working hours or shifts become minute windows, absences are cut out of them, and the rest
 * becomes boxes, joints, stripes and labels. The order of day.details matters to both paths,
 * because a therapist's index there is the index of their sub-column. Minute windows are half-open
 * throughout: the end minute no longer belongs to them.
 */
#include "ui/office/screens/calendar/views/slot_layer_rules.h"

#include "data/services/appointmentfinder/appointment_rules.h"

#include <algorithm>
#include <cmath>

namespace halvex::slotlayer {
namespace {

constexpr qint64 kMicrosPerMinute = 60'000'000;
// The joint code in buildOpenAreas writes the same 16 as a literal for its bite sizes and offsets,
// so the two have to change together.
constexpr double kRadius = 16;

// Folds a missing id to 0, as sameTherapist does, so a therapist without an id matches
// appointments whose therapist has none either. indexOf differs: there a missing id finds nothing.
qint64 idOf(const Therapist& t) { return t.id.value_or(0); }

std::optional<int> indexOf(const SlotDay& day, std::optional<qint64> therapistId) {
    if (!therapistId) return std::nullopt;
    for (std::size_t i = 0; i < day.details.size(); ++i)
        if (day.details[i].therapist.id == therapistId) return int(i);
    return std::nullopt;
}

// The result points into day.details, so it is valid only while that vector lives unchanged. Null
// means the therapist is not shown on this day.
const TherapistWithDetails* detailsOf(const SlotDay& day, const Therapist& therapist) {
    const auto i = indexOf(day, therapist.id);
    return i ? &day.details[std::size_t(*i)] : nullptr;
}

int minutes(const db::TimeOfDay& t) { return t.hour * 60 + t.minute; }

// Monday = 0 … Sunday = 6.
int weekdayIndex(const QDate& date) { return date.dayOfWeek() - 1; }

// A holiday takes the Sunday hours whatever its real weekday. Meetings do not go through this:
// inForceMeeting compares the real weekday, so a Tuesday meeting still counts on a Tuesday
// holiday.
int effectiveWeekday(const SlotDay& day) {
    const int w = weekdayIndex(day.date);
    return w == 6 || day.isHoliday ? 6 : w;
}

bool sameTherapist(const AppointmentWithDetails& a, qint64 therapistId) { return a.therapist.id.value_or(0) == therapistId; }

// A meeting recurs weekly and counts from its creation day on, that day included; earlier weeks do
// not show it.
bool inForceMeeting(const SlotDay& day, const TherapistMeeting& m) {
    return !m.deleted && m.weekday == weekdayIndex(day.date) && !beforeCreation(day.date, m.createdAt);
}

// An index outside the columns counts as not coloured, so callers may probe past either end.
bool neighborColoredAt(const std::vector<std::vector<MinuteWindow>>& open, int index, int minute) {
    if (index < 0 || index >= int(open.size())) return false;
    return std::any_of(open[std::size_t(index)].begin(), open[std::size_t(index)].end(),
                       [&](const MinuteWindow& w) { return w.startMin <= minute && minute < w.endMin; });
}

// Returns lo when hi is below lo, a case in which std::clamp would be undefined.
double clampD(double v, double lo, double hi) { return std::max(lo, std::min(v, hi)); }

}  // namespace

// The sort is stable, so entries with equal or missing ids keep their incoming order and the
// columns do not swap between rebuilds from the same input.
std::vector<TherapistWithDetails> sortedDetails(std::vector<TherapistWithDetails> details) {
    std::stable_sort(details.begin(), details.end(), [](const auto& a, const auto& b) {
        return a.therapist.id.value_or(0) < b.therapist.id.value_or(0);
    });
    return details;
}

Timestamp atMinute(const QDate& date, int minuteOfDay) {
    return Timestamp::localMidnight(date).addMicros(qint64(minuteOfDay) * kMicrosPerMinute);
}

// Seconds are dropped, and midnight at the end of a day gives 0, not 1440. Code that needs an end
// minute therefore adds the duration to the start minute.
int minuteOfDay(const Timestamp& t) {
    const QTime time = t.toLocal().time();
    return time.hour() * 60 + time.minute();
}

int cellMinuteAt(const SlotDay& day, double y) {
    const int step = std::max(1, day.slotLength);
    const double hpm = day.heightPerMinute > 0 ? day.heightPerMinute : 1;
    // With heightPerMinute 2, slotLength 15 and openingHour 7, y = 100 gives 100 / 2 / 15 = 3.33,
    // so cell 3 and minute 45 + 420 = 465, which is 07:45. The floor matters above the grid: y =
    // -1 lands in cell -1 (06:45), where truncation would give the 07:00 cell.
    return step * int(std::floor(y / hpm / step)) + day.openingHour * 60;
}

std::optional<Timestamp> timeAt(const SlotDay& day, double y) {
    const int m = cellMinuteAt(day, y);
    if (m < 0 || m >= 1440) return std::nullopt;
    return atMinute(day.date, m);
}

std::optional<Therapist> therapistAt(const SlotDay& day, double x) {
    const int n = int(day.details.size());
    if (n == 0) return std::nullopt;
    const double c = day.width / n;
    // x equal to the full width computes index n, which the clamp brings back to the last
    // therapist. A column without width yields the first one instead of dividing by zero.
    const int i = c > 0 ? std::clamp(int(std::floor(x / c)), 0, n - 1) : 0;
    return day.details[std::size_t(i)].therapist;
}

std::pair<double, double> backgroundColumnBounds(const SlotDay& day, std::optional<qint64> therapistId) {
    const auto i = indexOf(day, therapistId);
    if (!i) return {0, 0};
    const double c = day.width / double(day.details.size());
    // Both values are distances from the day's own edges, not x positions. At width 300 with three
    // therapists, index 1 gives (100, 100) and index 2 gives (200, 0); callers get the right x as
    // width minus the second value.
    return {*i * c, day.width - c * (*i + 1)};
}

std::pair<double, double> columnBounds(const SlotDay& day, std::optional<qint64> therapistId) {
    if (!indexOf(day, therapistId)) return {1, 1};
    auto [l, r] = backgroundColumnBounds(day, therapistId);
    return {l == 0 ? 1 : l, r == 0 ? 1 : r};
}

std::vector<AppointmentWithDetails> overlappingAppointments(const SlotDay& day, const Therapist& therapist,
                                                            const Timestamp& start, std::optional<int> d) {
    // The strict comparisons below let appointments touch: one from 10:00 to 10:30 does not
    // overlap a new start at 10:30. Deleted appointments never occupy time.
    const Timestamp end = start.addMicros(qint64(d.value_or(day.appointmentDurationMinutes)) * kMicrosPerMinute);
    std::vector<AppointmentWithDetails> out;
    for (const auto& a : day.appointments)
        if (sameTherapist(a, idOf(therapist)) && !a.appointment.deleted && a.appointment.start < end &&
            start < a.appointment.end)
            out.push_back(a);
    return out;
}

bool overlapsExistingAppointment(const SlotDay& day, const Therapist& therapist, const Timestamp& start,
                                 std::optional<int> d) {
    return !overlappingAppointments(day, therapist, start, d).empty();
}

// Hands parallelAllowedOver only the records that overlap the wanted span, so appointments
// elsewhere in the day have no say. Without an overlap it decides from an empty list.
bool allowsParallel(const SlotDay& day, const Therapist& therapist, const Timestamp& start, std::optional<int> d) {
    std::vector<Appointment> records;
    for (const auto& a : overlappingAppointments(day, therapist, start, d)) records.push_back(a.appointment);
    return parallelAllowedOver(records, therapist);
}

// Only what begins strictly after start limits the length; an appointment or meeting already
// running at start is ignored here. From 09:00 (540), an appointment at 10:00 sets the limit to
// 600, a meeting at 09:45 lowers it to 585, and the result is 45.
int maxCreateDurationMinutes(const SlotDay& day, const Therapist& therapist, const Timestamp& start) {
    int limit = 1440;
    const int s = minuteOfDay(start);
    for (const auto& a : day.appointments)
        if (sameTherapist(a, idOf(therapist)) && !a.appointment.deleted && a.appointment.start > start)
            limit = std::min(limit, minuteOfDay(a.appointment.start));
    if (const auto* details = detailsOf(day, therapist)) {
        for (const auto& m : details->meetings) {
            if (!inForceMeeting(day, m)) continue;
            const int mm = minutes(m.startTime);
            if (s < mm && mm < limit) limit = mm;
        }
    }
    return limit - s;
}

int createDurationMinutes(const SlotDay& day, const Therapist& therapist, const Timestamp& start, int pointerMinute) {
    const int s = minuteOfDay(start);
    const int max = maxCreateDurationMinutes(day, therapist, start);
    const int lo = day.appointmentDurationMinutes;
    // Adding the slot length takes the lower edge of the pointer's cell: start 540, pointer 585
    // and slot 15 give 60 minutes. The upper bound is raised to lo because std::clamp requires lo
    // <= hi; with only 20 minutes free and a default of 30 the result is 30.
    return std::clamp(pointerMinute + std::max(1, day.slotLength) - s, lo, std::max(max, lo));
}

bool beforeCreation(const QDate& day, const Timestamp& createdAt) { return day < createdAt.toLocal().date(); }

// The first matching check wins, so the order sets the priority: unknown therapist, no
// availability at all, absence, working time, and meetings last. Existing appointments are not
// looked at; unavailabilityReason adds them. An empty result means the schedule allows the span.
std::optional<QString> scheduleBlockReason(const SlotDay& day, const Therapist& therapist, const Timestamp& start,
                                           int d) {
    const TherapistWithDetails* details = detailsOf(day, therapist);
    if (!details) return kNoWorkingTime;
    if (therapistHasNoAvailabilityForMode(*details, day.mode)) return kNoWorkingHoursYet;
    const Timestamp end = start.addMicros(qint64(d) * kMicrosPerMinute);
    if (isTherapistAbsentDuring(*details, start, end)) return kAbsent;
    const int startMin = minuteOfDay(start);
    // Derived from the start because minuteOfDay(end) would be 0 for an appointment ending at
    // midnight; 23:30 plus 30 gives 1440 here and still compares correctly.
    const int endMin = startMin + d;
    // The whole span has to fit into one single period. If the hours are listed as 08:00–12:00 and
    // 12:00–16:00, a 30 minute appointment at 11:45 fits neither and is refused.
    const auto contains = [&](int s, int e) { return s <= startMin && endMin <= e; };
    if (day.mode == SchedulingMode::roster) {
        const auto periods = availabilityPeriodsForDate(*details, day.date, SchedulingMode::roster);
        const bool inside = std::any_of(periods.begin(), periods.end(),
                                        [&](const TimeRange& p) { return contains(minutes(p.start), minutes(p.end)); });
        // The holiday is named only if nobody planned a shift for the therapist that day; with
        // shifts that merely do not cover the span, the missing shift is the reason.
        if (!inside) return day.isHoliday && periods.empty() ? kHoliday : kNoShift;
    } else {
        const int weekday = day.isHoliday ? 6 : weekdayIndex(day.date);
        const auto hours = workingHoursForWeekday(*details, day.date, weekday);
        const bool inside = std::any_of(hours.begin(), hours.end(), [&](const TherapistWorkingHour& h) {
            return contains(minutes(h.startTime), minutes(h.endTime));
        });
        if (!inside) return day.isHoliday ? kHoliday : kNoWorkingTime;
    }
    // Reached only once the span lies inside working time, so a meeting outside the hours is
    // reported as the working time reason instead.
    for (const auto& m : details->meetings) {
        if (!inForceMeeting(day, m)) continue;
        if (startMin < minutes(m.endTime) && minutes(m.startTime) < endMin) {
            const QString title = m.title.trimmed();
            return title.isEmpty() ? kMeeting : title;
        }
    }
    return std::nullopt;
}

std::optional<QString> unavailabilityReason(const SlotDay& day, const Therapist& therapist, const Timestamp& start,
                                            std::optional<int> d, bool allowParallel) {
    const int length = d.value_or(day.appointmentDurationMinutes);
    if (auto reason = scheduleBlockReason(day, therapist, start, length)) return reason;
    // Parallel booking can lift only the overlap with other appointments. The schedule reasons
    // were returned above and stay in force whatever allowParallel says.
    if (allowParallel && allowsParallel(day, therapist, start, length)) return std::nullopt;
    if (overlapsExistingAppointment(day, therapist, start, length)) return kTaken;
    return std::nullopt;
}

bool isSoftReason(const QString& reason) {
    return reason == kNoWorkingTime || reason == kHoliday || reason == kNoShift;
}

// Meeting reasons are free titles, so they are recognised by exclusion. A new fixed reason has to
// be added here or to isSoftReason, otherwise it is routed as a meeting.
bool isMeetingReason(const QString& reason) {
    return !(reason == kNoWorkingHoursYet || reason == kAbsent || reason == kTaken || isSoftReason(reason));
}

QString slotRouteName(SlotRoute route) {
    switch (route) {
    case SlotRoute::none: return u"none"_qs;
    case SlotRoute::promptWorkingHours: return u"promptWorkingHours"_qs;
    case SlotRoute::blocked: return u"blocked"_qs;
    case SlotRoute::confirmMeeting: return u"confirmMeeting"_qs;
    case SlotRoute::chooser: return u"chooser"_qs;
    case SlotRoute::create: return u"create"_qs;
    case SlotRoute::confirmOutside: return u"confirmOutside"_qs;
    }
    // Reached only for a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new route is left out.
    return u"none"_qs;
}

SlotActivation activateSlot(const SlotDay& day, const Therapist& therapist, const Timestamp& start, int d,
                            bool showChooser) {
    // Without the chooser, parallel booking is never considered, so an occupied slot stays taken
    // and activating it does nothing.
    const bool allowParallel = showChooser && allowsParallel(day, therapist, start, d);
    const auto reason = unavailabilityReason(day, therapist, start, d, allowParallel);
    // An empty optional never equals a string, so a free slot falls through these comparisons.
    if (reason == kNoWorkingHoursYet) return {SlotRoute::promptWorkingHours, reason};
    if (reason == kAbsent) return {SlotRoute::blocked, reason};
    if (reason == kTaken) return {SlotRoute::none, reason};
    if (reason && isMeetingReason(*reason)) return {SlotRoute::confirmMeeting, reason};
    // What is left here is a soft reason or none. The chooser receives either and takes precedence
    // over both direct creation and the confirmation.
    if (showChooser) return {SlotRoute::chooser, reason};
    if (!reason) return {SlotRoute::create, std::nullopt};
    return {SlotRoute::confirmOutside, reason};
}

// Checks the target against the schedule, the therapist's other appointments and the patient's own
// bookings. The appointment keeps its length, counted in whole minutes. Any overlap in the target
// column is a conflict, as parallel booking is not consulted.
bool hasDragConflict(const SlotDay& day, const AppointmentWithDetails& appointment, const Timestamp& start,
                     const Therapist& therapist) {
    const qint64 lengthMicros = appointment.appointment.end.micros() - appointment.appointment.start.micros();
    const int d = int(lengthMicros / kMicrosPerMinute);
    if (scheduleBlockReason(day, therapist, start, d)) return true;
    const Timestamp end = start.addMicros(qint64(d) * kMicrosPerMinute);
    std::vector<Appointment> records;
    for (const auto& a : day.appointments) {
        // Collected before the skip below, so the patient check sees the whole day, the dragged
        // and deleted appointments included; it is given the dragged id separately.
        records.push_back(a.appointment);
        // Skipping the dragged appointment itself allows moving it by less than its own length,
        // where the new position overlaps the old one.
        if (a.appointment.id == appointment.appointment.id || a.appointment.deleted) continue;
        if (a.appointment.therapistId == idOf(therapist) && a.appointment.start < end && start < a.appointment.end)
            return true;
    }
    return patientDoubleBooking(records, end, appointment.appointment.patientId, start, appointment.appointment.id)
        .has_value();
}

// Intersects every pair and drops empty results, so windows that merely touch yield nothing.
// 480–720 and 840–1020 against 660–900 give 660–720 and 840–900. Overlapping inputs are not
// merged.
std::vector<MinuteWindow> intersectWindows(const std::vector<MinuteWindow>& w, const std::vector<MinuteWindow>& x) {
    std::vector<MinuteWindow> out;
    for (const auto& b : x)
        for (const auto& a : w) {
            const int s = std::max(a.startMin, b.startMin);
            const int e = std::min(a.endMin, b.endMin);
            if (e > s) out.push_back({s, e});
        }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.startMin < b.startMin; });
    return out;
}

// Each cut works on what the earlier cuts left. Taking 720–780 out of 480–1020 leaves 480–720 and
// 780–1020; a cut that covers a window entirely leaves neither piece.
std::vector<MinuteWindow> subtractWindows(std::vector<MinuteWindow> w, const std::vector<MinuteWindow>& x) {
    for (const auto& cut : x) {
        std::vector<MinuteWindow> next;
        for (const auto& a : w) {
            if (cut.endMin <= a.startMin || cut.startMin >= a.endMin) {
                next.push_back(a);
                continue;
            }
            if (cut.startMin > a.startMin) next.push_back({a.startMin, cut.startMin});
            if (cut.endMin < a.endMin) next.push_back({cut.endMin, a.endMin});
        }
        w = std::move(next);
    }
    return w;
}

// Absences are still contained here. buildAbsenceStripes relies on that to find the working time
// they cover, which openWindows has already removed.
std::vector<MinuteWindow> workingWindows(const SlotDay& day, const TherapistWithDetails& details) {
    std::vector<MinuteWindow> out;
    if (day.mode == SchedulingMode::roster) {
        for (const auto& p : availabilityPeriodsForDate(details, day.date, SchedulingMode::roster))
            out.push_back({minutes(p.start), minutes(p.end)});
    } else {
        for (const auto& h : workingHoursForWeekday(details, day.date, effectiveWeekday(day)))
            out.push_back({minutes(h.startTime), minutes(h.endTime)});
    }
    return out;
}

namespace {
std::vector<MinuteWindow> withoutReasons(const std::vector<MinuteWindowWithReason>& list) {
    std::vector<MinuteWindow> out;
    for (const auto& a : list) out.push_back({a.startMin, a.endMin});
    return out;
}
}  // namespace

// Meetings are not subtracted, so an open area continues through them; buildMeetings produces
// their boxes separately.
std::vector<MinuteWindow> openWindows(const SlotDay& day, const TherapistWithDetails& details) {
    auto open = subtractWindows(workingWindows(day, details), withoutReasons(absenceWindowsWithReasonOnDate(details, day.date)));
    std::stable_sort(open.begin(), open.end(), [](const auto& a, const auto& b) { return a.startMin < b.startMin; });
    return open;
}

// Looks up this day's therapists on the other date, so it assumes that day shows the same columns.
// The previous day touches this one with its last therapist, the next day with its first. Holidays
// and absences rule the minute out before hours or shifts are read.
bool crossDayColoredAt(const SlotDay& day, int dayOffset, bool useLast, int minute) {
    if (day.details.empty()) return false;
    const QDate other = day.date.addDays(dayOffset);
    if (day.holidayOn && day.holidayOn(other)) return false;
    const TherapistWithDetails& t = useLast ? day.details.back() : day.details.front();
    for (const auto& a : absenceWindowsOnDate(t, other))
        if (a.startMin <= minute && minute < a.endMin) return false;
    if (day.mode == SchedulingMode::roster) {
        for (const auto& p : availabilityPeriodsForDate(t, other, SchedulingMode::roster))
            if (minutes(p.start) <= minute && minute < minutes(p.end)) return true;
        return false;
    }
    for (const auto& h : workingHoursForWeekday(t, other, weekdayIndex(other)))
        if (minutes(h.startTime) <= minute && minute < minutes(h.endTime)) return true;
    return false;
}

std::vector<OpenArea> buildOpenAreas(const SlotDay& day, std::vector<InvertedCorner>* invertedCorners) {
    std::vector<OpenArea> out;
    const int n = int(day.details.size());
    if (n == 0) return out;
    std::vector<std::vector<MinuteWindow>> open;
    open.reserve(std::size_t(n));
    // All columns are computed before any is drawn, because each one also looks at the windows of
    // its right-hand neighbour.
    for (const auto& d : day.details) open.push_back(openWindows(day, d));

    const int dow = day.date.dayOfWeek();
    const bool firstDayOfWeek = dow == 1;
    // The last visible day is Sunday or Friday. At the outer edges of the week the corners are
    // squared as if a coloured neighbour were there.
    const bool lastDayOfWeek = day.showWeekends ? dow == 7 : dow == 5;
    const double base = day.openingHour * 60;

    for (int i = 0; i < n; ++i) {
        const Therapist& therapist = day.details[std::size_t(i)].therapist;
        const QColor color = QColor::fromRgba(therapist.getColor());
        const auto bounds = backgroundColumnBounds(day, therapist.id);
        const double L = bounds.first, R = bounds.second;
        const auto realLeft = [&](int m) {
            return i == 0 ? crossDayColoredAt(day, -1, true, m) : neighborColoredAt(open, i - 1, m);
        };
        const auto realRight = [&](int m) {
            return i == n - 1 ? crossDayColoredAt(day, 1, false, m) : neighborColoredAt(open, i + 1, m);
        };
        const bool leftEdge = i == 0 && firstDayOfWeek;
        const bool rightEdge = i == n - 1 && lastDayOfWeek;
        for (const auto& o : open[std::size_t(i)]) {
            const int s = o.startMin, e = o.endMin;
            // With openingHour 7 and heightPerMinute 2, a window from 08:00 to 12:00 starts at
            // (480 - 420) * 2 = 120 and is 480 high, limited to the space left below its top.
            const double u = clampD((s - base) * day.heightPerMinute, 0, day.height);
            const double h = clampD((e - s) * day.heightPerMinute, 0, day.height - u);
            if (h <= 0) continue;
            const auto& mine = open[std::size_t(i)];
            // E and F tell whether another window of the same therapist touches this one above or
            // below. The shared edge then stays square and gets no joints.
            const bool E = std::any_of(mine.begin(), mine.end(), [&](const MinuteWindow& w) { return &w != &o && w.endMin == s; });
            const bool F = std::any_of(mine.begin(), mine.end(), [&](const MinuteWindow& w) { return &w != &o && w.startMin == e; });
            const bool topLeftN = leftEdge || realLeft(s);
            // The end minute is exclusive, so the last coloured minute, e - 1, is the one to
            // compare with the neighbour.
            const bool bottomLeftN = leftEdge || realLeft(e - 1);
            const bool topRightN = rightEdge || realRight(s);
            const bool bottomRightN = rightEdge || realRight(e - 1);
            OpenArea area{.therapistId = idOf(therapist), .startMin = s, .endMin = e, .top = u, .height = h};
            area.corners = {.topLeft = E || topLeftN ? 0 : kRadius,
                            .topRight = E || topRightN ? 0 : kRadius,
                            .bottomLeft = F || bottomLeftN ? 0 : kRadius,
                            .bottomRight = F || bottomRightN ? 0 : kRadius};
            // A joined side reaches one pixel into the neighbour so that no gap shows between
            // them; the clamp keeps outer columns inside the day. With L and R both 100 at width
            // 300, an area joined on both sides runs from 99 to 201.
            const double leftInset = clampD(topLeftN || bottomLeftN ? L - 1 : L, 0, day.width);
            const double rightInset = clampD(topRightN || bottomRightN ? R - 1 : R, 0, day.width);
            area.left = leftInset;
            area.right = day.width - rightInset;
            area.color = withAlpha(color, 30);
            out.push_back(area);

            if (!invertedCorners) continue;
            // Places one joint of 16 px beside the area. Inside the day k widens and shifts the
            // boxes across the column border; at a day border k is 0. For a left bite above with u
            // = 120 and L = 100, biteTop is 104, the fill starts at (99, 106.5) and the cut at
            // (99.5, 106). That half pixel offset leaves a thin line of fill along the area and
            // the border.
            const auto add = [&](double biteTop, bool leftSide, bool biteIsAbove, bool sameDay, Corners cut) {
                const double k = sameDay ? 1 : 0;
                const double t = biteIsAbove ? biteTop + 2 : biteTop;
                InvertedCorner c;
                c.color = withAlpha(color, 30);
                c.fillWidth = 16 + k;
                c.cutWidth = 16 + 1.5 * k;
                c.fillTop = t + 0.5;
                c.cutTop = biteIsAbove ? t : t + 1;
                const double fillDistance = (leftSide ? L : R) - k;
                const double cutDistance = (leftSide ? L : R) - k / 2;
                c.fillLeft = leftSide ? fillDistance : day.width - fillDistance - c.fillWidth;
                c.cutLeft = leftSide ? cutDistance : day.width - cutDistance - c.cutWidth;
                c.cutCorners = cut;
                invertedCorners->push_back(c);
            };
            const Corners none{0, 0, 0, 0};
            // A joint is needed only where the neighbour continues past this area's edge. If this
            // area starts at 08:00 and the right neighbour at 07:00, minute 479 is coloured there
            // and a joint is added; if both start at 08:00 the top edge is straight and none is.
            // The rounded corner of the cut is the one pointing at the meeting point.
            if (!E && topRightN && realRight(s - 1))
                add(u - 16, false, true, i != n - 1, Corners{none.topLeft, 0, 0, kRadius});
            if (!E && topLeftN && realLeft(s - 1))
                add(u - 16, true, true, i != 0, Corners{0, 0, kRadius, 0});
            if (!F && bottomRightN && realRight(e))
                add(u + h, false, false, i != n - 1, Corners{0, kRadius, 0, 0});
            if (!F && bottomLeftN && realLeft(e))
                add(u + h, true, false, i != 0, Corners{kRadius, 0, 0, 0});
        }
    }
    return out;
}

std::vector<AbsenceStripe> buildAbsenceStripes(const SlotDay& day) {
    std::vector<AbsenceStripe> out;
    const double base = day.openingHour * 60;
    for (const auto& d : day.details) {
        const auto working = workingWindows(day, d);
        const QColor color = QColor::fromRgba(d.therapist.getColor());
        const auto [L, R] = backgroundColumnBounds(day, d.therapist.id);
        for (const auto& a : absenceWindowsWithReasonOnDate(d, day.date)) {
            // An absence is shown only where the therapist would have worked. One spanning a lunch
            // break therefore becomes two stripes, each with its own text.
            for (const auto& piece : intersectWindows(working, {MinuteWindow{a.startMin, a.endMin}})) {
                const double top = clampD((piece.startMin - base) * day.heightPerMinute, 0, day.height);
                const double h = clampD((piece.endMin - piece.startMin) * day.heightPerMinute, 0, day.height - top);
                if (h <= 0) continue;
                AbsenceStripe s{.therapistId = idOf(d.therapist), .left = L, .right = day.width - R, .top = top, .height = h};
                s.color = color;
                // At one pixel per minute a 20 minute piece has no text, a 30 minute piece one
                // line and a 45 minute piece two.
                if (h >= 28) {
                    s.text = a.reason.isEmpty() ? u"Abwesend"_qs : a.reason;
                    s.maxLines = h >= 44 ? 2 : 1;
                }
                out.push_back(s);
            }
        }
    }
    return out;
}

std::vector<MeetingBox> buildMeetings(const SlotDay& day) {
    std::vector<MeetingBox> out;
    // Shared by all therapists of the day, so a meeting listed for several of them gives a single
    // box. MeetingBox has no horizontal position for the same reason. Meetings without an id are
    // left out.
    std::vector<qint64> seen;
    const double base = day.openingHour * 60;
    for (const auto& d : day.details) {
        for (const auto& m : d.meetings) {
            if (!m.id || std::find(seen.begin(), seen.end(), *m.id) != seen.end()) continue;
            seen.push_back(*m.id);
            if (!inForceMeeting(day, m)) continue;
            const double top = (minutes(m.startTime) - base) * day.heightPerMinute;
            const double h = (minutes(m.endTime) - minutes(m.startTime)) * day.heightPerMinute;
            if (h <= 0) continue;
            const QString title = m.title.trimmed();
            out.push_back({.meetingId = *m.id, .top = top, .height = h, .title = title.isEmpty() ? kMeeting : title});
        }
    }
    return out;
}

QString therapistInitials(const Therapist& therapist) {
    const QString first = therapist.firstName.trimmed();
    const QString last = therapist.lastName.trimmed();
    // The full formatted name is the fallback only when both names are blank; with just one of
    // them the result is a single letter.
    if (first.isEmpty() && last.isEmpty()) return therapist.formattedName();
    QString out;
    if (!first.isEmpty()) out += first.at(0);
    if (!last.isEmpty()) out += last.at(0);
    return out.toUpper();
}

std::vector<TherapistLabel> buildTherapistLabels(const SlotDay& day) {
    std::vector<TherapistLabel> out;
    const int n = int(day.details.size());
    // A single therapist needs no label to tell the columns apart.
    if (n < 2) return out;
    const double hpm = day.heightPerMinute > 0 ? day.heightPerMinute : 1;
    const Timestamp bandStart = atMinute(day.date, day.openingHour * 60);
    // Converts the 16 px label band into whole minutes, rounded up: at 1.5 px per minute that is
    // 11, so 07:00 to 07:11. An appointment of the therapist reaching into it suppresses the
    // label.
    const Timestamp bandEnd = bandStart.addMicros(qint64(std::ceil(16 / hpm)) * kMicrosPerMinute);
    for (const auto& d : day.details) {
        const bool covered = std::any_of(day.appointments.begin(), day.appointments.end(), [&](const auto& a) {
            return sameTherapist(a, idOf(d.therapist)) && !a.appointment.deleted && a.appointment.start < bandEnd &&
                   a.appointment.end > bandStart;
        });
        if (covered) continue;
        const auto [L, R] = backgroundColumnBounds(day, d.therapist.id);
        // Up to three columns show the full name, four or more the initials. Trimming removes the
        // joining space when one name is missing.
        const QString text = n < 4 ? (d.therapist.firstName + u' ' + d.therapist.lastName).trimmed()
                                   : therapistInitials(d.therapist);
        out.push_back({.therapistId = idOf(d.therapist), .left = L, .right = day.width - R, .text = text,
                       .color = QColor::fromRgba(d.therapist.getColor())});
    }
    return out;
}

SlotBackgrounds buildBackgrounds(const SlotDay& day) {
    SlotBackgrounds out;
    if (day.details.empty()) return out;
    // The joints come out of the same pass as the areas, through the pointer; a caller passing
    // null gets the areas alone.
    out.areas = buildOpenAreas(day, &out.invertedCorners);
    out.stripes = buildAbsenceStripes(day);
    out.meetings = buildMeetings(day);
    out.labels = buildTherapistLabels(day);
    return out;
}

// A start at 09:00 with 45 minutes gives "09:00 – 09:45" and "45 Min." on the second line.
QString createGhostText(const Timestamp& start, int d) {
    const auto hhmm = [](const Timestamp& t) { return t.toLocal().time().toString(u"HH:mm"_qs); };
    return hhmm(start) + u" – "_qs + hhmm(start.addMicros(qint64(d) * kMicrosPerMinute)) + u'\n' +
           QString::number(d) + u" Min."_qs;
}

QColor withAlpha(QColor color, int n) {
    color.setAlpha(n);
    return color;
}

}  // namespace halvex::slotlayer
