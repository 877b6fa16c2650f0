/*
 * Holds the calendar's shared state and answers questions about a day from an event store. Each
 * state accessor hands out a reference to a function-local static, so all callers share one
 * instance and no initialisation order between source files matters. The day lookups read the
 * store unfiltered and skip events without a payload, and whatever depends on the present takes it
 * from Clock, which a test can fix.
 */
#include "ui/shared/views/event/calendar_globals.h"

#include "core/clock.h"

namespace halvex {

ValueNotifier<QSet<qint64>, true>& statusBusyAppointmentIds() {
    static ValueNotifier<QSet<qint64>, true> v;
    return v;
}
ValueNotifier<QSet<qint64>, true>& billedPrescriptionIds() {
    static ValueNotifier<QSet<qint64>, true> v;
    return v;
}
ValueNotifier<bool>& isDraggingAppointment() {
    static ValueNotifier<bool> v(false);
    return v;
}
QPointF& appointmentDragGrabOffset() {
    static QPointF v;
    return v;
}
ValueNotifier<std::optional<QDate>>& bulkStatusHintDay() {
    static ValueNotifier<std::optional<QDate>> v;
    return v;
}
ValueNotifier<std::optional<ParallelHoverSlot>>& parallelHoverSlot() {
    static ValueNotifier<std::optional<ParallelHoverSlot>> v;
    return v;
}
ValueNotifier<bool>& parallelCreateModifierHeld() {
    static ValueNotifier<bool> v(false);
    return v;
}

const std::vector<std::pair<CalendarViewMode, QString>>& viewOptions() {
    static const std::vector<std::pair<CalendarViewMode, QString>> options = {
        {CalendarViewMode::day, u"Tag"_qs}, {CalendarViewMode::week, u"Woche"_qs}, {CalendarViewMode::weeks, u"9 Wochen"_qs}};
    return options;
}

QString viewOptionLabel(CalendarViewMode mode) {
    for (const auto& [m, label] : viewOptions())
        if (m == mode) return label;
    // A mode missing from the list gets an empty label.
    return {};
}

void markStatusBusy(const std::vector<qint64>& appointmentIds) {
    // The ids go into a copy that is set once, so listeners hear one change for the whole batch
    // and never see it half done.
    QSet<qint64> next = statusBusyAppointmentIds().value();
    for (qint64 id : appointmentIds) next.insert(id);
    statusBusyAppointmentIds().set(std::move(next));
}

void unmarkStatusBusy(const std::vector<qint64>& appointmentIds) {
    QSet<qint64> next = statusBusyAppointmentIds().value();
    // Ids are not counted: one marked twice is free after a single removal. Removing an absent id
    // changes nothing in the set.
    for (qint64 id : appointmentIds) next.remove(id);
    statusBusyAppointmentIds().set(std::move(next));
}

QPointF recordAppointmentGrabOffset(const QPointF& tileTopLeft, const QPointF& pointer) {
    appointmentDragGrabOffset() = pointer - tileTopLeft;
    return appointmentDragGrabOffset();
}

Timestamp calendarPastFloor() {
    const QDate today = Clock::now().date();
    // Month minus three by fields; a day beyond the month's length rolls over into the next month.
    int year = today.year(), month = today.month() - 3;
    // January gives 1 - 3 = -2, which becomes October of the year before.
    if (month <= 0) month += 12, --year;
    const QDate first(year, month, 1);
    // Counting on from the first avoids an invalid date: for 31 May 2025, 1 February plus 30 days
    // is 3 March, whereas QDate(2025, 2, 31) would be invalid.
    return Timestamp::localMidnight(first.addDays(today.day() - 1));
}

std::vector<AppointmentWithDetails> appointmentsOnDay(const QDate& day, const AppointmentEventStore& store) {
    std::vector<AppointmentWithDetails> out;
    // Nothing but a missing payload is dropped here; blockers stay in, and callers check the
    // deleted flag themselves.
    for (const auto& e : store.eventsOnDay(day, false))
        if (e.payload) out.push_back(*e.payload);
    return out;
}

namespace {

template <typename F>
int countPlannedPast(const QDate& day, const AppointmentEventStore& store, F therapistCounts) {
    // Read once, so that every appointment of the day is measured against the same instant.
    const Timestamp now = Clock::now();
    int n = 0;
    for (const auto& e : store.eventsOnDay(day, false)) {
        if (!e.payload) continue;
        const Appointment& a = e.payload->appointment;
        if (a.deleted || a.blocker || !therapistCounts(*e.payload)) continue;
        if (a.end < now && a.appointmentStatus() == AppointmentStatus::planned) ++n;
    }
    return n;
}

}  // namespace

bool hasPlannedAppointmentsForDay(const QDate& day, const AppointmentEventStore& store) {
    return countPlannedPast(day, store, [](const AppointmentWithDetails&) { return true; }) > 0;
}

int plannedPastAppointmentsCountForDay(const QDate& day, const QSet<qint64>& therapistIds,
                                       const AppointmentEventStore& store) {
    if (therapistIds.isEmpty()) return 0;
    return countPlannedPast(day, store, [&](const AppointmentWithDetails& d) {
        // An appointment without a therapist matches no set; the first test also guards the
        // dereference.
        return d.therapist.id && therapistIds.contains(*d.therapist.id);
    });
}

ResizeNeighbors resizeNeighborsFor(const AppointmentWithDetails& appointment, const AppointmentEventStore& store) {
    const Appointment& a = appointment.appointment;
    ResizeNeighbors out;
    for (const auto& e : store.eventsOnDay(a.start, false)) {
        if (!e.payload) continue;
        const Appointment& c = e.payload->appointment;
        if (c.deleted || c.id == a.id || e.payload->therapist.id != appointment.therapist.id) continue;
        // An appointment ending after this one starts either follows or overlaps, and only one
        // starting at or after this end counts as next. For 10:00 to 11:00, one from 10:30 to
        // 11:30 is ignored, one starting at 11:00 is next, and one ending at exactly 10:00 falls
        // to the other branch as previous. Keeping the nearest on each side makes the result
        // independent of the store's order.
        if (c.end > a.start) {
            if (c.start >= a.end && (!out.nextStart || c.start < *out.nextStart)) out.nextStart = c.start;
        } else if (!out.previousEnd || c.end > *out.previousEnd) {
            out.previousEnd = c.end;
        }
    }
    return out;
}

}  // namespace halvex
