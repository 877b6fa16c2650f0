/*
 * Turns appointments, therapists and meetings into the columns, bands and visible hours of one
 * day's plan, with times as minutes since midnight. buildDayPlanPdfData builds the columns and the
 * meetings first, because the time window is measured from both. Appointments are filtered and
 * sorted once, then each column picks out its own; the lane assignment relies on that start order.
 * Absences are cut out of the working time and also kept as labelled pieces inside it.
 */
#include "data/services/day_plan_pdf/day_plan_data.h"

#include "data/services/appointmentfinder/scheduling_utils.h"
#include "utils/date_time_formatting.h"

#include <QSet>

#include <algorithm>

namespace halvex {

using namespace day_plan_detail;

namespace {

int minuteOf(const db::TimeOfDay& t) { return t.hour * 60 + t.minute; }
int minuteOf(const QTime& t) { return t.hour() * 60 + t.minute(); }

void sortByStart(std::vector<DayPlanSpan>& spans) {
    std::stable_sort(spans.begin(), spans.end(), [](const DayPlanSpan& a, const DayPlanSpan& b) { return a.start < b.start; });
}

DayPlanColumn columnFor(const TherapistWithDetails& t, const std::vector<const AppointmentWithDetails*>& appointments,
                        const QDate& date, const Timestamp& createdAt, SchedulingMode mode) {
    DayPlanColumn column;
    std::vector<DayPlanSpan> working;
    for (const TimeRange& p : availabilityPeriodsForDate(t, date, mode)) working.push_back({minuteOf(p.start), minuteOf(p.end)});
    const std::vector<MinuteWindowWithReason> absences = absenceWindowsWithReasonOnDate(t, date);
    std::vector<DayPlanSpan> absent;
    for (const auto& a : absences) absent.push_back({a.startMin, a.endMin});
    // Work from 480 to 960 with an absence from 720 to 780 leaves 480–720 and 780–960. The loop
    // below keeps just the part of an absence that falls inside working time, so one from 1080 to
    // 1140 would add nothing here.
    column.workSpans = subtractSpans(working, absent);
    sortByStart(column.workSpans);
    for (const auto& a : absences) {
        const QString reason = a.reason.trimmed();
        for (const DayPlanSpan& piece : intersectSpans(working, {a.startMin, a.endMin}))
            column.absences.push_back({piece, reason.isEmpty() ? u"Abwesend"_qs : reason});
    }
    column.colorArgb = t.therapist.getColor();
    column.darkColorArgb = t.therapist.accentColor();
    column.name = t.therapist.formattedName();
    column.shortName = shortTherapistName(t.therapist);
    std::vector<DayPlanEntry> entries;
    for (const AppointmentWithDetails* a : appointments) entries.push_back(entryFor(*a, createdAt));
    // The entries are still in the start order of `appointments`, which withLanes needs.
    column.entries = withLanes(std::move(entries));
    return column;
}

}  // namespace

int DayPlanPdfData::appointmentCount() const {
    int n = 0;
    for (const DayPlanColumn& c : columns)
        for (const DayPlanEntry& e : c.entries)
            if (e.kind == DayPlanEntryKind::appointment) ++n;
    return n;
}

namespace day_plan_detail {

DayPlanEntry entryFor(const AppointmentWithDetails& details, const Timestamp& createdAt) {
    const Appointment& a = details.appointment;
    DayPlanEntry e;
    QStringList treatments;
    for (const Treatment& t : details.treatments) {
        const QString name = t.name.trimmed();
        if (!name.isEmpty()) treatments << name;
    }
    const QString note = a.note.value_or(QString()).trimmed();
    const Timestamp start = a.start.toLocal();
    const Timestamp end = a.end.toLocal();
    e.span.start = minuteOf(start.time());
    // An end on another date is cut at midnight. Without this, 23:00 to 00:30 would give 1380–30,
    // an empty span that the time window ignores; timeText below still shows the real end.
    e.span.end = end.date() == start.date() ? minuteOf(end.time()) : 1440;
    e.title = details.patient.formattedName();
    const QString first = details.patient.firstName.trimmed();
    const QString last = details.patient.lastName.trimmed();
    e.shortTitle = first.isEmpty() ? last : first.left(1) + u". "_qs + last;
    // A blocker replaces the patient names set above with its note or a fixed text, and leaves
    // treatments and status label empty.
    if (a.blocker) {
        e.kind = DayPlanEntryKind::blocker;
        e.title = note.isEmpty() ? u"Freier Termin"_qs : u"Freier Termin · "_qs + note;
        e.shortTitle = note.isEmpty() ? u"Frei"_qs : note;
    } else {
        e.kind = DayPlanEntryKind::appointment;
        e.treatments = treatments.join(u", "_qs);
        e.statusLabel = a.displayStatusLabel();
    }
    e.timeText = DateTimeFormatting::formattedTime(start.toQDateTime()) + u" – "_qs +
                 DateTimeFormatting::formattedTime(end.toQDateTime());
    e.room = details.room ? details.room->name.trimmed() : QString();
    // Compares the full timestamps rather than the span, so the cut at midnight has no effect
    // here.
    e.isPast = a.end < createdAt;
    e.homeVisit = a.homeVisit;
    return e;
}

// Groups overlapping tiles into clusters and gives each tile of a cluster its own lane. The input
// must be in start order. 540–660, 570–600 and 600–630 become lanes 0, 1 and 2 of 3: the last two
// only touch, but the first overlaps both and holds the cluster together.
std::vector<DayPlanEntry> withLanes(std::vector<DayPlanEntry> entries) {
    if (entries.size() < 2) return entries;
    std::size_t first = 0;
    int greatestEnd = entries[0].span.end;
    auto close = [&](std::size_t from, std::size_t to) {
        const int k = int(to - from);
        // A tile that overlaps nothing keeps the defaults, lane 0 of 1.
        if (k < 2) return;
        for (std::size_t i = from; i < to; ++i) {
            entries[i].lane = int(i - from);
            entries[i].laneCount = k;
        }
    };
    for (std::size_t i = 1; i < entries.size(); ++i) {
        // Compares with the latest end of the whole cluster, not with the previous tile, so a long
        // tile keeps its cluster open past shorter ones. A start exactly at that end begins a new
        // cluster.
        if (entries[i].span.start >= greatestEnd) {
            close(first, i);
            first = i;
            greatestEnd = entries[i].span.end;
        } else {
            greatestEnd = std::max(greatestEnd, entries[i].span.end);
        }
    }
    // No later tile closes the last cluster, so it is closed here.
    close(first, entries.size());
    return entries;
}

QString shortTherapistName(const Therapist& t) {
    const QString first = t.firstName.trimmed();
    const QString last = t.lastName.trimmed();
    if (first.isEmpty()) return last;
    if (last.isEmpty()) return first;
    return first.left(1) + u". "_qs + last;
}

// Clips each span to `with`. Spans that lie apart or only touch give an empty piece, which is
// dropped.
std::vector<DayPlanSpan> intersectSpans(const std::vector<DayPlanSpan>& spans, const DayPlanSpan& with) {
    std::vector<DayPlanSpan> out;
    for (const DayPlanSpan& s : spans) {
        const DayPlanSpan piece{std::max(s.start, with.start), std::min(s.end, with.end)};
        if (!piece.isEmpty()) out.push_back(piece);
    }
    return out;
}

// Applies each removal to what the earlier ones left, so removals may overlap one another. A
// removal in the middle of a span splits it in two, one over an edge shortens it, and one that
// covers it leaves nothing.
std::vector<DayPlanSpan> subtractSpans(std::vector<DayPlanSpan> spans, const std::vector<DayPlanSpan>& removals) {
    for (const DayPlanSpan& r : removals) {
        std::vector<DayPlanSpan> next;
        for (const DayPlanSpan& s : spans) {
            if (s.start >= r.end || s.end <= r.start) {
                next.push_back(s);
                continue;
            }
            if (s.start < r.start) next.push_back({s.start, r.start});
            if (s.end > r.end) next.push_back({r.end, s.end});
        }
        spans = std::move(next);
    }
    return spans;
}

}  // namespace day_plan_detail

// Here `date` decides working time and absences only. Appointments are not compared with it, so
// the caller has to pass those of the day. An appointment whose therapist is not in the list
// appears in no column.
std::vector<DayPlanColumn> buildDayPlanColumns(const std::vector<AppointmentWithDetails>& appointments, const QDate& date,
                                               const Timestamp& createdAt, SchedulingMode mode,
                                               const std::vector<TherapistWithDetails>& therapists) {
    // These pointers refer into `appointments` and are used only during this call; the returned
    // columns hold no pointers to it.
    std::vector<const AppointmentWithDetails*> kept;
    for (const AppointmentWithDetails& a : appointments)
        if (!a.appointment.deleted && !a.appointment.wasCanceled()) kept.push_back(&a);
    std::stable_sort(kept.begin(), kept.end(), [](const AppointmentWithDetails* a, const AppointmentWithDetails* b) {
        return a->appointment.start < b->appointment.start;
    });
    std::vector<DayPlanColumn> columns;
    for (const TherapistWithDetails& t : therapists) {
        std::vector<const AppointmentWithDetails*> own;
        // A therapist without an id still gets a column, but no entries.
        for (const AppointmentWithDetails* a : kept)
            if (t.therapist.id && a->appointment.therapistId == *t.therapist.id) own.push_back(a);
        columns.push_back(columnFor(t, own, date, createdAt, mode));
    }
    return columns;
}

std::vector<DayPlanLabeledSpan> buildDayPlanMeetings(const QDate& date, const std::vector<TherapistWithDetails>& therapists) {
    // Qt numbers Monday as 1 while meetings count from 0, so a Wednesday becomes 2.
    const int weekday = date.dayOfWeek() - 1;
    QSet<qint64> taken;
    std::vector<DayPlanLabeledSpan> out;
    for (const TherapistWithDetails& t : therapists)
        for (const TherapistMeeting& m : t.meetings) {
            // Several therapists can carry the same meeting, so its id decides whether it is
            // already in the list. A meeting without an id cannot be matched and is left out.
            if (m.deleted || !m.id || taken.contains(*m.id)) continue;
            if (m.weekday != weekday) continue;
            // A meeting shows from its local creation day on, that day included.
            if (m.createdAt.toLocal().date() > date) continue;
            const DayPlanSpan span{minuteOf(m.startTime), minuteOf(m.endTime)};
            if (span.isEmpty()) continue;
            taken.insert(*m.id);
            const QString title = m.title.trimmed();
            out.push_back({span, title.isEmpty() ? u"Meeting"_qs : title});
        }
    std::stable_sort(out.begin(), out.end(),
                     [](const DayPlanLabeledSpan& a, const DayPlanLabeledSpan& b) { return a.span.start < b.span.start; });
    return out;
}

std::pair<int, int> dayPlanTimeWindow(const std::vector<DayPlanColumn>& columns,
                                      const std::vector<DayPlanLabeledSpan>& meetings) {
    // Both start values lie outside the day, so the first non-empty span replaces them; `hi` is
    // still negative below only if there was none.
    int lo = 1441;
    int hi = -1;
    auto take = [&](const DayPlanSpan& s) {
        if (s.isEmpty()) return;
        lo = std::min(lo, s.start);
        hi = std::max(hi, s.end);
    };
    for (const DayPlanColumn& c : columns) {
        for (const DayPlanEntry& e : c.entries) take(e.span);
        for (const DayPlanSpan& s : c.workSpans) take(s);
        for (const DayPlanLabeledSpan& s : c.absences) take(s.span);
    }
    for (const DayPlanLabeledSpan& m : meetings) take(m.span);
    if (hi < 0) return {480, 1080};
    // Rounds outward to whole hours: 455–1105 becomes 420–1140.
    int start = lo / 60 * 60;
    int end = (hi + 59) / 60 * 60;
    // A short window is widened to 240 minutes and kept inside the day. 600–660 lacks three hours:
    // the start moves back one hour to 540 and the end becomes 780. For 1380–1440 the start first
    // moves to 1320, the end is capped at 1440, and the start is then pulled back to 1200.
    if (end - start < 240) {
        const int missingHours = (240 - (end - start) + 59) / 60;
        start -= missingHours / 2 * 60;
        end = std::min(std::max(start, 0) + 240, 1440);
        start = std::max(end - 240, 0);
    }
    return {start, end};
}

DayPlanPdfData buildDayPlanPdfData(const std::vector<AppointmentWithDetails>& appointments, const Timestamp& createdAt,
                                   const QDate& date, std::optional<QByteArray> logoBytes, const Office& office,
                                   SchedulingMode mode, const std::vector<TherapistWithDetails>& therapists) {
    DayPlanPdfData data{.office = office, .logoBytes = std::move(logoBytes), .date = date, .createdAt = createdAt};
    data.columns = buildDayPlanColumns(appointments, date, createdAt, mode, therapists);
    data.meetings = buildDayPlanMeetings(date, therapists);
    std::tie(data.windowStart, data.windowEnd) = dayPlanTimeWindow(data.columns, data.meetings);
    return data;
}

}  // namespace halvex
