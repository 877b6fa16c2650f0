// The calendar-wide values and the day lookups over an event store.
#include "ui/shared/views/event/calendar_globals.h"

#include "core/clock.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

Timestamp at(const QDate& d, int hour, int minute = 0) { return Timestamp::localFromParts(d, QTime(hour, minute)); }

// The therapist's id goes into both the appointment and the therapist record, because the lookups
// compare the one in the record.
AppointmentWithDetails appt(qint64 id, qint64 therapistId, Timestamp start, Timestamp end) {
    AppointmentWithDetails d;
    d.appointment.id = id, d.appointment.therapistId = therapistId;
    d.appointment.start = start, d.appointment.end = end;
    d.therapist.id = therapistId;
    d.patient.firstName = u"Anna"_qs, d.patient.lastName = u"Wagner"_qs;
    return d;
}

AppointmentEventStore::Event event(const AppointmentWithDetails& d) {
    // The lookups judge an appointment by its payload, so the payload has to carry the same times
    // as the event around it.
    return {.day = d.appointment.start, .start = d.appointment.start, .end = d.appointment.end,
            .title = d.patient.firstName + u' ' + d.patient.lastName, .description = {}, .payload = d};
}

TEST(CalendarGlobals, PastFloorGoesThreeMonthsBackByCalendarFields) {
    struct Case {
        QDate today, floor;
    };
    // Besides the month overflow, the January rows cross into the previous year: month 1 - 3
    // becomes October 2024.
    const std::vector<Case> cases = {
        {{2025, 5, 15}, {2025, 2, 15}}, {{2025, 5, 31}, {2025, 3, 3}}, {{2024, 5, 31}, {2024, 3, 2}},
        {{2025, 1, 10}, {2024, 10, 10}}, {{2025, 1, 1}, {2024, 10, 1}},
        // Both clock-change days of 2026, and a floor landing on one.
        {{2026, 3, 29}, {2025, 12, 29}}, {{2026, 10, 25}, {2026, 7, 25}}, {{2026, 6, 29}, {2026, 3, 29}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        // One minute before midnight, so a time of day carried over into the floor would show.
        ScopedFixedClock clock(at(c.today, 23, 59));
        EXPECT_EQ(calendarPastFloor(), Timestamp::localMidnight(c.floor));
    }
}

TEST(CalendarGlobals, BusySetsAreNewSetsThatAlwaysNotify) {
    int heard = 0;
    auto sub = statusBusyAppointmentIds().addListener(nullptr, [&] { ++heard; });
    markStatusBusy({4, 5});
    // 4 is already busy and the set stays the same, yet listeners hear it, which makes two
    // notifications.
    markStatusBusy({4});
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(statusBusyAppointmentIds().value(), (QSet<qint64>{4, 5}));
    // 9 was never in the set, and the third notification comes all the same.
    unmarkStatusBusy({9});
    EXPECT_EQ(heard, 3);
    // The set is shared by the whole process, so this also leaves it empty for later tests.
    unmarkStatusBusy({4, 5});
    EXPECT_TRUE(statusBusyAppointmentIds().value().isEmpty());

    // Plain values notify on a different value only; the grab offset tells nobody.
    int dragging = 0;
    auto dragSub = isDraggingAppointment().addListener(nullptr, [&] { ++dragging; });
    // The flag starts as false, so this call is silent, as is the second true below. Only the two
    // real changes are heard.
    isDraggingAppointment().set(false);
    isDraggingAppointment().set(true);
    isDraggingAppointment().set(true);
    isDraggingAppointment().set(false);
    EXPECT_EQ(dragging, 2);
    // Pointer minus corner: 112 - 100 and 55 - 40.
    EXPECT_EQ(recordAppointmentGrabOffset({100, 40}, {112, 55}), QPointF(12, 15));
    EXPECT_EQ(appointmentDragGrabOffset(), QPointF(12, 15));

    QStringList labels;
    for (const auto& [mode, label] : viewOptions()) labels << label;
    EXPECT_EQ(labels, (QStringList{u"Tag"_qs, u"Woche"_qs, u"9 Wochen"_qs}));
}

TEST(CalendarGlobals, DayLookupsSeeAllTherapistsAndPastPlannedOnly) {
    const QDate day(2026, 10, 25);  // the autumn clock change
    // Noon is exactly when appointment 2 ends, which puts that one on the boundary of being past.
    ScopedFixedClock clock(at(day, 12));
    AppointmentEventStore store;
    auto blocker = appt(1, 1, at(day, 8), at(day, 9));
    blocker.appointment.blocker = true;
    auto endsNow = appt(2, 1, at(day, 11), at(day, 12));
    auto later = appt(3, 2, at(day, 13), at(day, 14));
    auto completed = appt(4, 2, at(day, 9), at(day, 10));
    completed.appointment.status = u"completed"_qs;
    store.replaceAll({event(blocker), event(endsNow), event(later), event(completed)});
    // This filter rejects every event, so a lookup that respected it would find nothing.
    store.setFilter([](const AppointmentEventStore::Event&) { return false; });

    std::vector<qint64> ids;
    for (const auto& d : appointmentsOnDay(day, store)) ids.push_back(*d.appointment.id);
    // Stored as 1, 2, 3, 4 but returned by their starts at 8:00, 9:00, 11:00 and 13:00.
    EXPECT_EQ(ids, (std::vector<qint64>{1, 4, 2, 3}));  // unfiltered, by start
    // Only a blocker, one ending exactly now and one ending later are planned: none counts.
    EXPECT_FALSE(hasPlannedAppointmentsForDay(day, store));
    // One minute on, 12:00 lies before now and appointment 2 counts, while the blocker still does
    // not.
    clock.set(at(day, 12, 1));
    EXPECT_TRUE(hasPlannedAppointmentsForDay(day, store));
    EXPECT_EQ(plannedPastAppointmentsCountForDay(day, {1, 2}, store), 1);
    // Therapist 2 has one completed appointment and one still to come, neither of which is planned
    // and past.
    EXPECT_EQ(plannedPastAppointmentsCountForDay(day, {2}, store), 0);
    EXPECT_EQ(plannedPastAppointmentsCountForDay(day, {}, store), 0);
}

TEST(CalendarGlobals, ResizeNeighboursOfTheSameTherapistSkippingOverlaps) {
    const QDate day(2026, 3, 29);  // the spring clock change
    AppointmentEventStore store;
    const auto a = appt(1, 1, at(day, 10), at(day, 11));
    auto deleted = appt(7, 1, at(day, 9, 45), at(day, 9, 55));
    deleted.appointment.deleted = true;
    // Touching counts as neighbouring: 3 ends at 10:00, just as this appointment starts, and is
    // nearer than 2, which ends at 9:00; 5 starts at 11:00, just as it ends. 4 overlaps and is
    // neither, 6 and 8 belong to another therapist, and the deleted one is passed over.
    store.replaceAll({event(a), event(appt(2, 1, at(day, 8), at(day, 9))), event(appt(3, 1, at(day, 9, 30), at(day, 10))),
                      event(appt(4, 1, at(day, 10, 30), at(day, 11, 30))), event(appt(5, 1, at(day, 11), at(day, 12))),
                      event(appt(6, 2, at(day, 9, 50), at(day, 10))), event(appt(8, 2, at(day, 11, 5), at(day, 12))),
                      event(deleted)});
    const ResizeNeighbors n = resizeNeighborsFor(a, store);
    EXPECT_EQ(n.previousEnd, at(day, 10));
    EXPECT_EQ(n.nextStart, at(day, 11));

    // With nothing but the appointment itself in the store both limits stay empty, so it never
    // becomes its own neighbour.
    AppointmentEventStore alone;
    alone.replaceAll({event(a)});
    const ResizeNeighbors none = resizeNeighborsFor(a, alone);
    EXPECT_FALSE(none.previousEnd);
    EXPECT_FALSE(none.nextStart);
}

}  // namespace
}  // namespace halvex
