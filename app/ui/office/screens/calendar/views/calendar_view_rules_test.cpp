/*
 * Tests the column ids, the horizontal placement of events and the German head texts. The
 * placement test works on the process-wide main store, so it fills that store first and empties it
 * at the end.
 */
#include "ui/office/screens/calendar/views/calendar_view_rules.h"

#include "core/clock.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

// Sets the therapist id in both the appointment and the therapist, since calendarColumnIdOf reads
// the latter. The id also serves as the title, by which the placement test finds its events.
TimelineEvent<AppointmentWithDetails> event(qint64 id, qint64 therapistId, const QDate& day, int hour, int minutes = 60) {
    AppointmentWithDetails d;
    d.appointment.id = id;
    d.appointment.therapistId = therapistId;
    d.therapist.id = therapistId;
    const Timestamp start = Timestamp::localFromParts(day, QTime(hour, 0));
    d.appointment.start = start;
    // The cast comes before the multiplication because 36 minutes or more in microseconds exceed a
    // 32-bit int; the default 60 give 3,600,000,000.
    d.appointment.end = start.addMicros(qint64(minutes) * 60'000'000);
    return {.day = start, .start = start, .end = d.appointment.end, .title = QString::number(id), .payload = d};
}

TEST(CalendarViewRules, ColumnsByTherapistIdAscending) {
    const QDate day(2025, 3, 4);
    // Therapist 7 appears twice and before 3, so the first expectation covers both sorting and
    // removing duplicates.
    const std::vector events = {event(1, 7, day, 9), event(2, 3, day, 10), event(3, 7, day, 11)};
    EXPECT_EQ(calendarColumnIdsFor({}, events), (std::vector<qint64>{3, 7}));
    // Given ids replace those of the events: neither 3 nor 7 appears.
    EXPECT_EQ(calendarColumnIdsFor({9, 2}, events), (std::vector<qint64>{2, 9}));
    EXPECT_TRUE(calendarColumnIdsFor({}, {}).empty());
}

TEST(CalendarViewRules, StorePlacesTherapistsLeftToRightById) {
    const QDate day(2025, 3, 4);
    AppointmentEventStore& store = mainEventStore();
    store.replaceAll({event(1, 7, day, 9), event(2, 3, day, 9), event(3, 7, day, 10)});
    // No view model is set, so the facade reads the main store filled above.
    CalendarTimelineStore facade;
    // The inset defaults to 1; with 0 the expected left edges are plain fractions of the width.
    facade.setEdgeInset(0);
    const TimelineColumnGeometry g{.width = 200, .height = 600, .startHour = 8, .endHour = 18, .heightPerMinute = 1};
    const auto leftOf = [](const QVariantList& placed) {
        std::map<QString, double> out;
        for (const QVariant& p : placed) out[p.toMap().value(u"title"_qs).toString()] = p.toMap().value(u"left"_qs).toDouble();
        return out;
    };
    // Without therapists: the columns of the day's appointments, therapist 3 on the left.
    auto left = leftOf(facade.positionedEvents(day, g));
    EXPECT_EQ(left[u"2"_qs], 0);
    EXPECT_EQ(left[u"1"_qs], 100);
    EXPECT_EQ(left[u"3"_qs], 100);
    // With therapists 9, 7 and 3: three columns in id order, whatever the order given.
    facade.setTherapistIds({qint64(9), qint64(7), qint64(3)});
    left = leftOf(facade.positionedEvents(day, g));
    EXPECT_DOUBLE_EQ(left[u"2"_qs], 0);
    // Therapist 9 has no event but still takes a third of the width, so therapist 7 moves from 100
    // to about 66.7.
    EXPECT_DOUBLE_EQ(left[u"1"_qs], 200.0 / 3);
    const QVariantMap first = facade.positionedEvents(day, g).first().toMap();
    EXPECT_TRUE(first.value(u"payload"_qs).canConvert<AppointmentWithDetails>());
    // The main store outlives this test, so its events are removed for whatever runs next.
    store.replaceAll({});
}

TEST(CalendarViewRules, HeadTexts) {
    CalendarViewRules rules;
    // German weekday abbreviations carry their dot.
    EXPECT_EQ(rules.weekdayLabel(QDateTime(QDate(2025, 3, 3), QTime(0, 0))), u"MO."_qs);
    EXPECT_EQ(rules.weekdayLabel(QDateTime(QDate(2025, 3, 9), QTime(0, 0))), u"SO."_qs);
    // Covers both trims: the outer blanks and the one before the line break disappear.
    EXPECT_EQ(rules.noteLabel(u"  Teambesprechung \n 13 Uhr "_qs), u"Teambesprechung …"_qs);
    EXPECT_TRUE(rules.noteHasMoreLines(u"a\nb"_qs));
    // Only trailing line breaks: one line.
    EXPECT_EQ(rules.noteLabel(u"Fortbildung\n\n"_qs), u"Fortbildung"_qs);
    EXPECT_FALSE(rules.noteHasMoreLines(u"Fortbildung\n\n"_qs));
    EXPECT_EQ(rules.pendingStatusTooltip(1),
              u"Es gibt 1 Termin, der in der Vergangenheit liegt und noch keinen Status hat. Klicke einfach auf den "
              "Kreis im Termin, um den Status direkt zu setzen."_qs);
    EXPECT_EQ(rules.pendingStatusTooltip(3),
              u"Es gibt 3 Termine, die in der Vergangenheit liegen und noch keinen Status haben. Klicke einfach auf "
              "den Kreis im Termin, um den Status direkt zu setzen."_qs);
}

}  // namespace
}  // namespace halvex
