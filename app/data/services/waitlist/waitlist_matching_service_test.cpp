// Waitlist matching over lists passed in, at a fixed local time, and the live matched-id stream.
#include "data/services/waitlist/waitlist_matching_service.h"

#include "core/clock.h"
#include "data/services/holiday/holiday_service.h"
#include "test_support/test_util.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

// Minute 1000 of the day, 20 minutes before the default working day ends. The default 30 minutes
// therefore never fit today, which pushes many expectations below to the next day.
const QDateTime kNow(QDate(2026, 12, 16), QTime(16, 40));  // a Wednesday

// Works on all seven weekdays, so weekend and holiday results depend on the patient's text and the
// calendar alone. The active flag is left at its default, which the tests rely on being true.
TherapistWithDetails therapist(qint64 id, std::optional<QString> gender = std::nullopt, int untilHour = 17) {
    TherapistWithDetails t;
    t.therapist.id = id;
    t.therapist.firstName = u"T"_qs + QString::number(id);
    t.therapist.gender = std::move(gender);
    for (int weekday = 0; weekday < 7; ++weekday) {
        TherapistWorkingHour h;
        h.therapistId = id, h.weekday = weekday, h.startTime = {8, 0}, h.endTime = {untilHour, 0};
        t.workingHours.push_back(h);
    }
    return t;
}

// Texts the stand-in parser knows: "alle" every day 08–18, "sa" Saturdays only, "do"/"fr" Thursdays/Fridays.
ParsedAvailability parse(const QString& text) {
    // An unknown text leaves the map empty, and the service treats that as no match.
    ParsedAvailability out;
    auto day = [&](int weekday) { out[weekday] = {TimeRange{{8, 0}, {18, 0}}}; };
    if (text == u"alle")
        for (int d = 0; d < 7; ++d) day(d);
    // Weekdays count from Monday = 0, so Saturday is 5, Thursday 3 and Friday 4.
    if (text == u"sa") day(5);
    if (text == u"do") day(3);
    if (text == u"fr") day(4);
    return out;
}

// Created at kNow, so a test that moves the clock far has to move createdAt as well. Patient 10 is
// the one listed in Fixture.
WaitlistEntry entry(qint64 id, QString text, std::optional<qint64> minutes = std::nullopt, qint64 days = 14) {
    WaitlistEntry e;
    e.id = id, e.patientId = 10, e.officeId = 7, e.availabilityText = std::move(text);
    e.appointmentMinutes = minutes, e.durationDays = days;
    e.createdAt = Timestamp::fromQDateTime(kNow);
    return e;
}

// The default patient 99 is not the waiting one, so a booking normally belongs to somebody else.
AppointmentWithDetails booked(qint64 therapistId, const QDateTime& start, int minutes, QString status = u"planned"_qs,
                              qint64 patientId = 99) {
    AppointmentWithDetails d;
    d.appointment.therapistId = therapistId, d.appointment.patientId = patientId,
    d.appointment.status = std::move(status);
    d.appointment.start = Timestamp::fromQDateTime(start);
    d.appointment.end = Timestamp::fromQDateTime(start.addSecs(minutes * 60));
    return d;
}

struct Fixture {
    // Declared first, so the clock is fixed before the other members are built and is released
    // after them.
    ScopedFixedClock clock{Timestamp::fromQDateTime(kNow)};
    HolidayServiceImpl holidays;
    // The sources are empty functions, so only match and firstMatch can be used with this service;
    // calling an empty std::function throws. holidays stands above because the service keeps a
    // reference to it.
    WaitlistMatchingService service{{}, parse, holidays};
    std::vector<TherapistWithDetails> therapists{therapist(1)};
    std::vector<AppointmentWithDetails> appointments;
    std::optional<Office> office = Office{.id = 7, .zip = u"20095"_qs};
    std::vector<PatientWithDetails> patients{PatientWithDetails{.patient = Patient{.id = 10}}};

    std::optional<WaitlistMatch> first(const WaitlistEntry& e, QDateTime now = kNow) {
        return service.firstMatch(e, therapists, appointments, office, patients, now);
    }
};

