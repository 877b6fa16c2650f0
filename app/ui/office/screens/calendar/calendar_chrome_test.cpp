// The calendar chrome's rules: the today button, the mode options and the sidebar's counts.
#include "ui/office/screens/calendar/calendar_chrome.h"

#include <QTime>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace halvex {
namespace {

// Sets only the id and the two fields that openRequestCount looks at; the status is given as text,
// in its stored form.
AppointmentWithDetails appt(qint64 id, const QString& status, bool deleted = false) {
    AppointmentWithDetails d;
    d.appointment.id = id;
    d.appointment.status = status;
    d.appointment.deleted = deleted;
    return d;
}

// Runs each date through target, label and selection check together, so that the three rules
// cannot drift apart.
TEST(CalendarChrome, TodayButtonFollowsTheWeekendVisibility) {
    // 2026-06-06 is a Saturday, 2026-06-07 a Sunday, 2026-06-08 the coming Monday.
    struct Case {
        QDate today;
        bool weekends;
        QDate target;
        const char16_t* label;
    };
    // The last two rows are Wednesday 3 June, where the weekend setting must make no difference.
    const std::vector<Case> cases = {
        {{2026, 6, 6}, false, {2026, 6, 8}, u"Wochenstart"}, {{2026, 6, 7}, false, {2026, 6, 8}, u"Wochenstart"},
        {{2026, 6, 6}, true, {2026, 6, 6}, u"Heute"},        {{2026, 6, 7}, true, {2026, 6, 7}, u"Heute"},
        {{2026, 6, 3}, false, {2026, 6, 3}, u"Heute"},       {{2026, 6, 3}, true, {2026, 6, 3}, u"Heute"},
    };
    for (const Case& c : cases) {
        // Names the date and the weekend setting in a failure message, since all rows share the
        // same expectations.
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString() + (c.weekends ? " shown" : " hidden"));
        // The uneven 15:42:17 shows that the move to Monday keeps the seconds too.
        const QDateTime now(c.today, QTime(15, 42, 17));
        const QDateTime target = calendar_chrome::todayTarget(c.weekends, now);
        EXPECT_EQ(target.date(), c.target);
        EXPECT_EQ(target.time(), QTime(15, 42, 17));
        EXPECT_EQ(calendar_chrome::todayLabel(c.weekends, c.today), QString::fromUtf16(c.label));
        // On today exactly when the selection lies on the target's day, whatever its time.
        EXPECT_TRUE(calendar_chrome::isOnToday(QDateTime(c.target, QTime(7, 0)), c.weekends, now));
        // The day after the target must fail, which rules out a check that accepts any later date.
        EXPECT_FALSE(calendar_chrome::isOnToday(QDateTime(c.target.addDays(1), QTime(7, 0)), c.weekends, now));
    }
    // On a Saturday with weekends hidden the Saturday itself is not "today".
    EXPECT_FALSE(calendar_chrome::isOnToday(QDateTime({2026, 6, 6}, QTime(9, 0)), false,
                                            QDateTime({2026, 6, 6}, QTime(9, 0))));
}

TEST(CalendarChrome, ModeOptionsLeaveOutNineWeeksWhenCompact) {
    // Flattens each option to "mode:label", so one list comparison checks names, labels and order.
    const auto modes = [](const QVariantList& list) {
        QStringList out;
        for (const QVariant& v : list) out << v.toMap().value(u"mode"_qs).toString() + u':' + v.toMap().value(u"label"_qs).toString();
        return out;
    };
    EXPECT_EQ(modes(calendar_chrome::viewOptionList(false)), (QStringList{u"day:Tag"_qs, u"week:Woche"_qs, u"weeks:9 Wochen"_qs}));
    EXPECT_EQ(modes(calendar_chrome::viewOptionList(true)), (QStringList{u"day:Tag"_qs, u"week:Woche"_qs}));
}

// Of the five entries, 1 and 5 count; 2 is requested but deleted, 3 and 4 have another status.
TEST(CalendarChrome, OpenRequestsCountLiveRequestedAppointmentsOnly) {
    const std::vector<AppointmentWithDetails> list = {
        appt(1, u"requested"_qs), appt(2, u"requested"_qs, true), appt(3, u"planned"_qs), appt(4, u"completed"_qs),
        appt(5, u"requested"_qs),
    };
    EXPECT_EQ(calendar_chrome::openRequestCount(list), 2);
    // 1 and 2 lie on both sides of the switch from singular to plural.
    EXPECT_EQ(calendar_chrome::openRequestText(1), u"1 offene Terminanfrage"_qs);
    EXPECT_EQ(calendar_chrome::openRequestText(2), u"2 offene Terminanfragen"_qs);
}

// The streams start without a value, so both counts are 0 until the first add.
TEST(CalendarChrome, SideBarCountsFollowTheirStreams) {
    auto waitlist = Stream<QSet<qint64>>::replaying();
    auto appointments = Stream<std::vector<AppointmentWithDetails>>::replaying();
    CalendarSideBarCounts counts(waitlist, appointments);
    EXPECT_EQ(counts.waitlistCount(), 0);
    EXPECT_EQ(counts.openRequestCount(), 0);
    int changes = 0;
    QObject::connect(&counts, &CalendarSideBarCounts::changed, [&] { ++changes; });
    waitlist.add(QSet<qint64>{4, 9, 12});
    appointments.add({appt(1, u"requested"_qs), appt(2, u"requested"_qs, true)});
    EXPECT_EQ(counts.waitlistCount(), 3);
    EXPECT_EQ(counts.openRequestCount(), 1);
    // One signal for each stream: three waitlist ids, and one request because the deleted one is
    // left out.
    EXPECT_EQ(changes, 2);
    // The same counts again tell nobody.
    waitlist.add(QSet<qint64>{1, 2, 3});
    // Another appointment, but again one open request, so the signal count must stay at 2.
    appointments.add({appt(7, u"requested"_qs)});
    EXPECT_EQ(changes, 2);
    // An empty set must bring the count back down to 0.
    waitlist.add({});
    EXPECT_EQ(counts.waitlistCount(), 0);
}

}  // namespace
}  // namespace halvex