TEST(WaitlistMatching, TodayStartsAtTheCurrentMinuteAndTheValidityBoundsTheScan) {
    Fixture f;
    // Created today, valid one day: only today is scanned; 16:40–17:00 holds 20 minutes, not 30.
    EXPECT_EQ(f.first(entry(1, u"alle"_qs, 20, 1)),
              (WaitlistMatch{1, QDateTime(QDate(2026, 12, 16), QTime(16, 40)), 20}));
    // One minute range, two answers: 1020 - 1000 = 20 minutes are left today, and the one-day
    // validity rules out tomorrow.
    EXPECT_FALSE(f.first(entry(2, u"alle"_qs, 30, 1)));
    // Valid longer: tomorrow 08:00 with the default 30 minutes.
    EXPECT_EQ(f.first(entry(3, u"alle"_qs)), (WaitlistMatch{1, QDateTime(QDate(2026, 12, 17), QTime(8, 0)), 30}));
    // Expired before today: never.
    WaitlistEntry old = entry(4, u"alle"_qs);
    // Fourteen days from 1 November end long before 16 December.
    old.createdAt = Timestamp::localMidnight(QDate(2026, 11, 1));
    EXPECT_FALSE(f.first(old));
    EXPECT_FALSE(f.first(entry(5, u"unlesbar"_qs)));  // nothing the parser can read
    // The same three entries in bulk: the second is too long for today and the third has expired,
    // which leaves id 1.
    EXPECT_EQ(f.service.match({entry(1, u"alle"_qs, 20, 1), entry(2, u"alle"_qs, 30, 1), old}, f.therapists,
                              f.appointments, f.office, f.patients, kNow),
              (QSet<qint64>{1}));
}

TEST(WaitlistMatching, HolidaysAreSkippedAndWeekendsScanned) {
    Fixture f;
    // The 19th is the first Saturday after Wednesday the 16th, three days ahead.
    EXPECT_EQ(f.first(entry(1, u"sa"_qs))->start, QDateTime(QDate(2026, 12, 19), QTime(8, 0)));
    // From 23 December: Thursday 24th is a working day, Fridays 25th and 1 January are holidays.
    const QDateTime eve(QDate(2026, 12, 23), QTime(9, 0));
    // The clock and the now passed in are set to the same moment, because the expiry check does
    // not receive now.
    f.clock.set(Timestamp::fromQDateTime(eve));
    WaitlistEntry fr = entry(2, u"fr"_qs), thu = entry(3, u"do"_qs);
    // Creating both entries at the new time keeps them valid over the days that matter here.
    fr.createdAt = thu.createdAt = Timestamp::fromQDateTime(eve);
    // The 14 days from 23 December run to 5 January and hold just two Fridays, both of them
    // holidays, so nothing is found.
    EXPECT_FALSE(f.first(fr, eve));
    EXPECT_EQ(f.first(thu, eve)->start, QDateTime(QDate(2026, 12, 24), QTime(8, 0)));
}

TEST(WaitlistMatching, CandidatesByPreferenceActivityAndGender) {
    struct Case {
        const char* name;
        std::vector<TherapistWithDetails> therapists;
        std::optional<qint64> preferred;
        QString patientGender;
        std::optional<qint64> expected;
    };
    // Has the same working hours as the others, so only the flag can rule this therapist out.
    TherapistWithDetails inactive = therapist(3);
    inactive.therapist.active = false;
    // All therapists here keep equal hours and would start at the same minute, so the id in the
    // result reveals the filters and the tie rule, not a difference in free time.
    const std::vector<Case> cases = {
        {"preferred restricts", {therapist(1), therapist(2)}, 2, {}, 2},
        {"inactive never", {inactive}, std::nullopt, {}, std::nullopt},
        {"female wanted: male left out",
         {therapist(1, u"male"_qs), therapist(2, u"female"_qs)},
         std::nullopt,
         u"female"_qs,
         2},
        {"female wanted: without gender passes",
         {therapist(1, u"male"_qs), therapist(4)},
         std::nullopt,
         u"female"_qs,
         4},
        {"equal starts: the first listed", {therapist(5), therapist(1)}, std::nullopt, {}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture for each case, so that changed therapists and patients do not carry
        // over.
        Fixture f;
        f.therapists = c.therapists;
        f.patients[0].patient.preferredTherapistGender = c.patientGender;
        WaitlistEntry e = entry(1, u"alle"_qs);
        e.preferredTherapistId = c.preferred;
        const auto m = f.first(e);
        // Turns a missing match into an empty id, so that cases with and without a result share
        // one comparison.
        EXPECT_EQ(m ? std::optional<qint64>(m->therapistId) : std::nullopt, c.expected);
    }
}

TEST(WaitlistMatching, WhatBlocksATherapistsTime) {
    Fixture f;
    // A Thursday, weekday 3. All slots below fall on this day or later, since 30 minutes no longer
    // fit today.
    const QDate tomorrow(2026, 12, 17);
    f.therapists = {therapist(1), therapist(2)};
    // Therapist 1 is booked 08:00–09:00, therapist 2 08:00–08:30 by a cancelled and a completed appointment.
    AppointmentWithDetails deleted = booked(2, QDateTime(tomorrow, QTime(8, 30)), 60);
    deleted.appointment.deleted = true;
    f.appointments = {booked(1, QDateTime(tomorrow, QTime(8, 0)), 60),
                      booked(2, QDateTime(tomorrow, QTime(8, 30)), 60, u"canceledByOffice"_qs), deleted,
                      booked(2, QDateTime(tomorrow, QTime(8, 0)), 30, u"completed"_qs),
                      // the patient's own appointment with another therapist does not block
                      booked(3, QDateTime(tomorrow, QTime(8, 30)), 60, u"planned"_qs, 10)};
    // Therapist 1 is blocked 480–540 and free from 540. Therapist 2 is blocked only 480–510 by the
    // completed appointment, as the cancelled and deleted ones at 510 do not count, and so wins
    // with 510, which is 08:30.
    EXPECT_EQ(f.first(entry(1, u"alle"_qs)), (WaitlistMatch{2, QDateTime(tomorrow, QTime(8, 30)), 30}));

    // A meeting of therapist 1 does not block therapist 2; its own does.
    TherapistMeeting meeting;
    meeting.therapistId = 1, meeting.weekday = 3, meeting.startTime = {8, 30}, meeting.endTime = {9, 0};
    // Both therapists carry the meeting, though it names therapist 1. Were the id ignored,
    // therapist 2 would also be busy until 09:00, and the tie would go to therapist 1, who is
    // listed first.
    for (auto& t : f.therapists) t.meetings = {meeting};
    EXPECT_EQ(f.first(entry(1, u"alle"_qs))->therapistId, 2);
    // With therapist 2 out, the search falls back to therapist 1, whose first free minute is 540.
    f.therapists[1].therapist.active = false;
    EXPECT_EQ(f.first(entry(1, u"alle"_qs))->start, QDateTime(tomorrow, QTime(9, 0)));

    // An absence ending at midnight of tomorrow blocks the whole day.
    TherapistAbsence absence;
    absence.therapistId = 1, absence.startDate = Timestamp::localMidnight(tomorrow.addDays(-3));
    absence.endDate = Timestamp::localMidnight(tomorrow);
    f.therapists[0].absences = {absence};
    // The meeting recurs on Thursdays only and the bookings are all on the 17th, so Friday is free
    // from the start of work.
    EXPECT_EQ(f.first(entry(1, u"alle"_qs))->start, QDateTime(tomorrow.addDays(1), QTime(8, 0)));
}

TEST(WaitlistMatching, WindowArithmetic) {
    using W = std::vector<MinuteWindow>;
    // 480–720 and 600–900 share 600–720; 780–1020 and 600–900 share 780–900.
    EXPECT_EQ(WaitlistMatchingService::intersect({{480, 720}, {780, 1020}}, {{600, 900}}), (W{{600, 720}, {780, 900}}));
    // The cuts are unsorted and reach past the window. The first splits it into 480–600 and
    // 660–1020, the second trims the front piece to 500–600, the third the back piece to 660–1000.
    EXPECT_EQ(WaitlistMatchingService::subtract({{480, 1020}}, {{600, 660}, {0, 500}, {1000, 1440}}),
              (W{{500, 600}, {660, 1000}}));
}

// The five inputs of the live matching as streams the test feeds.
struct LiveSources {
    // Replaying streams keep their latest value, so a one-off search started later still finds the
    // data fed before.
    Stream<std::vector<WaitlistEntry>> entries = Stream<std::vector<WaitlistEntry>>::replaying();
    Stream<std::vector<TherapistWithDetails>> therapists = Stream<std::vector<TherapistWithDetails>>::replaying();
    Stream<std::vector<AppointmentWithDetails>> appointments = Stream<std::vector<AppointmentWithDetails>>::replaying();
    Stream<std::optional<Office>> office = Stream<std::optional<Office>>::replaying();
    Stream<std::vector<PatientWithDetails>> patients = Stream<std::vector<PatientWithDetails>>::replaying();

    // The functions hold copies of the streams. A copy shares its state with the member, so values
    // added to the member later reach the service.
    WaitlistMatchingSources sources() const {
        return WaitlistMatchingSources{
            .entries = [e = entries] { return e; },
            .therapists = [t = therapists] { return t; },
            .appointments = [a = appointments] { return a; },
            .office = [o = office] { return o; },
            .patients = [p = patients] { return p; },
            .getOffice = [o = office]() -> QCoro::Task<std::optional<Office>> {
                // lastValue() is empty until an office was added, and the office itself is
                // optional too; value_or folds both cases into no office.
                co_return o.lastValue().value_or(std::nullopt);
            },
        };
    }
};

TEST(WaitlistMatching, MatchedIdsUpdateLive) {
    Fixture f;
    LiveSources in;
    // The names are bound by member order and refer to the streams inside in, so adding to them
    // feeds the service.
    auto& [entries, therapists, appointments, office, patients] = in;
    WaitlistMatchingService service(in.sources(), parse, f.holidays);
    auto stream = service.observeMatchedEntryIds();
    // Two calls have to return the same state, otherwise every observer would run its own
    // matching.
    EXPECT_EQ(stream.state(), service.observeMatchedEntryIds().state());
    std::vector<QSet<qint64>> seen;
    auto sub = stream.listen([&](const QSet<qint64>& ids) { seen.push_back(ids); });
    entries.add({entry(1, u"alle"_qs), entry(2, u"sa"_qs)});
    // An empty list counts as a delivered value, so it satisfies the wait for all five inputs.
    therapists.add({});
    appointments.add({});
    office.add(f.office);
    EXPECT_TRUE(seen.empty());  // not every input has delivered yet
    patients.add(f.patients);
    // Five inputs were added but only one result came out, computed when the last of them arrived.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen.back().isEmpty());  // no therapist
    // Entry 1 now fits tomorrow at 08:00 and entry 2 on Saturday the 19th.
    therapists.add({therapist(1)});
    EXPECT_EQ(seen.back(), (QSet<qint64>{1, 2}));
    // The new list replaces the old one, and the set is computed afresh, so id 1 disappears
    // instead of lingering.
    entries.add({entry(2, u"sa"_qs)});
    EXPECT_EQ(seen.back(), (QSet<qint64>{2}));
    // A late listener gets the latest set at once.
    std::optional<QSet<qint64>> late;
    auto lateSub = stream.listen([&](const QSet<qint64>& ids) { late = ids; });
    EXPECT_EQ(late, (QSet<qint64>{2}));

    // Uses the values already held by the same streams; nothing is added for this call.
    const auto match = test::await(service.findFirstMatch(entry(2, u"sa"_qs)));
    ASSERT_TRUE(match);
    EXPECT_EQ(match->start, QDateTime(QDate(2026, 12, 19), QTime(8, 0)));
}

TEST(WaitlistMatching, TheLiveMatchingAndTheOneOffSearchFollowTheApplicationClock) {
    Fixture f;  // the clock stands at Wednesday 16 December 2026, 16:40
    LiveSources in;
    WaitlistMatchingService service(in.sources(), parse, f.holidays);
    std::optional<QSet<qint64>> ids;
    // The returned stream object is a temporary, but the service keeps its own copy, so the shared
    // state stays alive.
    auto sub = service.observeMatchedEntryIds().listen([&](const QSet<qint64>& s) { ids = s; });
    // Valid for today only: 16:40–17:00 holds the 20 minutes of entry 1, not the 30 of entry 2.
    const std::vector<WaitlistEntry> todayOnly = {entry(1, u"alle"_qs, 20, 1), entry(2, u"alle"_qs, 30, 1)};
    in.entries.add(todayOnly);
    in.therapists.add({therapist(1)});
    in.appointments.add({});
    in.office.add(f.office);
    in.patients.add(f.patients);
    EXPECT_EQ(ids, (QSet<qint64>{1}));
    EXPECT_EQ(test::await(service.findFirstMatch(todayOnly[0])),
              (WaitlistMatch{1, QDateTime(QDate(2026, 12, 16), QTime(16, 40)), 20}));
    // Neither the 20 minutes left today nor tomorrow, which lies beyond the validity, can take
    // this entry.
    EXPECT_FALSE(test::await(service.findFirstMatch(todayOnly[1])));

    // Earlier the same day both fit, from the clock's minute on.
    f.clock.set(Timestamp::fromQDateTime(QDateTime(QDate(2026, 12, 16), QTime(9, 15))));
    // Moving the clock produces no new result, so the unchanged list is added again to trigger the
    // matching.
    in.entries.add(todayOnly);
    // From 09:15, minute 555, the working day still has 465 minutes, enough for either length.
    EXPECT_EQ(ids, (QSet<qint64>{1, 2}));
    EXPECT_EQ(test::await(service.findFirstMatch(todayOnly[1])),
              (WaitlistMatch{1, QDateTime(QDate(2026, 12, 16), QTime(9, 15)), 30}));

    // Two days on, the one-day entries have expired.
    f.clock.set(Timestamp::fromQDateTime(QDateTime(QDate(2026, 12, 18), QTime(8, 0))));
    in.entries.add(todayOnly);
    // Compared with an empty set, not with an empty optional: a result was delivered, and it holds
    // no ids.
    EXPECT_EQ(ids, QSet<qint64>{});
    EXPECT_FALSE(test::await(service.findFirstMatch(todayOnly[0])));
}

}  // namespace
}  // namespace halvex
